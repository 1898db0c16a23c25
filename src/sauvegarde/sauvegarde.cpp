#include "sauvegarde/sauvegarde.h"

#include "jeu/textes.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

namespace {

// Un fichier écrit et poussé sur le disque sous son nom temporaire, en attente du renommage.
struct fichier_prepare {
    const char* nom;
    std::string temporaire;
    bool pret;
};

void signaler_echec(const char* nom, std::ostream& erreurs) {
    erreurs << textes::PREFIXE_ECHEC_ENREGISTREMENT << nom << " : " << std::strerror(errno) << '\n';
}

fichier_prepare preparer(const char* nom, std::string_view contenu, std::ostream& erreurs) {
    fichier_prepare f{nom, std::string(nom) + ".tmp", false};
    // En binaire : Windows n'ajoute ainsi aucun retour chariot.
    std::FILE* fichier = std::fopen(f.temporaire.c_str(), "wb");
    if (fichier == nullptr) {
        signaler_echec(nom, erreurs);
        return f;
    }
    bool ecrit = std::fwrite(contenu.data(), 1, contenu.size(), fichier) == contenu.size() &&
                 std::fflush(fichier) == 0 && synchroniser_fichier(fichier);
    int erreur = ecrit ? 0 : errno;
    if (std::fclose(fichier) != 0 && ecrit) {
        ecrit = false;
        erreur = errno;
    }
    if (!ecrit) {
        errno = erreur;
        signaler_echec(nom, erreurs);
        std::remove(f.temporaire.c_str());
        return f;
    }
    f.pret = true;
    return f;
}

bool valider(const fichier_prepare& f, std::ostream& erreurs) {
    if (!f.pret) return false;
    if (remplacer_fichier(f.temporaire.c_str(), f.nom)) return true;
    signaler_echec(f.nom, erreurs);
    std::remove(f.temporaire.c_str());
    return false;
}

std::string_view contenu_grille(const grille& g) { return {g.data(), g.size()}; }

// Seul un fichier ordinaire se relit : ouvrir un tube nommé ou un terminal à la place
// d'une sauvegarde bloquerait le jeu. Tout le reste compte comme un fichier absent.
std::FILE* ouvrir_sauvegarde(const char* nom) {
    std::error_code erreur;
    if (!std::filesystem::is_regular_file(nom, erreur)) return nullptr;
    return std::fopen(nom, "rb");
}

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
    return valider(preparer(nom, contenu_grille(g), erreurs), erreurs);
}

bool ecrire_score(int score, const char* nom, std::ostream& erreurs) {
    return valider(preparer(nom, std::to_string(score), erreurs), erreurs);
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
    // Tout est écrit et poussé sur le disque avant le premier renommage.
    const fichier_prepare tirs_j1 = preparer(FICHIER_TIRS_J1, contenu_grille(e.grille_j1_tirs), c.erreurs);
    const fichier_prepare tirs_j2 = preparer(FICHIER_TIRS_J2, contenu_grille(e.grille_j2_tirs), c.erreurs);
    const fichier_prepare score_j1 = preparer(FICHIER_SCORE_J1, std::to_string(e.tc1), c.erreurs);
    const fichier_prepare score_j2 = preparer(FICHIER_SCORE_J2, std::to_string(e.tc2), c.erreurs);
    valider(tirs_j1, c.erreurs);
    valider(tirs_j2, c.erreurs);
    effacer_ecran(c);
    valider(score_j1, c.erreurs);
    effacer_ecran(c);
    valider(score_j2, c.erreurs);
    effacer_ecran(c);
}

bool reprendre_partie(etat_partie& e, console& c) {
    // Tout est lu dans une copie : l'état ne change que si la sauvegarde est entière.
    etat_partie lu = e;
    bool entiere = lire_grille(lu.grille_j1, FICHIER_GRILLE_J1);
    entiere = lire_grille(lu.grille_j2, FICHIER_GRILLE_J2) && entiere;
    entiere = lire_grille(lu.grille_j1_tirs, FICHIER_TIRS_J1) && entiere;
    entiere = lire_grille(lu.grille_j2_tirs, FICHIER_TIRS_J2) && entiere;
    entiere = lire_score(FICHIER_SCORE_J1, lu.tc1) && entiere;
    entiere = lire_score(FICHIER_SCORE_J2, lu.tc2) && entiere;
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
