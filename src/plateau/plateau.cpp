#include "plateau/plateau.h"

#include <ostream>

namespace {

// Des tabulations toutes les 8 colonnes : chaque lettre tombe sous son chiffre.
constexpr const char ENTETE_GRILLE[] = "                        1       2       3       4       5       6       7       8\n";

}  // namespace

void remplir_grille(grille& g) { g.fill(EAU); }

void afficher_grille(std::ostream& sortie, const grille& g) {
    sortie << ENTETE_GRILLE;
    for (int x = 1; x <= COTE; ++x) {
        sortie << "\t\t" << x;
        for (int y = 1; y <= COTE; ++y) sortie << '\t' << g[indice_case(x, y)];
        sortie << '\n';
    }
    sortie << '\n';
}
