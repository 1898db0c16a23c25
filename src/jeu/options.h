// Les options de la ligne de commande, lues en un seul endroit avant que rien ne s'affiche.
#pragma once

#include <string>

#include "console/console.h"

inline constexpr int PORT_PAR_DEFAUT = 7700;

// Ce que la ligne de commande demande.
enum class demande {
    jouer,          // la partie, avec ou sans le PC fort
    aide,           // l'usage sur la sortie standard
    version,        // la version sur la sortie standard
    erreur,         // une option mal donnée : la raison sur la sortie d'erreur
    deux_machines,  // une partie sur deux machines, hébergée ou rejointe
};

struct options_du_jeu {
    demande action = demande::jouer;
    bool pc_fort = false;
    bool heberger = false;
    bool rejoindre = false;
    std::string hote;  // pour rejoindre : un nom, une adresse IPv4 ou IPv6
    int port = PORT_PAR_DEFAUT;
    // Quand action vaut erreur : la raison (un texte du jeu) et le mot refusé qu'elle cite.
    const char* raison = nullptr;
    std::string mot_refuse;
};

// Lit les arguments (argv[0] compris, qui n'est pas lu) ; un argument inconnu est ignoré.
options_du_jeu lire_options(int argc, const char* const* argv);

// Répond à tout ce qui n'est pas une partie sur cette machine : rend le code de sortie.
int repondre_aux_options(const options_du_jeu& o, console& c);
