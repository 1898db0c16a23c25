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
inline const std::string HORS_GRILLE = "\n        COORDONNEES HORS GRILLE. CHOISIR DES ENTIERS ENTRE 1 ET 8.\n";
inline const std::string DEJA_TIRE = "\n        TIR DEJA EFFECTUE. CHOISIR D'AUTRES COORDONNEES.\n";
inline const std::string TIR_DU_PC = "\n        Le PC a r\xC3\xA9" "alis\xC3\xA9 son tir\n";
inline const std::string GRILLE_DU_PC_PLACEE = "\n                    Grille du PC\n\n";
inline const std::string SAUVEGARDE_INCOMPLETE =
    "\n\n            SAUVEGARDE ABSENTE OU INCOMPLETE. NOUVELLE PARTIE.\n";
inline const std::string GRILLE_DU_PC = "\n\tGrille du PC\n";
inline std::string grille_de(const std::string& pseudo) { return "\n\tGrille de " + pseudo + "\n"; }
inline std::string tir_joueur(const std::string& pseudo) { return "\n        Tir JOUEUR " + pseudo + "\n"; }
inline std::string invite_navire(const std::string& navire) {
    return "\n        Entrez les coordonn\xC3\xA9" "es x et y du " + navire + " : \n";
}

// L'écran des règles, jusqu'à l'invite du joueur 1 comprise.
inline const std::string REGLES =
    "       Pr\xC3\xAAt pour la bataille !!\n\n"
    "       1. Vous avez trois b\xC3\xA2timents : un Torpilleur (2 cases), un Croiseur (3 cases) et un "
    "Porte-avions (4 cases)\n"
    "       2. La grille a une dimension de 8x8; x correspond \xC3\xA0 l'axe vertical et y \xC3\xA0 "
    "l'axe horizontal\n"
    "       3. Les coordonn\xC3\xA9" "es x et y sont des entiers compris entre 1 et 8\n"
    "       4. Pour stopper la partie en cours de jeu, le joueur J1 doit entrer un 99 comme une des "
    "coordonn\xC3\xA9" "es de tir";
// Sur deux machines : celui qui attend l'autre, puis le tir de l'autre.
inline std::string attente(const std::string& pseudo) { return "\n        En attente de " + pseudo + "...\n"; }
inline std::string tir_adverse(const std::string& pseudo, const std::string& case_visee, bool touche) {
    return "\n        " + pseudo + " a tir\xC3\xA9 en " + case_visee + (touche ? " : Touch\xC3\xA9 !!\n" : " : Dans l'eau !!\n");
}
inline std::string a_toi_de_jouer(const std::string& pseudo) { return "\n\n   A toi de jouer " + pseudo + "\n"; }

// Sur la sortie d'erreur : un fichier manqué, puis l'abandon d'un moment de sauvegarde.
inline const std::string PREFIXE_ECHEC = "bataille-navale: impossible d'enregistrer ";
inline std::string ligne_d_echec(const std::string& nom, const std::string& raison) {
    return PREFIXE_ECHEC + nom + " : " + raison + "\n";
}
inline const std::string ABANDON = "bataille-navale: \xC3\xA9" "change non enregistr\xC3\xA9, la sauvegarde reste celle de "
                                   "l'\xC3\xA9" "change pr\xC3\xA9" "c\xC3\xA9" "dent\n";

// Le cadre d'un bandeau, au-dessus et au-dessous de sa ligne de message.
inline const std::string HAUT_DU_BANDEAU =
    "\n\n\n\n\n\n"
    "                       _________________________________________________________________________"
    "                                                                                 \n";
inline const std::string BAS_DU_BANDEAU =
    "                                                                                 \n"
    "                       _________________________________________________________________________\n\n";
// Le bandeau du titre, ligne à ligne, puis les auteurs et l'effacement qui suit l'attente d'une touche.
inline const std::string BANDEAU_TITRE =
    HAUT_DU_BANDEAU + "                                           BIENVENUE SUR LE CHAMP DE BATAILLE                    \n" +
    BAS_DU_BANDEAU;
// Les trois lignes de victoire, qui ne diffèrent que par leurs espaces.
inline std::string bravo_j1(const std::string& pseudo) {
    return std::string(45, ' ') + "BRAVO " + pseudo + " TU AS GAGNE !!" + std::string(20, ' ') + "\n";
}
inline std::string bravo_j2(const std::string& pseudo) {
    return std::string(48, ' ') + "BRAVO " + pseudo + " TU AS GAGNE !!" + std::string(20, ' ') + "\n";
}
inline std::string victoire_pc(const std::string& pseudo) {
    return std::string(44, ' ') + "H\xC3\x89LAS " + pseudo + " LA MACHINE VOUS A BATTU !" + std::string(20, ' ') + "\n";
}
inline std::string bandeau(const std::string& ligne) { return HAUT_DU_BANDEAU + ligne + BAS_DU_BANDEAU; }
inline const std::string ECRAN_TITRE = BANDEAU_TITRE +
    "                                                                      R\xC3\xA9" "alisation de Oltrane et Pemsik\n\n\n\n\n\n\n\n\n\n" +
    EFFACER;

// L'en-tête d'une grille à l'écran, puis une grille toute d'eau.
inline const std::string ENTETE_GRILLE = "                        1       2       3       4       5       6       7       8\n";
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

// Une grille de 64 lettres à l'écran : sa ligne x est « \t\tx » puis ses huit cases, chacune
// après une tabulation. Sur une console UTF-8, un octet seul qui n'est pas un caractère
// imprimable (un contrôle, DEL, tout octet de 0x80 à 0xFF) s'y montre « ? » ; en page 850,
// les octets de 0x80 à 0xFF sont des lettres.
inline std::string grille_a_l_ecran(const std::string& cases, bool utf8 = true) {
    std::string texte = ENTETE_GRILLE;
    for (std::size_t x = 0; x < 8; ++x) {
        texte += "\t\t" + std::to_string(x + 1);
        for (std::size_t y = 0; y < 8; ++y) {
            const auto octet = static_cast<unsigned char>(cases[x * 8 + y]);
            const bool imprimable = (octet >= 0x20 && octet < 0x7F) || (octet >= 0x80 && !utf8);
            texte += '\t';
            texte += imprimable ? static_cast<char>(octet) : '?';
        }
        texte += '\n';
    }
    return texte + '\n';
}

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

// Vrai si texte finit par fin.
inline bool finit_par(const std::string& texte, const std::string& fin) {
    return texte.size() >= fin.size() && texte.compare(texte.size() - fin.size(), fin.size(), fin) == 0;
}

// Combien de fois motif apparaît dans texte (chevauchements compris).
inline std::size_t occurrences(const std::string& texte, const std::string& motif) {
    std::size_t n = 0;
    for (std::size_t i = texte.find(motif); i != std::string::npos; i = texte.find(motif, i + 1)) ++n;
    return n;
}

}  // namespace attendu
