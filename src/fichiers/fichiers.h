// Les fichiers de sauvegarde vus de la plateforme : écrire un fichier neuf, remplacer,
// verrouiller et synchroniser le dossier courant, rouvrir en lecture. CMake choisit
// fichiers_windows.cpp, ou fichiers_posix.cpp avec le dossier de la plateforme :
// dossier_posix.cpp (sur disque) ou stockage_web.cpp (le stockage de la page web).
// Chaque échec laisse errno renseigné.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

// Le verrou du dossier courant : deux parties lancées dans le même dossier ne mêlent
// jamais leurs enregistrements. Partagé pour relire, exclusif pour écrire ; on l'attend.
struct verrou_dossier {
    std::intptr_t poignee = -1;  // rien de tenu à -1 (le verrou n'a pas pu être pris)
};
verrou_dossier verrouiller_dossier(bool exclusif);
void deverrouiller_dossier(verrou_dossier& verrou);

// Ce qui se trouve à temporaire est retiré, puis un fichier neuf y est créé sans suivre
// de lien, avec les droits (et le groupe, si permis) de nom s'il existe déjà, écrit
// en entier, poussé sur le disque et fermé. Faux en cas d'échec, temporaire retiré.
bool ecrire_fichier_neuf(const char* temporaire, const char* nom, std::string_view contenu);

// Renomme chaque temporaires[i] en noms[i], l'un après l'autre sans rien entre eux et
// sans qu'un signal d'arrêt puisse les séparer, puis synchronise le dossier.
// erreurs[i] reçoit 0, ou le errno du renommage manqué (son temporaire est alors retiré).
void remplacer_fichiers(const char* const temporaires[], const char* const noms[], int erreurs[], int nombre);

// Le dossier prêt à servir ; main l'appelle une fois, avant toute partie (la page web y
// relit son stockage).
void preparer_dossier();

// Après les renommages d'un enregistrement, verrou du dossier tenu et signaux d'arrêt
// retenus : rend les renommages durables (une coupure de courant ne les défait plus).
bool synchroniser_dossier();

// Ouvre nom en lecture sans jamais bloquer, puis vérifie le fichier ouvert :
// nullptr si ce n'est pas un fichier ordinaire (dossier, tube, périphérique) ou s'il manque.
std::FILE* ouvrir_sauvegarde(const char* nom);
