// Les tirages du PC refaits à la main depuis un générateur : ce que le jeu doit
// obtenir pour une graine donnée, écrit indépendamment du code du jeu.
#pragma once

#include <algorithm>
#include <random>
#include <string>

// La flotte du PC acceptée : essais tirés ligne, colonne, direction pour T, C puis P,
// jusqu'à neuf cases distinctes, chaque navire dans la grille et dans sa ligne.
inline std::string flotte_pc_rejouee(std::mt19937& generateur) {
    for (;;) {
        std::string g(64, '-');
        bool dehors = false;
        const std::pair<char, int> flotte[] = {{'T', 2}, {'C', 3}, {'P', 4}};
        for (const auto& [lettre, longueur] : flotte) {
            const int l = static_cast<int>(generateur() % 8);
            const int k = static_cast<int>(generateur() % 8);
            const int d = static_cast<int>(generateur() % 4);
            for (int i = 0; i < longueur; ++i) {
                const int li = l + (d == 0 ? -i : d == 2 ? i : 0);
                const int ki = k + (d == 1 ? i : d == 3 ? -i : 0);
                if (li < 0 || li > 7 || ki < 0 || ki > 7) {
                    dehors = true;
                } else {
                    g[static_cast<std::size_t>(li * 8 + ki)] = lettre;
                }
            }
        }
        if (!dehors && std::count(g.begin(), g.end(), '-') == 55) return g;
    }
}
