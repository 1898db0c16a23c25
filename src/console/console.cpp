// Les cinq opérations de console, communes à toutes les plateformes : lire un nombre ou un
// mot, effacer, faire une pause, attendre une touche ; et les textes mis dans l'encodage
// de la console.
#include "console/console.h"

#include "console/plateforme.h"

#include <cctype>
#include <climits>
#include <iostream>

namespace {

constexpr const char* SEQUENCE_EFFACER = "\033[H\033[2J";
constexpr const char* INVITE_PAUSE = "Appuyez sur une touche pour continuer...";

// Les blancs de "%d" et "%s" ; le jeu reste dans la locale "C".
bool est_blanc(int car) { return car != std::istream::traits_type::eof() && std::isspace(car) != 0; }

// Saute les blancs ; faux quand l'entrée est finie.
bool sauter_blancs(std::istream& entree) {
    for (;;) {
        const int car = entree.peek();
        if (car == std::istream::traits_type::eof()) return false;
        if (!est_blanc(car)) return true;
        entree.get();
    }
}

// Jette le reste de la ligne, saut de ligne compris ; faux si l'entrée finit avant lui.
bool jeter_ligne(std::istream& entree) {
    for (;;) {
        const int car = entree.get();
        if (car == std::istream::traits_type::eof()) return false;
        if (car == '\n') return true;
    }
}

bool est_chiffre(int car) { return car >= '0' && car <= '9'; }

// Un octet de suite UTF-8 (10xxxxxx) ne commence pas de caractère.
bool est_suite_utf8(int car) { return (car & 0xC0) == 0x80; }

// Les lettres accentuées du jeu, en UTF-8 et dans la page de code 850.
struct lettre_accentuee {
    char utf8_second;  // l'octet qui suit 0xC3
    char code_850;
};
constexpr lettre_accentuee LETTRES[] = {
    {'\xA9', '\x82'},  // é
    {'\xA2', '\x83'},  // â
    {'\xA0', '\x85'},  // à
    {'\xAA', '\x88'},  // ê
    {'\x89', '\x90'},  // É
    {'\xB4', '\x93'},  // ô, de « l'hôte » dans les lignes du jeu à deux machines
};

// Le code de la page 850 d'une lettre du jeu écrite 0xC3 puis second en UTF-8, ou 0.
char code_850(char second) {
    for (const lettre_accentuee& lettre : LETTRES) {
        if (lettre.utf8_second == second) return lettre.code_850;
    }
    return '\0';
}

void ajouter_modele(std::string& texte, std::string_view modele, bool utf8) {
    if (utf8) {
        texte += modele;
        return;
    }
    for (std::size_t i = 0; i < modele.size(); ++i) {
        const char code = modele[i] == '\xC3' && i + 1 < modele.size() ? code_850(modele[i + 1]) : '\0';
        if (code != '\0') {
            texte += code;
            ++i;
        } else {
            texte += modele[i];
        }
    }
}

}  // namespace

console ouvrir_console_standard() {
    preparer_flux_standard();
    return console{std::cin, std::cout, std::cerr, entree_est_terminal(), sortie_est_terminal(), CONSOLE_UTF8};
}

// Un terminal sans commande d'effacement efface comme un tube, la séquence aussitôt vidée.
void effacer_ecran(console& c) {
    if (c.distante != nullptr) {
        c.distante->effacer();
        return;
    }
    c.sortie.flush();
    if (c.sortie_terminal && effacer_par_le_systeme()) return;
    c.sortie << SEQUENCE_EFFACER;
    if (c.sortie_terminal) c.sortie.flush();
}

// Hors terminal, l'invite et le saut de ligne sans rien lire ; sur un terminal sans
// commande de pause, l'invite, une touche, puis le saut de ligne.
void pause_console(console& c) {
    if (c.distante != nullptr) {
        c.distante->pause();
        return;
    }
    c.sortie.flush();
    if (!c.entree_terminal) {
        c.sortie << INVITE_PAUSE << '\n';
        return;
    }
    if (pause_par_le_systeme()) return;
    c.sortie << INVITE_PAUSE << std::flush;
    lire_touche();
    c.sortie << '\n';
}

