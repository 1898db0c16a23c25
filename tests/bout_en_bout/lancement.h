// Lancer l'exécutable du jeu comme le ferait un joueur qui redirige son entrée.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

struct resultat {
    int code = -1;          // code de sortie du processus
    std::string sortie;     // sortie standard, octet pour octet
    std::string erreurs;    // sortie d'erreur
};

// La commande qui lance le jeu : BATAILLE_NAVALE_JEU si elle est définie
// (par exemple « wine chemin/bataille-navale.exe »), sinon l'exécutable construit.
std::string commande_du_jeu();

// Vrai quand BATAILLE_NAVALE_CIBLE vaut « windows » : le jeu lancé est bataille-navale.exe
// (sous Wine par exemple), qui écrit ses accents en page de code 850 et ses fins de ligne en CR LF.
bool cible_windows();

// Un écran attendu, écrit comme sur une console POSIX (UTF-8, saut de ligne seul), tel que
// le jeu l'écrit sur la cible : sous Windows, chaque « \n » devient « \r\n » et chaque lettre
// accentuée son code de la page 850.
std::string sortie_sur_la_cible(const std::string& attendu);

// Ce qu'un joueur tape, écrit en UTF-8, tel que la cible le lit d'un tube : sous Windows,
// chaque lettre accentuée en son code de la page 850.
std::string entree_sur_la_cible(const std::string& tape);

// L'écran attendu du cas (le dossier d'un cas de bout en bout) sur la cible : « sortie »
// passée par sortie_sur_la_cible(), ou sous Windows « sortie_windows » quand le cas en a
// une : les octets de la console en page 850, fins de ligne LF, pour un écran que la page 850
// montre autrement qu'UTF-8 (un octet de 0x80 à 0xFF y est une lettre).
std::string sortie_du_cas(const std::filesystem::path& cas);

// Une sortie d'erreur attendue, écrite comme sous POSIX, telle que la cible l'écrit : sous
// Windows, fins de ligne CR LF et, dans les lignes d'échec d'enregistrement, le texte de
// strerror de la bibliothèque C de Windows pour la même cause.
std::string erreurs_sur_la_cible(const std::string& attendu);

// Un dossier temporaire propre à ce processus (deux suites lancées en même temps ne se
// marchent pas dessus), effacé avec tout son contenu quand le processus se termine.
struct dossier_du_processus {
    explicit dossier_du_processus(const std::string& prefixe);
    ~dossier_du_processus();
    dossier_du_processus(const dossier_du_processus&) = delete;
    dossier_du_processus& operator=(const dossier_du_processus&) = delete;
    std::filesystem::path chemin;
};

// Un dossier vide propre au test en cours, sous le dossier temporaire du système.
std::filesystem::path dossier_neuf();

// Comment l'entrée et la sortie standard du jeu sont branchées.
enum class branchement {
    fichiers,  // « < entree > sortie » : des fichiers ordinaires
    tubes,     // « cat entree | jeu | cat > sortie » : des tubes
};

// Lance le jeu dans dossier avec entree sur son entrée standard (délai de garde : 60 s),
// et s'il y a lieu ses arguments, chacun passé tel quel.
resultat lancer_jeu(const std::filesystem::path& dossier, const std::string& entree,
                    branchement par = branchement::fichiers, const std::vector<std::string>& arguments = {});

std::string lire_fichier(const std::filesystem::path& chemin);
void ecrire_fichier(const std::filesystem::path& chemin, const std::string& contenu);

// Remplace chaque effacement d'écran par « <EFFACER> » : les transcriptions attendues restent lisibles.
std::string lisible(std::string texte);

// Vrai si la sortie se termine par l'arrêt du jeu, « PARTIE STOPPEE » sur sa ligne.
::testing::AssertionResult finit_par_l_arret(const std::string& sortie);

// L'affichage d'une grille de 64 lettres, tel que le jeu doit l'écrire sur la cible.
std::string affichage(const std::string& cases);

// Compare deux textes et, s'ils diffèrent, montre la première ligne différente avec son contexte.
::testing::AssertionResult memes_octets(const std::string& attendu, const std::string& obtenu);
