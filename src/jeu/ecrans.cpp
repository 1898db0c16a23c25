#include "jeu/ecrans.h"

#include <ostream>
#include <string>

console& console_de(const consoles& cs, joueur qui) { return qui == joueur::j1 ? cs.j1 : cs.j2; }

// Montrée telle que la console peut la montrer ; la grille de l'état, elle, garde ses octets.
void montrer_grille(console& c, const grille& g) {
    grille a_l_ecran;
    for (int i = 0; i < CASES; ++i) a_l_ecran[i] = octet_affichable(c, g[i]);
    afficher_grille(c.sortie, a_l_ecran);
}

void montrer_bandeau(console& c, std::string_view modele, std::string_view mot) {
    const std::string regle = std::string(23, ' ') + std::string(73, '_');
    const std::string blanc(81, ' ');
    c.sortie << "\n\n\n\n\n\n" << regle << blanc << '\n' << composer(c, modele, mot) << blanc << '\n' << regle << "\n\n";
}
