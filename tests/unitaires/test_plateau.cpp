#include "console_scriptee.h"

#include "commun/textes.h"
#include "plateau/plateau.h"

#include <sstream>
#include <string>

namespace {

const std::string ENTETE =
    "                        1       2       3       4       5       6       7       8\n";

TEST(AfficherGrille, GrilleDEauHuitLignesNumerotees) {
    grille g;
    remplir_grille(g);
    std::ostringstream sortie;
    afficher_grille(sortie, g);
    EXPECT_EQ(ENTETE +
                  "\t\t1\t-\t-\t-\t-\t-\t-\t-\t-\n"
                  "\t\t2\t-\t-\t-\t-\t-\t-\t-\t-\n"
                  "\t\t3\t-\t-\t-\t-\t-\t-\t-\t-\n"
                  "\t\t4\t-\t-\t-\t-\t-\t-\t-\t-\n"
                  "\t\t5\t-\t-\t-\t-\t-\t-\t-\t-\n"
                  "\t\t6\t-\t-\t-\t-\t-\t-\t-\t-\n"
                  "\t\t7\t-\t-\t-\t-\t-\t-\t-\t-\n"
                  "\t\t8\t-\t-\t-\t-\t-\t-\t-\t-\n"
                  "\n",
              sortie.str());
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

TEST(Bandeau, CadreAutourDuTitre) {
    std::ostringstream sortie;
    bandeau(sortie, composer(console_scriptee().c, textes::TITRE));
    const std::string regle = std::string(23, ' ') + std::string(73, '_');
    const std::string blanc(81, ' ');
    const std::string titre =
        std::string(43, ' ') + "BIENVENUE SUR LE CHAMP DE BATAILLE" + std::string(20, ' ') + "\n";
    EXPECT_EQ("\n\n\n\n\n\n" + regle + blanc + "\n" + titre + blanc + "\n" + regle + "\n\n", sortie.str());
}

TEST(Bandeau, LesLignesDeVictoireNeDifferentQueParLeursEspaces) {
    const std::string fin = " TU AS GAGNE !!" + std::string(20, ' ') + "\n";
    EXPECT_EQ(std::string(45, ' ') + "BRAVO Ana" + fin, composer(console_scriptee().c, textes::BRAVO_J1, "Ana"));
    EXPECT_EQ(std::string(48, ' ') + "BRAVO Bea" + fin, composer(console_scriptee().c, textes::BRAVO_J2, "Bea"));
    EXPECT_EQ(std::string(44, ' ') + "H\xC3\x89LAS Ana LA MACHINE VOUS A BATTU !" + std::string(20, ' ') + "\n",
              composer(console_scriptee().c, textes::VICTOIRE_PC, "Ana"));
}

}  // namespace
