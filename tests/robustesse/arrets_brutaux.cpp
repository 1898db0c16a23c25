// Le jeu tué n'importe quand (SIGKILL) pendant une longue partie à deux, et le jeu
// qui ne peut pas enregistrer (dossier en lecture seule, disque plein).
//
// Chaque fichier est remplacé d'un seul coup et, à la fin d'un échange, les quatre
// fichiers sont renommés dans l'ordre : après un arrêt brutal, les six fichiers
// forment donc exactement l'un des états successifs du dossier, que ce test calcule
// lui-même depuis le script de la partie.
#include "lancement.h"
#include "processus.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using etat_dossier = std::map<std::string, std::string>;

const char* const SIX[] = {"grille_j1.txt",      "grille_j2.txt", "grille_j1_tirs.txt",
                           "grille_j2_tirs.txt", "tc1.txt",       "tc2.txt"};

struct coup {
    int x;
    int y;
};

// Une partie à deux écrite d'avance, et tout ce que le dossier doit contenir après chaque renommage.
struct partie_scriptee {
    std::string entree;
    std::vector<etat_dossier> etats;  // etats[0] : le dossier vide
    int echanges = 0;
};

int points(char lettre, int score) {
    if (lettre == 'T') return 1;
    if (lettre == 'C') return 10;
    if (lettre == 'P' && score <= 99) return 100;
    return 0;
}

// Les deux joueurs tirent sur les 64 cases, chacun dans un ordre mélangé, puis le joueur 1 arrête.
partie_scriptee longue_partie(unsigned graine) {
    const std::vector<coup> flotte_j1 = {{1, 1}, {1, 2}, {4, 3}, {5, 3}, {6, 3}, {8, 5}, {8, 6}, {8, 7}, {8, 8}};
    const std::vector<coup> flotte_j2 = {{2, 7}, {3, 7}, {5, 1}, {5, 2}, {5, 3}, {1, 4}, {2, 4}, {3, 4}, {4, 4}};
    const char lettres[] = "TTCCCPPPP";
    partie_scriptee p;
    p.entree = "0\nAnaelle\nBerenice\n0\n";
    std::string g1(64, '-');
    std::string g2(64, '-');
    for (std::size_t i = 0; i < 9; ++i) {
        p.entree += std::to_string(flotte_j1[i].x) + " " + std::to_string(flotte_j1[i].y) + "\n";
        g1[static_cast<std::size_t>((flotte_j1[i].x - 1) * 8 + flotte_j1[i].y - 1)] = lettres[i];
    }
    for (std::size_t i = 0; i < 9; ++i) {
        // Le second joueur tape x et y sur deux lignes.
        p.entree += std::to_string(flotte_j2[i].x) + "\n" + std::to_string(flotte_j2[i].y) + "\n";
        g2[static_cast<std::size_t>((flotte_j2[i].x - 1) * 8 + flotte_j2[i].y - 1)] = lettres[i];
    }
    etat_dossier etat;
    p.etats.push_back(etat);
    etat["grille_j1.txt"] = g1;
    p.etats.push_back(etat);
    etat["grille_j2.txt"] = g2;
    p.etats.push_back(etat);

    std::vector<int> ordre1(64);
    std::vector<int> ordre2(64);
    for (int i = 0; i < 64; ++i) ordre1[static_cast<std::size_t>(i)] = ordre2[static_cast<std::size_t>(i)] = i;
    std::mt19937 melange(graine);
    std::shuffle(ordre1.begin(), ordre1.end(), melange);
    std::shuffle(ordre2.begin(), ordre2.end(), melange);
    std::string tirs1(64, '-');
    std::string tirs2(64, '-');
    int tc1 = 0;
    int tc2 = 0;
    for (std::size_t k = 0; k < 64; ++k) {
        const int c1 = ordre1[k];
        const int c2 = ordre2[k];
        p.entree += std::to_string(c1 / 8 + 1) + " " + std::to_string(c1 % 8 + 1) + "\n";
        // De temps en temps une saisie refusée avant le vrai tir du second joueur.
        if (k % 7 == 3) p.entree += "0 5\n";
        if (k % 11 == 5) p.entree += std::to_string(ordre2[0] / 8 + 1) + " " + std::to_string(ordre2[0] % 8 + 1) + "\n";
        p.entree += std::to_string(c2 / 8 + 1) + " " + std::to_string(c2 % 8 + 1) + "\n";
        const char cible1 = g2[static_cast<std::size_t>(c1)];
        const char cible2 = g1[static_cast<std::size_t>(c2)];
        tirs1[static_cast<std::size_t>(c1)] = cible1 == '-' ? 'X' : 'O';
        tirs2[static_cast<std::size_t>(c2)] = cible2 == '-' ? 'X' : 'O';
        tc1 += cible1 == '-' ? 0 : points(cible1, tc1);
        tc2 += cible2 == '-' ? 0 : points(cible2, tc2);
        etat["grille_j1_tirs.txt"] = tirs1;
        p.etats.push_back(etat);
        etat["grille_j2_tirs.txt"] = tirs2;
        p.etats.push_back(etat);
        etat["tc1.txt"] = std::to_string(tc1);
        p.etats.push_back(etat);
        etat["tc2.txt"] = std::to_string(tc2);
        p.etats.push_back(etat);
        ++p.echanges;
    }
    p.entree += "99 1\n";
    return p;
}

