// Le jeu tué n'importe quand (SIGKILL, ou l'un des signaux qui finissent un processus)
// pendant une longue partie à deux, et le jeu qui ne peut pas enregistrer (dossier en
// lecture seule, disque plein).
//
// Chaque moment de sauvegarde (la nouvelle partie une fois placée, puis chaque échange)
// écrit les six fichiers et s'engage par le renommage de son journal. Après SIGKILL, le
// dossier peut tenir un journal engagé et des fichiers à moitié renommés : la reprise
// suivante finit le journal, et les six fichiers sont alors l'état d'après un moment
// entier. Les autres signaux sont retenus du renommage du journal à son retrait : les six
// fichiers sont toujours ceux d'un moment entier, sans journal. Ce test calcule ces états
// depuis le script de la partie.
#include "attendus.h"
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

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

const char FICHIER_JOURNAL[] = "bataille-navale.journal";
const char FICHIER_VERROU[] = "bataille-navale.verrou";

// Un moment de sauvegarde : les six fichiers et leur contenu, dans l'ordre des renommages.
using enregistrement = std::vector<std::pair<std::string, std::string>>;

// Une partie à deux écrite d'avance, et ses moments de sauvegarde successifs.
struct partie_scriptee {
    std::string entree;
    std::vector<enregistrement> enregistrements;
    int echanges = 0;
};

// Les états entiers du dossier : vide avant le premier moment, puis après chacun.
std::vector<etat_dossier> etats_possibles(const partie_scriptee& p) {
    std::vector<etat_dossier> etats = {{}};
    for (const enregistrement& e : p.enregistrements) etats.emplace_back(e.begin(), e.end());
    return etats;
}

etat_dossier derniere_sauvegarde(const partie_scriptee& p) { return etats_possibles(p).back(); }

int points(char lettre, int score) { return static_cast<int>(attendu::points(lettre, score)); }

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
    const std::string eau(64, '-');
    p.enregistrements.push_back({{"grille_j1.txt", g1}, {"grille_j2.txt", g2}, {"grille_j1_tirs.txt", eau},
                                 {"grille_j2_tirs.txt", eau}, {"tc1.txt", "0"}, {"tc2.txt", "0"}});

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
        p.enregistrements.push_back({{"grille_j1.txt", g1}, {"grille_j2.txt", g2}, {"grille_j1_tirs.txt", tirs1},
                                     {"grille_j2_tirs.txt", tirs2}, {"tc1.txt", std::to_string(tc1)},
                                     {"tc2.txt", std::to_string(tc2)}});
        ++p.echanges;
    }
    p.entree += "99 1\n";
    return p;
}

struct releve {
    etat_dossier sauvegarde;           // les six noms présents
    etat_dossier restes;               // les NOM.tmp laissés, celui du journal compris
    bool journal = false;              // un journal laissé
    std::vector<std::string> intrus;   // tout le reste, hors le fichier de verrou
};

