// Ce que l'enregistrement garantit face à un dossier hostile ou partagé : rien n'écrit à
// travers un lien ni ne se bloque sur un tube, deux parties d'un même dossier ne mêlent
// jamais leurs fichiers, les droits d'un fichier remplacé restent les siens, et (trace
// des appels système) chaque fichier est poussé sur le disque avant d'être renommé.
#include "lancement.h"
#include "partie_courte.h"
#include "processus.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {


// Ce qu'un dossier hostile place à un NOM.tmp avant la partie, hors (ou dans) le dossier.
struct cas_piege {
    const char* nom;
    std::function<void(const fs::path& dossier, const fs::path& dehors)> poser;
};

void PrintTo(const cas_piege& c, std::ostream* sortie) { *sortie << c.nom; }

class PiegeAuTemporaire : public ::testing::TestWithParam<cas_piege> {};

TEST_P(PiegeAuTemporaire, LaPartieNEcritQueSesFichiersEtNeSeBloquePas) {
    const fs::path dossier = dossier_neuf();
    const fs::path dehors = dossier.parent_path() / "dehors.txt";
    const std::string intact = "ce fichier est hors du dossier de la partie\n";
    ecrire_fichier(dehors, intact);
    GetParam().poser(dossier, dehors);

    const resultat r = lancer_jeu(dossier, PARTIE_COURTE);
    EXPECT_EQ(0, r.code);
    EXPECT_EQ("", r.erreurs);
    EXPECT_TRUE(finit_par_l_arret(r.sortie)) << "le jeu ne va pas jusqu'à l'arrêt";
    EXPECT_EQ(intact, lire_fichier(dehors)) << "le fichier du dehors a été écrit";
    EXPECT_EQ(1U, fs::hard_link_count(dehors));
    EXPECT_FALSE(fs::exists(dehors.parent_path() / "nouveau.txt")) << "un fichier a été créé hors du dossier";
    EXPECT_EQ(sauvegarde_de_reference(dossier), six_fichiers(dossier));
    for (const fs::directory_entry& f : fs::directory_iterator(dossier)) {
        const std::string nom = f.path().filename().string();
        EXPECT_TRUE(f.is_regular_file() && !f.is_symlink()) << nom << " n'est pas un fichier ordinaire";
        EXPECT_EQ(1U, fs::hard_link_count(f.path())) << nom << " partage son contenu avec un autre nom";
        EXPECT_EQ(std::string::npos, nom.find(".tmp")) << nom << " est resté";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, PiegeAuTemporaire,
    ::testing::Values(
        cas_piege{"lienSymbolique",
                  [](const fs::path& d, const fs::path& dehors) { fs::create_symlink(dehors, d / "grille_j1_tirs.txt.tmp"); }},
        cas_piege{"lienSymboliqueVersRien",
                  [](const fs::path& d, const fs::path& dehors) {
                      fs::create_symlink(dehors.parent_path() / "nouveau.txt", d / "tc2.txt.tmp");
                  }},
        cas_piege{"lienPhysique",
                  [](const fs::path& d, const fs::path& dehors) { fs::create_hard_link(dehors, d / "tc1.txt.tmp"); }},
        cas_piege{"tubeNomme",
                  [](const fs::path& d, const fs::path&) { ASSERT_EQ(0, mkfifo((d / "tc1.txt.tmp").c_str(), 0600)); }},
        // Un ancien temporaire plus long que le nouveau contenu n'en laisse rien paraître.
        cas_piege{"ancienTemporairePlusLong",
                  [](const fs::path& d, const fs::path&) {
                      ecrire_fichier(d / "grille_j1.txt.tmp", std::string(300, 'Z'));
                      ecrire_fichier(d / "tc1.txt.tmp", "123456789");
                  }}),
    [](const ::testing::TestParamInfo<cas_piege>& info) { return std::string(info.param.nom); });

// À la reprise, un tube nommé prend la place d'un fichier de score pendant que le jeu
// démarre : s'il ouvre le nom après l'avoir vérifié, il peut ouvrir le tube et s'y bloquer.
TEST(TubeALaReprise, SubstitueAuDernierMomentIlNeBloqueJamais) {
    const fs::path dossier = dossier_neuf();
    lancer_jeu(dossier, PARTIE_COURTE);
    const fs::path tube = dossier.parent_path() / "tube";
    const fs::path score = dossier.parent_path() / "score";
    ASSERT_EQ(0, mkfifo(tube.c_str(), 0600));
    const fs::path entree = dossier.parent_path() / "entree";
    // Une reprise, puis la fin de l'entrée : le jeu s'arrête vite, par l'un ou l'autre chemin.
    ecrire_fichier(entree, "0\nAna\nBea\n1\n");
    const lancement l{dossier, entree, {}, {}};

    std::atomic<bool> fini{false};
    // Le tube et un vrai fichier s'échangent sans cesse sous le nom tc1.txt.
    std::thread echangeur([&] {
        while (!fini) {
            fs::create_hard_link(tube, dossier / "tc1.tmp.tube");
            std::rename((dossier / "tc1.tmp.tube").c_str(), (dossier / "tc1.txt").c_str());
            ecrire_fichier(score, "0");
            std::rename(score.c_str(), (dossier / "tc1.txt").c_str());
        }
    });
    int bloques = 0;
    // Quatre reprises à la fois : la fenêtre est étroite, il faut beaucoup d'essais.
    constexpr int TOURS = 300;
    constexpr int ENSEMBLE = 4;
    constexpr int REPRISES = TOURS * ENSEMBLE;
    for (int i = 0; i < TOURS; ++i) {
        pid_t pids[ENSEMBLE];
        for (pid_t& pid : pids) pid = demarrer(l);
        for (const pid_t pid : pids) {
            const std::optional<int> etat = attendre(pid, std::chrono::seconds(5));
            if (!etat || !WIFEXITED(*etat) || WEXITSTATUS(*etat) != 0) ++bloques;
        }
    }
    fini = true;
    echangeur.join();
    EXPECT_EQ(0, bloques) << bloques << " reprises sur " << REPRISES << " bloquées ou mal finies";
}

// Deux parties longues jouées en même temps dans un même dossier, et un lecteur qui relit
// sans cesse les six fichiers : il ne voit jamais de fichier vide, ni de contenu qu'aucune
// des deux parties n'a écrit (un mélange de deux écritures, un temporaire renommé à moitié).
// À la fin, les six fichiers sont ceux d'une seule des deux parties : chaque échange les
// réécrit tous, jamais les tirs de l'une sur les flottes de l'autre.
TEST(DeuxPartiesDansUnDossier, AucunLecteurNeVoitDeFichierMele) {
    // Chaque joueur tire sur les 64 cases ; les deux parties tirent dans deux ordres opposés.
    auto partie = [](bool inverse) {
        std::string entree = "0\nAna\nBea\n0\n";
        entree += inverse ? "1 1\n1 2\n2 1\n2 2\n2 3\n3 1\n3 2\n3 3\n3 4\n"
                          : "8 8\n8 7\n7 8\n7 7\n7 6\n6 8\n6 7\n6 6\n6 5\n";
        entree += "8 8\n8 7\n7 8\n7 7\n7 6\n6 8\n6 7\n6 6\n6 5\n";
        for (int k = 0; k < 64; ++k) {
            const int i = inverse ? 63 - k : k;
            const std::string tir = std::to_string(i / 8 + 1) + " " + std::to_string(i % 8 + 1) + "\n";
            entree += tir + tir;
        }
        return entree + "99 1\n";
    };
    const fs::path dossier = dossier_neuf();
    const fs::path base = dossier.parent_path();
    // Ce que chaque partie écrit, fichier par fichier : relevé en la jouant seule, coupée
    // après chacun de ses échanges (4 lignes de dialogue, 18 de placement, 2 par échange).
    std::map<std::string, std::set<std::string>> ecrits;
    std::map<std::string, std::string> finales[2];
    for (int p = 0; p < 2; ++p) {
        const std::string entree = partie(p == 1);
        ecrire_fichier(base / ("entree" + std::to_string(p)), entree);
        std::vector<std::size_t> fins_de_ligne;
        for (std::size_t i = entree.find('\n'); i != std::string::npos; i = entree.find('\n', i + 1)) {
            fins_de_ligne.push_back(i + 1);
        }
        for (std::size_t echanges = 0; echanges <= 64; ++echanges) {
            const fs::path seule = dossier_a_cote(dossier, "seule");
            lancer_jeu(seule, entree.substr(0, fins_de_ligne[21 + 2 * echanges]));
            for (const auto& [nom, contenu] : six_fichiers(seule)) ecrits[nom].insert(contenu);
            if (echanges == 64) finales[p] = six_fichiers(seule);
            fs::remove_all(seule);
        }
    }
    ASSERT_NE(finales[0], finales[1]);

    std::atomic<bool> fini{false};
    std::vector<std::string> vus_faux;
    std::thread lecteur([&] {
        while (!fini) {
            for (const char* nom : SIX) {
                const int fd = open((dossier / nom).c_str(), O_RDONLY);
                if (fd < 0) continue;
                std::string contenu;
                char tampon[256];
                ssize_t n = 0;
                while ((n = read(fd, tampon, sizeof tampon)) > 0) contenu.append(tampon, static_cast<std::size_t>(n));
                close(fd);
                if (contenu.empty() || ecrits[nom].count(contenu) == 0) vus_faux.push_back(std::string(nom) + " = « " + contenu + " »");
            }
        }
    });
    const lancement l0{dossier, base / "entree0", {}, base / "erreurs0"};
    const lancement l1{dossier, base / "entree1", {}, base / "erreurs1"};
    for (int tour = 0; tour < 3; ++tour) {
        const pid_t a = demarrer(l0);
        const pid_t b = demarrer(l1);
        const std::optional<int> ea = attendre(a, std::chrono::seconds(60));
        const std::optional<int> eb = attendre(b, std::chrono::seconds(60));
        EXPECT_TRUE(ea && WIFEXITED(*ea) && WEXITSTATUS(*ea) == 0);
        EXPECT_TRUE(eb && WIFEXITED(*eb) && WEXITSTATUS(*eb) == 0);
        EXPECT_EQ("", lire_fichier(l0.erreurs));
        EXPECT_EQ("", lire_fichier(l1.erreurs));
        const std::map<std::string, std::string> fin = six_fichiers(dossier);
        EXPECT_TRUE(fin == finales[0] || fin == finales[1]) << "tour " << tour << " : les six fichiers mêlent les deux parties";
    }
    fini = true;
    lecteur.join();
    EXPECT_TRUE(vus_faux.empty()) << vus_faux.size() << " lectures fausses, dont " << vus_faux.front();
    for (const auto& [nom, contenu] : six_fichiers(dossier)) EXPECT_EQ(1U, ecrits[nom].count(contenu)) << nom;
    for (const fs::directory_entry& f : fs::directory_iterator(dossier)) {
        EXPECT_EQ(std::string::npos, f.path().filename().string().find(".tmp")) << f.path() << " est resté";
    }
}

// Un fichier de sauvegarde remplacé garde ses droits et son groupe ; un nouveau prend
// les droits habituels sous l'umask.
TEST(DroitsDesFichiers, UnFichierRemplaceGardeLesSiens) {
    const fs::path dossier = dossier_neuf();
    ecrire_fichier(dossier / "grille_j2.txt", std::string(64, '-'));
    ecrire_fichier(dossier / "tc1.txt", "5");
    ASSERT_EQ(0, chmod((dossier / "grille_j2.txt").c_str(), 0600));
    ASSERT_EQ(0, chmod((dossier / "tc1.txt").c_str(), 0640));
    // Sous root, le groupe peut être celui d'un autre : il doit rester.
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(0, chown((dossier / "tc1.txt").c_str(), static_cast<uid_t>(-1), GID_NOBODY));
    }
    const mode_t masque = umask(022);
    const resultat r = lancer_jeu(dossier, PARTIE_COURTE);
    umask(masque);
    EXPECT_EQ("", r.erreurs);
    auto droits = [&](const char* nom) {
        struct stat s = {};
        EXPECT_EQ(0, stat((dossier / nom).c_str(), &s)) << nom;
        return s;
    };
    EXPECT_EQ(0600U, droits("grille_j2.txt").st_mode & 07777U);
    EXPECT_EQ(0640U, droits("tc1.txt").st_mode & 07777U);
    if (root) {
        EXPECT_EQ(GID_NOBODY, droits("tc1.txt").st_gid);
    }
    EXPECT_EQ(0644U, droits("grille_j1.txt").st_mode & 07777U);
    EXPECT_EQ(0644U, droits("tc2.txt").st_mode & 07777U);
    EXPECT_EQ(sauvegarde_de_reference(dossier), six_fichiers(dossier));
}

