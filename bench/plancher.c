/* Le programme plancher : ce que tout programme faisant le même travail que le jeu doit
 * dépenser, sans rien d'autre. Il rejoue, dans l'ordre, les seuls appels système utiles du
 * jeu relevés une fois par comparer.sh : les écritures sur la sortie standard (mêmes octets,
 * mêmes points de vidage, ou une seule écriture quand aucun fichier ne s'intercale), et pour
 * chaque fichier de sauvegarde NOM.tmp ouvert, écrit, poussé sur le disque (fsync), fermé
 * puis renommé en NOM.
 *
 * La table des opérations est produite par comparer.sh et incluse à la compilation :
 *   cc -O2 -DOPERATIONS='"chemin/operations.h"' plancher.c -o plancher
 */
#define _POSIX_C_SOURCE 200809L

#include <fcntl.h>
#include <stddef.h>
#include <stdio.h>
#include <unistd.h>

struct operation {
    char type;          /* S sortie, E erreurs, O ouvrir, W écrire, Y fsync, C fermer, R renommer */
    const char *nom;    /* O : le fichier ouvert ; R : l'ancien nom */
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

int main(void) {
    int fichier = -1;
    for (const struct operation *op = OPERATIONS_DU_JEU; op->type != 0; ++op) {
        int echec = 0;
        switch (op->type) {
            case 'S': echec = tout_ecrire(STDOUT_FILENO, op->octets, op->taille); break;
            case 'E': echec = tout_ecrire(STDERR_FILENO, op->octets, op->taille); break;
            case 'O': echec = (fichier = open(op->nom, O_WRONLY | O_CREAT | O_TRUNC, 0666)) < 0; break;
            case 'W': echec = tout_ecrire(fichier, op->octets, op->taille); break;
            case 'Y': echec = fsync(fichier); break;
            case 'C': echec = close(fichier); fichier = -1; break;
            case 'R': echec = rename(op->nom, op->octets); break;
            default: echec = -1; break;
        }
        if (echec != 0) {
            perror("plancher");
            return 1;
        }
    }
    return 0;
}
