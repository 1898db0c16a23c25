// Les six fichiers de sauvegarde, dans le dossier courant : relire une partie enregistrée
// tout ou rien, écrire un moment de sauvegarde. Rien n'est montré aux joueurs ici : le
// jeu dit lui-même ce que rend un enregistrement (jeu/reprise.cpp).
//
// Un enregistrement (les quatre fichiers d'un échange, les six d'une nouvelle partie)
// est tout ou rien : sous le verrou du dossier, chaque fichier est écrit en entier dans
// un fichier neuf, son nom suivi de ".tmp", et poussé sur le disque ; puis seulement,
// s'ils le sont tous, les renommages se suivent et le dossier est synchronisé. Un arrêt
// brutal laisse donc l'ancienne sauvegarde ou la nouvelle.
#pragma once

#include "commun/etat_partie.h"
#include "plateau/plateau.h"

inline constexpr const char FICHIER_GRILLE_J1[] = "grille_j1.txt";
inline constexpr const char FICHIER_GRILLE_J2[] = "grille_j2.txt";
inline constexpr const char FICHIER_TIRS_J1[] = "grille_j1_tirs.txt";
inline constexpr const char FICHIER_TIRS_J2[] = "grille_j2_tirs.txt";
inline constexpr const char FICHIER_SCORE_J1[] = "tc1.txt";
inline constexpr const char FICHIER_SCORE_J2[] = "tc2.txt";

// Au plus les six fichiers d'une nouvelle partie.
inline constexpr int FICHIERS_PAR_ENREGISTREMENT = 6;

// Ce qu'a donné un enregistrement : chaque fichier manqué avec son errno, et s'il a été
// abandonné (la sauvegarde sur le disque reste alors celle d'avant).
struct compte_rendu {
    int echecs = 0;
    const char* noms[FICHIERS_PAR_ENREGISTREMENT] = {};
    int erreurs[FICHIERS_PAR_ENREGISTREMENT] = {};
    bool abandon = false;
};

// Fin d'un échange : les deux grilles de tirs puis les deux scores.
compte_rendu enregistrer_echange(const etat_partie& e);
// Une nouvelle partie dont la dernière flotte est placée : les six fichiers d'un coup.
compte_rendu enregistrer_nouvelle_partie(const etat_partie& e);

// Un nom qui n'est pas un fichier ordinaire (dossier, tube nommé, périphérique) compte comme absent.
// Lit 64 cases, chacune suivie de blancs à sauter ; faux si le fichier manque ou en a moins.
bool lire_grille(grille& g, const char* nom);
// Lit la première ligne comme un entier (sans chiffres : 0) ; faux si le fichier
// manque, est vide ou tient un nombre hors des entiers signés de 32 bits.
bool lire_score(const char* nom, int& score);

// Les quatre grilles et les deux scores relus dans lu, sous le verrou partagé du dossier ;
// faux si l'un des six fichiers manque ou est incomplet (lu est alors à jeter).
bool lire_sauvegarde(etat_partie& lu);
