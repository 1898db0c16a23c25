// Le stockage qui garde le dossier de la partie. Sur un disque, c'est le dossier courant
// lui-même : rien de plus à faire (dossier_posix.cpp, fichiers_windows.cpp). Dans la page
// web, le dossier vit en mémoire et IndexedDB le garde (stockage_web.cpp) : il y est relu
// quand le verrou des onglets est pris, et écrit en une transaction, tout ou rien.
#pragma once

#include <system_error>

// Le verrou de tous les onglets du site, pris avant celui du dossier et rendu après ; une
// fois pris, le dossier en mémoire est relu depuis le stockage. Sur un disque, rien.
void prendre_stockage(bool exclusif);
void rendre_stockage();

// Le dossier écrit dans le stockage, tout ou rien. En cas d'échec, le stockage tient encore
// ce qu'il tenait avant. Sur un disque, rien à faire : jamais d'échec.
std::error_code engager_stockage();
