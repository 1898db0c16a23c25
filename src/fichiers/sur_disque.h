// Le dossier courant sur un disque POSIX : ce que fichiers_posix.cpp fournit au dossier de
// la plateforme (dossier_posix.cpp, ou stockage_web.cpp hors de la page, sous node), et ce
// que lui fournissent, choisis par CMake, ce dossier et le noyau (noyau_linux.cpp, ou
// noyau_posix.cpp pour macOS et la page web).
#pragma once

#include <csignal>

#include <sys/types.h>

#include "fichiers/fichiers.h"

// Fournies par fichiers_posix.cpp.
verrou_dossier verrouiller_sur_disque(bool exclusif);
void deverrouiller_sur_disque(verrou_dossier& verrou);
// Le dossier lui-même poussé sur le disque ; errno dit pourquoi en cas d'échec.
bool synchroniser_sur_disque();

// Fournie par le dossier : les droits d'un fichier neuf qui n'en remplace aucun.
mode_t droits_par_defaut();

// Fournies par le noyau. sigprocmask, ou ce qui en tient lieu pour retenir vraiment tous les signaux.
int changer_masque(int comment, const sigset_t* masque, sigset_t* ancien);
// Un dossier qu'on ne peut pas lire ne s'ouvre pas pour fsync : son système de fichiers,
// s'il peut être poussé autrement ; vrai sinon (rien de plus à faire).
bool pousser_sans_ouvrir_le_dossier();
