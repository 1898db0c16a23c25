/*
 * Drives fleet placement through a scripted console and compares the text shown and the resulting
 * grid with hand-built expectations. A player's script gives nine cells as x and y pairs, two T,
 * three C, then four P; the tests cover accepted, overwritten and refused cells and input that
 * ends too soon. The computer's fleet comes from a seeded std::mt19937, so its shape is checked
 * over many seeds and its draws against a replay from the same seed. An empty current folder shows
 * that placement itself saves nothing.
 */
#include "console_scriptee.h"

#include "jeu/jeu.h"
#include "rejeu_pc.h"

#include <algorithm>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

class Placement : public DansUnDossierNeuf {
protected:
    void SetUp() override {
        DansUnDossierNeuf::SetUp();
        e = etat_de_depart();
    }
    etat_partie e;
};

using attendu::X;
using attendu::Y;
const std::string& HORS = attendu::HORS_GRILLE;
using attendu::invite_navire;

TEST_F(Placement, NeufCasesTapeesLaGrilleRedessineeApresChacuneSansRienEnregistrer) {
    // Le Torpilleur aux deux coins, le Croiseur d'un bloc, le Porte-avions en colonne.
    console_scriptee s("1 1\n8 8\n2 1\n2 2 2 3\n5 5\n6 5\n7 5\n4 5\n");
    ASSERT_TRUE(placer_flotte_joueur(e, s.c, joueur::j2));

    std::string attendu_grille(64, '-');
    std::string attendu;
    const char* navires[] = {"Torpilleur", "Croiseur", "Porte-avions"};
    const int cases[][2] = {{1, 1}, {8, 8}, {2, 1}, {2, 2}, {2, 3}, {5, 5}, {6, 5}, {7, 5}, {4, 5}};
    const char lettres[] = "TTCCCPPPP";
    for (int i = 0; i < 9; ++i) {
        // A ship's invite comes before its first cell: i = 0 for the two T, 2 for the three C, 5
        // for the four P.
        if (i == 0 || i == 2 || i == 5) attendu += invite_navire(navires[i == 0 ? 0 : i == 2 ? 1 : 2]);
        attendu += X + Y + EFFACER;
        // Coordinates start at 1 and the text at 0: the fifth cell, (2, 3), gives (2 - 1) * 8 + 3
        // - 1 = 10 and takes lettres[4], a C.
        attendu_grille[(cases[i][0] - 1) * 8 + cases[i][1] - 1] = lettres[i];
        grille g;
        std::copy(attendu_grille.begin(), attendu_grille.end(), g.begin());
        attendu += affichage(g);
    }
    // La pause qui suit la dernière grille, et l'enregistrement avant elle, sont du pilote.
    EXPECT_EQ(attendu, s.sortie.str());
    EXPECT_EQ(attendu_grille, texte_de(e.grille_j2));
    EXPECT_EQ(std::string(64, '-'), texte_de(e.grille_j1));
    EXPECT_TRUE(fs::is_empty("."));
}

TEST_F(Placement, UneCaseDejaPriseChangeDeLettre) {
    // (1, 2) is entered as the second T, then again as the first C, which replaces it: nine
    // entries fill eight cells and one T is left.
    console_scriptee s("1 1\n1 2\n1 2\n1 3\n1 4\n8 1\n8 2\n8 3\n8 4\n");
    ASSERT_TRUE(placer_flotte_joueur(e, s.c, joueur::j1));
    EXPECT_EQ("TCCC----" + std::string(48, '-') + "PPPP----", texte_de(e.grille_j1));
    EXPECT_TRUE(fs::is_empty("."));
}

TEST_F(Placement, CoordonneesHorsGrilleRefuseesSansRienEcrire) {
    // 0, 9, -1, un mot, 99 : chaque refus redemande la même case avec les deux invites.
    console_scriptee s("0 1\n1 9\n-1 3\nab\n4\n99 99\n1 1\n1 2\n2 1\n2 2\n2 3\n3 1\n3 2\n3 3\n3 4\n");
    ASSERT_TRUE(placer_flotte_joueur(e, s.c, joueur::j1));
    const std::string sortie = s.sortie.str();
    const std::string refus = X + Y + HORS;
    EXPECT_EQ(0U, sortie.find(invite_navire("Torpilleur") + refus + refus + refus + refus + refus + X + Y + EFFACER));
    EXPECT_EQ("TT------CCC-----PPPP" + std::string(44, '-'), texte_de(e.grille_j1));
}

// Après la case (1, 1), une saisie à refuser : la même case est redemandée, rien n'est écrit,
// ni dans une autre case (une colonne 0 ou 9 déborderait sur la ligne voisine),
// ni avec un x ou un y resté de la case (1, 1).
class PlacementRefuse : public DansUnDossierNeuf,
                        public ::testing::WithParamInterface<saisie_refusee_de> {};

