// La liaison sur la boucle locale : le bon code seul accueilli, un seul invité, un code par
// seconde, les connexions sans code fermées, les pairs hostiles coupés sans gêner le vrai invité,
// les signes de vie et le silence qui coupe.
#include "reseau/liaison.h"

#include "pair_brut.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using horloge = std::chrono::steady_clock;

// Each test opens its own host on port 0, for which the system picks a free port, so tests never
// fight over a fixed number; port() gives the one really in use. Both port() and code()
// dereference h, so they need a host that did open.
struct hote_d_essai {
    std::string raison;
    // Members are initialised in declaration order, so raison must stay above h, whose initialiser
    // uses it. The deleter is a function pointer and comes with the pointer that ouvrir_hote
    // returns.
    std::unique_ptr<hote_reseau, void (*)(hote_reseau*)> h = ouvrir_hote(0, raison);
    int port() const { return port_d_ecoute(*h); }
    std::string code() const { return code_de_la_partie(*h); }
    // Sure to be wrong whatever code was drawn: "000000", or "000001" when the real code is itself
    // "000000".
    std::string autre_code() const { return code() == "000000" ? "000001" : "000000"; }
};

TEST(Liaison, LeBonCodeSeulEstAccueilliEtLaPartieNAQuUnInvite) {
    hote_d_essai hote;
    ASSERT_NE(nullptr, hote.h) << hote.raison;
    ASSERT_EQ(CHIFFRES_DU_CODE, hote.code().size());
    // A refused code must not use up the single place: the next join has to succeed.
    EXPECT_EQ(jonction::code_refuse, joindre("127.0.0.1", hote.port(), hote.autre_code()).resultat);
    const tentative t = joindre("::1", hote.port(), hote.code());
    ASSERT_EQ(jonction::acceptee, t.resultat);
    const std::shared_ptr<liaison> l = attendre_invite(*hote.h);
    // Dans les deux sens, dans l'ordre.
    envoyer(*l, composer_message(sorte_message::ecrire, "\n        Tir JOUEUR Anne\n"));
    envoyer(*l, message_question(1, operation::entier));
    message m;
    ASSERT_TRUE(recevoir(*t.lien, m));
    EXPECT_EQ("\n        Tir JOUEUR Anne\n", m.corps);
    ASSERT_TRUE(recevoir(*t.lien, m));
    EXPECT_EQ(sorte_message::question, m.sorte);
    envoyer(*t.lien, message_reponse_entier(1, issue::valeur, 4));
    ASSERT_TRUE(recevoir(*l, m));
    EXPECT_EQ(1U, lire_reponse(m.corps).numero);
    // Un second invité, même avec le code, est renvoyé.
    EXPECT_EQ(jonction::complet, joindre("localhost", hote.port(), hote.code()).resultat);
    // L'invité parti, la place est libre pour celui qui revient avec le code.
    couper(*t.lien);
    // Reading until failure shows that the host's side has seen the departure before the place is
    // freed.
    EXPECT_FALSE(recevoir(*l, m));
    liberer_la_place(*hote.h);
    EXPECT_EQ(jonction::acceptee, joindre("127.0.0.1", hote.port(), hote.code()).resultat);
}

TEST(Liaison, UneAutreVersionRecoitCelleDeLHoteEtLaConnexionSeFerme) {
    hote_d_essai hote;
    pair_brut p(hote.port());
    // The code is the right one, so only the version number can explain the refusal.
    p.ecrire(message_bonjour(VERSION_PROTOCOLE + 1, hote.code()));
    message m;
    ASSERT_TRUE(p.lire(m));
    EXPECT_EQ(sorte_message::version, m.sorte);
    EXPECT_EQ(std::string(1, static_cast<char>(VERSION_PROTOCOLE)), m.corps);
    EXPECT_TRUE(p.ferme());
}

