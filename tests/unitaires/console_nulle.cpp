/*
 * Replaces the terminal operations with counters in appels_terminal; nothing here resets them, so
 * tests compare against a copy taken beforehand.
 */
#include "console_nulle.h"

#include "console/plateforme.h"

appels_de_la_plateforme appels_terminal;
bool commandes_du_systeme = true;

const bool CONSOLE_UTF8 = true;

void preparer_flux_standard() {}
bool entree_est_terminal() { return false; }
bool sortie_est_terminal() { return false; }

// The request is counted even when commandes_du_systeme is false and the caller is told it failed.
bool effacer_par_le_systeme() {
    ++appels_terminal.effacements;
    return commandes_du_systeme;
}
bool pause_par_le_systeme() {
    ++appels_terminal.pauses;
    return commandes_du_systeme;
}
void lire_touche() { ++appels_terminal.touches; }
void remettre_terminal() {}
std::string page_850_vers_utf8(std::string_view octets) { return std::string(octets); }
std::string utf8_vers_page_850(std::string_view texte) { return std::string(texte); }
