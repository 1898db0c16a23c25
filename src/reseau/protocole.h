// Le protocole entre l'hôte et l'invité, que les deux côtés incluent : les messages, leurs
// bornes, la version, les délais du signe de vie et de la liaison coupée.
//
// Un message est un en-tête de cinq octets, sa sorte puis la longueur de son corps (quatre
// octets, poids fort d'abord), suivi du corps. La longueur est vérifiée contre la borne de sa
// sorte avant que rien ne soit réservé pour le corps ; le corps entier est vérifié avant
// d'être rendu. Rien de ce qui arrive n'est cru : un message malformé coupe la liaison.
// Les textes sont en UTF-8, les fins de ligne des sauts de ligne.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commun/pseudonyme.h"

// Un hôte qui ne parle pas la version de l'invité répond par la sienne et ferme.
inline constexpr std::uint8_t VERSION_PROTOCOLE = 1;

inline constexpr std::size_t TAILLE_ENTETE = 5;
inline constexpr std::size_t REPONSE_MAX = 256;   // le corps d'une réponse
inline constexpr std::size_t ECRAN_MAX = 65536;   // le corps d'un texte à écrire
inline constexpr std::size_t CHIFFRES_DU_CODE = 6;
// Ce qu'un côté garde reçu et pas encore lu par le jeu : au-delà, la liaison est coupée.
inline constexpr std::size_t FILE_MAX = 16 * ECRAN_MAX;

inline constexpr int SIGNE_DE_VIE_SECONDES = 5;      // chaque côté en envoie un à ce rythme
inline constexpr int SILENCE_MAX_SECONDES = 20;      // rien reçu pendant ce temps : liaison coupée
inline constexpr int CODE_ATTENDU_SECONDES = 10;     // une connexion sans code est fermée après
inline constexpr int JOINDRE_SECONDES = 10;          // l'invité renonce à joindre l'hôte après
inline constexpr int CONNEXIONS_SANS_CODE_MAX = 16;  // au-delà, fermées dès l'ouverture

enum class sorte_message : std::uint8_t {
    // Invité vers hôte.
    bonjour = 1,  // la version (un octet) puis les six chiffres du code
    reponse = 2,  // le numéro de la question (4 octets), l'issue (1 octet), la valeur
    // Hôte vers invité.
    accueil = 3,      // code accepté : la partie commence
    code_refuse = 4,  // mauvais code : l'invité demande le code à nouveau
    complet = 5,      // la partie a déjà son second joueur
    version = 6,      // la version de l'hôte (un octet), qui ne parle pas celle de l'invité
    ecrire = 7,       // un texte à écrire, 1 à ECRAN_MAX octets
    effacer = 8,      // effacer l'écran
    question = 9,     // le numéro de la question (4 octets) puis l'opération (1 octet)
    // Dans les deux sens.
    signe_de_vie = 10,
    arret = 11,  // la partie s'arrête : « PARTIE STOPPEE » des deux côtés
};

// Ce que l'hôte demande à la console de l'invité, qui répond quand c'est fait.
enum class operation : std::uint8_t { pause = 1, touche = 2, entier = 3, mot = 4 };

// L'issue d'une réponse : la valeur lue, pas une valeur (nombre refusé), la fin de l'entrée.
enum class issue : std::uint8_t { valeur = 1, sans_valeur = 2, fin = 3 };

enum class cote { hote, invite };

// Le message qui vient d'être lu, entier et vérifié.
struct message {
    sorte_message sorte = sorte_message::signe_de_vie;
    std::string corps;
};

// Lit les messages dans les octets reçus, dans l'ordre, quels que soient leurs découpages.
struct lecteur_de_messages {
    cote recepteur = cote::hote;  // qui lit : chaque côté n'admet que ce que l'autre envoie
    unsigned char entete[TAILLE_ENTETE] = {};
    std::size_t octets_d_entete = 0;
    std::size_t longueur = 0;  // celle du corps attendu, bornée
    message courant;
};

enum class etat_lecture {
    incomplet,  // tous les octets donnés sont pris ; le message n'est pas entier
    entier,     // lecteur.courant est un message entier et vérifié
    malforme,   // sorte inconnue ou pas admise ici, longueur hors borne, corps faux
};

// Prend des octets reçus jusqu'à la fin d'un message ; pris dit combien. Après « entier »,
// l'appel suivant commence le message d'après. Après « malforme », la liaison est à couper.
etat_lecture lire_octets(lecteur_de_messages& lecteur, const char* octets, std::size_t nombre,
                         std::size_t& pris);

// La borne du corps d'une sorte admise par le récepteur ; faux si la sorte n'y est pas admise.
bool borne_du_corps(cote recepteur, std::uint8_t sorte, std::size_t& minimum, std::size_t& maximum);
// Le corps d'un message dont la longueur est déjà dans sa borne : sa forme est-elle juste ?
bool corps_valide(sorte_message sorte, std::string_view corps);

// Un message prêt à partir ; le corps doit tenir dans sa borne.
std::string composer_message(sorte_message sorte, std::string_view corps = {});
std::string message_bonjour(std::uint8_t version, std::string_view code);
std::string message_question(std::uint32_t numero, operation op);
std::string message_reponse(std::uint32_t numero, issue resultat, std::string_view valeur);
std::string message_reponse_entier(std::uint32_t numero, issue resultat, std::int32_t valeur);

// Les parties d'un corps déjà vérifié.
struct question_lue {
    std::uint32_t numero;
    operation op;
};
struct reponse_lue {
    std::uint32_t numero;
    issue resultat;
    std::string_view valeur;  // vide pour une pause ou une touche, 4 octets pour un entier
};
question_lue lire_question(std::string_view corps);
reponse_lue lire_reponse(std::string_view corps);
// La valeur d'une réponse à un entier ; faux si elle n'en a pas la forme.
bool valeur_entiere(std::string_view valeur, std::int32_t& entier);

// Un pseudonyme venu de l'invité : un mot, sans blanc, de 20 caractères au plus.
bool mot_admis(std::string_view mot);
// La réponse a-t-elle la forme que l'opération demandée attend ? Sinon elle est malformée.
bool reponse_admise(operation op, const reponse_lue& r);

// Un texte venu de l'autre côté, tel que le terminal peut le montrer : les caractères UTF-8
// imprimables, les sauts de ligne et les tabulations passent ; tout autre octet (contrôles C0
// et C1, DEL, UTF-8 invalide) devient « ? », un par octet.
std::string texte_montrable(std::string_view texte);
