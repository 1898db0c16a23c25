// La taille d'un pseudonyme, que la console lit et que l'état de la partie garde.
#pragma once

#include <cstddef>

// Un pseudonyme garde au plus 20 caractères ; en UTF-8 un caractère tient sur 4 octets.
inline constexpr int PSEUDO_MAX_CARACTERES = 20;
inline constexpr std::size_t TAILLE_PSEUDO = 4 * PSEUDO_MAX_CARACTERES + 1;
