/*
 * Checks how the PC's stronger shooter, choisir_tir, picks its cells, and how lire_options reads
 * the command line. Some tests run the whole game on a scripted console, others call the shooter
 * directly. The direct games keep one order for each shot: choose a cell, mark it, update the
 * score, then give reconnaitre_navire the scores before and after, so that what it records in
 * navires_reconnus can serve the next choice. Fixed seeds make the games repeatable.
 */
#include "console_scriptee.h"

#include "commun/textes.h"
#include "jeu/jeu.h"
#include "jeu/options.h"
#include "strategie/strategie.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Character i becomes cell i, row by row: (1,1) is character 0 and (2,1) is character 8. The
// length is not checked, so the text must not be longer than the grid.
grille grille_de(const std::string& lettres) {
    grille g;
    std::copy(lettres.begin(), lettres.end(), g.begin());
    return g;
}

int cases_tirees(const grille& tirs) {
    return static_cast<int>(std::count(tirs.begin(), tirs.end(), TOUCHE) + std::count(tirs.begin(), tirs.end(), RATE));
}

// Une flotte du joueur 1, et pourquoi elle éprouve le PC fort.
struct flotte_cible {
    const char* nom;
    grille flotte;
};
// gtest finds this overload by the argument's type and shows the fleet's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const flotte_cible& f, std::ostream* sortie) { *sortie << f.nom; }

grille flotte_tiree_comme_celle_du_pc(unsigned graine) {
    std::mt19937 generateur(graine);
    grille g;
    tirer_flotte_pc(g, generateur);
    return g;
}

// The last two fleets are the extremes: all water never gives a hit, while all 'P' gives a hit at
// each shot but points only once, since a 'P' is worth 0 from a score of 100 on.
const flotte_cible FLOTTES[] = {
    {"navires_droits", flotte_tiree_comme_celle_du_pc(11)},
    {"neuf_cases_eparses", grille_de("T------C---P-----C--T----P---------P-----C-------P-------------")},
    // Des cases tapées deux fois : moins de neuf cases, aucune croyance ne tient jusqu'au bout.
    {"cases_reprises", grille_de("CCCPPPP" + std::string(57, '-'))},
    {"toute_d_eau", grille_de(std::string(64, '-'))},
    {"toute_en_porte_avions", grille_de(std::string(64, 'P'))},
};

// WithParamInterface adds only the parameter; TestWithParam would bring a second ::testing::Test
// base beside the one from DansUnDossierNeuf.
class PcFort : public DansUnDossierNeuf, public ::testing::WithParamInterface<flotte_cible> {};

// Soixante-quatre échanges de la partie : chaque tir du PC tombe sur une case neuve.
TEST_P(PcFort, AucuneCaseDeuxFoisDeLaPremiereALaDerniere) {
    etat_partie e = etat_de_depart();
    e.mode_de_jeu = MODE_CONTRE_PC;
    e.pc_fort = true;
    e.grille_j1 = GetParam().flotte;
    e.generateur.seed(3);
    console_scriptee s;
    for (int echange = 1; echange <= CASES; ++echange) {
        // Player 1 shoots at (8,8) in every exchange, so his marks are wiped first; otherwise the
        // cell would be refused as already shot.
        e.grille_j1_tirs.fill(EAU);
        // str() replaces the text but keeps the end-of-file and error flags, so without clear()
        // the next read could fail at once.
        s.entree.clear();
        s.entree.str("8 8\n");
        ASSERT_TRUE(tour_de_jeu(e, {s.c, s.c}));
        // A shot at a marked cell adds nothing to the count: a repeat at exchange 20 would leave
        // 19, and ASSERT stops there.
        ASSERT_EQ(echange, cases_tirees(e.grille_j2_tirs)) << "échange " << echange;
    }
}

INSTANTIATE_TEST_SUITE_P(Flottes, PcFort, ::testing::ValuesIn(FLOTTES),
                         [](const ::testing::TestParamInfo<flotte_cible>& info) { return info.param.nom; });

// Un seul coup au but en (1,1), de l'eau en (2,1) et en (1,5) : le navire touché est couché sur
// la ligne 1 et tient les cases qui suivent. Encore utiles pour le Croiseur, elles ne valent plus
// rien une fois le Porte-avions touché, qui ne rapporte plus.
struct premier_navire {
    const char* nom;
    char lettre;
    int points;
    bool couloir_choisi;
};
void PrintTo(const premier_navire& p, std::ostream* sortie) { *sortie << p.nom; }

