// Le jeu dans un vrai terminal : un pseudo-terminal ouvert par le test.
//
// L'écran titre et chaque pause attendent une touche, lue sans écho ni touche
// Entrée ; deux nombres tapés sur une ligne répondent x et y ; Ctrl-C (ou SIGTERM,
// SIGHUP) pendant l'attente d'une touche tue le jeu par ce signal (130 dans un
// shell pour SIGINT) et laisse le terminal comme il l'a trouvé : écho et mode
// canonique remis.
#include "lancement.h"
#include "processus.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto DELAI = 15s;        // le plus long qu'une réponse du jeu puisse prendre
constexpr auto SILENCE = 400ms;    // ce qu'on attend pour s'assurer que le jeu attend

// Le jeu lancé dans un pseudo-terminal dont il est le processus de premier plan.
class jeu_en_terminal {
public:
    // Sortie par tube : l'entrée et la sortie d'erreur restent sur le terminal, la sortie
    // standard part dans un tube (« bataille-navale | tee partie.txt »).
    // d_avance est tapé avant que le jeu démarre : il attend dans la file du terminal.
    bool ouvrir(const fs::path& dossier, bool sortie_par_tube = false, const std::string& d_avance = "") {
        if (openpty(&maitre_, &esclave_, nullptr, nullptr, nullptr) != 0) return false;
        int tube[2] = {-1, -1};
        if (sortie_par_tube && pipe(tube) != 0) return false;
        const auto taille = static_cast<ssize_t>(d_avance.size());
        if (taille > 0 && write(maitre_, d_avance.data(), d_avance.size()) != taille) return false;
        const std::string jeu = chemin_du_jeu().string();
        const std::string d = dossier.string();
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            ioctl(esclave_, TIOCSCTTY, 0);
            dup2(esclave_, 0);
            dup2(sortie_par_tube ? tube[1] : esclave_, 1);
            dup2(esclave_, 2);
            close(maitre_);
            close(esclave_);
            if (sortie_par_tube) {
                close(tube[0]);
                close(tube[1]);
            }
            if (chdir(d.c_str()) != 0) _exit(126);
            char* const arguments[] = {const_cast<char*>(jeu.c_str()), nullptr};
            execv(jeu.c_str(), arguments);
            _exit(126);
        }
        if (sortie_par_tube) {
            close(tube[1]);
            tube_ = tube[0];
        }
        return pid_ > 0;
    }

    ~jeu_en_terminal() {
        if (pid_ > 0) attendre(pid_, 0ms);
        if (maitre_ >= 0) close(maitre_);
        if (esclave_ >= 0) close(esclave_);
        if (tube_ >= 0) close(tube_);
    }

    // Lit ce que le jeu affiche (sur le terminal, ou dans le tube) pendant au plus duree ;
    // s'arrête dès que motif paraît après depuis.
    bool lire_jusqu_a(const std::string& motif, std::size_t depuis, std::chrono::milliseconds duree) {
        const auto limite = std::chrono::steady_clock::now() + duree;
        for (;;) {
            if (!motif.empty() && ecran_.find(motif, depuis) != std::string::npos) return true;
            const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
            if (reste.count() <= 0) return false;
            const int source = tube_ >= 0 ? tube_ : maitre_;
            pollfd p{source, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(reste.count())) <= 0) continue;
            char tampon[4096];
            const ssize_t n = read(source, tampon, sizeof tampon);
            if (n <= 0) {
                if (n < 0 && errno == EINTR) continue;
                return false;  // le jeu est fini (EIO)
            }
            // Le terminal écrit chaque saut de ligne « \r\n » : seul « \n » est gardé.
            // Le tube rend les octets tels quels.
            for (ssize_t i = 0; i < n; ++i) {
                if (tampon[i] != '\r' || tube_ >= 0) ecran_ += tampon[i];
            }
        }
    }
    // Vrai si rien n'arrive pendant duree.
    bool silencieux(std::chrono::milliseconds duree) {
        const std::size_t avant = ecran_.size();
        lire_jusqu_a("", 0, duree);
        return ecran_.size() == avant;
    }

    void signaler(int signal) const { kill(pid_, signal); }

    void taper(const std::string& touches) {
        ASSERT_EQ(static_cast<ssize_t>(touches.size()), write(maitre_, touches.data(), touches.size()));
    }

    // Le mode du terminal tel que le jeu l'a mis, lu sur l'esclave.
    tcflag_t lflag() const {
        termios t{};
        tcgetattr(esclave_, &t);
        return t.c_lflag;
    }
    // Attend que le jeu passe le terminal en mode brut (vrai) ou le remette (faux).
    bool mode_brut(bool brut, std::chrono::milliseconds duree = DELAI) const {
        const auto limite = std::chrono::steady_clock::now() + duree;
        for (;;) {
            const bool sans = (lflag() & (ECHO | ICANON)) == 0;
            const bool avec = (lflag() & (ECHO | ICANON)) == (ECHO | ICANON);
            if (brut ? sans : avec) return true;
            if (std::chrono::steady_clock::now() > limite) return false;
            usleep(2000);
        }
    }

    std::optional<int> fin(std::chrono::milliseconds duree) {
        const std::optional<int> etat = attendre(pid_, duree);
        pid_ = -1;
        return etat;
    }

    const std::string& ecran() const { return ecran_; }

