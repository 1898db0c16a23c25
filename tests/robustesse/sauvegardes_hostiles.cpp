// La reprise d'une sauvegarde hostile : octets nuls, binaire, fichiers énormes,
// lignes sans fin, scores démesurés ou illisibles, dossiers et périphériques à la
// place des fichiers. Le jeu ne plante ni ne se bloque jamais : il reprend la
// partie avec ce que les règles de lecture donnent, ou annonce une sauvegarde
// absente ou incomplète et commence une nouvelle partie.
//
// Règles de lecture : une grille prend ses 64 premières cases, chacune suivie de
// blancs à sauter ; un score est la première ligne (59 caractères au plus) lue
// comme un entier, 0 sans chiffres, refusé hors des entiers signés de 32 bits.
#include "attendus.h"
#include "lancement.h"
#include "partie_courte.h"
#include "processus.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const std::string FLOTTE_J1 = "TT------CCC-----PPPP" + std::string(44, '-');
const std::string FLOTTE_J2 = "TT--PPPP" + std::string(48, '-') + "CCC-----";
const std::string EAU = std::string(64, '-');
constexpr std::size_t MO = 1024 * 1024;

// Un fichier de la sauvegarde tel que le test le pose.
struct fichier_hostile {
    enum genre { contenu, absent, dossier, lien, tube };
    fichier_hostile(const char* n, genre quoi, std::string d = "", std::string m = "", std::size_t r = 0,
                    std::string f = "")
        : nom(n), g(quoi), debut(std::move(d)), motif(std::move(m)), repetitions(r), fin(std::move(f)) {}
    const char* nom;
    genre g;
    std::string debut;          // écrit d'abord ; pour un lien, sa cible
    std::string motif;          // puis répété
    std::size_t repetitions;
    std::string fin;            // puis écrit à la fin
};

// Ce que le jeu doit avoir lu ; une valeur vide reprend celle de la sauvegarde de base.
struct lu {
    explicit lu(std::string f1 = "", std::string f2 = "", std::string t1 = "", std::string t2 = "", long long s1 = 5,
                long long s2 = 7)
        : flotte_j1(std::move(f1)), flotte_j2(std::move(f2)), tirs_j1(std::move(t1)), tirs_j2(std::move(t2)),
          tc1(s1), tc2(s2) {}
    std::string flotte_j1, flotte_j2, tirs_j1, tirs_j2;
    long long tc1;
    long long tc2;
};

struct cas_hostile {
    const char* nom;
    std::vector<fichier_hostile> fichiers;
    std::optional<lu> reprise;  // rien : sauvegarde absente ou incomplète
};

// Le nom du cas dans les messages de GoogleTest, plutôt que ses octets.
void PrintTo(const cas_hostile& c, std::ostream* sortie) { *sortie << c.nom; }

void poser(const fs::path& dossier, const fichier_hostile& f) {
    const fs::path chemin = dossier / f.nom;
    fs::remove_all(chemin);
    switch (f.g) {
        case fichier_hostile::absent: return;
        case fichier_hostile::dossier: fs::create_directory(chemin); return;
        case fichier_hostile::lien: fs::create_symlink(f.debut, chemin); return;
        case fichier_hostile::tube: ASSERT_EQ(0, mkfifo(chemin.c_str(), 0644)); return;
        case fichier_hostile::contenu: break;
    }
    std::ofstream sortie(chemin, std::ios::binary);
    sortie << f.debut;
    // Le motif est écrit par blocs d'environ 1 Mo.
    std::string bloc;
    std::size_t restantes = f.repetitions;
    while (restantes > 0) {
        const std::size_t n = std::min(restantes, std::max<std::size_t>(1, MO / std::max<std::size_t>(1, f.motif.size())));
        if (bloc.size() != n * f.motif.size()) {
            bloc.clear();
            for (std::size_t i = 0; i < n; ++i) bloc += f.motif;
        }
        sortie << bloc;
        restantes -= n;
    }
    sortie << f.fin;
}

fichier_hostile texte(const char* nom, std::string contenu) { return {nom, fichier_hostile::contenu, std::move(contenu)}; }
fichier_hostile repete(const char* nom, std::string debut, std::string motif, std::size_t n, std::string fin = "") {
    return {nom, fichier_hostile::contenu, std::move(debut), std::move(motif), n, std::move(fin)};
}

std::string octets(int de, int a) {
    std::string t;
    for (int o = de; o <= a; ++o) t += static_cast<char>(o);
    return t;
}

