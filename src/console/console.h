// La console du jeu : tout ce qui parle aux joueurs passe par ici.
//
// Le reste du jeu n'inclut jamais d'en-tête de plateforme : la partie commune
// (console.cpp) lit et écrit les flux donnés, la partie propre à la plateforme
// (console_posix.cpp, console_windows.cpp ou console_web.cpp, choisie par CMake) efface
// l'écran et attend une touche (plateforme.h). Les fichiers de sauvegarde ont leur
// propre pièce (fichiers/).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "commun/etat_partie.h"

// L'encodage de la plateforme : vrai hors Windows.
extern const bool CONSOLE_UTF8;

// Le contexte de console que le pilote possède avec l'état de la partie.
// main le lie à l'entrée et à la sortie standard ; les tests à des flux en mémoire.
struct console {
    std::istream& entree;
    std::ostream& sortie;
    std::ostream& erreurs;
    bool entree_terminal = false;  // l'entrée standard est un terminal
    bool sortie_terminal = false;  // la sortie standard est un terminal
    // L'encodage des accents et des pseudonymes : UTF-8, ou la page de code 850 (Windows).
    bool utf8 = CONSOLE_UTF8;
};

// Ce que rend une lecture.
enum class lecture {
    valeur,       // la variable a reçu une valeur
    sans_valeur,  // pas un nombre (le reste de la ligne est jeté) : à refuser
    fin,          // fin de l'entrée : la partie s'arrête
};

// Les cinq opérations de console.
void effacer_ecran(console& c);
void pause_console(console& c);
void attendre_touche(console& c);
lecture lire_entier(console& c, int& variable);
lecture lire_mot(console& c, char (&tampon)[TAILLE_PSEUDO]);

// Les textes du jeu sont écrits en UTF-8 dans les sources ; composer() les met dans
// l'encodage de la console (UTF-8, ou page de code 850 sous Windows) et remplace
// chaque « %s » par mot, copié tel quel : un pseudonyme n'est jamais un format.
std::string composer(const console& c, std::string_view modele, std::string_view mot = {});
void ecrire(console& c, std::string_view modele, std::string_view mot = {});

// Propre à la plateforme.
// Branche l'entrée et la sortie standard sur la console de la plateforme ; main l'appelle une fois, avant tout.
void preparer_flux_standard();
bool entree_est_terminal();
bool sortie_est_terminal();
