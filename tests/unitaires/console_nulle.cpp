#include "console_nulle.h"

#include "console/console.h"
#include "console/plateforme.h"

#include <ostream>

appels_de_la_plateforme appels_terminal;

const bool CONSOLE_UTF8 = true;

void preparer_flux_standard() {}
bool entree_est_terminal() { return false; }
bool sortie_est_terminal() { return false; }

// Ce qu'écrirait un terminal est marqué dans la sortie, pour qu'un test voie où il a servi.
void effacer_terminal(console& c) {
    ++appels_terminal.effacements;
    c.sortie << "[effacer]";
}
void pause_terminal(console& c) {
    ++appels_terminal.pauses;
    c.sortie << "[pause]";
}
void lire_touche() { ++appels_terminal.touches; }
