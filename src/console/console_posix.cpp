// La console sur les systèmes POSIX (Linux, macOS).
#include "console/plateforme.h"

#include <cerrno>
#include <csignal>
#include <cstddef>

#include <termios.h>
#include <unistd.h>

const bool CONSOLE_UTF8 = true;

namespace {

// Le mode du terminal à remettre : global parce qu'un gestionnaire de signal doit le lire.
struct termios mode_sauve;
volatile std::sig_atomic_t mode_a_remettre = 0;

constexpr int SIGNAUX[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::size_t NOMBRE_DE_SIGNAUX = sizeof SIGNAUX / sizeof SIGNAUX[0];

// Ce que chaque signal faisait avant la touche attendue.
struct sigaction anciennes[NOMBRE_DE_SIGNAUX];

// Remet le terminal puis rend le signal à ce qu'il faisait avant (finir le processus, ou
// d'abord prévenir l'autre machine), qui le reçoit dès ce gestionnaire fini.
extern "C" void finir_sur_signal(int signal) {
    if (mode_a_remettre) tcsetattr(STDIN_FILENO, TCSANOW, &mode_sauve);
    for (std::size_t i = 0; i < NOMBRE_DE_SIGNAUX; ++i) {
        if (SIGNAUX[i] == signal) sigaction(signal, &anciennes[i], nullptr);
    }
    std::raise(signal);
}

}  // namespace

// Un terminal POSIX lit et écrit les octets tels quels : rien à brancher.
void preparer_flux_standard() {}

// Ni commande d'effacement ni commande de pause : la séquence et l'invite suffisent.
bool effacer_par_le_systeme() { return false; }
bool pause_par_le_systeme() { return false; }

void lire_touche() {
    if (tcgetattr(STDIN_FILENO, &mode_sauve) != 0) return;
    struct termios brut = mode_sauve;
    brut.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    brut.c_cc[VMIN] = 1;
    brut.c_cc[VTIME] = 0;

    struct sigaction action = {};
    action.sa_handler = finir_sur_signal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < NOMBRE_DE_SIGNAUX; ++i) {
        sigaction(SIGNAUX[i], &action, &anciennes[i]);
        // Un signal que le parent fait ignorer reste ignoré.
        if (anciennes[i].sa_handler == SIG_IGN) sigaction(SIGNAUX[i], &anciennes[i], nullptr);
    }

    mode_a_remettre = 1;
    // TCSANOW : ce que le joueur a déjà tapé reste dans la file du terminal.
    if (tcsetattr(STDIN_FILENO, TCSANOW, &brut) == 0) {
        // Une seule lecture : une touche qui envoie plusieurs octets compte pour une.
        char touche[32];
        while (read(STDIN_FILENO, touche, sizeof touche) < 0 && errno == EINTR) {
        }
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &mode_sauve);
    mode_a_remettre = 0;

    for (std::size_t i = 0; i < NOMBRE_DE_SIGNAUX; ++i) {
        sigaction(SIGNAUX[i], &anciennes[i], nullptr);
    }
}

std::string page_850_vers_utf8(std::string_view octets) { return std::string(octets); }
std::string utf8_vers_page_850(std::string_view texte) { return std::string(texte); }

void remettre_terminal() {
    if (mode_a_remettre) tcsetattr(STDIN_FILENO, TCSANOW, &mode_sauve);
}

bool entree_est_terminal() { return isatty(STDIN_FILENO) == 1; }
bool sortie_est_terminal() { return isatty(STDOUT_FILENO) == 1; }
