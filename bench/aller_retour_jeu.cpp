// L'aller-retour du jeu à deux machines de bout en bout, sur la boucle locale, avec les vrais
// processus : un hôte « bataille-navale --heberger PORT » dont le joueur 1 a son entrée écrite
// d'avance, et un invité « bataille-navale --rejoindre 127.0.0.1:PORT » dont l'entrée et la
// sortie sont des tubes tenus ici. Chaque réponse du second joueur est écrite dans son entrée
// au moment où l'on prend l'heure, et l'heure est reprise quand la question suivante de l'hôte
// est arrivée entière sur sa sortie. Ce n'est pas un test : il mesure, c'est à qui le lit d'en juger.
//
// Le second joueur tire d'abord en 1 1 (touché), puis, à chacun de ses tours suivants, encore
// en 1 1 : chaque tir est refusé (« TIR DEJA EFFECTUE »), et redemandé. Deux réponses par tir
// refusé, deux sortes d'allers-retours :
//   x → y : la réponse x, puis « Entrez y » (une question de l'hôte) ;
//   y → x : la réponse y, puis le refus, la pause (une question de plus, à laquelle l'invité
//           répond seul sur un tube), l'effacement, « Tir JOUEUR », « Entrez x ».
// Puis son entrée se ferme : les deux processus finissent sur « PARTIE STOPPEE ».
// Pour comparaison, la même suite de réponses est donnée à la même partie à un clavier, et
// l'aller-retour x → y est mesuré au plancher : les mêmes messages entre deux processus d'un
// seul fil chacun, sur des sockets qui bloquent (ce que coûtent le noyau et la boucle locale).
//
//   cmake --preset bench && cmake --build --preset bench
//   build-bench/bench/aller_retour_jeu [REPONSES] [JEU]
//
// REPONSES : le nombre de réponses mesurées (4 000 si rien n'est dit, un nombre pair) ;
// JEU : le jeu à lancer (celui de cette construction si rien n'est dit).
#include "processus.h"

#include <netinet/tcp.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Les tirs du joueur 1 : ses deux premiers tours (le second tour du joueur 2 ne finit jamais).
const std::string TIRS_J1 = "4 4\n4 5\n";
constexpr std::string_view TIR_DU_J2 = "Tir JOUEUR Bea\n";
constexpr std::string_view ENTREZ_X = "Entrez x (entre 1 et 8) : ";
constexpr std::string_view ENTREZ_Y = "Entrez y (entre 1 et 8) : ";
constexpr std::string_view PARTIE_STOPPEE = "\n        PARTIE STOPPEE\n";

struct mesures {
    std::vector<double> x_vers_y;  // en microsecondes
    std::vector<double> y_vers_x;
};

// Le second joueur, dont p lit l'entrée et écrit la sortie, en est à son premier tour : son
// tir touché, puis le tour suivant, puis reponses réponses refusées, chacune mesurée. À un
// clavier, tir_du_j1 est le tir que le joueur 1 tape entre-temps.
bool mesurer(banc::processus& p, int reponses, mesures& m, const std::string& tir_du_j1) {
    std::size_t position = banc::attendre(p, TIR_DU_J2, 0);
    if (position == std::string::npos || (position = banc::attendre(p, ENTREZ_X, position)) == std::string::npos) return false;
    banc::ecrire(p, "1\n");
    if ((position = banc::attendre(p, ENTREZ_Y, position)) == std::string::npos) return false;
    banc::ecrire(p, "1\n" + tir_du_j1);
    // Le tour du joueur 1, puis le second tour du joueur 2.
    if ((position = banc::attendre(p, TIR_DU_J2, position)) == std::string::npos) return false;
    if ((position = banc::attendre(p, ENTREZ_X, position)) == std::string::npos) return false;
    for (int i = 0; i < reponses; ++i) {
        const bool x = i % 2 == 0;
        const auto debut = banc::horloge::now();
        banc::ecrire(p, "1\n");
        position = banc::attendre(p, x ? ENTREZ_Y : ENTREZ_X, position);
        const auto fin = banc::horloge::now();
        if (position == std::string::npos) return false;
        (x ? m.x_vers_y : m.y_vers_x).push_back(std::chrono::duration<double, std::micro>(fin - debut).count());
    }
    return true;
}