struct releve {
    etat_dossier sauvegarde;           // les six noms présents
    std::vector<std::string> restes;   // les NOM.tmp laissés
    std::vector<std::string> intrus;   // tout le reste
};

releve relever(const fs::path& dossier) {
    releve r;
    for (const fs::directory_entry& f : fs::directory_iterator(dossier)) {
        const std::string nom = f.path().filename().string();
        bool sauvegarde = false;
        bool temporaire = false;
        for (const char* n : SIX) {
            sauvegarde = sauvegarde || nom == n;
            temporaire = temporaire || nom == std::string(n) + ".tmp";
        }
        if (sauvegarde && f.is_regular_file() && !f.is_symlink()) {
            r.sauvegarde[nom] = lire_fichier(f.path());
        } else if (temporaire && f.is_regular_file()) {
            r.restes.push_back(nom);
        } else {
            r.intrus.push_back(nom);
        }
    }
    return r;
}

void vider(const fs::path& dossier) {
    for (const fs::directory_entry& f : fs::directory_iterator(dossier)) fs::remove_all(f.path());
}

std::string decrire(const etat_dossier& etat) {
    std::string texte;
    for (const auto& [nom, contenu] : etat) texte += "  " + nom + " = « " + contenu + " »\n";
    return texte.empty() ? "  (aucun fichier)\n" : texte;
}

unsigned graine_du_test() {
    const char* imposee = std::getenv("BATAILLE_NAVALE_GRAINE_ARRETS");
    return imposee != nullptr ? static_cast<unsigned>(std::strtoul(imposee, nullptr, 10)) : std::random_device{}();
}

