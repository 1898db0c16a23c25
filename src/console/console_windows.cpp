// La console sous Windows (MinGW-w64 ou MSVC).
#include "console/console.h"

#include "console/plateforme.h"

#include <cstdlib>
#include <ostream>

#include <conio.h>
#include <windows.h>

const bool CONSOLE_UTF8 = false;

void effacer_terminal(console&) { std::system("cls"); }

void pause_terminal(console&) { std::system("PAUSE"); }

void lire_touche() {
    // Une flèche ou une touche de fonction arrive en deux codes, 0 ou 0xE0 puis le sien.
    const int code = _getch();
    if (code == 0 || code == 0xE0) _getch();
}

namespace {

// Une console, et pas seulement un périphérique caractère : _isatty dit vrai aussi pour NUL,
// où _getch() attendrait une touche du clavier au lieu de faire comme pour un tube.
bool est_console(DWORD flux) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(flux), &mode) != 0;
}

}  // namespace

bool entree_est_terminal() { return est_console(STD_INPUT_HANDLE); }
bool sortie_est_terminal() { return est_console(STD_OUTPUT_HANDLE); }
