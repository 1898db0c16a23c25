// Le PC fort : où tirer, d'après ce qu'il a vu, et rien d'autre.
//
// Une fonction pure : la grille de tirs du PC, son score, la lettre que chaque coup au but a
// fait connaître, et le générateur pour départager les cases égales. Ni console, ni fichier,
// ni horloge : un banc d'essai peut la jouer mille fois, un test lui poser une question.
#pragma once

#include <random>

#include "plateau/plateau.h"

// Pour chaque case touchée, la lettre du navire que le score a désigné ('T', 'C' ou 'P'),
// autre chose quand le PC ne le sait pas (une partie reprise ne l'a pas enregistré).
using navires_reconnus = grille;

// L'indice (ligne × 8 + colonne) de la case où tirer : une des cases où un coup au but
// rapprocherait le plus, en espérance, de la victoire, départagées par un seul tirage du
// générateur ; jamais une case déjà tirée tant qu'il en reste.
int choisir_tir(const grille& tirs, const navires_reconnus& reconnus, int score, std::mt19937& generateur);

// Retient le navire que l'écart de score désigne pour le tir qui vient de toucher la case i.
void reconnaitre_navire(navires_reconnus& reconnus, const grille& tirs, int i, int score_avant, int score_apres);
