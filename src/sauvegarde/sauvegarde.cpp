#include "sauvegarde/sauvegarde.h"

#include "fichiers/fichiers.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

struct fichier_a_ecrire {
    const char* nom;
    std::string contenu;
};

// Un enregistrement, tout ou rien : sous le verrou du dossier, chaque fichier est écrit
// et poussé sur le disque sous son nom temporaire (tous sont tentés, pour que chaque
// échec soit dit) ; un seul échec, et aucun n'est renommé. Sinon les renommages se
// suivent, puis le verrou est rendu.
compte_rendu enregistrer(const fichier_a_ecrire fichiers[], int nombre) {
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

    compte_rendu rendu;
    for (int i = 0; i < nombre; ++i) {
        if (echecs[i] == 0) continue;
        rendu.noms[rendu.echecs] = vers[i];
        rendu.erreurs[rendu.echecs] = echecs[i];
        ++rendu.echecs;
    }
    // Abandonné avant les renommages, ou aucun renommage qui tienne (un dossier ou un stockage
    // qui ne se synchronise pas) : la sauvegarde reste celle d'avant.
    rendu.abandon = !prets || rendu.echecs == nombre;
    return rendu;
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

compte_rendu enregistrer_echange(const etat_partie& e) {
    // Dans l'ordre des renommages.
    const fichier_a_ecrire fichiers[] = {
        {FICHIER_TIRS_J1, std::string(contenu_grille(e.grille_j1_tirs))},
        {FICHIER_TIRS_J2, std::string(contenu_grille(e.grille_j2_tirs))},
        {FICHIER_SCORE_J1, std::to_string(e.tc1)},
        {FICHIER_SCORE_J2, std::to_string(e.tc2)},
    };
    return enregistrer(fichiers, 4);
}

compte_rendu enregistrer_nouvelle_partie(const etat_partie& e) {
    const fichier_a_ecrire fichiers[] = {
        {FICHIER_GRILLE_J1, std::string(contenu_grille(e.grille_j1))},
        {FICHIER_GRILLE_J2, std::string(contenu_grille(e.grille_j2))},
        {FICHIER_TIRS_J1, std::string(contenu_grille(e.grille_j1_tirs))},
        {FICHIER_TIRS_J2, std::string(contenu_grille(e.grille_j2_tirs))},
        {FICHIER_SCORE_J1, std::to_string(e.tc1)},
        {FICHIER_SCORE_J2, std::to_string(e.tc2)},
    };
    return enregistrer(fichiers, 6);
}

bool lire_sauvegarde(etat_partie& lu) {
    // Sous le verrou partagé : une autre partie du dossier ne peut pas enregistrer au milieu.
    verrou_dossier verrou = verrouiller_dossier(false);
    bool entiere = lire_grille(lu.grille_j1, FICHIER_GRILLE_J1);
    entiere = lire_grille(lu.grille_j2, FICHIER_GRILLE_J2) && entiere;
    entiere = lire_grille(lu.grille_j1_tirs, FICHIER_TIRS_J1) && entiere;
    entiere = lire_grille(lu.grille_j2_tirs, FICHIER_TIRS_J2) && entiere;
    entiere = lire_score(FICHIER_SCORE_J1, lu.tc1) && entiere;
    entiere = lire_score(FICHIER_SCORE_J2, lu.tc2) && entiere;
    deverrouiller_dossier(verrou);
    return entiere;
}
