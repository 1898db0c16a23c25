// Les textes des écrans du jeu et de ses lignes d'erreur, à l'octet près.
// Écrits en UTF-8 ; composer() les passe dans l'encodage de la console et met
// le pseudonyme à la place de « %s ».
//
// Deux sortes de textes vivent ailleurs, avec la pièce qui les écrit et au-dessous de ce
// fichier : ceux de la console elle-même, l'invite de la pause et la séquence d'effacement
// (console/console.cpp) ; et l'en-tête des colonnes d'une grille, avec son affichage
// (plateau/plateau.cpp). Le cadre du bandeau est dessiné par jeu/ecrans.cpp.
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

// Les options de la ligne de commande : l'aide et la version sur la sortie standard.
inline constexpr const char AIDE[] =
    "Usage : bataille-navale [OPTION]\n"
    "  --heberger [PORT]        héberge une partie à deux sur deux machines (port 7700 sans PORT)\n"
    "  --rejoindre HOTE[:PORT]  rejoint la partie hébergée sur la machine HOTE\n"
    "  --pc-fort                contre le PC, le PC tire en raisonnant au lieu de tirer au hasard\n"
    "  --aide, --help           affiche cette aide\n"
    "  --version                affiche la version du jeu\n";
inline constexpr const char VERSION_DU_JEU[] = "bataille-navale %s\n";
// Sur la sortie d'erreur, une option mal donnée : le préfixe, la raison, puis le conseil.
inline constexpr const char PREFIXE_ERREUR[] = "bataille-navale: ";
inline constexpr const char RAISON_PORT[] = "le port doit être un nombre de 1 à 65535 : %s";
inline constexpr const char RAISON_SANS_HOTE[] = "--rejoindre attend une machine : HOTE, HOTE:PORT ou [ADRESSE]:PORT";
inline constexpr const char RAISON_HOTE[] = "machine mal écrite : %s";
inline constexpr const char RAISON_HEBERGER_ET_REJOINDRE[] = "--heberger et --rejoindre ne vont pas ensemble";
inline constexpr const char RAISON_PC_FORT_A_DEUX_MACHINES[] =
    "--pc-fort se joue contre le PC, pas sur deux machines";
inline constexpr const char ESSAYEZ_L_AIDE[] = "Essayez bataille-navale --aide.";
// Le jeu à deux machines, chez l'invité : ses invites sur la sortie standard, ses
// « bataille-navale: » sur la sortie d'erreur.
inline constexpr const char CODE_DE_LA_PARTIE[] = "Code de la partie : ";
inline constexpr const char CODE_REFUSE[] = "Code refusé.\n";
inline constexpr const char HOTE_INJOIGNABLE[] = "bataille-navale: impossible de joindre %s";
inline constexpr const char PARTIE_COMPLETE[] = "bataille-navale: cette partie a déjà son second joueur";
inline constexpr const char AUTRE_VERSION[] =
    "bataille-navale: l'hôte joue une autre version du jeu à deux machines (la sienne : %s) ; "
    "prenez la même version des deux côtés";
inline constexpr const char HOTE_COUPE[] = "bataille-navale: la liaison avec l'hôte est coupée";

// Le jeu à deux machines, chez l'hôte : comment le rejoindre, sous le pseudonyme de son joueur.
inline constexpr const char PORT_IMPOSSIBLE[] = "bataille-navale: impossible d'ouvrir le port %s";
inline constexpr const char ATTENTE_DU_SECOND_JOUEUR[] =
    "        En attente du second joueur. Sur son ordinateur, il tape :\n";
inline constexpr const char COMMANDE_POUR_REJOINDRE[] = "            bataille-navale --rejoindre %s\n";
inline constexpr const char PUIS_LE_CODE[] = "        puis le code %s.\n";
inline constexpr const char LIAISON_COUPEE[] =
    "        La liaison avec %s est coupée : en attente de son retour (même commande, même code).\n";
// Des deux côtés : pendant que l'autre joue, puis son tir, « X Y » tels qu'acceptés.
inline constexpr const char EN_ATTENTE_DE[] = "\n        En attente de %s...\n";
inline constexpr const char A_TIRE_EN[] = "\n        %s a tiré en ";
inline constexpr const char TIR_A_DISTANCE_TOUCHE[] = " : Touché !!\n";
inline constexpr const char TIR_A_DISTANCE_EAU[] = " : Dans l'eau !!\n";

inline constexpr const char DEUX_MACHINES_INDISPONIBLE[] =
    "bataille-navale: cette version du jeu ne se joue pas sur deux machines";

}  // namespace textes
