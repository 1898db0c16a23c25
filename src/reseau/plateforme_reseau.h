// Ce que chaque plateforme règle elle-même sur ses sockets : reseau_posix.cpp ou
// reseau_windows.cpp, choisi par CMake.
#pragma once

#include <asio/ip/tcp.hpp>

// Avant bind : POSIX, SO_REUSEADDR (une nouvelle partie héberge aussitôt sur le même port) ;
// Windows, SO_EXCLUSIVEADDRUSE (personne d'autre ne prend le port pendant la partie).
void preparer_ecoute(asio::ip::tcp::acceptor& ecoute);
