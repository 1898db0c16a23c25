// Les opérations brutes du terminal de chaque plateforme : console_posix.cpp,
// console_windows.cpp ou console_web.cpp, choisi par CMake. Elles ne savent rien du
// jeu ni de la console commune, qu'elles n'appellent jamais : console.cpp les compose.
#pragma once

#include <string>
#include <string_view>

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
// Les octets de la page de code 850 en UTF-8, et retour, une lettre que la page n'a pas
// devenant « ? » (Windows ; ailleurs la console est en UTF-8 et elles ne servent pas).
std::string page_850_vers_utf8(std::string_view octets);
std::string utf8_vers_page_850(std::string_view texte);

// Remet le terminal comme il était si une touche est attendue : sûre depuis un autre fil,
// juste avant que le processus ne finisse (POSIX ; ailleurs, le mode ne change jamais).
void remettre_terminal();
