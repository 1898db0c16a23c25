/*
 * Checks the text that afficher_grille writes to a stream, for a grid of water and for one with
 * letters placed.
 */
#include "console_scriptee.h"

#include "plateau/plateau.h"

#include <sstream>
#include <string>

namespace {

TEST(AfficherGrille, GrilleDEauHuitLignesNumerotees) {
    grille g;
    remplir_grille(g);
    std::ostringstream sortie;
    afficher_grille(sortie, g);
    EXPECT_EQ(attendu::GRILLE_D_EAU, sortie.str());
}

TEST(AfficherGrille, LaCaseXYEstALaLigneXColonneYEtToutesLesLettresPassent) {
    grille g;
    remplir_grille(g);
    g[indice_case(1, 8)] = 'T';
    g[indice_case(8, 1)] = 'O';
    g[indice_case(3, 2)] = 'z';  // une lettre venue d'un fichier chargé
    std::ostringstream sortie;
    afficher_grille(sortie, g);
    const std::string texte = sortie.str();
    EXPECT_NE(std::string::npos, texte.find("\t\t1\t-\t-\t-\t-\t-\t-\t-\tT\n"));
    EXPECT_NE(std::string::npos, texte.find("\t\t8\tO\t-\t-\t-\t-\t-\t-\t-\n"));
    EXPECT_NE(std::string::npos, texte.find("\t\t3\t-\tz\t-\t-\t-\t-\t-\t-\n"));
}

}  // namespace
