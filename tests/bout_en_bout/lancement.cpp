/*
 * Runs the game through the shell for the end-to-end tests and converts reference texts into what
 * the target platform prints. A test takes an empty folder from dossier_neuf() and hands it to
 * lancer_jeu(), which keeps the input and captured streams in the parent folder, then compares the
 * result with expectations passed through the conversion functions. For a Windows target these map
 * accents to code page 850 and line feeds to CR LF; for any other target they return the text
 * unchanged.
 */
#include "lancement.h"

#include "attendus.h"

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

// Between single quotes the shell interprets nothing, so only the apostrophe needs care: the quote
// is closed, an escaped apostrophe added, and the quote reopened. l'eau becomes 'l'\''eau'.
std::string entre_apostrophes(const std::string& texte) {
    std::string cite = "'";
    for (char car : texte) cite += car == '\'' ? std::string("'\\''") : std::string(1, car);
    return cite + "'";
}

// A final line feed adds no entry: "a\nb\n" and "a\nb" both give two lines, and an empty text
// gives none. Callers that care about the last line feed must check it themselves.
std::vector<std::string> lignes(const std::string& texte) {
    std::vector<std::string> resultat;
    std::istringstream flux(texte);
    for (std::string ligne; std::getline(flux, ligne);) resultat.push_back(ligne);
    return resultat;
}

// Les octets invisibles écrits en clair, pour le message d'échec.
std::string visible(const std::string& ligne) {
    std::string texte;
    // Read as unsigned, bytes from 0x80 up do not pass for control characters, so UTF-8 letters
    // are copied intact.
    for (unsigned char car : ligne) {
        if (car == '\t') {
            texte += "\\t";
        } else if (car == '\r') {
            texte += "\\r";
        } else if (car < 0x20 || car == 0x7F) {
            static const char chiffres[] = "0123456789abcdef";
            texte += "\\x";
            // High half first, then low half: 0x1B is written \x1b.
            texte += chiffres[car >> 4];
            texte += chiffres[car & 15];
        } else {
            texte += static_cast<char>(car);
        }
    }
    return texte;
}

// Les lettres accentuées des textes du jeu : le second octet de leur forme UTF-8 (le
// premier est 0xC3) et leur code dans la page 850 de la console Windows.
struct accent_850 {
    unsigned char utf8_second;
    unsigned char code_850;
};
constexpr accent_850 ACCENTS_850[] = {
    {0xA9, 0x82},  // é
    {0xA2, 0x83},  // â
    {0xA0, 0x85},  // à
    {0xAA, 0x88},  // ê
    {0x89, 0x90},  // É
    {0xB4, 0x93},  // ô
};

std::string en_page_850(const std::string& texte) {
    std::string converti;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const unsigned char car = static_cast<unsigned char>(texte[i]);
        if (car < 0x80) {
            converti += texte[i];
            continue;
        }
        const accent_850* trouve = nullptr;
        // Both bytes are needed to recognise a letter: 0xC3 0xA9 becomes the single byte 0x82.
        if (car == 0xC3 && i + 1 < texte.size()) {
            for (const accent_850& a : ACCENTS_850) {
                if (static_cast<unsigned char>(texte[i + 1]) == a.utf8_second) trouve = &a;
            }
        }
        if (trouve == nullptr) {
            // Une lettre que la table ne connaît pas : l'attente serait fausse, autant le dire.
            ADD_FAILURE() << "aucun code de la page 850 connu pour l'octet " << static_cast<int>(car) << " en position "
                          << i;
            // Only one byte is consumed here, so an unknown two-byte letter is reported twice,
            // once for each byte.
            converti += texte[i];
            continue;
        }
        converti += static_cast<char>(trouve->code_850);
        ++i;
    }
    return converti;
}

std::string en_crlf(const std::string& texte) {
    std::string converti;
    // A line feed already preceded by CR would gain a second one, so a text must go through this
    // only once.
    for (char car : texte) converti += car == '\n' ? std::string("\r\n") : std::string(1, car);
    return converti;
}

}  // namespace

