// Les messages du jeu à deux machines : leur forme, leurs bornes, leur lecture pas à pas.
#include "reseau/protocole.h"

#include <algorithm>

namespace {

// Messages are built and taken apart here. The composing functions assemble a body, and
// composer_message puts the kind and the length in front. In the other direction, lire_octets
// fills a lecteur_de_messages across calls, asking borne_du_corps about the header and
// corps_valide about the finished body. lire_question and lire_reponse check nothing, so they may
// only see a body that passed both. reponse_admise comes last, because an answer does not say
// which operation it belongs to.
constexpr std::size_t TAILLE_NUMERO = 4;

// The counter is signed because it must fall to -8 to end the loop. The value 258 is appended as
// 00 00 01 02.
void ajouter_32(std::string& octets, std::uint32_t valeur) {
    for (int decalage = 24; decalage >= 0; decalage -= 8) {
        octets += static_cast<char>((valeur >> decalage) & 0xFFU);
    }
}

// Needs at least four bytes: indexing a string_view checks nothing.
std::uint32_t lire_32(std::string_view octets) {
    std::uint32_t valeur = 0;
    for (std::size_t i = 0; i < TAILLE_NUMERO; ++i) {
        // Without the unsigned cast, a byte such as 0xFF could be sign-extended where char is
        // signed and overwrite the higher bytes.
        valeur = (valeur << 8) | static_cast<unsigned char>(octets[i]);
    }
    return valeur;
}

bool est_chiffre(char car) { return car >= '0' && car <= '9'; }

// La longueur du caractère UTF-8 imprimable qui commence texte[i], ou 0.
std::size_t caractere_imprimable(std::string_view texte, std::size_t i) {
    const auto octet = [&](std::size_t j) { return static_cast<unsigned char>(texte[j]); };
    const unsigned char tete = octet(i);
    // Newline and tab count as unprintable here, so texte_montrable lets them through before
    // calling.
    if (tete < 0x80) return tete >= 0x20 && tete != 0x7F ? 1 : 0;
    std::size_t longueur = 0;
    std::uint32_t point = 0;
    // C0 and C1 are left out because they could only start an overlong form. The mask keeps the
    // payload bits: for C3 A9, 0x03 is shifted by six and joined with 0x29, giving 0xE9.
    if (tete >= 0xC2 && tete <= 0xDF) {
        longueur = 2;
        point = tete & 0x1FU;
    } else if (tete >= 0xE0 && tete <= 0xEF) {
        longueur = 3;
        point = tete & 0x0FU;
    } else if (tete >= 0xF0 && tete <= 0xF4) {
        longueur = 4;
        point = tete & 0x07U;
    } else {
        return 0;
    }
    // A character cut off by the end of the text is refused before its missing bytes are read.
    if (i + longueur > texte.size()) return 0;
    for (std::size_t j = 1; j < longueur; ++j) {
        if ((octet(i + j) & 0xC0U) != 0x80U) return 0;
        point = (point << 6) | (octet(i + j) & 0x3FU);
    }
    // Formes trop longues, moitiés de paires UTF-16, au-delà d'Unicode, contrôles C1.
    constexpr std::uint32_t MINIMUM[] = {0, 0, 0x80, 0x800, 0x10000};
    // MINIMUM is indexed by length: E0 80 80 decodes to 0, below the 0x800 that three bytes
    // require, and is refused.
    if (point < MINIMUM[longueur] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return 0;
    if (point >= 0x80 && point <= 0x9F) return 0;
    return longueur;
}

}  // namespace

// When the result is false, minimum and maximum are left untouched, since the side is compared
// before borne runs.
bool borne_du_corps(cote recepteur, std::uint8_t sorte, std::size_t& minimum, std::size_t& maximum) {
    const auto borne = [&](std::size_t bas, std::size_t haut) {
        minimum = bas;
        maximum = haut;
        return true;
    };
    // The enum has a fixed underlying type, so casting an unknown byte is defined; it matches no
    // case and reaches the final false.
    switch (static_cast<sorte_message>(sorte)) {
        case sorte_message::signe_de_vie:
        case sorte_message::arret:
            return borne(0, 0);
        case sorte_message::bonjour:
            return recepteur == cote::hote && borne(1 + CHIFFRES_DU_CODE, 1 + CHIFFRES_DU_CODE);
        case sorte_message::reponse:
            return recepteur == cote::hote && borne(TAILLE_NUMERO + 1, REPONSE_MAX);
        case sorte_message::accueil:
        case sorte_message::code_refuse:
        case sorte_message::complet:
        case sorte_message::effacer:
            return recepteur == cote::invite && borne(0, 0);
        case sorte_message::version:
            return recepteur == cote::invite && borne(1, 1);
        case sorte_message::ecrire:
            return recepteur == cote::invite && borne(1, ECRAN_MAX);
        case sorte_message::question:
            return recepteur == cote::invite && borne(TAILLE_NUMERO + 1, TAILLE_NUMERO + 1);
    }
    return false;
}

// The length must already have passed borne_du_corps: skipping the first byte of a bonjour or
// reading index 4 of the others would otherwise leave the body.
bool corps_valide(sorte_message sorte, std::string_view corps) {
    switch (sorte) {
        case sorte_message::bonjour:
            // La version est libre : c'est à l'hôte d'y répondre par la sienne.
            return std::all_of(corps.begin() + 1, corps.end(), est_chiffre);
        case sorte_message::question: {
            // The range test relies on the operations having consecutive values; a new one placed
            // after mot would be refused here.
            const auto op = static_cast<unsigned char>(corps[TAILLE_NUMERO]);
            return op >= static_cast<unsigned char>(operation::pause) &&
                   op <= static_cast<unsigned char>(operation::mot);
        }
        case sorte_message::reponse: {
            const auto resultat = static_cast<unsigned char>(corps[TAILLE_NUMERO]);
            if (resultat < static_cast<unsigned char>(issue::valeur) ||
                resultat > static_cast<unsigned char>(issue::fin)) {
                return false;
            }
            // Seule une valeur lue porte quelque chose.
            return resultat == static_cast<unsigned char>(issue::valeur) || corps.size() == TAILLE_NUMERO + 1;
        }
        default:
            return true;
    }
}

// The counters in lecteur let a message resume anywhere. A question takes 10 bytes: given 8, the
// call keeps 3 bytes of body and returns incomplet; the next call takes the last 2. Bytes beyond
// the message are not consumed, so the caller resumes at octets + pris.
etat_lecture lire_octets(lecteur_de_messages& lecteur, const char* octets, std::size_t nombre,
                         std::size_t& pris) {
    pris = 0;
    while (lecteur.octets_d_entete < TAILLE_ENTETE) {
        if (pris == nombre) return etat_lecture::incomplet;
        lecteur.entete[lecteur.octets_d_entete++] = static_cast<unsigned char>(octets[pris++]);
        // The checks below run once per message, when the fifth header byte arrives.
        if (lecteur.octets_d_entete < TAILLE_ENTETE) continue;
        std::size_t minimum = 0;
        std::size_t maximum = 0;
        const std::string_view entete(reinterpret_cast<const char*>(lecteur.entete), TAILLE_ENTETE);
        const std::uint32_t longueur = lire_32(entete.substr(1));
        // La borne est vérifiée avant que quoi que ce soit ne soit réservé.
        if (!borne_du_corps(lecteur.recepteur, lecteur.entete[0], minimum, maximum) || longueur < minimum ||
            longueur > maximum) {
            return etat_lecture::malforme;
        }
        lecteur.longueur = longueur;
        lecteur.courant.sorte = static_cast<sorte_message>(lecteur.entete[0]);
        // This erases the previous message, so it and any view into it must be used before the
        // next header is completed.
        lecteur.courant.corps.clear();
        lecteur.courant.corps.reserve(longueur);
    }
    // For an empty body this is 0, and the message is complete in the same call as its header.
    const std::size_t manque = lecteur.longueur - lecteur.courant.corps.size();
    const std::size_t prendre = std::min(manque, nombre - pris);
    lecteur.courant.corps.append(octets + pris, prendre);
    pris += prendre;
    if (lecteur.courant.corps.size() < lecteur.longueur) return etat_lecture::incomplet;
    // Rewinds only the header count; the body stays in courant for the caller.
    lecteur.octets_d_entete = 0;
    return corps_valide(lecteur.courant.sorte, lecteur.courant.corps) ? etat_lecture::entier
                                                                      : etat_lecture::malforme;
}

std::string composer_message(sorte_message sorte, std::string_view corps) {
    std::string octets;
    octets.reserve(TAILLE_ENTETE + corps.size());
    octets += static_cast<char>(sorte);
    ajouter_32(octets, static_cast<std::uint32_t>(corps.size()));
    octets += corps;
    return octets;
}

std::string message_bonjour(std::uint8_t version, std::string_view code) {
    // Parentheses select the count-and-character constructor, giving one byte even for version 0.
    std::string corps(1, static_cast<char>(version));
    corps += code;
    return composer_message(sorte_message::bonjour, corps);
}

std::string message_question(std::uint32_t numero, operation op) {
    std::string corps;
    ajouter_32(corps, numero);
    corps += static_cast<char>(op);
    return composer_message(sorte_message::question, corps);
}

std::string message_reponse(std::uint32_t numero, issue resultat, std::string_view valeur) {
    std::string corps;
    ajouter_32(corps, numero);
    corps += static_cast<char>(resultat);
    // The value is dropped for other outcomes, because corps_valide refuses any bytes after them.
    // message_reponse_entier can therefore pass its number unconditionally.
    if (resultat == issue::valeur) corps += valeur;
    return composer_message(sorte_message::reponse, corps);
}

std::string message_reponse_entier(std::uint32_t numero, issue resultat, std::int32_t valeur) {
    std::string octets;
    // The bit pattern is kept: -1 travels as FF FF FF FF and valeur_entiere turns it back into -1.
    ajouter_32(octets, static_cast<std::uint32_t>(valeur));
    return message_reponse(numero, resultat, octets);
}

question_lue lire_question(std::string_view corps) {
    return {lire_32(corps), static_cast<operation>(corps[TAILLE_NUMERO])};
}

// valeur is a view into corps, which must outlive the result. With a five-byte body the substr
// starts exactly at the end and is empty.
reponse_lue lire_reponse(std::string_view corps) {
    return {lire_32(corps), static_cast<issue>(corps[TAILLE_NUMERO]), corps.substr(TAILLE_NUMERO + 1)};
}

// entier is not written when the size is wrong.
bool valeur_entiere(std::string_view valeur, std::int32_t& entier) {
    if (valeur.size() != TAILLE_NUMERO) return false;
    entier = static_cast<std::int32_t>(lire_32(valeur));
    return true;
}

std::string texte_montrable(std::string_view texte) {
    std::string montre;
    montre.reserve(texte.size());
    for (std::size_t i = 0; i < texte.size();) {
        const std::size_t longueur = texte[i] == '\n' || texte[i] == '\t' ? 1 : caractere_imprimable(texte, i);
        if (longueur == 0) {
            // Only one byte is skipped, so the next is examined afresh: C3 41 becomes "?A". The
            // output never outgrows the input, which makes the reserve sufficient.
            montre += '?';
            ++i;
        } else {
            montre.append(texte, i, longueur);
            i += longueur;
        }
    }
    return montre;
}

bool mot_admis(std::string_view mot) {
    if (mot.empty() || mot.size() >= TAILLE_PSEUDO) return false;
    int caracteres = 0;
    for (const char octet : mot) {
        const auto code = static_cast<unsigned char>(octet);
        // Les blancs de la lecture d'un mot, qui l'auraient fini.
        if (code == ' ' || (code >= '\t' && code <= '\r')) return false;
        // Continuation bytes are not counted, so C3 A9 is one character but two bytes; the byte
        // limit above applies separately.
        if ((code & 0xC0) != 0x80) ++caracteres;
    }
    return caracteres <= PSEUDO_MAX_CARACTERES;
}

bool reponse_admise(operation op, const reponse_lue& r) {
    std::int32_t entier = 0;
    switch (op) {
        case operation::pause:
        case operation::touche:
            // A pause or key answer uses valeur only to say it is done, so it must carry no bytes.
            return r.resultat != issue::sans_valeur && r.valeur.empty();
        case operation::entier:
            return r.resultat != issue::valeur || valeur_entiere(r.valeur, entier);
        case operation::mot:
            // Unlike a number, a word cannot be answered with sans_valeur.
            return r.resultat == issue::fin || (r.resultat == issue::valeur && mot_admis(r.valeur));
    }
    return false;
}
