// La reprise d'une partie enregistrée, vue des joueurs : chacun voit sa flotte et ses tirs.
#include "jeu/jeu.h"

#include "commun/textes.h"
#include "jeu/ecrans.h"
#include "sauvegarde/sauvegarde.h"

#include <ostream>

bool reprendre_partie(etat_partie& e, const consoles& cs) {
    // Tout est lu dans une copie : l'état ne change que si la sauvegarde est entière.
    etat_partie lu = e;
    const compte_rendu rendu = lire_sauvegarde(lu);
    signaler_enregistrement(cs.j1, rendu);
    if (!rendu.entiere) {
        ecrire(cs.j1, textes::SAUVEGARDE_INCOMPLETE);
        pause_console(cs.j1);
        return false;
    }
    e = lu;

    ecrire(cs.j1, textes::GRILLE_DE, e.pseudo_j1);
    montrer_grille(cs.j1, e.grille_j1);
    pause_console(cs.j1);
    effacer_ecran(cs.j1);

    if (e.mode_de_jeu == MODE_CONTRE_PC) {
        ecrire(cs.j2, textes::GRILLE_DU_PC);
    } else {
        ecrire(cs.j2, textes::GRILLE_DE, e.pseudo_j2);
    }
    montrer_grille(cs.j2, e.grille_j2);
    pause_console(cs.j2);
    effacer_ecran(cs.j2);

    montrer_grille(cs.j1, e.grille_j1_tirs);
    pause_console(cs.j1);
    montrer_grille(cs.j2, e.grille_j2_tirs);
    pause_console(cs.j2);
    pour_chaque_console(cs, [&](console& c) {
        c.sortie << e.tc1 << '\n' << e.tc2 << '\n';
        pause_console(c);
    });
    return true;
}
