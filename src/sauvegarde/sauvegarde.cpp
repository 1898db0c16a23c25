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

// Les six fichiers, dans l'ordre des renommages.
const char* const SIX[FICHIERS_PAR_ENREGISTREMENT] = {FICHIER_GRILLE_J1, FICHIER_GRILLE_J2, FICHIER_TIRS_J1,
                                                      FICHIER_TIRS_J2,   FICHIER_SCORE_J1,  FICHIER_SCORE_J2};
constexpr const char JOURNAL_TEMPORAIRE[] = "bataille-navale.journal.tmp";
constexpr const char ENTETE_JOURNAL[] = "bataille-navale journal 1\n";
constexpr const char FIN_JOURNAL[] = "fin\n";
// Bien plus que six contenus écrits par le jeu : un journal plus long n'est pas le sien.
constexpr std::size_t TAILLE_MAX_JOURNAL = 4096;

void noter_echec(compte_rendu& rendu, const char* nom, int erreur) {
    rendu.noms[rendu.echecs] = nom;
    rendu.erreurs[rendu.echecs] = erreur;
    ++rendu.echecs;
}

// L'en-tête, puis pour chaque fichier « NOM LONGUEUR », son contenu et un saut de ligne, puis « fin ».
std::string composer_journal(const std::string contenus[]) {
    std::string journal = ENTETE_JOURNAL;
    for (int i = 0; i < FICHIERS_PAR_ENREGISTREMENT; ++i) {
        journal += std::string(SIX[i]) + ' ' + std::to_string(contenus[i].size()) + '\n' + contenus[i] + '\n';
    }
    return journal + FIN_JOURNAL;
}

// Faux pour un journal qui n'est pas entier : en-tête, six fichiers dans l'ordre avec
// leur longueur exacte, « fin », et rien après.
bool decouper_journal(std::string_view journal, std::string contenus[]) {
    const std::string_view entete = ENTETE_JOURNAL;
    if (journal.substr(0, entete.size()) != entete) return false;
    journal.remove_prefix(entete.size());
    for (int i = 0; i < FICHIERS_PAR_ENREGISTREMENT; ++i) {
        const std::string nom = std::string(SIX[i]) + ' ';
        const std::size_t fin_de_ligne = journal.find('\n');
        if (journal.substr(0, nom.size()) != nom || fin_de_ligne == std::string_view::npos) return false;
        const std::string_view chiffres = journal.substr(nom.size(), fin_de_ligne - nom.size());
        if (chiffres.empty() || chiffres.size() > 4 || chiffres.find_first_not_of("0123456789") != std::string_view::npos) {
            return false;
        }
        const std::size_t longueur = std::stoul(std::string(chiffres));
        journal.remove_prefix(fin_de_ligne + 1);
        if (journal.size() <= longueur || journal[longueur] != '\n') return false;
        contenus[i] = std::string(journal.substr(0, longueur));
        journal.remove_prefix(longueur + 1);
    }
    return journal == FIN_JOURNAL;
}

// Le journal tel qu'il est sur le disque ; faux s'il manque ou n'est pas un fichier ordinaire.
bool lire_journal(std::string& journal) {
    std::FILE* fichier = ouvrir_sauvegarde(FICHIER_JOURNAL);
    if (fichier == nullptr) return false;
    journal.assign(TAILLE_MAX_JOURNAL + 1, '\0');
    journal.resize(std::fread(journal.data(), 1, journal.size(), fichier));
    std::fclose(fichier);
    return true;
}

// Le journal engagé, les six fichiers écrits et renommés, puis le dossier synchronisé :
// le journal n'est retiré que si les six sont en place et durables, sinon il reste pour
// la reprise suivante. Signaux retenus par l'appelant.
void ecrire_les_six(const std::string contenus[], compte_rendu& rendu) {
    for (int i = 0; i < FICHIERS_PAR_ENREGISTREMENT; ++i) {
        const std::string temporaire = std::string(SIX[i]) + ".tmp";
        if (!ecrire_fichier_neuf(temporaire.c_str(), SIX[i], contenus[i]) || !renommer_fichier(temporaire.c_str(), SIX[i])) {
            noter_echec(rendu, SIX[i], errno);
        }
    }
    // Un dossier qui ne se synchronise pas ne perd rien : le journal, déjà durable, reste
    // alors pour la reprise suivante.
    if (synchroniser_dossier() && rendu.echecs == 0 && retirer_fichier(FICHIER_JOURNAL)) synchroniser_retrait();
}

