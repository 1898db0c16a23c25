#include "jeu/ecrans.h"

#include <ostream>
#include <string>

console& console_de(const consoles& cs, joueur qui) { return qui == joueur::j1 ? cs.j1 : cs.j2; }

void montrer_grille(console& c, const grille& g) { afficher_grille(c.sortie, g); }

void montrer_bandeau(console& c, std::string_view modele, std::string_view mot) {
    const std::string regle = std::string(23, ' ') + std::string(73, '_');
    const std::string blanc(81, ' ');
    c.sortie << "\n\n\n\n\n\n" << regle << blanc << '\n' << composer(c, modele, mot) << blanc << '\n' << regle << "\n\n";
}