private:
    int maitre_ = -1;
    int esclave_ = -1;
    int tube_ = -1;  // la sortie standard du jeu quand elle passe par un tube
    pid_t pid_ = -1;
    std::string ecran_;
};

const std::string TOUCHE = "@";  // un caractère qu'aucun texte du jeu n'affiche
const std::string INVITE_PAUSE = "Appuyez sur une touche pour continuer...";

// Attend une touche : le terminal passe en mode brut, rien ne s'affiche plus,
// et la touche envoyée, sans Entrée, fait continuer le jeu sans être affichée.
void touche_attendue_sans_echo(jeu_en_terminal& t, const std::string& ensuite) {
    ASSERT_TRUE(t.mode_brut(true)) << "le terminal n'est pas passé en mode brut";
    ASSERT_TRUE(t.silencieux(SILENCE)) << "le jeu n'attend pas la touche";
    const std::size_t avant = t.ecran().size();
    t.taper(TOUCHE);
    ASSERT_TRUE(t.lire_jusqu_a(ensuite, avant, DELAI)) << "pas de « " << ensuite << " » après la touche";
    EXPECT_EQ(std::string::npos, t.ecran().find(TOUCHE, avant)) << "la touche a été affichée";
    EXPECT_TRUE(t.mode_brut(false)) << "le terminal n'est pas remis après la touche";
}

void repondre(jeu_en_terminal& t, const std::string& ligne, const std::string& ensuite) {
    const std::size_t avant = t.ecran().size();
    t.taper(ligne);
    ASSERT_TRUE(t.lire_jusqu_a(ensuite, avant, DELAI)) << "pas de « " << ensuite << " » après « " << ligne << " »";
}

// Où et comment interrompre le jeu pendant l'attente d'une touche.
struct cas_terminal {
    const char* nom;
    bool jusqu_aux_flottes;  // après les deux flottes, sinon à l'écran titre
    const char* touches;     // tapé au clavier (Ctrl-C), ou rien : le signal est envoyé par kill()
    int signal;              // le signal qui doit finir le jeu
};

void PrintTo(const cas_terminal& c, std::ostream* sortie) { *sortie << c.nom; }

class TerminalReel : public ::testing::TestWithParam<cas_terminal> {};

