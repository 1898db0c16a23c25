// Les messages entre l'hôte et l'invité : lus quel que soit leur découpage, refusés hors de
// leurs bornes avant toute réservation, et le texte venu de l'autre côté rendu inoffensif.
#include "reseau/protocole.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What a whole reading gave: the state after the last call to the reader, and the finished
// messages in order of arrival.
struct lu {
    etat_lecture etat;
    std::vector<message> messages;
};

// Donne les octets au lecteur par morceaux de la taille dite.
lu lire_tout(cote recepteur, const std::string& octets, std::size_t morceau) {
    lecteur_de_messages lecteur;
    lecteur.recepteur = recepteur;
    lu resultat{etat_lecture::incomplet, {}};
    for (std::size_t debut = 0; debut < octets.size(); debut += morceau) {
        const std::string_view bloc = std::string_view(octets).substr(debut, morceau);
        // One block may hold the end of a message and the start of the next, so the reader is
        // called again from where it stopped. The loop ends only if a call that is not malformed
        // takes at least one octet.
        for (std::size_t fait = 0; fait < bloc.size();) {
            std::size_t pris = 0;
            resultat.etat = lire_octets(lecteur, bloc.data() + fait, bloc.size() - fait, pris);
            fait += pris;
            // Reading stops at the first malformed message; those finished before it are still
            // returned.
            if (resultat.etat == etat_lecture::malforme) return resultat;
            // The message is copied at once, because the next call works on the same
            // lecteur.courant.
            if (resultat.etat == etat_lecture::entier) resultat.messages.push_back(lecteur.courant);
        }
    }
    return resultat;
}

// Builds a bare header, one octet for the kind and four for the length, so that a test can
// announce a length without supplying the body.
std::string entete(std::uint8_t sorte, std::uint32_t longueur) {
    std::string octets(1, static_cast<char>(sorte));
    // The high octet goes first: a length of 258 is written 00 00 01 02.
    for (int decalage = 24; decalage >= 0; decalage -= 8) octets += static_cast<char>((longueur >> decalage) & 0xFFU);
    return octets;
}

TEST(LectureDesMessages, ChaqueDecoupageRendLesMemesMessages) {
    const std::string ecran(ECRAN_MAX, 'a');
    const std::string flux = composer_message(sorte_message::effacer) + composer_message(sorte_message::ecrire, ecran) +
                             message_question(7, operation::entier) + composer_message(sorte_message::signe_de_vie) +
                             composer_message(sorte_message::ecrire, "\n        Tir JOUEUR Anne\n");
    // A piece of 1 cuts the stream at every octet, 5 is exactly a header, and flux.size() delivers
    // all five messages in one block, which exercises the inner loop of lire_tout.
    for (const std::size_t morceau : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{4096}, flux.size()}) {
        const lu resultat = lire_tout(cote::invite, flux, morceau);
        EXPECT_EQ(etat_lecture::entier, resultat.etat) << morceau;
        ASSERT_EQ(5U, resultat.messages.size()) << morceau;
        EXPECT_EQ(sorte_message::effacer, resultat.messages[0].sorte);
        EXPECT_EQ(ecran, resultat.messages[1].corps);
        const question_lue q = lire_question(resultat.messages[2].corps);
        EXPECT_EQ(7U, q.numero);
        EXPECT_EQ(operation::entier, q.op);
        EXPECT_EQ("\n        Tir JOUEUR Anne\n", resultat.messages[4].corps);
    }
}

TEST(LectureDesMessages, LesReponsesDeLInviteSeRelisent) {
    // The lowest 32-bit integer is written as -2147483647 - 1 because 2147483648 does not fit an
    // int literal. Pieces of 3 octets, shorter than a header, then split each header.
    const std::string flux = message_bonjour(VERSION_PROTOCOLE, "012345") +
                             message_reponse_entier(3, issue::valeur, -2147483647 - 1) +
                             message_reponse(4, issue::valeur, "Zoé") + message_reponse(5, issue::fin, "") +
                             composer_message(sorte_message::arret);
    const lu resultat = lire_tout(cote::hote, flux, 3);
    ASSERT_EQ(5U, resultat.messages.size());
    // The body is the version octet followed by the six digits. The literal is cut in two because
    // \x would otherwise take the digits after 01 as part of the same escape.
    EXPECT_EQ(std::string("\x01" "012345"), resultat.messages[0].corps);
    const reponse_lue entier = lire_reponse(resultat.messages[1].corps);
    std::int32_t valeur = 0;
    ASSERT_TRUE(valeur_entiere(entier.valeur, valeur));
    EXPECT_EQ(-2147483647 - 1, valeur);
    EXPECT_EQ(3U, entier.numero);
    EXPECT_EQ("Zoé", lire_reponse(resultat.messages[2].corps).valeur);
    EXPECT_EQ(issue::fin, lire_reponse(resultat.messages[3].corps).resultat);
    EXPECT_EQ(sorte_message::arret, resultat.messages[4].sorte);
}

// Raw octets that the given recepteur must refuse; the same kind of message can be valid for one
// side and malformed for the other.
struct cas_malforme {
    const char* nom;
    cote recepteur;
    std::string octets;
};

