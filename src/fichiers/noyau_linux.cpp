// Ce que Linux permet de plus que POSIX pour un enregistrement.
#include "fichiers/sur_disque.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

int changer_masque(int comment, const sigset_t* masque, sigset_t* ancien) {
    // La glibc retire du masque ses deux signaux internes (32 et 33), qui tuent le jeu eux
    // aussi : le noyau reçoit le masque tel quel. Le jeu n'a qu'un fil d'exécution.
    return static_cast<int>(syscall(SYS_rt_sigprocmask, comment, masque, ancien, _NSIG / 8));
}

bool pousser_sans_ouvrir_le_dossier() {
    // Tout le système de fichiers du dossier, atteint par le fichier de verrou qui s'y trouve.
    const int fd = open(FICHIER_VERROU, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;
    const bool pousse = syncfs(fd) == 0;
    const int erreur = errno;
    close(fd);
    errno = erreur;
    return pousse;
}
