// Les opérations brutes du terminal de chaque plateforme : console_posix.cpp,
// console_windows.cpp ou console_web.cpp, choisi par CMake. Elles ne savent rien du
// jeu ni de la console commune, qu'elles n'appellent jamais : console.cpp les compose.
#pragma once

// L'encodage du terminal : UTF-8, ou la page de code 850 (Windows).
extern const bool CONSOLE_UTF8;

// Branche l'entrée et la sortie standard sur le terminal de la plateforme quand elles en
// sont un (Windows : lignes lues et écrites par l'API de la console ; la page : son
// terminal) ; une fois, avant tout.
void preparer_flux_standard();
bool entree_est_terminal();
bool sortie_est_terminal();

// La commande d'effacement et celle de pause du système, quand il en a (Windows : « cls »
// et « PAUSE ») : vrai si elle a servi. Faux ailleurs : un terminal POSIX efface par la
// séquence d'un tube, et sa pause est l'invite puis une touche.
bool effacer_par_le_systeme();
bool pause_par_le_systeme();

// Une touche lue brute et sans écho sur l'entrée standard, qui est un terminal.
void lire_touche();
// Remet le terminal comme il était si une touche est attendue : sûre depuis un autre fil,
// juste avant que le processus ne finisse (POSIX ; ailleurs, le mode ne change jamais).
void remettre_terminal();