TEST(Liaison, UnCodeParSecondePourToutLHoteLePlusAncienDAbord) {
    hote_d_essai hote;
    std::vector<std::unique_ptr<pair_brut>> pairs;
    for (int i = 0; i < 4; ++i) {
        pairs.push_back(std::make_unique<pair_brut>(hote.port()));
        // All four codes are sent before any answer is read, so they are waiting at the host
        // together.
        pairs.back()->ecrire(message_bonjour(VERSION_PROTOCOLE, hote.autre_code()));
    }
    std::vector<horloge::time_point> reponses;
    for (const auto& p : pairs) {
        message m;
        ASSERT_TRUE(p->lire(m));
        EXPECT_EQ(sorte_message::code_refuse, m.sorte);
        // Answers are read in connection order, so this also checks the order of service. If the
        // second peer were served first, its answer would already be waiting once the first one's
        // arrived, and the gap would be near 0 instead of a second.
        reponses.push_back(horloge::now());
    }
    for (std::size_t i = 1; i < reponses.size(); ++i) {
        EXPECT_GE(reponses[i] - reponses[i - 1], std::chrono::milliseconds(900)) << i;
    }
}

// octets is a std::string because the messages may hold zero bytes, which a plain C string would
// cut short.
struct cas_hostile {
    const char* nom;
    std::string octets;
};

