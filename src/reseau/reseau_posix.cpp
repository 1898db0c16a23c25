// Les sockets et les interfaces d'une machine POSIX.
#include "reseau/liaison.h"
#include "reseau/plateforme_reseau.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>

#include <csignal>

namespace {

// Sends without blocking, warns the other machine when a signal ends the process, and lists the
// addresses to reach this one. prevenir_aux_signaux stores a descriptor that the signal handler
// reads, while fil_sans_signaux starts threads with those signals blocked, leaving them to the
// other threads.
constexpr int SIGNAUX_D_ARRET[] = {SIGINT, SIGTERM, SIGHUP};

// A signal handler may safely read this type; -1 means there is nobody to warn.
volatile std::sig_atomic_t socket_a_prevenir = -1;

// Un message « arret », entier : sa sorte, puis une longueur nulle.
const char MESSAGE_ARRET[TAILLE_ENTETE] = {static_cast<char>(sorte_message::arret), 0, 0, 0, 0};

extern "C" void prevenir_puis_finir(int signal) {
    const int fd = socket_a_prevenir;
    if (fd >= 0) send(fd, MESSAGE_ARRET, sizeof MESSAGE_ARRET, MSG_NOSIGNAL | MSG_DONTWAIT);
    // With the default action restored, the raised signal ends the process as if it had not been
    // caught. It stays pending until the handler returns, because it is blocked while being
    // handled.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

std::size_t ecrire_sans_attendre(asio::ip::tcp::socket& socket, const char* octets, std::size_t nombre) {
#ifdef MSG_NOSIGNAL
    constexpr int DRAPEAUX = MSG_DONTWAIT | MSG_NOSIGNAL;
#else
    constexpr int DRAPEAUX = MSG_DONTWAIT;  // macOS : Asio pose SO_NOSIGPIPE sur ses sockets
#endif
    const ssize_t fait = send(socket.native_handle(), octets, nombre, DRAPEAUX);
    // A full buffer and an error both give 0, and a partial send gives less than nombre, so the
    // caller must keep the rest.
    return fait > 0 ? static_cast<std::size_t>(fait) : 0;
}

std::thread fil_sans_signaux(std::function<void()> corps) {
    sigset_t signaux;
    sigemptyset(&signaux);
    for (const int s : SIGNAUX_D_ARRET) sigaddset(&signaux, s);
    sigaddset(&signaux, SIGQUIT);
    sigset_t avant;
    // Blocked before the thread exists: blocking from inside it would leave a moment when a signal
    // could land there.
    pthread_sigmask(SIG_BLOCK, &signaux, &avant);
    std::thread fil(std::move(corps));  // hérite du masque
    pthread_sigmask(SIG_SETMASK, &avant, nullptr);
    return fil;
}

void prevenir_aux_signaux(asio::ip::tcp::socket* socket) {
    static bool installe = false;
    // Updated on every call, before the early return; only the handlers are installed once.
    // Passing null stops the warning.
    socket_a_prevenir = socket != nullptr ? socket->native_handle() : -1;
    if (installe) return;
    installe = true;
    for (const int s : SIGNAUX_D_ARRET) {
        struct sigaction action = {};
        struct sigaction ancienne = {};
        action.sa_handler = prevenir_puis_finir;
        sigemptyset(&action.sa_mask);
        sigaction(s, &action, &ancienne);
        // Un signal que le parent fait ignorer reste ignoré.
        if (ancienne.sa_handler == SIG_IGN) sigaction(s, &ancienne, nullptr);
    }
}

void preparer_ecoute(asio::ip::tcp::acceptor& ecoute) {
    asio::error_code ignore;
    // Allows the port to be bound again while old connections linger; a refusal is ignored.
    ecoute.set_option(asio::ip::tcp::acceptor::reuse_address(true), ignore);
}

std::vector<std::string> adresses_de_la_machine() {
    std::vector<std::string> adresses;
    ifaddrs* liste = nullptr;
    if (getifaddrs(&liste) != 0) return adresses;
    for (const ifaddrs* i = liste; i != nullptr; i = i->ifa_next) {
        // An interface may have no address, so the null test must precede any reading of its
        // family.
        if (i->ifa_addr == nullptr || (i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0) continue;
        char texte[INET6_ADDRSTRLEN] = {};
        if (i->ifa_addr->sa_family == AF_INET) {
            const in_addr& a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr;
            // s_addr is in network order, so octets[0] is the first number of the address on any
            // machine.
            const auto octets = reinterpret_cast<const unsigned char*>(&a.s_addr);
            // Ni la boucle locale (127/8) ni le lien local (169.254/16).
            if (octets[0] == 127 || (octets[0] == 169 && octets[1] == 254)) continue;
            if (inet_ntop(AF_INET, &a, texte, sizeof texte) != nullptr) adresses.emplace_back(texte);
        } else if (i->ifa_addr->sa_family == AF_INET6) {
            const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr;
            // Ni ::1 ni fe80::/10.
            if (IN6_IS_ADDR_LOOPBACK(&a) || (a.s6_addr[0] == 0xFE && (a.s6_addr[1] & 0xC0) == 0x80)) continue;
            // The brackets keep the address's colons apart from a port added after it.
            if (inet_ntop(AF_INET6, &a, texte, sizeof texte) != nullptr) adresses.push_back(std::string("[") + texte + "]");
        }
    }
    // The addresses were copied as text, so nothing returned points into the freed list.
    freeifaddrs(liste);
    return adresses;
}
