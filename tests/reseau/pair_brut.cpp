/*
 * Plays one end of a game connection over a plain TCP socket, so that a test can send arbitrary
 * bytes and read replies through the game's own parser. Received bytes pass from recv into a
 * buffer, then into the parser, whose state persists between calls. The listening side yields bare
 * descriptors, which the peer type can adopt and close.
 */
#include "pair_brut.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

pair_brut::pair_brut(int descripteur, cote recepteur) : fd(descripteur) {
    lecteur.recepteur = recepteur;
    delai(30);
}

pair_brut::pair_brut(int port) : fd(socket(AF_INET, SOCK_STREAM, 0)) {
    lecteur.recepteur = cote::invite;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    (void)connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    delai(30);
}

pair_brut::~pair_brut() {
    if (fd >= 0) close(fd);
}

void pair_brut::delai(int secondes) const {
    // Zero would mean waiting without limit, not returning at once.
    timeval t{secondes, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
}

void pair_brut::ecrire(const std::string& octets) const {
    (void)send(fd, octets.data(), octets.size(), MSG_NOSIGNAL);
}

bool pair_brut::lire(message& m) {
    for (;;) {
        if (!dans_le_tampon.empty()) {
            std::size_t pris = 0;
            const etat_lecture etat = lire_octets(lecteur, dans_le_tampon.data(), dans_le_tampon.size(), pris);
            // Only the bytes taken are dropped: if one recv brings two messages, the second waits
            // here and the next call returns it before touching the socket.
            dans_le_tampon.erase(0, pris);
            if (etat == etat_lecture::malforme) return false;
            if (etat == etat_lecture::entier) {
                m = lecteur.courant;
                return true;
            }
        }
        char bloc[4096];
        const ssize_t n = recv(fd, bloc, sizeof bloc, 0);
        if (n <= 0) {
            // Le délai passé n'est pas une fermeture.
            delai_passe = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            return false;
        }
        dans_le_tampon.append(bloc, static_cast<std::size_t>(n));
    }
}

bool pair_brut::lire_sans_signe_de_vie(message& m) {
    // The receive delay applies to each recv, so every sign of life restarts it and the total wait
    // can exceed it.
    while (lire(m)) {
        if (m.sorte != sorte_message::signe_de_vie) return true;
    }
    return false;
}

bool pair_brut::ferme() {
    message m;
    // The read must come first, since it sets delai_passe.
    return !lire_sans_signe_de_vie(m) && !delai_passe;
}

namespace {

// Une socket liée à un port libre de la boucle locale ; rend le port.
int lier(int fd) {
    // The port stays zero, so bind picks a free one and getsockname reveals it.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    (void)bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t taille = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &taille);
    return ntohs(a.sin_port);
}

}  // namespace

ecoute_brute::ecoute_brute() : fd(socket(AF_INET, SOCK_STREAM, 0)), port(lier(fd)) { (void)listen(fd, 16); }

port_ferme::port_ferme() : fd(socket(AF_INET, SOCK_STREAM, 0)), port(lier(fd)) {}

port_ferme::~port_ferme() { close(fd); }

ecoute_brute::~ecoute_brute() { close(fd); }

int ecoute_brute::accepter(int secondes) const {
    pollfd p{fd, POLLIN, 0};
    // Timeout and poll failure both give -1; 2 seconds become 2000 ms.
    if (poll(&p, 1, secondes * 1000) <= 0) return -1;
    return accept(fd, nullptr, nullptr);
}