TEST_P(TerminalReel, TouchesSansEchoCoordonneesSurUneLigneEtTerminalRemisSurSignal) {
    const cas_terminal& cas = GetParam();
    const fs::path dossier = dossier_neuf();
    jeu_en_terminal t;
    if (!t.ouvrir(dossier)) GTEST_SKIP() << "aucun pseudo-terminal ne peut être ouvert";
    // Tout l'écran titre, jusqu'à son dernier saut de ligne, avant de guetter le silence :
    // sous charge, la fin de l'écran peut arriver après le passage en mode brut.
    ASSERT_TRUE(t.lire_jusqu_a("Réalisation de Oltrane et Pemsik" + std::string(10, '\n'), 0, DELAI)) << t.ecran();

    if (cas.jusqu_aux_flottes) {
        ASSERT_NO_FATAL_FAILURE(touche_attendue_sans_echo(t, "(entrez 1)   "));
        ASSERT_NO_FATAL_FAILURE(repondre(t, "0\n", "Votre pseudo :   "));
        ASSERT_NO_FATAL_FAILURE(repondre(t, "Ana\n", "Pseudo du second joueur :   "));
        ASSERT_NO_FATAL_FAILURE(repondre(t, "Bea\n", "entamée (entrez 1)   "));
        ASSERT_NO_FATAL_FAILURE(repondre(t, "0\n", "Entrez x (entre 1 et 8) : "));

        // Deux nombres sur une ligne : la case est posée, le jeu demande la suivante.
        const std::size_t avant = t.ecran().size();
        ASSERT_NO_FATAL_FAILURE(repondre(t, "1 1\n", "Entrez x (entre 1 et 8) : "));
        const std::string reponse = t.ecran().substr(avant);
        EXPECT_NE(std::string::npos, reponse.find("Entrez y (entre 1 et 8) : ")) << reponse;
        EXPECT_NE(std::string::npos, reponse.find("\t\t1\tT\t-\t-\t-\t-\t-\t-\t-\n")) << reponse;
        EXPECT_EQ(std::string::npos, reponse.find("HORS GRILLE")) << reponse;

        ASSERT_NO_FATAL_FAILURE(repondre(t, "1 2\n2 1\n2 2\n2 3\n3 1\n3 2\n3 3\n3 4\n", INVITE_PAUSE));
        // Une flèche envoie trois octets d'un coup : une seule touche, rien ne reste
        // pour la lecture suivante (sinon « [A » serait refusé comme coordonnée).
        ASSERT_TRUE(t.mode_brut(true));
        ASSERT_TRUE(t.silencieux(SILENCE)) << "la pause n'attend pas";
        const std::size_t avant_fleche = t.ecran().size();
        t.taper("\033[A");
        ASSERT_TRUE(t.lire_jusqu_a("A toi de jouer Bea", avant_fleche, DELAI));
        EXPECT_TRUE(t.mode_brut(false));
        ASSERT_NO_FATAL_FAILURE(repondre(t, "8 8\n8 7\n7 8\n7 7\n7 6\n6 8\n6 7\n6 6\n6 5\n", INVITE_PAUSE));
        EXPECT_EQ(std::string::npos, t.ecran().find("HORS GRILLE", avant_fleche)) << "un octet de la flèche est resté";
        EXPECT_EQ(std::string::npos, t.ecran().find("[A", avant_fleche)) << "la flèche a été affichée";
        EXPECT_NE(std::string::npos, t.ecran().find("\t\t8\t-\t-\t-\t-\t-\t-\tT\tT\n"));
    }

    // Le signal pendant l'attente d'une touche.
    ASSERT_TRUE(t.mode_brut(true)) << "le terminal n'est pas en mode brut pendant l'attente";
    ASSERT_TRUE(t.silencieux(SILENCE));
    if (cas.touches != nullptr) {
        t.taper(cas.touches);
    } else {
        t.signaler(cas.signal);
    }
    const std::optional<int> etat = t.fin(DELAI);
    ASSERT_TRUE(etat.has_value()) << "le jeu ne s'arrête pas sur le signal";
    EXPECT_TRUE(WIFSIGNALED(*etat) && WTERMSIG(*etat) == cas.signal)
        << "état " << *etat << " : le jeu doit mourir par le signal " << cas.signal << " (" << 128 + cas.signal
        << " dans un shell)";
    EXPECT_EQ(ECHO, t.lflag() & ECHO) << "écho non remis";
    EXPECT_EQ(ICANON, t.lflag() & ICANON) << "mode canonique non remis";
}