TEST(ArretsBrutaux, ApresChaqueSigkillLesSixFichiersSontUnEtatDuDossier) {
    const unsigned graine = graine_du_test();
    SCOPED_TRACE("graine " + std::to_string(graine) + " (BATAILLE_NAVALE_GRAINE_ARRETS pour la rejouer)");
    const partie_scriptee partie = longue_partie(graine);
    const fs::path dossier = dossier_neuf();
    const fs::path entree = dossier.parent_path() / "entree";
    ecrire_fichier(entree, partie.entree);
    const lancement l{dossier, entree, {}, dossier.parent_path() / "erreurs"};

    // La partie entière d'abord : elle finit sur le dernier état, et donne la durée à couvrir.
    std::vector<std::chrono::microseconds> durees;
    for (int essai = 0; essai < 3; ++essai) {
        vider(dossier);
        const auto debut = std::chrono::steady_clock::now();
        const std::optional<int> etat = attendre(demarrer(l), std::chrono::seconds(60));
        durees.push_back(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - debut));
        ASSERT_TRUE(etat.has_value()) << "la partie entière ne finit pas";
        ASSERT_TRUE(WIFEXITED(*etat) && WEXITSTATUS(*etat) == 0) << "état " << *etat;
        const releve r = relever(dossier);
        EXPECT_TRUE(r.restes.empty() && r.intrus.empty());
        ASSERT_EQ(partie.etats.back(), r.sauvegarde) << "obtenu :\n" << decrire(r.sauvegarde);
        EXPECT_EQ("", lire_fichier(dossier.parent_path() / "erreurs"));
    }
    // La durée à couvrir : la plus courte partie entière vue, raccourcie encore si une
    // partie finit avant son arrêt (la machine était chargée pendant les mesures).
    auto duree = *std::min_element(durees.begin(), durees.end());

    std::mt19937 hasard(graine);
    std::set<std::size_t> etats_vus;
    int tues = 0;
    int avec_restes = 0;
    constexpr int ARRETS = 200;
    for (int i = 0; i < ARRETS; ++i) {
        vider(dossier);
        const long long attente = std::uniform_int_distribution<long long>(0, duree.count())(hasard);
        const auto debut = std::chrono::steady_clock::now();
        const pid_t pid = demarrer(l);
        std::optional<int> etat;
        while (!etat && std::chrono::steady_clock::now() - debut < std::chrono::microseconds(attente)) {
            int e = 0;
            if (waitpid(pid, &e, WNOHANG) == pid) {
                etat = e;
                duree = std::min(duree, std::chrono::duration_cast<std::chrono::microseconds>(
                                            std::chrono::steady_clock::now() - debut));
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        }
        if (!etat) {
            kill(pid, SIGKILL);
            etat = attendre(pid, std::chrono::seconds(60));
        }
        ASSERT_TRUE(etat.has_value());
        if (WIFSIGNALED(*etat) && WTERMSIG(*etat) == SIGKILL) {
            ++tues;
        } else {
            ASSERT_TRUE(WIFEXITED(*etat) && WEXITSTATUS(*etat) == 0) << "état " << *etat;
        }

        const releve r = relever(dossier);
        SCOPED_TRACE("arrêt " + std::to_string(i) + " après " + std::to_string(attente) + " µs");
        EXPECT_TRUE(r.intrus.empty()) << "dans le dossier : " << r.intrus.front();
        avec_restes += r.restes.empty() ? 0 : 1;
        const auto trouve = std::find(partie.etats.begin(), partie.etats.end(), r.sauvegarde);
        if (trouve == partie.etats.end()) {
            ADD_FAILURE() << "les fichiers ne sont aucun des états du dossier :\n" << decrire(r.sauvegarde);
        } else {
            etats_vus.insert(static_cast<std::size_t>(trouve - partie.etats.begin()));
        }
    }
    std::printf("%d arrêts, dont %d par SIGKILL avant la fin ; %zu états différents du dossier sur %zu ; "
                "%d fois un NOM.tmp laissé ; partie entière en %lld µs\n",
                ARRETS, tues, etats_vus.size(), partie.etats.size(), avec_restes,
                static_cast<long long>(duree.count()));
    // Sans arrêts au milieu des échanges, le test ne prouverait rien.
    EXPECT_GE(etats_vus.size(), 10U) << "les arrêts tombent presque tous au même moment";
}

// Un dossier où rien ne peut être écrit, ou un disque plein : chaque échec est
// signalé sur la sortie d'erreur et la partie va jusqu'à l'arrêt demandé.
struct cas_echec {
    const char* nom;
    bool lecture_seule;           // dossier 0555, le jeu lancé en nobody sous root
    bool disque_plein;            // chaque NOM.tmp est un lien vers /dev/full
    const char* raison;           // le texte de strerror attendu
};

void PrintTo(const cas_echec& c, std::ostream* sortie) { *sortie << c.nom; }

class EnregistrementImpossible : public ::testing::TestWithParam<cas_echec> {};

