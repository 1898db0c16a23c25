// Lancer l'exécutable du jeu directement (fork et exec), sans interpréteur de
// commandes entre les deux : le test peut le tuer au moment voulu et lire son état.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/types.h>

// Le jeu construit, en chemin absolu.
std::filesystem::path chemin_du_jeu();

struct lancement {
    std::filesystem::path dossier;   // le dossier courant du jeu
    std::filesystem::path entree;    // son entrée standard
    std::filesystem::path sortie;    // sa sortie standard (/dev/null si vide)
    std::filesystem::path erreurs;   // sa sortie d'erreur (/dev/null si vide)
    bool sans_privileges = false;    // sous root : lancé en utilisateur nobody
    std::filesystem::path jeu = {};  // l'exécutable, chemin_du_jeu() si vide
};

// Démarre le jeu ; le processus fils sort avec 126 s'il n'a pas pu le lancer.
pid_t demarrer(const lancement& l);

// Attend la fin du processus ; au-delà du délai il est tué (SIGKILL) et rien n'est rendu.
std::optional<int> attendre(pid_t pid, std::chrono::milliseconds delai);

// L'utilisateur nobody, sous lequel root lance le jeu quand il ne doit pas tout pouvoir écrire.
inline constexpr uid_t UID_NOBODY = 65534;
inline constexpr gid_t GID_NOBODY = 65534;

// Joue l'entrée donnée dans dossier (son entrée est écrite à côté) et vérifie une fin
// propre : ni blocage ni signal, code 0, rien sur la sortie d'erreur, l'arrêt en dernier.
// La sortie standard est rendue dans sortie ; à appeler sous ASSERT_NO_FATAL_FAILURE.
void jouer_jusqu_a_l_arret(const std::filesystem::path& dossier, const std::string& entree,
                           std::chrono::seconds delai, std::string& sortie);
