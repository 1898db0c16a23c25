// Sans connexion possible (la page web) ou construit sans Asio : le jeu à deux machines n'y est pas.
#include "jeu/deux_machines.h"

int jouer_a_deux_machines(const options_du_jeu& o, console& c) { return repondre_aux_options(o, c); }
