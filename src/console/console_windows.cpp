// La console et les fichiers sous Windows (MinGW-w64 ou MSVC).
#include "console/console.h"

#include "console/plateforme.h"

#include <cerrno>
#include <cstdlib>
#include <ostream>

#include <conio.h>
#include <io.h>
#include <windows.h>

const bool CONSOLE_UTF8 = false;

void effacer_terminal(console&) { std::system("cls"); }

void pause_terminal(console&) { std::system("PAUSE"); }

void lire_touche() { _getch(); }

bool entree_est_terminal() { return _isatty(_fileno(stdin)) != 0; }
bool sortie_est_terminal() { return _isatty(_fileno(stdout)) != 0; }

bool synchroniser_fichier(std::FILE* fichier) { return _commit(_fileno(fichier)) == 0; }

bool remplacer_fichier(const char* temporaire, const char* nom) {
    if (MoveFileExA(temporaire, nom, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    // errno pour strerror : l'erreur Windows la plus courante ici est un accès refusé.
    errno = GetLastError() == ERROR_FILE_NOT_FOUND ? ENOENT : EACCES;
    return false;
}
