// Ce que plusieurs écrans du jeu montrent : une grille, le bandeau encadré du titre et des
// victoires, et ce que voient les deux joueurs.
#pragma once

#include <string_view>

#include "console/console.h"
#include "jeu/jeu.h"
#include "plateau/plateau.h"

// La grille g sur la console c.
void montrer_grille(console& c, const grille& g);

// Encadre le texte modele, composé avec mot, qui finit déjà par un saut de ligne.
void montrer_bandeau(console& c, std::string_view modele, std::string_view mot = {});

// Sur deux machines, quand un joueur se met à placer sa flotte ou à tirer, l'autre voit qui
// il attend.
void montrer_attente(const consoles& cs, const etat_partie& e, joueur qui_joue);
// Sur deux machines, le tir accepté (ligne et colonne de 0 à 7) est dit à l'autre joueur.
void montrer_tir_adverse(const consoles& cs, const etat_partie& e, joueur tireur, int ligne, int colonne,
                         bool touche);

// Fait f sur chaque console une fois : à un seul clavier, les deux joueurs n'en ont qu'une.
template <typename F>
void pour_chaque_console(const consoles& cs, F f) {
    f(cs.j1);
    if (&cs.j2 != &cs.j1) f(cs.j2);
}
