// Les fautes que le système fait aux fichiers de la partie, injectées par strace ou posées
// dans le dossier : un fichier là mais illisible, un dossier qui ne se synchronise pas
// après le renommage du journal, une écriture qui n'avance plus, un fichier de verrou qui
// n'est pas celui du joueur ; et l'ordre des appels en fin de moment : le verrou rendu,
// les lignes d'erreur écrites, puis seulement les signaux rendus.
#include "lancement.h"
#include "partie_courte.h"
#include "processus.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const char JOURNAL[] = "bataille-navale.journal";

const std::string REPRISE = "0\nAna\nBea\n1\n";
const std::string INCOMPLETE = "SAUVEGARDE ABSENTE OU INCOMPLETE. NOUVELLE PARTIE.";
const std::string ABANDON = "bataille-navale: \xC3\xA9" "change non enregistr\xC3\xA9, la sauvegarde reste celle de "
                            "l'\xC3\xA9" "change pr\xC3\xA9" "c\xC3\xA9" "dent\n";

using etat_dossier = ensemble;

std::string journal_de(const etat_dossier& etat) {
    std::string j = "bataille-navale journal 1\n";
    for (const char* nom : SIX) j += std::string(nom) + " " + std::to_string(etat.at(nom).size()) + "\n" + etat.at(nom) + "\n";
    return j + "fin\n";
}

void poser(const fs::path& dossier, const etat_dossier& etat) {
    for (const auto& [nom, contenu] : etat) ecrire_fichier(dossier / nom, contenu);
}

struct trace {
    int code = -1;
    std::string sortie;
    std::string erreurs;
};

// Le jeu sous strace dans dossier, l'entrée donnée ; tué s'il ne finit pas en 30 s.
trace jouer_sous_strace(const fs::path& dossier, const std::string& options, const std::string& entree) {
    const fs::path base = dossier.parent_path();
    ecrire_fichier(base / "entree_strace", entree);
    // Sous les sanitizers, LeakSanitizer refuse de tourner sous ptrace : il est écarté ici.
    const std::string commande = "cd '" + dossier.string() + "' && LSAN_OPTIONS=detect_leaks=0 timeout -s KILL 30 strace -qq " +
                                 options + " '" + chemin_du_jeu().string() + "' < '" + (base / "entree_strace").string() +
                                 "' > '" + (base / "sortie_strace").string() + "' 2> '" +
                                 (base / "erreurs_strace").string() + "'";
    trace t;
    const int etat = std::system(commande.c_str());
    t.code = WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
    t.sortie = lire_fichier(base / "sortie_strace");
    // Les lignes de strace lui-même (« Requested path ... resolved into ... ») ne sont pas du jeu.
    std::istringstream lignes(lire_fichier(base / "erreurs_strace"));
    for (std::string ligne; std::getline(lignes, ligne);) {
        if (ligne.compare(0, 8, "strace: ") != 0) t.erreurs += ligne + "\n";
    }
    return t;
}

// Un fichier là mais que la reprise ne peut pas lire (injecté par strace sur ce seul
// chemin) : ni absent ni déchiré. Rien ne change sur le disque, rien n'est retiré, sa
// ligne est dite, et la reprise va à la nouvelle partie ; un journal illisible ne laisse
// jamais reprendre les six fichiers d'à côté, qui sont d'un autre moment.
struct cas_lecture {
    const char* nom;
    const char* fichier;  // le fichier qui ne se lit pas
    const char* appel;    // l'appel qui échoue sur lui
    const char* erreur;   // et son erreur
    bool journal;         // un journal entier est là, qui tient le moment suivant
    const char* ligne;
};

void PrintTo(const cas_lecture& c, std::ostream* sortie) { *sortie << c.nom; }

class LectureImpossible : public ::testing::TestWithParam<cas_lecture> {};

