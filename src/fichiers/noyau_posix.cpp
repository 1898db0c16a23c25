// Le noyau d'un système POSIX sans rien de plus (macOS, la page web).
#include "fichiers/sur_disque.h"

int changer_masque(int comment, const sigset_t* masque, sigset_t* ancien) {
    return sigprocmask(comment, masque, ancien);
}

// Rien ne pousse le dossier sans l'ouvrir : les renommages tiennent, sans plus de garantie.
bool pousser_sans_ouvrir_le_dossier() { return true; }
