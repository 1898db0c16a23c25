// Les fichiers de sauvegarde vus de la plateforme : écrire un fichier neuf, renommer,
// verrouiller et synchroniser le dossier courant, retenir les signaux, rouvrir en lecture.
// CMake choisit fichiers_windows.cpp, ou fichiers_posix.cpp avec le dossier de la
// plateforme, dossier_posix.cpp (sur disque) ou stockage_web.cpp (le stockage de la page),
// et son noyau, noyau_linux.cpp ou noyau_posix.cpp (sur_disque.h).
// Chaque échec laisse errno renseigné.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

// Le fichier qui porte le verrou du dossier ; créé s'il manque, jamais retiré.
inline constexpr const char FICHIER_VERROU[] = "bataille-navale.verrou";

// Le verrou du dossier courant : deux parties lancées dans le même dossier ne mêlent
// jamais leurs enregistrements. Partagé pour relire, exclusif pour écrire ; on l'attend,
// mais un fichier de verrou que le jeu ne peut pas ouvrir (celui d'un autre utilisateur,
// un lien) laisse faire sans verrou plutôt que d'attendre qui que ce soit.
struct verrou_dossier {
    std::intptr_t poignee = -1;  // rien de tenu à -1 ; Windows : le mutex nommé du dossier
};
verrou_dossier verrouiller_dossier(bool exclusif);
// Passe un verrou tenu de partagé à exclusif (ou l'inverse), en l'attendant.
void changer_verrou(verrou_dossier& verrou, bool exclusif);
void deverrouiller_dossier(verrou_dossier& verrou);

// Ce qui se trouve à temporaire est retiré, puis un fichier neuf y est créé sans suivre
// de lien, lisible de son seul propriétaire ; il reçoit ensuite les droits (et le groupe,
// si permis) de nom s'il existe déjà, ou les droits habituels sous l'umask, puis il est
// écrit en entier, poussé sur le disque et fermé. nom nul : il reste lisible de son seul
// propriétaire. Faux en cas d'échec, temporaire retiré.
bool ecrire_fichier_neuf(const char* temporaire, const char* nom, std::string_view contenu);

// Remplace nom par temporaire (Windows : écrit d'emblée sur le disque) ; faux en cas
// d'échec, temporaire alors retiré.
bool renommer_fichier(const char* temporaire, const char* nom);
// Retire nom s'il existe ; faux si un fichier reste à ce nom.
bool retirer_fichier(const char* nom);

// Les signaux qui peuvent l'être retenus le temps d'un enregistrement (Windows : Ctrl-C et
// Ctrl-Break), puis rendus : un signal arrivé entre-temps part à ce moment-là.
struct signaux_retenus {
    alignas(8) unsigned char masque[128] = {};  // POSIX : le masque d'avant, un sigset_t
};
void retenir_signaux(signaux_retenus& retenus);
void rendre_signaux(const signaux_retenus& retenus);

// Le dossier prêt à servir ; main l'appelle une fois, avant toute partie (la page web y
// relit son stockage ; POSIX : une limite de taille de fichier devient une erreur d'écriture).
void preparer_dossier();

// Rend durables les renommages faits (une coupure de courant ne les défait plus) ; dans
// la page web, la transaction du stockage. Faux, errno renseigné, si elle a échoué ; un
// dossier qui ne peut pas être ouvert pour cela (illisible) n'est pas un échec.
bool synchroniser_dossier();

// Après le retrait du journal d'un moment fini. Sur disque, rien : un journal qu'une coupure
// ferait reparaître serait fini de nouveau, à l'identique. Dans la page web, une transaction
// du stockage de plus, pour qu'il ne garde pas le journal.
void synchroniser_retrait();

// Ouvre nom en lecture sans jamais bloquer, puis vérifie le fichier ouvert :
// nullptr si ce n'est pas un fichier ordinaire (dossier, tube, périphérique) ou s'il manque.
std::FILE* ouvrir_sauvegarde(const char* nom);
