// Le pilote : écran titre, dialogue d'ouverture, nouvelle partie ou reprise, puis les échanges.
#include "jeu/jeu.h"

#include "commun/textes.h"

#include <ostream>

namespace {

// Pose la question jusqu'à une réponse 0 ou 1 ; faux à la fin de l'entrée.
bool demander_choix(console& c, const char* question, int& choix) {
    ecrire(c, question);
    for (;;) {
        const lecture lu = lire_entier(c, choix);
        if (lu == lecture::fin) return false;
        // Comparaison non signée : une réponse négative est refusée aussi.
        if (lu == lecture::valeur && static_cast<unsigned>(choix) <= 1U) return true;
        ecrire(c, textes::ERREUR_CHOIX);
        ecrire(c, question);
    }
}

bool dialogue_d_ouverture(etat_partie& e, console& c) {
    if (!demander_choix(c, textes::QUESTION_MODE, e.mode_de_jeu)) return false;
    ecrire(c, textes::QUESTION_PSEUDO_J1);
    if (lire_mot(c, e.pseudo_j1) == lecture::fin) return false;
    if (e.mode_de_jeu == MODE_DEUX_JOUEURS) {
        ecrire(c, textes::QUESTION_PSEUDO_J2);
        if (lire_mot(c, e.pseudo_j2) == lecture::fin) return false;
    }
    effacer_ecran(c);
    return demander_choix(c, textes::QUESTION_PARTIE, e.choix_partie);
}

int arreter_partie(console& c) {
    ecrire(c, textes::PARTIE_STOPPEE);
    c.sortie.flush();
    return 0;
}

}  // namespace

bool nouvelle_partie(etat_partie& e, console& c) {
    // Ce que la dernière flotte placée enregistre avec les deux flottes.
    remplir_grille(e.grille_j1_tirs);
    remplir_grille(e.grille_j2_tirs);
    e.tc1 = 0;
    e.tc2 = 0;
    effacer_ecran(c);
    ecrire(c, textes::REGLES);
    ecrire(c, textes::A_TOI_DE_JOUER, e.pseudo_j1);
    if (!placer_flotte_joueur(e, c, joueur::j1)) return false;
    if (e.mode_de_jeu == MODE_CONTRE_PC) {
        placer_flotte_pc(e, c);
    } else {
        ecrire(c, textes::A_TOI_DE_JOUER, e.pseudo_j2);
        if (!placer_flotte_joueur(e, c, joueur::j2)) return false;
    }
    return true;
}

int jouer(etat_partie& e, console& c) {
    remplir_grille(e.grille_j1);
    remplir_grille(e.grille_j1_tirs);
    remplir_grille(e.grille_j2);
    remplir_grille(e.grille_j2_tirs);

    bandeau(c.sortie, composer(c, textes::TITRE));
    ecrire(c, textes::AUTEURS);
    attendre_touche(c);
    effacer_ecran(c);

    if (!dialogue_d_ouverture(e, c)) return arreter_partie(c);
    if (e.choix_partie == REPRISE && !reprendre_partie(e, c)) e.choix_partie = NOUVELLE_PARTIE;
    if (e.choix_partie == NOUVELLE_PARTIE && !nouvelle_partie(e, c)) return arreter_partie(c);

    while (tour_de_jeu(e, c)) {
    }
    return arreter_partie(c);
}
