// Ce qu'un dossier, des fichiers, des utilisateurs et des signaux hostiles font au jeu :
// un fichier illisible (erreur d'entrée-sortie, droits d'un autre), un lien à un nom de la
// sauvegarde, le fichier de verrou d'un autre utilisateur, un Ctrl-Z pendant un moment, une
// écriture qui n'avance pas, un dossier qui ne se synchronise pas, des octets de commande du
// terminal dans une grille, des journaux qui ne sont pas ceux du jeu.
#include "lancement.h"
#include "partie_courte.h"
#include "processus.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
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

const char* const JOURNAL = "bataille-navale.journal";
const char* const VERROU = "bataille-navale.verrou";
const std::string REPRISE = "0\nAna\nBea\n1\n";
const std::string ABSENTE = "\n\n            SAUVEGARDE ABSENTE OU INCOMPLETE. NOUVELLE PARTIE.\n";
const std::string ABANDON = "bataille-navale: \xC3\xA9" "change non enregistr\xC3\xA9, la sauvegarde reste celle de "
                            "l'\xC3\xA9" "change pr\xC3\xA9" "c\xC3\xA9" "dent\n";
const std::string NON_VERROUILLE = "bataille-navale: dossier non verrouill\xC3\xA9 (bataille-navale.verrou : ";
const std::string NON_VERROUILLE_FIN = ") : une autre partie lanc\xC3\xA9" "e dans ce dossier pourrait m\xC3\xAA"
                                       "ler ses fichiers \xC3\xA0 ceux-ci\n";

bool root() { return geteuid() == 0; }

// Un journal engagé qui tient ces contenus, dans l'ordre et sous les noms donnés.
std::string journal_de(const std::vector<std::pair<std::string, std::string>>& fichiers) {
    std::string j = "bataille-navale journal 1\n";
    for (const auto& [nom, contenu] : fichiers) j += nom + " " + std::to_string(contenu.size()) + "\n" + contenu + "\n";
    return j + "fin\n";
}

std::vector<std::pair<std::string, std::string>> dans_l_ordre(const ensemble& e) {
    std::vector<std::pair<std::string, std::string>> f;
    for (const char* nom : SIX) f.emplace_back(nom, e.at(nom));
    return f;
}

void poser(const fs::path& dossier, const ensemble& e) {
    for (const auto& [nom, contenu] : e) ecrire_fichier(dossier / nom, contenu);
}

// Tout ce que le dossier tient, sauf le fichier de verrou : nom, genre et contenu.
ensemble tout_le_dossier(const fs::path& dossier) {
    ensemble e;
    for (const fs::directory_entry& f : fs::directory_iterator(dossier)) {
        const std::string nom = f.path().filename().string();
        if (nom == VERROU) continue;
        if (f.is_symlink()) {
            e[nom] = "lien vers " + fs::read_symlink(f.path()).string();
        } else {
            struct stat s = {};
            stat(f.path().c_str(), &s);
            e[nom] = std::to_string(s.st_uid) + " " + std::to_string(s.st_mode & 07777U) + " " +
                     (root() || access(f.path().c_str(), R_OK) == 0 ? lire_fichier(f.path()) : "?");
        }
    }
    return e;
}

// Les scores et la dernière grille de tirs d'une reprise, tels qu'elle les montre.
std::string fin_de_reprise(const ensemble& e) {
    return affichage(e.at("grille_j2_tirs.txt")) + "Appuyez sur une touche pour continuer...\n" + e.at("tc1.txt") + "\n" +
           e.at("tc2.txt") + "\n";
}

// Le jeu sous strace, dans dossier, entree sur son entrée ; sorties relevées à côté.
resultat jouer_sous_strace(const fs::path& dossier, const std::string& options, const std::string& entree) {
    const fs::path base = dossier.parent_path();
    ecrire_fichier(base / "entree_strace", entree);
    const std::string commande = "cd '" + dossier.string() + "' && LSAN_OPTIONS=detect_leaks=0 timeout -s KILL 60 strace -qq " +
                                 options + " '" + chemin_du_jeu().string() + "' < ../entree_strace > ../sortie_strace 2> ../erreurs_strace";
    const int etat = std::system(commande.c_str());
    return {WIFEXITED(etat) ? WEXITSTATUS(etat) : -1, lire_fichier(base / "sortie_strace"), lire_fichier(base / "erreurs_strace")};
}

std::vector<std::string> lignes_de(const std::string& texte) {
    std::vector<std::string> lignes;
    std::istringstream flux(texte);
    for (std::string ligne; std::getline(flux, ligne);) lignes.push_back(ligne);
    return lignes;
}

// Le fichier d'un appel tracé avec -y : « read(3</chemin/du/fichier>, ... ».
std::string fichier_de(const std::string& ligne) {
    const std::size_t debut = ligne.find('<');
    const std::size_t fin = ligne.find('>', debut);
    return debut == std::string::npos || fin == std::string::npos ? "" : ligne.substr(debut + 1, fin - debut - 1);
}

bool appel(const std::string& ligne, const std::string& nom) { return ligne.compare(0, nom.size() + 1, nom + "(") == 0; }