void montrer(const char* quoi, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("  %-22s %6zu  médiane %6.0f µs  90e %6.0f µs  99e centile %6.0f µs  maximum %6.0f µs\n", quoi,
                v.size(), banc::centile(v, 0.5), banc::centile(v, 0.9), banc::centile(v, 0.99), v.back());
}

void montrer_tout(const char* titre, const mesures& m) {
    std::vector<double> tout = m.x_vers_y;
    tout.insert(tout.end(), m.y_vers_x.begin(), m.y_vers_x.end());
    std::printf("%s\n", titre);
    montrer("toutes les réponses", tout);
    montrer("x → y", m.x_vers_y);
    montrer("y → x (refus, pause)", m.y_vers_x);
}

// Le plancher : les mêmes octets sur la même boucle locale entre deux processus qui n'ont
// chacun qu'un fil et des appels qui bloquent, sans jeu ni Asio. L'invité lit une ligne sur son
// entrée, envoie une réponse à un entier, lit l'écrit et la question de l'hôte, écrit le texte
// sur sa sortie ; l'hôte répond à chaque réponse par l'écrit « Entrez y » puis la question,
// en deux envois comme le jeu.
bool lire_tout(int fd, char* octets, std::size_t nombre) {
    while (nombre > 0) {
        const ssize_t n = read(fd, octets, nombre);
        if (n <= 0) return false;
        octets += n;
        nombre -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ecrire_tout(int fd, const std::string& octets) {
    return write(fd, octets.data(), octets.size()) == static_cast<ssize_t>(octets.size());
}

std::string message_plancher(unsigned char sorte, const std::string& corps) {
    const auto n = static_cast<std::uint32_t>(corps.size());
    std::string m{static_cast<char>(sorte), static_cast<char>(n >> 24), static_cast<char>((n >> 16) & 0xff),
                  static_cast<char>((n >> 8) & 0xff), static_cast<char>(n & 0xff)};
    return m + corps;
}

// Un message entier : sa sorte et son corps.
bool lire_message_plancher(int fd, unsigned char& sorte, std::string& corps) {
    char entete[5];
    if (!lire_tout(fd, entete, sizeof entete)) return false;
    sorte = static_cast<unsigned char>(entete[0]);
    const std::uint32_t n = (static_cast<std::uint32_t>(static_cast<unsigned char>(entete[1])) << 24) |
                            (static_cast<std::uint32_t>(static_cast<unsigned char>(entete[2])) << 16) |
                            (static_cast<std::uint32_t>(static_cast<unsigned char>(entete[3])) << 8) |
                            static_cast<unsigned char>(entete[4]);
    corps.resize(n);
    return lire_tout(fd, corps.data(), n);
}

int sans_attente(int fd) {
    const int un = 1;
    return setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &un, sizeof un);
}

bool plancher(int reponses, std::vector<double>& durees) {
    const int ecoute = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t taille = sizeof adresse;
    if (ecoute < 0 || bind(ecoute, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 ||
        listen(ecoute, 1) != 0 || getsockname(ecoute, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0) {
        return false;
    }
    banc::processus hote = banc::lancer_fonction([&] {
        const int fd = accept(ecoute, nullptr, nullptr);
        sans_attente(fd);
        const std::string ecrit = message_plancher(7, std::string("        ") + std::string(ENTREZ_Y));
        const std::string question = message_plancher(9, std::string("\0\0\0\1\3", 5));
        unsigned char sorte = 0;
        for (std::string corps; lire_message_plancher(fd, sorte, corps);) {
            if (!ecrire_tout(fd, ecrit) || !ecrire_tout(fd, question)) return 1;
        }
        return 0;
    });
    close(ecoute);
    banc::processus invite = banc::lancer_fonction([&] {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0) return 1;
        sans_attente(fd);
        const std::string reponse = message_plancher(2, std::string("\0\0\0\1\1\0\0\0\1", 9));
        char ligne[64];
        while (read(0, ligne, sizeof ligne) > 0) {
            if (!ecrire_tout(fd, reponse)) return 1;
            std::string texte;
            unsigned char sorte = 0;
            for (std::string corps; lire_message_plancher(fd, sorte, corps) && sorte != 9;) texte += corps;
            if (!ecrire_tout(1, texte)) return 1;
        }
        return 0;
    });
    std::size_t position = 0;
    for (int i = 0; i < reponses; ++i) {
        const auto debut = banc::horloge::now();
        banc::ecrire(invite, "1\n");
        position = banc::attendre(invite, ENTREZ_Y, position);
        const auto fin = banc::horloge::now();
        if (position == std::string::npos) return false;
        durees.push_back(std::chrono::duration<double, std::micro>(fin - debut).count());
    }
    return banc::finir_ensemble({&invite, &hote});
}

bool fini_sur_partie_stoppee(banc::processus& p, const char* qui) {
    const int statut = banc::finir(p);
    const bool stoppee = p.lu.size() >= PARTIE_STOPPEE.size() &&
                         p.lu.compare(p.lu.size() - PARTIE_STOPPEE.size(), PARTIE_STOPPEE.size(), PARTIE_STOPPEE) == 0;
    if (statut != 0 || !stoppee) {
        std::fprintf(stderr, "aller_retour_jeu : %s a fini avec %d, %s PARTIE STOPPEE\n", qui, statut,
                     stoppee ? "sur" : "sans");
    }
    return statut == 0 && stoppee;
}

}  // namespace

int main(int argc, char** argv) {
    const int reponses = (argc > 1 ? std::atoi(argv[1]) : 4000) / 2 * 2;
    const std::string jeu = argc > 2 ? argv[2] : JEU_CONSTRUIT;
    if (reponses <= 0) {
        std::fprintf(stderr, "usage : aller_retour_jeu [REPONSES] [JEU]\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);

    // Sur deux machines.
    const std::string dossier = banc::dossier_neuf();
    const std::string erreurs = dossier + "/erreurs";
    banc::hote_lance h = banc::heberger(jeu, dossier, "Ana\n0\n" + banc::PLACEMENTS_J1 + TIRS_J1 + "99 99\n", erreurs);
    banc::processus invite = banc::lancer({jeu, "--rejoindre", "127.0.0.1:" + std::to_string(h.port)}, dossier, erreurs);
    banc::ecrire(invite, h.code + "\nBea\n" + banc::PLACEMENTS_J2);
    mesures reseau;
    if (!mesurer(invite, reponses, reseau, "")) {
        std::fprintf(stderr, "aller_retour_jeu : l'invité n'a pas montré la question attendue (dossier %s)\n",
                     dossier.c_str());
        return 1;
    }
    banc::fermer_son_entree(invite);
    bool bon = fini_sur_partie_stoppee(invite, "l'invité");
    bon = fini_sur_partie_stoppee(h.p, "l'hôte") && bon;

    // À un clavier : le mode deux joueurs, les deux pseudos, une nouvelle partie, les deux
    // flottes, le premier tir du joueur 1 ; puis les mêmes réponses du joueur 2.
    const std::string dossier_clavier = banc::dossier_neuf();
    banc::processus clavier = banc::lancer({jeu}, dossier_clavier, erreurs);
    banc::ecrire(clavier, "0\nAna\nBea\n0\n" + banc::PLACEMENTS_J1 + banc::PLACEMENTS_J2 + "4 4\n");
    mesures un_clavier;
    const bool mesure = mesurer(clavier, reponses, un_clavier, "4 5\n");
    if (!mesure) {
        std::fprintf(stderr, "aller_retour_jeu : la partie à un clavier n'a pas montré la question attendue\n");
        return 1;
    }
    banc::fermer_son_entree(clavier);
    bon = fini_sur_partie_stoppee(clavier, "la partie à un clavier") && bon;

    montrer_tout("Aller-retour d'une réponse du second joueur à la question suivante, sur deux machines "
                 "(boucle locale, vrais processus) :",
                 reseau);
    montrer_tout("La même chose à un clavier (un seul processus, pour comparaison) :", un_clavier);
    std::vector<double> au_plancher;
    if (plancher(reponses / 2, au_plancher)) {
        std::printf("Le plancher de x → y : deux processus, un seul fil chacun, sockets qui bloquent :\n");
        montrer("x → y", au_plancher);
    } else {
        std::fprintf(stderr, "aller_retour_jeu : le plancher n'a pas fini comme il faut\n");
        bon = false;
    }
    std::system(("rm -rf '" + dossier + "' '" + dossier_clavier + "'").c_str());
    return bon ? 0 : 1;
}
