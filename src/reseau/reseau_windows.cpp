// Les sockets et les interfaces d'une machine Windows.
#include "reseau/liaison.h"
#include "reseau/plateforme_reseau.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <atomic>
#include <vector>

// Une socket d'IOCP écrite hors de son fil pourrait bloquer : tout passe par la file.
std::size_t ecrire_sans_attendre(asio::ip::tcp::socket& /*socket*/, const char* /*octets*/, std::size_t /*nombre*/) {
    return 0;
}

std::thread fil_sans_signaux(std::function<void()> corps) { return std::thread(std::move(corps)); }

namespace {

std::atomic<SOCKET> socket_a_prevenir{INVALID_SOCKET};

// Ctrl-C, Ctrl-Pause ou la fenêtre fermée : l'autre côté l'apprend, puis la console finit le
// processus comme elle l'aurait fait (le gestionnaire tourne sur un fil à lui).
BOOL WINAPI prevenir_puis_finir(DWORD evenement) {
    const char message[TAILLE_ENTETE] = {static_cast<char>(sorte_message::arret), 0, 0, 0, 0};
    const SOCKET s = socket_a_prevenir.load();
    if (s != INVALID_SOCKET && evenement != CTRL_LOGOFF_EVENT && evenement != CTRL_SHUTDOWN_EVENT) {
        send(s, message, static_cast<int>(sizeof message), 0);
    }
    return FALSE;
}

}  // namespace

void prevenir_aux_signaux(asio::ip::tcp::socket* socket) {
    static bool installe = false;
    socket_a_prevenir = socket != nullptr ? static_cast<SOCKET>(socket->native_handle()) : INVALID_SOCKET;
    if (installe) return;
    installe = true;
    SetConsoleCtrlHandler(prevenir_puis_finir, TRUE);
}

void preparer_ecoute(asio::ip::tcp::acceptor& ecoute) {
    // Sans elle, un autre programme pourrait lier le même port par-dessus la partie.
    using exclusif = asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
    asio::error_code ignore;
    ecoute.set_option(exclusif(true), ignore);
}

std::vector<std::string> adresses_de_la_machine() {
    std::vector<std::string> adresses;
    ULONG taille = 16 * 1024;
    std::vector<unsigned char> tampon;
    ULONG resultat = ERROR_BUFFER_OVERFLOW;
    for (int essai = 0; essai < 3 && resultat == ERROR_BUFFER_OVERFLOW; ++essai) {
        tampon.resize(taille);
        resultat = GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                        nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(tampon.data()), &taille);
    }
    if (resultat != NO_ERROR) return adresses;
    for (auto* carte = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(tampon.data()); carte != nullptr; carte = carte->Next) {
        if (carte->OperStatus != IfOperStatusUp || carte->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
        for (auto* a = carte->FirstUnicastAddress; a != nullptr; a = a->Next) {
            const sockaddr* s = a->Address.lpSockaddr;
            char texte[INET6_ADDRSTRLEN] = {};
            if (s->sa_family == AF_INET) {
                const in_addr& v4 = reinterpret_cast<const sockaddr_in*>(s)->sin_addr;
                const auto octets = reinterpret_cast<const unsigned char*>(&v4);
                if (octets[0] == 127 || (octets[0] == 169 && octets[1] == 254)) continue;
                if (inet_ntop(AF_INET, &v4, texte, sizeof texte) != nullptr) adresses.emplace_back(texte);
            } else if (s->sa_family == AF_INET6) {
                const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(s)->sin6_addr;
                if (IN6_IS_ADDR_LOOPBACK(&v6) || (v6.s6_addr[0] == 0xFE && (v6.s6_addr[1] & 0xC0) == 0x80)) continue;
                if (inet_ntop(AF_INET6, &v6, texte, sizeof texte) != nullptr) {
                    adresses.push_back(std::string("[") + texte + "]");
                }
            }
        }
    }
    return adresses;
}
