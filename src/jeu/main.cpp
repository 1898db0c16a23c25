// Le point d'entrée : lie la console à l'entrée et à la sortie standard, puis joue.
#include "commun/etat_partie.h"
#include "console/console.h"
#include "fichiers/fichiers.h"
#include "jeu/jeu.h"

#include <ctime>

int main() {
    console c = ouvrir_console_standard();
    preparer_dossier();
    etat_partie e;
    e.generateur.seed(static_cast<std::mt19937::result_type>(std::time(nullptr)));
    // Un seul clavier : la même console pour les deux joueurs.
    return jouer(e, {c, c});
}