TEST_P(LectureImpossible, RienNeChangeEtLaRepriseVaALaNouvellePartie) {
    if (!strace_present()) GTEST_SKIP() << "strace est introuvable (Debian : apt-get install strace)";
    const cas_lecture& cas = GetParam();
    const fs::path dossier = dossier_neuf();
    const auto etats = etats_de_la_partie_courte(dossier);
    poser(dossier, etats[2]);
    if (cas.journal) ecrire_fichier(dossier / JOURNAL, journal_de(etats[3]));
    // strace reconnaît le nom tel que le jeu le donne à open, et le chemin entier derrière un descripteur.
    const std::string options = "-o /dev/null -P '" + std::string(cas.fichier) + "' -P '" +
                                (fs::canonical(dossier) / cas.fichier).string() + "' -e trace=" + cas.appel +
                                " -e inject=" + cas.appel + ":error=" + cas.erreur;
    const trace t = jouer_sous_strace(dossier, options, REPRISE);
    EXPECT_EQ(0, t.code);
    EXPECT_EQ(std::string(cas.ligne) + "\n", t.erreurs);
    EXPECT_NE(std::string::npos, t.sortie.find(INCOMPLETE)) << "la reprise a repris quelque chose";
    EXPECT_EQ(etats[2], six_fichiers(dossier));
    if (cas.journal) {
        ASSERT_TRUE(fs::exists(dossier / JOURNAL)) << "le journal illisible a été retiré";
        EXPECT_EQ(journal_de(etats[3]), lire_fichier(dossier / JOURNAL));
    }
    // Lisible de nouveau, le journal est fini : c'est le moment qu'il tient qui reprend.
    if (cas.journal) {
        lancer_jeu(dossier, REPRISE);
        EXPECT_EQ(etats[3], six_fichiers(dossier));
        EXPECT_FALSE(fs::exists(dossier / JOURNAL));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, LectureImpossible,
    ::testing::Values(
        cas_lecture{"journalEnErreurDeLecture", JOURNAL, "read", "EIO", true,
                    "bataille-navale: impossible de lire bataille-navale.journal : Input/output error"},
        cas_lecture{"journalInterdit", JOURNAL, "openat", "EACCES", true,
                    "bataille-navale: impossible de lire bataille-navale.journal : Permission denied"},
        cas_lecture{"flotteEnErreurDeLecture", "grille_j2.txt", "read", "EIO", false,
                    "bataille-navale: impossible de lire grille_j2.txt : Input/output error"},
        cas_lecture{"scoreInterdit", "tc1.txt", "openat", "EACCES", false,
                    "bataille-navale: impossible de lire tc1.txt : Permission denied"}),
    [](const ::testing::TestParamInfo<cas_lecture>& info) { return std::string(info.param.nom); });

// Le dossier ne se synchronise pas juste après le renommage d'un journal : ce journal a
// déjà remplacé l'ancien, le moment est engagé. Une ligne nomme la synchronisation, aucune
// n'abandonne ; les six fichiers sont écrits d'après lui, et il n'est retiré qu'après.
// Tué juste après, la reprise finit ce même journal.
struct cas_synchronisation {
    const char* nom;
    bool tue_au_renommage_suivant;
};

void PrintTo(const cas_synchronisation& c, std::ostream* sortie) { *sortie << c.nom; }

class SynchronisationManquee : public ::testing::TestWithParam<cas_synchronisation> {};

TEST_P(SynchronisationManquee, LeJournalRenommeNEstJamaisDefait) {
    if (!strace_present()) GTEST_SKIP() << "strace est introuvable (Debian : apt-get install strace)";
    const fs::path dossier = dossier_neuf();
    const auto etats = etats_de_la_partie_courte(dossier);
    const fs::path chemin_trace = dossier.parent_path() / "trace";
    ASSERT_EQ(0, jouer_sous_strace(dossier, "-o '" + chemin_trace.string() + "' -e trace=openat,fsync,rename", PARTIE_COURTE).code);
    // Le fsync qui suit le renommage du journal du premier échange (le second moment) : celui du dossier.
    int fsyncs = 0;
    int journaux = 0;
    bool juste_apres = false;
    int choisi = 0;
    std::istringstream lignes(lire_fichier(chemin_trace));
    for (std::string ligne; std::getline(lignes, ligne);) {
        if (ligne.compare(0, 6, "fsync(") == 0) {
            ++fsyncs;
            if (juste_apres && journaux == 2) choisi = fsyncs;
            juste_apres = false;
        } else if (ligne.find("rename(\"bataille-navale.journal.tmp\"") != std::string::npos) {
            ++journaux;
            juste_apres = true;
        }
    }
    ASSERT_NE(0, choisi);
    // Les renommages : celui du journal de ce moment est le huitième (la nouvelle partie en fait sept).
    std::string options = "-o /dev/null -e trace=fsync,rename -e inject=fsync:error=EIO:when=" + std::to_string(choisi);
    if (GetParam().tue_au_renommage_suivant) options += " -e inject=rename:signal=KILL:when=9";
    for (const fs::directory_entry& f : fs::directory_iterator(dossier)) fs::remove_all(f.path());
    const trace t = jouer_sous_strace(dossier, options, PARTIE_COURTE);
    EXPECT_EQ(std::string::npos, t.erreurs.find(ABANDON)) << t.erreurs;
    if (GetParam().tue_au_renommage_suivant) {
        EXPECT_TRUE(fs::exists(dossier / JOURNAL)) << "le journal engagé a disparu";
        lancer_jeu(dossier, REPRISE);
        EXPECT_EQ(etats[2], six_fichiers(dossier));
    } else {
        EXPECT_EQ(0, t.code);
        EXPECT_EQ("bataille-navale: impossible de synchroniser le dossier : Input/output error\n", t.erreurs);
        EXPECT_EQ(etats.back(), six_fichiers(dossier));
    }
    EXPECT_FALSE(fs::exists(dossier / JOURNAL));
}

INSTANTIATE_TEST_SUITE_P(Cas, SynchronisationManquee,
                         ::testing::Values(cas_synchronisation{"partieJusquALArret", false},
                                           cas_synchronisation{"tueAuRenommageSuivant", true}),
                         [](const ::testing::TestParamInfo<cas_synchronisation>& info) {
                             return std::string(info.param.nom);
                         });

// Une écriture qui rend 0 (injectée sur chaque écriture d'un fichier temporaire) n'avance
// plus : ce fichier manque comme sur un disque plein, et la partie va jusqu'à l'arrêt.
struct cas_ecriture {
    const char* nom;
    const char* temporaire;
    std::string lignes_par_moment;
};

void PrintTo(const cas_ecriture& c, std::ostream* sortie) { *sortie << c.nom; }

class EcritureSansProgres : public ::testing::TestWithParam<cas_ecriture> {};

TEST_P(EcritureSansProgres, EchoueCommeUnDisquePlein) {
    if (!strace_present()) GTEST_SKIP() << "strace est introuvable (Debian : apt-get install strace)";
    const fs::path dossier = dossier_neuf();
    const std::string options = "-o /dev/null -P '" + (fs::canonical(dossier) / GetParam().temporaire).string() +
                                "' -e trace=write -e inject=write:retval=0";
    const trace t = jouer_sous_strace(dossier, options, PARTIE_COURTE);
    EXPECT_EQ(0, t.code) << "le jeu ne s'arrête pas de lui-même";
    std::string attendu;
    for (int moment = 0; moment < 3; ++moment) attendu += GetParam().lignes_par_moment;
    EXPECT_EQ(attendu, t.erreurs);
    EXPECT_NE(std::string::npos, t.sortie.find("PARTIE STOPPEE"));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, EcritureSansProgres,
    ::testing::Values(
        cas_ecriture{"journal", "bataille-navale.journal.tmp",
                     "bataille-navale: impossible d'enregistrer bataille-navale.journal : No space left on device\n" + ABANDON},
        cas_ecriture{"score", "tc1.txt.tmp", "bataille-navale: impossible d'enregistrer tc1.txt : No space left on device\n"}),
    [](const ::testing::TestParamInfo<cas_ecriture>& info) { return std::string(info.param.nom); });

// Un fichier de verrou qui n'est pas celui du joueur n'est jamais attendu, même tenu : la
// partie se joue sans verrou, le dit une fois, et s'enregistre entière. Un lien n'est pas
// suivi : rien n'est créé là où il mène.
struct cas_verrou {
    const char* nom;
    bool root;         // il faut root pour poser le fichier d'un autre
    bool sans_privileges;
    std::function<void(const fs::path& dossier)> poser;
    const char* raison;
};

void PrintTo(const cas_verrou& c, std::ostream* sortie) { *sortie << c.nom; }

class VerrouDUnAutre : public ::testing::TestWithParam<cas_verrou> {};

TEST_P(VerrouDUnAutre, JamaisAttenduDitUneFois) {
    const cas_verrou& cas = GetParam();
    if (cas.root && geteuid() != 0) GTEST_SKIP() << "il faut root pour donner le fichier de verrou à un autre";
    const fs::path dossier = dossier_neuf();
    const auto etats = etats_de_la_partie_courte(dossier);
    lancement l{dossier, dossier.parent_path() / "entree", dossier.parent_path() / "sortie",
                dossier.parent_path() / "erreurs", cas.sans_privileges};
    ecrire_fichier(l.entree, PARTIE_COURTE);
    if (cas.sans_privileges) {
        for (fs::path d = dossier.parent_path(); d != fs::temp_directory_path() && d.has_relative_path(); d = d.parent_path()) {
            fs::permissions(d, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
        }
        l.jeu = dossier.parent_path() / "bataille-navale";
        fs::copy_file(chemin_du_jeu(), l.jeu, fs::copy_options::overwrite_existing);
        fs::permissions(l.jeu, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        ASSERT_EQ(0, chown(dossier.c_str(), UID_NOBODY, GID_NOBODY));
    }
    cas.poser(dossier);
    // L'autre tient son verrou pendant toute la partie.
    const int tenu = open((dossier / "bataille-navale.verrou").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (tenu >= 0) flock(tenu, LOCK_EX | LOCK_NB);
    const std::optional<int> etat = attendre(demarrer(l), std::chrono::seconds(30));
    if (tenu >= 0) close(tenu);
    ASSERT_TRUE(etat.has_value()) << "la partie a attendu le verrou d'un autre";
    ASSERT_TRUE(WIFEXITED(*etat));
    if (WEXITSTATUS(*etat) == 126) GTEST_SKIP() << "le jeu n'a pas pu être lancé en utilisateur nobody";
    EXPECT_EQ(0, WEXITSTATUS(*etat));
    EXPECT_EQ("bataille-navale: dossier non verrouill\xC3\xA9 (bataille-navale.verrou : " + std::string(cas.raison) +
                  ") : une autre partie lanc\xC3\xA9" "e dans ce dossier pourrait m\xC3\xAAler ses fichiers \xC3\xA0 ceux-ci\n",
              lire_fichier(l.erreurs));
    EXPECT_EQ(etats.back(), six_fichiers(dossier));
    EXPECT_FALSE(fs::exists(dossier.parent_path() / "ailleurs")) << "le lien a été suivi";
}

INSTANTIATE_TEST_SUITE_P(
    Cas, VerrouDUnAutre,
    ::testing::Values(
        cas_verrou{"dUnAutreEtTenu", true, false,
                   [](const fs::path& d) {
                       ecrire_fichier(d / "bataille-navale.verrou", "");
                       ASSERT_EQ(0, chown((d / "bataille-navale.verrou").c_str(), UID_NOBODY, GID_NOBODY));
                   },
                   "fichier d'un autre utilisateur"},
        cas_verrou{"deRootInterditANobody", true, true,
                   [](const fs::path& d) {
                       ecrire_fichier(d / "bataille-navale.verrou", "");
                       ASSERT_EQ(0, chmod((d / "bataille-navale.verrou").c_str(), 0600));
                   },
                   "Permission denied"},
        cas_verrou{"lienVersAilleurs", false, false,
                   [](const fs::path& d) { fs::create_symlink("../ailleurs", d / "bataille-navale.verrou"); },
                   "Too many levels of symbolic links"}),
    [](const ::testing::TestParamInfo<cas_verrou>& info) { return std::string(info.param.nom); });

// La fin de chaque moment, dans la trace des appels : le verrou rendu (son descripteur
// fermé) puis les lignes d'erreur écrites, tous les signaux encore retenus ; les signaux
// rendus seulement ensuite. Un Ctrl-Z retenu n'arrête donc jamais le jeu verrou tenu, et
// un arrêt retenu ne coupe pas les lignes du moment.
TEST(FinDUnMoment, VerrouRenduPuisLignesPuisSignaux) {
    if (!strace_present()) GTEST_SKIP() << "strace est introuvable (Debian : apt-get install strace)";
    const fs::path dossier = dossier_neuf();
    // Un dossier à la place de tc1.txt : chaque moment a une ligne d'erreur à dire.
    fs::create_directories(dossier / "tc1.txt" / "obstacle");
    const fs::path chemin_trace = dossier.parent_path() / "trace";
    const trace t = jouer_sous_strace(dossier, "-o '" + chemin_trace.string() + "' -e trace=openat,close,write,rt_sigprocmask",
                                PARTIE_COURTE);
    ASSERT_EQ(0, t.code);
    std::string verrou;  // le descripteur du fichier de verrou, tant qu'il est ouvert
    bool retenus = false;
    bool rendu_pendant = false;  // le verrou rendu, signaux retenus
    bool ligne_pendant = false;  // une ligne d'erreur écrite, signaux retenus, après le verrou rendu
    int moments = 0;
    std::istringstream lignes(lire_fichier(chemin_trace));
    for (std::string ligne; std::getline(lignes, ligne);) {
        if (ligne.rfind(" = ") == std::string::npos) continue;
        std::string resultat = ligne.substr(ligne.rfind(" = ") + 3);
        resultat = resultat.substr(0, resultat.find(' '));
        // strace aligne les résultats : des blancs entre la parenthèse et « = ».
        const std::string appel = ligne.substr(0, ligne.find_last_not_of(' ', ligne.rfind(" = ")) + 1);
        if (ligne.find("\"bataille-navale.verrou\"") != std::string::npos && ligne.compare(0, 7, "openat(") == 0 &&
            resultat != "-1") {
            verrou = resultat;
        } else if (!verrou.empty() && appel == "close(" + verrou + ")" && resultat == "0") {
            verrou.clear();
            rendu_pendant = retenus;
        } else if (ligne.compare(0, 8, "write(2,") == 0 && retenus) {
            EXPECT_TRUE(rendu_pendant) << "ligne d'erreur écrite verrou tenu : " << ligne;
            ligne_pendant = rendu_pendant;
        } else if (ligne.find("rt_sigprocmask(SIG_BLOCK, ~[]") != std::string::npos) {
            retenus = true;
            rendu_pendant = ligne_pendant = false;
        } else if (ligne.find("rt_sigprocmask(SIG_SETMASK") != std::string::npos && retenus) {
            EXPECT_TRUE(rendu_pendant) << "signaux rendus verrou tenu";
            EXPECT_TRUE(ligne_pendant) << "signaux rendus avant la ligne d'erreur du moment";
            retenus = false;
            ++moments;
        }
    }
    EXPECT_EQ(3, moments);
}

}  // namespace
