// Le fuzzeur des parties entières : chaque entrée de libFuzzer est une partie
// jouée en mémoire, du titre à l'arrêt, dans un dossier temporaire propre au processus.
//
// Les octets donnent, dans l'ordre :
//   octet 0  drapeaux : bit 0 partie contre le PC, bit 1 reprise, bit 2 dialogue
//            d'ouverture pris tel quel dans l'entrée (sinon composé ici) ;
//   octet 1  la graine du générateur du PC ;
//   octet 2  les fichiers de sauvegarde présents au lancement (bits 0 à 5) ;
//   puis, pour chaque fichier présent : un octet de longueur et son contenu ;
//   le reste : ce que tapent les joueurs.
//
// Vérifié à chaque partie (sinon abort(), que libFuzzer signale) :
//   - la partie se termine : jouer() rend 0 après « PARTIE STOPPEE » (la fin de
//     l'entrée l'arrête ; une boucle sans fin est un dépassement du délai -timeout) ;
//   - aucune case hors d'une grille : AddressSanitizer, UndefinedBehaviorSanitizer
//     et _GLIBCXX_ASSERTIONS (std::array::operator[] vérifié) ;
//   - une sauvegarde valide : voir verifier_dossier().
#include "console/console.h"
#include "commun/etat_partie.h"
#include "jeu/jeu.h"
#include "commun/textes.h"
#include "fichiers/fichiers.h"
#include "sauvegarde/sauvegarde.h"

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 6> NOMS = {FICHIER_GRILLE_J1, FICHIER_GRILLE_J2, FICHIER_TIRS_J1,
                                             FICHIER_TIRS_J2,   FICHIER_SCORE_J1,  FICHIER_SCORE_J2};
enum fichier : std::size_t { flotte_j1, flotte_j2, tirs_j1, tirs_j2, score_j1, score_j2 };

fs::path dossier_du_processus;

[[noreturn]] void echec(const std::string& quoi) {
    std::fprintf(stderr, "fuzz_partie : %s\n", quoi.c_str());
    std::fflush(stderr);
    std::abort();
}

