// Une console en mémoire pour jouer les opérations du jeu dans un test,
// et un dossier temporaire comme dossier courant.
#pragma once

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "attendus.h"
#include "console/console.h"
#include "commun/etat_partie.h"
#include "jeu/jeu.h"
#include "plateau/plateau.h"

struct console_scriptee {
    std::istringstream entree;
    std::ostringstream sortie;
    std::ostringstream erreurs;
    console c;
    // Un seul clavier : la même console pour les deux joueurs.
    consoles les_deux{c, c};

    explicit console_scriptee(const std::string& texte = "");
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

using attendu::EFFACER;
using attendu::occurrences;
using attendu::PAUSE;

// Une case à refuser, tapée juste après une case valide, au placement comme aux deux tirs.
struct saisie_refusee {
    const char* nom;
    const char* texte;
};
// Une ligne valide avec une colonne hors de 1..8, puis une coordonnée sans valeur : l'autre,
// valide, ne s'apparie jamais à ce que la case précédente avait laissé dans x ou y.
inline constexpr saisie_refusee SAISIES_REFUSEES[] = {
    {"colonne0", "4 0\n"},
    {"colonne9", "4 9\n"},
    {"colonneNegative", "4 -1\n"},
    {"xSansValeur", "abc\n5\n"},
    {"ySansValeur", "5 abc\n"},
};
inline void PrintTo(const saisie_refusee& s, std::ostream* sortie) { *sortie << s.nom; }
// Chaque saisie refusée, pour chaque joueur ; le nom d'un cas : « j1_colonne0 ».
using saisie_refusee_de = std::tuple<joueur, saisie_refusee>;
inline auto saisies_refusees_des_deux_joueurs() {
    return ::testing::Combine(::testing::Values(joueur::j1, joueur::j2), ::testing::ValuesIn(SAISIES_REFUSEES));
}
inline std::string nom_de_saisie_refusee(const ::testing::TestParamInfo<saisie_refusee_de>& info) {
    return std::string(std::get<0>(info.param) == joueur::j1 ? "j1_" : "j2_") + std::get<1>(info.param).nom;
}

// L'écran attendu de g, écrit par les tests (attendus.h), et les 64 lettres de g.
std::string affichage(const grille& g);
std::string texte_de(const grille& g);

// Un état comme le laisse le démarrage : les quatre grilles d'eau, les pseudonymes Ana et Bea.
etat_partie etat_de_depart();