INSTANTIATE_TEST_SUITE_P(Cas, TerminalReel,
                         ::testing::Values(cas_terminal{"ctrlCAuTitre", false, "\x03", SIGINT},
                                           cas_terminal{"ctrlCALaPauseApresLesFlottes", true, "\x03", SIGINT},
                                           cas_terminal{"sigtermALaPauseApresLesFlottes", true, nullptr, SIGTERM},
                                           cas_terminal{"sighupAuTitre", false, nullptr, SIGHUP}),
                         [](const ::testing::TestParamInfo<cas_terminal>& info) { return std::string(info.param.nom); });

const std::string FIN_DU_TITRE = "Réalisation de Oltrane et Pemsik" + std::string(10, '\n');
const std::string EFFACER = "\033[H\033[2J";
const std::string NEUF_CASES = "1 1\n1 2\n2 1\n2 2\n2 3\n3 1\n3 2\n3 3\n3 4\n";

// Une touche tapée avant que l'attente commence (pendant l'écran titre, avec la dernière
// case d'une flotte) répond à cette attente : passer le terminal en mode brut garde ce
// qui attend dans sa file, et la touche ne reste pas pour la question suivante.
TEST(FrappeAnticipee, UneToucheTapeeAvantLAttenteYRepond) {
    const fs::path dossier = dossier_neuf();
    jeu_en_terminal t;
    if (!t.ouvrir(dossier, false, TOUCHE)) GTEST_SKIP() << "aucun pseudo-terminal ne peut être ouvert";
    ASSERT_TRUE(t.lire_jusqu_a(FIN_DU_TITRE + EFFACER + "\n\n            Partie", 0, DELAI))
        << "la touche tapée d'avance n'a pas répondu à l'écran titre :\n" << t.ecran();
    ASSERT_NO_FATAL_FAILURE(repondre(t, "0\n", "Votre pseudo :   "));

    const std::size_t avant = t.ecran().size();
    t.taper("Ana\nBea\n0\n" + NEUF_CASES + TOUCHE);
    ASSERT_TRUE(t.lire_jusqu_a(INVITE_PAUSE + "\n" + EFFACER + "\n\n   A toi de jouer Bea\n", avant, DELAI))
        << "la touche tapée avec la dernière case n'a pas répondu à la pause :\n" << t.ecran().substr(avant);
    EXPECT_EQ(std::string::npos, t.ecran().find("ERREUR")) << t.ecran();
    EXPECT_EQ(std::string::npos, t.ecran().find("HORS GRILLE")) << t.ecran();
    EXPECT_TRUE(t.mode_brut(false));
}

// Contre le PC, l'entrée au clavier d'un terminal et la sortie sur ce terminal ou dans un tube.
struct cas_sortie {
    const char* nom;
    bool par_tube;
};

void PrintTo(const cas_sortie& c, std::ostream* sortie) { *sortie << c.nom; }

class ContreLePc : public ::testing::TestWithParam<cas_sortie> {};

