#include "lancement.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <vector>

#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

std::string entre_apostrophes(const std::string& texte) {
    std::string cite = "'";
    for (char car : texte) cite += car == '\'' ? std::string("'\\''") : std::string(1, car);
    return cite + "'";
}

std::vector<std::string> lignes(const std::string& texte) {
    std::vector<std::string> resultat;
    std::istringstream flux(texte);
    for (std::string ligne; std::getline(flux, ligne);) resultat.push_back(ligne);
    return resultat;
}

// Les octets invisibles écrits en clair, pour le message d'échec.
std::string visible(const std::string& ligne) {
    std::string texte;
    for (unsigned char car : ligne) {
        if (car == '\t') {
            texte += "\\t";
        } else if (car == '\r') {
            texte += "\\r";
        } else if (car < 0x20 || car == 0x7F) {
            static const char chiffres[] = "0123456789abcdef";
            texte += "\\x";
            texte += chiffres[car >> 4];
            texte += chiffres[car & 15];
        } else {
            texte += static_cast<char>(car);
        }
    }
    return texte;
}

}  // namespace

std::string commande_du_jeu() {
    const char* commande = std::getenv("BATAILLE_NAVALE_JEU");
    return commande != nullptr && *commande != '\0' ? commande : entre_apostrophes(JEU_PAR_DEFAUT);
}

fs::path dossier_neuf() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string nom = std::string(test->test_suite_name()) + "." + test->name();
    std::replace(nom.begin(), nom.end(), '/', '_');
    // Propre à ce processus : deux suites lancées en même temps ne se marchent pas dessus.
    static const std::string processus = std::to_string(std::random_device{}());
    const fs::path dossier = fs::temp_directory_path() / ("bataille-navale-tests-" + processus) / nom;
    fs::remove_all(dossier);
    fs::create_directories(dossier / "jeu");
    return dossier / "jeu";
}

resultat lancer_jeu(const fs::path& dossier, const std::string& entree) {
    const fs::path parent = dossier.parent_path();
    ecrire_fichier(parent / "entree", entree);
    const std::string commande = "cd " + entre_apostrophes(dossier.string()) + " && timeout 60 " + commande_du_jeu() +
                                 " < " + entre_apostrophes((parent / "entree").string()) + " > " +
                                 entre_apostrophes((parent / "sortie").string()) + " 2> " +
                                 entre_apostrophes((parent / "erreurs").string());
    const int etat = std::system(commande.c_str());
    resultat r;
    r.code = WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
    r.sortie = lire_fichier(parent / "sortie");
    r.erreurs = lire_fichier(parent / "erreurs");
    return r;
}

std::string lire_fichier(const fs::path& chemin) {
    std::ifstream fichier(chemin, std::ios::binary);
    return {std::istreambuf_iterator<char>(fichier), std::istreambuf_iterator<char>()};
}

void ecrire_fichier(const fs::path& chemin, const std::string& contenu) {
    std::ofstream fichier(chemin, std::ios::binary);
    fichier << contenu;
}

std::string lisible(std::string texte) {
    const std::string effacer = "\033[H\033[2J";
    for (std::size_t i = texte.find(effacer); i != std::string::npos; i = texte.find(effacer, i)) {
        texte.replace(i, effacer.size(), "<EFFACER>");
    }
    return texte;
}

::testing::AssertionResult memes_octets(const std::string& attendu, const std::string& obtenu) {
    if (attendu == obtenu) return ::testing::AssertionSuccess();
    const std::vector<std::string> a = lignes(attendu);
    const std::vector<std::string> o = lignes(obtenu);
    std::size_t i = 0;
    while (i < a.size() && i < o.size() && a[i] == o[i]) ++i;
    std::ostringstream message;
    message << "les textes diffèrent à partir de la ligne " << i + 1 << " (" << attendu.size() << " octets attendus, "
            << obtenu.size() << " obtenus)\n";
    const std::size_t debut = i < 3 ? 0 : i - 3;
    for (std::size_t k = debut; k < i; ++k) message << "  " << visible(a[k]) << '\n';
    for (std::size_t k = i; k < std::min(a.size(), i + 4); ++k) message << "- " << visible(a[k]) << '\n';
    for (std::size_t k = i; k < std::min(o.size(), i + 4); ++k) message << "+ " << visible(o[k]) << '\n';
    if (a.size() == o.size() && i == a.size()) message << "(seule la fin de ligne finale diffère)\n";
    return ::testing::AssertionFailure() << message.str();
}