void attendre_touche(console& c) {
    if (c.distante != nullptr) {
        c.distante->touche();
        return;
    }
    c.sortie.flush();
    if (c.entree_terminal) lire_touche();
}

lecture lire_entier(console& c, int& variable) {
    if (c.distante != nullptr) return c.distante->entier(variable);
    c.sortie.flush();
    std::istream& entree = c.entree;
    if (!sauter_blancs(entree)) return lecture::fin;

    const int signe = entree.peek();
    const bool negatif = signe == '-';
    if (signe == '-' || signe == '+') entree.get();

    // Accumulé en valeur absolue négative : INT_MIN tient, INT_MAX + 1 déborde.
    long long valeur = 0;
    bool chiffres = false;
    bool deborde = false;
    while (est_chiffre(entree.peek())) {
        chiffres = true;
        if (!deborde) {
            valeur = valeur * 10 - (entree.peek() - '0');
            deborde = valeur < INT_MIN;
        }
        entree.get();
    }
    if (!chiffres) {
        if (entree.peek() == std::istream::traits_type::eof()) return lecture::fin;
        // Un jeton qui n'est pas un nombre : la ligne part, la fin ne vient qu'après elle.
        return jeter_ligne(entree) ? lecture::sans_valeur : lecture::fin;
    }
    if (!negatif) {
        valeur = -valeur;
        deborde = deborde || valeur > INT_MAX;
    }
    if (deborde) {
        jeter_ligne(entree);
        return lecture::sans_valeur;
    }
    variable = static_cast<int>(valeur);
    return lecture::valeur;
}

lecture lire_mot(console& c, char (&tampon)[TAILLE_PSEUDO]) {
    if (c.distante != nullptr) return c.distante->mot(tampon);
    c.sortie.flush();
    std::istream& entree = c.entree;
    if (!sauter_blancs(entree)) return lecture::fin;

    std::size_t longueur = 0;
    int caracteres = 0;
    for (int car = entree.peek(); car != std::istream::traits_type::eof() && !est_blanc(car);
         car = entree.peek()) {
        entree.get();
        const bool nouveau = !c.utf8 || !est_suite_utf8(car);
        if (nouveau) ++caracteres;
        // Au-delà de la limite, le reste du mot est lu et jeté.
        if (caracteres <= PSEUDO_MAX_CARACTERES && longueur + 1 < TAILLE_PSEUDO) {
            tampon[longueur++] = static_cast<char>(car);
        }
    }
    tampon[longueur] = '\0';
    return lecture::valeur;
}

std::string composer(const console& c, std::string_view modele, std::string_view mot) {
    // Le mot (un pseudonyme) est dans l'encodage de ce terminal-ci ; l'autre machine le veut en UTF-8.
    std::string mot_en_utf8;
    if (c.distante != nullptr && !CONSOLE_UTF8) {
        mot_en_utf8 = page_850_vers_utf8(mot);
        mot = mot_en_utf8;
    }
    std::string texte;
    texte.reserve(modele.size() + mot.size());
    for (std::size_t debut = 0;;) {
        const std::size_t place = modele.find("%s", debut);
        ajouter_modele(texte, modele.substr(debut, place - debut), c.utf8);
        if (place == std::string_view::npos) break;
        texte += mot;
        debut = place + 2;
    }
    return texte;
}

void ecrire(console& c, std::string_view modele, std::string_view mot) { c.sortie << composer(c, modele, mot); }

std::string vers_utf8(const console& c, std::string_view texte) {
    return c.utf8 ? std::string(texte) : page_850_vers_utf8(texte);
}

std::string depuis_utf8(const console& c, std::string_view texte) {
    return c.utf8 ? std::string(texte) : utf8_vers_page_850(texte);
}

char octet_affichable(const console& c, char octet) {
    const auto code = static_cast<unsigned char>(octet);
    // En page 850, chaque octet de 0x80 à 0xFF est une lettre ou un signe.
    const bool imprimable = (code >= 0x20 && code < 0x7F) || (code >= 0x80 && !c.utf8);
    return imprimable ? octet : '?';
}
