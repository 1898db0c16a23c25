// La console du jeu : tout ce qui parle à un joueur passe par ici.
//
// Le reste du jeu n'inclut jamais d'en-tête de plateforme : la partie commune
// (console.cpp) lit et écrit les flux donnés et compose les quelques opérations brutes du
// terminal de la plateforme (plateforme.h : console_posix.cpp, console_windows.cpp ou
// console_web.cpp, choisie par CMake). La console ne sait rien de la partie ; les fichiers
// de sauvegarde ont leur propre pièce (fichiers/).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "commun/pseudonyme.h"

// Ce que rend une lecture.
enum class lecture {
    valeur,       // la variable a reçu une valeur
    sans_valeur,  // pas un nombre (le reste de la ligne est jeté) : à refuser
    fin,          // fin de l'entrée : la partie s'arrête
};

// Le joueur d'une console assis devant une autre machine : ses flux ne mènent à aucun
// terminal d'ici, et chaque opération de console lui est demandée, puis attend sa réponse.
// Le jeu à deux machines la fournit (reseau/) ; la console n'en sait pas plus.
struct console_distante {
    virtual void effacer() = 0;
    virtual void pause() = 0;
    virtual void touche() = 0;
    virtual lecture entier(int& variable) = 0;
    virtual lecture mot(char (&tampon)[TAILLE_PSEUDO]) = 0;
    // Attend qu'un joueur s'assoie en face (la première fois, en disant comment venir).
    virtual void accueillir() = 0;
    // Son pseudonyme est donné : vrai s'il est toujours là, et ne sera plus remplacé que par
    // lui-même ; faux s'il est parti avant, un autre joueur étant accueilli à sa place.
    virtual bool garder(std::string_view pseudo) = 0;
    // La partie s'arrête : l'autre machine le montre et finit.
    virtual void arreter() = 0;

protected:
    console_distante() = default;
    console_distante(const console_distante&) = default;
    console_distante& operator=(const console_distante&) = default;
    ~console_distante() = default;
};

// Une console : ses flux et ce qu'ils sont. Le pilote en tient une par joueur (à un seul
// clavier, la même pour les deux) ; les tests en lient à des flux en mémoire.
struct console {
    std::istream& entree;
    std::ostream& sortie;
    std::ostream& erreurs;
    bool entree_terminal = false;  // l'entrée est un terminal
    bool sortie_terminal = false;  // la sortie est un terminal
    // L'encodage des accents et des pseudonymes : UTF-8, ou la page de code 850 (Windows).
    bool utf8 = true;
    // Sur deux machines, la console du joueur d'en face ; nullptr pour un terminal d'ici.
    console_distante* distante = nullptr;
};

// La console de l'entrée, de la sortie et de la sortie d'erreur standard, branchées sur le
// terminal de la plateforme ; main l'ouvre une fois, avant tout.
console ouvrir_console_standard();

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

// Un texte de l'encodage de la console en UTF-8, celui de la liaison entre deux machines, et
// retour (une lettre que la page 850 n'a pas y devient « ? ») ; sans changement en UTF-8.
std::string vers_utf8(const console& c, std::string_view texte);
std::string depuis_utf8(const console& c, std::string_view texte);

// Un octet montré seul (une case de grille, entre deux tabulations) : tel quel s'il est un
// caractère imprimable de l'encodage de la console, « ? » sinon (un contrôle, ESC, DEL ; en
// UTF-8 tout octet de 0x80 à 0xFF, qui seul n'est pas un caractère). Un fichier de
// sauvegarde planté n'envoie ainsi aucune séquence au terminal.
char octet_affichable(const console& c, char octet);