// Un moment de sauvegarde, sous le verrou exclusif du dossier : le journal d'abord, puis,
// une fois qu'il est engagé (renommé et le dossier synchronisé), les six fichiers.
compte_rendu enregistrer(const std::string contenus[]) {
    compte_rendu rendu;
    verrou_dossier verrou = verrouiller_dossier(true);
    signaux_retenus retenus;
    int erreur = 0;
    bool engage = ecrire_fichier_neuf(JOURNAL_TEMPORAIRE, nullptr, composer_journal(contenus));
    if (!engage) erreur = errno;
    if (engage) {
        // Du renommage du journal à son retrait, aucun signal ne peut couper le moment.
        retenir_signaux(retenus);
        engage = renommer_fichier(JOURNAL_TEMPORAIRE, FICHIER_JOURNAL);
        if (!engage) erreur = errno;
        if (engage && !synchroniser_dossier()) {
            // Un journal qui n'est pas durable (la page web : un stockage plein ou refusé)
            // n'engage rien : retiré, le dossier reste celui d'avant.
            erreur = errno;
            retirer_fichier(FICHIER_JOURNAL);
            engage = false;
        }
        if (!engage) rendre_signaux(retenus);
    }
    if (engage) {
        ecrire_les_six(contenus, rendu);
        rendre_signaux(retenus);
    } else {
        noter_echec(rendu, FICHIER_JOURNAL, erreur);
        rendu.abandon = true;
        // Ce qu'un moment précédent a pu laisser.
        for (const char* nom : SIX) retirer_fichier((std::string(nom) + ".tmp").c_str());
    }
    deverrouiller_dossier(verrou);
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

// Les octets d'un fichier ouvert, ou d'un contenu tenu par le journal.
struct source {
    std::FILE* fichier = nullptr;
    std::string_view texte;
    int lire() {
        if (fichier != nullptr) return std::getc(fichier);
        if (texte.empty()) return EOF;
        const auto octet = static_cast<unsigned char>(texte.front());
        texte.remove_prefix(1);
        return octet;
    }
};

// 64 cases, chacune suivie de blancs à sauter (comme le motif "%c\n") ; la première
// peut être un blanc.
bool lire_cases(grille& g, source s) {
    int lues = 0;
    bool apres_une_case = false;
    for (int car = 0; lues < CASES && (car = s.lire()) != EOF;) {
        if (apres_une_case && std::isspace(car)) continue;
        g[lues++] = static_cast<char>(car);
        apres_une_case = true;
    }
    return lues == CASES;
}

// La première ligne, 59 caractères au plus, convertie.
bool lire_premiere_ligne(int& score, source s) {
    char ligne[60] = {};
    int longueur = 0;
    int car = 0;
    while (longueur < 59 && (car = s.lire()) != EOF) {
        ligne[longueur++] = static_cast<char>(car);
        if (car == '\n') break;
    }
    if (longueur == 0) return false;
    return convertir_score(ligne, score);
}

// Les six relus d'après les contenus d'un journal : les règles de lecture des fichiers.
bool lire_contenus(etat_partie& lu, const std::string contenus[]) {
    bool entiere = lire_cases(lu.grille_j1, source{nullptr, contenus[0]});
    entiere = lire_cases(lu.grille_j2, source{nullptr, contenus[1]}) && entiere;
    entiere = lire_cases(lu.grille_j1_tirs, source{nullptr, contenus[2]}) && entiere;
    entiere = lire_cases(lu.grille_j2_tirs, source{nullptr, contenus[3]}) && entiere;
    entiere = lire_premiere_ligne(lu.tc1, source{nullptr, contenus[4]}) && entiere;
    return lire_premiere_ligne(lu.tc2, source{nullptr, contenus[5]}) && entiere;
}

bool lire_fichiers(etat_partie& lu) {
    bool entiere = lire_grille(lu.grille_j1, FICHIER_GRILLE_J1);
    entiere = lire_grille(lu.grille_j2, FICHIER_GRILLE_J2) && entiere;
    entiere = lire_grille(lu.grille_j1_tirs, FICHIER_TIRS_J1) && entiere;
    entiere = lire_grille(lu.grille_j2_tirs, FICHIER_TIRS_J2) && entiere;
    entiere = lire_score(FICHIER_SCORE_J1, lu.tc1) && entiere;
    return lire_score(FICHIER_SCORE_J2, lu.tc2) && entiere;
}

}  // namespace

bool lire_grille(grille& g, const char* nom) {
    std::FILE* fichier = ouvrir_sauvegarde(nom);
    if (fichier == nullptr) return false;
    const bool entiere = lire_cases(g, source{fichier, {}});
    std::fclose(fichier);
    return entiere;
}

bool lire_score(const char* nom, int& score) {
    std::FILE* fichier = ouvrir_sauvegarde(nom);
    if (fichier == nullptr) return false;
    const bool lu = lire_premiere_ligne(score, source{fichier, {}});
    std::fclose(fichier);
    return lu;
}

compte_rendu enregistrer_partie(const etat_partie& e) {
    const std::string contenus[FICHIERS_PAR_ENREGISTREMENT] = {
        std::string(contenu_grille(e.grille_j1)),      std::string(contenu_grille(e.grille_j2)),
        std::string(contenu_grille(e.grille_j1_tirs)), std::string(contenu_grille(e.grille_j2_tirs)),
        std::to_string(e.tc1),                         std::to_string(e.tc2),
    };
    return enregistrer(contenus);
}

bool lire_sauvegarde(etat_partie& lu) {
    // Sous le verrou partagé : une autre partie du dossier ne peut pas enregistrer au milieu.
    verrou_dossier verrou = verrouiller_dossier(false);
    std::string journal;
    bool entiere = false;
    if (lire_journal(journal)) {
        // Finir ou retirer le journal, c'est écrire : le verrou devient exclusif, et le
        // journal est relu, une autre partie ayant pu le finir ou le remplacer entre-temps.
        changer_verrou(verrou, true);
        std::string contenus[FICHIERS_PAR_ENREGISTREMENT];
        if (!lire_journal(journal)) {
            entiere = lire_fichiers(lu);
        } else if (decouper_journal(journal, contenus)) {
            signaux_retenus retenus;
            retenir_signaux(retenus);
            compte_rendu rendu;
            ecrire_les_six(contenus, rendu);
            rendre_signaux(retenus);
            // Ce que les six fichiers tiennent désormais, ou auraient dû tenir s'ils n'ont
            // pas tous pu être écrits : la partie reprend d'après le journal.
            entiere = lire_contenus(lu, contenus);
        } else {
            // Jamais engagé : il ne change rien.
            if (retirer_fichier(FICHIER_JOURNAL)) synchroniser_retrait();
            entiere = lire_fichiers(lu);
        }
    } else {
        entiere = lire_fichiers(lu);
    }
    deverrouiller_dossier(verrou);
    return entiere;
}
