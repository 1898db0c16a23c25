// Le dossier de la partie sur les systèmes POSIX (Linux, macOS) : le dossier courant, sur disque.
#include "fichiers/fichiers.h"
#include "fichiers/sur_disque.h"

#include <csignal>

#include <sys/stat.h>

// Une limite de taille de fichier (ulimit -f) tuerait le jeu par SIGXFSZ au milieu d'une
// écriture : ignoré, le dépassement est une erreur d'écriture comme un disque plein.
void preparer_dossier() { std::signal(SIGXFSZ, SIG_IGN); }

verrou_dossier verrouiller_dossier(bool exclusif) { return verrouiller_sur_disque(exclusif); }
void deverrouiller_dossier(verrou_dossier& verrou) { deverrouiller_sur_disque(verrou); }
bool synchroniser_dossier() { return synchroniser_sur_disque(); }
void synchroniser_retrait() {}

mode_t droits_par_defaut() {
    const mode_t masque = umask(0);
    umask(masque);
    return 0666 & ~masque;
}
