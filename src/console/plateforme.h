// Ce que chaque plateforme fournit à console.cpp quand le flux est un terminal,
// et les deux aides communes dont elle peut se servir.
#pragma once

struct console;

// Fournies par console_posix.cpp, console_windows.cpp ou console_web.cpp.
void effacer_terminal(console& c);
void pause_terminal(console& c);
void lire_touche();

// Fournies par console.cpp.
void effacer_par_sequence(console& c);
void ecrire_invite_pause(console& c);
// L'invite, une touche lue par lire_touche(), puis le saut de ligne : la pause d'un terminal POSIX.
void pause_par_touche(console& c);
