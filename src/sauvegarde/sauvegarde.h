// Les six fichiers de sauvegarde, dans le dossier courant, et la reprise d'une partie.
//
// Un enregistrement (un fichier, les quatre d'un échange, les six d'une nouvelle partie)
// est tout ou rien : sous le verrou du dossier, chaque fichier est écrit en entier dans
// un fichier neuf, son nom suivi de ".tmp", et poussé sur le disque ; puis seulement,
// s'ils le sont tous, les renommages se suivent et le dossier est synchronisé. Un arrêt
// brutal laisse donc l'ancienne sauvegarde ou la nouvelle. Chaque échec est signalé
// par une ligne sur la sortie d'erreur et la partie continue.
#pragma once

#include <iosfwd>

#include "console/console.h"
#include "commun/etat_partie.h"
#include "plateau/plateau.h"

inline constexpr const char FICHIER_GRILLE_J1[] = "grille_j1.txt";
inline constexpr const char FICHIER_GRILLE_J2[] = "grille_j2.txt";
inline constexpr const char FICHIER_TIRS_J1[] = "grille_j1_tirs.txt";
inline constexpr const char FICHIER_TIRS_J2[] = "grille_j2_tirs.txt";
inline constexpr const char FICHIER_SCORE_J1[] = "tc1.txt";
inline constexpr const char FICHIER_SCORE_J2[] = "tc2.txt";

// Les 64 lettres, sans séparateur ni saut de ligne ; faux si l'enregistrement a échoué.
bool ecrire_grille(const grille& g, const char* nom, std::ostream& erreurs);
// Le score en décimal, sans saut de ligne ; faux si l'enregistrement a échoué.
bool ecrire_score(int score, const char* nom, std::ostream& erreurs);

// Un nom qui n'est pas un fichier ordinaire (dossier, tube nommé, périphérique) compte comme absent.
// Lit 64 cases, chacune suivie de blancs à sauter ; faux si le fichier manque ou en a moins.
bool lire_grille(grille& g, const char* nom);
// Lit la première ligne comme un entier (sans chiffres : 0) ; faux si le fichier
// manque, est vide ou tient un nombre hors des entiers signés de 32 bits.
bool lire_score(const char* nom, int& score);

// Fin d'un échange : les deux grilles de tirs puis les deux scores, puis les trois effacements d'écran.
void enregistrer_echange(const etat_partie& e, console& c);
// Une nouvelle partie dont la dernière flotte est placée : les six fichiers d'un coup.
void enregistrer_nouvelle_partie(const etat_partie& e, console& c);

// Relit les six fichiers et les montre ; faux, sans rien changer à e, si la
// sauvegarde est absente ou incomplète (le pilote lance alors une nouvelle partie).
bool reprendre_partie(etat_partie& e, console& c);
