// L'échange de tirs : le joueur 1, puis le joueur 2 ou le PC, puis l'enregistrement.
#include "jeu/jeu.h"

#include "commun/textes.h"
#include "sauvegarde/sauvegarde.h"
#include "strategie/strategie.h"

#include <climits>
#include <ostream>

namespace {

bool deja_tire(const grille& tirs, int x, int y) {
    const char marque = tirs[indice_case(x, y)];
    return marque == TOUCHE || marque == RATE;
}

// Un score chargé peut être aussi grand qu'on veut : il plafonne au lieu de déborder.
int ajouter_points(int score, int points) { return score > INT_MAX - points ? INT_MAX : score + points; }

// Faux quand le joueur 1 arrête la partie ou que l'entrée est finie.
bool tir_du_joueur1(etat_partie& e, console& c) {
    for (;;) {
        effacer_ecran(c);
        ecrire(c, textes::TIR_JOUEUR, e.pseudo_j1);
        const coordonnees lu = lire_coordonnees(c, true);
        if (lu.etat == saisie::fin || lu.etat == saisie::arret) return false;
        if (lu.etat == saisie::valide && !deja_tire(e.grille_j1_tirs, lu.x, lu.y)) {
            traiter_tir(e, c, joueur::j1, lu.x - 1, lu.y - 1);
            return true;
        }
        ecrire(c, lu.etat == saisie::valide ? textes::TIR_DEJA_EFFECTUE : textes::HORS_GRILLE);
        pause_console(c);
    }
}

// Faux quand l'entrée est finie ; la valeur d'arrêt n'est ici qu'une case hors grille.
bool tir_du_joueur2(etat_partie& e, console& c) {
    effacer_ecran(c);
    ecrire(c, textes::TIR_JOUEUR, e.pseudo_j2);
    for (;;) {
        const coordonnees lu = lire_coordonnees(c, false);
        if (lu.etat == saisie::fin) return false;
        if (lu.etat == saisie::valide && !deja_tire(e.grille_j2_tirs, lu.x, lu.y)) {
            traiter_tir(e, c, joueur::j2, lu.x - 1, lu.y - 1);
            return true;
        }
        ecrire(c, lu.etat == saisie::valide ? textes::TIR_DEJA_EFFECTUE : textes::HORS_GRILLE);
        pause_console(c);
        effacer_ecran(c);
        ecrire(c, textes::TIR_JOUEUR, e.pseudo_j2);
    }
}

// Le PC tire au hasard, sans se souvenir de ses tirs précédents ; le PC fort choisit sa case
// d'après ce qu'il a vu, un seul tirage départageant les cases qui se valent.
void tir_du_pc(etat_partie& e, console& c) {
    ecrire(c, textes::TIR_DU_PC);
    pause_console(c);
    if (e.pc_fort) {
        const int i = choisir_tir(e.grille_j2_tirs, e.navires_reconnus_pc, e.tc2, e.generateur);
        const int avant = e.tc2;
        traiter_tir(e, c, joueur::j2, i / COTE, i % COTE);
        reconnaitre_navire(e.navires_reconnus_pc, e.grille_j2_tirs, i, avant, e.tc2);
        return;
    }
    const int ligne = tirer(e.generateur, COTE);
    const int colonne = tirer(e.generateur, COTE);
    traiter_tir(e, c, joueur::j2, ligne, colonne);
}

}  // namespace

bool est_navire(char lettre) { return lettre == 'T' || lettre == 'C' || lettre == 'P'; }

int points_du_tir(char lettre, int score) {
    switch (lettre) {
        case 'T': return 1;
        case 'C': return 10;
        case 'P': return score <= 99 ? 100 : 0;
        default: return 0;
    }
}

void traiter_tir(etat_partie& e, console& c, joueur tireur, int ligne, int colonne) {
    const bool j1 = tireur == joueur::j1;
    const grille& cible = j1 ? e.grille_j2 : e.grille_j1;
    grille& tirs = j1 ? e.grille_j1_tirs : e.grille_j2_tirs;
    int& score = j1 ? e.tc1 : e.tc2;
    const int i = ligne * COTE + colonne;
    const char lettre = cible[i];

    if (!est_navire(lettre)) {
        ecrire(c, textes::ANNONCE_EAU);
        tirs[i] = RATE;
        afficher_grille(c.sortie, tirs);
        pause_console(c);
        return;
    }

    ecrire(c, textes::ANNONCE_TOUCHE);
    // Le joueur 1 voit sa grille après la nouvelle marque, le joueur 2 et le PC avant.
    if (!j1) afficher_grille(c.sortie, tirs);
    pause_console(c);
    tirs[i] = TOUCHE;
    score = ajouter_points(score, points_du_tir(lettre, score));
    if (score > SCORE_VICTOIRE) {
        if (j1) {
            bandeau(c.sortie, composer(c, textes::BRAVO_J1, e.pseudo_j1));
        } else if (e.mode_de_jeu == MODE_CONTRE_PC) {
            bandeau(c.sortie, composer(c, textes::VICTOIRE_PC, e.pseudo_j1));
        } else {
            bandeau(c.sortie, composer(c, textes::BRAVO_J2, e.pseudo_j2));
        }
        pause_console(c);
    }
    if (j1) {
        afficher_grille(c.sortie, tirs);
        pause_console(c);
    }
}

bool tour_de_jeu(etat_partie& e, console& c) {
    if (!tir_du_joueur1(e, c)) return false;
    if (e.mode_de_jeu == MODE_CONTRE_PC) {
        tir_du_pc(e, c);
    } else if (!tir_du_joueur2(e, c)) {
        return false;
    }
    signaler_enregistrement(c, enregistrer_partie(e));
    // Après l'enregistrement : une sortie fermée ne peut plus coûter un échange complet.
    effacer_ecran(c);
    effacer_ecran(c);
    effacer_ecran(c);
    return true;
}