// Choisit, dans la trace d'un premier passage, l'appel où injecter : son rang parmi les
// appels du même nom (à partir de 1), ou rien.
using choix = std::function<std::optional<std::size_t>(const std::vector<std::string>& lignes)>;

// Le rang-ième appel nom sur le fichier du dossier appelé fichier.
choix sur_le_fichier(const std::string& nom, const std::string& fichier, std::size_t rang) {
    return [=](const std::vector<std::string>& lignes) -> std::optional<std::size_t> {
        std::size_t n = 0;
        std::size_t vus = 0;
        for (const std::string& l : lignes) {
            if (!appel(l, nom)) continue;
            ++n;
            if (fs::path(fichier_de(l)).filename() == fichier && ++vus == rang) return n;
        }
        return std::nullopt;
    };
}

struct injection_faite {
    resultat r;
    std::string ligne;  // l'appel qui a reçu l'injection
};

// Prépare le dossier, trace un premier passage, prépare de nouveau et rejoue en injectant
// « nom:quoi:when=rang » sur l'appel choisi. Le rang d'un appel peut varier d'un passage à
// l'autre (les lectures du chargeur, des sanitizers) : l'injection est vérifiée dans la trace
// et refaite au besoin. Rien si aucun appel ne convient.
std::optional<injection_faite> injecter(const fs::path& dossier, const std::function<void()>& preparer,
                                        const std::string& entree, const std::string& nom, const std::string& quoi,
                                        const choix& choisir, const std::string& aussi_traces = "") {
    const std::string traces = " -e trace=" + nom + aussi_traces;
    const fs::path trace = dossier.parent_path() / "trace";
    for (int essai = 0; essai < 5; ++essai) {
        for (const fs::directory_entry& f : fs::directory_iterator(dossier)) fs::remove_all(f.path());
        preparer();
        jouer_sous_strace(dossier, "-y -o '" + trace.string() + "'" + traces, entree);
        const std::optional<std::size_t> rang = choisir(lignes_de(lire_fichier(trace)));
        if (!rang) return std::nullopt;
        for (const fs::directory_entry& f : fs::directory_iterator(dossier)) fs::remove_all(f.path());
        preparer();
        injection_faite faite;
        faite.r = jouer_sous_strace(dossier, "-y -o '" + trace.string() + "'" + traces + " -e inject=" + nom + ":" +
                                                 quoi + ":when=" + std::to_string(*rang), entree);
        std::size_t n = 0;
        for (const std::string& l : lignes_de(lire_fichier(trace))) {
            if (appel(l, nom) && ++n == *rang) faite.ligne = l;
        }
        // Le même appel, sur le même fichier, que dans le premier passage.
        if (faite.ligne.find("(INJECTED)") != std::string::npos && choisir(lignes_de(lire_fichier(trace))) == rang) {
            return faite;
        }
    }
    ADD_FAILURE() << "l'injection ne tombe jamais sur l'appel choisi";
    return std::nullopt;
}

// Les états de la partie courte, relevés une fois pour toute la suite.
const std::vector<ensemble>& etats() {
    static const std::vector<ensemble> e = [] {
        const dossier_du_processus d("bataille-navale-etats-");
        fs::create_directories(d.chemin / "jeu");
        return etats_de_la_partie_courte(d.chemin / "jeu");
    }();
    return e;
}

// ---------------------------------------------------------------------------------------
// Un fichier de la sauvegarde, ou le journal, qui est là mais ne se lit pas entier : la
// reprise ne change rien au dossier, le dit, et commence une nouvelle partie. Un journal
// illisible n'est jamais pris pour déchiré (retiré) ni passé pour reprendre les six fichiers
// d'à côté, qui mêlent peut-être deux échanges.
struct cas_illisible {
    const char* nom;
    const char* fichier;
    bool autre_utilisateur;  // sinon une erreur d'entrée-sortie à chacune de ses lectures
};

void PrintTo(const cas_illisible& c, std::ostream* sortie) { *sortie << c.nom; }

class FichierIllisible : public ::testing::TestWithParam<cas_illisible> {};

