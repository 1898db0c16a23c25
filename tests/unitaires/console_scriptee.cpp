/*
 * Runs game operations on in-memory streams and gives file tests a private working folder. A
 * script goes in through the constructor, and reste() shows what the code under test left unread.
 * SetUp and TearDown bracket each test, moving the process's current directory in and back out.
 */
#include "console_scriptee.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

console_scriptee::console_scriptee(const std::string& texte) : entree(texte), c{entree, sortie, erreurs} {}

std::string console_scriptee::reste() {
    // Drains entree, so a second call returns an empty string.
    return {std::istreambuf_iterator<char>(entree), std::istreambuf_iterator<char>()};
}

void DansUnDossierNeuf::SetUp() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string nom = std::string(test->test_suite_name()) + "." + test->name();
    for (char& car : nom) {
        // Parameterised names contain slashes, which would nest folders: "A/B.C/0" becomes
        // "A_B.C_0".
        if (car == '/') car = '_';
    }
    // Propre à ce processus, et effacé à sa fin : deux suites lancées ensemble ne se gênent pas.
    static const struct base {
        fs::path chemin = fs::temp_directory_path() / ("bataille-navale-unitaires-" + std::to_string(std::random_device{}()));
        ~base() {
            // The error_code overload reports a failed removal without throwing out of the
            // destructor.
            std::error_code erreur;
            fs::remove_all(chemin, erreur);
        }
    } base;
    dossier = base.chemin / nom;
    fs::remove_all(dossier);
    fs::create_directories(dossier);
    precedent = fs::current_path();
    fs::current_path(dossier);
}

void DansUnDossierNeuf::TearDown() {
    // Leave the folder before deleting it, since Windows refuses to remove a current directory.
    fs::current_path(precedent);
    fs::remove_all(dossier);
}

std::string lire(const fs::path& chemin) {
    std::ifstream fichier(chemin, std::ios::binary);
    return {std::istreambuf_iterator<char>(fichier), std::istreambuf_iterator<char>()};
}

void ecrire_dans(const fs::path& chemin, const std::string& contenu) {
    // Binary mode keeps "\n" from becoming "\r\n" on Windows; existing content is replaced.
    std::ofstream fichier(chemin, std::ios::binary);
    fichier << contenu;
}

std::string affichage(const grille& g) { return attendu::grille_a_l_ecran(texte_de(g)); }

std::string texte_de(const grille& g) { return {g.begin(), g.end()}; }

etat_partie etat_de_depart() {
    etat_partie e;
    remplir_grille(e.grille_j1);
    remplir_grille(e.grille_j2);
    remplir_grille(e.grille_j1_tirs);
    remplir_grille(e.grille_j2_tirs);
    std::snprintf(e.pseudo_j1, sizeof e.pseudo_j1, "Ana");
    std::snprintf(e.pseudo_j2, sizeof e.pseudo_j2, "Bea");
    return e;
}