bool cible_windows() {
    const char* cible = std::getenv("BATAILLE_NAVALE_CIBLE");
    return cible != nullptr && std::string(cible) == "windows";
}

std::string sortie_sur_la_cible(const std::string& attendu) {
    return cible_windows() ? en_crlf(en_page_850(attendu)) : attendu;
}

std::string entree_sur_la_cible(const std::string& tape) { return cible_windows() ? en_page_850(tape) : tape; }

std::string sortie_du_cas(const std::filesystem::path& cas) {
    const std::filesystem::path windows = cas / "sortie_windows";
    // This file is already in page 850, so only its line ends are converted; en_page_850() expects
    // UTF-8 and would report its accented bytes as unknown.
    if (cible_windows() && std::filesystem::exists(windows)) return en_crlf(lire_fichier(windows));
    return sortie_sur_la_cible(lire_fichier(cas / "sortie"));
}

std::string erreurs_sur_la_cible(const std::string& attendu) {
    if (!cible_windows()) return attendu;
    // Le cas où l'écriture échoue met un dossier à la place du fichier temporaire. POSIX
    // répond EISDIR (« Is a directory ») ; Windows refuse d'ouvrir un dossier comme un
    // fichier par un accès refusé, qu'il dit lui-même (Wine en anglais : « Access denied »).
    const std::string& prefixe = attendu::PREFIXE_ECHEC;
    const std::string cause_posix = " : Is a directory";
    const std::string cause_windows = " : Access denied";
    std::string converti;
    for (const std::string& ligne : lignes(attendu)) {
        std::string l = ligne;
        // The line must have both the prefix and the POSIX cause at its end. The size test comes
        // before the subtraction, which would wrap around on a shorter line.
        if (l.compare(0, prefixe.size(), prefixe) == 0 && l.size() >= cause_posix.size() &&
            l.compare(l.size() - cause_posix.size(), cause_posix.size(), cause_posix) == 0) {
            l.replace(l.size() - cause_posix.size(), cause_posix.size(), cause_windows);
        }
        converti += l + "\n";
    }
    // The loop ends each line with a line feed, so the last one is removed when the expected text
    // had none.
    if (!attendu.empty() && attendu.back() != '\n') converti.pop_back();
    return en_crlf(en_page_850(converti));
}

std::string commande_du_jeu() {
    const char* commande = std::getenv("BATAILLE_NAVALE_JEU");
    // The variable goes in unquoted so that it can hold a program and its arguments; the default
    // is quoted as one path. An empty variable counts as undefined.
    return commande != nullptr && *commande != '\0' ? commande : entre_apostrophes(JEU_PAR_DEFAUT);
}

// Only the name is chosen here; dossier_neuf() creates the folder on disk.
dossier_du_processus::dossier_du_processus(const std::string& prefixe)
    : chemin(fs::temp_directory_path() / (prefixe + std::to_string(std::random_device{}()))) {}

dossier_du_processus::~dossier_du_processus() {
    // The error_code overloads report failures here instead of throwing a filesystem_error out of
    // the destructor.
    std::error_code erreur;
    // Un dossier laissé en lecture seule par un test ne doit pas empêcher le ménage.
    for (fs::recursive_directory_iterator d(chemin, erreur), fin; !erreur && d != fin; d.increment(erreur)) {
        // Rights are restored while the iterator stands on the folder, before the next increment
        // tries to enter it.
        if (d->is_directory(erreur)) fs::permissions(d->path(), fs::perms::owner_all, fs::perm_options::add, erreur);
    }
    fs::remove_all(chemin, erreur);
}

fs::path dossier_neuf() {
    // GoogleTest returns null outside a running test, so this must be called from within one.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string nom = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised tests have '/' in their names, which would otherwise create nested folders.
    std::replace(nom.begin(), nom.end(), '/', '_');
    // Built on the first call and shared by the tests of the process; its destructor erases
    // everything at normal exit.
    static const dossier_du_processus base("bataille-navale-tests-");
    const fs::path dossier = base.chemin / nom;
    // A second call within the same test gives the same path and erases what the first one left.
    fs::remove_all(dossier);
    fs::create_directories(dossier / "jeu");
    return dossier / "jeu";
}

