// Ce que Linux permet de plus que POSIX pour un enregistrement : la synchronisation d'un
// dossier qu'on ne peut pas lire, et un masque qui retient vraiment tous les signaux.
#include "fichiers/fichiers.h"
#include "fichiers/masque_posix.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::error_code erreur_systeme(int numero) { return {numero, std::generic_category()}; }

// La glibc retire du masque ses deux signaux internes (32 et 33), qui tuent le jeu eux
// aussi : le noyau reçoit le masque tel quel. Le jeu n'a qu'un fil d'exécution.
void changer_masque(int comment, const sigset_t* masque, sigset_t* ancien) {
    static_cast<void>(syscall(SYS_rt_sigprocmask, comment, masque, ancien, _NSIG / 8));
}

// Un dossier qu'on ne peut pas lire ne s'ouvre pas pour fsync : tout son système de
// fichiers est poussé, atteint par le fichier de verrou qui s'y trouve.
std::error_code pousser_sans_ouvrir_le_dossier() {
    const int fd = open(FICHIER_VERROU, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    const std::error_code erreur = syncfs(fd) == 0 ? std::error_code() : erreur_systeme(errno);
    close(fd);
    return erreur;
}

}  // namespace

std::error_code synchroniser_dossier() {
    const int dossier = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dossier < 0) {
        const int erreur = errno;
        return erreur == EACCES ? pousser_sans_ouvrir_le_dossier() : erreur_systeme(erreur);
    }
    const std::error_code erreur = fsync(dossier) == 0 ? std::error_code() : erreur_systeme(errno);
    close(dossier);
    return erreur;
}

void retenir_signaux(signaux_retenus& retenus) { retenir_par(changer_masque, tous_les_signaux(), retenus); }
void rendre_signaux(const signaux_retenus& retenus) { rendre_par(changer_masque, retenus); }
void retenir_arrets(signaux_retenus& retenus) { retenir_par(changer_masque, signaux_d_arret(), retenus); }
