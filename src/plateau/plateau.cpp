#include "plateau/plateau.h"

#include <ostream>

void remplir_grille(grille& g) { g.fill(EAU); }

void afficher_grille(std::ostream& sortie, const grille& g) {
    // Des tabulations tous les 8 colonnes : chaque lettre tombe sous son chiffre.
    sortie << "                        1       2       3       4       5       6       7       8\n";
    for (int x = 1; x <= COTE; ++x) {
        sortie << "\t\t" << x;
        for (int y = 1; y <= COTE; ++y) sortie << '\t' << g[indice_case(x, y)];
        sortie << '\n';
    }
    sortie << '\n';
}
