// Le point d'entrée : lie la console à l'entrée et à la sortie standard, puis joue.
#include "commun/etat_partie.h"
#include "console/console.h"
#include "fichiers/fichiers.h"
#include "jeu/jeu.h"

#include <ctime>
#include <iostream>

int main() {
    preparer_flux_standard();
    preparer_dossier();
    console c{std::cin, std::cout, std::cerr};
    c.entree_terminal = entree_est_terminal();
    c.sortie_terminal = sortie_est_terminal();
    etat_partie e;
    e.generateur.seed(static_cast<std::mt19937::result_type>(std::time(nullptr)));
    return jouer(e, c);
}
