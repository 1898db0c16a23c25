// Le jeu à deux machines là où une connexion s'ouvre.
#include "jeu/deux_machines.h"

#include "reseau/invite.h"

int jouer_a_deux_machines(const options_du_jeu& o, console& c) {
    if (o.rejoindre) return jouer_invite(c, o.hote, o.port);
    // L'hôte n'est pas encore là : l'option le dit et finit.
    return repondre_aux_options(o, c);
}
