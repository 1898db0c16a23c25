// Le noyau d'un système POSIX sans rien de plus (macOS, la page web) : la synchronisation
// du dossier et les signaux retenus.
#include "fichiers/fichiers.h"
#include "fichiers/masque_posix.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

void changer_masque(int comment, const sigset_t* masque, sigset_t* ancien) {
    static_cast<void>(sigprocmask(comment, masque, ancien));
}

}  // namespace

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

void retenir_signaux(signaux_retenus& retenus) { retenir_par(changer_masque, tous_les_signaux(), retenus); }
void rendre_signaux(const signaux_retenus& retenus) { rendre_par(changer_masque, retenus); }
void retenir_arrets(signaux_retenus& retenus) { retenir_par(changer_masque, signaux_d_arret(), retenus); }