const std::vector<cas_hostile>& cas() {
    using f = fichier_hostile;
    static const std::vector<cas_hostile> tous = {
        // Les grilles.
        {"flotteEnOctetsNuls", {texte("grille_j1.txt", std::string(64, '\0'))}, lu{std::string(64, '\0')}},
        {"flotteEnBinaire", {texte("grille_j2.txt", octets(0x80, 0xBF))}, lu{"", octets(0x80, 0xBF)}},
        {"flotteDeCinquanteMo", {repete("grille_j1.txt", "", "C", 50 * MO)}, lu{std::string(64, 'C')}},
        {"flotteSurUneLigneDeDixMo", {repete("grille_j2.txt", "P", "-", 10 * MO)}, lu{"", "P" + std::string(63, '-')}},
        {"flotteEnLignesWindows", {repete("grille_j1.txt", "T\r\n", "-\r\n", 63)}, lu{"T" + std::string(63, '-')}},
        // Ce qui n'est pas un fichier ordinaire compte comme absent : un tube nommé bloquerait la lecture.
        {"flottePeripheriqueSansFin", {{"grille_j2.txt", f::lien, "/dev/zero"}}, std::nullopt},
        {"flotteTubeNomme", {{"grille_j1.txt", f::tube}}, std::nullopt},
        {"tirsAvecLettresInconnues", {texte("grille_j1_tirs.txt", "Z" + octets(1, 8) + std::string(55, '#'))},
         lu{"", "", "Z" + octets(1, 8) + std::string(55, '#')}},
        {"tirsSuivisDeCinquanteMoDeBinaire", {repete("grille_j2_tirs.txt", EAU, octets(0, 255), 50 * MO / 256)}, lu{}},
        {"flotteUneCasePuisCinquanteMoDeBlancs", {repete("grille_j1.txt", "T", " \n\t\r", 50 * MO / 4)}, std::nullopt},
        {"flotteRienQueDesSautsDeLigne", {repete("grille_j2.txt", "", "\n", 100000)}, std::nullopt},
        {"tirs63CasesPuisUnMoDeBlancs", {repete("grille_j2_tirs.txt", std::string(63, '-'), "\n", MO)}, std::nullopt},
        {"tirsDossierAuLieuDUnFichier", {{"grille_j1_tirs.txt", f::dossier}}, std::nullopt},
        {"flotteAbsente", {{"grille_j2.txt", f::absent}}, std::nullopt},
        {"toutAbsent",
         {{"grille_j1.txt", f::absent}, {"grille_j2.txt", f::absent}, {"grille_j1_tirs.txt", f::absent},
          {"grille_j2_tirs.txt", f::absent}, {"tc1.txt", f::absent}, {"tc2.txt", f::absent}},
         std::nullopt},
        // Les scores.
        {"scoreMaximumPlafonne", {texte("tc1.txt", "2147483647")}, lu{"", "", "", "", INT_MAX}},
        {"scoreMinimum", {texte("tc2.txt", "-2147483648")}, lu{"", "", "", "", 5, INT_MIN}},
        {"scoreJusteTropGrand", {texte("tc1.txt", "2147483648")}, std::nullopt},
        {"scoreDeCinquanteMoDeChiffres", {repete("tc1.txt", "", "9", 50 * MO)}, std::nullopt},
        {"scoreVingtChiffres", {texte("tc2.txt", "99999999999999999999")}, std::nullopt},
        {"scoreVide", {texte("tc2.txt", "")}, std::nullopt},
        {"scoreDossier", {{"tc1.txt", f::dossier}}, std::nullopt},
        {"scoreEnBinaire", {texte("tc1.txt", "\xff\xfe" + std::string(1, '\0') + "\x01" "42")}, lu{"", "", "", "", 0}},
        {"scoreEnOctetsNuls", {repete("tc2.txt", "", std::string(1, '\0'), MO)}, lu{"", "", "", "", 5, 0}},
        {"scorePeripheriqueSansFin", {{"tc1.txt", f::lien, "/dev/zero"}}, std::nullopt},
        {"scoreTubeNomme", {{"tc2.txt", f::tube}}, std::nullopt},
        {"scoreSuiviDUneLigneDeDixMo", {repete("tc1.txt", "1234", "x", 10 * MO)}, lu{"", "", "", "", 1234}},
        {"scoreApresUneLigneDeBlancs", {repete("tc2.txt", "", " ", MO, "42")}, lu{"", "", "", "", 5, 0}},
        {"scoreSurLaSecondeLigne", {texte("tc1.txt", "\n123")}, lu{"", "", "", "", 0}},
        {"scoreNegatifEnLignesWindows", {texte("tc2.txt", "-12\r\n")}, lu{"", "", "", "", 5, -12}},
    };
    return tous;
}

using attendu::points;

// La taille et le contenu d'un fichier, sans garder 50 Mo en double.
std::map<std::string, std::string> empreintes(const fs::path& dossier) {
    std::map<std::string, std::string> e;
    for (const fs::directory_entry& f : fs::directory_iterator(dossier)) {
        const std::string nom = f.path().filename().string();
        // Le fichier de verrou, créé vide par la reprise, n'est pas la sauvegarde.
        if (nom == "bataille-navale.verrou") continue;
        if (f.is_symlink()) {
            e[nom] = "lien vers " + fs::read_symlink(f.path()).string();
        } else if (f.is_fifo()) {
            e[nom] = "tube nommé";
        } else if (f.is_directory()) {
            e[nom] = "dossier";
        } else if (fs::file_size(f.path()) > MO) {
            std::ifstream entree(f.path(), std::ios::binary);
            std::string debut(4096, '\0');
            entree.read(debut.data(), static_cast<std::streamsize>(debut.size()));
            e[nom] = std::to_string(fs::file_size(f.path())) + " octets : " + debut;
        } else {
            e[nom] = lire_fichier(f.path());
        }
    }
    return e;
}

