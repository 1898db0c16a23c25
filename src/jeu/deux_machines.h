// Le jeu à deux machines, hébergé ou rejoint : deux_machines.cpp là où une connexion s'ouvre,
// sans_reseau.cpp dans la page web, qui ne le peut pas, ou construit sans Asio.
#pragma once

#include "console/console.h"
#include "jeu/options.h"

// Rend le statut de sortie du processus.
int jouer_a_deux_machines(const options_du_jeu& o, console& c);
