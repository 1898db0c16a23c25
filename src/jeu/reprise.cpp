// La partie enregistrée vue des joueurs : les échecs d'un enregistrement, puis la reprise.
#include "jeu/jeu.h"

#include "commun/textes.h"
#include "sauvegarde/sauvegarde.h"

#include <ostream>
#include <string>

void signaler_enregistrement(console& c, const compte_rendu& rendu) {
    for (int i = 0; i < rendu.echecs; ++i) {
        const echec_fichier& echec = rendu.liste[i];
        // La raison est le texte du système, dans l'encodage de la console comme les textes du jeu.
        const std::string raison = composer(c, echec.erreur.message());
        switch (echec.quoi) {
            case operation::verrou:
                c.erreurs << composer(c, textes::DOSSIER_NON_VERROUILLE, std::string(echec.nom) + " : " + raison) << '\n';
                break;
            case operation::lecture:
                c.erreurs << textes::PREFIXE_ECHEC_LECTURE << echec.nom << " : " << raison << '\n';
                break;
            case operation::ecriture:
                c.erreurs << textes::PREFIXE_ECHEC_ENREGISTREMENT << echec.nom << " : " << raison << '\n';
                break;
            case operation::synchronisation:
                c.erreurs << textes::PREFIXE_ECHEC_SYNCHRONISATION << " : " << raison << '\n';
                break;
        }
    }
    if (rendu.abandon) c.erreurs << composer(c, textes::ECHANGE_NON_ENREGISTRE) << '\n';
}

bool reprendre_partie(etat_partie& e, console& c) {
    // Tout est lu dans une copie : l'état ne change que si la sauvegarde est entière.
    etat_partie lu = e;
    const compte_rendu rendu = lire_sauvegarde(lu);
    signaler_enregistrement(c, rendu);
    if (!rendu.entiere) {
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