TEST_P(FichierIllisible, LaRepriseNeChangeRienLeDitEtCommenceUneNouvellePartie) {
    const cas_illisible& c = GetParam();
    const fs::path dossier = dossier_neuf();
    // Le journal du second échange, engagé, à côté des six fichiers du premier.
    const auto preparer = [&] {
        poser(dossier, etats()[2]);
        if (std::string(c.fichier) == JOURNAL) ecrire_fichier(dossier / JOURNAL, journal_de(dans_l_ordre(etats()[3])));
    };
    const auto verifier = [&](const resultat& r, const ensemble& avant, const std::string& raison) {
        EXPECT_EQ(0, r.code);
        EXPECT_EQ("bataille-navale: impossible de lire " + std::string(c.fichier) + " : " + raison + "\n", r.erreurs);
        EXPECT_NE(std::string::npos, r.sortie.find(ABSENTE)) << lisible(r.sortie);
        EXPECT_EQ(avant, tout_le_dossier(dossier)) << "la reprise a changé le dossier";
    };
    if (c.autre_utilisateur) {
        if (!root()) GTEST_SKIP() << "il faut root pour jouer en nobody";
        lancement l{dossier, dossier.parent_path() / "entree", dossier.parent_path() / "sortie",
                    dossier.parent_path() / "erreurs", true};
        l.jeu = ouvrir_a_nobody(dossier);
        ecrire_fichier(l.entree, REPRISE);
        preparer();
        ASSERT_EQ(0, chown(dossier.c_str(), UID_NOBODY, GID_NOBODY));
        for (const fs::directory_entry& f : fs::directory_iterator(dossier)) {
            if (f.path().filename() != c.fichier) {
                ASSERT_EQ(0, chown(f.path().c_str(), UID_NOBODY, GID_NOBODY));
            }
        }
        ASSERT_EQ(0, chmod((dossier / c.fichier).c_str(), 0600));
        const ensemble avant = tout_le_dossier(dossier);
        const std::optional<int> etat = attendre(demarrer(l), std::chrono::seconds(30));
        ASSERT_TRUE(etat && WIFEXITED(*etat)) << "le jeu se bloque ou meurt";
        if (WEXITSTATUS(*etat) == 126) GTEST_SKIP() << "le jeu n'a pas pu être lancé en utilisateur nobody";
        verifier({WEXITSTATUS(*etat), lire_fichier(l.sortie), lire_fichier(l.erreurs)}, avant, std::strerror(EACCES));
        return;
    }
    if (!strace_present()) GTEST_SKIP() << "strace est introuvable (Debian : apt-get install strace)";
    // Chaque lecture du fichier, l'une après l'autre, échoue.
    int lectures = 0;
    for (std::size_t rang = 1;; ++rang) {
        const std::optional<injection_faite> faite =
            injecter(dossier, preparer, REPRISE, "read", "error=EIO", sur_le_fichier("read", c.fichier, rang));
        if (!faite) break;
        ++lectures;
        SCOPED_TRACE("lecture en erreur : " + faite->ligne);
        ensemble avant;
        {
            const fs::path propre = dossier_a_cote(dossier, "avant");
            poser(propre, etats()[2]);
            if (std::string(c.fichier) == JOURNAL) ecrire_fichier(propre / JOURNAL, journal_de(dans_l_ordre(etats()[3])));
            avant = tout_le_dossier(propre);
        }
        verifier(faite->r, avant, std::strerror(EIO));
    }
    EXPECT_GT(lectures, 0) << c.fichier << " n'est jamais lu";
}