TEST(LectureDesMessages, UnMessageMalformeEstRefuseSansRienReserver) {
    const std::vector<cas_malforme> cas = {
        {"écran d'un octet de trop", cote::invite, entete(7, ECRAN_MAX + 1)},
        {"longueur de 4 Gio", cote::invite, entete(7, 0xFFFFFFFFU)},
        {"réponse d'un octet de trop", cote::hote, entete(2, REPONSE_MAX + 1)},
        {"réponse sans issue", cote::hote, entete(2, 4) + "\0\0\0\1"},
        {"écran vide", cote::invite, entete(7, 0)},
        {"sorte zéro", cote::invite, entete(0, 0)},
        {"sorte inconnue", cote::hote, entete(12, 0)},
        {"sorte 255", cote::invite, entete(255, 1) + "x"},
        {"un écran reçu par l'hôte", cote::hote, composer_message(sorte_message::ecrire, "x")},
        {"une question reçue par l'hôte", cote::hote, message_question(1, operation::pause)},
        {"un bonjour reçu par l'invité", cote::invite, message_bonjour(1, "123456")},
        {"une réponse reçue par l'invité", cote::invite, message_reponse(1, issue::fin, "")},
        {"un code qui n'est pas de chiffres", cote::hote, message_bonjour(1, "12a456")},
        {"un code de cinq chiffres", cote::hote, entete(1, 6) + "\x01" "12345"},
        {"opération zéro", cote::invite, entete(9, 5) + std::string("\0\0\0\1\0", 5)},
        {"opération cinq", cote::invite, entete(9, 5) + std::string("\0\0\0\1\5", 5)},
        {"issue inconnue", cote::hote, entete(2, 5) + std::string("\0\0\0\1\4", 5)},
        {"fin d'entrée avec une valeur", cote::hote, entete(2, 6) + std::string("\0\0\0\1\3x", 6)},
        {"signe de vie avec un corps", cote::hote, entete(10, 1) + "x"},
        {"version sans octet", cote::invite, entete(6, 0)},
    };
    for (const cas_malforme& c : cas) {
        lecteur_de_messages lecteur;
        lecteur.recepteur = c.recepteur;
        std::size_t pris = 0;
        // The oversized rows hold a header and no body, so the refusal has to come from the
        // announced length alone, without waiting for more octets.
        EXPECT_EQ(etat_lecture::malforme, lire_octets(lecteur, c.octets.data(), c.octets.size(), pris)) << c.nom;
        // The capacity shows what was really reserved: a reader that trusted the length 0xFFFFFFFF
        // would ask for about 4 GiB. The bound is not zero, since a std::string may have some
        // capacity even when empty.
        EXPECT_LE(lecteur.courant.corps.capacity(), REPONSE_MAX) << c.nom;
    }
}

TEST(LectureDesMessages, LesBornesExactesPassent) {
    // Four octets of number and one of issue plus REPONSE_MAX - 5 letters make a body of exactly
    // REPONSE_MAX. The explicit 5 keeps the leading zero octets, at which a plain literal would
    // end.
    const std::string flux = composer_message(sorte_message::reponse, std::string("\0\0\0\1\1", 5) +
                                                                          std::string(REPONSE_MAX - 5, 'z'));
    EXPECT_EQ(etat_lecture::entier, lire_tout(cote::hote, flux, 7).etat);
    EXPECT_EQ(etat_lecture::entier,
              lire_tout(cote::invite, composer_message(sorte_message::ecrire, std::string(ECRAN_MAX, '-')), 1000).etat);
}

TEST(LectureDesMessages, UnMessageCoupeResteIncomplet) {
    const std::string entier = composer_message(sorte_message::ecrire, "Touché");
    // Cuts of 1 to 4 octets stop inside the header, 5 stops just before the body, and the last
    // lacks a single octet.
    for (std::size_t coupe = 1; coupe < entier.size(); ++coupe) {
        const lu resultat = lire_tout(cote::invite, entier.substr(0, coupe), 1);
        EXPECT_EQ(etat_lecture::incomplet, resultat.etat) << coupe;
        EXPECT_TRUE(resultat.messages.empty()) << coupe;
    }
}

struct cas_montrable {
    std::string recu;
    std::string montre;
};

TEST(TexteMontrable, SeulsPassentLeTexteImprimableLesSautsDeLigneEtLesTabulations) {
    // A refused octet becomes one question mark, so the length in octets does not change. Reading
    // resumes at the very next octet: in C3 28 the lone C3 is replaced and the parenthesis kept.
    // Valid UTF-8 is not enough to pass: C2 9B encodes a control character and gives two marks,
    // while C2 A0, just past that range, goes through.
    const std::vector<cas_montrable> cas = {
        {"\tGrille de Zoé\n", "\tGrille de Zoé\n"},
        {"\033[H\033[2J", "?[H?[2J"},
        {"\033]0;titre\007", "?]0;titre?"},
        {"a\rb\bc\x7F", "a?b?c?"},
        {std::string("\0", 1), "?"},
        {"\xC2\x9B" "31m", "??31m"},        // CSI en C1
        {"\xC2\xA0\xC3\x89", "\xC2\xA0\xC3\x89"},
        {"\xC3", "?"},                      // coupé
        {"\xC3\x28", "?("},
        {"\xC0\xAF", "??"},                 // forme trop longue
        {"\xE0\x80\xAF", "???"},
        {"\xED\xA0\x80", "???"},            // moitié de paire UTF-16
        {"\xF4\x90\x80\x80", "????"},       // au-delà d'Unicode
        {"\xF0\x9F\x9A\xA2", "\xF0\x9F\x9A\xA2"},
        {"\xFF\xFE", "??"},
        {"\x80", "?"},
    };
    for (const cas_montrable& c : cas) EXPECT_EQ(c.montre, texte_montrable(c.recu)) << c.recu;
}

}  // namespace
