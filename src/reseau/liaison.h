// La liaison entre l'hôte et l'invité, sur un fil à elle (un io_context d'Asio) : le port
// ouvert, le code, l'accueil d'un seul invité, les signes de vie et le silence qui coupe.
//
// Le jeu n'en voit que des appels qui bloquent : envoyer part sans attendre, recevoir attend
// le prochain message qui n'est pas un signe de vie, ou la coupure.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "reseau/protocole.h"

struct liaison;        // une connexion acceptée : un lecteur, un écrivain, deux minuteries
struct hote_reseau;    // le port ouvert et les connexions qui n'ont pas encore donné leur code

// Le côté hôte. Rend nullptr, et la raison du système, si le port ne s'ouvre pas.
std::unique_ptr<hote_reseau, void (*)(hote_reseau*)> ouvrir_hote(int port, std::string& raison);
// Le port d'écoute (celui que le système a choisi quand 0 a été demandé).
int port_d_ecoute(const hote_reseau& h);
// Les six chiffres, tirés de la source aléatoire du système.
const std::string& code_de_la_partie(const hote_reseau& h);
// Attend l'invité qui donne le bon code ; la liaison qui le porte.
std::shared_ptr<liaison> attendre_invite(hote_reseau& h);
// L'invité en cours n'est plus là : une connexion qui donne le code peut le remplacer.
void liberer_la_place(hote_reseau& h);

// Le côté invité : ce qu'a donné une tentative avec un code.
enum class jonction {
    acceptee,     // la partie commence
    code_refuse,  // l'hôte attend encore : l'invité redemande le code
    complet,      // la partie a déjà son second joueur
    version,      // l'hôte parle une autre version
    injoignable,  // rien en JOINDRE_SECONDES, ou refusé par le système
    coupee,       // l'hôte a fermé sans répondre
};
struct tentative {
    jonction resultat = jonction::injoignable;
    std::string raison;  // du système, quand l'hôte est injoignable
    std::shared_ptr<liaison> lien;  // quand elle est acceptée
};
// Une nouvelle connexion par tentative.
tentative joindre(const std::string& hote, int port, const std::string& code);

// Une liaison établie, des deux côtés.
void envoyer(liaison& l, std::string octets);
// Envoie un dernier message, puis ferme ; rend la main une fois fermée (ou après un délai).
void envoyer_et_fermer(liaison& l, std::string octets);
// Le prochain message qui n'est pas un signe de vie ; faux quand la liaison est coupée
// (malformé, fermé, ou SILENCE_MAX_SECONDES sans rien reçu).
bool recevoir(liaison& l, message& m);
bool est_coupee(liaison& l);
// Chez l'invité. Si la liaison se coupe pendant que le joueur tape (lecture_en_cours),
// avant_de_finir est appelée (elle remet le terminal), la ligne est écrite sur la sortie
// d'erreur et le processus finit avec ce statut, sans attendre sa réponse ; entre deux
// lectures, recevoir rend d'abord ce qui était arrivé, puis faux. Un arrêt reçu de l'autre
// côté lève cette consigne : pendant une lecture, il écrit texte_d_arret sur la sortie
// standard et finit avec 0 ; entre deux, il est rendu au jeu comme tout message.
void finir_a_la_coupure(liaison& l, std::string ligne, int statut, std::string texte_d_arret,
                        void (*avant_de_finir)());
// Faux si la liaison est déjà coupée : la lecture n'a plus lieu d'être.
bool lecture_en_cours(liaison& l, bool en_cours);
void couper(liaison& l);
// Un signal d'arrêt de ce processus sera dit à l'autre côté de cette liaison (POSIX).
void prevenir_a_l_arret(liaison& l);

// Les adresses de la machine sur ses réseaux, sans boucle locale ni adresse de lien local
// (fe80::/10, 169.254/16), une IPv6 entre crochets ; vide s'il n'en reste aucune.
std::vector<std::string> adresses_de_la_machine();
std::string nom_de_la_machine();
