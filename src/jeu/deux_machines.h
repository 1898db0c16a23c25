// Le jeu à deux machines, hébergé ou rejoint : deux_machines.cpp là où une connexion s'ouvre,
// deux_machines_web.cpp dans la page web, qui ne le peut pas.
#pragma once

#include "console/console.h"
#include "jeu/options.h"

// Rend le statut de sortie du processus.
int jouer_a_deux_machines(const options_du_jeu& o, console& c);