releve relever(const fs::path& dossier) {
    releve r;
    for (const fs::directory_entry& f : fs::directory_iterator(dossier)) {
        const std::string nom = f.path().filename().string();
        bool sauvegarde = false;
        bool temporaire = nom == std::string(FICHIER_JOURNAL) + ".tmp";
        if (nom == FICHIER_VERROU && f.is_regular_file()) continue;
        if (nom == FICHIER_JOURNAL && f.is_regular_file()) {
            r.journal = true;
            continue;
        }
        for (const char* n : SIX) {
            sauvegarde = sauvegarde || nom == n;
            temporaire = temporaire || nom == std::string(n) + ".tmp";
        }
        if (sauvegarde && f.is_regular_file() && !f.is_symlink()) {
            r.sauvegarde[nom] = lire_fichier(f.path());
        } else if (temporaire && f.is_regular_file()) {
            r.restes[nom] = lire_fichier(f.path());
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

// L'indice dans etats de l'état entier que sont les six fichiers, ou etats.size().
std::size_t etat_reconnu(const std::vector<etat_dossier>& etats, const releve& r) {
    return static_cast<std::size_t>(std::find(etats.begin(), etats.end(), r.sauvegarde) - etats.begin());
}

// Une reprise dans le dossier, puis la fin de l'entrée : elle finit un journal laissé.
// Ce qu'elle montre est rendu dans sortie.
void reprendre(const fs::path& dossier, std::string* sortie = nullptr) {
    const fs::path entree = dossier.parent_path() / "entree_reprise";
    const fs::path ecran = dossier.parent_path() / "sortie_reprise";
    ecrire_fichier(entree, "0\nAna\nBea\n1\n");
    const std::optional<int> etat = attendre(demarrer({dossier, entree, ecran, {}}), std::chrono::seconds(60));
    ASSERT_TRUE(etat && WIFEXITED(*etat) && WEXITSTATUS(*etat) == 0) << "la reprise ne finit pas proprement";
    if (sortie != nullptr) *sortie = lire_fichier(ecran);
}

unsigned graine_du_test() {
    const char* imposee = std::getenv("BATAILLE_NAVALE_GRAINE_ARRETS");
    return imposee != nullptr ? static_cast<unsigned>(std::strtoul(imposee, nullptr, 10)) : std::random_device{}();
}

TEST(ArretsBrutaux, ApresChaqueSigkillLesSixFichiersSontUnEtatDuDossier) {
    const unsigned graine = graine_du_test();
    SCOPED_TRACE("graine " + std::to_string(graine) + " (BATAILLE_NAVALE_GRAINE_ARRETS pour la rejouer)");
    const partie_scriptee partie = longue_partie(graine);
    const std::vector<etat_dossier> etats = etats_possibles(partie);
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
        EXPECT_TRUE(r.restes.empty() && r.intrus.empty() && !r.journal);
        ASSERT_EQ(derniere_sauvegarde(partie), r.sauvegarde) << "obtenu :\n" << decrire(r.sauvegarde);
        EXPECT_EQ("", lire_fichier(dossier.parent_path() / "erreurs"));
    }
    // La durée à couvrir : la plus courte partie entière vue, raccourcie encore si une
    // partie finit avant son arrêt (la machine était chargée pendant les mesures).
    auto duree = *std::min_element(durees.begin(), durees.end());

    std::mt19937 hasard(graine);
    std::set<std::size_t> etats_vus;
    int tues = 0;
    int avec_restes = 0;
    int avec_journal = 0;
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

        SCOPED_TRACE("arrêt " + std::to_string(i) + " après " + std::to_string(attente) + " µs");
        const releve avant_reprise = relever(dossier);
        EXPECT_TRUE(avant_reprise.intrus.empty()) << "dans le dossier : " << avant_reprise.intrus.front();
        avec_restes += avant_reprise.restes.empty() ? 0 : 1;
        avec_journal += avant_reprise.journal ? 1 : 0;
        // Sans journal, le dossier est déjà un état entier ; avec, la reprise le finit.
        if (!avant_reprise.journal && etat_reconnu(etats, avant_reprise) == etats.size()) {
            ADD_FAILURE() << "sans journal, les fichiers ne sont aucun des états entiers :\n"
                          << decrire(avant_reprise.sauvegarde);
        }
        ASSERT_NO_FATAL_FAILURE(reprendre(dossier));
        const releve r = relever(dossier);
        EXPECT_FALSE(r.journal) << "la reprise n'a pas fini le journal";
        const std::size_t trouve = etat_reconnu(etats, r);
        if (trouve == etats.size()) {
            ADD_FAILURE() << "après la reprise, les fichiers ne sont aucun des états entiers :\n" << decrire(r.sauvegarde)
                          << "avant la reprise :\n" << decrire(avant_reprise.sauvegarde);
        } else {
            etats_vus.insert(trouve);
        }
    }
    std::printf("%d arrêts, dont %d par SIGKILL avant la fin ; %zu états différents du dossier sur %zu ; "
                "%d fois un NOM.tmp laissé, %d fois un journal à finir ; partie entière en %lld µs\n",
                ARRETS, tues, etats_vus.size(), etats.size(), avec_restes, avec_journal,
                static_cast<long long>(duree.count()));
    // Sans arrêts au milieu des échanges, le test ne prouverait rien.
    EXPECT_GE(etats_vus.size(), 10U) << "les arrêts tombent presque tous au même moment";
}

// Un signal qui finit le processus, ou la sortie par un tube que le lecteur ferme
// (« | head -c N »), à n'importe quel moment : le jeu finit par ce signal (ou SIGPIPE), et
// les six fichiers sont toujours ceux d'un moment entier, sans journal à finir.
struct cas_arret {
    const char* nom;
    int signal;  // 0 : la sortie est un tube fermé au bout d'un nombre d'octets tiré au hasard
};

void PrintTo(const cas_arret& c, std::ostream* sortie) { *sortie << c.nom; }

class ArretsParSignal : public ::testing::TestWithParam<cas_arret> {};

TEST_P(ArretsParSignal, LaSauvegardeResteUnEnregistrementEntier) {
    const cas_arret& cas = GetParam();
    const unsigned graine = graine_du_test();
    SCOPED_TRACE("graine " + std::to_string(graine) + " (BATAILLE_NAVALE_GRAINE_ARRETS pour la rejouer)");
    const partie_scriptee partie = longue_partie(graine);
    const std::vector<etat_dossier> etats = etats_possibles(partie);
    const fs::path dossier = dossier_neuf();
    const fs::path entree = dossier.parent_path() / "entree";
    ecrire_fichier(entree, partie.entree);
    // SIGQUIT ne laisse pas de fichier core dans le dossier.
    const struct rlimit sans_core = {0, 0};
    setrlimit(RLIMIT_CORE, &sans_core);

    // La partie entière, une fois : sa durée et la taille de sa sortie.
    lancement l{dossier, entree, dossier.parent_path() / "sortie", dossier.parent_path() / "erreurs"};
    const auto debut_entier = std::chrono::steady_clock::now();
    ASSERT_TRUE(attendre(demarrer(l), std::chrono::seconds(60)).has_value());
    const auto duree = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - debut_entier);
    const std::size_t octets = lire_fichier(l.sortie).size();
    if (cas.signal == 0) {
        l.sortie = dossier.parent_path() / "tube";
        ASSERT_EQ(0, mkfifo(l.sortie.c_str(), 0600));
    }

    std::mt19937 hasard(graine);
    std::set<std::size_t> etats_vus;
    constexpr int ARRETS = 40;
    for (int i = 0; i < ARRETS; ++i) {
        vider(dossier);
        const pid_t pid = demarrer(l);
        std::string quand;
        if (cas.signal == 0) {
            const std::size_t lus = std::uniform_int_distribution<std::size_t>(0, octets)(hasard);
            const int tube = open(l.sortie.c_str(), O_RDONLY);
            ASSERT_GE(tube, 0);
            char tampon[4096];
            std::size_t total = 0;
            while (total < lus) {
                const ssize_t n = read(tube, tampon, std::min(sizeof tampon, lus - total));
                if (n <= 0) break;
                total += static_cast<std::size_t>(n);
            }
            close(tube);
            quand = "tube fermé après " + std::to_string(total) + " octets";
        } else {
            const long long attente = std::uniform_int_distribution<long long>(0, duree.count())(hasard);
            std::this_thread::sleep_for(std::chrono::microseconds(attente));
            kill(pid, cas.signal);
            quand = "signal après " + std::to_string(attente) + " µs";
        }
        const std::optional<int> etat = attendre(pid, std::chrono::seconds(60));
        SCOPED_TRACE(quand);
        ASSERT_TRUE(etat.has_value()) << "le jeu ne finit pas";
        const int attendu = cas.signal == 0 ? SIGPIPE : cas.signal;
        EXPECT_TRUE((WIFSIGNALED(*etat) && WTERMSIG(*etat) == attendu) || (WIFEXITED(*etat) && WEXITSTATUS(*etat) == 0))
            << "état " << *etat;

        const releve r = relever(dossier);
        EXPECT_TRUE(r.intrus.empty()) << "dans le dossier : " << r.intrus.front();
        EXPECT_FALSE(r.journal) << "un journal laissé : le signal a coupé un moment engagé";
        const std::size_t trouve = etat_reconnu(etats, r);
        if (trouve == etats.size()) {
            ADD_FAILURE() << "les fichiers ne sont pas ceux d'un enregistrement entier :\n" << decrire(r.sauvegarde);
        } else {
            etats_vus.insert(trouve);
        }
    }
    EXPECT_GE(etats_vus.size(), 5U) << "les arrêts tombent presque tous au même moment";
}