// Une ligne de strace, « PID appel(arguments) = résultat », découpée.
struct appel_trace {
    std::string nom;                   // openat, fsync, rename...
    std::string premier;               // le premier argument
    std::vector<std::string> chaines;  // les arguments entre guillemets
    std::string drapeaux;              // l'argument qui suit la première chaîne (les O_... d'une ouverture)
    std::string resultat;              // « 0 », « 3 », « -1 »
};

appel_trace decouper(const std::string& ligne) {
    appel_trace a;
    // « PID  appel(...) » : strace cadre le numéro du processus, un blanc ou plusieurs le suivent.
    const std::size_t debut = ligne.find_first_not_of(' ', ligne.find(' '));
    if (debut == std::string::npos) return a;
    const std::size_t parenthese = ligne.find('(', debut);
    // strace aligne les résultats : des blancs entre la parenthèse et « = ».
    const std::size_t egal = ligne.rfind(" = ");
    const std::size_t fermante = egal == std::string::npos ? egal : ligne.rfind(')', egal);
    if (parenthese == std::string::npos || fermante == std::string::npos || fermante < parenthese) return a;
    a.nom = ligne.substr(debut, parenthese - debut);
    const std::string arguments = ligne.substr(parenthese + 1, fermante - parenthese - 1);
    a.premier = arguments.substr(0, arguments.find(','));
    for (std::size_t i = arguments.find('"'); i != std::string::npos; i = arguments.find('"', i + 1)) {
        const std::size_t fin = arguments.find('"', i + 1);
        if (fin == std::string::npos) break;
        a.chaines.push_back(arguments.substr(i + 1, fin - i - 1));
        if (a.chaines.size() == 1 && arguments.compare(fin + 1, 2, ", ") == 0) {
            a.drapeaux = arguments.substr(fin + 3, arguments.find(',', fin + 3) - fin - 3);
        }
        i = fin;
    }
    std::istringstream(ligne.substr(egal + 3)) >> a.resultat;
    return a;
}

