// Une console en mémoire pour jouer les opérations du jeu dans un test,
// et un dossier temporaire comme dossier courant.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "commun/etat_partie.h"
#include "plateau/plateau.h"

struct console_scriptee {
    std::istringstream entree;
    std::ostringstream sortie;
    std::ostringstream erreurs;
    console c;

    explicit console_scriptee(const std::string& texte = "", unsigned graine = 1);
    // Ce qui reste à lire dans l'entrée.
    std::string reste();
};

// Chaque test de ces suites tourne dans un dossier vide qui devient le dossier courant.
class DansUnDossierNeuf : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path dossier;

private:
    std::filesystem::path precedent;
};

std::string lire(const std::filesystem::path& chemin);
void ecrire_dans(const std::filesystem::path& chemin, const std::string& contenu);

// Les octets que le jeu écrit pour un effacement et une pause quand rien n'est un terminal.
inline const std::string EFFACER = "\033[H\033[2J";
inline const std::string PAUSE = "Appuyez sur une touche pour continuer...\n";

// Combien de fois motif apparaît dans texte.
std::size_t occurrences(const std::string& texte, const std::string& motif);

// Ce qu'afficher_grille écrit pour g, et les 64 lettres de g.
std::string affichage(const grille& g);
std::string texte_de(const grille& g);

// Un état comme le laisse le démarrage : les quatre grilles d'eau, les pseudonymes Ana et Bea.
etat_partie etat_de_depart();