INSTANTIATE_TEST_SUITE_P(Cas, FichierIllisible,
                         ::testing::Values(cas_illisible{"journalEnErreur", JOURNAL, false},
                                           cas_illisible{"grilleEnErreur", "grille_j1_tirs.txt", false},
                                           cas_illisible{"scoreEnErreur", "tc2.txt", false},
                                           cas_illisible{"journalDUnAutre", JOURNAL, true},
                                           cas_illisible{"flotteDUnAutre", "grille_j2.txt", true},
                                           cas_illisible{"scoreDUnAutre", "tc1.txt", true}),
                         [](const ::testing::TestParamInfo<cas_illisible>& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------------------------------
// Un lien à l'un des six noms ou au journal, vers un fichier que seul son propriétaire peut
// lire : il compte comme absent ; ses octets ne sont ni montrés ni recopiés.
class LienAUnNom : public ::testing::TestWithParam<const char*> {};

TEST_P(LienAUnNom, CompteCommeAbsentEtNEstJamaisLu) {
    const std::string nom = GetParam();
    const fs::path dossier = dossier_neuf();
    const fs::path secret = dossier.parent_path() / "secret";
    ensemble cache = etats()[3];
    for (auto& [n, contenu] : cache) contenu = n.compare(0, 2, "tc") == 0 ? "424242" : std::string(64, 'S');
    ecrire_fichier(secret, nom == JOURNAL ? journal_de(dans_l_ordre(cache)) : cache.at(nom));
    ASSERT_EQ(0, chmod(secret.c_str(), 0600));
    const std::string intact = lire_fichier(secret);
    poser(dossier, etats()[2]);
    fs::remove(dossier / nom);
    fs::create_symlink(secret, dossier / nom);

    const resultat r = lancer_jeu(dossier, REPRISE);
    EXPECT_EQ(0, r.code);
    EXPECT_EQ(std::string::npos, r.sortie.find(affichage(std::string(64, 'S')))) << "une grille lue à travers le lien";
    EXPECT_EQ(std::string::npos, r.sortie.find("424242")) << "un score lu à travers le lien";
    if (nom == JOURNAL) {
        // Sans journal, les six fichiers d'à côté.
        EXPECT_NE(std::string::npos, r.sortie.find(fin_de_reprise(etats()[2]))) << lisible(r.sortie);
    } else {
        EXPECT_NE(std::string::npos, r.sortie.find(ABSENTE)) << lisible(r.sortie);
    }
    EXPECT_EQ(intact, lire_fichier(secret));
    for (const fs::directory_entry& f : fs::directory_iterator(dossier)) {
        if (f.is_symlink() || !f.is_regular_file()) continue;
        const std::string contenu = lire_fichier(f.path());
        EXPECT_EQ(std::string::npos, contenu.find("SSSSSSSS")) << f.path().filename() << " recopie le fichier lié";
        EXPECT_EQ(std::string::npos, contenu.find("424242")) << f.path().filename() << " recopie le fichier lié";
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, LienAUnNom,
                         ::testing::Values("grille_j1.txt", "grille_j2.txt", "grille_j1_tirs.txt", "grille_j2_tirs.txt",
                                           "tc1.txt", "tc2.txt", "bataille-navale.journal"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string n = info.param;
                             for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

// ---------------------------------------------------------------------------------------
// Un fichier de verrou que le jeu ne doit pas prendre : celui d'un autre utilisateur (tenu
// par lui ou non), un qu'il ne peut pas ouvrir, un lien. La partie n'attend jamais, va
// jusqu'à l'arrêt en enregistrant chaque moment, et le dit une fois ; le fichier de verrou
// reste tel qu'il était, et rien n'est créé hors du dossier.
struct cas_verrou {
    const char* nom;
    std::function<void(const fs::path& dossier, const fs::path& dehors)> poser;
    bool tenu;            // le test le tient pendant la partie
    bool en_nobody;       // le jeu joué en nobody, le dossier à nobody
};

void PrintTo(const cas_verrou& c, std::ostream* sortie) { *sortie << c.nom; }

class VerrouQuiNeSertPas : public ::testing::TestWithParam<cas_verrou> {};

TEST_P(VerrouQuiNeSertPas, LaPartieNAttendPasEtLeDitUneFois) {
    const cas_verrou& c = GetParam();
    if (!root()) GTEST_SKIP() << "il faut root pour poser le fichier d'un autre utilisateur";
    const fs::path dossier = dossier_neuf();
    const ensemble reference = etats().back();
    const fs::path dehors = dossier.parent_path() / "dehors";
    lancement l{dossier, dossier.parent_path() / "entree", {}, dossier.parent_path() / "erreurs", c.en_nobody};
    ecrire_fichier(l.entree, PARTIE_COURTE);
    if (c.en_nobody) {
        l.jeu = ouvrir_a_nobody(dossier);
        ASSERT_EQ(0, chown(dossier.c_str(), UID_NOBODY, GID_NOBODY));
    }
    c.poser(dossier, dehors);
    struct stat avant = {};
    ASSERT_EQ(0, lstat((dossier / VERROU).c_str(), &avant));
    int tenu = -1;
    if (c.tenu) {
        tenu = open((dossier / VERROU).c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(tenu, 0);
        ASSERT_EQ(0, flock(tenu, LOCK_EX));
    }
    const std::optional<int> etat = attendre(demarrer(l), std::chrono::seconds(20));
    if (tenu >= 0) close(tenu);
    ASSERT_TRUE(etat.has_value()) << "la partie attend le verrou d'un autre";
    ASSERT_TRUE(WIFEXITED(*etat));
    if (WEXITSTATUS(*etat) == 126) GTEST_SKIP() << "le jeu n'a pas pu être lancé en utilisateur nobody";
    EXPECT_EQ(0, WEXITSTATUS(*etat));
    const std::string erreurs = lire_fichier(l.erreurs);
    EXPECT_EQ(1U, lignes_de(erreurs).size()) << erreurs;
    EXPECT_EQ(0U, erreurs.find(NON_VERROUILLE)) << erreurs;
    EXPECT_TRUE(erreurs.size() > NON_VERROUILLE_FIN.size() &&
                erreurs.compare(erreurs.size() - NON_VERROUILLE_FIN.size(), std::string::npos, NON_VERROUILLE_FIN) == 0)
        << erreurs;
    EXPECT_EQ(reference, six_fichiers(dossier));
    struct stat apres = {};
    ASSERT_EQ(0, lstat((dossier / VERROU).c_str(), &apres));
    EXPECT_EQ(avant.st_ino, apres.st_ino);
    EXPECT_EQ(avant.st_uid, apres.st_uid);
    EXPECT_EQ(avant.st_mode, apres.st_mode);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dehors))) << "un fichier créé hors du dossier, à travers le lien";
}

INSTANTIATE_TEST_SUITE_P(
    Cas, VerrouQuiNeSertPas,
    ::testing::Values(
        cas_verrou{"dUnAutreQuiLeTient",
                   [](const fs::path& d, const fs::path&) {
                       ecrire_fichier(d / VERROU, "");
                       ASSERT_EQ(0, chown((d / VERROU).c_str(), UID_NOBODY, GID_NOBODY));
                       ASSERT_EQ(0, chmod((d / VERROU).c_str(), 0644));
                   },
                   true, false},
        cas_verrou{"dUnAutreLibre",
                   [](const fs::path& d, const fs::path&) {
                       ecrire_fichier(d / VERROU, "");
                       ASSERT_EQ(0, chown((d / VERROU).c_str(), UID_NOBODY, GID_NOBODY));
                       ASSERT_EQ(0, chmod((d / VERROU).c_str(), 0600));
                   },
                   false, false},
        cas_verrou{"quiNeSOuvrePas",
                   [](const fs::path& d, const fs::path&) {
                       ecrire_fichier(d / VERROU, "");
                       ASSERT_EQ(0, chmod((d / VERROU).c_str(), 0600));
                   },
                   true, true},
        cas_verrou{"lienVersAilleurs",
                   [](const fs::path& d, const fs::path& dehors) { fs::create_symlink(dehors, d / VERROU); }, false,
                   false},
        // Suivi, le lien ferait attendre le verrou d'un fichier du dehors, que le test tient.
        cas_verrou{"lienVersUnFichierTenu",
                   [](const fs::path& d, const fs::path& dehors) {
                       const fs::path cible = dehors.parent_path() / "verrou_du_dehors";
                       ecrire_fichier(cible, "");
                       fs::create_symlink(cible, d / VERROU);
                   },
                   true, false}),
    [](const ::testing::TestParamInfo<cas_verrou>& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------------------------------
// Un Ctrl-Z (SIGTSTP) reçu à chacun des appels système des moments de sauvegarde : le jeu
// peut s'arrêter, mais jamais en tenant le verrou du dossier ; une autre partie peut le prendre.
TEST(CtrlZPendantUnMoment, LeJeuNeSArreteJamaisEnTenantLeVerrou) {
    if (!strace_present()) GTEST_SKIP() << "strace est introuvable (Debian : apt-get install strace)";
    const fs::path dossier = dossier_neuf();
    const fs::path trace = dossier.parent_path() / "trace";
    jouer_sous_strace(dossier, "-o '" + trace.string() + "'", PARTIE_COURTE);
    // Les appels du dernier moment (tous passent par le même chemin) : de l'ouverture du
    // fichier de verrou à sa fermeture.
    std::map<std::string, int> comptes;
    std::vector<std::pair<std::string, int>> dans_un_moment;
    std::string descripteur;
    for (const std::string& l : lignes_de(lire_fichier(trace))) {
        const std::size_t parenthese = l.find('(');
        if (parenthese == std::string::npos || l.compare(0, 3, "---") == 0 || l.compare(0, 3, "+++") == 0) continue;
        const std::string nom = l.substr(0, parenthese);
        const int rang = ++comptes[nom];
        if (descripteur.empty() && l.find(std::string("\"") + VERROU + "\"") != std::string::npos &&
            l.find(" = -1") == std::string::npos) {
            descripteur = l.substr(l.rfind(" = ") + 3);
            dans_un_moment.clear();
        }
        if (!descripteur.empty()) dans_un_moment.emplace_back(nom, rang);
        if (!descripteur.empty() && l.compare(0, 7 + descripteur.size(), "close(" + descripteur + ")") == 0) descripteur.clear();
    }
    ASSERT_FALSE(dans_un_moment.empty());

    const fs::path entree = dossier.parent_path() / "entree_strace";
    std::vector<std::string> fautes;
    for (const auto& [nom, rang] : dans_un_moment) {
        for (const fs::directory_entry& f : fs::directory_iterator(dossier)) fs::remove_all(f.path());
        const std::string injection = "inject=" + nom + ":signal=TSTP:when=" + std::to_string(rang);
        const std::string jeu = chemin_du_jeu().string();
        const pid_t pid = fork();
        if (pid == 0) {
            // Un groupe à lui dont le parent est d'un autre groupe : SIGTSTP y arrête le jeu.
            setpgid(0, 0);
            const int e = open(entree.c_str(), O_RDONLY);
            const int nul = open("/dev/null", O_WRONLY);
            if (e < 0 || nul < 0 || dup2(e, 0) < 0 || dup2(nul, 1) < 0 || dup2(nul, 2) < 0 || chdir(dossier.c_str()) != 0) _exit(126);
            setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
            execlp("strace", "strace", "-qq", "-o", "/dev/null", "-e", injection.c_str(), jeu.c_str(), nullptr);
            _exit(126);
        }
        setpgid(pid, pid);
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Depuis quand le verrou est tenu sans interruption ; l'époque de l'horloge : libre.
        std::chrono::steady_clock::time_point tenu_depuis{};
        bool fini = false;
        bool arrete_en_le_tenant = false;
        while (!fini && std::chrono::steady_clock::now() < limite) {
            int etat = 0;
            if (waitpid(pid, &etat, WNOHANG) == pid) {
                fini = true;
                break;
            }
            // Le verrou libre : l'autre partie le prend, puis relance le jeu s'il s'est arrêté.
            const int fd = open((dossier / VERROU).c_str(), O_RDWR | O_CLOEXEC);
            const bool libre = fd < 0 || flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (fd >= 0) close(fd);
            if (libre) {
                tenu_depuis = {};
                kill(-pid, SIGCONT);
            } else if (tenu_depuis == std::chrono::steady_clock::time_point{}) {
                tenu_depuis = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - tenu_depuis > std::chrono::seconds(2)) {
                arrete_en_le_tenant = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!fini) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (arrete_en_le_tenant || !fini) {
            fautes.push_back(nom + " n°" + std::to_string(rang) + (arrete_en_le_tenant ? " : arrêté en tenant le verrou" : " : bloqué"));
        }
    }
    std::printf("%zu appels des moments interrompus par SIGTSTP\n", dans_un_moment.size());
    std::string liste;
    for (const std::string& f : fautes) liste += "\n  " + f;
    EXPECT_TRUE(fautes.empty()) << fautes.size() << " sur " << dans_un_moment.size() << " :" << liste;
}

// ---------------------------------------------------------------------------------------
// Une écriture qui rend 0 (rien d'écrit, sans erreur) fait échouer ce fichier comme un
// disque plein, au lieu d'être refaite sans fin : le journal, et le moment est abandonné ;
// un fichier après le journal engagé, et le moment reste enregistré.
struct cas_sans_progres {
    const char* nom;
    const char* temporaire;  // le fichier dont la première écriture rend 0
    const char* signale;     // le nom que sa ligne d'échec donne
    bool abandon;
};

void PrintTo(const cas_sans_progres& c, std::ostream* sortie) { *sortie << c.nom; }

class EcritureQuiNAvancePas : public ::testing::TestWithParam<cas_sans_progres> {};

TEST_P(EcritureQuiNAvancePas, FaitEchouerLeFichierCommeUnDisquePlein) {
    const cas_sans_progres& c = GetParam();
    if (!strace_present()) GTEST_SKIP() << "strace est introuvable (Debian : apt-get install strace)";
    const fs::path dossier = dossier_neuf();
    const std::optional<injection_faite> faite =
        injecter(dossier, [] {}, PARTIE_COURTE, "write", "retval=0", sur_le_fichier("write", c.temporaire, 1));
    ASSERT_TRUE(faite.has_value()) << c.temporaire << " n'est jamais écrit";
    SCOPED_TRACE(faite->ligne);
    EXPECT_EQ(0, faite->r.code) << "le jeu ne s'arrête pas de lui-même";
    EXPECT_TRUE(finit_par_l_arret(faite->r.sortie));
    const std::string debut = "bataille-navale: impossible d'enregistrer " + std::string(c.signale) + " : ";
    const std::vector<std::string> lignes = lignes_de(faite->r.erreurs);
    ASSERT_EQ(c.abandon ? 2U : 1U, lignes.size()) << faite->r.erreurs;
    EXPECT_EQ(0U, lignes[0].find(debut)) << faite->r.erreurs;
    if (c.abandon) {
        EXPECT_EQ(ABANDON, lignes[1] + "\n");
    }
    // Les moments suivants s'enregistrent : la partie entière est sur le disque.
    EXPECT_EQ(etats().back(), six_fichiers(dossier));
    EXPECT_FALSE(fs::exists(dossier / JOURNAL));
}

INSTANTIATE_TEST_SUITE_P(Cas, EcritureQuiNAvancePas,
                         ::testing::Values(cas_sans_progres{"journal", "bataille-navale.journal.tmp", JOURNAL, true},
                                           cas_sans_progres{"grilleApresLeJournal", "grille_j1.txt.tmp", "grille_j1.txt",
                                                            false}),
                         [](const ::testing::TestParamInfo<cas_sans_progres>& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------------------------------
// Le dossier qui ne se synchronise pas juste après le renommage du journal, à chacun des
// trois moments : le journal a déjà remplacé l'ancien, le moment est engagé. Une ligne le
// dit, jamais celle de l'abandon, et la reprise voit le nouvel ensemble.
class SynchronisationApresLeJournal : public ::testing::TestWithParam<int> {};

TEST_P(SynchronisationApresLeJournal, LeMomentResteEngageEtLaRepriseVoitLeNouvelEnsemble) {
    if (!strace_present()) GTEST_SKIP() << "strace est introuvable (Debian : apt-get install strace)";
    const int moment = GetParam();
    const fs::path dossier = dossier_neuf();
    // La première poussée du dossier qui suit le moment-ième renommage du journal.
    const std::string chemin = fs::canonical(dossier).string();
    const choix apres_le_journal = [&](const std::vector<std::string>& lignes) -> std::optional<std::size_t> {
        std::size_t n = 0;
        int journaux = 0;
        for (const std::string& l : lignes) {
            if (!appel(l, "fsync")) {
                if (l.find(std::string("\"") + JOURNAL + "\"") != std::string::npos) ++journaux;
                continue;
            }
            ++n;
            if (journaux == moment && fichier_de(l) == chemin) return n;
        }
        return std::nullopt;
    };
    const std::optional<injection_faite> faite =
        injecter(dossier, [] {}, PARTIE_COURTE, "fsync", "error=EIO", apres_le_journal, ",rename,renameat,renameat2");
    ASSERT_TRUE(faite.has_value()) << "aucune poussée du dossier après le journal";
    SCOPED_TRACE(faite->ligne);
    EXPECT_EQ(0, faite->r.code);
    EXPECT_TRUE(finit_par_l_arret(faite->r.sortie));
    const std::vector<std::string> lignes = lignes_de(faite->r.erreurs);
    EXPECT_EQ(1U, lignes.size()) << faite->r.erreurs;
    EXPECT_EQ(std::string::npos, faite->r.erreurs.find(ABANDON)) << "abandon annoncé d'un moment engagé";
    EXPECT_EQ(std::string::npos, faite->r.erreurs.find("impossible d'enregistrer")) << faite->r.erreurs;
    EXPECT_NE(std::string::npos, faite->r.erreurs.find(std::strerror(EIO))) << faite->r.erreurs;
    const std::string ecran = reprendre(dossier);
    EXPECT_NE(std::string::npos, ecran.find(fin_de_reprise(etats().back()))) << lisible(ecran);
    EXPECT_EQ(etats().back(), six_fichiers(dossier));
    EXPECT_FALSE(fs::exists(dossier / JOURNAL));
}

INSTANTIATE_TEST_SUITE_P(Moments, SynchronisationApresLeJournal, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 1 ? "nouvellePartie" : "echange") + std::to_string(info.param);
                         });

// ---------------------------------------------------------------------------------------
// Des octets de commande du terminal plantés dans une grille : montrés « ? » à la reprise,
// gardés tels quels dans la partie et dans les fichiers enregistrés ensuite.
struct cas_octets {
    const char* nom;
    const char* fichier;
    std::string cases;
};

void PrintTo(const cas_octets& c, std::ostream* sortie) { *sortie << c.nom; }

// Complétée d'eau jusqu'à 64 cases.
std::string sur_64(std::string cases) { return cases + std::string(64 - cases.size(), '-'); }

class OctetsDeCommande : public ::testing::TestWithParam<cas_octets> {};

TEST_P(OctetsDeCommande, MontresEnPointDInterrogationGardesDansLesFichiers) {
    const cas_octets& c = GetParam();
    ASSERT_EQ(64U, c.cases.size());
    const fs::path dossier = dossier_neuf();
    ensemble sauvegarde = etats()[2];
    sauvegarde[c.fichier] = c.cases;
    poser(dossier, sauvegarde);
    // Reprise ; chacun tire en (4, 4), puis le joueur 1 arrête : un échange s'enregistre.
    std::string sortie;
    ASSERT_NO_FATAL_FAILURE(jouer_jusqu_a_l_arret(dossier, REPRISE + "4 4\n4 4\n99 1\n", std::chrono::seconds(30), sortie));
    const std::string sans_effacements = lisible(sortie);
    EXPECT_NE(std::string::npos, sortie.find(affichage(a_l_ecran(c.cases)))) << sans_effacements;
    for (const char octet : {'\x1b', '\x07', '\x7f'}) {
        EXPECT_EQ(std::string::npos, sans_effacements.find(octet)) << "l'octet " << static_cast<int>(octet) << " atteint le terminal";
    }
    for (const char octet : c.cases) {
        if (static_cast<unsigned char>(octet) >= 0x80) {
            EXPECT_EQ(std::string::npos, sortie.find(std::string("\t") + octet)) << "un octet hors UTF-8 atteint le terminal";
        }
    }
    EXPECT_EQ(c.cases, lire_fichier(dossier / c.fichier)) << "la grille n'est plus gardée telle quelle";
}

INSTANTIATE_TEST_SUITE_P(
    Cas, OctetsDeCommande,
    ::testing::Values(
        // Retitrer le terminal, effacer l'écran, le remettre à zéro.
        cas_octets{"sequencesDEchappement", "grille_j1.txt",
                   sur_64("TT\x1b]0;PIRATE\x07" "CCC\x1b[2J\x1b" "cPPPP")},
        cas_octets{"clocheEtSuppression", "grille_j2.txt", sur_64(std::string(8, '\x07') + std::string(8, '\x7f'))},
        cas_octets{"octetsHorsUtf8", "grille_j1.txt", sur_64("\x80\xbf\xc0\xc3\xfe\xff")}),
    [](const ::testing::TestParamInfo<cas_octets>& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------------------------------
// Des journaux entiers d'apparence qui ne sont pas ceux du jeu : plus de 4096 octets, des
// noms autres que les six, un autre ordre. Ils n'ont jamais été engagés : retirés, ils ne
// changent rien, et la reprise lit les six fichiers d'à côté. À 4096 octets, il est fini.
struct cas_journal {
    const char* nom;
    std::function<std::string(const ensemble& nouvel)> composer;
    bool engage;
};

void PrintTo(const cas_journal& c, std::ostream* sortie) { *sortie << c.nom; }

// Un journal du nouvel ensemble, le score du joueur 2 allongé (après sa première ligne)
// jusqu'à ce que le journal fasse taille octets.
std::string journal_de_taille(const ensemble& nouvel, std::size_t taille) {
    ensemble e = nouvel;
    e["tc2.txt"] += "\n";
    while (journal_de(dans_l_ordre(e)).size() < taille) e["tc2.txt"] += ' ';
    return journal_de(dans_l_ordre(e));
}

class JournalEtranger : public ::testing::TestWithParam<cas_journal> {};

TEST_P(JournalEtranger, NEstPasEngageEtNeChangeRien) {
    const cas_journal& c = GetParam();
    const fs::path dossier = dossier_neuf();
    const fs::path dehors = dossier.parent_path() / "dehors.txt";
    poser(dossier, etats()[2]);
    const std::string journal = c.composer(etats()[3]);
    ecrire_fichier(dossier / JOURNAL, journal);
    const std::string ecran = reprendre(dossier);
    EXPECT_FALSE(fs::exists(dossier / JOURNAL));
    EXPECT_FALSE(fs::exists(dehors));
    std::size_t fichiers = 0;
    for (const fs::directory_entry& f : fs::directory_iterator(dossier)) {
        const std::string nom = f.path().filename().string();
        ++fichiers;
        EXPECT_TRUE(nom == VERROU || six_fichiers(dossier).count(nom) == 1) << nom << " créé par la reprise";
    }
    EXPECT_EQ(7U, fichiers);
    if (!c.engage) {
        EXPECT_EQ(etats()[2], six_fichiers(dossier));
        EXPECT_NE(std::string::npos, ecran.find(fin_de_reprise(etats()[2]))) << lisible(ecran);
        return;
    }
    EXPECT_EQ(journal, journal_de(dans_l_ordre(six_fichiers(dossier))));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, JournalEtranger,
    ::testing::Values(
        cas_journal{"de4097Octets", [](const ensemble& e) { return journal_de_taille(e, 4097); }, false},
        cas_journal{"de4096Octets", [](const ensemble& e) { return journal_de_taille(e, 4096); }, true},
        cas_journal{"deuxFlottesEchangees",
                    [](const ensemble& e) {
                        auto f = dans_l_ordre(e);
                        std::swap(f[0], f[1]);
                        return journal_de(f);
                    },
                    false},
        cas_journal{"scoresEnTete",
                    [](const ensemble& e) {
                        auto f = dans_l_ordre(e);
                        std::rotate(f.begin(), f.begin() + 4, f.end());
                        return journal_de(f);
                    },
                    false},
        cas_journal{"unNomEtranger",
                    [](const ensemble& e) {
                        auto f = dans_l_ordre(e);
                        f[4].first = "autre.txt";
                        return journal_de(f);
                    },
                    false},
        cas_journal{"unNomHorsDuDossier",
                    [](const ensemble& e) {
                        auto f = dans_l_ordre(e);
                        f[3].first = "../dehors.txt";
                        return journal_de(f);
                    },
                    false},
        cas_journal{"unNomEnDouble",
                    [](const ensemble& e) {
                        auto f = dans_l_ordre(e);
                        f[1] = f[0];
                        return journal_de(f);
                    },
                    false}),
    [](const ::testing::TestParamInfo<cas_journal>& info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------------------------------
// Une reprise qui finit un journal engagé, ou retire un journal déchiré, écrit : elle tient
// le verrou exclusif. Tant qu'une autre reprise du dossier le tient partagé, elle attend.
class RepriseQuiEcrit : public ::testing::TestWithParam<bool> {};

TEST_P(RepriseQuiEcrit, AttendLeVerrouExclusif) {
    const bool entier = GetParam();
    const fs::path dossier = dossier_neuf();
    poser(dossier, etats()[2]);
    const std::string journal = journal_de(dans_l_ordre(etats()[3]));
    ecrire_fichier(dossier / JOURNAL, entier ? journal : journal.substr(0, journal.size() - 4));
    const int verrou = open((dossier / VERROU).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(verrou, 0);
    ASSERT_EQ(0, flock(verrou, LOCK_SH));
    const lancement l{dossier, dossier.parent_path() / "entree", dossier.parent_path() / "sortie", {}};
    ecrire_fichier(l.entree, REPRISE);
    const ensemble avant = tout_le_dossier(dossier);
    const pid_t pid = demarrer(l);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(avant, tout_le_dossier(dossier)) << "le journal traité sous un verrou partagé";
    close(verrou);
    const std::optional<int> etat = attendre(pid, std::chrono::seconds(30));
    ASSERT_TRUE(etat && WIFEXITED(*etat));
    EXPECT_FALSE(fs::exists(dossier / JOURNAL));
    EXPECT_EQ(etats()[entier ? 3 : 2], six_fichiers(dossier));
}

INSTANTIATE_TEST_SUITE_P(Journaux, RepriseQuiEcrit, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "engageAFinir" : "dechireARetirer");
                         });

// ---------------------------------------------------------------------------------------
// Dans un dossier que le jeu peut écrire mais pas lire, le dossier ne s'ouvre pas pour être
// synchronisé : tout le système de fichiers est poussé sur le disque, par le fichier de verrou.
TEST(DossierIllisible, ToutLeSystemeDeFichiersEstPousseSurLeDisque) {
    if (!root()) GTEST_SKIP() << "il faut root pour jouer en nobody";
    if (!strace_present()) GTEST_SKIP() << "strace est introuvable (Debian : apt-get install strace)";
    const fs::path dossier = dossier_neuf();
    const fs::path jeu = ouvrir_a_nobody(dossier);
    ASSERT_EQ(0, chown(dossier.c_str(), UID_NOBODY, GID_NOBODY));
    ASSERT_EQ(0, chmod(dossier.c_str(), 0300));
    const fs::path base = dossier.parent_path();
    ecrire_fichier(base / "entree", PARTIE_COURTE);
    const std::string commande = "cd '" + dossier.string() + "' && LSAN_OPTIONS=detect_leaks=0 timeout -s KILL 60 strace -qq -u nobody -o '" +
                                 (base / "trace").string() + "' -e trace=syncfs,fsync,fdatasync '" + jeu.string() +
                                 "' < ../entree > /dev/null 2> ../erreurs";
    const int etat = std::system(commande.c_str());
    chmod(dossier.c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(etat) && WEXITSTATUS(etat) == 0) << lire_fichier(base / "erreurs");
    int poussees = 0;
    for (const std::string& l : lignes_de(lire_fichier(base / "trace"))) poussees += appel(l, "syncfs") && l.find(" = 0") != std::string::npos;
    // Chaque moment pousse après le journal et après les six fichiers.
    EXPECT_GE(poussees, 6) << lire_fichier(base / "trace");
    EXPECT_EQ(etats().back(), six_fichiers(dossier));
}

}  // namespace
