// Tous les textes que le jeu affiche, à l'octet près.
// Écrits en UTF-8 ; composer() les passe dans l'encodage de la console et met
// le pseudonyme à la place de « %s ».
#pragma once

namespace textes {

// Écran titre : le bandeau, puis la ligne des auteurs.
inline constexpr const char TITRE[] =
    "                                           BIENVENUE SUR LE CHAMP DE BATAILLE                    \n";
inline constexpr const char AUTEURS[] =
    "                                                                      Réalisation de Oltrane et Pemsik"
    "\n\n\n\n\n\n\n\n\n\n";

// Dialogue d'ouverture.
inline constexpr const char QUESTION_MODE[] =
    "\n\n            Partie à deux (entrez 0) ou partie contre le PC (entrez 1)   ";
inline constexpr const char QUESTION_PSEUDO_J1[] = "\n\n            Votre pseudo :   ";
inline constexpr const char QUESTION_PSEUDO_J2[] = "\n\n            Pseudo du second joueur :   ";
inline constexpr const char QUESTION_PARTIE[] =
    "\n\n            Nouvelle partie (entrez 0) ou reprise d'une partie entamée (entrez 1)   ";
inline constexpr const char ERREUR_CHOIX[] = "\n\n            ERREUR !! ";

// Écran des règles, avant le placement du joueur 1.
inline constexpr const char REGLES[] =
    "       Prêt pour la bataille !!\n\n"
    "       1. Vous avez trois bâtiments : un Torpilleur (2 cases), un Croiseur (3 cases) et un "
    "Porte-avions (4 cases)\n"
    "       2. La grille a une dimension de 8x8; x correspond à l'axe vertical et y à l'axe horizontal\n"
    "       3. Les coordonnées x et y sont des entiers compris entre 1 et 8\n"
    "       4. Pour stopper la partie en cours de jeu, le joueur J1 doit entrer un 99 comme une des "
    "coordonnées de tir";
inline constexpr const char A_TOI_DE_JOUER[] = "\n\n   A toi de jouer %s\n";

// Placement d'une flotte.
inline constexpr const char INVITE_TORPILLEUR[] = "\n        Entrez les coordonnées x et y du Torpilleur : \n";
inline constexpr const char INVITE_CROISEUR[] = "\n        Entrez les coordonnées x et y du Croiseur : \n";
inline constexpr const char INVITE_PORTE_AVIONS[] =
    "\n        Entrez les coordonnées x et y du Porte-avions : \n";
inline constexpr const char ENTREZ_X[] = "        Entrez x (entre 1 et 8) : ";
inline constexpr const char ENTREZ_Y[] = "        Entrez y (entre 1 et 8) : ";
inline constexpr const char HORS_GRILLE[] =
    "\n        COORDONNEES HORS GRILLE. CHOISIR DES ENTIERS ENTRE 1 ET 8.\n";
inline constexpr const char GRILLE_DU_PC_PLACEE[] = "\n                    Grille du PC\n\n";

// Échange de tirs.
inline constexpr const char TIR_JOUEUR[] = "\n        Tir JOUEUR %s\n";
inline constexpr const char TIR_DEJA_EFFECTUE[] = "\n        TIR DEJA EFFECTUE. CHOISIR D'AUTRES COORDONNEES.\n";
inline constexpr const char ANNONCE_TOUCHE[] = "        Touché !!\n";
inline constexpr const char ANNONCE_EAU[] = "Dans l'eau !!\n";
inline constexpr const char TIR_DU_PC[] = "\n        Le PC a réalisé son tir\n";
inline constexpr const char BRAVO_J1[] =
    "                                             BRAVO %s TU AS GAGNE !!                    \n";
inline constexpr const char BRAVO_J2[] =
    "                                                BRAVO %s TU AS GAGNE !!                    \n";
inline constexpr const char VICTOIRE_PC[] =
    "                                            HÉLAS %s LA MACHINE VOUS A BATTU !                    \n";
inline constexpr const char PARTIE_STOPPEE[] = "\n        PARTIE STOPPEE\n";

// Reprise d'une partie.
inline constexpr const char GRILLE_DE[] = "\n\tGrille de %s\n";
inline constexpr const char GRILLE_DU_PC[] = "\n\tGrille du PC\n";
inline constexpr const char SAUVEGARDE_INCOMPLETE[] =
    "\n\n            SAUVEGARDE ABSENTE OU INCOMPLETE. NOUVELLE PARTIE.\n";

// Sur la sortie d'erreur, quand un fichier ne peut pas être enregistré.
inline constexpr const char PREFIXE_ECHEC_ENREGISTREMENT[] = "bataille-navale: impossible d'enregistrer ";
// Puis, quand un échec fait abandonner un enregistrement de plusieurs fichiers :
inline constexpr const char ECHANGE_NON_ENREGISTRE[] =
    "bataille-navale: échange non enregistré, la sauvegarde reste celle de l'échange précédent";
// Quand le dossier ne se synchronise pas après des renommages, qui restent faits.
inline constexpr const char PREFIXE_ECHEC_SYNCHRONISATION[] = "bataille-navale: impossible de synchroniser le dossier";
// À la reprise, quand un fichier est là mais ne peut pas être lu.
inline constexpr const char PREFIXE_ECHEC_LECTURE[] = "bataille-navale: impossible de lire ";
// Une fois par partie, quand le fichier de verrou ne sert pas : « %s » est le nom du
// fichier et la raison, « NOM : RAISON ».
inline constexpr const char DOSSIER_NON_VERROUILLE[] =
    "bataille-navale: dossier non verrouillé (%s) : une autre partie lancée dans ce dossier pourrait mêler ses "
    "fichiers à ceux-ci";

}  // namespace textes