TEST_P(PlacementRefuse, LaMemeCaseEstRedemandeeSansRienEcrire) {
    const auto [qui, refusee] = GetParam();
    etat_partie e = etat_de_depart();
    console_scriptee s("1 1\n" + std::string(refusee.texte) + "1 2\n2 1\n2 2\n2 3\n3 1\n3 2\n3 3\n3 4\n");
    ASSERT_TRUE(placer_flotte_joueur(e, s.c, qui));
    const std::string flotte = "TT------CCC-----PPPP" + std::string(44, '-');
    const bool j1 = qui == joueur::j1;
    EXPECT_EQ(flotte, texte_de(j1 ? e.grille_j1 : e.grille_j2));
    EXPECT_TRUE(fs::is_empty("."));
    EXPECT_EQ(std::string(64, '-'), texte_de(j1 ? e.grille_j2 : e.grille_j1));

    grille premiere;
    premiere.fill('-');
    premiere[0] = 'T';
    const std::string sortie = s.sortie.str();
    EXPECT_EQ(0U, sortie.find(invite_navire("Torpilleur") + X + Y + EFFACER + affichage(premiere) + X + Y + HORS + X + Y +
                              EFFACER))
        << sortie;
    EXPECT_EQ(1U, occurrences(sortie, HORS));
    // What remains is the newline after the last pair: a refusal that took too much or too little
    // of its text would shift the cells and change this rest.
    EXPECT_EQ("\n", s.reste());
}

INSTANTIATE_TEST_SUITE_P(Cas, PlacementRefuse, saisies_refusees_des_deux_joueurs(), nom_de_saisie_refusee);

TEST_F(Placement, FinDeLEntreeAvantLaNeuviemeCase) {
    console_scriptee s("1 1\n1 2\n2 1\n2 2\n2 3\n3 1\n3 2\n3 3\n3");
    EXPECT_FALSE(placer_flotte_joueur(e, s.c, joueur::j1));
    EXPECT_FALSE(fs::exists("grille_j1.txt"));
}

// Chaque navire d'une flotte du PC acceptée : sur une ligne ou une colonne, d'un seul tenant.
::testing::AssertionResult flotte_valide(const grille& g) {
    // Nine ship cells out of 64 leave 55; with the lengths 2, 3 and 4 checked below, no other
    // letter can be in the grid.
    if (std::count(g.begin(), g.end(), '-') != 55) return ::testing::AssertionFailure() << "55 cases d'eau";
    for (const auto& [lettre, longueur] : {std::pair{'T', 2}, std::pair{'C', 3}, std::pair{'P', 4}}) {
        std::set<int> lignes, colonnes;
        std::vector<int> indices;
        for (int i = 0; i < CASES; ++i) {
            if (g[i] != lettre) continue;
            lignes.insert(i / 8);
            colonnes.insert(i % 8);
            indices.push_back(i);
        }
        if (static_cast<int>(indices.size()) != longueur) {
            return ::testing::AssertionFailure() << lettre << " : " << indices.size() << " cases";
        }
        // The indices are distinct, so longueur cells on one row spanning longueur - 1 columns
        // have no gap. Indices 7 and 8 follow each other in the array but lie on rows 0 and 1, so
        // a T there is refused. The size check above keeps begin and rbegin off empty sets.
        const bool horizontal = lignes.size() == 1 && *colonnes.rbegin() - *colonnes.begin() == longueur - 1;
        const bool vertical = colonnes.size() == 1 && *lignes.rbegin() - *lignes.begin() == longueur - 1;
        if (!horizontal && !vertical) return ::testing::AssertionFailure() << lettre << " n'est pas droit";
    }
    return ::testing::AssertionSuccess();
}

TEST(FlottePc, ToujoursDeuxTTroisCQuatrePEtDesNaviresDroits) {
    long essais = 0;
    std::set<std::string> differentes;
    for (unsigned graine = 0; graine < 3000; ++graine) {
        std::mt19937 generateur(graine);
        grille g;
        essais += tirer_flotte_pc(g, generateur);
        ASSERT_TRUE(flotte_valide(g)) << "graine " << graine << " : " << texte_de(g);
        differentes.insert(texte_de(g));
    }
    EXPECT_GT(differentes.size(), 2900U) << "le tirage doit dépendre de la graine";
    // One try per call would add up to exactly 3000, so the strict bound needs at least one call
    // to report more.
    EXPECT_GT(essais, 3000L) << "des essais sont refusés";
}

TEST(FlottePc, MemeGraineMemeFlotteEtMemesEssais) {
    std::mt19937 a(1234);
    std::mt19937 b(1234);
    grille ga, gb;
    EXPECT_EQ(tirer_flotte_pc(ga, a), tirer_flotte_pc(gb, b));
    EXPECT_EQ(texte_de(ga), texte_de(gb));
}

TEST(FlottePc, LesTiragesSuiventLOrdreLigneColonneDirection) {
    for (unsigned graine = 0; graine < 200; ++graine) {
        std::mt19937 temoin(graine);
        std::mt19937 generateur(graine);
        grille g;
        tirer_flotte_pc(g, generateur);
        ASSERT_EQ(flotte_pc_rejouee(temoin), texte_de(g)) << "graine " << graine;
        // The next value of both generators is compared: one draw more or less on either side
        // would leave them at different places in the sequence.
        EXPECT_EQ(temoin(), generateur()) << "autant de tirages que le rejeu";
    }
}

TEST_F(Placement, LaFlotteDuPcEstMontreeUneFoisSansRienEnregistrer) {
    console_scriptee s;
    e.generateur.seed(99);
    placer_flotte_pc(e, s.c);
    EXPECT_TRUE(flotte_valide(e.grille_j2));
    EXPECT_EQ(EFFACER + attendu::GRILLE_DU_PC_PLACEE + affichage(e.grille_j2), s.sortie.str());
    EXPECT_EQ(std::string(64, '-'), texte_de(e.grille_j1_tirs));
    EXPECT_EQ(std::string(64, '-'), texte_de(e.grille_j2_tirs));
    EXPECT_TRUE(fs::is_empty("."));
}

}  // namespace
