// La console sous Windows (MinGW-w64 ou MSVC) : effacer, attendre une touche, et les flux
// standard branchés sur la console quand ils en sont une.
//
// Le jeu compose ses textes dans la page de code 850 : ce sont les octets que gardent les
// tubes et les fichiers. Vers une console, ces octets passent en UTF-16 et sont écrits par
// WriteConsoleW : les accents paraissent quelle que soit la page de code de la console, que
// le jeu ne change pas, et sans que le runtime C les convertisse en route. Au clavier,
// ReadConsoleW rend ce que le joueur a tapé, remis dans la même page 850 : un pseudonyme
// accentué revient à l'écran tel qu'il a été tapé.
#include "console/plateforme.h"
#include "console/tampon_de_sortie.h"

#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>

#include <conio.h>
#include <windows.h>

const bool CONSOLE_UTF8 = false;

namespace {

constexpr UINT PAGE_DU_JEU = 850;
constexpr int TAILLE_TAMPON = 512;
constexpr wchar_t CTRL_Z = 0x1A;

// Une console, et pas seulement un périphérique caractère : _isatty dit vrai aussi pour NUL,
// où _getch() attendrait une touche du clavier au lieu de faire comme pour un tube.
bool est_console(HANDLE h) {
    DWORD mode = 0;
    return GetConsoleMode(h, &mode) != 0;
}

// Un tampon de flux qui prend la place de celui de cout ou de cerr le temps du processus.
class sortie_console : public tampon_de_sortie {
public:
    sortie_console(std::ostream& flux, HANDLE h) : flux_(flux), ancien_(flux.rdbuf()), console_(h) {
        flux_.rdbuf(this);
    }
    // Le flux standard survit à ce tampon : il retrouve le sien avant la fin du processus.
    ~sortie_console() override {
        vider();
        flux_.rdbuf(ancien_);
    }
    sortie_console(const sortie_console&) = delete;
    sortie_console& operator=(const sortie_console&) = delete;

protected:
    void envoyer(const char* octets, int longueur) override {
        wchar_t larges[TAILLE_BLOC];
        const int n = MultiByteToWideChar(PAGE_DU_JEU, 0, octets, longueur, larges, TAILLE_BLOC);
        // CR LF, comme le runtime C l'écrit en mode texte.
        wchar_t ecran[2 * TAILLE_BLOC];
        DWORD total = 0;
        for (int i = 0; i < n; ++i) {
            if (larges[i] == L'\n') ecran[total++] = L'\r';
            ecran[total++] = larges[i];
        }
        for (DWORD fait = 0; fait < total;) {
            DWORD ecrits = 0;
            if (!WriteConsoleW(console_, ecran + fait, total - fait, &ecrits, nullptr) || ecrits == 0) break;
            fait += ecrits;
        }
    }

private:
    std::ostream& flux_;
    std::streambuf* ancien_;
    HANDLE console_;
};

// La ligne que la console a laissé taper et corriger, jusqu'à Entrée.
class entree_console : public std::streambuf {
public:
    explicit entree_console(HANDLE h) : ancien_(std::cin.rdbuf()), console_(h) {
        setg(octets_, octets_, octets_);
        std::cin.rdbuf(this);
    }
    ~entree_console() override { std::cin.rdbuf(ancien_); }
    entree_console(const entree_console&) = delete;
    entree_console& operator=(const entree_console&) = delete;

protected:
    int_type underflow() override {
        while (gptr() == egptr() && !fini_) lire_console();
        return gptr() == egptr() ? traits_type::eof() : traits_type::to_int_type(*gptr());
    }

private:
    void lire_console() {
        wchar_t larges[TAILLE_TAMPON];
        DWORD lus = 0;
        if (!ReadConsoleW(console_, larges, TAILLE_TAMPON, &lus, nullptr) || lus == 0) {
            fini_ = true;
            return;
        }
        // CR LF devient LF, et Ctrl-Z finit l'entrée après ce qui le précède, comme en mode texte.
        int n = 0;
        for (DWORD i = 0; i < lus && !fini_; ++i) {
            if (larges[i] == CTRL_Z) {
                fini_ = true;
            } else if (larges[i] != L'\r') {
                larges[n++] = larges[i];
            }
        }
        // Sans correspondance approchée : une lettre absente de la page 850 devient « ? »,
        // jamais une autre lettre ni un chiffre.
        const int longueur = n == 0 ? 0
                                    : WideCharToMultiByte(PAGE_DU_JEU, WC_NO_BEST_FIT_CHARS, larges, n, octets_,
                                                          TAILLE_TAMPON, nullptr, nullptr);
        setg(octets_, octets_, octets_ + longueur);
    }

    std::streambuf* ancien_;
    HANDLE console_;
    bool fini_ = false;
    char octets_[TAILLE_TAMPON];
};

}  // namespace

void preparer_flux_standard() {
    const HANDLE entree = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE sortie = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE erreurs = GetStdHandle(STD_ERROR_HANDLE);
    // Un tube ou un fichier garde le tampon du runtime et ses octets.
    if (est_console(entree)) {
        static entree_console clavier(entree);
    }
    if (est_console(sortie)) {
        static sortie_console ecran(std::cout, sortie);
    }
    if (est_console(erreurs)) {
        static sortie_console ecran_erreurs(std::cerr, erreurs);
    }
}

bool effacer_par_le_systeme() {
    std::system("cls");
    return true;
}

bool pause_par_le_systeme() {
    std::system("PAUSE");
    return true;
}

namespace {

// D'une page de code à l'autre par l'UTF-16 ; sans correspondance approchée vers la page 850.
std::string convertir(std::string_view texte, UINT depuis, UINT vers) {
    if (texte.empty()) return {};
    const int taille = static_cast<int>(texte.size());
    std::wstring larges(texte.size(), L'\0');
    const int n = MultiByteToWideChar(depuis, 0, texte.data(), taille, larges.data(), taille);
    if (n <= 0) return std::string(texte.size(), '?');
    std::string octets(4 * static_cast<std::size_t>(n), '\0');
    const DWORD drapeaux = vers == PAGE_DU_JEU ? WC_NO_BEST_FIT_CHARS : 0;
    const int m = WideCharToMultiByte(vers, drapeaux, larges.data(), n, octets.data(), static_cast<int>(octets.size()),
                                      vers == PAGE_DU_JEU ? "?" : nullptr, nullptr);
    octets.resize(m > 0 ? static_cast<std::size_t>(m) : 0);
    return octets;
}

}  // namespace

std::string page_850_vers_utf8(std::string_view octets) { return convertir(octets, PAGE_DU_JEU, CP_UTF8); }
std::string utf8_vers_page_850(std::string_view texte) { return convertir(texte, CP_UTF8, PAGE_DU_JEU); }

// _getch() lit sa touche sans changer le mode de la console : rien à remettre.
void remettre_terminal() {}

void lire_touche() {
    // Une flèche ou une touche de fonction arrive en deux codes, 0 ou 0xE0 puis le sien.
    const int code = _getch();
    if (code == 0 || code == 0xE0) _getch();
}

bool entree_est_terminal() { return est_console(GetStdHandle(STD_INPUT_HANDLE)); }
bool sortie_est_terminal() { return est_console(GetStdHandle(STD_OUTPUT_HANDLE)); }
