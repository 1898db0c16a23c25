// Le dossier courant sur un disque POSIX, fourni par fichiers_posix.cpp au dossier de la
// plateforme (dossier_posix.cpp, ou stockage_web.cpp hors de la page, sous node).
#pragma once

#include "fichiers/fichiers.h"

verrou_dossier verrouiller_sur_disque(bool exclusif);
void deverrouiller_sur_disque(verrou_dossier& verrou);
// Le dossier lui-même poussé sur le disque ; errno dit pourquoi en cas d'échec.
bool synchroniser_sur_disque();