TEST_P(EnregistrementImpossible, ChaqueEchecEstSignaleEtLaPartieVaJusquALArret) {
    const cas_echec& cas = GetParam();
    const partie_scriptee partie = longue_partie(7);
    const fs::path dossier = dossier_neuf();
    const fs::path entree = dossier.parent_path() / "entree";
    ecrire_fichier(entree, partie.entree);
    if (cas.disque_plein) {
        if (!fs::exists("/dev/full")) GTEST_SKIP() << "pas de /dev/full";
        for (const char* nom : SIX) fs::create_symlink("/dev/full", dossier / (std::string(nom) + ".tmp"));
    }
    lancement l{dossier, entree, dossier.parent_path() / "sortie", dossier.parent_path() / "erreurs",
                cas.lecture_seule};
    if (cas.lecture_seule) {
        ASSERT_EQ(0, chmod(dossier.c_str(), 0555));
        // nobody doit pouvoir lire son entrée et lancer le jeu : une copie, le dépôt
        // pouvant être dans un dossier fermé aux autres (/root).
        for (fs::path d = dossier.parent_path(); d != fs::temp_directory_path() && d.has_relative_path();
             d = d.parent_path()) {
            fs::permissions(d, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
        }
        l.jeu = dossier.parent_path() / "bataille-navale";
        fs::copy_file(chemin_du_jeu(), l.jeu, fs::copy_options::overwrite_existing);
        fs::permissions(l.jeu, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
    }
    const std::optional<int> etat = attendre(demarrer(l), std::chrono::seconds(60));
    chmod(dossier.c_str(), 0755);
    ASSERT_TRUE(etat.has_value()) << "la partie ne finit pas";
    ASSERT_TRUE(WIFEXITED(*etat)) << "état " << *etat;
    if (WEXITSTATUS(*etat) == 126) GTEST_SKIP() << "le jeu n'a pas pu être lancé en utilisateur nobody";
    EXPECT_EQ(0, WEXITSTATUS(*etat));

    // Les lignes attendues : chaque fichier, dans l'ordre où le jeu l'écrit.
    std::vector<std::string> ecritures = {"grille_j1.txt", "grille_j2.txt"};
    for (int k = 0; k < partie.echanges; ++k) {
        for (const char* nom : {"grille_j1_tirs.txt", "grille_j2_tirs.txt", "tc1.txt", "tc2.txt"}) ecritures.push_back(nom);
    }
    std::string attendu;
    std::set<std::string> deja_echoue;
    for (const std::string& nom : ecritures) {
        // Sur le disque plein, seul le premier enregistrement de chaque fichier échoue :
        // le lien est alors effacé comme un fichier temporaire raté.
        if (cas.disque_plein && !deja_echoue.insert(nom).second) continue;
        attendu += "bataille-navale: impossible d'enregistrer " + nom + " : " + cas.raison + "\n";
    }
    EXPECT_TRUE(memes_octets(attendu, lire_fichier(dossier.parent_path() / "erreurs")));

    const std::string sortie = lire_fichier(dossier.parent_path() / "sortie");
    EXPECT_TRUE(finit_par_l_arret(sortie));
    std::size_t tirs_du_second = 0;
    for (std::size_t i = sortie.find("Tir JOUEUR Berenice"); i != std::string::npos;
         i = sortie.find("Tir JOUEUR Berenice", i + 1)) {
        ++tirs_du_second;
    }
    EXPECT_GE(tirs_du_second, static_cast<std::size_t>(partie.echanges)) << "la partie s'est arrêtée trop tôt";

    const releve r = relever(dossier);
    EXPECT_TRUE(r.restes.empty());
    if (cas.lecture_seule) {
        EXPECT_TRUE(r.sauvegarde.empty() && r.intrus.empty()) << "le dossier en lecture seule a changé";
    } else {
        // Les flottes ne s'écrivent qu'une fois : leur seul enregistrement a échoué.
        etat_dossier attendus = partie.etats.back();
        attendus.erase("grille_j1.txt");
        attendus.erase("grille_j2.txt");
        EXPECT_TRUE(r.intrus.empty());
        EXPECT_EQ(attendus, r.sauvegarde) << decrire(r.sauvegarde);
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, EnregistrementImpossible,
                         ::testing::Values(cas_echec{"dossierEnLectureSeule", true, false, "Permission denied"},
                                           cas_echec{"disquePlein", false, true, "No space left on device"}),
                         [](const ::testing::TestParamInfo<cas_echec>& info) { return std::string(info.param.nom); });

}  // namespace
