// Les six fichiers de sauvegarde, dans le dossier courant : relire une partie enregistrée
// tout ou rien, écrire un moment de sauvegarde. Rien n'est montré aux joueurs ici : le
// jeu dit lui-même ce que rend un enregistrement (jeu/reprise.cpp).
//
// Un moment de sauvegarde (la fin d'un échange, ou une nouvelle partie une fois placée)
// écrit toujours les six fichiers, sous le verrou exclusif du dossier, et passe par un
// journal : bataille-navale.journal, qui tient les six contenus, est écrit à côté puis
// renommé en place et le dossier synchronisé ; ce renommage engage le moment. Puis les six
// fichiers sont écrits et renommés, le dossier synchronisé et le journal retiré. Une
// reprise qui trouve un journal entier le finit d'abord ; un journal incomplet n'a jamais
// engagé rien, il est retiré. Un arrêt brutal, une coupure de courant ou un renommage
// manqué laissent donc, à la reprise suivante, l'ancienne sauvegarde entière ou la nouvelle.
#pragma once

#include <system_error>

#include "commun/etat_partie.h"
#include "fichiers/fichiers.h"
#include "plateau/plateau.h"

inline constexpr const char FICHIER_GRILLE_J1[] = "grille_j1.txt";
inline constexpr const char FICHIER_GRILLE_J2[] = "grille_j2.txt";
inline constexpr const char FICHIER_TIRS_J1[] = "grille_j1_tirs.txt";
inline constexpr const char FICHIER_TIRS_J2[] = "grille_j2_tirs.txt";
inline constexpr const char FICHIER_SCORE_J1[] = "tc1.txt";
inline constexpr const char FICHIER_SCORE_J2[] = "tc2.txt";

inline constexpr const char FICHIER_JOURNAL[] = "bataille-navale.journal";

// Les six fichiers de chaque moment, et le journal qui les engage.
inline constexpr int FICHIERS_PAR_ENREGISTREMENT = 6;

// Ce qui a manqué sur un fichier, et ce qu'il fallait en faire.
enum class operation {
    verrou,           // le fichier de verrou n'a pas servi : le dossier est resté sans verrou
    lecture,          // un fichier là, mais qui ne s'ouvre pas ou ne se lit pas en entier
    ecriture,         // un fichier (le journal compris) ni écrit ni renommé
    synchronisation,  // le dossier, après des renommages qui restent faits
};
struct echec_fichier {
    const char* nom = nullptr;
    operation quoi = operation::ecriture;
    std::error_code erreur;  // son texte est celui du système
};

// Ce qu'a donné un moment de sauvegarde, ou une relecture : chaque échec dans l'ordre où
// il est arrivé, et si le moment a été abandonné (le journal n'a pas pu être engagé, la
// sauvegarde sur le disque reste celle d'avant). Un fichier manqué après le journal engagé
// n'abandonne rien : la reprise suivante le réécrit depuis le journal.
//
// Un moment retient les signaux qui arrêteraient le jeu (Ctrl-Z) avant de prendre le verrou,
// et tous dès le renommage du journal ; il les garde jusqu'à ce que son compte rendu
// disparaisse, après que le jeu l'a écrit : un Ctrl-C pendant le moment n'arrête le jeu
// qu'une fois ses lignes dites, un Ctrl-Z jamais verrou tenu (le verrou est déjà rendu).
// D'où un compte rendu qui se déplace mais ne se copie pas.
struct compte_rendu {
    int echecs = 0;
    echec_fichier liste[FICHIERS_PAR_ENREGISTREMENT + 4];
    bool abandon = false;
    bool entiere = false;  // une relecture : les six fichiers entiers, lus dans l'état donné
    bool signaux_tenus = false;
    signaux_retenus retenus;

    compte_rendu() = default;
    compte_rendu(compte_rendu&& autre) noexcept;
    compte_rendu& operator=(compte_rendu&&) = delete;
    compte_rendu(const compte_rendu&) = delete;
    compte_rendu& operator=(const compte_rendu&) = delete;
    ~compte_rendu();
    explicit operator bool() const { return entiere; }
};

// Un moment de sauvegarde : la fin d'un échange, ou une nouvelle partie dont la dernière
// flotte est placée. Les deux écrivent les mêmes six fichiers (les flottes, même
// inchangées, avec les tirs et les scores) : deux parties d'un même dossier, ou des
// échanges après une nouvelle partie non enregistrée, ne laissent jamais les flottes de
// l'une sous les tirs de l'autre.
compte_rendu enregistrer_partie(const etat_partie& e);

// Un nom qui n'est pas un fichier ordinaire (lien, dossier, tube nommé, périphérique)
// compte comme absent, comme un fichier qui ne se lit pas. Lit 64 cases, chacune suivie de blancs à sauter ; faux si le fichier manque ou en a moins.
bool lire_grille(grille& g, const char* nom);
// Lit la première ligne comme un entier (sans chiffres : 0) ; faux si le fichier
// manque, est vide ou tient un nombre hors des entiers signés de 32 bits.
bool lire_score(const char* nom, int& score);

// Les grilles et les scores des six fichiers relus dans lu, sous le verrou partagé du
// dossier (exclusif le temps de finir un journal entier, dont les contenus sont alors ceux
// lus). Vrai (entiere) si les six sont entiers ; sinon lu est à jeter. Un fichier là mais
// illisible, le journal compris, y est noté : rien n'est alors changé sur le disque, et un
// journal illisible ne laisse jamais reprendre les six fichiers d'à côté.
compte_rendu lire_sauvegarde(etat_partie& lu);
