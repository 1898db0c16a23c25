// Le point d'entrée : lit les options, lie la console à l'entrée et à la sortie standard, puis joue.
#include "commun/etat_partie.h"
#include "console/console.h"
#include "fichiers/fichiers.h"
#include "jeu/deux_machines.h"
#include "jeu/jeu.h"
#include "jeu/options.h"

#include <ctime>

int main(int argc, char** argv) {
    console c = ouvrir_console_standard();
    // L'aide, la version, une option mal donnée : répondues avant que rien d'autre ne se fasse.
    const options_du_jeu options = lire_options(argc, argv);
    if (options.action == demande::deux_machines) return jouer_a_deux_machines(options, c);
    if (options.action != demande::jouer) return repondre_aux_options(options, c);
    preparer_dossier();
    etat_partie e;
    e.pc_fort = options.pc_fort;
    e.generateur.seed(static_cast<std::mt19937::result_type>(std::time(nullptr)));
    // Un seul clavier : la même console pour les deux joueurs.
    return jouer(e, {c, c});
}
