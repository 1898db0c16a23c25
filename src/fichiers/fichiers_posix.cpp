// Les fichiers de sauvegarde sur les systèmes POSIX (Linux, macOS, et la page web).
#include "fichiers/fichiers.h"
#include "fichiers/sur_disque.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Les signaux qui finiraient le jeu entre deux renommages d'un même enregistrement.
sigset_t signaux_d_arret() {
    sigset_t signaux;
    sigemptyset(&signaux);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&signaux, signal);
    return signaux;
}

bool tout_ecrire(int fd, std::string_view contenu) {
    while (!contenu.empty()) {
        const ssize_t ecrits = write(fd, contenu.data(), contenu.size());
        if (ecrits < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        contenu.remove_prefix(static_cast<std::size_t>(ecrits));
    }
    return true;
}

// Les droits de l'ancien fichier, et son groupe quand le système le permet (sinon le
// groupe reste celui du joueur, sans erreur). Un nom qui n'est pas un fichier ordinaire
// ne donne rien : le fichier neuf garde les droits par défaut sous l'umask.
void reprendre_droits(int fd, const char* nom) {
    struct stat ancien = {};
    if (lstat(nom, &ancien) != 0 || !S_ISREG(ancien.st_mode)) return;
    if (fchown(fd, static_cast<uid_t>(-1), ancien.st_gid) != 0) {
        // Groupe refusé : les droits seuls sont repris.
    }
    if (fchmod(fd, ancien.st_mode & 0777) != 0) {
        // Sans effet sur le contenu : l'enregistrement continue.
    }
}

// Pousse un fichier ou un dossier ouvert jusqu'au disque lui-même.
bool pousser_sur_disque(int fd) {
#ifdef F_FULLFSYNC
    // macOS : fsync laisse les données dans le cache du disque ; F_FULLFSYNC les y écrit.
    if (fcntl(fd, F_FULLFSYNC) == 0) return true;
#endif
    return fsync(fd) == 0;
}

}  // namespace

bool synchroniser_sur_disque() {
    const int dossier = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dossier < 0) return false;
    const bool pousse = pousser_sur_disque(dossier);
    const int erreur = errno;
    close(dossier);
    errno = erreur;
    return pousse;
}

verrou_dossier verrouiller_sur_disque(bool exclusif) {
    verrou_dossier verrou;
    // Le dossier lui-même porte le verrou : aucun fichier de plus dans le dossier du joueur.
    const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return verrou;
    int resultat = 0;
    while ((resultat = flock(fd, exclusif ? LOCK_EX : LOCK_SH)) != 0 && errno == EINTR) {
    }
    if (resultat != 0) {
        close(fd);
        return verrou;
    }
    verrou.poignee = fd;
    return verrou;
}

void deverrouiller_sur_disque(verrou_dossier& verrou) {
    if (verrou.poignee < 0) return;
    // Fermer le descripteur lâche le verrou.
    close(static_cast<int>(verrou.poignee));
    verrou.poignee = -1;
}

bool ecrire_fichier_neuf(const char* temporaire, const char* nom, std::string_view contenu) {
    // Un lien, un tube ou un ancien fichier à ce nom n'est jamais rouvert : il est retiré.
    if (unlink(temporaire) != 0 && errno != ENOENT) return false;
    const int fd = open(temporaire, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    reprendre_droits(fd, nom);
    bool ecrit = tout_ecrire(fd, contenu) && pousser_sur_disque(fd);
    int erreur = ecrit ? 0 : errno;
    if (close(fd) != 0 && ecrit) {
        ecrit = false;
        erreur = errno;
    }
    if (!ecrit) {
        unlink(temporaire);
        errno = erreur;
    }
    return ecrit;
}

void remplacer_fichiers(const char* const temporaires[], const char* const noms[], int erreurs[], int nombre) {
    const sigset_t signaux = signaux_d_arret();
    sigset_t anciens;
    sigprocmask(SIG_BLOCK, &signaux, &anciens);
    for (int i = 0; i < nombre; ++i) erreurs[i] = std::rename(temporaires[i], noms[i]) == 0 ? 0 : errno;
    for (int i = 0; i < nombre; ++i) {
        if (erreurs[i] != 0) unlink(temporaires[i]);
    }
    // Un dossier qui ne se synchronise pas (dans la page web, un stockage plein ou refusé) :
    // aucun renommage n'est sûr de durer, chacun est dit manqué plutôt que réussi.
    if (!synchroniser_dossier()) {
        const int erreur = errno;
        for (int i = 0; i < nombre; ++i) {
            if (erreurs[i] == 0) erreurs[i] = erreur;
        }
    }
    // Un signal arrivé pendant ce temps part ici, sur une sauvegarde entière.
    sigprocmask(SIG_SETMASK, &anciens, nullptr);
}

std::FILE* ouvrir_sauvegarde(const char* nom) {
    // Sans blocage : un tube nommé s'ouvre alors tout de suite, et se reconnaît ensuite.
    const int fd = open(nom, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat ouvert = {};
    if (fstat(fd, &ouvert) != 0 || !S_ISREG(ouvert.st_mode)) {
        close(fd);
        return nullptr;
    }
    std::FILE* fichier = fdopen(fd, "rb");
    if (fichier == nullptr) close(fd);
    return fichier;
}
