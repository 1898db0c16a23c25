/*
 * Follows a shot from its value in points to a full exchange saved on disk. The fixture gives both
 * players the same fleet; the tests then call traiter_tir on a chosen cell, or jouer_un_echange
 * with scripted input, and compare the printed text, the shot grids, the scores and the files.
 * Cells given to traiter_tir count from 0, those typed by players from 1. When the PC shoots, a
 * second generator with the same seed foretells its cells.
 */
#include "console_scriptee.h"

#include "jeu/jeu.h"

#include <climits>
#include <random>
#include <cstdio>
#include <string>

namespace fs = std::filesystem;

namespace {

struct cas_points {
    char lettre;
    int avant;
    int points;
};

class Points : public ::testing::TestWithParam<cas_points> {};

TEST_P(Points, SelonLaLettreEtLeScoreAvantLeCoup) {
    EXPECT_EQ(GetParam().points, points_du_tir(GetParam().lettre, GetParam().avant));
}

// Only 'P' changes with the score here: at 99 it still gives 100 points, at 100 it gives none. 'T'
// stays at 1 even at 500.
INSTANTIATE_TEST_SUITE_P(Bareme, Points,
                         ::testing::Values(cas_points{'T', 0, 1}, cas_points{'T', 500, 1}, cas_points{'C', 0, 10},
                                           cas_points{'C', 100, 10}, cas_points{'P', 0, 100},
                                           cas_points{'P', 99, 100}, cas_points{'P', 100, 0},
                                           cas_points{'P', -50, 100}, cas_points{'-', 0, 0}),
                         [](const ::testing::TestParamInfo<cas_points>& info) {
                             const cas_points& p = info.param;
                             // gtest accepts only letters, digits and underscores in these names,
                             // so '-' becomes 'E' and a minus sign becomes "moins": "E_0",
                             // "P_moins50".
                             return std::string(1, p.lettre == '-' ? 'E' : p.lettre) + "_" +
                                    (p.avant < 0 ? "moins" + std::to_string(-p.avant) : std::to_string(p.avant));
                         });

// Les lettres qu'une grille chargée peut tenir : seules les trois des navires en sont un.
TEST(EstNavire, SeulesLesTroisLettresDesNavires) {
    const std::pair<char, bool> cas[] = {{'T', true},  {'C', true},  {'P', true},  {'t', false}, {'c', false},
                                         {'p', false}, {'O', false}, {'X', false}, {'-', false}, {' ', false},
                                         {'\0', false}, {'\xC3', false}, {'S', false}, {'A', false}};
    // The character is printed as a number because '\0' and '\xC3' would not be readable in the
    // message.
    for (const auto& [lettre, navire] : cas) EXPECT_EQ(navire, est_navire(lettre)) << static_cast<int>(lettre);
}

const std::string& TOUCHE_TEXTE = attendu::TOUCHE;
const std::string& EAU_TEXTE = attendu::EAU;
using attendu::X;
using attendu::Y;

class Tirs : public DansUnDossierNeuf {
protected:
    // This override replaces the base SetUp, so it must call it first. The tests that expect a
    // file to be absent need the new folder it stands for.
    void SetUp() override {
        DansUnDossierNeuf::SetUp();
        e = etat_de_depart();
        // Les deux flottes : T en (1,1)-(1,2), C en (2,1)-(2,3), P en (3,1)-(3,4).
        for (grille* g : {&e.grille_j1, &e.grille_j2}) {
            (*g)[0] = (*g)[1] = 'T';
            (*g)[8] = (*g)[9] = (*g)[10] = 'C';
            (*g)[16] = (*g)[17] = (*g)[18] = (*g)[19] = 'P';
        }
    }
    etat_partie e;
};

TEST_F(Tirs, Joueur1TouchePuisVoitSaGrilleAvecLaNouvelleMarque) {
    console_scriptee s;
    // Row 2, column 3 is cell 2 * 8 + 3 = 19, the last 'P'.
    traiter_tir(e, s.les_deux, joueur::j1, 2, 3);
    grille apres = e.grille_j1_tirs;
    EXPECT_EQ('O', apres[19]);
    EXPECT_EQ(TOUCHE_TEXTE + PAUSE + affichage(apres) + PAUSE, s.sortie.str());
    EXPECT_EQ(100, e.tc1);
    EXPECT_EQ('P', e.grille_j2[19]) << "la flotte touchée ne change pas";
}

TEST_F(Tirs, Joueur2ToucheEtVoitSaGrilleAvantLaNouvelleMarque) {
    console_scriptee s;
    // Copied before the call because, on a hit, player 2's grid is shown without the new mark,
    // whereas player 1's is shown with it. Player 2 also gets no pause between the message and the
    // grid.
    const grille avant = e.grille_j2_tirs;
    traiter_tir(e, s.les_deux, joueur::j2, 0, 0);
    EXPECT_EQ(TOUCHE_TEXTE + affichage(avant) + PAUSE, s.sortie.str());
    EXPECT_EQ('O', e.grille_j2_tirs[0]);
    EXPECT_EQ(1, e.tc2);
}

TEST_F(Tirs, DansLEauPourLesDeuxTireurs) {
    for (const joueur tireur : {joueur::j1, joueur::j2}) {
        console_scriptee s;
        traiter_tir(e, s.les_deux, tireur, 7, 7);
        // On a miss the grid is shown with its new 'X' for both shooters, so it can be read after
        // the call.
        const grille& tirs = tireur == joueur::j1 ? e.grille_j1_tirs : e.grille_j2_tirs;
        EXPECT_EQ('X', tirs[63]);
        EXPECT_EQ(EAU_TEXTE + affichage(tirs) + PAUSE, s.sortie.str());
    }
    EXPECT_EQ(0, e.tc1);
    EXPECT_EQ(0, e.tc2);
}

TEST_F(Tirs, CentPuisCroiseurDonne110SansVictoirePuisTorpilleurDonne111EtLeBandeau) {
    e.tc1 = 100;
    console_scriptee s;
    // 100 + 10 only reaches 110, and victory needs more: the 'T' that follows, worth 1, brings the
    // banner.
    traiter_tir(e, s.les_deux, joueur::j1, 1, 0);
    EXPECT_EQ(110, e.tc1);
    EXPECT_EQ(std::string::npos, s.sortie.str().find("BRAVO"));
    traiter_tir(e, s.les_deux, joueur::j1, 0, 0);
    EXPECT_EQ(111, e.tc1);
    const std::string ligne = attendu::bravo_j1("Ana");
    EXPECT_NE(std::string::npos, s.sortie.str().find(TOUCHE_TEXTE + PAUSE + attendu::bandeau(ligne) + PAUSE));
}

TEST_F(Tirs, TrenteDeuxPuisPorteAvionsDonne132EtUnPorteAvionsDePlusRienNAjoute) {
    e.tc2 = 32;
    e.mode_de_jeu = MODE_DEUX_JOUEURS;
    console_scriptee s;
    traiter_tir(e, s.les_deux, joueur::j2, 2, 0);
    EXPECT_EQ(132, e.tc2);
    const std::string ligne = attendu::bravo_j2("Bea");
    EXPECT_NE(std::string::npos, s.sortie.str().find(PAUSE + attendu::bandeau(ligne) + PAUSE));
    // Chaque coup au but qui laisse le score au-dessus de 110 remet le bandeau.
    traiter_tir(e, s.les_deux, joueur::j2, 2, 1);
    EXPECT_EQ(132, e.tc2);
    EXPECT_EQ(2U, occurrences(s.sortie.str(), "BRAVO"));
}

TEST_F(Tirs, LePcGagneAvecLePseudoDuJoueur1) {
    e.tc2 = 111;
    e.mode_de_jeu = MODE_CONTRE_PC;
    console_scriptee s;
    traiter_tir(e, s.les_deux, joueur::j2, 0, 0);
    EXPECT_EQ(112, e.tc2);
    const std::string ligne = attendu::victoire_pc("Ana");
    grille avant = e.grille_j2_tirs;
    // The hit is taken out of the copy to rebuild the grid as it was printed, before the mark.
    avant[0] = '-';
    EXPECT_EQ(TOUCHE_TEXTE + affichage(avant) + PAUSE + attendu::bandeau(ligne) + PAUSE, s.sortie.str());
}

TEST_F(Tirs, UnScoreChargeAuMaximumNeDebordePas) {
    e.tc1 = INT_MAX;
    console_scriptee s;
    // Cell 9 is a 'C', worth 10. The score must stay at INT_MAX, since overflow of a signed int is
    // undefined behaviour.
    traiter_tir(e, s.les_deux, joueur::j1, 1, 1);
    EXPECT_EQ(INT_MAX, e.tc1);
}

// Un échange complet entre deux joueurs, avec les refus.
TEST_F(Tirs, EchangeAvecRefusPuisEnregistrement) {
    e.mode_de_jeu = MODE_DEUX_JOUEURS;
    e.grille_j1_tirs[63] = 'X';
    e.grille_j2_tirs[0] = 'O';
    // J1 : (8,8) déjà tiré, (0,3) hors grille, puis (1,2). J2 : 99 hors grille, (1,1) déjà tiré, puis (2,2).
    console_scriptee s("8 8\n0 3\n1 2\n99 1\n1 1\n2 2\n");
    ASSERT_TRUE(jouer_un_echange(e, s.les_deux));
    const std::string titre1 = EFFACER + attendu::tir_joueur("Ana");
    const std::string titre2 = EFFACER + attendu::tir_joueur("Bea");
    const std::string& deja = attendu::DEJA_TIRE;
    const std::string& hors = attendu::HORS_GRILLE;
    grille tirs1 = e.grille_j1_tirs;
    grille tirs2_avant = e.grille_j2_tirs;
    tirs2_avant[9] = '-';
    EXPECT_EQ(titre1 + X + Y + deja + PAUSE + titre1 + X + Y + hors + PAUSE + titre1 + X + Y + TOUCHE_TEXTE + PAUSE +
                  affichage(tirs1) + PAUSE + titre2 + X + Y + hors + PAUSE + titre2 + X + Y + deja + PAUSE + titre2 +
                  X + Y + TOUCHE_TEXTE + affichage(tirs2_avant) + PAUSE + EFFACER + EFFACER + EFFACER,
              s.sortie.str());
    // Refused entries cost neither the turn nor points: only the 'T' at (1,2) and the 'C' at (2,2)
    // count.
    EXPECT_EQ(1, e.tc1);
    EXPECT_EQ(10, e.tc2);
    EXPECT_EQ("1", lire("tc1.txt"));
    EXPECT_EQ("10", lire("tc2.txt"));
    EXPECT_EQ(std::string(e.grille_j1_tirs.begin(), e.grille_j1_tirs.end()), lire("grille_j1_tirs.txt"));
    EXPECT_EQ(std::string(e.grille_j2_tirs.begin(), e.grille_j2_tirs.end()), lire("grille_j2_tirs.txt"));
}

// Un premier échange en (1, 1) des deux côtés, puis un second en (1, 2) où l'un des deux
// tireurs tape d'abord une saisie à refuser : refus hors grille, pause, le tir redemandé,
// et aucune autre case marquée, ni par débordement de colonne, ni avec un x ou un y resté.
class TirRefuse : public Tirs, public ::testing::WithParamInterface<saisie_refusee_de> {};

TEST_P(TirRefuse, LeTirEstRedemandeSansRienMarquer) {
    const auto [tireur, refusee] = GetParam();
    const bool j1 = tireur == joueur::j1;
    e.mode_de_jeu = MODE_DEUX_JOUEURS;
    const std::string refus = refusee.texte;
    // The refused text goes just before the second shot of the player under test; the other player
    // types only his valid shot.
    const std::string second = j1 ? refus + "1 2\n1 2\n" : "1 2\n" + refus + "1 2\n";
    console_scriptee s("1 1\n1 1\n" + second);
    ASSERT_TRUE(jouer_un_echange(e, s.les_deux));
    const std::size_t apres_le_premier = s.sortie.str().size();
    ASSERT_TRUE(jouer_un_echange(e, s.les_deux));

    const std::string marques = "OO" + std::string(62, '-');
    EXPECT_EQ(marques, texte_de(e.grille_j1_tirs));
    EXPECT_EQ(marques, texte_de(e.grille_j2_tirs));
    EXPECT_EQ(2, e.tc1);
    EXPECT_EQ(2, e.tc2);
    // Only the newline after the last number may be left. An entry refused after reading too
    // little or too much would shift the numbers of the shots that follow.
    EXPECT_EQ("\n", s.reste());

    const std::string& hors = attendu::HORS_GRILLE;
    const std::string titre = EFFACER + attendu::tir_joueur(j1 ? "Ana" : "Bea");
    const std::string echange = s.sortie.str().substr(apres_le_premier);
    EXPECT_NE(std::string::npos, echange.find(titre + X + Y + hors + PAUSE + titre + X + Y + TOUCHE_TEXTE)) << echange;
    EXPECT_EQ(1U, occurrences(echange, hors)) << echange;
    // (1,1) was hit in the first exchange, so an x and y kept from it would show up here as a cell
    // already shot.
    EXPECT_EQ(0U, occurrences(echange, "TIR DEJA")) << echange;
}

INSTANTIATE_TEST_SUITE_P(Cas, TirRefuse, saisies_refusees_des_deux_joueurs(), nom_de_saisie_refusee);

TEST_F(Tirs, LaValeurDArretDuJoueur1AvantToutEtRienNEstEcrit) {
    for (const char* entree : {"99 5\n", "5 99\n", "abc\n99\n", "0 99\n", "99 99\n"}) {
        console_scriptee s(entree);
        EXPECT_FALSE(jouer_un_echange(e, s.les_deux)) << entree;
        // Both prompts appear even when x is already 99, and "0 99" stops without a refusal: the
        // stop value comes before the range check.
        EXPECT_EQ(EFFACER + attendu::tir_joueur("Ana") + X + Y, s.sortie.str()) << entree;
    }
    EXPECT_FALSE(fs::exists("tc1.txt"));
}

TEST_F(Tirs, FinDeLEntreeAuTirDuJoueur2) {
    e.mode_de_jeu = MODE_DEUX_JOUEURS;
    // Player 1's shot is complete, player 2's lacks its second number. The grids are saved only
    // after both shots, so the first one is not written either.
    console_scriptee s("5 5\n4");
    EXPECT_FALSE(jouer_un_echange(e, s.les_deux));
    EXPECT_FALSE(fs::exists("grille_j1_tirs.txt"));
}

TEST_F(Tirs, LePcTireLignePuisColonneEtPeutRetirerAuMemeEndroit) {
    e.mode_de_jeu = MODE_CONTRE_PC;
    // Toute la flotte du joueur 1 en Torpilleurs : chaque tir du PC touche.
    e.grille_j1.fill('T');
    const unsigned graine = 7;
    std::mt19937 temoin(graine);
    console_scriptee s;
    e.generateur.seed(graine);
    int attendu_tc2 = 0;
    for (int echange = 0; echange < 40; ++echange) {
        e.grille_j1_tirs.fill('-');
        s.entree.clear();
        s.entree.str("8 8\n");
        // Emptied so that the search below finds the message of this exchange and not an earlier
        // one.
        s.sortie.str("");
        ASSERT_TRUE(jouer_un_echange(e, s.les_deux));
        // Separate statements fix the order of the two calls, row then column. One more draw
        // during the exchange would put the witness out of step for all the later ones.
        const int ligne = static_cast<int>(temoin() % 8);
        const int colonne = static_cast<int>(temoin() % 8);
        EXPECT_EQ('O', e.grille_j2_tirs[ligne * 8 + colonne]);
        EXPECT_NE(std::string::npos, s.sortie.str().find(attendu::TIR_DU_PC + PAUSE + TOUCHE_TEXTE));
        attendu_tc2 += 1;
    }
    // Quarante tirs sur 64 cases : des cases sont touchées deux fois et comptent deux fois.
    EXPECT_EQ(attendu_tc2, e.tc2);
    EXPECT_LT(std::count(e.grille_j2_tirs.begin(), e.grille_j2_tirs.end(), 'O'), 40);
}

// Un tirage est le générateur réduit modulo n, un appel par tirage, dans l'ordre.
TEST(Tirage, ModuloDuGenerateurDansLOrdre) {
    std::mt19937 generateur(42);
    std::mt19937 temoin(42);
    for (int i = 0; i < 100; ++i) {
        // Both generators must advance together: a draw that took two calls, or none, would shift
        // the later comparisons. The C++ standard fixes the sequence of mt19937 for a given seed,
        // but not the results of its distributions, so the plain modulo gives the same draws
        // everywhere.
        const int n = i % 2 == 0 ? 8 : 4;
        EXPECT_EQ(static_cast<int>(temoin() % static_cast<unsigned>(n)), tirer_entier(generateur, n));
    }
}

}  // namespace
