// Le moment de sauvegarde et son journal : les six fichiers, les échecs signalés, la reprise
// qui finit ou retire un journal laissé.
#include "console_scriptee.h"
#include "grilles_d_essai.h"

#include "commun/etat_partie.h"
#include "sauvegarde/sauvegarde.h"

#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

class MomentDeSauvegarde : public DansUnDossierNeuf {};

// La fin d'un échange réécrit les six fichiers, les flottes inchangées comprises : une autre
// partie du même dossier, ou une nouvelle partie non enregistrée, ne laisse pas ses flottes
// sous ces tirs. Le journal est retiré une fois les six en place.
TEST_F(MomentDeSauvegarde, FinDEchangeLesSixFichiersEtPlusDeJournal) {
    etat_partie e = etat_de_depart();
    e.grille_j1 = grille_de(FLOTTE);
    e.grille_j1_tirs[0] = 'O';
    e.grille_j2_tirs[63] = 'X';
    e.tc1 = 101;
    e.tc2 = -3;
    ecrire_dans("grille_j1.txt", "flotte d'une autre partie");
    ecrire_dans("grille_j2.txt", "flotte d'une autre partie");
    const compte_rendu rendu = enregistrer_partie(e);
    EXPECT_EQ(0, rendu.echecs);
    EXPECT_FALSE(rendu.abandon);
    EXPECT_EQ(FLOTTE, lire("grille_j1.txt"));
    EXPECT_EQ(std::string(64, '-'), lire("grille_j2.txt"));
    EXPECT_EQ("O" + std::string(63, '-'), lire("grille_j1_tirs.txt"));
    EXPECT_EQ(std::string(63, '-') + "X", lire("grille_j2_tirs.txt"));
    EXPECT_EQ("101", lire("tc1.txt"));
    EXPECT_EQ("-3", lire("tc2.txt"));
    EXPECT_FALSE(fs::exists(FICHIER_JOURNAL));
    EXPECT_TRUE(fs::is_regular_file("bataille-navale.verrou"));
}

std::string journal_de(const std::string contenus[6]) {
    const char* noms[] = {"grille_j1.txt", "grille_j2.txt", "grille_j1_tirs.txt",
                          "grille_j2_tirs.txt", "tc1.txt", "tc2.txt"};
    std::string j = "bataille-navale journal 1\n";
    for (int i = 0; i < 6; ++i) j += std::string(noms[i]) + " " + std::to_string(contenus[i].size()) + "\n" + contenus[i] + "\n";
    return j + "fin\n";
}

// Le journal n'a pas pu être engagé : rien n'a changé sur le disque, sa ligne puis l'abandon.
// Engagé, un fichier manqué n'a que sa ligne : le journal reste, et la reprise le finit.
struct cas_echec_moment {
    const char* nom;
    const char* obstacle;  // un dossier à ce nom fait manquer l'écriture ou le renommage
    std::string erreurs;
    bool ancien_reste;     // les six anciens fichiers sont encore là, intacts
};

void PrintTo(const cas_echec_moment& c, std::ostream* sortie) { *sortie << c.nom; }

class EchecDUnMoment : public MomentDeSauvegarde, public ::testing::WithParamInterface<cas_echec_moment> {};

TEST_P(EchecDUnMoment, ChaqueLigneEstVraieEtLaRepriseMontreLaNouvellePartie) {
    const cas_echec_moment& cas = GetParam();
    const char* six[] = {"grille_j1.txt", "grille_j2.txt", "grille_j1_tirs.txt", "grille_j2_tirs.txt", "tc1.txt", "tc2.txt"};
    for (const char* nom : six) ecrire_dans(nom, nom == std::string("tc1.txt") || nom == std::string("tc2.txt") ? "5" : FLOTTE);
    fs::remove(cas.obstacle);
    fs::create_directory(cas.obstacle);
    ecrire_dans(std::string(cas.obstacle) + "/LISEZMOI", "un obstacle");
    etat_partie e = etat_de_depart();
    e.grille_j1 = grille_de(std::string(60, '-') + "PPPP");
    e.grille_j2_tirs[5] = 'O';
    e.tc2 = 100;
    console_scriptee s;
    signaler_enregistrement(s.c, enregistrer_partie(e));
    EXPECT_EQ("", s.sortie.str());
    EXPECT_EQ(cas.erreurs, s.erreurs.str());
    if (cas.ancien_reste) {
        for (const char* nom : six) EXPECT_EQ(nom == std::string("tc1.txt") || nom == std::string("tc2.txt") ? "5" : FLOTTE, lire(nom)) << nom;
        EXPECT_FALSE(fs::is_regular_file(FICHIER_JOURNAL));
    } else {
        EXPECT_TRUE(fs::is_regular_file(FICHIER_JOURNAL));
    }
    for (const fs::directory_entry& f : fs::directory_iterator(".")) {
        if (f.path().filename() != cas.obstacle) {
            EXPECT_NE(".tmp", f.path().extension()) << f.path();
        }
    }
    fs::remove_all(cas.obstacle);
    etat_partie relu = etat_de_depart();
    ASSERT_TRUE(lire_sauvegarde(relu));
    if (cas.ancien_reste) {
        EXPECT_EQ(FLOTTE, texte_de(relu.grille_j1));
        EXPECT_EQ(5, relu.tc2);
    } else {
        EXPECT_EQ(texte_de(e.grille_j1), texte_de(relu.grille_j1));
        EXPECT_EQ(texte_de(e.grille_j2_tirs), texte_de(relu.grille_j2_tirs));
        EXPECT_EQ(100, relu.tc2);
        // Le dossier libéré, la reprise a fini le journal : les six fichiers sont la nouvelle partie.
        EXPECT_EQ(texte_de(e.grille_j1), lire("grille_j1.txt"));
        EXPECT_EQ("100", lire("tc2.txt"));
        EXPECT_FALSE(fs::exists(FICHIER_JOURNAL));
    }
}

