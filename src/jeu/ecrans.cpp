/*
 * Shows grids, framed banners and notices about the opponent on the right player's console. The
 * two notices pick the other player's console and write nothing when both players share one, so
 * one keyboard never sees them.
 */
#include "jeu/ecrans.h"

#include "commun/textes.h"

#include <ostream>
#include <string>

console& console_de(const consoles& cs, joueur qui) { return qui == joueur::j1 ? cs.j1 : cs.j2; }

// Montrée telle que la console peut la montrer ; la grille de l'état, elle, garde ses octets.
void montrer_grille(console& c, const grille& g) {
    grille a_l_ecran;
    // Each byte is converted into a copy, so what one console can display never alters the game's
    // grid.
    for (int i = 0; i < CASES; ++i) a_l_ecran[i] = octet_affichable(c, g[i]);
    afficher_grille(c.sortie, a_l_ecran);
}

void montrer_bandeau(console& c, std::string_view modele, std::string_view mot) {
    const std::string regle = std::string(23, ' ') + std::string(73, '_');
    const std::string blanc(81, ' ');
    c.sortie << "\n\n\n\n\n\n" << regle << blanc << '\n' << composer(c, modele, mot) << blanc << '\n' << regle << "\n\n";
}

namespace {

const char* pseudo_de(const etat_partie& e, joueur qui) { return qui == joueur::j1 ? e.pseudo_j1 : e.pseudo_j2; }

console& l_autre(const consoles& cs, joueur qui) { return qui == joueur::j1 ? cs.j2 : cs.j1; }

}  // namespace

void montrer_attente(const consoles& cs, const etat_partie& e, joueur qui_joue) {
    console& c = l_autre(cs, qui_joue);
    // Addresses are compared, not contents: two references to one console mean a single screen,
    // whose player needs no notice.
    if (&c == &console_de(cs, qui_joue)) return;
    ecrire(c, textes::EN_ATTENTE_DE, pseudo_de(e, qui_joue));
    c.sortie.flush();
}

void montrer_tir_adverse(const consoles& cs, const etat_partie& e, joueur tireur, int ligne, int colonne,
                         bool touche) {
    console& c = l_autre(cs, tireur);
    if (&c == &console_de(cs, tireur)) return;
    ecrire(c, textes::A_TIRE_EN, pseudo_de(e, tireur));
    // Indexes run from 0 to 7 but players count from 1: row 0, column 7 reads "1 8".
    c.sortie << ligne + 1 << ' ' << colonne + 1;
    ecrire(c, touche ? textes::TIR_A_DISTANCE_TOUCHE : textes::TIR_A_DISTANCE_EAU);
    c.sortie.flush();
}