std::optional<std::string> contenu(const char* nom) {
    std::error_code erreur;
    if (!fs::is_regular_file(nom, erreur)) return std::nullopt;
    std::ifstream f(nom, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void vider_dossier() {
    for (const fs::directory_entry& f : fs::directory_iterator(dossier_du_processus)) fs::remove_all(f.path());
}

std::string texte_de(const grille& g) { return {g.begin(), g.end()}; }

bool seulement(const std::string& texte, const char* lettres) {
    return texte.find_first_not_of(lettres) == std::string::npos;
}

// Une grille écrite par le jeu : 64 octets qui se relisent à l'identique.
void verifier_grille_relue(const char* nom, const std::string& ecrit) {
    if (ecrit.size() != static_cast<std::size_t>(CASES)) echec(std::string(nom) + " n'a pas 64 octets");
    grille relue{};
    if (!lire_grille(relue, nom) || texte_de(relue) != ecrit) echec(std::string(nom) + " ne se relit pas à l'identique");
}

// Un score écrit par le jeu : un entier de 32 bits en décimal, sans saut de ligne, qui se relit.
int verifier_score_relu(const char* nom, const std::string& ecrit) {
    int relu = 0;
    if (!lire_score(nom, relu) || std::to_string(relu) != ecrit) echec(std::string(nom) + " n'est pas un score : " + ecrit);
    return relu;
}

// Une sauvegarde valide, après la partie :
//   - le dossier ne tient que les six noms de fichiers (aucun .tmp ni autre chose) ;
//   - un fichier présent au lancement est toujours là ;
//   - chaque fichier que la partie a changé ou créé se relit (lire_grille, lire_score)
//     exactement comme il est écrit, et une grille fait 64 octets ;
//   - une flotte écrite est celle de la partie, en lettres « -TCP » (reprise : telle que lue) ;
//   - le fichier de verrou, vide, peut s'y ajouter ;
//   - une grille de tirs écrite ne tient, case par case, que « O », « X » ou la lettre
//     de départ (celle de la sauvegarde reprise, sinon « - ») ; celle du joueur 2 ou
//     du PC est celle de la partie, celle du joueur 1 aussi, sauf au plus le tir du
//     dernier échange, interrompu avant d'être enregistré ;
//   - les scores écrits sont ceux de la partie (celui du joueur 1 sans les points de
//     ce dernier tir, s'il n'a pas été enregistré).
void verifier_dossier(const etat_partie& e, const std::array<std::optional<std::string>, 6>& avant,
                      const grille& depart_tirs_j1, const grille& depart_tirs_j2, bool reprise_faite) {
    for (const fs::directory_entry& f : fs::directory_iterator(dossier_du_processus)) {
        const std::string nom = f.path().filename().string();
        // Le fichier de verrou, vide, à côté des six ; aucun journal ne reste après un moment.
        bool connu = nom == FICHIER_VERROU && fs::is_empty(f.path());
        for (const char* n : NOMS) connu = connu || nom == n;
        if (!connu || !f.is_regular_file()) echec("fichier inattendu dans le dossier : " + nom);
    }
    std::array<std::optional<std::string>, 6> apres;
    for (std::size_t i = 0; i < NOMS.size(); ++i) {
        apres[i] = contenu(NOMS[i]);
        if (avant[i] && !apres[i]) echec(std::string(NOMS[i]) + " a disparu");
    }
    auto ecrit = [&](std::size_t i) { return apres[i] && apres[i] != avant[i]; };

    const grille* flottes[] = {&e.grille_j1, &e.grille_j2};
    for (std::size_t i : {flotte_j1, flotte_j2}) {
        if (!ecrit(i)) continue;
        verifier_grille_relue(NOMS[i], *apres[i]);
        if (*apres[i] != texte_de(*flottes[i])) echec(std::string(NOMS[i]) + " n'est pas la flotte de la partie");
        // Une flotte reprise est réécrite telle qu'elle a été lue, lettres étrangères comprises.
        if (!reprise_faite && !seulement(*apres[i], "-TCP")) echec(std::string(NOMS[i]) + " tient une lettre étrangère");
    }

    int cases_non_enregistrees = 0;
    const struct {
        std::size_t i;
        const grille& memoire;
        const grille& depart;
        int permises;
    } tirs[] = {{tirs_j1, e.grille_j1_tirs, depart_tirs_j1, 1}, {tirs_j2, e.grille_j2_tirs, depart_tirs_j2, 0}};
    for (const auto& t : tirs) {
        if (!ecrit(t.i)) continue;
        const std::string& texte = *apres[t.i];
        verifier_grille_relue(NOMS[t.i], texte);
        int differences = 0;
        for (std::size_t k = 0; k < texte.size(); ++k) {
            const char lettre = texte[k];
            if (lettre != TOUCHE && lettre != RATE && lettre != t.depart[k]) {
                echec(std::string(NOMS[t.i]) + " : lettre inattendue à la case " + std::to_string(k));
            }
            if (lettre != t.memoire[k]) {
                ++differences;
                if (lettre != t.depart[k] || (t.memoire[k] != TOUCHE && t.memoire[k] != RATE)) {
                    echec(std::string(NOMS[t.i]) + " : case " + std::to_string(k) + " différente de la partie");
                }
            }
        }
        if (differences > t.permises) echec(std::string(NOMS[t.i]) + " n'est pas la grille de la partie");
        if (t.i == tirs_j1) cases_non_enregistrees = differences;
    }

    if (ecrit(score_j1)) {
        const int relu = verifier_score_relu(NOMS[score_j1], *apres[score_j1]);
        if (cases_non_enregistrees == 0 ? relu != e.tc1 : relu > e.tc1) echec("tc1.txt n'est pas le score de la partie");
    }
    if (ecrit(score_j2) && verifier_score_relu(NOMS[score_j2], *apres[score_j2]) != e.tc2) {
        echec("tc2.txt n'est pas le score de la partie");
    }
}

// Lit un octet ; 0 une fois les octets épuisés.
struct lecteur {
    const std::uint8_t* octets;
    std::size_t taille;
    std::size_t position = 0;
    std::uint8_t octet() { return position < taille ? octets[position++] : 0; }
    std::string texte(std::size_t longueur) {
        const std::size_t n = std::min(longueur, taille - position);
        std::string t(reinterpret_cast<const char*>(octets + position), n);
        position += n;
        return t;
    }
    std::string reste() { return texte(taille - position); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::error_code erreur;
    fs::path base = "/dev/shm";
    if (!fs::is_directory(base, erreur) || access(base.c_str(), W_OK) != 0) base = fs::temp_directory_path();
    std::string modele = (base / "bataille-navale-fuzz-XXXXXX").string();
    if (mkdtemp(modele.data()) == nullptr) echec("mkdtemp impossible");
    dossier_du_processus = modele;
    std::atexit([] {
        std::error_code e;
        fs::remove_all(dossier_du_processus, e);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille) {
    lecteur l{octets, taille};
    const std::uint8_t drapeaux = l.octet();
    const std::uint8_t graine = l.octet();
    const std::uint8_t presents = l.octet();
    const bool contre_pc = (drapeaux & 1U) != 0;
    const bool reprise = (drapeaux & 2U) != 0;
    const bool dialogue_brut = (drapeaux & 4U) != 0;

    // Le dossier temporaire n'est le dossier courant que le temps de la partie :
    // libFuzzer lit et écrit son corpus par des chemins relatifs.
    const fs::path dossier_lanceur = fs::current_path();
    fs::current_path(dossier_du_processus);
    vider_dossier();
    std::array<std::optional<std::string>, 6> avant;
    for (std::size_t i = 0; i < NOMS.size(); ++i) {
        if ((presents & (1U << i)) == 0) continue;
        avant[i] = l.texte(l.octet());
        std::ofstream(NOMS[i], std::ios::binary) << *avant[i];
    }
    // La lettre de départ de chaque case de tirs, si la reprise réussit.
    grille lues_j1{};
    grille lues_j2{};
    const bool tirs_lisibles = lire_grille(lues_j1, FICHIER_TIRS_J1) && lire_grille(lues_j2, FICHIER_TIRS_J2);

    std::string entree;
    if (!dialogue_brut) {
        entree = std::string(contre_pc ? "1" : "0") + "\nAna\n" + (contre_pc ? "" : "Bea\n") + (reprise ? "1" : "0") + "\n";
    }
    entree += l.reste();

    std::istringstream flux_entree(entree);
    std::ostringstream sortie;
    std::ostringstream erreurs;
    console c{flux_entree, sortie, erreurs};
    etat_partie e;
    e.generateur.seed(graine);
    if (jouer(e, {c, c}) != 0) echec("jouer() ne rend pas 0");

    const std::string fin = textes::PARTIE_STOPPEE;
    const std::string ecran = sortie.str();
    if (ecran.size() < fin.size() || ecran.compare(ecran.size() - fin.size(), fin.size(), fin) != 0) {
        echec("la partie ne finit pas sur PARTIE STOPPEE");
    }
    if (!erreurs.str().empty()) echec("erreur d'enregistrement : " + erreurs.str());

    grille vierge{};
    remplir_grille(vierge);
    const bool reprise_faite = e.choix_partie == REPRISE;
    if (reprise_faite && !tirs_lisibles) echec("reprise acceptée avec une grille de tirs illisible");
    verifier_dossier(e, avant, reprise_faite ? lues_j1 : vierge, reprise_faite ? lues_j2 : vierge, reprise_faite);
    fs::current_path(dossier_lanceur);
    return 0;
}
