// Ce que rend un moment de sauvegarde, dit sur la sortie d'erreur d'une console.
#include "sauvegarde/sauvegarde.h"

#include "commun/textes.h"
#include "console/console.h"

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
