// Ce que les tests attendent du jeu, écrit ici une fois, à la main et indépendamment du
// code du jeu : ses textes, ses écrans fixes et son barème.
#pragma once

#include <cstddef>
#include <string>

namespace attendu {

// Les octets d'un effacement et d'une pause quand rien n'est un terminal.
inline const std::string EFFACER = "\033[H\033[2J";
inline const std::string PAUSE = "Appuyez sur une touche pour continuer...\n";

inline const std::string QUESTION_MODE =
    "\n\n            Partie \xC3\xA0 deux (entrez 0) ou partie contre le PC (entrez 1)   ";
inline const std::string QUESTION_PARTIE =
    "\n\n            Nouvelle partie (entrez 0) ou reprise d'une partie entam\xC3\xA9" "e (entrez 1)   ";
inline const std::string PSEUDO_J1 = "\n\n            Votre pseudo :   ";
inline const std::string PSEUDO_J2 = "\n\n            Pseudo du second joueur :   ";
inline const std::string ERREUR = "\n\n            ERREUR !! ";
inline const std::string STOPPEE = "\n        PARTIE STOPPEE\n";
inline const std::string X = "        Entrez x (entre 1 et 8) : ";
inline const std::string Y = "        Entrez y (entre 1 et 8) : ";
inline const std::string TOUCHE = "        Touch\xC3\xA9 !!\n";
inline const std::string EAU = "Dans l'eau !!\n";

// Le bandeau du titre, ligne à ligne, puis les auteurs et l'effacement qui suit l'attente d'une touche.
inline const std::string BANDEAU_TITRE =
    "\n\n\n\n\n\n"
    "                       _________________________________________________________________________"
    "                                                                                 \n"
    "                                           BIENVENUE SUR LE CHAMP DE BATAILLE                    \n"
    "                                                                                 \n"
    "                       _________________________________________________________________________\n\n";
inline const std::string ECRAN_TITRE = BANDEAU_TITRE +
    "                                                                      R\xC3\xA9" "alisation de Oltrane et Pemsik\n\n\n\n\n\n\n\n\n\n" +
    EFFACER;

// Une grille toute d'eau, telle qu'afficher_grille l'écrit.
inline const std::string GRILLE_D_EAU =
    "                        1       2       3       4       5       6       7       8\n"
    "\t\t1\t-\t-\t-\t-\t-\t-\t-\t-\n"
    "\t\t2\t-\t-\t-\t-\t-\t-\t-\t-\n"
    "\t\t3\t-\t-\t-\t-\t-\t-\t-\t-\n"
    "\t\t4\t-\t-\t-\t-\t-\t-\t-\t-\n"
    "\t\t5\t-\t-\t-\t-\t-\t-\t-\t-\n"
    "\t\t6\t-\t-\t-\t-\t-\t-\t-\t-\n"
    "\t\t7\t-\t-\t-\t-\t-\t-\t-\t-\n"
    "\t\t8\t-\t-\t-\t-\t-\t-\t-\t-\n"
    "\n";

// Les points d'un coup au but sur une case de la lettre donnée, pour un score avant le coup :
// 1 pour un Torpilleur, 10 pour un Croiseur, 100 pour un Porte-avions tant que le score
// ne dépasse pas 99, rien pour le reste.
inline long long points(char lettre, long long score) {
    switch (lettre) {
        case 'T': return 1;
        case 'C': return 10;
        case 'P': return score <= 99 ? 100 : 0;
        default: return 0;
    }
}

// Combien de fois motif apparaît dans texte (chevauchements compris).
inline std::size_t occurrences(const std::string& texte, const std::string& motif) {
    std::size_t n = 0;
    for (std::size_t i = texte.find(motif); i != std::string::npos; i = texte.find(motif, i + 1)) ++n;
    return n;
}

}  // namespace attendu
