// La console nulle des tests unitaires : les opérations brutes du terminal, sans terminal.
// Elle compte ce que la console commune lui demande quand elle croit parler à un terminal,
// et fait comme un système avec ou sans commandes d'effacement et de pause.
#pragma once

struct appels_de_la_plateforme {
    int effacements = 0;
    int pauses = 0;
    int touches = 0;
};
extern appels_de_la_plateforme appels_terminal;
// Vrai : le terminal nul a ses commandes (comme « cls » et « PAUSE ») ; faux : il n'en a pas.
extern bool commandes_du_systeme;
