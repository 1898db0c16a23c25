// Les signaux retenus puis rendus sur un système POSIX, par la fonction qui change le masque
// du processus : sigprocmask, ou l'appel du noyau Linux qui n'en retire rien.
#pragma once

#include <csignal>
#include <cstring>

#include "fichiers/fichiers.h"

static_assert(sizeof(sigset_t) <= sizeof(signaux_retenus::masque), "le masque des signaux ne tient pas");

using changeur_de_masque = void (*)(int comment, const sigset_t* masque, sigset_t* ancien);

// Tous ceux qui peuvent l'être : SIGKILL et SIGSTOP ne se retiennent pas.
inline sigset_t tous_les_signaux() {
    sigset_t tous;
    std::memset(&tous, 0xff, sizeof tous);
    return tous;
}

// Ceux qui arrêtent le jeu sans le finir (Ctrl-Z, une lecture ou une écriture du terminal en arrière-plan).
inline sigset_t signaux_d_arret() {
    sigset_t arrets;
    sigemptyset(&arrets);
    for (const int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) sigaddset(&arrets, signal);
    return arrets;
}

// Ajoute a_retenir au masque ; retenus garde le masque d'avant.
inline void retenir_par(changeur_de_masque changer, const sigset_t& a_retenir, signaux_retenus& retenus) {
    sigset_t anciens;
    sigemptyset(&anciens);
    changer(SIG_BLOCK, &a_retenir, &anciens);
    std::memcpy(retenus.masque, &anciens, sizeof anciens);
}

inline void rendre_par(changeur_de_masque changer, const signaux_retenus& retenus) {
    sigset_t anciens;
    std::memcpy(&anciens, retenus.masque, sizeof anciens);
    changer(SIG_SETMASK, &anciens, nullptr);
}