// L'écran titre et les pauses attendent leur touche ; la grille du PC attend une touche
// muette (ni invite ni écho ; une flèche compte pour une), puis la pause en demande une autre.
// Par un tube, la sortie est octet pour octet celle d'une partie jouée entièrement par tubes.
TEST_P(ContreLePc, LaGrilleDuPcAttendUneToucheMuettePuisLaPauseUneAutre) {
    const bool par_tube = GetParam().par_tube;
    const fs::path dossier = dossier_neuf();
    jeu_en_terminal t;
    if (!t.ouvrir(dossier, par_tube)) GTEST_SKIP() << "aucun pseudo-terminal ne peut être ouvert";
    ASSERT_TRUE(t.lire_jusqu_a(FIN_DU_TITRE, 0, DELAI)) << t.ecran();
    ASSERT_NO_FATAL_FAILURE(touche_attendue_sans_echo(t, "(entrez 1)   "));
    ASSERT_NO_FATAL_FAILURE(repondre(t, "1\n", "Votre pseudo :   "));
    ASSERT_NO_FATAL_FAILURE(repondre(t, "Ana\n", "entamée (entrez 1)   "));
    ASSERT_NO_FATAL_FAILURE(repondre(t, "0\n" + NEUF_CASES, INVITE_PAUSE));
    // La pause du placement : la grille du PC suit, et son attente repasse aussitôt en mode brut.
    ASSERT_TRUE(t.mode_brut(true));
    ASSERT_TRUE(t.silencieux(SILENCE)) << "la pause du placement n'attend pas";
    const std::size_t avant_la_grille = t.ecran().size();
    t.taper(TOUCHE);
    ASSERT_TRUE(t.lire_jusqu_a("Grille du PC\n\n", avant_la_grille, DELAI)) << t.ecran().substr(avant_la_grille);
    ASSERT_TRUE(t.lire_jusqu_a("\t\t8\t", avant_la_grille, DELAI));
    ASSERT_TRUE(t.lire_jusqu_a("\n\n", t.ecran().rfind("\t\t8\t"), DELAI)) << "la grille du PC n'est pas entière";

    // La touche muette : rien ne s'affiche, ni l'invite de la pause.
    ASSERT_TRUE(t.mode_brut(true)) << "la grille du PC n'attend pas de touche";
    ASSERT_TRUE(t.silencieux(SILENCE)) << "la grille du PC n'attend pas de touche :\n"
                                       << t.ecran().substr(avant_la_grille);
    const std::size_t avant_la_touche = t.ecran().size();
    EXPECT_EQ(std::string::npos, t.ecran().find(INVITE_PAUSE, avant_la_grille))
        << "l'attente de la grille du PC a une invite";
    t.taper("\033[A");
    ASSERT_TRUE(t.lire_jusqu_a(INVITE_PAUSE, avant_la_touche, DELAI)) << "pas de pause après la grille du PC";
    EXPECT_EQ(std::string::npos, t.ecran().find("[A", avant_la_touche)) << "la flèche a été affichée";
    EXPECT_EQ(0U, t.ecran().find(INVITE_PAUSE, avant_la_touche) - avant_la_touche)
        << "la touche muette a écrit quelque chose :\n" << t.ecran().substr(avant_la_touche);
    // La pause attend la sienne : aucun octet de la flèche ne lui a répondu.
    ASSERT_NO_FATAL_FAILURE(touche_attendue_sans_echo(t, "Tir JOUEUR Ana\n        Entrez x (entre 1 et 8) : "));
    ASSERT_NO_FATAL_FAILURE(repondre(t, "99 1\n", "PARTIE STOPPEE\n"));
    const std::optional<int> etat = t.fin(DELAI);
    ASSERT_TRUE(etat.has_value()) << "le jeu ne s'arrête pas";
    EXPECT_TRUE(WIFEXITED(*etat) && WEXITSTATUS(*etat) == 0) << "état " << *etat;
    if (!par_tube) return;

    // La même partie par tubes : la grille du PC, tirée au hasard, est prise de chaque grille_j2.txt.
    const std::string grille_du_pc = affichage(lire_fichier(dossier / "grille_j2.txt"));
    const fs::path temoin = dossier / "temoin" / "jeu";
    fs::create_directories(temoin);
    std::string attendu;
    ASSERT_NO_FATAL_FAILURE(jouer_jusqu_a_l_arret(temoin, "1\nAna\n0\n" + NEUF_CASES + "99 1\n", 60s, attendu));
    const std::string grille_temoin = affichage(lire_fichier(temoin / "grille_j2.txt"));
    const std::size_t place = attendu.find("Grille du PC\n\n" + grille_temoin);
    ASSERT_NE(std::string::npos, place) << lisible(attendu);
    attendu.replace(place + 14, grille_temoin.size(), grille_du_pc);
    EXPECT_TRUE(memes_octets(attendu, t.ecran()));
}

INSTANTIATE_TEST_SUITE_P(Cas, ContreLePc,
                         ::testing::Values(cas_sortie{"sortieSurLeTerminal", false},
                                           cas_sortie{"sortieParUnTube", true}),
                         [](const ::testing::TestParamInfo<cas_sortie>& info) { return std::string(info.param.nom); });

}  // namespace
