#include "sauvegarde/sauvegarde.h"

#include "fichiers/fichiers.h"
#include "fichiers/stockage.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iterator>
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

// Le fichier de verrou n'est dit qu'une fois par partie : un dossier resté sans verrou le reste.
bool verrou_deja_signale = false;

void noter(compte_rendu& rendu, const char* nom, operation quoi, std::error_code erreur) {
    if (rendu.echecs == static_cast<int>(std::size(rendu.liste))) return;
    rendu.liste[rendu.echecs++] = echec_fichier{nom, quoi, erreur};
}

// Une ligne pour la synchronisation du dossier, même si elle a manqué deux fois.
void noter_synchronisation(compte_rendu& rendu, std::error_code erreur) {
    for (int i = 0; i < rendu.echecs; ++i) {
        if (rendu.liste[i].quoi == operation::synchronisation) return;
    }
    noter(rendu, nullptr, operation::synchronisation, erreur);
}

// Le verrou du stockage (la page web), puis celui du dossier.
verrou_dossier verrouiller(bool exclusif, compte_rendu& rendu) {
    prendre_stockage(exclusif);
    verrou_dossier verrou;
    const std::error_code erreur = verrouiller_dossier(verrou, exclusif);
    if (erreur && !verrou_deja_signale) {
        verrou_deja_signale = true;
        noter(rendu, FICHIER_VERROU, operation::verrou, erreur);
    }
    return verrou;
}

void deverrouiller(verrou_dossier& verrou) {
    deverrouiller_dossier(verrou);
    rendre_stockage();
}

