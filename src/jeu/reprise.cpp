// La partie enregistrée vue des joueurs : les échecs d'un enregistrement, puis la reprise.
#include "jeu/jeu.h"

#include "commun/textes.h"
#include "sauvegarde/sauvegarde.h"

#include <cstring>
#include <ostream>

void signaler_enregistrement(console& c, const compte_rendu& rendu) {
    for (int i = 0; i < rendu.echecs; ++i) {
        c.erreurs << textes::PREFIXE_ECHEC_ENREGISTREMENT << rendu.noms[i] << " : " << std::strerror(rendu.erreurs[i])
                  << '\n';
    }
    if (rendu.abandon) c.erreurs << composer(c, textes::ECHANGE_NON_ENREGISTRE) << '\n';
}

bool reprendre_partie(etat_partie& e, console& c) {
    // Tout est lu dans une copie : l'état ne change que si la sauvegarde est entière.
    etat_partie lu = e;
    if (!lire_sauvegarde(lu)) {
        ecrire(c, textes::SAUVEGARDE_INCOMPLETE);
        pause_console(c);
        return false;
    }
    e = lu;

    ecrire(c, textes::GRILLE_DE, e.pseudo_j1);
    afficher_grille(c.sortie, e.grille_j1);
    pause_console(c);
    effacer_ecran(c);

    if (e.mode_de_jeu == MODE_CONTRE_PC) {
        ecrire(c, textes::GRILLE_DU_PC);
    } else {
        ecrire(c, textes::GRILLE_DE, e.pseudo_j2);
    }
    afficher_grille(c.sortie, e.grille_j2);
    pause_console(c);
    effacer_ecran(c);

    afficher_grille(c.sortie, e.grille_j1_tirs);
    pause_console(c);
    afficher_grille(c.sortie, e.grille_j2_tirs);
    pause_console(c);
    c.sortie << e.tc1 << '\n' << e.tc2 << '\n';
    pause_console(c);
    return true;
}
