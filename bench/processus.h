// Les processus du jeu lancés par les bancs du jeu à deux machines : entrée et sortie par
// tubes, la sortie lue au fil de l'eau jusqu'à un texte attendu, et un port libre de la
// boucle locale pour l'hôte. POSIX seulement (les bancs ne se construisent que sous Linux).
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#ifndef JEU_CONSTRUIT
#define JEU_CONSTRUIT "bataille-navale"
#endif

namespace banc {

// Les flottes des deux joueurs, les mêmes dans chaque banc.
inline const std::string PLACEMENTS_J1 = "1 1\n1 2\n3 1\n3 2\n3 3\n5 2\n5 3\n5 4\n5 5\n";
inline const std::string PLACEMENTS_J2 = "8 7\n8 8\n2 6\n3 6\n4 6\n6 1\n6 2\n6 3\n6 4\n";

using horloge = std::chrono::steady_clock;

struct processus {
    pid_t pid = -1;
    int entree = -1;  // ce qu'on écrit ici, le jeu le lit
    int sortie = -1;  // ce que le jeu écrit, lu ici
    std::string lu;   // toute sa sortie jusqu'ici
};

// Lance une fonction dans un processus fils, son entrée et sa sortie sur des tubes ; le fils
// finit avec ce qu'elle rend.
template <typename F>
processus lancer_fonction(F fonction) {
    int vers_lui[2];
    int de_lui[2];
    if (pipe2(vers_lui, O_CLOEXEC) != 0 || pipe2(de_lui, O_CLOEXEC) != 0) {
        std::perror("pipe2");
        std::exit(1);
    }
    processus p;
    p.pid = fork();
    if (p.pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (p.pid == 0) {
        dup2(vers_lui[0], 0);
        dup2(de_lui[1], 1);
        // Sans exec, rien ne ferme ses bouts des tubes : son entrée ne finirait jamais.
        close(vers_lui[0]);
        close(vers_lui[1]);
        close(de_lui[0]);
        close(de_lui[1]);
        _exit(fonction());
    }
    close(vers_lui[0]);
    close(de_lui[1]);
    p.entree = vers_lui[1];
    p.sortie = de_lui[0];
    return p;
}

// Lance argv dans le dossier donné ; sa sortie d'erreur va dans le fichier erreurs.
inline processus lancer(const std::vector<std::string>& argv, const std::string& dossier,
                        const std::string& erreurs) {
    return lancer_fonction([&] {
        const int fd = open(erreurs.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) dup2(fd, 2);
        if (chdir(dossier.c_str()) != 0) return 126;
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        return 127;
    });
}

inline void ecrire(const processus& p, std::string_view octets) {
    while (!octets.empty()) {
        const ssize_t n = write(p.entree, octets.data(), octets.size());
        if (n <= 0) {
            std::perror("write");
            std::exit(1);
        }
        octets.remove_prefix(static_cast<std::size_t>(n));
    }
}

inline void fermer_son_entree(processus& p) {
    if (p.entree >= 0) close(p.entree);
    p.entree = -1;
}

// Lit ce qui est arrivé ; faux à la fin de sa sortie ou après le délai.
inline bool lire_un_peu(processus& p, int delai_ms) {
    pollfd attente{p.sortie, POLLIN, 0};
    if (poll(&attente, 1, delai_ms) <= 0) return false;
    char tampon[65536];
    const ssize_t n = read(p.sortie, tampon, sizeof tampon);
    if (n <= 0) return false;
    p.lu.append(tampon, static_cast<std::size_t>(n));
    return true;
}

// Attend que texte paraisse dans la sortie à partir de la position depuis ; rend la
// position qui suit, ou std::string::npos (fin de sa sortie, ou délai de 20 s).
inline std::size_t attendre(processus& p, std::string_view texte, std::size_t depuis) {
    for (;;) {
        const std::size_t ou = p.lu.find(texte, depuis);
        if (ou != std::string::npos) return ou + texte.size();
        if (!lire_un_peu(p, 20000)) return std::string::npos;
    }
}

// Lit sa sortie jusqu'au bout, puis attend sa fin ; rend son statut (-1 s'il a été tué).
inline int finir(processus& p) {
    while (lire_un_peu(p, 60000)) {
    }
    close(p.sortie);
    fermer_son_entree(p);
    int statut = 0;
    waitpid(p.pid, &statut, 0);
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

// Lit les sorties de plusieurs processus à la fois jusqu'au bout (aucun ne reste bloqué sur
// un tube plein), puis attend leur fin ; rend vrai si chacun a fini avec 0.
inline bool finir_ensemble(const std::vector<processus*>& tous) {
    std::vector<processus*> ouverts = tous;
    for (processus* p : ouverts) fermer_son_entree(*p);
    while (!ouverts.empty()) {
        std::vector<pollfd> attente;
        for (const processus* p : ouverts) attente.push_back({p->sortie, POLLIN, 0});
        if (poll(attente.data(), attente.size(), 60000) <= 0) break;
        for (std::size_t i = attente.size(); i-- > 0;) {
            if (attente[i].revents == 0) continue;
            char tampon[65536];
            const ssize_t n = read(ouverts[i]->sortie, tampon, sizeof tampon);
            if (n > 0) {
                ouverts[i]->lu.append(tampon, static_cast<std::size_t>(n));
            } else {
                close(ouverts[i]->sortie);
                ouverts.erase(ouverts.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    bool zero = true;
    for (processus* p : tous) {
        if (!ouverts.empty()) kill(p->pid, SIGKILL);
        int statut = 0;
        waitpid(p->pid, &statut, 0);
        zero = zero && WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
    }
    return zero && ouverts.empty();
}

// Un port de la boucle locale que le système dit libre à l'instant.
inline int port_libre() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t taille = sizeof adresse;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0) {
        std::perror("port");
        std::exit(1);
    }
    close(fd);
    return ntohs(adresse.sin_port);
}

// L'hôte lancé : son port, le code qu'il a donné.
struct hote_lance {
    processus p;
    int port = 0;
    std::string code;
};

// Lance « JEU --heberger PORT » sur un port libre, son entrée déjà écrite puis fermée, et lit
// sa sortie jusqu'au code ; recommence sur un autre port si celui-ci vient d'être pris.
inline hote_lance heberger(const std::string& jeu, const std::string& dossier, const std::string& entree,
                           const std::string& erreurs) {
    for (int essai = 0; essai < 5; ++essai) {
        hote_lance h;
        h.port = port_libre();
        h.p = lancer({jeu, "--heberger", std::to_string(h.port)}, dossier, erreurs);
        ecrire(h.p, entree);
        fermer_son_entree(h.p);
        const std::string_view avant = "puis le code ";
        const std::size_t debut = attendre(h.p, avant, 0);
        if (debut == std::string::npos || attendre(h.p, ".\n", debut) == std::string::npos) {
            finir(h.p);
            continue;
        }
        h.code = h.p.lu.substr(debut, 6);
        return h;
    }
    std::fprintf(stderr, "l'hôte ne s'ouvre pas (voir %s)\n", erreurs.c_str());
    std::exit(1);
}

// Un dossier neuf sous le dossier temporaire.
inline std::string dossier_neuf() {
    const char* tmp = std::getenv("TMPDIR");
    std::string modele = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/banc-reseau-XXXXXX";
    if (mkdtemp(modele.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return modele;
}

// Le centile p (entre 0 et 1) de valeurs triées, au rang le plus proche.
inline double centile(const std::vector<double>& triees, double p) {
    if (triees.empty()) return 0;
    const auto rang = static_cast<std::size_t>(p * static_cast<double>(triees.size() - 1) + 0.5);
    return triees[std::min(rang, triees.size() - 1)];
}

}  // namespace banc
