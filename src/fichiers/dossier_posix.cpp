// Le dossier de la partie sur les systèmes POSIX (Linux, macOS) : le dossier courant, sur disque.
#include "fichiers/fichiers.h"
#include "fichiers/sur_disque.h"

void preparer_dossier() {}

verrou_dossier verrouiller_dossier(bool exclusif) { return verrouiller_sur_disque(exclusif); }
void deverrouiller_dossier(verrou_dossier& verrou) { deverrouiller_sur_disque(verrou); }
bool synchroniser_dossier() { return synchroniser_sur_disque(); }