TEST(Liaison, LesPairsHostilesSontCoupesEtLeVraiInviteEntreQuandMeme) {
    hote_d_essai hote;
    std::string trop_long = composer_message(sorte_message::bonjour, "x");
    // Byte 0 is the kind and bytes 1 to 4 the length, high byte first, so index 4 is the low byte:
    // 0x40 gives 64.
    trop_long[4] = '\x40';  // 64 octets annoncés pour un bonjour de 7
    const std::vector<cas_hostile> cas = {
        {"des octets quelconques", "GET / HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"une longueur au-delà de la borne", std::string("\x01\x7F\xFF\xFF\xFF", 5)},
        {"un bonjour d'une autre longueur", trop_long},
        {"un écran venu de l'invité", composer_message(sorte_message::ecrire, "x")},
        {"deux codes sur une connexion", message_bonjour(VERSION_PROTOCOLE, "111111") +
                                             message_bonjour(VERSION_PROTOCOLE, hote.code())},
        {"un signe de vie avant le code", composer_message(sorte_message::signe_de_vie)},
    };
    for (const cas_hostile& c : cas) {
        pair_brut p(hote.port());
        p.ecrire(c.octets);
        EXPECT_TRUE(p.ferme()) << c.nom;
    }
    EXPECT_EQ(jonction::acceptee, joindre("127.0.0.1", hote.port(), hote.code()).resultat);
}

TEST(Liaison, UnMessageCoupeOuUnePoigneeDeMainLenteEstFermeeApresDixSecondes) {
    hote_d_essai hote;
    pair_brut muet(hote.port());
    pair_brut coupe(hote.port());
    // Six bytes are the five of the header and one of the body's seven, so the message never
    // completes.
    coupe.ecrire(message_bonjour(VERSION_PROTOCOLE, hote.code()).substr(0, 6));
    const auto debut = horloge::now();
    // Both peers were connected before the clock started, so their delays run side by side. Were
    // they served one after the other, the second would close near 20 seconds and break the upper
    // bound.
    EXPECT_TRUE(muet.ferme());
    EXPECT_TRUE(coupe.ferme());
    const auto duree = horloge::now() - debut;
    EXPECT_GE(duree, std::chrono::seconds(CODE_ATTENDU_SECONDES - 1));
    EXPECT_LE(duree, std::chrono::seconds(CODE_ATTENDU_SECONDES + 2));
}

TEST(Liaison, DesCentainesDeConnexionsALaFoisNeGardentPasLeVraiInviteDehors) {
    hote_d_essai hote;
    std::vector<std::unique_ptr<pair_brut>> foule;
    for (int i = 0; i < 300; ++i) foule.push_back(std::make_unique<pair_brut>(hote.port()));
    // Au-delà des seize premières, fermées aussitôt.
    int fermees = 0;
    // The first connections stay open in foule and hold every place without a code; the loop
    // counts only those beyond them, 300 - 16 = 284.
    for (std::size_t i = CONNEXIONS_SANS_CODE_MAX; i < foule.size(); ++i) {
        foule[i]->delai(2);
        fermees += foule[i]->ferme() ? 1 : 0;
    }
    EXPECT_EQ(300 - CONNEXIONS_SANS_CODE_MAX, fermees);
    const auto debut = horloge::now();
    tentative t;
    // The guest may be turned away until the silent connections expire, hence the retries. The 25
    // seconds only keep the test from looping forever; the real limit is the tighter one checked
    // at the end.
    while (t.resultat != jonction::acceptee && horloge::now() - debut < std::chrono::seconds(25)) {
        t = joindre("127.0.0.1", hote.port(), hote.code());
        if (t.resultat != jonction::acceptee) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(jonction::acceptee, t.resultat);
    EXPECT_LE(horloge::now() - debut, std::chrono::seconds(CODE_ATTENDU_SECONDES + 2));
}

TEST(Liaison, LHoteSeFermePendantQuUneFouleSeConnecte) {
    // Des connexions acceptées juste avant la fermeture des écoutes ne doivent trouver ni un
    // hôte détruit ni une écoute fermée à réarmer.
    for (int essai = 0; essai < 20; ++essai) {
        auto hote = std::make_unique<hote_d_essai>();
        ASSERT_NE(nullptr, hote->h) << hote->raison;
        // Copied before the thread starts, so the crowd never touches the host while it is being
        // destroyed.
        const int port = hote->port();
        std::atomic<bool> fini{false};
        std::thread foule([&] {
            while (!fini) pair_brut p(port);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto debut = horloge::now();
        // The crowd is still connecting here: fini is set only afterwards, so connections can
        // arrive during the whole shutdown.
        hote.reset();
        // This must stay an EXPECT: an ASSERT would return with foule still joinable, and
        // destroying such a thread ends the program.
        EXPECT_LE(horloge::now() - debut, std::chrono::seconds(2));
        fini = true;
        foule.join();
    }
}

TEST(Liaison, LesSignesDeVieCirculentEtLeSilenceCoupe) {
    hote_d_essai hote;
    pair_brut p(hote.port());
    p.ecrire(message_bonjour(VERSION_PROTOCOLE, hote.code()));
    message m;
    ASSERT_TRUE(p.lire(m));
    ASSERT_EQ(sorte_message::accueil, m.sorte);
    const std::shared_ptr<liaison> l = attendre_invite(*hote.h);
    const auto debut = horloge::now();
    int signes = 0;
    // The peer only reads here. One second beyond three intervals leaves room for the third sign,
    // and a closed connection ends the loop early.
    while (horloge::now() - debut < std::chrono::seconds(SIGNE_DE_VIE_SECONDES * 3 + 1) && p.lire(m)) {
        signes += m.sorte == sorte_message::signe_de_vie ? 1 : 0;
    }
    EXPECT_GE(signes, 3);
    // Le pair n'a rien envoyé depuis son code : l'hôte coupe au bout du silence permis.
    EXPECT_FALSE(recevoir(*l, m));
    const auto duree = horloge::now() - debut;
    // The silence began just before debut, when the code was sent, so the cut may come slightly
    // early by this clock; hence the second of slack.
    EXPECT_GE(duree, std::chrono::seconds(SILENCE_MAX_SECONDES - 1));
    EXPECT_LE(duree, std::chrono::seconds(SILENCE_MAX_SECONDES + 2));
}

TEST(Liaison, LesAdressesDeLaMachineNeMontrentNiBoucleNiLienLocal) {
    for (const std::string& a : adresses_de_la_machine()) {
        // rfind(prefix, 0) looks only at the start and returns 0 exactly when the text begins with
        // the prefix.
        EXPECT_NE(0U, a.rfind("127.", 0)) << a;
        EXPECT_NE(0U, a.rfind("169.254.", 0)) << a;
        EXPECT_NE("[::1]", a);
        // IPv6 link-local is fe80::/10, which runs from fe80 to febf: hence the four prefixes fe8,
        // fe9, fea and feb.
        EXPECT_NE(0U, a.rfind("[fe8", 0)) << a;
        EXPECT_NE(0U, a.rfind("[fe9", 0)) << a;
        EXPECT_NE(0U, a.rfind("[fea", 0)) << a;
        EXPECT_NE(0U, a.rfind("[feb", 0)) << a;
    }
    EXPECT_FALSE(nom_de_la_machine().empty());
}

TEST(Liaison, UnHoteInjoignableEstDitAvecLaRaisonDuSysteme) {
    const port_ferme ferme;
    // The code's value does not matter, as the connection fails before it could be judged.
    const tentative t = joindre("127.0.0.1", ferme.port, "123456");
    EXPECT_EQ(jonction::injoignable, t.resultat);
    EXPECT_FALSE(t.raison.empty());
}

}  // namespace
