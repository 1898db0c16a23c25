// La console nulle des tests unitaires : la partie de la console propre à la plateforme,
// sans terminal. Elle compte ce que le jeu lui demande quand il croit parler à un terminal.
#pragma once

struct appels_de_la_plateforme {
    int effacements = 0;
    int pauses = 0;
    int touches = 0;
};
extern appels_de_la_plateforme appels_terminal;
