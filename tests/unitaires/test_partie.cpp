#include "console_scriptee.h"

#include "jeu/jeu.h"

#include <string>

namespace fs = std::filesystem;

namespace {

class Partie : public DansUnDossierNeuf {};

using attendu::ECRAN_TITRE;
using attendu::ERREUR;
using attendu::PSEUDO_J1;
using attendu::PSEUDO_J2;
using attendu::QUESTION_MODE;
using attendu::QUESTION_PARTIE;
using attendu::STOPPEE;

int jouer_avec(console_scriptee& s) {
    etat_partie e;
    return jouer(e, s.c);
}

TEST_F(Partie, LesChoixRefusesRedemandentSansEffacer) {
    console_scriptee s("2\n-1\nabc\n1\nAna\n7\n");
    EXPECT_EQ(0, jouer_avec(s));
    EXPECT_EQ(ECRAN_TITRE + QUESTION_MODE + ERREUR + QUESTION_MODE + ERREUR + QUESTION_MODE + ERREUR +
                  QUESTION_MODE + PSEUDO_J1 + EFFACER + QUESTION_PARTIE + ERREUR + QUESTION_PARTIE + STOPPEE,
              s.sortie.str());
    EXPECT_TRUE(fs::is_empty("."));
}

TEST_F(Partie, FinDeLEntreeDesLaPremiereQuestion) {
    console_scriptee s("");
    EXPECT_EQ(0, jouer_avec(s));
    EXPECT_EQ(ECRAN_TITRE + QUESTION_MODE + STOPPEE, s.sortie.str());
}

TEST_F(Partie, ContreLePcLeSecondPseudoNEstPasDemande) {
    console_scriptee s("1\nAna Bea\n");
    etat_partie e;
    EXPECT_EQ(0, jouer(e, s.c));
    // Le second mot du pseudonyme répond à la question suivante : refusé, puis fin de l'entrée.
    EXPECT_EQ(ECRAN_TITRE + QUESTION_MODE + PSEUDO_J1 + EFFACER + QUESTION_PARTIE + ERREUR + QUESTION_PARTIE +
                  STOPPEE,
              s.sortie.str());
    EXPECT_STREQ("Ana", e.pseudo_j1);
    EXPECT_STREQ("", e.pseudo_j2);
}

TEST_F(Partie, RegleEtPlacementDesDeuxJoueurs) {
    console_scriptee s("0\nAna\nBea\n0\n1 1\n1 2\n2 1\n2 2\n2 3\n3 1\n3 2\n3 3\n3 4\n"
                       "8 8\n8 7\n7 8\n7 7\n7 6\n6 8\n6 7\n6 6\n6 5\n");
    etat_partie e;
    EXPECT_EQ(0, jouer(e, s.c));
    const std::string sortie = s.sortie.str();
    const std::string regles =
        EFFACER + "       Pr\xC3\xAAt pour la bataille !!\n\n"
                  "       1. Vous avez trois b\xC3\xA2timents : un Torpilleur (2 cases), un Croiseur (3 cases) et un "
                  "Porte-avions (4 cases)\n"
                  "       2. La grille a une dimension de 8x8; x correspond \xC3\xA0 l'axe vertical et y \xC3\xA0 "
                  "l'axe horizontal\n"
                  "       3. Les coordonn\xC3\xA9" "es x et y sont des entiers compris entre 1 et 8\n"
                  "       4. Pour stopper la partie en cours de jeu, le joueur J1 doit entrer un 99 comme une des "
                  "coordonn\xC3\xA9" "es de tir\n\n   A toi de jouer Ana\n";
    EXPECT_EQ(0U, sortie.find(ECRAN_TITRE + QUESTION_MODE + PSEUDO_J1 + PSEUDO_J2 + EFFACER + QUESTION_PARTIE +
                              regles));
    EXPECT_NE(std::string::npos, sortie.find(PAUSE + EFFACER + "\n\n   A toi de jouer Bea\n\n        Entrez"));
    EXPECT_EQ(1U, occurrences(sortie, "bataille !!")) << "les règles ne sont montrées qu'une fois";
    EXPECT_EQ("TT------CCC-----PPPP" + std::string(44, '-'), lire("grille_j1.txt"));
    EXPECT_EQ(std::string(40, '-') + "----PPPP" + "-----CCC" + "------TT", lire("grille_j2.txt"));
    // Arrêtée au premier échange : la nouvelle partie enregistrée telle que placée.
    EXPECT_EQ(std::string(64, '-'), lire("grille_j1_tirs.txt"));
    EXPECT_EQ(std::string(64, '-'), lire("grille_j2_tirs.txt"));
    EXPECT_EQ("0", lire("tc1.txt"));
    EXPECT_EQ("0", lire("tc2.txt"));
}

TEST_F(Partie, RepriseSansSauvegardeLanceUneNouvellePartie) {
    console_scriptee s("1\nAna\n1\n1 1\n");
    EXPECT_EQ(0, jouer_avec(s));
    EXPECT_NE(std::string::npos,
              s.sortie.str().find(QUESTION_PARTIE + "\n\n            SAUVEGARDE ABSENTE OU INCOMPLETE. NOUVELLE PARTIE.\n" +
                                  PAUSE + EFFACER + "       Pr\xC3\xAAt pour la bataille !!"));
}

TEST_F(Partie, RepriseEntierePuisLePremierTirDuJoueur1) {
    ecrire_dans("grille_j1.txt", std::string(64, 'T'));
    ecrire_dans("grille_j2.txt", "C" + std::string(63, '-'));
    ecrire_dans("grille_j1_tirs.txt", std::string(64, '-'));
    ecrire_dans("grille_j2_tirs.txt", std::string(64, '-'));
    ecrire_dans("tc1.txt", "200");
    ecrire_dans("tc2.txt", "0");
    console_scriptee s("1\nAna\n1\n1 1\n");
    etat_partie e;
    EXPECT_EQ(0, jouer(e, s.c));
    // Le score chargé au-dessus de 110 fait revenir le bandeau au coup suivant.
    EXPECT_EQ(210, e.tc1);
    EXPECT_NE(std::string::npos, s.sortie.str().find("BRAVO Ana TU AS GAGNE !!"));
    EXPECT_NE(std::string::npos, s.sortie.str().find("200\n0\n" + PAUSE + EFFACER + "\n        Tir JOUEUR Ana\n"));
    EXPECT_EQ("210", lire("tc1.txt"));
}

}  // namespace