INSTANTIATE_TEST_SUITE_P(Cas, ArretsParSignal,
                         ::testing::Values(cas_arret{"SIGINT", SIGINT}, cas_arret{"SIGTERM", SIGTERM},
                                           cas_arret{"SIGHUP", SIGHUP}, cas_arret{"SIGQUIT", SIGQUIT},
                                           cas_arret{"SIGUSR1", SIGUSR1}, cas_arret{"SIGUSR2", SIGUSR2},
                                           cas_arret{"SIGALRM", SIGALRM}, cas_arret{"SIGVTALRM", SIGVTALRM},
                                           cas_arret{"sortieFermee", 0}),
                         [](const ::testing::TestParamInfo<cas_arret>& info) { return std::string(info.param.nom); });

// Un dossier où rien ne peut être écrit, ou un disque qui se remplit : chaque échec
// est signalé sur la sortie d'erreur, un moment abandonné (son journal manqué) l'est
// aussi, et seulement lui ; la partie va jusqu'à l'arrêt, et la reprise suivante montre
// le dernier moment engagé.
struct cas_echec {
    const char* nom;
    bool lecture_seule;  // dossier 0555, le jeu lancé en nobody sous root
    bool disque_plein;   // un système de fichiers de sept blocs : six fichiers et le journal
};

