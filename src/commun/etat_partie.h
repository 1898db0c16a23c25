// L'état d'une partie, que le pilote possède du début à la fin du processus.
#pragma once

#include <random>

#include "commun/pseudonyme.h"
#include "plateau/plateau.h"

inline constexpr int SCORE_VICTOIRE = 110;  // un score strictement supérieur gagne
inline constexpr int ARRET = 99;            // la valeur d'arrêt du joueur 1

inline constexpr int MODE_DEUX_JOUEURS = 0;
inline constexpr int MODE_CONTRE_PC = 1;
inline constexpr int NOUVELLE_PARTIE = 0;
inline constexpr int REPRISE = 1;

struct etat_partie {
    int mode_de_jeu = MODE_DEUX_JOUEURS;
    int choix_partie = NOUVELLE_PARTIE;
    char pseudo_j1[TAILLE_PSEUDO] = {};
    char pseudo_j2[TAILLE_PSEUDO] = {};
    grille grille_j1 = {};       // la flotte du joueur 1
    grille grille_j1_tirs = {};  // les tirs du joueur 1 sur grille_j2
    grille grille_j2 = {};       // la flotte du joueur 2 ou du PC
    grille grille_j2_tirs = {};  // les tirs du joueur 2 ou du PC sur grille_j1
    int tc1 = 0;                 // score du joueur 1
    int tc2 = 0;                 // score du joueur 2 ou du PC
    std::mt19937 generateur;     // la flotte et les tirs du PC ; main le sème une fois
    bool pc_fort = false;        // le PC tire en raisonnant (--pc-fort) plutôt qu'au hasard
    // Pour chaque coup au but du PC fort, le navire que son score lui a désigné ; jamais
    // enregistré : une partie reprise le déduit de nouveau de la grille de tirs et du score.
    grille navires_reconnus_pc = {};
};
