/* Le programme plancher : ce que tout programme faisant le même travail que le jeu doit
 * dépenser, sans rien d'autre. Il rejoue, dans l'ordre, les seuls appels système utiles du
 * jeu relevés une fois par comparer.sh : les écritures sur la sortie standard (mêmes octets,
 * mêmes points de vidage, ou une seule écriture quand aucun fichier ne s'intercale), et le
 * travail d'un moment de sauvegarde : le fichier de verrou ouvert et tenu (flock), le journal
 * écrit, poussé et renommé, les signaux retenus, le dossier poussé sur le disque, puis pour
 * chacun des six fichiers son NOM.tmp effacé, créé exclusif à 0600 sans suivre de lien, les
 * droits de NOM repris, écrit, poussé, fermé et renommé, le dossier poussé de nouveau, le
 * journal retiré, les signaux rendus, enfin le verrou rendu.
 *
 * La table des opérations est produite par comparer.sh et incluse à la compilation :
 *   cc -O2 -DOPERATIONS='"chemin/operations.h"' plancher.c -o plancher
 */
#define _DEFAULT_SOURCE

#include <fcntl.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

struct operation {
    char type;          /* S sortie, E erreurs, L verrouiller le dossier, U effacer, O créer,
                           P reprendre les droits, W écrire, Y fsync, C fermer, R renommer,
                           D pousser le dossier sur le disque, V rendre le verrou,
                           M retenir les signaux, N les rendre */
    const char *nom;    /* L : le fichier de verrou ; U, O : le fichier ; P : l'ancien fichier ;
                           R : l'ancien nom */
    const char *octets; /* S, E, W : les octets ; R : le nouveau nom */
    size_t taille;
};

static const struct operation OPERATIONS_DU_JEU[] = {
#include OPERATIONS
    {0, NULL, NULL, 0},
};

/* Une écriture complète, reprise si le noyau n'en prend qu'une partie. */
static int tout_ecrire(int fd, const char *octets, size_t taille) {
    while (taille > 0) {
        const ssize_t ecrits = write(fd, octets, taille);
        if (ecrits < 0) return -1;
        octets += ecrits;
        taille -= (size_t)ecrits;
    }
    return 0;
}

/* Les droits et le groupe de l'ancien fichier, s'il existe, passés au nouveau. */
static int reprendre_droits(int fd, const char *nom) {
    struct stat ancien;
    if (lstat(nom, &ancien) != 0 || !S_ISREG(ancien.st_mode)) return 0;
    if (fchown(fd, (uid_t)-1, ancien.st_gid) != 0) return 0;
    return fchmod(fd, ancien.st_mode & 0777);
}

/* Le dossier courant ouvert, puis poussé sur le disque. */
static int ouvrir_dossier(void) { return open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

static int pousser_dossier(void) {
    const int fd = ouvrir_dossier();
    if (fd < 0) return -1;
    const int echec = fsync(fd);
    return close(fd) != 0 ? -1 : echec;
}

int main(void) {
    int fichier = -1;
    int verrou = -1;
    sigset_t tous;
    sigset_t anciens;
    sigfillset(&tous);
    for (const struct operation *op = OPERATIONS_DU_JEU; op->type != 0; ++op) {
        int echec = 0;
        switch (op->type) {
            case 'S': echec = tout_ecrire(STDOUT_FILENO, op->octets, op->taille); break;
            case 'E': echec = tout_ecrire(STDERR_FILENO, op->octets, op->taille); break;
            case 'L':
                echec = (verrou = open(op->nom, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) < 0 ||
                        flock(verrou, LOCK_EX) != 0;
                break;
            case 'U': unlink(op->nom); break;
            case 'O':
                echec = (fichier = open(op->nom, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)) < 0;
                break;
            case 'P': echec = reprendre_droits(fichier, op->nom); break;
            case 'W': echec = tout_ecrire(fichier, op->octets, op->taille); break;
            case 'Y': echec = fsync(fichier); break;
            case 'C': echec = close(fichier); fichier = -1; break;
            case 'R': echec = rename(op->nom, op->octets); break;
            case 'D': echec = pousser_dossier(); break;
            case 'V': echec = close(verrou); verrou = -1; break;
            case 'M': echec = sigprocmask(SIG_BLOCK, &tous, &anciens); break;
            case 'N': echec = sigprocmask(SIG_SETMASK, &anciens, NULL); break;
            default: echec = -1; break;
        }
        if (echec != 0) {
            perror("plancher");
            return 1;
        }
    }
    return 0;
}
