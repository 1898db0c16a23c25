#include "partie_courte.h"

#include "lancement.h"
#include "processus.h"

#include <cstdlib>

namespace fs = std::filesystem;

const char* const SIX[6] = {"grille_j1.txt",      "grille_j2.txt", "grille_j1_tirs.txt",
                           "grille_j2_tirs.txt", "tc1.txt",       "tc2.txt"};

// Deux joueurs, deux échanges (un coup au but chacun au premier), puis l'arrêt.
const std::string PARTIE_COURTE =
    "0\nAna\nBea\n0\n"
    "1 1\n1 2\n2 1\n2 2\n2 3\n3 1\n3 2\n3 3\n3 4\n"
    "8 8\n8 7\n7 8\n7 7\n7 6\n6 8\n6 7\n6 6\n6 5\n"
    "8 8\n1 1\n5 5\n5 5\n99 1\n";

ensemble six_fichiers(const fs::path& dossier) {
    ensemble fichiers;
    for (const char* nom : SIX) {
        if (fs::is_regular_file(fs::symlink_status(dossier / nom))) fichiers[nom] = lire_fichier(dossier / nom);
    }
    return fichiers;
}

// Un dossier vide de plus à côté de celui du test (dossier_neuf() rend toujours le même).
fs::path dossier_a_cote(const fs::path& dossier, const std::string& nom) {
    const fs::path autre = dossier.parent_path() / nom;
    fs::remove_all(autre);
    fs::create_directories(autre / "jeu");
    return autre / "jeu";
}

// La partie courte jouée dans un dossier propre : ce que les six fichiers doivent être.
ensemble sauvegarde_de_reference(const fs::path& dossier) {
    const fs::path propre = dossier_a_cote(dossier, "reference");
    lancer_jeu(propre, PARTIE_COURTE);
    return six_fichiers(propre);
}

// Les états entiers de la partie courte : le dossier vide, puis après chacun de ses trois
// moments (la nouvelle partie, les deux échanges), relevés en la coupant après chacun.
std::vector<ensemble> etats_de_la_partie_courte(const fs::path& dossier) {
    std::vector<ensemble> etats = {{}};
    std::vector<std::size_t> fins;
    for (std::size_t i = PARTIE_COURTE.find('\n'); i != std::string::npos; i = PARTIE_COURTE.find('\n', i + 1)) {
        fins.push_back(i + 1);
    }
    for (const std::size_t lignes : {22, 24, 26}) {
        const fs::path seule = dossier_a_cote(dossier, "etat");
        lancer_jeu(seule, PARTIE_COURTE.substr(0, fins[lignes - 1]));
        etats.push_back(six_fichiers(seule));
    }
    return etats;
}

// Une reprise, puis la fin de l'entrée ; l'écran est rendu.
std::string reprendre(const fs::path& dossier) { return lancer_jeu(dossier, "0\nAna\nBea\n1\n").sortie; }

bool strace_present() { return std::system("command -v strace > /dev/null 2>&1") == 0; }

std::string sous_strace(const fs::path& dossier, const std::string& options, const fs::path& entree) {
    return "cd '" + dossier.string() + "' && LSAN_OPTIONS=detect_leaks=0 strace -qq " + options + " '" +
           chemin_du_jeu().string() + "' < '" + entree.string() + "' > /dev/null 2> '" +
           (dossier.parent_path() / "erreurs").string() + "'";
}

// Un dossier que nobody peut parcourir, et une copie du jeu qu'il peut lancer (le dépôt
// peut être dans un dossier fermé aux autres, /root).
fs::path ouvrir_a_nobody(const fs::path& dossier) {
    for (fs::path d = dossier.parent_path(); d != fs::temp_directory_path() && d.has_relative_path(); d = d.parent_path()) {
        fs::permissions(d, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    }
    const fs::path jeu = dossier.parent_path() / "bataille-navale";
    fs::copy_file(chemin_du_jeu(), jeu, fs::copy_options::overwrite_existing);
    fs::permissions(jeu, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    return jeu;
}

std::string a_l_ecran(std::string cases) {
    for (char& c : cases) {
        const auto o = static_cast<unsigned char>(c);
        if (o < 0x20 || o >= 0x7F) c = '?';
    }
    return cases;
}