// Le journal retiré d'un moment fini, ou jamais engagé ; dans la page, le stockage ne le
// garde pas non plus. Un échec ne coûte rien : la reprise suivante le finirait, ou le
// retirerait, de nouveau.
void retirer_journal() {
    const std::error_code erreur = retirer_fichier(FICHIER_JOURNAL);
    if (!erreur) static_cast<void>(engager_stockage());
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

// Le journal tel qu'il est sur le disque, un octet de plus que la taille permise au plus :
// absent (ni là ni fichier ordinaire), illisible (noté), ou ses octets.
ouverture lire_journal(std::string& journal, compte_rendu& rendu) {
    fichier_lu fichier;
    std::error_code erreur;
    ouverture etat = ouvrir_en_lecture(FICHIER_JOURNAL, fichier, erreur);
    if (etat == ouverture::ouvert) {
        journal.assign(TAILLE_MAX_JOURNAL + 1, '\0');
        std::size_t total = 0;
        std::size_t lus = 1;
        while (total < journal.size() && lus != 0 && !erreur) {
            erreur = lire_octets(fichier, journal.data() + total, journal.size() - total, lus);
            total += lus;
        }
        journal.resize(total);
        fermer_fichier(fichier);
        if (erreur) etat = ouverture::illisible;
    }
    if (etat == ouverture::illisible) noter(rendu, FICHIER_JOURNAL, operation::lecture, erreur);
    return etat;
}

// Le journal engagé, les six fichiers écrits et renommés, puis le dossier synchronisé :
// le journal n'est retiré que si les six sont en place et durables, sinon il reste pour
// la reprise suivante, qui les réécrira à l'identique. Signaux retenus par l'appelant.
void ecrire_les_six(const std::string contenus[], compte_rendu& rendu) {
    bool tous = true;
    for (int i = 0; i < FICHIERS_PAR_ENREGISTREMENT; ++i) {
        const std::string temporaire = std::string(SIX[i]) + ".tmp";
        std::error_code erreur = ecrire_fichier_neuf(temporaire.c_str(), SIX[i], contenus[i]);
        if (!erreur) {
            erreur = renommer_fichier(temporaire.c_str(), SIX[i]);
            if (erreur) static_cast<void>(retirer_fichier(temporaire.c_str()));
        }
        if (erreur) {
            noter(rendu, SIX[i], operation::ecriture, erreur);
            tous = false;
        }
    }
    std::error_code erreur = synchroniser_dossier();
    if (!erreur) erreur = engager_stockage();
    if (erreur) {
        noter_synchronisation(rendu, erreur);
    } else if (tous) {
        retirer_journal();
    }
}

// Un moment de sauvegarde, sous le verrou exclusif du dossier : le journal d'abord, puis,
// une fois qu'il est engagé (renommé en place), les six fichiers.
compte_rendu enregistrer(const std::string contenus[]) {
    compte_rendu rendu;
    // Un Ctrl-Z ne doit jamais arrêter le jeu verrou tenu : retenu avant de le prendre.
    retenir_arrets(rendu.retenus);
    rendu.signaux_tenus = true;
    verrou_dossier verrou = verrouiller(true, rendu);
    std::error_code erreur = ecrire_fichier_neuf(JOURNAL_TEMPORAIRE, nullptr, composer_journal(contenus));
    if (!erreur) {
        // Du renommage du journal à son retrait, aucun signal ne peut couper le moment ;
        // tous sont rendus avec le compte rendu (le masque d'avant le moment).
        signaux_retenus pendant_le_moment;
        retenir_signaux(pendant_le_moment);
        erreur = renommer_fichier(JOURNAL_TEMPORAIRE, FICHIER_JOURNAL);
        if (erreur) static_cast<void>(retirer_fichier(JOURNAL_TEMPORAIRE));
    }
    if (!erreur) {
        // Renommé, le journal a remplacé l'ancien, qu'une reprise ne retrouvera plus : le
        // moment est engagé, même si le dossier ne se synchronise pas.
        const std::error_code synchronisation = synchroniser_dossier();
        if (synchronisation) noter_synchronisation(rendu, synchronisation);
        // Dans la page web, le stockage qui refuse sa transaction tient encore le moment
        // d'avant : le dossier en mémoire y revient, sans le journal neuf.
        erreur = engager_stockage();
        if (erreur) static_cast<void>(retirer_fichier(FICHIER_JOURNAL));
    }
    if (!erreur) {
        ecrire_les_six(contenus, rendu);
    } else {
        noter(rendu, FICHIER_JOURNAL, operation::ecriture, erreur);
        rendu.abandon = true;
        // Ce qu'un moment précédent a pu laisser.
        for (const char* nom : SIX) static_cast<void>(retirer_fichier((std::string(nom) + ".tmp").c_str()));
    }
    // Le verrou rendu avant les signaux, que le compte rendu garde jusqu'à ce qu'il soit dit.
    deverrouiller(verrou);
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

// Les octets d'un fichier ouvert, lus par blocs, ou d'un contenu tenu par le journal. Une
// lecture qui échoue finit la source, et son erreur reste.
struct source {
    fichier_lu* fichier = nullptr;
    std::string_view texte;
    std::error_code erreur;
    char tampon[512] = {};
    int lire() {
        if (texte.empty() && fichier != nullptr && !erreur) {
            std::size_t lus = 0;
            erreur = lire_octets(*fichier, tampon, sizeof tampon, lus);
            texte = std::string_view(tampon, lus);
        }
        if (texte.empty()) return EOF;
        const auto octet = static_cast<unsigned char>(texte.front());
        texte.remove_prefix(1);
        return octet;
    }
};

// 64 cases, chacune suivie de blancs à sauter (comme le motif "%c\n") ; la première
// peut être un blanc.
bool lire_cases(grille& g, source& s) {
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
bool lire_premiere_ligne(int& score, source& s) {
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

// Ce qu'a donné la relecture d'un fichier.
enum class relu { entier, incomplet, illisible };

// Ouvre nom et le lit par lire ; un fichier là mais illisible est noté dans rendu s'il y en a un.
template <typename Lecture>
relu relire(const char* nom, compte_rendu* rendu, Lecture lire) {
    fichier_lu fichier;
    std::error_code erreur;
    const ouverture etat = ouvrir_en_lecture(nom, fichier, erreur);
    if (etat == ouverture::absent) return relu::incomplet;
    if (etat == ouverture::ouvert) {
        source s;
        s.fichier = &fichier;
        const bool entier = lire(s);
        fermer_fichier(fichier);
        if (!s.erreur) return entier ? relu::entier : relu::incomplet;
        erreur = s.erreur;
    }
    if (rendu != nullptr) noter(*rendu, nom, operation::lecture, erreur);
    return relu::illisible;
}

relu relire_grille(grille& g, const char* nom, compte_rendu* rendu) {
    return relire(nom, rendu, [&g](source& s) { return lire_cases(g, s); });
}

relu relire_score(int& score, const char* nom, compte_rendu* rendu) {
    return relire(nom, rendu, [&score](source& s) { return lire_premiere_ligne(score, s); });
}

// Les six relus d'après les contenus d'un journal : les règles de lecture des fichiers.
bool lire_contenus(etat_partie& lu, const std::string contenus[]) {
    const auto grille_de = [](grille& g, const std::string& contenu) {
        source s;
        s.texte = contenu;
        return lire_cases(g, s);
    };
    const auto score_de = [](int& score, const std::string& contenu) {
        source s;
        s.texte = contenu;
        return lire_premiere_ligne(score, s);
    };
    bool entiere = grille_de(lu.grille_j1, contenus[0]);
    entiere = grille_de(lu.grille_j2, contenus[1]) && entiere;
    entiere = grille_de(lu.grille_j1_tirs, contenus[2]) && entiere;
    entiere = grille_de(lu.grille_j2_tirs, contenus[3]) && entiere;
    entiere = score_de(lu.tc1, contenus[4]) && entiere;
    return score_de(lu.tc2, contenus[5]) && entiere;
}

// Les six fichiers, tous lus : chaque fichier illisible est noté.
bool lire_fichiers(etat_partie& lu, compte_rendu& rendu) {
    bool entiere = relire_grille(lu.grille_j1, FICHIER_GRILLE_J1, &rendu) == relu::entier;
    entiere = relire_grille(lu.grille_j2, FICHIER_GRILLE_J2, &rendu) == relu::entier && entiere;
    entiere = relire_grille(lu.grille_j1_tirs, FICHIER_TIRS_J1, &rendu) == relu::entier && entiere;
    entiere = relire_grille(lu.grille_j2_tirs, FICHIER_TIRS_J2, &rendu) == relu::entier && entiere;
    entiere = relire_score(lu.tc1, FICHIER_SCORE_J1, &rendu) == relu::entier && entiere;
    return relire_score(lu.tc2, FICHIER_SCORE_J2, &rendu) == relu::entier && entiere;
}

}  // namespace

compte_rendu::compte_rendu(compte_rendu&& autre) noexcept
    : echecs(autre.echecs),
      abandon(autre.abandon),
      entiere(autre.entiere),
      signaux_tenus(autre.signaux_tenus),
      retenus(autre.retenus) {
    for (int i = 0; i < echecs; ++i) liste[i] = autre.liste[i];
    autre.signaux_tenus = false;
}

compte_rendu::~compte_rendu() {
    if (signaux_tenus) rendre_signaux(retenus);
}

bool lire_grille(grille& g, const char* nom) { return relire_grille(g, nom, nullptr) == relu::entier; }

bool lire_score(const char* nom, int& score) { return relire_score(score, nom, nullptr) == relu::entier; }

compte_rendu enregistrer_partie(const etat_partie& e) {
    const std::string contenus[FICHIERS_PAR_ENREGISTREMENT] = {
        std::string(contenu_grille(e.grille_j1)),      std::string(contenu_grille(e.grille_j2)),
        std::string(contenu_grille(e.grille_j1_tirs)), std::string(contenu_grille(e.grille_j2_tirs)),
        std::to_string(e.tc1),                         std::to_string(e.tc2),
    };
    return enregistrer(contenus);
}

compte_rendu lire_sauvegarde(etat_partie& lu) {
    compte_rendu rendu;
    signaux_retenus avant;
    retenir_arrets(avant);
    // Sous le verrou partagé : une autre partie du dossier ne peut pas enregistrer au milieu.
    verrou_dossier verrou = verrouiller(false, rendu);
    std::string journal;
    ouverture etat = lire_journal(journal, rendu);
    if (etat == ouverture::ouvert) {
        // Finir ou retirer le journal, c'est écrire : le verrou devient exclusif, et le
        // journal est relu, une autre partie ayant pu le finir ou le remplacer entre-temps.
        changer_verrou(verrou, true);
        etat = lire_journal(journal, rendu);
    }
    std::string contenus[FICHIERS_PAR_ENREGISTREMENT];
    if (etat == ouverture::illisible) {
        // Ni fini ni retiré, et les six fichiers d'à côté, peut-être d'un autre moment, ne
        // sont pas repris : la sauvegarde n'est pas entière, rien ne change sur le disque.
        rendu.entiere = false;
    } else if (etat == ouverture::absent) {
        rendu.entiere = lire_fichiers(lu, rendu);
    } else if (journal.size() <= TAILLE_MAX_JOURNAL && decouper_journal(journal, contenus)) {
        signaux_retenus pendant_la_fin;
        retenir_signaux(pendant_la_fin);
        compte_rendu fin_du_journal;
        ecrire_les_six(contenus, fin_du_journal);
        // Ce que les six fichiers tiennent désormais, ou auraient dû tenir s'ils n'ont
        // pas tous pu être écrits : la partie reprend d'après le journal.
        rendu.entiere = lire_contenus(lu, contenus);
    } else {
        // Jamais engagé : il ne change rien.
        retirer_journal();
        rendu.entiere = lire_fichiers(lu, rendu);
    }
    // Le verrou rendu avant les signaux : un arrêt retenu ne le garde jamais pris.
    deverrouiller(verrou);
    rendre_signaux(avant);
    return rendu;
}
