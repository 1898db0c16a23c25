// Le placement d'une flotte, case par case par un joueur, ou au hasard par le PC.
#include "jeu/jeu.h"

#include "commun/textes.h"
#include "jeu/ecrans.h"

#include <algorithm>
#include <ostream>

namespace {

struct navire {
    char lettre;
    int cases;
    const char* invite;
};

// Dans l'ordre du placement.
constexpr navire FLOTTE[] = {
    {'T', 2, textes::INVITE_TORPILLEUR},
    {'C', 3, textes::INVITE_CROISEUR},
    {'P', 4, textes::INVITE_PORTE_AVIONS},
};
constexpr int CASES_DE_LA_FLOTTE = 2 + 3 + 4;

// Les directions tirées par le PC : haut, droite, bas, gauche.
constexpr int PAS_LIGNE[] = {-1, 0, 1, 0};
constexpr int PAS_COLONNE[] = {0, 1, 0, -1};

bool dans_les_bornes(int ligne, int colonne) { return ligne >= 0 && ligne < COTE && colonne >= 0 && colonne < COTE; }

}  // namespace

bool placer_flotte_joueur(etat_partie& e, console& c, joueur qui) {
    grille& flotte = qui == joueur::j1 ? e.grille_j1 : e.grille_j2;
    for (const navire& n : FLOTTE) {
        ecrire(c, n.invite);
        for (int i = 0; i < n.cases; ++i) {
            coordonnees lu = lire_coordonnees(c, false);
            for (; lu.etat != saisie::valide; lu = lire_coordonnees(c, false)) {
                if (lu.etat == saisie::fin) return false;
                ecrire(c, textes::HORS_GRILLE);
            }
            // Rien ne lie les cases d'un navire : une case déjà prise change de lettre.
            flotte[indice_case(lu.x, lu.y)] = n.lettre;
            effacer_ecran(c);
            montrer_grille(c, flotte);
        }
    }
    return true;
}

int tirer_flotte_pc(grille& g, std::mt19937& generateur) {
    for (int essais = 1;; ++essais) {
        remplir_grille(g);
        for (const navire& n : FLOTTE) {
            const int ligne = tirer_entier(generateur, COTE);
            const int colonne = tirer_entier(generateur, COTE);
            const int direction = tirer_entier(generateur, 4);
            // Une case hors de la grille, ou hors de la ligne pour un navire horizontal,
            // n'est pas écrite : l'essai ne peut plus être accepté.
            for (int i = 0; i < n.cases; ++i) {
                const int l = ligne + PAS_LIGNE[direction] * i;
                const int k = colonne + PAS_COLONNE[direction] * i;
                if (dans_les_bornes(l, k)) g[l * COTE + k] = n.lettre;
            }
        }
        if (std::count(g.begin(), g.end(), EAU) == CASES - CASES_DE_LA_FLOTTE) return essais;
    }
}

void placer_flotte_pc(etat_partie& e, console& c) {
    tirer_flotte_pc(e.grille_j2, e.generateur);
    effacer_ecran(c);
    ecrire(c, textes::GRILLE_DU_PC_PLACEE);
    montrer_grille(c, e.grille_j2);
    attendre_touche(c);
}
