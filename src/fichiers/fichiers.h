// Les opérations brutes du système sur les fichiers de sauvegarde : ouvrir pour relire,
// écrire un fichier neuf en entier, renommer, retirer, verrouiller et synchroniser le
// dossier courant, retenir les signaux. Chacune rend l'erreur qu'elle a rencontrée (rien
// si elle a réussi) ; aucune n'en appelle d'autre au-dessus d'elle : le moment de
// sauvegarde (sauvegarde/) les compose. CMake choisit les fichiers de la plateforme :
//   Windows : fichiers_windows.cpp, toutes ;
//   POSIX (Linux, macOS, la page web) : fichiers_posix.cpp, toutes sauf la synchronisation
//     du dossier et les signaux, que donne le noyau, noyau_linux.cpp ou noyau_posix.cpp.
// Le stockage qui garde le dossier hors du processus (la page web) est à part (stockage.h),
// avec la préparation du dossier, donnée par le même fichier que lui.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

// Le fichier qui porte le verrou du dossier ; créé s'il manque, jamais retiré.
inline constexpr const char FICHIER_VERROU[] = "bataille-navale.verrou";

// Les raisons propres au jeu, quand le système n'en a pas à donner.
enum class raison_du_jeu {
    fichier_d_un_autre = 1,  // un fichier de verrou qu'un autre utilisateur possède
    pas_un_fichier,          // un dossier, un tube, un périphérique à la place du fichier de verrou
};

struct categorie_du_jeu : std::error_category {
    const char* name() const noexcept override { return "bataille-navale"; }
    std::string message(int code) const override {
        return code == static_cast<int>(raison_du_jeu::fichier_d_un_autre) ? "fichier d'un autre utilisateur"
                                                                             : "pas un fichier ordinaire";
    }
};

inline std::error_code erreur_du_jeu(raison_du_jeu raison) {
    static const categorie_du_jeu categorie;
    return {static_cast<int>(raison), categorie};
}

// Le dossier prêt à servir ; main l'appelle une fois, avant toute partie (la page web y
// monte son stockage ; POSIX : une limite de taille de fichier devient une erreur d'écriture).
void preparer_dossier();

// Un fichier ouvert pour être relu.
struct fichier_lu {
    std::intptr_t poignee = -1;  // rien d'ouvert à -1 ; POSIX : le descripteur, Windows : le HANDLE
};

// Ce qu'a donné l'ouverture d'un fichier à relire. Un nom qui est un lien, un dossier, un
// tube ou un périphérique compte comme absent ; un fichier ordinaire qui ne s'ouvre pas
// (droits, erreur d'entrée-sortie, fichier tenu par un autre programme) est illisible.
enum class ouverture { ouvert, absent, illisible };

// Ouvre nom sans jamais bloquer ni suivre de lien, puis vérifie le fichier ouvert (rien
// n'est vérifié par le nom). erreur : ce qui empêche de le lire, quand il est illisible.
ouverture ouvrir_en_lecture(const char* nom, fichier_lu& fichier, std::error_code& erreur);
// Jusqu'à taille octets ; lus vaut 0 à la fin du fichier. Une lecture interrompue est reprise.
std::error_code lire_octets(fichier_lu& fichier, char* tampon, std::size_t taille, std::size_t& lus);
void fermer_fichier(fichier_lu& fichier);

// Ce qui se trouve à temporaire est retiré, puis un fichier neuf y est créé sans suivre
// de lien, lisible de son seul propriétaire ; il reçoit ensuite les droits (et le groupe,
// si permis) de nom s'il existe déjà, ou les droits habituels sous l'umask, puis il est
// écrit en entier, poussé sur le disque et fermé. nom nul : il reste lisible de son seul
// propriétaire. Une écriture qui n'avance plus est un disque plein. En cas d'échec,
// temporaire est retiré.
std::error_code ecrire_fichier_neuf(const char* temporaire, const char* nom, std::string_view contenu);

// Remplace nom par temporaire (Windows : écrit d'emblée sur le disque).
std::error_code renommer_fichier(const char* temporaire, const char* nom);
// Retire nom ; un nom déjà absent n'est pas un échec.
std::error_code retirer_fichier(const char* nom);

// Rend durables les renommages faits : une coupure de courant ne les défait plus. Un
// dossier qui ne peut pas être ouvert pour cela (illisible) n'est pas un échec.
std::error_code synchroniser_dossier();

// Le verrou du dossier courant : deux parties lancées dans le même dossier ne mêlent
// jamais leurs enregistrements. Partagé pour relire, exclusif pour écrire ; celui d'une
// autre partie du même utilisateur est attendu. Un fichier de verrou qu'un autre
// utilisateur possède, ou qui ne s'ouvre pas, n'est jamais attendu : le dossier reste sans
// verrou et l'erreur dit pourquoi. Un fichier de verrou absent qui ne peut pas être créé
// (un dossier où le jeu n'écrit pas) laisse sans verrou, sans erreur : rien ne s'y enregistre.
struct verrou_dossier {
    std::intptr_t poignee = -1;  // rien de tenu à -1 ; POSIX : le descripteur, Windows : le HANDLE
};
std::error_code verrouiller_dossier(verrou_dossier& verrou, bool exclusif);
// Passe un verrou tenu de partagé à exclusif (ou l'inverse), en l'attendant.
void changer_verrou(verrou_dossier& verrou, bool exclusif);
void deverrouiller_dossier(verrou_dossier& verrou);

// Les signaux qui peuvent l'être retenus le temps d'un enregistrement (Windows : Ctrl-C et
// Ctrl-Break), puis rendus : un signal arrivé entre-temps part à ce moment-là.
struct signaux_retenus {
    alignas(8) unsigned char masque[128] = {};  // POSIX : le masque d'avant, un sigset_t
};
void retenir_signaux(signaux_retenus& retenus);
void rendre_signaux(const signaux_retenus& retenus);
// Les seuls signaux qui arrêteraient le jeu sans le finir (POSIX : Ctrl-Z, SIGTTIN,
// SIGTTOU ; Windows : aucun), retenus tant que le verrou du dossier est tenu ou attendu ;
// rendus de même par rendre_signaux. Un Ctrl-C, lui, finit le jeu et rend le verrou.
void retenir_arrets(signaux_retenus& retenus);
