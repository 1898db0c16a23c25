#include "sauvegarde/sauvegarde.h"

#include "commun/textes.h"
#include "console/fichiers.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace {

// Au plus les six fichiers d'une nouvelle partie.
constexpr int FICHIERS_PAR_ENREGISTREMENT = 6;

struct fichier_a_ecrire {
    const char* nom;
    std::string contenu;
};

void signaler_echec(const char* nom, int erreur, std::ostream& erreurs) {
    erreurs << textes::PREFIXE_ECHEC_ENREGISTREMENT << nom << " : " << std::strerror(erreur) << '\n';
}

// Un enregistrement, tout ou rien : sous le verrou du dossier, chaque fichier est écrit
// et poussé sur le disque sous son nom temporaire (tous sont tentés, pour que chaque
// échec soit dit) ; un seul échec, et aucun n'est renommé. Sinon les renommages se
// suivent, puis le verrou est rendu. Vrai si tout est enregistré.
bool enregistrer(const fichier_a_ecrire fichiers[], int nombre, std::ostream& erreurs) {
    std::string temporaires[FICHIERS_PAR_ENREGISTREMENT];
    const char* de[FICHIERS_PAR_ENREGISTREMENT] = {};
    const char* vers[FICHIERS_PAR_ENREGISTREMENT] = {};
    int echecs[FICHIERS_PAR_ENREGISTREMENT] = {};
    bool prets = true;

    verrou_dossier verrou = verrouiller_dossier(true);
    for (int i = 0; i < nombre; ++i) {
        temporaires[i] = std::string(fichiers[i].nom) + ".tmp";
        de[i] = temporaires[i].c_str();
        vers[i] = fichiers[i].nom;
        if (!ecrire_fichier_neuf(de[i], vers[i], fichiers[i].contenu)) {
            echecs[i] = errno;
            prets = false;
        }
    }
    if (prets) {
        remplacer_fichiers(de, vers, echecs, nombre);
    } else {
        for (int i = 0; i < nombre; ++i) {
            if (echecs[i] == 0) std::remove(de[i]);
        }
    }
    deverrouiller_dossier(verrou);

    int remplaces = 0;
    for (int i = 0; i < nombre; ++i) {
        if (echecs[i] == 0) {
            ++remplaces;
        } else {
            signaler_echec(vers[i], echecs[i], erreurs);
        }
    }
    // Abandonné avant les renommages, ou aucun renommage qui tienne (un dossier ou un stockage
    // qui ne se synchronise pas) : la sauvegarde reste celle d'avant.
    if (nombre > 1 && (!prets || remplaces == 0)) erreurs << composer(textes::ECHANGE_NON_ENREGISTRE) << '\n';
    return remplaces == nombre;
}

std::string_view contenu_grille(const grille& g) { return {g.data(), g.size()}; }

// La conversion texte vers entier de la bibliothèque standard ; faux hors des 32 bits.
bool convertir_score(const char* texte, int& score) {
    errno = 0;
    const long long valeur = std::strtoll(texte, nullptr, 10);
    if (errno == ERANGE || valeur < INT_MIN || valeur > INT_MAX) return false;
    score = static_cast<int>(valeur);
    return true;
}

}  // namespace

bool ecrire_grille(const grille& g, const char* nom, std::ostream& erreurs) {
    const fichier_a_ecrire fichier[] = {{nom, std::string(contenu_grille(g))}};
    return enregistrer(fichier, 1, erreurs);
}

bool ecrire_score(int score, const char* nom, std::ostream& erreurs) {
    const fichier_a_ecrire fichier[] = {{nom, std::to_string(score)}};
    return enregistrer(fichier, 1, erreurs);
}

bool lire_grille(grille& g, const char* nom) {
    std::FILE* fichier = ouvrir_sauvegarde(nom);
    if (fichier == nullptr) return false;
    int lues = 0;
    while (lues < CASES) {
        int car = std::getc(fichier);
        if (car == EOF) break;
        g[lues++] = static_cast<char>(car);
        // Comme le motif "%c\n" : les blancs qui suivent une case sont sautés.
        do {
            car = std::getc(fichier);
        } while (car != EOF && std::isspace(car));
        if (car != EOF) std::ungetc(car, fichier);
    }
    std::fclose(fichier);
    return lues == CASES;
}

