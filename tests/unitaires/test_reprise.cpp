// La reprise vue des joueurs : tout relu d'abord, puis montré, ou rien de pris.
#include "console_scriptee.h"
#include "grilles_d_essai.h"

#include "commun/etat_partie.h"
#include "sauvegarde/sauvegarde.h"

#include <string>

namespace fs = std::filesystem;

namespace {

// La reprise : tout est relu d'abord, puis montré, ou rien n'est pris.
class Reprise : public DansUnDossierNeuf {
protected:
    void SetUp() override {
        DansUnDossierNeuf::SetUp();
        preparer();
    }
    // Une sauvegarde entière et un état neuf.
    void preparer() {
        ecrire_dans("grille_j1.txt", FLOTTE);
        // Both layouts are covered: this grid is cut into eight lines while the others are on one,
        // and tc2.txt ends with a newline while tc1.txt does not.
        ecrire_dans("grille_j2.txt", huit_lignes(std::string(60, '-') + "PPPP", "\n"));
        ecrire_dans("grille_j1_tirs.txt", "X" + std::string(63, '-'));
        ecrire_dans("grille_j2_tirs.txt", "O" + std::string(63, '-'));
        ecrire_dans("tc1.txt", "115");
        ecrire_dans("tc2.txt", "1\n");
        e = etat_de_depart();
    }
    etat_partie e;
};

TEST_F(Reprise, MontreLesDeuxFlottesLesTirsEtLesScores) {
    console_scriptee s;
    e.mode_de_jeu = MODE_DEUX_JOUEURS;
    ASSERT_TRUE(reprendre_partie(e, s.les_deux));
    EXPECT_EQ(FLOTTE, texte_de(e.grille_j1));
    EXPECT_EQ(std::string(60, '-') + "PPPP", texte_de(e.grille_j2));
    EXPECT_EQ(115, e.tc1);
    EXPECT_EQ(1, e.tc2);
    // Comparing the whole output fixes the order: each fleet is followed by a pause and an
    // erasure, whereas the two grids of shots and the scores are separated by pauses alone.
    EXPECT_EQ(attendu::grille_de("Ana") + affichage(e.grille_j1) + PAUSE + EFFACER + attendu::grille_de("Bea") +
                  affichage(e.grille_j2) + PAUSE + EFFACER + affichage(e.grille_j1_tirs) + PAUSE +
                  affichage(e.grille_j2_tirs) + PAUSE + "115\n1\n" + PAUSE,
              s.sortie.str());
}

// Les octets d'une case que la console ne montre pas restent dans l'état, tels que lus.
TEST_F(Reprise, UnOctetDeControleEstMontreEnPointDInterrogationEtGardeTelQuel) {
    ecrire_dans("grille_j1.txt", "\x1b" + FLOTTE.substr(1));
    console_scriptee s;
    ASSERT_TRUE(reprendre_partie(e, s.les_deux));
    EXPECT_EQ('\x1b', e.grille_j1[0]);
    EXPECT_EQ(0U, s.sortie.str().find(attendu::grille_de("Ana") + attendu::ENTETE_GRILLE + "\t\t1\t?\tT\t-"));
    // Aucun ESC à l'écran que ceux des effacements.
    EXPECT_EQ(2 * occurrences(s.sortie.str(), EFFACER), occurrences(s.sortie.str(), "\x1b"));
}

TEST_F(Reprise, ContreLePcLaGrilleDuJoueur2EstCelleDuPc) {
    console_scriptee s;
    e.mode_de_jeu = MODE_CONTRE_PC;
    ASSERT_TRUE(reprendre_partie(e, s.les_deux));
    EXPECT_NE(std::string::npos, s.sortie.str().find(EFFACER + attendu::GRILLE_DU_PC + affichage(e.grille_j2)));
    EXPECT_EQ(std::string::npos, s.sortie.str().find("Bea"));
}

TEST_F(Reprise, SauvegardeIncompleteRienNEstPris) {
    // A file and its faulty content: nullptr removes the file, "" leaves it empty, TTTT is 60
    // cells short and 99999999999 does not fit an int.
    const char* defauts[][2] = {{"grille_j2_tirs.txt", nullptr},
                                {"grille_j1.txt", "TTTT"},
                                {"tc2.txt", nullptr},
                                {"tc1.txt", ""},
                                {"tc2.txt", "99999999999"}};
    for (const auto& defaut : defauts) {
        // Files and state are rebuilt on each turn, otherwise the previous defect would remain and
        // could cause the refusal in place of the one under test.
        preparer();
        SCOPED_TRACE(defaut[0]);
        if (defaut[1] == nullptr) {
            fs::remove(defaut[0]);
        } else {
            ecrire_dans(defaut[0], defaut[1]);
        }
        console_scriptee s;
        // The copy is taken before the call, so the comparisons below catch a resume that filled
        // part of the state before meeting the faulty file.
        const etat_partie avant = e;
        EXPECT_FALSE(reprendre_partie(e, s.les_deux));
        EXPECT_EQ(attendu::SAUVEGARDE_INCOMPLETE + PAUSE, s.sortie.str());
        EXPECT_EQ(texte_de(avant.grille_j1), texte_de(e.grille_j1));
        EXPECT_EQ(texte_de(avant.grille_j2_tirs), texte_de(e.grille_j2_tirs));
        EXPECT_EQ(avant.tc1, e.tc1);
    }
}

}  // namespace
