// L'échange de tirs : le joueur 1, puis le joueur 2 ou le PC ; la lecture des coordonnées
// d'une case et le tirage du générateur.
#include "jeu/jeu.h"

#include "commun/textes.h"
#include "jeu/ecrans.h"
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

// Le tir d'un joueur sur sa console, redemandé jusqu'à une case permise ; faux quand
// l'entrée est finie ou, pour le joueur 1 seul, à la valeur d'arrêt : pour le joueur 2
// elle n'est qu'une case hors grille.
bool tir_du_joueur(etat_partie& e, const consoles& cs, joueur qui) {
    console& c = console_de(cs, qui);
    const bool j1 = qui == joueur::j1;
    const grille& tirs = j1 ? e.grille_j1_tirs : e.grille_j2_tirs;
    montrer_attente(cs, e, qui);
    for (;;) {
        effacer_ecran(c);
        ecrire(c, textes::TIR_JOUEUR, j1 ? e.pseudo_j1 : e.pseudo_j2);
        const coordonnees lu = lire_coordonnees(c, j1);
        if (lu.etat == saisie::fin || lu.etat == saisie::arret) return false;
        if (lu.etat == saisie::valide && !deja_tire(tirs, lu.x, lu.y)) {
            traiter_tir(e, cs, qui, lu.x - 1, lu.y - 1);
            return true;
        }
        ecrire(c, lu.etat == saisie::valide ? textes::TIR_DEJA_EFFECTUE : textes::HORS_GRILLE);
        pause_console(c);
    }
}

// Le PC tire au hasard, sans se souvenir de ses tirs précédents ; le PC fort choisit sa case
// d'après ce qu'il a vu, un seul tirage départageant les cases qui se valent.
void tir_du_pc(etat_partie& e, const consoles& cs) {
    console& c = cs.j1;
    ecrire(c, textes::TIR_DU_PC);
    pause_console(c);
    if (e.pc_fort) {
        const int i = choisir_tir(e.grille_j2_tirs, e.navires_reconnus_pc, e.tc2, e.generateur);
        const int avant = e.tc2;
        traiter_tir(e, cs, joueur::j2, i / COTE, i % COTE);
        reconnaitre_navire(e.navires_reconnus_pc, e.grille_j2_tirs, i, avant, e.tc2);
        return;
    }
    const int ligne = tirer_entier(e.generateur, COTE);
    const int colonne = tirer_entier(e.generateur, COTE);
    traiter_tir(e, cs, joueur::j2, ligne, colonne);
}

}  // namespace

int tirer_entier(std::mt19937& generateur, int n) { return static_cast<int>(generateur() % static_cast<unsigned>(n)); }

coordonnees lire_coordonnees(console& c, bool arret_permis) {
    coordonnees lu{saisie::hors_grille, 0, 0};
    ecrire(c, textes::ENTREZ_X);
    const lecture x = lire_entier(c, lu.x);
    if (x == lecture::fin) return {saisie::fin, 0, 0};
    ecrire(c, textes::ENTREZ_Y);
    const lecture y = lire_entier(c, lu.y);
    if (y == lecture::fin) return {saisie::fin, 0, 0};
    // La valeur d'arrêt passe avant toute vérification de la case.
    if (arret_permis && ((x == lecture::valeur && lu.x == ARRET) || (y == lecture::valeur && lu.y == ARRET))) {
        lu.etat = saisie::arret;
    } else if (x == lecture::valeur && y == lecture::valeur && dans_la_grille(lu.x, lu.y)) {
        lu.etat = saisie::valide;
    }
    return lu;
}

bool est_navire(char lettre) { return lettre == 'T' || lettre == 'C' || lettre == 'P'; }

int points_du_tir(char lettre, int score) {
    switch (lettre) {
        case 'T': return 1;
        case 'C': return 10;
        case 'P': return score <= 99 ? 100 : 0;
        default: return 0;
    }
}

void traiter_tir(etat_partie& e, const consoles& cs, joueur tireur, int ligne, int colonne) {
    console& c = console_de(cs, tireur);
    const bool j1 = tireur == joueur::j1;
    const grille& cible = j1 ? e.grille_j2 : e.grille_j1;
    grille& tirs = j1 ? e.grille_j1_tirs : e.grille_j2_tirs;
    int& score = j1 ? e.tc1 : e.tc2;
    const int i = ligne * COTE + colonne;
    const char lettre = cible[i];
    montrer_tir_adverse(cs, e, tireur, ligne, colonne, est_navire(lettre));

    if (!est_navire(lettre)) {
        ecrire(c, textes::ANNONCE_EAU);
        tirs[i] = RATE;
        montrer_grille(c, tirs);
        pause_console(c);
        return;
    }

    ecrire(c, textes::ANNONCE_TOUCHE);
    // Le joueur 1 voit sa grille après la nouvelle marque, le joueur 2 et le PC avant.
    if (!j1) montrer_grille(c, tirs);
    pause_console(c);
    tirs[i] = TOUCHE;
    score = ajouter_points(score, points_du_tir(lettre, score));
    if (score > SCORE_VICTOIRE) {
        // Le bandeau pour les deux joueurs, la pause pour le tireur seul.
        const char* ligne_de_victoire = j1 ? textes::BRAVO_J1
                                        : e.mode_de_jeu == MODE_CONTRE_PC ? textes::VICTOIRE_PC
                                                                          : textes::BRAVO_J2;
        const char* vainqueur = j1 || e.mode_de_jeu == MODE_CONTRE_PC ? e.pseudo_j1 : e.pseudo_j2;
        pour_chaque_console(cs, [&](console& chacune) { montrer_bandeau(chacune, ligne_de_victoire, vainqueur); });
        pause_console(c);
    }
    if (j1) {
        montrer_grille(c, tirs);
        pause_console(c);
    }
}

bool tour_de_jeu(etat_partie& e, const consoles& cs) {
    if (!tir_du_joueur(e, cs, joueur::j1)) return false;
    if (e.mode_de_jeu == MODE_CONTRE_PC) {
        tir_du_pc(e, cs);
    } else if (!tir_du_joueur(e, cs, joueur::j2)) {
        return false;
    }
    return true;
}
