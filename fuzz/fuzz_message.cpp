// Le fuzzeur du lecteur de messages du jeu à deux machines : chaque entrée est ce qu'un
// pair hostile enverrait.
//
// Les octets donnent, dans l'ordre :
//   octet 0  bit 0 : le lecteur est l'invité (sinon l'hôte) ; bits 1 à 7 : la taille des
//            morceaux dans lesquels les octets arrivent (0 : tout d'un coup) ;
//   le reste : les octets reçus.
//
// Vérifié à chaque entrée (sinon abort(), que libFuzzer signale) :
//   - un message rendu entier tient dans la borne de sa sorte et, recomposé, redonne
//     exactement les octets qu'il a pris ;
//   - rien n'est réservé au-delà de la plus grande borne ;
//   - son texte, rendu montrable, ne garde aucun octet de contrôle et ne change plus.
#include "reseau/protocole.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void echec(const char* quoi) {
    std::fprintf(stderr, "fuzz_message : %s\n", quoi);
    std::fflush(stderr);
    std::abort();
}

void verifier_montrable(std::string_view texte) {
    const std::string montre = texte_montrable(texte);
    for (const char car : montre) {
        const auto octet = static_cast<unsigned char>(car);
        if ((octet < 0x20 && car != '\n' && car != '\t') || octet == 0x7F) echec("octet de contrôle montré");
    }
    if (texte_montrable(montre) != montre) echec("un texte montrable change encore");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille) {
    if (taille == 0) return 0;
    lecteur_de_messages lecteur;
    lecteur.recepteur = (octets[0] & 1U) != 0 ? cote::invite : cote::hote;
    const std::size_t morceau = octets[0] >> 1U;
    const std::string_view recu(reinterpret_cast<const char*>(octets) + 1, taille - 1);

    std::string pris_du_message;  // les octets du message en cours, pour le recomposer
    for (std::size_t debut = 0; debut < recu.size();) {
        const std::size_t fin = morceau == 0 ? recu.size() : std::min(recu.size(), debut + morceau);
        std::size_t pris = 0;
        const etat_lecture etat = lire_octets(lecteur, recu.data() + debut, fin - debut, pris);
        if (pris > fin - debut) echec("plus d'octets pris que donnés");
        if (pris == 0 && etat == etat_lecture::incomplet && fin > debut) echec("aucun octet pris");
        pris_du_message.append(recu.substr(debut, pris));
        debut += pris;
        if (lecteur.courant.corps.capacity() > ECRAN_MAX + 64) echec("réservé au-delà de la borne");
        if (etat == etat_lecture::malforme) return 0;
        if (etat != etat_lecture::entier) continue;

        const message& m = lecteur.courant;
        std::size_t minimum = 0;
        std::size_t maximum = 0;
        if (!borne_du_corps(lecteur.recepteur, static_cast<std::uint8_t>(m.sorte), minimum, maximum) ||
            m.corps.size() < minimum || m.corps.size() > maximum) {
            echec("message hors de sa borne rendu entier");
        }
        if (composer_message(m.sorte, m.corps) != pris_du_message) echec("message recomposé différent");
        if (m.sorte == sorte_message::reponse) {
            const reponse_lue r = lire_reponse(m.corps);
            std::int32_t entier = 0;
            if (valeur_entiere(r.valeur, entier) &&
                message_reponse_entier(r.numero, r.resultat, entier) != pris_du_message) {
                echec("réponse entière recomposée différente");
            }
        }
        if (m.sorte == sorte_message::question) {
            const question_lue q = lire_question(m.corps);
            if (message_question(q.numero, q.op) != pris_du_message) echec("question recomposée différente");
        }
        verifier_montrable(m.corps);
        pris_du_message.clear();
    }
    return 0;
}
