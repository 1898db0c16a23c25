#include "console_scriptee.h"

#include "commun/etat_partie.h"
#include "sauvegarde/sauvegarde.h"

#include <climits>
#include <iterator>
#include <cstdio>
#include <sstream>
#include <streambuf>
#include <utility>
#include <vector>
#include <string>

namespace fs = std::filesystem;

namespace {

class Sauvegarde : public DansUnDossierNeuf {};

const std::string FLOTTE = "TT------CCC-----PPPP" + std::string(44, '-');

grille grille_de(const std::string& lettres) {
    grille g;
    for (int i = 0; i < CASES; ++i) g[i] = lettres[i];
    return g;
}

// Les six fichiers d'une nouvelle partie : 64 lettres sans saut de ligne, un score en
// décimal sans saut de ligne, chacun à la place de l'ancien, et tous relus à l'identique.
TEST_F(Sauvegarde, LesSixFichiersSEcriventEtSeRelisentAlIdentique) {
    for (const int score : {0, 7, 111, -5, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(score);
        etat_partie e = etat_de_depart();
        e.grille_j1 = grille_de(FLOTTE);
        e.grille_j2 = grille_de(std::string(60, '-') + "PPPP");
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

struct cas_grille {
    const char* nom;
    std::string fichier;
    bool entiere;
    std::string cases;  // les 64 cases lues quand la grille est entière
};

class LireGrille : public Sauvegarde, public ::testing::WithParamInterface<cas_grille> {};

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

std::string huit_lignes(const std::string& cases, const std::string& fin_de_ligne) {
    std::string texte;
    for (int l = 0; l < 8; ++l) texte += cases.substr(l * 8, 8) + fin_de_ligne;
    return texte;
}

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

TEST_F(Sauvegarde, GrilleAbsente) {
    grille g;
    EXPECT_FALSE(lire_grille(g, "absent.txt"));
}

struct cas_score {
    const char* nom;
    std::string fichier;
    bool valide;
    int score;
};

class LireScore : public Sauvegarde, public ::testing::WithParamInterface<cas_score> {};

TEST_P(LireScore, PremiereLigneConvertieCommeUnEntier) {
    const cas_score& cas = GetParam();
    ecrire_dans("tc.txt", cas.fichier);
    int score = -999;
    EXPECT_EQ(cas.valide, lire_score("tc.txt", score));
    if (cas.valide) {
        EXPECT_EQ(cas.score, score);
    }
}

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

// La fin d'un échange réécrit les six fichiers, les flottes inchangées comprises : une autre
// partie du même dossier, ou une nouvelle partie non enregistrée, ne laisse pas ses flottes
// sous ces tirs. Le journal est retiré une fois les six en place.
TEST_F(Sauvegarde, FinDEchangeLesSixFichiersEtPlusDeJournal) {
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

class EchecDUnMoment : public Sauvegarde, public ::testing::WithParamInterface<cas_echec_moment> {};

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

const std::string ABANDON = "bataille-navale: \xC3\xA9" "change non enregistr\xC3\xA9, la sauvegarde reste celle de "
                            "l'\xC3\xA9" "change pr\xC3\xA9" "c\xC3\xA9" "dent\n";
std::string ligne_d_echec(const char* nom, const char* raison) {
    return std::string("bataille-navale: impossible d'enregistrer ") + nom + " : " + raison + "\n";
}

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
TEST_F(Sauvegarde, LaRepriseFinitUnJournalEntierEtRetireUnJournalDechire) {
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
TEST_F(Sauvegarde, LaRepriseSansPouvoirEcrireReprendDApresLeJournal) {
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
    ASSERT_TRUE(reprendre_partie(e, s.c));
    EXPECT_EQ(FLOTTE, texte_de(e.grille_j1));
    EXPECT_EQ(std::string(60, '-') + "PPPP", texte_de(e.grille_j2));
    EXPECT_EQ(115, e.tc1);
    EXPECT_EQ(1, e.tc2);
    EXPECT_EQ("\n\tGrille de Ana\n" + affichage(e.grille_j1) + PAUSE + EFFACER + "\n\tGrille de Bea\n" +
                  affichage(e.grille_j2) + PAUSE + EFFACER + affichage(e.grille_j1_tirs) + PAUSE +
                  affichage(e.grille_j2_tirs) + PAUSE + "115\n1\n" + PAUSE,
              s.sortie.str());
}

TEST_F(Reprise, ContreLePcLaGrilleDuJoueur2EstCelleDuPc) {
    console_scriptee s;
    e.mode_de_jeu = MODE_CONTRE_PC;
    ASSERT_TRUE(reprendre_partie(e, s.c));
    EXPECT_NE(std::string::npos, s.sortie.str().find(EFFACER + "\n\tGrille du PC\n" + affichage(e.grille_j2)));
    EXPECT_EQ(std::string::npos, s.sortie.str().find("Bea"));
}

TEST_F(Reprise, SauvegardeIncompleteRienNEstPris) {
    const char* defauts[][2] = {{"grille_j2_tirs.txt", nullptr},
                                {"grille_j1.txt", "TTTT"},
                                {"tc2.txt", nullptr},
                                {"tc1.txt", ""},
                                {"tc2.txt", "99999999999"}};
    for (const auto& defaut : defauts) {
        preparer();
        SCOPED_TRACE(defaut[0]);
        if (defaut[1] == nullptr) {
            fs::remove(defaut[0]);
        } else {
            ecrire_dans(defaut[0], defaut[1]);
        }
        console_scriptee s;
        const etat_partie avant = e;
        EXPECT_FALSE(reprendre_partie(e, s.c));
        EXPECT_EQ("\n\n            SAUVEGARDE ABSENTE OU INCOMPLETE. NOUVELLE PARTIE.\n" + PAUSE, s.sortie.str());
        EXPECT_EQ(texte_de(avant.grille_j1), texte_de(e.grille_j1));
        EXPECT_EQ(texte_de(avant.grille_j2_tirs), texte_de(e.grille_j2_tirs));
        EXPECT_EQ(avant.tc1, e.tc1);
    }
}

}  // namespace

namespace {

// Une sortie qui relève, à chaque vidage et à chaque pause ou effacement écrit, ce que tient
// alors un fichier de sauvegarde : l'ordre entre l'écran et l'enregistrement se voit.
struct sortie_observee : std::streambuf {
    struct releve {
        std::string quoi;  // « vidage », « pause », « effacement »
        std::string fichier;  // le contenu du fichier observé, vide s'il manque
    };
    explicit sortie_observee(const char* observe) : nom(observe) {}
    const char* nom;
    std::string ecrit;
    std::vector<releve> releves;
    void relever(const char* quoi) { releves.push_back({quoi, fs::exists(nom) ? lire(nom) : ""}); }
    int_type overflow(int_type car) override {
        ecrit += static_cast<char>(car);
        for (const auto& [motif, quoi] : {std::pair{PAUSE, "pause"}, std::pair{EFFACER, "effacement"}}) {
            if (ecrit.size() >= motif.size() && ecrit.compare(ecrit.size() - motif.size(), motif.size(), motif) == 0) {
                relever(quoi);
            }
        }
        return car;
    }
    int sync() override {
        relever("vidage");
        return 0;
    }
};

struct console_observee {
    explicit console_observee(const char* observe, const std::string& texte = "") : tampon(observe), entree(texte) {}
    sortie_observee tampon;
    std::istringstream entree;
    std::ostream sortie{&tampon};
    std::ostringstream erreurs;
    console c{entree, sortie, erreurs};
};

const std::string PLACEMENT = "1 1\n1 2\n2 1\n2 2\n2 3\n3 1\n3 2\n3 3\n3 4\n";

}  // namespace

// La flotte du joueur 2 placée, la nouvelle partie est enregistrée avant la pause qui suit :
// un arrêt pendant cette pause ne perd pas la partie placée.
TEST_F(Sauvegarde, LaNouvellePartieEstEnregistreeAvantLaPauseQuiSuitLaDerniereFlotte) {
    console_observee o(FICHIER_GRILLE_J2, PLACEMENT);
    etat_partie e = etat_de_depart();
    e.mode_de_jeu = MODE_DEUX_JOUEURS;
    ASSERT_TRUE(placer_flotte_joueur(e, o.c, joueur::j2));
    const std::string flotte = texte_de(e.grille_j2);
    ASSERT_FALSE(o.tampon.releves.empty());
    std::size_t pause = 0;
    while (pause < o.tampon.releves.size() && o.tampon.releves[pause].quoi != "pause") ++pause;
    ASSERT_LT(pause, o.tampon.releves.size());
    EXPECT_EQ(flotte, o.tampon.releves[pause].fichier) << "la pause passe avant l'enregistrement";
    // Et jamais avant la dernière case : chaque grille montrée précède l'enregistrement.
    for (std::size_t i = 0; i + 1 < pause; ++i) EXPECT_EQ("", o.tampon.releves[i].fichier) << i;
}

// La flotte du PC montrée, le jeu attend une touche muette avant d'enregistrer : un arrêt
// pendant cette attente laisse l'ancienne sauvegarde ; la pause qui suit voit la nouvelle.
TEST_F(Sauvegarde, LaFlotteDuPcEstEnregistreeApresLAttenteMuette) {
    ecrire_dans(FICHIER_GRILLE_J2, "ancienne flotte");
    console_observee o(FICHIER_GRILLE_J2);
    etat_partie e = etat_de_depart();
    e.mode_de_jeu = MODE_CONTRE_PC;
    placer_flotte_pc(e, o.c);
    const std::vector<sortie_observee::releve>& r = o.tampon.releves;
    std::size_t pause = 0;
    while (pause < r.size() && r[pause].quoi != "pause") ++pause;
    ASSERT_LT(pause, r.size());
    ASSERT_GE(pause, 2U);
    // Le vidage de l'attente muette, puis celui de la pause, puis la pause.
    EXPECT_EQ("vidage", r[pause - 2].quoi);
    EXPECT_EQ("ancienne flotte", r[pause - 2].fichier) << "enregistrée avant l'attente de la touche";
    EXPECT_EQ(texte_de(e.grille_j2), r[pause].fichier);
}

// Les trois effacements de la fin d'un échange suivent son enregistrement : une sortie
// fermée à ce moment ne fait plus perdre un échange complet.
TEST_F(Sauvegarde, LesTroisEffacementsDUnEchangeSuiventSonEnregistrement) {
    console_observee o(FICHIER_TIRS_J1, "1 1\n2 2\n");
    etat_partie e = etat_de_depart();
    e.mode_de_jeu = MODE_DEUX_JOUEURS;
    ASSERT_TRUE(tour_de_jeu(e, o.c));
    std::vector<sortie_observee::releve> r;
    for (const sortie_observee::releve& x : o.tampon.releves) {
        if (x.quoi == "effacement") r.push_back(x);
    }
    ASSERT_GE(r.size(), 3U);
    EXPECT_TRUE(o.tampon.ecrit.size() >= 3 * EFFACER.size() &&
                o.tampon.ecrit.compare(o.tampon.ecrit.size() - 3 * EFFACER.size(), 3 * EFFACER.size(),
                                       EFFACER + EFFACER + EFFACER) == 0);
    for (std::size_t i = r.size() - 3; i < r.size(); ++i) {
        EXPECT_EQ(texte_de(e.grille_j1_tirs), r[i].fichier) << "effacement " << i << " avant l'enregistrement";
    }
}
