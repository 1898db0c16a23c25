// Les grilles de 8 × 8 cases et leur affichage.
#pragma once

#include <array>
#include <iosfwd>

inline constexpr int COTE = 8;
inline constexpr int CASES = COTE * COTE;

// Une grille : 64 lettres, ligne après ligne ; la case (x, y) est à l'indice (x - 1) * 8 + (y - 1).
using grille = std::array<char, CASES>;

inline constexpr char EAU = '-';
inline constexpr char TOUCHE = 'O';
inline constexpr char RATE = 'X';

inline constexpr bool dans_la_grille(int x, int y) { return x >= 1 && x <= COTE && y >= 1 && y <= COTE; }
// La case typée (x, y), x et y de 1 à 8 : à vérifier avec dans_la_grille() avant.
inline constexpr int indice_case(int x, int y) { return (x - 1) * COTE + (y - 1); }

void remplir_grille(grille& g);
void afficher_grille(std::ostream& sortie, const grille& g);