resultat lancer_jeu(const fs::path& dossier, const std::string& entree, branchement par,
                    const std::vector<std::string>& arguments) {
    const fs::path parent = dossier.parent_path();
    ecrire_fichier(parent / "entree", entree);
    const std::string fichier_entree = entre_apostrophes((parent / "entree").string());
    const std::string fichier_sortie = entre_apostrophes((parent / "sortie").string());
    const std::string fichier_erreurs = entre_apostrophes((parent / "erreurs").string());
    const std::string fichier_code = entre_apostrophes((parent / "code").string());
    // timeout itself exits with 124 when the delay runs out, and that value becomes the game's
    // code.
    std::string jeu = "timeout 60 " + commande_du_jeu();
    for (const std::string& argument : arguments) jeu += " " + entre_apostrophes(argument);
    std::string commande = "cd " + entre_apostrophes(dossier.string()) + " && ";
    if (par == branchement::fichiers) {
        commande += jeu + " < " + fichier_entree + " > " + fichier_sortie + " 2> " + fichier_erreurs;
    } else {
        // Le code du jeu, au milieu des tubes, passe par un fichier.
        commande += "cat " + fichier_entree + " | { " + jeu + " 2> " + fichier_erreurs + "; echo $? > " +
                    fichier_code + "; } | cat > " + fichier_sortie;
    }
    const int etat = std::system(commande.c_str());
    resultat r;
    // -1 stands for a shell that did not exit normally.
    r.code = WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
    if (par == branchement::tubes) {
        const std::string code = lire_fichier(parent / "code");
        // In this mode the shell's status is that of the last cat, so it must be 0 before the
        // saved code is believed. stoi stops at the line feed written by echo: "3\n" gives 3.
        r.code = r.code == 0 && !code.empty() ? std::stoi(code) : -1;
    }
    r.sortie = lire_fichier(parent / "sortie");
    r.erreurs = lire_fichier(parent / "erreurs");
    return r;
}

std::string lire_fichier(const fs::path& chemin) {
    // Binary mode keeps CR and LF as they are. A file that cannot be opened gives an empty string,
    // which lancer_jeu() relies on for the code file.
    std::ifstream fichier(chemin, std::ios::binary);
    return {std::istreambuf_iterator<char>(fichier), std::istreambuf_iterator<char>()};
}

void ecrire_fichier(const fs::path& chemin, const std::string& contenu) {
    std::ofstream fichier(chemin, std::ios::binary);
    fichier << contenu;
}

std::string lisible(std::string texte) {
    const std::string effacer = "\033[H\033[2J";
    // The search resumes at the replacement, which holds no escape byte and so cannot match again.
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
    // lignes() hides the final line feed, so identical lists from unequal texts can differ only
    // there.
    if (a.size() == o.size() && i == a.size()) message << "(seule la fin de ligne finale diffère)\n";
    return ::testing::AssertionFailure() << message.str();
}

::testing::AssertionResult finit_par_l_arret(const std::string& sortie) {
    const std::string& fin = attendu::STOPPEE;
    // The size is tested first, since the subtraction would wrap around on an output shorter than
    // the ending.
    if (sortie.size() >= fin.size() && sortie.compare(sortie.size() - fin.size(), fin.size(), fin) == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "la sortie ne finit pas par l'arrêt : …"
                                         << visible(sortie.substr(sortie.size() < 80 ? 0 : sortie.size() - 80));
}

// cases must hold at least 64 bytes, as the grid reads indexes 0 to 63. On Windows, bytes from
// 0x80 up stay letters instead of becoming "?".
std::string affichage(const std::string& cases) { return attendu::grille_a_l_ecran(cases, !cible_windows()); }
