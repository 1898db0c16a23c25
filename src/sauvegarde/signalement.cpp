// Ce que rend un moment de sauvegarde, dit sur la sortie d'erreur d'une console.
#include "sauvegarde/sauvegarde.h"

#include "commun/textes.h"
#include "console/console.h"

#include <cstring>
#include <ostream>

void signaler_enregistrement(console& c, const compte_rendu& rendu) {
    for (int i = 0; i < rendu.echecs; ++i) {
        c.erreurs << textes::PREFIXE_ECHEC_ENREGISTREMENT << rendu.noms[i] << " : " << std::strerror(rendu.erreurs[i])
                  << '\n';
    }
    if (rendu.abandon) c.erreurs << composer(c, textes::ECHANGE_NON_ENREGISTRE) << '\n';
}
