// Ce que chaque plateforme règle elle-même sur ses sockets : reseau_posix.cpp ou
// reseau_windows.cpp, choisi par CMake.
#pragma once

#include <asio/ip/tcp.hpp>

#include <functional>
#include <thread>

// Avant bind : POSIX, SO_REUSEADDR (une nouvelle partie héberge aussitôt sur le même port) ;
// Windows, SO_EXCLUSIVEADDRUSE (personne d'autre ne prend le port pendant la partie).
void preparer_ecoute(asio::ip::tcp::acceptor& ecoute);

// Écrit sur la socket ce qu'elle prend sans attendre, depuis le fil du jeu ; rend combien
// (Windows : 0, tout passe par le fil de la liaison).
std::size_t ecrire_sans_attendre(asio::ip::tcp::socket& socket, const char* octets, std::size_t nombre);

// Le fil de la liaison, qui ne reçoit aucun signal d'arrêt : ils vont au fil du jeu, qui les
// retient pendant qu'il enregistre (POSIX ; Windows n'a pas de signaux à retenir).
std::thread fil_sans_signaux(std::function<void()> corps);

// Dès lors, un signal d'arrêt (Ctrl-C, SIGTERM, SIGHUP) envoie d'abord « arret » sur la
// socket donnée, pour que l'autre côté arrête la partie, puis finit le processus comme il
// l'aurait fait ; nullptr : plus personne à prévenir. Windows : Ctrl-C, Ctrl-Pause et la
// fenêtre fermée.
void prevenir_aux_signaux(asio::ip::tcp::socket* socket);
