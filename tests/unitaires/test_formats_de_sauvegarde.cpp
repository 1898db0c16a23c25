// Les fichiers de sauvegarde un à un : ce qui s'écrit, ce que la lecture d'une grille
// et d'un score accepte.
#include "console_scriptee.h"
#include "grilles_d_essai.h"

#include "commun/etat_partie.h"
#include "sauvegarde/sauvegarde.h"

#include <climits>
#include <string>

namespace fs = std::filesystem;

namespace {

// Checks the save files one by one through a full write and read back, then through readings of
// hand-written content. The first test saves a whole state with enregistrer_partie, compares the
// text of the files, then reloads them with lire_sauvegarde. The parameterised tests each put one
// content on disk and pass it to lire_grille or lire_score, whose result says whether the file is
// usable. Their tables hold the accepted forms beside the refused ones.
class FormatDesFichiers : public DansUnDossierNeuf {};

// Les six fichiers d'une nouvelle partie : 64 lettres sans saut de ligne, un score en
// décimal sans saut de ligne, chacun à la place de l'ancien, et tous relus à l'identique.
TEST_F(FormatDesFichiers, LesSixFichiersSEcriventEtSeRelisentAlIdentique) {
    // All passes share one folder, so from the second on each file replaces the one from the pass
    // before. Going from 111 to -5 also shortens tc1.txt: a leftover character would make it read
    // "-51".
    for (const int score : {0, 7, 111, -5, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(score);
        etat_partie e = etat_de_depart();
        e.grille_j1 = grille_de(FLOTTE);
        e.grille_j2 = grille_de(std::string(60, '-') + "PPPP");
        // The marks sit on the first cell of one shot grid and the last of the other, so swapped
        // files or a shift by one place would show.
        e.grille_j1_tirs[0] = 'O';
        e.grille_j2_tirs[63] = 'X';
        e.tc1 = score;
        e.tc2 = -score / 2;
        ecrire_dans("grille_j1.txt", "ancien contenu");
        const compte_rendu rendu = enregistrer_partie(e);
        EXPECT_EQ(0, rendu.echecs);
        EXPECT_FALSE(rendu.abandon);
        EXPECT_EQ(FLOTTE, lire("grille_j1.txt"));
        EXPECT_EQ(std::string(60, '-') + "PPPP", lire("grille_j2.txt"));
        EXPECT_EQ("O" + std::string(63, '-'), lire("grille_j1_tirs.txt"));
        EXPECT_EQ(std::string(63, '-') + "X", lire("grille_j2_tirs.txt"));
        EXPECT_EQ(std::to_string(score), lire("tc1.txt"));
        EXPECT_EQ(std::to_string(-score / 2), lire("tc2.txt"));
        EXPECT_FALSE(fs::exists("grille_j1.txt.tmp"));
        // The reload starts from a fresh state, not from e, so the marks and fleets compared below
        // can only come from the disk.
        etat_partie relu = etat_de_depart();
        ASSERT_TRUE(lire_sauvegarde(relu));
        EXPECT_EQ(texte_de(e.grille_j1), texte_de(relu.grille_j1));
        EXPECT_EQ(texte_de(e.grille_j2), texte_de(relu.grille_j2));
        EXPECT_EQ(texte_de(e.grille_j1_tirs), texte_de(relu.grille_j1_tirs));
        EXPECT_EQ(texte_de(e.grille_j2_tirs), texte_de(relu.grille_j2_tirs));
        EXPECT_EQ(e.tc1, relu.tc1);
        EXPECT_EQ(e.tc2, relu.tc2);
    }
}

// When entiere is false, cases stays empty and is not compared: the grid's content after a refusal
// is left unchecked.
struct cas_grille {
    const char* nom;
    std::string fichier;
    bool entiere;
    std::string cases;  // les 64 cases lues quand la grille est entière
};

class LireGrille : public FormatDesFichiers, public ::testing::WithParamInterface<cas_grille> {};

TEST_P(LireGrille, UneCasePuisLesBlancsQuiLaSuivent) {
    const cas_grille& cas = GetParam();
    ecrire_dans("grille.txt", cas.fichier);
    grille g;
    remplir_grille(g);
    EXPECT_EQ(cas.entiere, lire_grille(g, "grille.txt"));
    if (cas.entiere) {
        EXPECT_EQ(cas.cases, texte_de(g));
    }
}

// In blancApresLaPremiereCase, T is the first cell, the blank is skipped, the 63 letters of
// substr(1) complete the 64 cells, and the added dash is left unread. The null bytes need the
// count constructor, since a literal would end at the first one. The names become test names, so
// they must be unique, without spaces or accents.
INSTANTIATE_TEST_SUITE_P(
    Cas, LireGrille,
    ::testing::Values(
        cas_grille{"uneLigne", FLOTTE, true, FLOTTE},
        cas_grille{"huitLignes", huit_lignes(FLOTTE, "\n"), true, FLOTTE},
        cas_grille{"huitLignesWindows", huit_lignes(FLOTTE, "\r\n"), true, FLOTTE},
        cas_grille{"suiteIgnoree", FLOTTE + "PPPP\nautre chose", true, FLOTTE},
        // La première case peut être un blanc ; le blanc qui suit une case est sauté,
        // et toutes les cases suivantes sont lues une place plus tôt.
        cas_grille{"premiereCaseEspace", " " + FLOTTE.substr(1), true, " " + FLOTTE.substr(1)},
        cas_grille{"blancApresLaPremiereCase", "T " + FLOTTE.substr(1) + "-", true, FLOTTE},
        cas_grille{"lettresInconnues", std::string(63, '-') + "Z", true, std::string(63, '-') + "Z"},
        cas_grille{"octetsNuls", std::string(64, '\0'), true, std::string(64, '\0')},
        cas_grille{"courte", FLOTTE.substr(0, 63), false, ""},
        cas_grille{"courteAvecBlancs", huit_lignes(FLOTTE, " ").substr(0, 70), false, ""},
        cas_grille{"vide", "", false, ""}),
    [](const ::testing::TestParamInfo<cas_grille>& info) { return std::string(info.param.nom); });

// Only the result is checked, as the grid was never filled.
TEST_F(FormatDesFichiers, GrilleAbsente) {
    grille g;
    EXPECT_FALSE(lire_grille(g, "absent.txt"));
}

struct cas_score {
    const char* nom;
    std::string fichier;
    bool valide;
    int score;
};

class LireScore : public FormatDesFichiers, public ::testing::WithParamInterface<cas_score> {};

TEST_P(LireScore, PremiereLigneConvertieCommeUnEntier) {
    const cas_score& cas = GetParam();
    ecrire_dans("tc.txt", cas.fichier);
    // No case expects -999, so a reading that returns true without storing a score fails, even
    // where 0 is expected.
    int score = -999;
    EXPECT_EQ(cas.valide, lire_score("tc.txt", score));
    if (cas.valide) {
        EXPECT_EQ(cas.score, score);
    }
}

// An empty file is refused, yet a lone newline gives an empty first line, worth 0. In ligneLongue,
// 58 blanks and "12" make 60 characters: the 59 kept end at the 1, hence a score of 1. Bounds go
// by value, not by digit count: leading zeros pass, while one step beyond INT_MAX or INT_MIN is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cas, LireScore,
    ::testing::Values(cas_score{"saut", "111\n", true, 111}, cas_score{"negatif", "-5", true, -5},
                      cas_score{"plus", "+7", true, 7}, cas_score{"blancsDevant", " \t 42abc", true, 42},
                      cas_score{"sansChiffre", "abc", true, 0}, cas_score{"sautSeul", "\n", true, 0},
                      cas_score{"secondeLigneIgnoree", "\n12", true, 0},
                      cas_score{"maximum", "2147483647", true, INT_MAX},
                      cas_score{"minimum", "-2147483648", true, INT_MIN},
                      cas_score{"zerosDevant", "0000000000000000000012", true, 12},
                      // Seuls les 59 premiers caractères de la ligne comptent.
                      cas_score{"ligneLongue", std::string(58, ' ') + "12", true, 1},
                      cas_score{"vide", "", false, 0}, cas_score{"tropGrand", "2147483648", false, 0},
                      cas_score{"tropPetit", "-2147483649", false, 0},
                      cas_score{"enorme", std::string(500, '9'), false, 0}),
    [](const ::testing::TestParamInfo<cas_score>& info) { return std::string(info.param.nom); });

}  // namespace