using attendu::ABANDON;
using attendu::ligne_d_echec;

INSTANTIATE_TEST_SUITE_P(
    Cas, EchecDUnMoment,
    ::testing::Values(
        cas_echec_moment{"journalImpossibleAEcrire", "bataille-navale.journal.tmp",
                         ligne_d_echec("bataille-navale.journal", "Is a directory") + ABANDON, true},
        cas_echec_moment{"journalImpossibleARenommer", "bataille-navale.journal",
                         ligne_d_echec("bataille-navale.journal", "Is a directory") + ABANDON, true},
        // Un renommage manqué à chacune des six places.
        cas_echec_moment{"renommage1", "grille_j1.txt", ligne_d_echec("grille_j1.txt", "Is a directory"), false},
        cas_echec_moment{"renommage2", "grille_j2.txt", ligne_d_echec("grille_j2.txt", "Is a directory"), false},
        cas_echec_moment{"renommage3", "grille_j1_tirs.txt", ligne_d_echec("grille_j1_tirs.txt", "Is a directory"), false},
        cas_echec_moment{"renommage4", "grille_j2_tirs.txt", ligne_d_echec("grille_j2_tirs.txt", "Is a directory"), false},
        cas_echec_moment{"renommage5", "tc1.txt", ligne_d_echec("tc1.txt", "Is a directory"), false},
        cas_echec_moment{"renommage6", "tc2.txt", ligne_d_echec("tc2.txt", "Is a directory"), false},
        cas_echec_moment{"temporaireImpossible", "tc2.txt.tmp", ligne_d_echec("tc2.txt", "Is a directory"), false}),
    [](const ::testing::TestParamInfo<cas_echec_moment>& info) { return std::string(info.param.nom); });

// Un journal laissé par un arrêt brutal : entier, la reprise le finit et reprend d'après
// lui ; incomplet, il n'a jamais rien engagé : retiré, la reprise lit les six fichiers.
TEST_F(MomentDeSauvegarde, LaRepriseFinitUnJournalEntierEtRetireUnJournalDechire) {
    const std::string anciens[6] = {FLOTTE, FLOTTE, std::string(64, '-'), std::string(64, '-'), "1", "2"};
    const std::string nouveaux[6] = {std::string(60, '-') + "PPPP", FLOTTE, "O" + std::string(63, '-'),
                                     std::string(63, '-') + "X", "10", "20"};
    const char* six[] = {"grille_j1.txt", "grille_j2.txt", "grille_j1_tirs.txt", "grille_j2_tirs.txt", "tc1.txt", "tc2.txt"};
    const std::string entier = journal_de(nouveaux);
    const std::string dechires[] = {entier.substr(0, entier.size() - 4),      // sans « fin »
                                    entier.substr(0, entier.size() - 1),      // « fin » sans saut de ligne
                                    entier.substr(0, 100),                    // coupé dans un contenu
                                    [&] { std::string j = entier; j.replace(j.find(" 64\n"), 4, " 63\n"); return j; }(),
                                    entier + "x",                             // quelque chose après « fin »
                                    "bataille-navale journal 2" + entier.substr(25), ""};
    for (int essai = -1; essai < static_cast<int>(std::size(dechires)); ++essai) {
        SCOPED_TRACE(essai);
        for (int i = 0; i < 6; ++i) ecrire_dans(six[i], anciens[i]);
        ecrire_dans(FICHIER_JOURNAL, essai < 0 ? entier : dechires[essai]);
        etat_partie relu = etat_de_depart();
        ASSERT_TRUE(lire_sauvegarde(relu));
        const std::string* attendus = essai < 0 ? nouveaux : anciens;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(attendus[i], lire(six[i])) << six[i];
        EXPECT_EQ(attendus[0], texte_de(relu.grille_j1));
        EXPECT_EQ(attendus[2], texte_de(relu.grille_j1_tirs));
        EXPECT_EQ(std::stoi(attendus[5]), relu.tc2);
        EXPECT_FALSE(fs::exists(FICHIER_JOURNAL));
    }
}

// Un fichier que la reprise ne peut pas réécrire depuis le journal : elle reprend d'après le
// journal, qui reste pour la reprise suivante.
TEST_F(MomentDeSauvegarde, LaRepriseSansPouvoirEcrireReprendDApresLeJournal) {
    const std::string nouveaux[6] = {FLOTTE, FLOTTE, "O" + std::string(63, '-'), std::string(64, '-'), "10", "20"};
    ecrire_dans(FICHIER_JOURNAL, journal_de(nouveaux));
    fs::create_directory("tc1.txt");
    ecrire_dans("tc1.txt/LISEZMOI", "un obstacle");
    etat_partie relu = etat_de_depart();
    ASSERT_TRUE(lire_sauvegarde(relu));
    EXPECT_EQ(10, relu.tc1);
    EXPECT_EQ("O" + std::string(63, '-'), texte_de(relu.grille_j1_tirs));
    EXPECT_EQ("20", lire("tc2.txt"));
    EXPECT_TRUE(fs::exists(FICHIER_JOURNAL));
}

}  // namespace
