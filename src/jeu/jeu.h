// Le déroulement d'une partie : le pilote, les deux placements, l'échange de tirs et la reprise.
//
// Chaque opération qui lit l'entrée rend vrai tant que la partie continue, faux
// quand elle s'arrête (valeur d'arrêt du joueur 1 ou fin de l'entrée) ; le pilote
// affiche alors « PARTIE STOPPEE » et rend le code de sortie. Le pilote seul enregistre.
#pragma once

#include <random>

#include "commun/etat_partie.h"
#include "console/console.h"

enum class joueur { j1, j2 };

// Les consoles des deux joueurs : chaque écran va à celle du joueur qu'il regarde. À un
// seul clavier, la même console pour les deux ; contre le PC, celle du joueur 1.
struct consoles {
    console& j1;
    console& j2;
};
console& console_de(const consoles& cs, joueur qui);

// Le pilote (partie.cpp).
// Toute la partie, de l'écran titre à l'arrêt ; rend le code de sortie du processus.
int jouer(etat_partie& e, const consoles& cs);
// Les règles puis les deux flottes, placées ; scores à 0, grilles de tirs vides ; la
// partie s'enregistre entière une fois la dernière flotte placée, avant la pause qui suit.
[[nodiscard]] bool nouvelle_partie(etat_partie& e, const consoles& cs);
// Un échange de tirs, puis son enregistrement, puis les trois effacements qui le finissent.
[[nodiscard]] bool jouer_un_echange(etat_partie& e, const consoles& cs);

// Les placements (placement.cpp), qui finissent sur la dernière grille montrée : la
// pause qui suit est celle du pilote.
// Le joueur tape les neuf cases de sa flotte sur sa console.
[[nodiscard]] bool placer_flotte_joueur(etat_partie& e, console& c, joueur qui);
// Tire la flotte du PC dans g jusqu'à ce qu'elle soit acceptée ; rend le nombre d'essais.
int tirer_flotte_pc(grille& g, std::mt19937& generateur);
// La flotte du PC : tirée, montrée une fois, puis une touche attendue sans rien écrire.
void placer_flotte_pc(etat_partie& e, console& c);

// L'échange de tirs (tirs.cpp).
// Un entier de 0 à n - 1 : un tirage du générateur réduit modulo n (8 pour une ligne ou
// une colonne, 4 pour une direction).
int tirer_entier(std::mt19937& generateur, int n);
// Ce qu'ont donné les lectures de x et y.
enum class saisie { valide, hors_grille, arret, fin };
struct coordonnees {
    saisie etat;
    int x;  // la ligne, de 1 à 8 quand etat est « valide »
    int y;  // la colonne
};
// Lit x puis y ; « arret » seulement si arret_permis et que l'un des deux vaut ARRET.
coordonnees lire_coordonnees(console& c, bool arret_permis);
// Le tir du joueur 1, puis celui du joueur 2 ou du PC ; le pilote enregistre ensuite.
[[nodiscard]] bool tour_de_jeu(etat_partie& e, const consoles& cs);
// Résout un tir accepté sur la case (ligne, colonne), de 0 à 7 : annonce, marque, points, victoire.
void traiter_tir(etat_partie& e, const consoles& cs, joueur tireur, int ligne, int colonne);
// Les points d'un coup au but sur la lettre donnée, pour un score avant le coup.
int points_du_tir(char lettre, int score);
bool est_navire(char lettre);

// La reprise (reprise.cpp).
// Relit les six fichiers et les montre ; faux, sans rien changer à e, si la
// sauvegarde est absente ou incomplète (le pilote lance alors une nouvelle partie).
bool reprendre_partie(etat_partie& e, const consoles& cs);
