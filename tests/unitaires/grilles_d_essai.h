// Les grilles dont se servent les tests de la sauvegarde et de la reprise.
#pragma once

#include <cstddef>
#include <string>

#include "plateau/plateau.h"

// Une flotte placée : le Torpilleur, le Croiseur et le Porte-avions en tête de leurs lignes.
inline const std::string FLOTTE = "TT------CCC-----PPPP" + std::string(44, '-');

inline grille grille_de(const std::string& lettres) {
    grille g;
    for (int i = 0; i < CASES; ++i) g[i] = lettres[static_cast<std::size_t>(i)];
    return g;
}

// Les 64 cases en huit lignes de huit, chacune suivie de fin_de_ligne.
inline std::string huit_lignes(const std::string& cases, const std::string& fin_de_ligne) {
    std::string texte;
    for (std::size_t l = 0; l < 8; ++l) texte += cases.substr(l * 8, 8) + fin_de_ligne;
    return texte;
}
