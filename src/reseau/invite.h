// L'invité du jeu à deux machines : la console du joueur 2, qui fait sur son propre terminal
// ce que l'hôte lui demande et lui répond. Il ne garde rien : la partie est celle de l'hôte.
#pragma once

#include <string>

#include "console/console.h"

// Demande le code, rejoint l'hôte, puis sert ses demandes jusqu'à l'arrêt ; rend le statut
// de sortie (0 à l'arrêt de la partie, 1 si l'hôte est injoignable, complet, d'une autre
// version, ou si la liaison se coupe).
// remettre_terminal : ce qui remet le terminal de la console quand le processus doit finir
// d'un autre fil (la liaison coupée, ou l'arrêt de l'hôte, pendant que le joueur tape).
int jouer_invite(console& c, const std::string& hote, int port, void (*remettre_terminal)());
