// Les six fichiers de sauvegarde, dans le dossier courant : relire une partie enregistrée
// tout ou rien, écrire un moment de sauvegarde et dire ce qu'il a rendu (signalement.cpp).
// Le pilote du jeu est seul à enregistrer ; la reprise montre elle-même ce qu'elle relit.
//
// Un moment de sauvegarde (la fin d'un échange, ou une nouvelle partie une fois placée)
// écrit toujours les six fichiers, sous le verrou exclusif du dossier, et passe par un
// journal : bataille-navale.journal, qui tient les six contenus, est écrit à côté puis
// renommé en place et le dossier synchronisé ; ce renommage engage le moment. Puis les six
// fichiers sont écrits et renommés, le dossier synchronisé et le journal retiré. Une
// reprise qui trouve un journal entier le finit d'abord ; un journal incomplet n'a jamais
// engagé rien, il est retiré. Un arrêt brutal, une coupure de courant ou un renommage
// manqué laissent donc, à la reprise suivante, l'ancienne sauvegarde entière ou la nouvelle.
#pragma once

#include "commun/etat_partie.h"
#include "plateau/plateau.h"

inline constexpr const char FICHIER_GRILLE_J1[] = "grille_j1.txt";
inline constexpr const char FICHIER_GRILLE_J2[] = "grille_j2.txt";
inline constexpr const char FICHIER_TIRS_J1[] = "grille_j1_tirs.txt";
inline constexpr const char FICHIER_TIRS_J2[] = "grille_j2_tirs.txt";
inline constexpr const char FICHIER_SCORE_J1[] = "tc1.txt";
inline constexpr const char FICHIER_SCORE_J2[] = "tc2.txt";

inline constexpr const char FICHIER_JOURNAL[] = "bataille-navale.journal";

// Les six fichiers de chaque moment, et le journal qui les engage.
inline constexpr int FICHIERS_PAR_ENREGISTREMENT = 6;

// Ce qu'a donné un moment de sauvegarde : chaque fichier manqué (le journal compris) avec
// son errno, et s'il a été abandonné : le journal n'a pas pu être engagé, la sauvegarde sur
// le disque reste celle d'avant. Un fichier manqué après le journal engagé n'abandonne
// rien : la reprise suivante le réécrit depuis le journal.
struct compte_rendu {
    int echecs = 0;
    const char* noms[FICHIERS_PAR_ENREGISTREMENT + 1] = {};
    int erreurs[FICHIERS_PAR_ENREGISTREMENT + 1] = {};
    bool abandon = false;
};

// Un moment de sauvegarde : la fin d'un échange, ou une nouvelle partie dont la dernière
// flotte est placée. Les deux écrivent les mêmes six fichiers (les flottes, même
// inchangées, avec les tirs et les scores) : deux parties d'un même dossier, ou des
// échanges après une nouvelle partie non enregistrée, ne laissent jamais les flottes de
// l'une sous les tirs de l'autre.
compte_rendu enregistrer_partie(const etat_partie& e);

struct console;
// Une ligne sur la sortie d'erreur par fichier manqué, puis celle de l'abandon s'il y a lieu.
void signaler_enregistrement(console& c, const compte_rendu& rendu);

// Un nom qui n'est pas un fichier ordinaire (dossier, tube nommé, périphérique) compte comme absent.
// Lit 64 cases, chacune suivie de blancs à sauter ; faux si le fichier manque ou en a moins.
bool lire_grille(grille& g, const char* nom);
// Lit la première ligne comme un entier (sans chiffres : 0) ; faux si le fichier
// manque, est vide ou tient un nombre hors des entiers signés de 32 bits.
bool lire_score(const char* nom, int& score);

// Relit dans lu les quatre grilles et les deux scores : les six fichiers, ou les contenus
// d'un journal entier laissé là, que la relecture finit d'abord. Sous le verrou partagé du
// dossier (exclusif le temps de finir le journal) ; faux si l'un des six manque ou est
// incomplet (lu est alors à jeter).
bool lire_sauvegarde(etat_partie& lu);