class ApresUnCoupAuBut : public ::testing::TestWithParam<premier_navire> {};

TEST_P(ApresUnCoupAuBut, LesCasesDuNavireTouchenSelonCeQuIlRapporteEncore) {
    const premier_navire& cas = GetParam();
    grille tirs = grille_de(std::string(64, '-'));
    tirs[static_cast<std::size_t>(indice_case(2, 1))] = RATE;
    tirs[static_cast<std::size_t>(indice_case(1, 5))] = RATE;
    tirs[static_cast<std::size_t>(indice_case(1, 1))] = TOUCHE;
    navires_reconnus reconnus = {};
    // The hit must be marked before this call. The mark is the same for each ship, so only the
    // rise in score, from 0 to 10 or from 0 to 100, tells a 'C' from a 'P'.
    reconnaitre_navire(reconnus, tirs, indice_case(1, 1), 0, cas.points);
    // A 'C' holds three cells and a 'P' four, so the ship ends at (1,3) or (1,4). Cells of one row
    // follow each other, which lets the corridor be tested as a range.
    const int couloir_fin = cas.lettre == 'P' ? indice_case(1, 4) : indice_case(1, 3);
    for (unsigned graine = 0; graine < 50; ++graine) {
        std::mt19937 generateur(graine);
        const int i = choisir_tir(tirs, reconnus, cas.points, generateur);
        const bool dans_le_couloir = i >= indice_case(1, 2) && i <= couloir_fin;
        EXPECT_EQ(cas.couloir_choisi, dans_le_couloir) << "graine " << graine << ", case " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Navires, ApresUnCoupAuBut,
                         ::testing::Values(premier_navire{"Croiseur", 'C', 10, true},
                                           premier_navire{"PorteAvions", 'P', 100, false}),
                         [](const ::testing::TestParamInfo<premier_navire>& info) { return info.param.nom; });

// Plays without a console and returns the cells in the order shot. It does not stop at victory, so
// two games are compared over CASES shots.
std::vector<int> partie_du_pc_fort(const grille& flotte, unsigned graine) {
    std::mt19937 generateur(graine);
    grille tirs = grille_de(std::string(64, '-'));
    navires_reconnus reconnus = {};
    std::vector<int> suite;
    int score = 0;
    for (int n = 0; n < CASES; ++n) {
        const int i = choisir_tir(tirs, reconnus, score, generateur);
        const char lettre = flotte[static_cast<std::size_t>(i)];
        // Kept because reconnaitre_navire needs both scores. A 'C' hit at 100 gives it 100 and
        // 110; a further 'P' hit gives it 100 twice, although the cell is marked TOUCHE.
        const int avant = score;
        tirs[static_cast<std::size_t>(i)] = est_navire(lettre) ? TOUCHE : RATE;
        score += est_navire(lettre) ? points_du_tir(lettre, score) : 0;
        reconnaitre_navire(reconnus, tirs, i, avant, score);
        suite.push_back(i);
    }
    return suite;
}

TEST(GraineDuPcFort, UneGraineDonneUneSeulePartie) {
    const grille flotte = flotte_tiree_comme_celle_du_pc(5);
    EXPECT_EQ(partie_du_pc_fort(flotte, 9), partie_du_pc_fort(flotte, 9));
    // Les égalités passent bien par le générateur : une autre graine, une autre partie.
    EXPECT_NE(partie_du_pc_fort(flotte, 9), partie_du_pc_fort(flotte, 10));
}

// Contre des navires droits posés comme le PC pose les siens, le PC fort passe 110 en 15 tirs
// au plus en moyenne ; le PC qui tire au hasard sans retirer au même endroit en demande 25.
TEST(ForceDuPcFort, ContreDesNaviresDroitsLaVictoireEnQuinzeTirsAuPlusEnMoyenne) {
    // One generator runs through all the fleets, so they vary from game to game, while the shooter
    // gets a fresh one seeded with the game number.
    std::mt19937 flottes(2026);
    constexpr int PARTIES = 300;
    int tirs_en_tout = 0;
    for (int partie = 0; partie < PARTIES; ++partie) {
        grille flotte;
        tirer_flotte_pc(flotte, flottes);
        std::mt19937 generateur(static_cast<unsigned>(partie));
        grille tirs = grille_de(std::string(64, '-'));
        navires_reconnus reconnus = {};
        int score = 0;
        // The score must pass SCORE_VICTOIRE, not just reach it. Nothing limits the shots, so the
        // loop relies on each drawn fleet being worth more than that.
        while (score <= SCORE_VICTOIRE) {
            const int i = choisir_tir(tirs, reconnus, score, generateur);
            const char lettre = flotte[static_cast<std::size_t>(i)];
            const int avant = score;
            tirs[static_cast<std::size_t>(i)] = est_navire(lettre) ? TOUCHE : RATE;
            score += est_navire(lettre) ? points_du_tir(lettre, score) : 0;
            reconnaitre_navire(reconnus, tirs, i, avant, score);
            ++tirs_en_tout;
        }
    }
    EXPECT_LE(tirs_en_tout, 15 * PARTIES) << "moyenne : " << static_cast<double>(tirs_en_tout) / PARTIES;
}

class RepriseDuPcFort : public DansUnDossierNeuf {};

// La grille de tirs enregistrée tient 50 cases, dont un Torpilleur et un Croiseur touchés (11) ;
// le PC repris ne sait plus lequel est lequel, mais ne revient sur aucune.
TEST_F(RepriseDuPcFort, LesCasesDeSaGrilleEnregistreeNeSontPlusTirees) {
    // T en (8,7)-(8,8), C en (1,1)-(1,3), P en (4,4)-(4,7).
    std::string flotte(64, '-');
    for (const int i : {62, 63}) flotte[static_cast<std::size_t>(i)] = 'T';
    for (const int i : {0, 1, 2}) flotte[static_cast<std::size_t>(i)] = 'C';
    for (const int i : {27, 28, 29, 30}) flotte[static_cast<std::size_t>(i)] = 'P';
    std::string tirs(64, 'X');
    // Fourteen cells stay open: seven of ships (0 and 1 for C, 27 to 30 for P, 62 for T) and seven
    // of water.
    for (const int i : {0, 1, 27, 28, 29, 30, 62, 8, 9, 10, 11, 12, 13, 20}) tirs[static_cast<std::size_t>(i)] = '-';
    tirs[2] = tirs[63] = 'O';
    ecrire_dans("grille_j1.txt", flotte);
    ecrire_dans("grille_j2.txt", std::string(64, '-'));
    ecrire_dans("grille_j1_tirs.txt", std::string(64, '-'));
    ecrire_dans("grille_j2_tirs.txt", tirs);
    ecrire_dans("tc1.txt", "0");
    ecrire_dans("tc2.txt", "11");
    std::string entree = "1\nAna\n1\n";
    for (int echange = 0; echange < 14; ++echange) {
        // Player 1 needs a new cell each time: exchange 0 gives "1 1", 7 gives "1 8", 13 gives "2
        // 6". Fourteen exchanges use up the PC's fourteen open cells, and the 99 added after them
        // ends the game before it must shoot again.
        entree += std::to_string(echange / 8 + 1) + " " + std::to_string(echange % 8 + 1) + "\n";
    }
    console_scriptee s(entree + "99 1\n");
    etat_partie e;
    e.pc_fort = true;
    e.generateur.seed(4);
    EXPECT_EQ(0, jouer(e, {s.c, s.c}));
    for (int i = 0; i < CASES; ++i) {
        const char apres = e.grille_j2_tirs[static_cast<std::size_t>(i)];
        const char avant = tirs[static_cast<std::size_t>(i)];
        EXPECT_EQ(avant == '-' ? (flotte[static_cast<std::size_t>(i)] == '-' ? 'X' : 'O') : avant, apres)
            << "case " << i;
    }
    // Chaque case de navire restante touchée une seule fois : 11 + 20 (C) + 100 (P) + 1 (T).
    EXPECT_EQ(132, e.tc2);
}

// Les options de la ligne de commande, mot pour mot.
struct cas_options {
    // port and hote are compared only when action is deux_machines; elsewhere their 0 and "" are
    // fillers. raison is nullptr when no reason is expected.
    std::vector<const char*> mots;
    demande action;
    int port;
    const char* hote;
    const char* raison;
};

void PrintTo(const cas_options& cas, std::ostream* sortie) {
    for (const char* mot : cas.mots) *sortie << "« " << mot << " » ";
}

class Options : public ::testing::TestWithParam<cas_options> {};

TEST_P(Options, LuesCommeLaLigneLesDonne) {
    const cas_options& cas = GetParam();
    // The program name takes index 0, as in main. The vector has no closing null pointer, so the
    // count is the only bound.
    std::vector<const char*> argv = {"bataille-navale"};
    argv.insert(argv.end(), cas.mots.begin(), cas.mots.end());
    const options_du_jeu o = lire_options(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(cas.action, o.action);
    if (cas.action == demande::deux_machines) {
        EXPECT_EQ(cas.port, o.port);
        EXPECT_EQ(std::string(cas.hote), o.hote);
    }
    EXPECT_EQ(cas.raison, o.raison);
}

// Some rows differ by one character: "-80" is not taken as a port and 7700 stays, while "+80" is
// taken and refused. Without brackets, "fe80::1" is a host as a whole; "[::1]:80" separates host
// and port. "--help" wins over a bad port, whose reason is still kept.
INSTANTIATE_TEST_SUITE_P(
    Lignes, Options,
    ::testing::Values(
        cas_options{{}, demande::jouer, 0, "", nullptr},
        cas_options{{"--pc-fort", "inconnu"}, demande::jouer, 0, "", nullptr},
        cas_options{{"--heberger"}, demande::deux_machines, 7700, "", nullptr},
        cas_options{{"--heberger", "80"}, demande::deux_machines, 80, "", nullptr},
        cas_options{{"--heberger", "-80"}, demande::deux_machines, 7700, "", nullptr},
        cas_options{{"--heberger", "65535"}, demande::deux_machines, 65535, "", nullptr},
        cas_options{{"--heberger", "0"}, demande::erreur, 0, "", textes::RAISON_PORT},
        cas_options{{"--heberger", "65536"}, demande::erreur, 0, "", textes::RAISON_PORT},
        cas_options{{"--heberger", "+80"}, demande::erreur, 0, "", textes::RAISON_PORT},
        cas_options{{"--heberger", "8O"}, demande::erreur, 0, "", textes::RAISON_PORT},
        cas_options{{"--rejoindre", "machine"}, demande::deux_machines, 7700, "machine", nullptr},
        cas_options{{"--rejoindre", "10.0.0.2:80"}, demande::deux_machines, 80, "10.0.0.2", nullptr},
        cas_options{{"--rejoindre", "fe80::1"}, demande::deux_machines, 7700, "fe80::1", nullptr},
        cas_options{{"--rejoindre", "[::1]:80"}, demande::deux_machines, 80, "::1", nullptr},
        cas_options{{"--rejoindre", "[::1]"}, demande::deux_machines, 7700, "::1", nullptr},
        cas_options{{"--rejoindre", "machine:"}, demande::erreur, 0, "", textes::RAISON_PORT},
        cas_options{{"--rejoindre", "[::1"}, demande::erreur, 0, "", textes::RAISON_HOTE},
        cas_options{{"--rejoindre", "[::1]80"}, demande::erreur, 0, "", textes::RAISON_HOTE},
        cas_options{{"--rejoindre", ":80"}, demande::erreur, 0, "", textes::RAISON_SANS_HOTE},
        cas_options{{"--rejoindre"}, demande::erreur, 0, "", textes::RAISON_SANS_HOTE},
        cas_options{{"--rejoindre", "--pc-fort"}, demande::erreur, 0, "", textes::RAISON_SANS_HOTE},
        cas_options{{"--heberger", "--rejoindre", "m"}, demande::erreur, 0, "", textes::RAISON_HEBERGER_ET_REJOINDRE},
        cas_options{{"--pc-fort", "--heberger"}, demande::erreur, 0, "", textes::RAISON_PC_FORT_A_DEUX_MACHINES},
        cas_options{{"--heberger", "0", "--help"}, demande::aide, 0, "", textes::RAISON_PORT},
        cas_options{{"--version", "--aide"}, demande::version, 0, "", nullptr}));

}  // namespace