bool finit_par_tmp(const std::string& nom) { return nom.size() > 4 && nom.compare(nom.size() - 4, 4, ".tmp") == 0; }

// Ce que seule une trace des appels système montre, à chaque moment de sauvegarde : chaque
// temporaire créé neuf, sans lien, à 0600, écrit, poussé sur le disque et fermé avant son
// renommage ; tous les signaux retenus avant le renommage du journal ; le dossier poussé
// sur le disque après le journal et avant le premier des six renommages, puis après les six
// et avant le retrait du journal ; les signaux rendus seulement ensuite.
TEST(TraceDesAppels, ChaqueMomentSEngageParSonJournalPousseSurLeDisque) {
    if (std::system("command -v strace > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace est introuvable (Debian : apt-get install strace)";
    const fs::path dossier = dossier_neuf();
    const fs::path trace = dossier.parent_path() / "trace";
    ecrire_fichier(dossier.parent_path() / "entree", PARTIE_COURTE);
    // Sous les sanitizers, LeakSanitizer refuse de tourner sous ptrace : il est écarté ici.
    const std::string commande = "cd '" + dossier.string() + "' && LSAN_OPTIONS=detect_leaks=0 strace -f -qq -o '" + trace.string() +
                                 "' -e trace=openat,open,creat,write,fsync,fdatasync,fcntl,close,rename,renameat,renameat2,"
                                 "unlink,unlinkat,rt_sigprocmask '" + chemin_du_jeu().string() + "' < ../entree > /dev/null";
    ASSERT_EQ(0, std::system(commande.c_str()));
    EXPECT_EQ(sauvegarde_de_reference(dossier), six_fichiers(dossier));

    std::map<std::string, std::string> ouverts;  // descripteur -> fichier
    std::set<std::string> dossiers_ouverts;       // descripteurs du dossier courant
    std::map<std::string, int> temporaires;       // temporaire -> 0 ouvert, 1 poussé, 2 fermé après poussée
    bool retenus = false;                         // tous les signaux retenus
    bool engage = false;                          // le journal renommé, pas encore retiré
    bool journal_pousse = false;
    bool six_pousses = false;
    int renommes = 0;
    int moments = 0;
    std::istringstream lignes(lire_fichier(trace));
    for (std::string ligne; std::getline(lignes, ligne);) {
        const appel_trace a = decouper(ligne);
        if ((a.nom == "openat" || a.nom == "open") && !a.chaines.empty() && a.resultat != "-1") {
            const std::string& nom = a.chaines[0];
            if (nom == "." && a.drapeaux.find("O_DIRECTORY") != std::string::npos) dossiers_ouverts.insert(a.resultat);
            if (finit_par_tmp(nom)) {
                EXPECT_NE(std::string::npos, a.drapeaux.find("O_EXCL")) << ligne;
                EXPECT_NE(std::string::npos, a.drapeaux.find("O_NOFOLLOW")) << ligne;
                EXPECT_NE(std::string::npos, ligne.find(", 0600)")) << "créé lisible par d'autres : " << ligne;
                ouverts[a.resultat] = nom;
                temporaires[nom] = 0;
            }
        } else if (a.nom == "rt_sigprocmask") {
            if (ligne.find("SIG_BLOCK, ~[]") != std::string::npos) retenus = true;
            if (ligne.find("SIG_SETMASK") != std::string::npos && retenus) {
                EXPECT_FALSE(engage) << "signaux rendus avant le retrait du journal : " << ligne;
                retenus = false;
            }
        } else if ((a.nom == "fsync" || a.nom == "fdatasync" ||
                    (a.nom == "fcntl" && ligne.find("F_FULLFSYNC") != std::string::npos)) &&
                   a.resultat == "0") {
            if (ouverts.count(a.premier) != 0) temporaires[ouverts[a.premier]] = 1;
            if (dossiers_ouverts.count(a.premier) != 0 && engage) {
                if (renommes == 0) journal_pousse = true;
                if (renommes == 6) six_pousses = true;
            }
        } else if (a.nom == "close" && a.resultat == "0") {
            if (ouverts.count(a.premier) != 0) {
                const std::string nom = ouverts[a.premier];
                if (temporaires[nom] == 1) temporaires[nom] = 2;
                ouverts.erase(a.premier);
            }
            dossiers_ouverts.erase(a.premier);
        } else if (a.nom.compare(0, 6, "rename") == 0 && a.chaines.size() == 2) {
            const std::string& de = a.chaines[0];
            EXPECT_EQ("0", a.resultat) << ligne;
            EXPECT_EQ(de, a.chaines[1] + ".tmp") << ligne;
            EXPECT_EQ(2, temporaires[de]) << de << " renommé sans avoir été écrit, poussé sur le disque et fermé";
            temporaires.erase(de);
            if (a.chaines[1] == "bataille-navale.journal") {
                EXPECT_TRUE(retenus) << "journal renommé sans retenir les signaux";
                EXPECT_FALSE(engage) << ligne;
                engage = true;
                journal_pousse = six_pousses = false;
                renommes = 0;
            } else {
                EXPECT_TRUE(engage && journal_pousse) << "renommé avant que le journal soit poussé sur le disque : " << ligne;
                ++renommes;
            }
        } else if (a.nom.compare(0, 6, "unlink") == 0 && !a.chaines.empty() && a.chaines[0] == "bataille-navale.journal") {
            EXPECT_TRUE(engage && renommes == 6 && six_pousses) << "journal retiré avant les six fichiers durables : " << ligne;
            engage = false;
            ++moments;
        }
    }
    EXPECT_FALSE(engage);
    EXPECT_FALSE(retenus);
    // La nouvelle partie, puis les deux échanges.
    EXPECT_EQ(3, moments);
}


// Le jeu tué (SIGKILL) à chacun des appels système de ses trois moments de sauvegarde, du
// verrou pris au verrou rendu, puis repris : la reprise voit toujours un état entier, celui
// d'avant le moment ou celui d'après, jamais un mélange ; et elle ne laisse aucun journal.
TEST(TueAChaqueAppel, LaRepriseVoitLAncienEnsembleOuLeNouveau) {
    if (!strace_present()) GTEST_SKIP() << "strace est introuvable (Debian : apt-get install strace)";
    const fs::path dossier = dossier_neuf();
    // lancer_jeu, pour la reprise, écrit son entrée à « entree ».
    const fs::path entree = dossier.parent_path() / "entree_partie";
    ecrire_fichier(entree, PARTIE_COURTE);
    const auto etats = etats_de_la_partie_courte(dossier);
    // Les appels de la partie entière ; « when= » compte chaque appel système à part.
    const fs::path trace = dossier.parent_path() / "trace";
    ASSERT_EQ(0, std::system(sous_strace(dossier, "-o '" + trace.string() + "'", entree).c_str()));
    std::vector<std::string> appels;
    std::istringstream lignes(lire_fichier(trace));
    for (std::string ligne; std::getline(lignes, ligne);) {
        if (ligne.compare(0, 3, "---") != 0 && ligne.compare(0, 3, "+++") != 0) appels.push_back(ligne);
    }
    std::size_t premier = appels.size();
    std::size_t dernier = 0;
    for (std::size_t i = 0; i < appels.size(); ++i) {
        if (appels[i].find("\"bataille-navale.verrou\"") != std::string::npos) premier = std::min(premier, i);
        if (appels[i].find("rt_sigprocmask(SIG_SETMASK") != std::string::npos) dernier = i + 2;
    }
    ASSERT_LT(premier, dernier);

    std::map<std::string, int> comptes;
    std::vector<std::pair<std::string, int>> numeros;  // le nom de chaque appel et son rang parmi ceux du même nom
    for (const std::string& appel : appels) {
        const std::string nom = appel.substr(0, appel.find('('));
        numeros.emplace_back(nom, ++comptes[nom]);
    }

    std::set<std::size_t> vus;
    int journaux = 0;
    for (std::size_t n = premier; n <= dernier; ++n) {
        for (const fs::directory_entry& f : fs::directory_iterator(dossier)) fs::remove_all(f.path());
        std::system(sous_strace(dossier, "-o /dev/null -e inject=" + numeros[n].first + ":signal=KILL:when=" +
                                             std::to_string(numeros[n].second), entree).c_str());
        SCOPED_TRACE("tué à l'appel " + std::to_string(n + 1) + " : " + appels[n]);
        journaux += fs::exists(dossier / "bataille-navale.journal") ? 1 : 0;
        reprendre(dossier);
        EXPECT_FALSE(fs::exists(dossier / "bataille-navale.journal")) << "la reprise n'a pas fini le journal";
        const auto trouve = std::find(etats.begin(), etats.end(), six_fichiers(dossier));
        EXPECT_NE(etats.end(), trouve) << "après la reprise, les six fichiers ne sont aucun état entier";
        if (trouve != etats.end()) vus.insert(static_cast<std::size_t>(trouve - etats.begin()));
    }
    std::printf("%zu arrêts, %d avec un journal engagé à finir ; %zu états entiers vus sur %zu\n",
                dernier - premier + 1, journaux, vus.size(), etats.size());
    EXPECT_EQ(etats.size(), vus.size()) << "les arrêts n'ont pas couvert chaque moment";
    EXPECT_GT(journaux, 0);
}


// Un dossier où le jeu peut écrire mais pas lire (0300) : le verrou se prend, chaque
// moment s'enregistre entier et rien n'est dit de faux (rien n'est dit du tout).
TEST(DossierIllisible, LaPartieSEnregistreSansRienDireDeFaux) {
    if (geteuid() != 0) GTEST_SKIP() << "il faut root pour jouer en nobody";
    const fs::path dossier = dossier_neuf();
    const auto etats = etats_de_la_partie_courte(dossier);
    lancement l{dossier, dossier.parent_path() / "entree", {}, dossier.parent_path() / "erreurs", true};
    ecrire_fichier(l.entree, PARTIE_COURTE);
    l.jeu = ouvrir_a_nobody(dossier);
    ASSERT_EQ(0, chown(dossier.c_str(), UID_NOBODY, GID_NOBODY));
    ASSERT_EQ(0, chmod(dossier.c_str(), 0300));
    const std::optional<int> etat = attendre(demarrer(l), std::chrono::seconds(60));
    chmod(dossier.c_str(), 0755);
    ASSERT_TRUE(etat && WIFEXITED(*etat));
    if (WEXITSTATUS(*etat) == 126) GTEST_SKIP() << "le jeu n'a pas pu être lancé en utilisateur nobody";
    EXPECT_EQ(0, WEXITSTATUS(*etat));
    EXPECT_EQ("", lire_fichier(l.erreurs));
    EXPECT_EQ(etats.back(), six_fichiers(dossier));
    EXPECT_TRUE(fs::is_regular_file(dossier / "bataille-navale.verrou"));
    EXPECT_FALSE(fs::exists(dossier / "bataille-navale.journal"));
}

// Un fichier gardé à 0600 n'est jamais lisible d'un autre utilisateur, même un instant :
// pendant toute une longue partie, nobody essaie sans cesse d'ouvrir chaque fichier du dossier.
TEST(DroitsDesFichiers, UnFichierA0600NEstJamaisLisibleDUnAutre) {
    if (geteuid() != 0) GTEST_SKIP() << "il faut root pour essayer en nobody";
    const fs::path dossier = dossier_neuf();
    ouvrir_a_nobody(dossier);
    for (const char* nom : SIX) {
        ecrire_fichier(dossier / nom, std::string(64, '-'));
        ASSERT_EQ(0, chmod((dossier / nom).c_str(), 0600));
    }
    std::string entree = "0\nAna\nBea\n0\n1 1\n1 2\n2 1\n2 2\n2 3\n3 1\n3 2\n3 3\n3 4\n"
                         "8 8\n8 7\n7 8\n7 7\n7 6\n6 8\n6 7\n6 6\n6 5\n";
    for (int k = 0; k < 64; ++k) entree += std::to_string(k / 8 + 1) + " " + std::to_string(k % 8 + 1) + "\n" +
                                           std::to_string(8 - k / 8) + " " + std::to_string(8 - k % 8) + "\n";
    entree += "99 1\n";
    int tube[2];
    ASSERT_EQ(0, pipe(tube));
    const pid_t guetteur = fork();
    if (guetteur == 0) {
        close(tube[0]);
        if (chdir(dossier.c_str()) != 0 || setgid(GID_NOBODY) != 0 || setuid(UID_NOBODY) != 0) _exit(126);
        const char* noms[] = {"grille_j1.txt", "grille_j2.txt", "grille_j1_tirs.txt", "grille_j2_tirs.txt", "tc1.txt", "tc2.txt",
                              "grille_j1.txt.tmp", "grille_j2.txt.tmp", "grille_j1_tirs.txt.tmp", "grille_j2_tirs.txt.tmp",
                              "tc1.txt.tmp", "tc2.txt.tmp", "bataille-navale.journal", "bataille-navale.journal.tmp",
                              "bataille-navale.verrou"};
        for (;;) {
            for (const char* nom : noms) {
                const int fd = open(nom, O_RDONLY | O_NONBLOCK);
                if (fd >= 0) {
                    close(fd);
                    if (write(tube[1], nom, std::strlen(nom)) < 0 || write(tube[1], "\n", 1) < 0) _exit(1);
                }
            }
        }
    }
    close(tube[1]);
    const mode_t masque = umask(022);
    const resultat r = lancer_jeu(dossier, entree);
    umask(masque);
    kill(guetteur, SIGKILL);
    waitpid(guetteur, nullptr, 0);
    std::string lus;
    char tampon[4096];
    for (ssize_t n = 0; (n = read(tube[0], tampon, sizeof tampon)) > 0;) lus.append(tampon, static_cast<std::size_t>(n));
    close(tube[0]);
    EXPECT_EQ(0, r.code);
    EXPECT_EQ("", r.erreurs);
    EXPECT_EQ("", lus) << "ouverts par un autre utilisateur";
    for (const char* nom : SIX) {
        struct stat s = {};
        ASSERT_EQ(0, stat((dossier / nom).c_str(), &s));
        EXPECT_EQ(0600U, s.st_mode & 07777U) << nom;
    }
}

// Une limite de taille de fichier (ulimit -f 0, ou quelques octets : une écriture courte
// puis refusée) : chaque moment est signalé comme un disque plein, le jeu n'en meurt pas,
// et rien d'incomplet n'est jamais pris pour enregistré.
class LimiteDeTaille : public ::testing::TestWithParam<rlim_t> {};

TEST_P(LimiteDeTaille, ChaqueMomentEstSignaleEtLaPartieContinue) {
    const fs::path dossier = dossier_neuf();
    // Les temporaires qu'un moment tué a laissés : le premier moment abandonné les retire.
    for (const char* nom : SIX) ecrire_fichier(dossier / (std::string(nom) + ".tmp"), "d'un moment tu\xC3\xA9");
    // La sortie et les erreurs par des tubes nommés : la limite ne vaut que pour les fichiers ordinaires.
    const lancement l{dossier, dossier.parent_path() / "entree", dossier.parent_path() / "sortie",
                      dossier.parent_path() / "erreurs"};
    ecrire_fichier(l.entree, PARTIE_COURTE);
    fs::remove(l.sortie);
    fs::remove(l.erreurs);
    ASSERT_EQ(0, mkfifo(l.sortie.c_str(), 0600));
    ASSERT_EQ(0, mkfifo(l.erreurs.c_str(), 0600));
    const int sortie = open(l.sortie.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int erreurs = open(l.erreurs.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_TRUE(sortie >= 0 && erreurs >= 0);
    struct rlimit avant = {};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &avant));
    struct rlimit limite = avant;
    limite.rlim_cur = GetParam();
    // Le temps du fork seulement : le fils hérite de la limite, le test non.
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limite));
    const pid_t pid = demarrer(l);
    setrlimit(RLIMIT_FSIZE, &avant);
    const std::optional<int> etat = attendre(pid, std::chrono::seconds(60));
    // Ce que les tubes tiennent (la partie courte écrit bien moins que leur capacité).
    const auto vider = [](int fd) {
        std::string lu;
        char tampon[4096];
        for (ssize_t n = 0; (n = read(fd, tampon, sizeof tampon)) > 0;) lu.append(tampon, static_cast<std::size_t>(n));
        close(fd);
        return lu;
    };
    const std::string ecran = vider(sortie);
    const std::string lignes = vider(erreurs);
    ASSERT_TRUE(etat.has_value());
    ASSERT_TRUE(WIFEXITED(*etat)) << "tué par le signal " << WTERMSIG(*etat);
    EXPECT_EQ(0, WEXITSTATUS(*etat));
    EXPECT_TRUE(finit_par_l_arret(ecran));
    std::string attendu;
    for (int moment = 0; moment < 3; ++moment) {
        attendu += "bataille-navale: impossible d'enregistrer bataille-navale.journal : File too large\n"
                   "bataille-navale: \xC3\xA9" "change non enregistr\xC3\xA9, la sauvegarde reste celle de "
                   "l'\xC3\xA9" "change pr\xC3\xA9" "c\xC3\xA9" "dent\n";
    }
    EXPECT_TRUE(memes_octets(attendu, lignes));
    EXPECT_TRUE(six_fichiers(dossier).empty());
    for (const fs::directory_entry& f : fs::directory_iterator(dossier)) {
        EXPECT_EQ("bataille-navale.verrou", f.path().filename().string()) << "resté dans le dossier";
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, LimiteDeTaille, ::testing::Values(rlim_t{0}, rlim_t{10}),
                         [](const ::testing::TestParamInfo<rlim_t>& info) {
                             return info.param == 0 ? std::string("zeroOctet") : "ecritureCourte" + std::to_string(info.param);
                         });

// Une écriture d'un fichier de sauvegarde interrompue par un signal (EINTR, injecté par
// strace) est reprise, non prise pour un échec : la partie s'enregistre entière, sans rien dire.
TEST(EcritureInterrompue, EstRepriseEtLaSauvegardeEstEntiere) {
    if (!strace_present()) GTEST_SKIP() << "strace est introuvable (Debian : apt-get install strace)";
    const fs::path dossier = dossier_neuf();
    const fs::path entree = dossier.parent_path() / "entree_partie";
    ecrire_fichier(entree, PARTIE_COURTE);
    const fs::path trace = dossier.parent_path() / "trace";
    ASSERT_EQ(0, std::system(sous_strace(dossier, "-o '" + trace.string() + "' -e trace=write", entree).c_str()));
    const std::map<std::string, std::string> reference = six_fichiers(dossier);
    // Les écritures d'un journal et celles d'un fichier de la sauvegarde, ni sortie ni erreurs.
    std::vector<std::size_t> choisies;
    std::istringstream lignes(lire_fichier(trace));
    std::size_t numero = 0;
    bool journal = false;
    bool fichier = false;
    for (std::string ligne; std::getline(lignes, ligne);) {
        if (ligne.compare(0, 6, "write(") != 0) continue;
        ++numero;
        if (ligne.compare(0, 8, "write(1,") == 0 || ligne.compare(0, 8, "write(2,") == 0) continue;
        const bool du_journal = ligne.find("\"bataille-navale journal 1") != std::string::npos;
        if (du_journal ? !journal : !fichier) choisies.push_back(numero);
        (du_journal ? journal : fichier) = true;
    }
    ASSERT_EQ(2U, choisies.size());
    for (const std::size_t n : choisies) {
        SCOPED_TRACE("écriture " + std::to_string(n) + " interrompue");
        for (const fs::directory_entry& f : fs::directory_iterator(dossier)) fs::remove_all(f.path());
        ASSERT_EQ(0, std::system(sous_strace(dossier, "-o /dev/null -e trace=write -e inject=write:error=EINTR:when=" +
                                                          std::to_string(n), entree).c_str()));
        EXPECT_EQ("", lire_fichier(dossier.parent_path() / "erreurs"));
        EXPECT_EQ(reference, six_fichiers(dossier));
    }
}

// Une reprise attend le verrou du dossier qu'une autre partie tient pour enregistrer, puis
// lit ce que cette partie a écrit : jamais des fichiers relus au milieu d'un moment.
TEST(RepriseSousVerrou, AttendLaPartieQuiEnregistre) {
    const fs::path dossier = dossier_neuf();
    const auto etats = etats_de_la_partie_courte(dossier);
    for (const auto& [nom, contenu] : etats[2]) ecrire_fichier(dossier / nom, contenu);
    // Sans passer au jeu : il tiendrait lui-même le verrou qu'il attend.
    const int verrou = open((dossier / "bataille-navale.verrou").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(verrou, 0);
    ASSERT_EQ(0, flock(verrou, LOCK_EX));
    const lancement l{dossier, dossier.parent_path() / "entree", dossier.parent_path() / "sortie", {}};
    ecrire_fichier(l.entree, "0\nAna\nBea\n1\n");
    const pid_t pid = demarrer(l);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int etat = 0;
    EXPECT_EQ(0, waitpid(pid, &etat, WNOHANG)) << "la reprise n'a pas attendu le verrou";
    // L'autre partie finit son moment : le second échange.
    for (const auto& [nom, contenu] : etats[3]) ecrire_fichier(dossier / nom, contenu);
    close(verrou);
    ASSERT_TRUE(attendre(pid, std::chrono::seconds(30)).has_value());
    const std::string sortie = lire_fichier(l.sortie);
    EXPECT_NE(std::string::npos, sortie.find(affichage(etats[3].at("grille_j2_tirs.txt")) +
                                             "Appuyez sur une touche pour continuer...\n" + etats[3].at("tc1.txt") + "\n" +
                                             etats[3].at("tc2.txt") + "\n"));
}

}  // namespace
