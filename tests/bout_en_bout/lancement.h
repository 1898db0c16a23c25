// Lancer l'exécutable du jeu comme le ferait un joueur qui redirige son entrée.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

struct resultat {
    int code = -1;          // code de sortie du processus
    std::string sortie;     // sortie standard, octet pour octet
    std::string erreurs;    // sortie d'erreur
};

// La commande qui lance le jeu : BATAILLE_NAVALE_JEU si elle est définie
// (par exemple « wine chemin/bataille-navale.exe »), sinon l'exécutable construit.
std::string commande_du_jeu();

// Un dossier vide propre au test en cours, sous le dossier temporaire du système.
std::filesystem::path dossier_neuf();

// Lance le jeu dans dossier avec entree sur son entrée standard (délai de garde : 60 s).
resultat lancer_jeu(const std::filesystem::path& dossier, const std::string& entree);

std::string lire_fichier(const std::filesystem::path& chemin);
void ecrire_fichier(const std::filesystem::path& chemin, const std::string& contenu);

// Remplace chaque effacement d'écran par « <EFFACER> » : les transcriptions attendues restent lisibles.
std::string lisible(std::string texte);

// Compare deux textes et, s'ils diffèrent, montre la première ligne différente avec son contexte.
::testing::AssertionResult memes_octets(const std::string& attendu, const std::string& obtenu);
