// Le pilote : écran titre, dialogue d'ouverture, nouvelle partie ou reprise, puis les
// échanges ; et le seul endroit du jeu où une partie s'enregistre.
#include "jeu/jeu.h"

#include "commun/textes.h"
#include "jeu/ecrans.h"
#include "sauvegarde/sauvegarde.h"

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

void ecran_titre(console& c) {
    montrer_bandeau(c, textes::TITRE);
    ecrire(c, textes::AUTEURS);
    attendre_touche(c);
    effacer_ecran(c);
}

// Sur deux machines, l'écran titre et le pseudonyme du second joueur, chez lui ; s'il part
// avant de l'avoir donné, tout recommence avec le suivant.
bool accueillir_second_joueur(etat_partie& e, console& c) {
    c.distante->accueillir();
    for (;;) {
        ecran_titre(c);
        ecrire(c, textes::QUESTION_PSEUDO_J2);
        const lecture lu = lire_mot(c, e.pseudo_j2);
        if (c.distante->garder(e.pseudo_j2)) return lu != lecture::fin;
    }
}

// Chaque joueur donne son pseudonyme sur sa console ; le joueur 1 choisit le reste. Sur deux
// machines, la partie est à deux sans le demander.
bool dialogue_d_ouverture(etat_partie& e, const consoles& cs) {
    console& c = cs.j1;
    const bool deux_machines = cs.j2.distante != nullptr;
    if (deux_machines) {
        e.mode_de_jeu = MODE_DEUX_JOUEURS;
    } else if (!demander_choix(c, textes::QUESTION_MODE, e.mode_de_jeu)) {
        return false;
    }
    ecrire(c, textes::QUESTION_PSEUDO_J1);
    if (lire_mot(c, e.pseudo_j1) == lecture::fin) return false;
    if (deux_machines) {
        if (!accueillir_second_joueur(e, cs.j2)) return false;
    } else if (e.mode_de_jeu == MODE_DEUX_JOUEURS) {
        ecrire(cs.j2, textes::QUESTION_PSEUDO_J2);
        if (lire_mot(cs.j2, e.pseudo_j2) == lecture::fin) return false;
    }
    effacer_ecran(c);
    return demander_choix(c, textes::QUESTION_PARTIE, e.choix_partie);
}

// Un moment de sauvegarde : les six fichiers, et ses échecs sur la sortie d'erreur du joueur 1.
void enregistrer(const etat_partie& e, const consoles& cs) { signaler_enregistrement(cs.j1, enregistrer_partie(e)); }

int arreter_partie(const consoles& cs) {
    pour_chaque_console(cs, [](console& c) {
        if (c.distante != nullptr) {
            c.distante->arreter();
            return;
        }
        ecrire(c, textes::PARTIE_STOPPEE);
        c.sortie.flush();
    });
    return 0;
}

}  // namespace

bool nouvelle_partie(etat_partie& e, const consoles& cs) {
    // Ce que la dernière flotte placée enregistre avec les deux flottes.
    remplir_grille(e.grille_j1_tirs);
    remplir_grille(e.grille_j2_tirs);
    e.tc1 = 0;
    e.tc2 = 0;
    pour_chaque_console(cs, [](console& c) {
        effacer_ecran(c);
        ecrire(c, textes::REGLES);
    });
    montrer_attente(cs, e, joueur::j1);
    ecrire(cs.j1, textes::A_TOI_DE_JOUER, e.pseudo_j1);
    if (!placer_flotte_joueur(e, cs.j1, joueur::j1)) return false;
    pause_console(cs.j1);
    effacer_ecran(cs.j1);

    console& derniere = e.mode_de_jeu == MODE_CONTRE_PC ? cs.j1 : cs.j2;
    if (e.mode_de_jeu == MODE_CONTRE_PC) {
        placer_flotte_pc(e, derniere);
    } else {
        montrer_attente(cs, e, joueur::j2);
        ecrire(derniere, textes::A_TOI_DE_JOUER, e.pseudo_j2);
        if (!placer_flotte_joueur(e, derniere, joueur::j2)) return false;
    }
    // Avant la pause : un arrêt pendant celle-ci ne perd pas la partie placée.
    enregistrer(e, cs);
    pause_console(derniere);
    effacer_ecran(derniere);
    return true;
}

bool jouer_un_echange(etat_partie& e, const consoles& cs) {
    if (!tour_de_jeu(e, cs)) return false;
    enregistrer(e, cs);
    // Après l'enregistrement : une sortie fermée ne peut plus coûter un échange complet.
    effacer_ecran(cs.j1);
    effacer_ecran(cs.j1);
    effacer_ecran(cs.j1);
    return true;
}

int jouer(etat_partie& e, const consoles& cs) {
    remplir_grille(e.grille_j1);
    remplir_grille(e.grille_j1_tirs);
    remplir_grille(e.grille_j2);
    remplir_grille(e.grille_j2_tirs);

    ecran_titre(cs.j1);

    if (!dialogue_d_ouverture(e, cs)) return arreter_partie(cs);
    if (e.choix_partie == REPRISE && !reprendre_partie(e, cs)) e.choix_partie = NOUVELLE_PARTIE;
    if (e.choix_partie == NOUVELLE_PARTIE && !nouvelle_partie(e, cs)) return arreter_partie(cs);

    while (jouer_un_echange(e, cs)) {
    }
    return arreter_partie(cs);
}
