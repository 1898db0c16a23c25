// Des saisies hostiles données au vrai jeu par son entrée standard : octets nuls,
// binaire, mots et nombres démesurés, lignes sans fin, refus par centaines de
// milliers. Le jeu ne plante ni ne se bloque : il refuse, redemande, et la fin
// de l'entrée l'arrête sur « PARTIE STOPPEE » avec le code 0.
#include "lancement.h"
#include "processus.h"

#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MO = 1024 * 1024;

const std::string OUVERTURE = "0\nAna\nBea\n0\n";
// Nine cells per player, in runs of 2, 3 and 4: Ana's fill the corner at 1 1, Bea's the corner at
// 8 8. So Ana's shot at 8 8 and Bea's at 1 1 both hit.
const std::string FLOTTES = "1 1\n1 2\n2 1\n2 2\n2 3\n3 1\n3 2\n3 3\n3 4\n"
                            "8 8\n8 7\n7 8\n7 7\n7 6\n6 8\n6 7\n6 6\n6 5\n";

std::string repete(const std::string& motif, std::size_t fois) {
    std::string t;
    t.reserve(motif.size() * fois);
    for (std::size_t i = 0; i < fois; ++i) t += motif;
    return t;
}

// The standard fixes the mt19937 sequence, so a given seed yields the same bytes on each run and a
// failing case can be replayed.
std::string binaire(std::size_t taille, unsigned graine) {
    std::mt19937 g(graine);
    std::string t(taille, '\0');
    for (char& c : t) c = static_cast<char>(g() & 0xFF);
    return t;
}

// nom also becomes the gtest case name, so it must be unique and made of letters, digits or
// underscores. An empty attendus leaves only the clean ending to check.
struct cas_saisie {
    const char* nom;
    std::string entree;
    std::vector<std::string> attendus;  // des morceaux que la sortie doit contenir
};

// gtest finds this overload by argument lookup and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const cas_saisie& c, std::ostream* sortie) { *sortie << c.nom; }

// Built once, on the first call. Sizes are approximate where a pattern repeats: MO / 6 gives
// 174762 copies of six blanks, or 1048572 bytes, four short of MO. The ten-megabyte name is
// expected back cut to 20 letters, while the invalid UTF-8 one must come back byte for byte.
const std::vector<cas_saisie>& cas() {
    static const std::vector<cas_saisie> tous = {
        {"unMoDOctetsNuls", std::string(MO, '\0'), {}},
        {"unMoDeBinaire", binaire(MO, 1), {}},
        {"binaireApresLOuverture", OUVERTURE + binaire(MO, 2), {"Entrez les coordonnées x et y du Torpilleur"}},
        {"binairePendantLesTirs", OUVERTURE + FLOTTES + binaire(MO, 3), {"Tir JOUEUR Ana"}},
        {"blancsSeuls", repete(" \t\r\n\v\f", MO / 6), {}},
        {"pseudoDeDixMo", "0\n" + std::string(10 * MO, 'A') + "\nBea\n0\n",
         {"A toi de jouer " + std::string(20, 'A') + "\n"}},
        {"pseudoUtf8Invalide", "1\n\xff\xfe\xc3\x28\xa0\xa1\n0\n", {"A toi de jouer \xff\xfe\xc3\x28\xa0\xa1\n"}},
        {"nombreDeMilleChiffres", OUVERTURE + std::string(1000, '9') + "\n1 1\n", {"HORS GRILLE"}},
        {"nombresAuxLimites", OUVERTURE + "2147483647 -2147483648\n2147483648 1\n-0 +0\n", {"HORS GRILLE"}},
        {"signesSeuls", "-\n+\n- +\n--1\n", {"ERREUR !!"}},
        {"ligneSansFinDeDixMo", OUVERTURE + std::string(10 * MO, 'x'), {}},
        {"deuxCentMilleReponsesRefusees", repete("7\n", 200000), {"ERREUR !!"}},
        {"centMilleTirsHorsGrille", OUVERTURE + FLOTTES + repete("0 9\n", 100000), {"HORS GRILLE"}},
        {"centMilleTirsDejaFaits", OUVERTURE + FLOTTES + "1 1\n1 1\n" + repete("1 1\n", 100000),
         {"TIR DEJA EFFECTUE"}},
        {"finDeLigneWindows", "0\r\nAna\r\nBea\r\n0\r\n1 1\r\n1 2\r\n2 1\r\n2 2\r\n2 3\r\n3 1\r\n3 2\r\n3 3\r\n3 4\r\n"
                              "8 8\r\n8 7\r\n7 8\r\n7 7\r\n7 6\r\n6 8\r\n6 7\r\n6 6\r\n6 5\r\n8 8\r\n1 1\r\n99 1\r\n",
         {"Touché !!"}},
        {"arretDuSecondJoueurRefuse", OUVERTURE + FLOTTES + "8 8\n99 99\n", {"HORS GRILLE"}},
    };
    return tous;
}