bool lire_score(const char* nom, int& score) {
    std::FILE* fichier = ouvrir_sauvegarde(nom);
    if (fichier == nullptr) return false;
    // La première ligne, 59 caractères au plus.
    char ligne[60] = {};
    int longueur = 0;
    int car = 0;
    while (longueur < 59 && (car = std::getc(fichier)) != EOF) {
        ligne[longueur++] = static_cast<char>(car);
        if (car == '\n') break;
    }
    std::fclose(fichier);
    if (longueur == 0) return false;
    return convertir_score(ligne, score);
}

void enregistrer_echange(const etat_partie& e, console& c) {
    // Dans l'ordre des renommages ; les trois effacements d'écran viennent après le dernier.
    const fichier_a_ecrire fichiers[] = {
        {FICHIER_TIRS_J1, std::string(contenu_grille(e.grille_j1_tirs))},
        {FICHIER_TIRS_J2, std::string(contenu_grille(e.grille_j2_tirs))},
        {FICHIER_SCORE_J1, std::to_string(e.tc1)},
        {FICHIER_SCORE_J2, std::to_string(e.tc2)},
    };
    enregistrer(fichiers, 4, c.erreurs);
    effacer_ecran(c);
    effacer_ecran(c);
    effacer_ecran(c);
}

void enregistrer_nouvelle_partie(const etat_partie& e, console& c) {
    const fichier_a_ecrire fichiers[] = {
        {FICHIER_GRILLE_J1, std::string(contenu_grille(e.grille_j1))},
        {FICHIER_GRILLE_J2, std::string(contenu_grille(e.grille_j2))},
        {FICHIER_TIRS_J1, std::string(contenu_grille(e.grille_j1_tirs))},
        {FICHIER_TIRS_J2, std::string(contenu_grille(e.grille_j2_tirs))},
        {FICHIER_SCORE_J1, std::to_string(e.tc1)},
        {FICHIER_SCORE_J2, std::to_string(e.tc2)},
    };
    enregistrer(fichiers, 6, c.erreurs);
}

bool reprendre_partie(etat_partie& e, console& c) {
    // Tout est lu dans une copie : l'état ne change que si la sauvegarde est entière.
    etat_partie lu = e;
    // Sous le verrou partagé : une autre partie du dossier ne peut pas enregistrer au milieu.
    verrou_dossier verrou = verrouiller_dossier(false);
    bool entiere = lire_grille(lu.grille_j1, FICHIER_GRILLE_J1);
    entiere = lire_grille(lu.grille_j2, FICHIER_GRILLE_J2) && entiere;
    entiere = lire_grille(lu.grille_j1_tirs, FICHIER_TIRS_J1) && entiere;
    entiere = lire_grille(lu.grille_j2_tirs, FICHIER_TIRS_J2) && entiere;
    entiere = lire_score(FICHIER_SCORE_J1, lu.tc1) && entiere;
    entiere = lire_score(FICHIER_SCORE_J2, lu.tc2) && entiere;
    deverrouiller_dossier(verrou);
    if (!entiere) {
        ecrire(c, textes::SAUVEGARDE_INCOMPLETE);
        pause_console(c);
        return false;
    }
    e = lu;

    ecrire(c, textes::GRILLE_DE, e.pseudo_j1);
    afficher_grille(c.sortie, e.grille_j1);
    pause_console(c);
    effacer_ecran(c);

    if (e.mode_de_jeu == MODE_CONTRE_PC) {
        ecrire(c, textes::GRILLE_DU_PC);
    } else {
        ecrire(c, textes::GRILLE_DE, e.pseudo_j2);
    }
    afficher_grille(c.sortie, e.grille_j2);
    pause_console(c);
    effacer_ecran(c);

    afficher_grille(c.sortie, e.grille_j1_tirs);
    pause_console(c);
    afficher_grille(c.sortie, e.grille_j2_tirs);
    pause_console(c);
    c.sortie << e.tc1 << '\n' << e.tc2 << '\n';
    pause_console(c);
    return true;
}
