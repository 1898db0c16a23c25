// Ce que l'enregistrement garantit face à un dossier hostile ou partagé : rien n'écrit à
// travers un lien ni ne se bloque sur un tube, deux parties d'un même dossier ne mêlent
// jamais leurs fichiers, les droits d'un fichier remplacé restent les siens, et (trace
// des appels système) chaque fichier est poussé sur le disque avant d'être renommé.
#include "lancement.h"
#include "processus.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const char* const SIX[] = {"grille_j1.txt",      "grille_j2.txt", "grille_j1_tirs.txt",
                           "grille_j2_tirs.txt", "tc1.txt",       "tc2.txt"};

// Deux joueurs, deux échanges (un coup au but chacun au premier), puis l'arrêt.
const std::string PARTIE_COURTE =
    "0\nAna\nBea\n0\n"
    "1 1\n1 2\n2 1\n2 2\n2 3\n3 1\n3 2\n3 3\n3 4\n"
    "8 8\n8 7\n7 8\n7 7\n7 6\n6 8\n6 7\n6 6\n6 5\n"
    "8 8\n1 1\n5 5\n5 5\n99 1\n";

std::map<std::string, std::string> six_fichiers(const fs::path& dossier) {
    std::map<std::string, std::string> fichiers;
    for (const char* nom : SIX) {
        if (fs::is_regular_file(fs::symlink_status(dossier / nom))) fichiers[nom] = lire_fichier(dossier / nom);
    }
    return fichiers;
}

// Un dossier vide de plus à côté de celui du test (dossier_neuf() rend toujours le même).
fs::path dossier_a_cote(const fs::path& dossier, const std::string& nom) {
    const fs::path autre = dossier.parent_path() / nom;
    fs::remove_all(autre);
    fs::create_directories(autre / "jeu");
    return autre / "jeu";
}

// La partie courte jouée dans un dossier propre : ce que les six fichiers doivent être.
std::map<std::string, std::string> sauvegarde_de_reference(const fs::path& dossier) {
    const fs::path propre = dossier_a_cote(dossier, "reference");
    lancer_jeu(propre, PARTIE_COURTE);
    return six_fichiers(propre);
}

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
            fs::remove_all(seule);
        }
    }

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

// Ce que seule une trace des appels système montre : chaque temporaire écrit dans un
// fichier neuf, poussé sur le disque et fermé avant tout renommage de son enregistrement ;
// tous ceux d'un enregistrement prêts avant le premier renommage ; puis le dossier poussé
// sur le disque après le dernier.
TEST(TraceDesAppels, ToutEstPousseSurLeDisqueAvantLesRenommages) {
    if (std::system("command -v strace > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace est introuvable (Debian : apt-get install strace)";
    const fs::path dossier = dossier_neuf();
    const fs::path trace = dossier.parent_path() / "trace";
    ecrire_fichier(dossier.parent_path() / "entree", PARTIE_COURTE);
    // Sous les sanitizers, LeakSanitizer refuse de tourner sous ptrace : il est écarté ici.
    const std::string commande = "cd '" + dossier.string() + "' && LSAN_OPTIONS=detect_leaks=0 strace -f -qq -o '" + trace.string() +
                                 "' -e trace=openat,open,creat,write,fsync,fdatasync,fcntl,close,rename,renameat,renameat2 '" +
                                 chemin_du_jeu().string() + "' < ../entree > /dev/null";
    ASSERT_EQ(0, std::system(commande.c_str()));
    EXPECT_EQ(sauvegarde_de_reference(dossier), six_fichiers(dossier));

    std::map<std::string, std::string> ouverts;  // descripteur -> fichier
    std::set<std::string> dossiers_ouverts;       // descripteurs du dossier courant
    std::map<std::string, int> temporaires;       // temporaire -> 0 ouvert, 1 poussé, 2 fermé après poussée
    std::set<std::string> prets_au_premier;       // les temporaires prêts au premier renommage d'un enregistrement
    std::vector<std::string> renommes;            // l'enregistrement en cours
    bool dossier_pousse = true;
    int enregistrements = 0;
    std::istringstream lignes(lire_fichier(trace));
    for (std::string ligne; std::getline(lignes, ligne);) {
        const appel_trace a = decouper(ligne);
        if ((a.nom == "openat" || a.nom == "open") && !a.chaines.empty() && a.resultat != "-1") {
            const std::string& nom = a.chaines[0];
            if (nom == "." && a.drapeaux.find("O_DIRECTORY") != std::string::npos) dossiers_ouverts.insert(a.resultat);
            if (finit_par_tmp(nom)) {
                EXPECT_NE(std::string::npos, a.drapeaux.find("O_EXCL")) << ligne;
                EXPECT_NE(std::string::npos, a.drapeaux.find("O_NOFOLLOW")) << ligne;
                ouverts[a.resultat] = nom;
                temporaires[nom] = 0;
            }
        } else if ((a.nom == "fsync" || a.nom == "fdatasync" ||
                    (a.nom == "fcntl" && ligne.find("F_FULLFSYNC") != std::string::npos)) &&
                   a.resultat == "0") {
            if (ouverts.count(a.premier) != 0) temporaires[ouverts[a.premier]] = 1;
            if (dossiers_ouverts.count(a.premier) != 0 && !renommes.empty()) {
                dossier_pousse = true;
                renommes.clear();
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
            if (renommes.empty()) {
                EXPECT_TRUE(dossier_pousse) << "le dossier n'a pas été poussé sur le disque après l'enregistrement précédent";
                dossier_pousse = false;
                ++enregistrements;
                prets_au_premier.clear();
                for (const auto& [nom, etat] : temporaires) {
                    if (etat == 2) prets_au_premier.insert(nom);
                }
            }
            EXPECT_EQ(1U, prets_au_premier.count(de)) << de << " renommé sans avoir été écrit, poussé sur le disque "
                                                         "et fermé avant le premier renommage de son enregistrement";
            temporaires.erase(de);
            renommes.push_back(de);
        }
    }
    EXPECT_TRUE(dossier_pousse) << "le dossier n'a pas été poussé sur le disque après le dernier enregistrement";
    // La nouvelle partie, puis les deux échanges.
    EXPECT_EQ(3, enregistrements);
}

}  // namespace
