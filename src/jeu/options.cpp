// Les options : --heberger, --rejoindre, --pc-fort, --aide (--help) et --version.
#include "jeu/options.h"

#include "commun/textes.h"

#include <ostream>
#include <string_view>

namespace {

// Un port : de 1 à 65535, en chiffres décimaux seulement ; -1 sinon.
int lire_port(std::string_view mot) {
    // Five digits at most keeps the sum below 100000, so it cannot overflow; 70000 gets through
    // here and is refused by the range test at the end.
    if (mot.empty() || mot.size() > 5) return -1;
    int port = 0;
    for (const char chiffre : mot) {
        if (chiffre < '0' || chiffre > '9') return -1;
        port = port * 10 + (chiffre - '0');
    }
    return port >= 1 && port <= 65535 ? port : -1;
}

// Keeps only the first refusal, so later checks can call it freely without hiding the original
// cause. The word is copied, so the options own it.
void refuser(options_du_jeu& o, const char* modele, std::string_view mot = {}) {
    if (o.raison != nullptr) return;  // la première raison suffit
    o.raison = modele;
    o.mot_refuse = std::string(mot);
}

// A bad port leaves -1 in o.port, but the refusal recorded with it keeps a game from starting.
void lire_port_de(options_du_jeu& o, std::string_view mot) {
    o.port = lire_port(mot);
    if (o.port < 0) refuser(o, textes::RAISON_PORT, mot);
}

// HOTE, HOTE:PORT, une adresse IPv6 seule (deux « : » ou plus), [ADRESSE] ou [ADRESSE]:PORT.
void lire_destination(options_du_jeu& o, std::string_view mot) {
    std::string_view hote = mot;
    if (!mot.empty() && mot.front() == '[') {
        const std::size_t fin = mot.find(']');
        if (fin == std::string_view::npos) return refuser(o, textes::RAISON_HOTE, mot);
        // For "[::1]:4000", fin is 4: the host is the three characters "::1" and the rest is
        // ":4000", whose colon is dropped before the port is read.
        hote = mot.substr(1, fin - 1);
        const std::string_view reste = mot.substr(fin + 1);
        if (!reste.empty()) {
            if (reste.front() != ':') return refuser(o, textes::RAISON_HOTE, mot);
            lire_port_de(o, reste.substr(1));
        }
    } else {
        const std::size_t dernier = mot.rfind(':');
        // First and last colon coincide only when there is exactly one, as in "nom:4000". With two
        // or more the whole word is the host and the port keeps its earlier value.
        if (dernier != std::string_view::npos && mot.find(':') == dernier) {
            hote = mot.substr(0, dernier);
            lire_port_de(o, mot.substr(dernier + 1));
        }
    }
    if (hote.empty()) return refuser(o, textes::RAISON_SANS_HOTE);
    o.hote = std::string(hote);
}

bool est_une_option(const char* mot) { return mot[0] == '-'; }

}  // namespace

options_du_jeu lire_options(int argc, const char* const* argv) {
    options_du_jeu o;
    demande premiere = demande::jouer;  // --aide ou --version, la première donnée
    for (int i = 1; i < argc; ++i) {
        const std::string_view mot = argv[i];
        // A word starting with '-' is never taken as a value: in "--heberger --version" the port
        // stays as it was and --version is still read. When a value is taken, ++i below skips it.
        const bool suivant = i + 1 < argc && !est_une_option(argv[i + 1]);
        if (mot == "--aide" || mot == "--help") {
            if (premiere == demande::jouer) premiere = demande::aide;
        } else if (mot == "--version") {
            if (premiere == demande::jouer) premiere = demande::version;
        } else if (mot == "--pc-fort") {
            o.pc_fort = true;
        } else if (mot == "--heberger") {
            o.heberger = true;
            if (suivant) lire_port_de(o, argv[++i]);
        } else if (mot == "--rejoindre") {
            o.rejoindre = true;
            if (suivant) {
                lire_destination(o, argv[++i]);
            } else {
                refuser(o, textes::RAISON_SANS_HOTE);
            }
        }
        // Tout autre argument est ignoré.
    }
    // Conflicts are tested after the loop so the order of the options doesn't matter; a refusal
    // met while reading still comes first.
    if (o.heberger && o.rejoindre) refuser(o, textes::RAISON_HEBERGER_ET_REJOINDRE);
    if (o.pc_fort && (o.heberger || o.rejoindre)) refuser(o, textes::RAISON_PC_FORT_A_DEUX_MACHINES);

    // Help or version wins even over a refused option; otherwise a refusal wins over a two-machine
    // game.
    if (premiere != demande::jouer) {
        o.action = premiere;
    } else if (o.raison != nullptr) {
        o.action = demande::erreur;
    } else if (o.heberger || o.rejoindre) {
        o.action = demande::deux_machines;
    }
    return o;
}

int repondre_aux_options(const options_du_jeu& o, console& c) {
    switch (o.action) {
        case demande::aide:
            ecrire(c, textes::AIDE);
            c.sortie.flush();
            return 0;
        case demande::version:
            ecrire(c, textes::VERSION_DU_JEU, BATAILLE_NAVALE_VERSION);
            c.sortie.flush();
            return 0;
        case demande::erreur:
            // This action is chosen only when raison is set, so it is not null here. Status 2
            // marks a bad command line, 1 a mode that cannot run.
            c.erreurs << composer(c, textes::PREFIXE_ERREUR) << composer(c, o.raison, o.mot_refuse) << '\n'
                      << composer(c, textes::ESSAYEZ_L_AIDE) << '\n';
            c.erreurs.flush();
            return 2;
        case demande::deux_machines:
            // Une version sans liaison : la page web, ou construite sans Asio.
            c.erreurs << composer(c, textes::DEUX_MACHINES_INDISPONIBLE) << '\n';
            c.erreurs.flush();
            return 1;
        case demande::jouer:
            break;
    }
    return 0;
}
