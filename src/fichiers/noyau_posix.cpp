// Le noyau d'un système POSIX sans rien de plus (macOS, la page web) : la synchronisation
// du dossier et les signaux retenus.
#include "fichiers/fichiers.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

static_assert(sizeof(sigset_t) <= sizeof(signaux_retenus::masque), "le masque des signaux ne tient pas");

std::error_code synchroniser_dossier() {
    const int dossier = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dossier < 0) {
        const int erreur = errno;
        // Rien ne pousse un dossier illisible sans l'ouvrir : les renommages tiennent, sans plus de garantie.
        return erreur == EACCES ? std::error_code() : std::error_code(erreur, std::generic_category());
    }
#ifdef F_FULLFSYNC
    // macOS : fsync laisse les données dans le cache du disque ; F_FULLFSYNC les y écrit.
    const bool pousse = fcntl(dossier, F_FULLFSYNC) == 0 || fsync(dossier) == 0;
#else
    const bool pousse = fsync(dossier) == 0;
#endif
    const std::error_code erreur = pousse ? std::error_code() : std::error_code(errno, std::generic_category());
    close(dossier);
    return erreur;
}

void retenir_signaux(signaux_retenus& retenus) {
    // Tous ceux qui peuvent l'être : SIGKILL et SIGSTOP ne se retiennent pas.
    sigset_t tous;
    std::memset(&tous, 0xff, sizeof tous);
    sigset_t anciens;
    sigemptyset(&anciens);
    sigprocmask(SIG_BLOCK, &tous, &anciens);
    std::memcpy(retenus.masque, &anciens, sizeof anciens);
}

void rendre_signaux(const signaux_retenus& retenus) {
    sigset_t anciens;
    std::memcpy(&anciens, retenus.masque, sizeof anciens);
    sigprocmask(SIG_SETMASK, &anciens, nullptr);
}

void retenir_arrets(signaux_retenus& retenus) {
    sigset_t arrets;
    sigemptyset(&arrets);
    for (const int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) sigaddset(&arrets, signal);
    sigset_t anciens;
    sigemptyset(&anciens);
    sigprocmask(SIG_BLOCK, &arrets, &anciens);
    std::memcpy(retenus.masque, &anciens, sizeof anciens);
}
