// Ce que plusieurs écrans montrent : le bandeau encadré, une grille sur une console.
#include "console_scriptee.h"

#include "commun/textes.h"
#include "jeu/ecrans.h"

#include <string>

namespace {

TEST(Bandeau, CadreAutourDuTitre) {
    console_scriptee s;
    montrer_bandeau(s.c, textes::TITRE);
    EXPECT_EQ(attendu::BANDEAU_TITRE, s.sortie.str());
}

TEST(Bandeau, LesLignesDeVictoireNeDifferentQueParLeursEspaces) {
    const struct {
        const char* modele;
        const char* pseudo;
        std::string ligne;
    } cas[] = {
        {textes::BRAVO_J1, "Ana", attendu::bravo_j1("Ana")},
        {textes::BRAVO_J2, "Bea", attendu::bravo_j2("Bea")},
        {textes::VICTOIRE_PC, "Ana", attendu::victoire_pc("Ana")},
    };
    for (const auto& c : cas) {
        console_scriptee s;
        montrer_bandeau(s.c, c.modele, c.pseudo);
        EXPECT_EQ(attendu::bandeau(c.ligne), s.sortie.str()) << c.pseudo;
    }
}

// Une grille relue d'un fichier planté : ses séquences d'échappement ne passent pas, ses
// octets restent dans la grille.
TEST(MontrerGrille, LesOctetsQueLaConsoleNeMontrePasDeviennentDesPointsDInterrogation) {
    grille g;
    remplir_grille(g);
    const std::string plantes = "\x1b]0;X\x07\x7f\xe9\x9b\x1b[2J";
    for (std::size_t i = 0; i < plantes.size(); ++i) g[i] = plantes[i];
    const grille avant = g;
    const std::string lignes_2_a_8 =
        "\t\t3\t-\t-\t-\t-\t-\t-\t-\t-\n"
        "\t\t4\t-\t-\t-\t-\t-\t-\t-\t-\n"
        "\t\t5\t-\t-\t-\t-\t-\t-\t-\t-\n"
        "\t\t6\t-\t-\t-\t-\t-\t-\t-\t-\n"
        "\t\t7\t-\t-\t-\t-\t-\t-\t-\t-\n"
        "\t\t8\t-\t-\t-\t-\t-\t-\t-\t-\n"
        "\n";
    console_scriptee utf8;
    montrer_grille(utf8.c, g);
    EXPECT_EQ(attendu::ENTETE_GRILLE +
                  "\t\t1\t?\t]\t0\t;\tX\t?\t?\t?\n"
                  "\t\t2\t?\t?\t[\t2\tJ\t-\t-\t-\n" +
                  lignes_2_a_8,
              utf8.sortie.str());
    // En page 850, les octets hauts sont des lettres : seuls les contrôles et DEL changent.
    console_scriptee page_850;
    page_850.c.utf8 = false;
    montrer_grille(page_850.c, g);
    EXPECT_EQ(attendu::ENTETE_GRILLE +
                  "\t\t1\t?\t]\t0\t;\tX\t?\t?\t\xe9\n"
                  "\t\t2\t\x9b\t?\t[\t2\tJ\t-\t-\t-\n" +
                  lignes_2_a_8,
              page_850.sortie.str());
    EXPECT_EQ(texte_de(avant), texte_de(g));
}

}  // namespace
