// Trois PC contre les mêmes flottes : celui qui tire au hasard et peut retirer au même endroit,
// celui qui ne retire jamais au même endroit, et le PC fort. Pour chacun, le nombre de tirs
// jusqu'à un score au-delà de la victoire ; pour le PC fort, le temps de choisir un tir.
//
//   duel_des_pc [PARTIES]   (10000 parties par sorte de flotte si rien n'est dit)
#include "commun/etat_partie.h"
#include "jeu/jeu.h"
#include "plateau/plateau.h"
#include "strategie/strategie.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int TIRS_MAX = 100000;  // le PC au hasard finit toujours, mais sans borne connue

// Neuf cases distinctes tirées au hasard : deux au Torpilleur, trois au Croiseur, quatre au Porte-avions.
void tirer_cases_quelconques(grille& g, std::mt19937& generateur) {
    remplir_grille(g);
    const char lettres[] = "TTCCCPPPP";
    for (int n = 0; n < 9;) {
        const int i = tirer_entier(generateur, CASES);
        if (g[static_cast<std::size_t>(i)] != EAU) continue;
        g[static_cast<std::size_t>(i)] = lettres[n++];
    }
}

bool deja_tire(const grille& tirs, int i) {
    return tirs[static_cast<std::size_t>(i)] == TOUCHE || tirs[static_cast<std::size_t>(i)] == RATE;
}

enum class pc { hasard, sans_redite, fort };

struct chronos {
    std::vector<double> tirs;  // microsecondes par tir choisi
};

// Joue le PC contre la flotte jusqu'à la victoire ; rend le nombre de tirs.
int jouer_jusqu_a_la_victoire(pc qui, const grille& flotte, std::mt19937& generateur, chronos& temps) {
    grille tirs;
    remplir_grille(tirs);
    navires_reconnus reconnus = {};
    int score = 0;
    for (int n = 1; n <= TIRS_MAX; ++n) {
        int i = 0;
        if (qui == pc::hasard) {
            const int ligne = tirer_entier(generateur, COTE);
            i = ligne * COTE + tirer_entier(generateur, COTE);
        } else if (qui == pc::sans_redite) {
            int libres = 0;
            for (int k = 0; k < CASES; ++k) libres += deja_tire(tirs, k) ? 0 : 1;
            int rang = tirer_entier(generateur, libres);
            for (i = 0; deja_tire(tirs, i) || rang-- > 0; ++i) {
            }
        } else {
            const auto debut = std::chrono::steady_clock::now();
            i = choisir_tir(tirs, reconnus, score, generateur);
            const auto fin = std::chrono::steady_clock::now();
            temps.tirs.push_back(std::chrono::duration<double, std::micro>(fin - debut).count());
        }
        const char lettre = flotte[static_cast<std::size_t>(i)];
        const int avant = score;
        if (est_navire(lettre)) {
            tirs[static_cast<std::size_t>(i)] = TOUCHE;
            score += points_du_tir(lettre, score);
        } else {
            tirs[static_cast<std::size_t>(i)] = RATE;
        }
        if (qui == pc::fort) reconnaitre_navire(reconnus, tirs, i, avant, score);
        if (score > SCORE_VICTOIRE) return n;
    }
    return TIRS_MAX;
}

struct resume {
    double moyenne;
    int mediane;
    int p90;
    int pire;
};

resume resumer(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    double somme = 0;
    for (int x : v) somme += x;
    return {somme / static_cast<double>(v.size()), v[v.size() / 2], v[v.size() * 9 / 10], v.back()};
}

}  // namespace

int main(int argc, char** argv) {
    const int parties = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (parties <= 0) {
        std::fprintf(stderr, "duel_des_pc: nombre de parties invalide\n");
        return 2;
    }
    const char* noms_flottes[] = {"navires droits", "neuf cases quelconques"};
    const char* noms_pc[] = {"PC au hasard", "PC sans redite", "PC fort"};
    std::printf("%d parties par sorte de flotte ; tirs du PC jusqu'à un score au-delà de %d\n\n", parties,
                SCORE_VICTOIRE);
    std::printf("%-24s %-16s %8s %8s %8s %8s\n", "flotte", "PC", "moyenne", "médiane", "90e", "pire");
    chronos temps;
    std::vector<double> pires_par_partie;
    for (int sorte = 0; sorte < 2; ++sorte) {
        std::mt19937 flottes(static_cast<std::mt19937::result_type>(2026 + sorte));
        std::mt19937 generateurs[] = {std::mt19937(1), std::mt19937(2), std::mt19937(3)};
        std::vector<int> coups[3];
        for (int partie = 0; partie < parties; ++partie) {
            grille flotte;
            if (sorte == 0) {
                tirer_flotte_pc(flotte, flottes);
            } else {
                tirer_cases_quelconques(flotte, flottes);
            }
            for (int qui = 0; qui < 3; ++qui) {
                const std::size_t deja = temps.tirs.size();
                coups[qui].push_back(jouer_jusqu_a_la_victoire(static_cast<pc>(qui), flotte,
                                                               generateurs[qui], temps));
                if (temps.tirs.size() > deja) {
                    pires_par_partie.push_back(*std::max_element(temps.tirs.begin() + static_cast<long>(deja),
                                                                 temps.tirs.end()));
                }
            }
        }
        for (int qui = 0; qui < 3; ++qui) {
            const resume r = resumer(coups[qui]);
            std::printf("%-24s %-16s %8.2f %8d %8d %8d\n", noms_flottes[sorte], noms_pc[qui], r.moyenne, r.mediane,
                        r.p90, r.pire);
        }
    }
    std::sort(temps.tirs.begin(), temps.tirs.end());
    std::sort(pires_par_partie.begin(), pires_par_partie.end());
    std::printf("\nPC fort, temps pour choisir un tir : médiane %.0f µs, 90e %.0f µs, pire %.0f µs ;"
                " pire tir d'une partie : médiane %.0f µs\n",
                temps.tirs[temps.tirs.size() / 2], temps.tirs[temps.tirs.size() * 9 / 10], temps.tirs.back(),
                pires_par_partie[pires_par_partie.size() / 2]);
    return 0;
}