class SauvegardeHostile : public ::testing::TestWithParam<cas_hostile> {};

TEST_P(SauvegardeHostile, NiPlantageNiBlocageLaRegleDeLectureOuUneNouvellePartie) {
    const cas_hostile& c = GetParam();
    const fs::path dossier = dossier_neuf();
    for (const fichier_hostile& base :
         {texte("grille_j1.txt", FLOTTE_J1), texte("grille_j2.txt", FLOTTE_J2), texte("grille_j1_tirs.txt", EAU),
          texte("grille_j2_tirs.txt", EAU), texte("tc1.txt", "5"), texte("tc2.txt", "7\n")}) {
        poser(dossier, base);
    }
    for (const fichier_hostile& f : c.fichiers) ASSERT_NO_FATAL_FAILURE(poser(dossier, f));
    const std::map<std::string, std::string> avant = empreintes(dossier);

    // Reprise à deux ; chaque joueur tire en (1, 1), puis le joueur 1 arrête. Sur une
    // nouvelle partie, ces réponses posent deux cases et la fin de l'entrée arrête tout.
    std::string sortie;
    ASSERT_NO_FATAL_FAILURE(
        jouer_jusqu_a_l_arret(dossier, "0\nAna\nBea\n1\n1 1\n1 1\n99 1\n", std::chrono::seconds(30), sortie));
    const bool incomplete = sortie.find("SAUVEGARDE ABSENTE OU INCOMPLETE. NOUVELLE PARTIE.") != std::string::npos;

    if (!c.reprise) {
        EXPECT_TRUE(incomplete);
        EXPECT_NE(std::string::npos, sortie.find("Entrez les coordonnées x et y du Torpilleur"));
        EXPECT_EQ(avant, empreintes(dossier)) << "la sauvegarde a changé";
        return;
    }
    ASSERT_FALSE(incomplete);
    const lu& r = *c.reprise;
    const std::string g1 = r.flotte_j1.empty() ? FLOTTE_J1 : r.flotte_j1;
    const std::string g2 = r.flotte_j2.empty() ? FLOTTE_J2 : r.flotte_j2;
    std::string t1 = r.tirs_j1.empty() ? EAU : r.tirs_j1;
    std::string t2 = r.tirs_j2.empty() ? EAU : r.tirs_j2;
    EXPECT_NE(std::string::npos,
              sortie.find("\n\tGrille de Ana\n" + affichage(a_l_ecran(g1)) + "Appuyez sur une touche pour continuer...\n"));
    EXPECT_NE(std::string::npos,
              sortie.find("\n\tGrille de Bea\n" + affichage(a_l_ecran(g2)) + "Appuyez sur une touche pour continuer...\n"));
    EXPECT_NE(std::string::npos, sortie.find(affichage(a_l_ecran(t1)) + "Appuyez sur une touche pour continuer...\n" +
                                             affichage(a_l_ecran(t2)) + "Appuyez sur une touche pour continuer...\n" +
                                             std::to_string(r.tc1) + "\n" + std::to_string(r.tc2) + "\n"));

    // L'échange joué sur ce qui a été lu, puis enregistré : les six fichiers, les flottes
    // telles qu'elles ont été lues.
    const auto tir = [](const std::string& cible, std::string& tirs, long long score) {
        const bool touche = cible[0] == 'T' || cible[0] == 'C' || cible[0] == 'P';
        tirs[0] = touche ? 'O' : 'X';
        return touche ? std::min<long long>(INT_MAX, score + points(cible[0], score)) : score;
    };
    const long long tc1 = tir(g2, t1, r.tc1);
    const long long tc2 = tir(g1, t2, r.tc2);
    std::map<std::string, std::string> attendu = avant;
    attendu["grille_j1.txt"] = g1;
    attendu["grille_j2.txt"] = g2;
    attendu["grille_j1_tirs.txt"] = t1;
    attendu["grille_j2_tirs.txt"] = t2;
    attendu["tc1.txt"] = std::to_string(tc1);
    attendu["tc2.txt"] = std::to_string(tc2);
    EXPECT_EQ(attendu, empreintes(dossier));
}

INSTANTIATE_TEST_SUITE_P(Cas, SauvegardeHostile, ::testing::ValuesIn(cas()),
                         [](const ::testing::TestParamInfo<cas_hostile>& info) { return std::string(info.param.nom); });

}  // namespace
