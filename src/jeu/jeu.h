// Le déroulement d'une partie : le pilote, les deux placements et l'échange de tirs.
//
// Chaque opération qui lit l'entrée rend vrai tant que la partie continue, faux
// quand elle s'arrête (valeur d'arrêt du joueur 1 ou fin de l'entrée) ; le pilote
// affiche alors « PARTIE STOPPEE » et rend le code de sortie.
#pragma once

#include <random>

#include "commun/etat_partie.h"
#include "console/console.h"

struct compte_rendu;

enum class joueur { j1, j2 };

// Toute la partie, de l'écran titre à l'arrêt ; rend le code de sortie du processus.
int jouer(etat_partie& e, console& c);

// Les règles puis les deux flottes, placées ; scores à 0, grilles de tirs vides ; la
// partie s'enregistre entière une fois la dernière flotte placée, jamais avant.
[[nodiscard]] bool nouvelle_partie(etat_partie& e, console& c);

// Le joueur tape les neuf cases de sa flotte ; celle du joueur 2, la dernière, fait
// enregistrer toute la nouvelle partie.
[[nodiscard]] bool placer_flotte_joueur(etat_partie& e, console& c, joueur qui);

// Un tirage du générateur réduit modulo n (8 pour une ligne ou une colonne, 4 pour une direction).
int tirer(std::mt19937& generateur, int n);
// Tire la flotte du PC dans g jusqu'à ce qu'elle soit acceptée ; rend le nombre d'essais.
int tirer_flotte_pc(grille& g, std::mt19937& generateur);
// La flotte du PC : tirée, montrée une fois, puis toute la nouvelle partie enregistrée.
void placer_flotte_pc(etat_partie& e, console& c);

// Un échange : le tir du joueur 1, celui du joueur 2 ou du PC, puis l'enregistrement.
[[nodiscard]] bool tour_de_jeu(etat_partie& e, console& c);

// Résout un tir accepté sur la case (ligne, colonne), de 0 à 7 : annonce, marque, points, victoire.
void traiter_tir(etat_partie& e, console& c, joueur tireur, int ligne, int colonne);

// Relit les six fichiers et les montre ; faux, sans rien changer à e, si la
// sauvegarde est absente ou incomplète (le pilote lance alors une nouvelle partie).
bool reprendre_partie(etat_partie& e, console& c);
// Une ligne sur la sortie d'erreur par fichier manqué, puis celle de l'abandon s'il y a lieu.
void signaler_enregistrement(console& c, const compte_rendu& rendu);

// Ce qu'ont donné les lectures de x et y.
enum class saisie { valide, hors_grille, arret, fin };
struct coordonnees {
    saisie etat;
    int x;  // la ligne, de 1 à 8 quand etat est « valide »
    int y;  // la colonne
};
// Lit x puis y ; « arret » seulement si arret_permis et que l'un des deux vaut ARRET.
coordonnees lire_coordonnees(console& c, bool arret_permis);

// Les points d'un coup au but sur la lettre donnée, pour un score avant le coup.
int points_du_tir(char lettre, int score);
bool est_navire(char lettre);
