#include "plateau/plateau.h"

#include <ostream>
#include <string>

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

void bandeau(std::ostream& sortie, std::string_view ligne) {
    const std::string regle = std::string(23, ' ') + std::string(73, '_');
    const std::string blanc(81, ' ');
    sortie << "\n\n\n\n\n\n" << regle << blanc << '\n' << ligne << blanc << '\n' << regle << "\n\n";
}
