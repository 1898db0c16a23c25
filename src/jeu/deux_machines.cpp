// Le jeu à deux machines là où une connexion s'ouvre : l'hôte mène la partie, la console de
// son second joueur étant celle de l'invité ; l'invité ne fait que lui servir de console.
#include "jeu/deux_machines.h"

#include "commun/textes.h"
#include "console/plateforme.h"
#include "fichiers/fichiers.h"
#include "jeu/jeu.h"
#include "reseau/hote.h"
#include "reseau/invite.h"

#include <ostream>
#include <string>

namespace {

int heberger(int port, console& c) {
    // Le port s'ouvre avant l'écran titre : occupé, rien d'autre ne se montre.
    std::string raison;
    const auto hote = ouvrir_hote(port, raison);
    if (hote == nullptr) {
        c.erreurs << composer(c, textes::PORT_IMPOSSIBLE, std::to_string(port) + " : " + raison) << '\n';
        c.erreurs.flush();
        return 1;
    }
    preparer_dossier();
    etat_partie e;
    invite_distant invite(*hote, c);
    try {
        return jouer(e, {c, invite.console_du_joueur()});
    } catch (const arret_de_l_invite&) {
        ecrire(c, textes::PARTIE_STOPPEE);
        c.sortie.flush();
        return 0;
    }
}

}  // namespace

int jouer_a_deux_machines(const options_du_jeu& o, console& c) {
    if (o.rejoindre) return jouer_invite(c, o.hote, o.port, remettre_terminal);
    return heberger(o.port, c);
}