void PrintTo(const cas_echec& c, std::ostream* sortie) { *sortie << c.nom; }

// Un petit tmpfs monté sur le dossier le temps du test (root seulement).
struct disque_minuscule {
    fs::path point;
    bool monte = false;
    explicit disque_minuscule(const fs::path& dossier) : point(dossier) {
        monte = mount("tmpfs", dossier.c_str(), "tmpfs", 0, "size=28k,mode=0755") == 0;
    }
    ~disque_minuscule() {
        if (monte) umount2(point.c_str(), MNT_DETACH);
    }
};

class EnregistrementImpossible : public ::testing::TestWithParam<cas_echec> {};

TEST_P(EnregistrementImpossible, ChaqueEchecEstSignaleEtLaPartieVaJusquALArret) {
    const cas_echec& cas = GetParam();
    const partie_scriptee partie = longue_partie(7);
    const fs::path dossier = dossier_neuf();
    const fs::path entree = dossier.parent_path() / "entree";
    ecrire_fichier(entree, partie.entree);
    const disque_minuscule disque(cas.disque_plein ? dossier : fs::path());
    if (cas.disque_plein && !disque.monte) GTEST_SKIP() << "pas de tmpfs à monter (il faut root)";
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

    // Les lignes attendues, moment par moment. En lecture seule, chaque journal manque.
    // Sur le disque de sept blocs, la nouvelle partie tient (six fichiers, le journal) ;
    // le premier échange engage son journal, puis ses six temporaires manquent de place et
    // le journal reste ; chaque échange suivant manque alors de place pour son journal.
    const std::string abandon = "bataille-navale: \xC3\xA9" "change non enregistr\xC3\xA9, la sauvegarde reste "
                                "celle de l'\xC3\xA9" "change pr\xC3\xA9" "c\xC3\xA9" "dent\n";
    const auto ligne = [](const std::string& nom, const char* raison) {
        return "bataille-navale: impossible d'enregistrer " + nom + " : " + raison + "\n";
    };
    std::string attendu;
    for (std::size_t n = 0; n < partie.enregistrements.size(); ++n) {
        if (cas.lecture_seule || n >= 2) {
            attendu += ligne("bataille-navale.journal", cas.lecture_seule ? "Permission denied" : "No space left on device") + abandon;
        } else if (n == 1) {
            for (const auto& fichier : partie.enregistrements[n]) attendu += ligne(fichier.first, "No space left on device");
        }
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
    EXPECT_TRUE(r.intrus.empty());
    // En lecture seule rien n'a changé ; sur le disque plein, les six fichiers restent ceux de
    // la nouvelle partie et le journal du premier échange attend la reprise, qui le finit.
    const std::vector<etat_dossier> etats = etats_possibles(partie);
    EXPECT_EQ(cas.lecture_seule ? etats[0] : etats[1], r.sauvegarde) << decrire(r.sauvegarde);
    EXPECT_EQ(!cas.lecture_seule, r.journal);
    if (!cas.lecture_seule) {
        // Toujours sans place pour réécrire les six fichiers, la reprise montre le premier
        // échange d'après le journal, et le garde.
        std::string ecran;
        ASSERT_NO_FATAL_FAILURE(reprendre(dossier, &ecran));
        etat_dossier premier_echange = etats[2];
        EXPECT_NE(std::string::npos, ecran.find(affichage(premier_echange["grille_j2_tirs.txt"]) +
                                                "Appuyez sur une touche pour continuer...\n" +
                                                premier_echange["tc1.txt"] + "\n" + premier_echange["tc2.txt"] + "\n"));
        EXPECT_TRUE(relever(dossier).journal);
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, EnregistrementImpossible,
                         ::testing::Values(cas_echec{"dossierEnLectureSeule", true, false},
                                           cas_echec{"disquePlein", false, true}),
                         [](const ::testing::TestParamInfo<cas_echec>& info) { return std::string(info.param.nom); });

}  // namespace
