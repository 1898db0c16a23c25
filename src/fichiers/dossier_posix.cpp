// Le dossier de la partie sur les systèmes POSIX (Linux, macOS) : le dossier courant, sur
// disque, qui est son propre stockage.
#include "fichiers/fichiers.h"
#include "fichiers/stockage.h"

#include <csignal>

// Une limite de taille de fichier (ulimit -f) tuerait le jeu par SIGXFSZ au milieu d'une
// écriture : ignoré, le dépassement est une erreur d'écriture comme un disque plein.
void preparer_dossier() { std::signal(SIGXFSZ, SIG_IGN); }

void prendre_stockage(bool) {}
void rendre_stockage() {}
std::error_code engager_stockage() { return {}; }
