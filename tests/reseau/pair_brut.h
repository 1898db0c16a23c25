// Un pair du jeu à deux machines fait d'une simple socket : il écrit ce qu'il veut, lit
// avec le lecteur de messages du jeu, et sait dire si l'autre côté a fermé.
#pragma once

#include "reseau/protocole.h"

#include <string>

struct pair_brut {
    int fd = -1;
    lecteur_de_messages lecteur;
    std::string dans_le_tampon;
    bool delai_passe = false;

    pair_brut(int descripteur, cote recepteur);
    // Une connexion à la boucle locale, lue comme l'invité la lit.
    explicit pair_brut(int port);
    pair_brut(const pair_brut&) = delete;
    pair_brut& operator=(const pair_brut&) = delete;
    ~pair_brut();

    void delai(int secondes) const;
    void ecrire(const std::string& octets) const;
    // Le prochain message entier ; faux à la fermeture, au délai ou sur un message malformé.
    bool lire(message& m);
    // Le prochain message qui n'est pas un signe de vie.
    bool lire_sans_signe_de_vie(message& m);
    // Vrai si l'autre côté ferme sans rien envoyer d'autre que des signes de vie.
    bool ferme();
};

// Une écoute sur la boucle locale, au port que le système choisit.
struct ecoute_brute {
    int fd = -1;
    int port = 0;
    ecoute_brute();
    ecoute_brute(const ecoute_brute&) = delete;
    ecoute_brute& operator=(const ecoute_brute&) = delete;
    ~ecoute_brute();
    // La prochaine connexion, lue comme l'hôte la lit ; descripteur -1 après le délai.
    int accepter(int secondes) const;
};

// Un port de la boucle locale pris mais sans écoute : une connexion y est refusée, et aucun
// autre essai lancé en même temps ne peut l'obtenir.
struct port_ferme {
    int fd = -1;
    int port = 0;
    port_ferme();
    port_ferme(const port_ferme&) = delete;
    port_ferme& operator=(const port_ferme&) = delete;
    ~port_ferme();
};
