#include "console_scriptee.h"

#include "jeu/jeu.h"

#include <string>

namespace fs = std::filesystem;

namespace {

class Partie : public DansUnDossierNeuf {};

const std::string PLACEMENT = "1 1\n1 2\n2 1\n2 2\n2 3\n3 1\n3 2\n3 3\n3 4\n";
const std::string FLOTTE_PLACEE = "TT------CCC-----PPPP" + std::string(44, '-');

using attendu::ECRAN_TITRE;
using attendu::ERREUR;
using attendu::PSEUDO_J1;
using attendu::PSEUDO_J2;
using attendu::QUESTION_MODE;
using attendu::QUESTION_PARTIE;
using attendu::STOPPEE;

int jouer_avec(console_scriptee& s) {
    etat_partie e;
    return jouer(e, s.les_deux);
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
    EXPECT_EQ(0, jouer(e, s.les_deux));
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
    EXPECT_EQ(0, jouer(e, s.les_deux));
    const std::string sortie = s.sortie.str();
    const std::string regles = EFFACER + attendu::REGLES + attendu::a_toi_de_jouer("Ana");
    EXPECT_EQ(0U, sortie.find(ECRAN_TITRE + QUESTION_MODE + PSEUDO_J1 + PSEUDO_J2 + EFFACER + QUESTION_PARTIE +
                              regles));
    EXPECT_NE(std::string::npos, sortie.find(PAUSE + EFFACER + attendu::a_toi_de_jouer("Bea") + attendu::invite_navire("Torpilleur")));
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
              s.sortie.str().find(QUESTION_PARTIE + attendu::SAUVEGARDE_INCOMPLETE + PAUSE + EFFACER + attendu::REGLES));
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
    EXPECT_EQ(0, jouer(e, s.les_deux));
    // Le score chargé au-dessus de 110 fait revenir le bandeau au coup suivant.
    EXPECT_EQ(210, e.tc1);
    EXPECT_NE(std::string::npos, s.sortie.str().find("BRAVO Ana TU AS GAGNE !!"));
    EXPECT_NE(std::string::npos, s.sortie.str().find("200\n0\n" + PAUSE + EFFACER + attendu::tir_joueur("Ana")));
    EXPECT_EQ("210", lire("tc1.txt"));
}

// Contre le PC : la flotte du joueur 1, sa pause, puis celle du PC montrée une fois, la
// touche muette, et la partie enregistrée entière avant la dernière pause.
TEST_F(Partie, NouvellePartieContreLePcEnregistreeUneFoisLaFlotteDuPcMontree) {
    console_scriptee s("1 1\n1 2\n2 1\n2 2\n2 3\n3 1\n3 2\n3 3\n3 4\n");
    etat_partie e = etat_de_depart();
    e.mode_de_jeu = MODE_CONTRE_PC;
    e.generateur.seed(99);
    e.tc1 = 7;
    e.grille_j1_tirs[3] = 'X';
    ASSERT_TRUE(nouvelle_partie(e, s.les_deux));
    const std::string sortie = s.sortie.str();
    const std::string fin = affichage(e.grille_j1) + PAUSE + EFFACER + EFFACER + attendu::GRILLE_DU_PC_PLACEE +
                            affichage(e.grille_j2) + PAUSE + EFFACER;
    ASSERT_GE(sortie.size(), fin.size());
    EXPECT_EQ(fin, sortie.substr(sortie.size() - fin.size()));
    EXPECT_EQ(1U, occurrences(sortie, "Grille du PC"));
    EXPECT_EQ(FLOTTE_PLACEE, lire("grille_j1.txt"));
    EXPECT_EQ(texte_de(e.grille_j2), lire("grille_j2.txt"));
    EXPECT_EQ(std::string(64, '-'), lire("grille_j1_tirs.txt"));
    EXPECT_EQ(std::string(64, '-'), lire("grille_j2_tirs.txt"));
    EXPECT_EQ("0", lire("tc1.txt"));
    EXPECT_EQ("0", lire("tc2.txt"));
}

// Deux consoles : chaque joueur voit sur la sienne sa question, son placement et ses tirs ;
// les règles et l'arrêt sur les deux ; le reste de la partie sur celle du joueur 1. Chacun
// voit qui il attend pendant que l'autre place ou tire, puis le tir de l'autre.
TEST_F(Partie, ChaqueJoueurSurSaConsole) {
    console_scriptee un("0\nAna\n0\n" + PLACEMENT + "5 5\n99 1\n");
    console_scriptee deux("Bea\n" + PLACEMENT + "6 6\n");
    etat_partie e;
    EXPECT_EQ(0, jouer(e, consoles{un.c, deux.c}));
    const std::string ecran_1 = un.sortie.str();
    const std::string ecran_2 = deux.sortie.str();
    EXPECT_EQ(0U, ecran_1.find(ECRAN_TITRE + QUESTION_MODE + PSEUDO_J1 + EFFACER + QUESTION_PARTIE + EFFACER +
                               attendu::REGLES + attendu::a_toi_de_jouer("Ana") + attendu::invite_navire("Torpilleur")));
    EXPECT_EQ(0U, ecran_2.find(PSEUDO_J2 + EFFACER + attendu::REGLES + attendu::attente("Ana") +
                               attendu::a_toi_de_jouer("Bea") + attendu::invite_navire("Torpilleur")));
    EXPECT_EQ(2U, occurrences(ecran_1, attendu::tir_joueur("Ana") + attendu::X));
    EXPECT_EQ(1U, occurrences(ecran_2, attendu::tir_joueur("Bea") + attendu::X));
    // Chacun attend le placement de l'autre, puis chacun de ses tirs.
    EXPECT_EQ(2U, occurrences(ecran_1, attendu::attente("Bea")));
    EXPECT_EQ(1U, occurrences(ecran_1, attendu::tir_adverse("Bea", "6 6", false)));
    EXPECT_EQ(3U, occurrences(ecran_1, "Bea"));
    EXPECT_EQ(3U, occurrences(ecran_2, attendu::attente("Ana")));
    EXPECT_EQ(1U, occurrences(ecran_2, attendu::tir_adverse("Ana", "5 5", false)));
    EXPECT_EQ(4U, occurrences(ecran_2, "Ana"));
    // Les trois effacements d'un échange sont ceux du joueur 1, après le tir de l'autre.
    EXPECT_EQ(1U, occurrences(ecran_1, attendu::tir_adverse("Bea", "6 6", false) + EFFACER + EFFACER + EFFACER +
                                           EFFACER + attendu::tir_joueur("Ana")));
    EXPECT_TRUE(attendu::finit_par(ecran_1, STOPPEE));
    EXPECT_TRUE(attendu::finit_par(ecran_2, attendu::EAU + affichage(e.grille_j2_tirs) + PAUSE +
                                                attendu::attente("Ana") + STOPPEE));
    EXPECT_EQ("\n", un.reste());
    EXPECT_EQ("\n", deux.reste());
    EXPECT_EQ(FLOTTE_PLACEE, lire("grille_j2.txt"));
    EXPECT_EQ(texte_de(e.grille_j2_tirs), lire("grille_j2_tirs.txt"));
}

}  // namespace