class SaisieHostile : public ::testing::TestWithParam<cas_saisie> {};

TEST_P(SaisieHostile, NiPlantageNiBlocageLaFinDeLEntreeArreteLeJeu) {
    const cas_saisie& c = GetParam();
    const fs::path dossier = dossier_neuf();
    std::string sortie;
    // Without this wrapper, a hang or a crash would be followed by misleading failures about
    // pieces missing from an empty output.
    ASSERT_NO_FATAL_FAILURE(jouer_jusqu_a_l_arret(dossier, c.entree, std::chrono::seconds(60), sortie));
    // Only the presence of each piece counts, not its position or how often it appears.
    for (const std::string& morceau : c.attendus) EXPECT_NE(std::string::npos, sortie.find(morceau)) << morceau;
}

INSTANTIATE_TEST_SUITE_P(Cas, SaisieHostile, ::testing::ValuesIn(cas()),
                         [](const ::testing::TestParamInfo<cas_saisie>& info) { return std::string(info.param.nom); });

// Des fins de ligne Windows jouent la même partie que des fins de ligne Unix.
TEST(SaisieHostileEquivalence, FinsDeLigneWindowsMemesSauvegardes) {
    const fs::path dossier = dossier_neuf();
    // Two exchanges in which each shot hits, then the stop: 8 8 and 7 7 are Bea's cells, 1 1 and 2
    // 2 are Ana's.
    const std::string partie = OUVERTURE + FLOTTES + "8 8\n1 1\n7 7\n2 2\n99 1\n";
    std::string windows;
    // Only the line ends grow: "99 1\n" goes from five bytes to six.
    for (char car : partie) windows += car == '\n' ? std::string("\r\n") : std::string(1, car);
    // Index 0 holds the Unix game and index 1 the Windows one, following the order of the texts in
    // the loop below.
    std::vector<std::string> sauvegardes[2];
    int i = 0;
    for (const std::string& texte : {partie, windows}) {
        // Emptied before each game, so that the second cannot pass on files left by the first.
        for (const fs::directory_entry& f : fs::directory_iterator(dossier)) fs::remove(f.path());
        const resultat r = lancer_jeu(dossier, texte);
        EXPECT_EQ(0, r.code);
        // The order of this list sets the indexes used below: tc1.txt is number 4.
        for (const char* nom : {"grille_j1.txt", "grille_j2.txt", "grille_j1_tirs.txt", "grille_j2_tirs.txt",
                                "tc1.txt", "tc2.txt"}) {
            sauvegardes[i].push_back(lire_fichier(dossier / nom));
        }
        ++i;
    }
    // Pins one known value, because two games that went wrong in the same way would still compare
    // equal.
    EXPECT_EQ("11", sauvegardes[0][4]) << "tc1.txt de la partie de référence";
    EXPECT_EQ(sauvegardes[0], sauvegardes[1]);
}

}  // namespace
