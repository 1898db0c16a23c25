// La console du second joueur vue de l'hôte, face à un invité fait de la vraie liaison : ce
// qui part, les questions numérotées, les réponses refusées, le retour après une coupure.
#include "reseau/hote.h"

#include "reseau/liaison.h"

#include <gtest/gtest.h>

#include <future>
#include <sstream>
#include <string>

namespace {

const std::string COUPEE =
    "        La liaison avec Bea est coup\xC3\xA9" "e : en attente de son retour (m\xC3\xAAme commande, m\xC3\xAAme code).\n";

struct partie_hebergee : ::testing::Test {
    std::string raison;
    std::unique_ptr<hote_reseau, void (*)(hote_reseau*)> h = ouvrir_hote(0, raison);
    std::istringstream entree;
    std::ostringstream sortie, erreurs;
    console ici{entree, sortie, erreurs};
    std::unique_ptr<invite_distant> invite;

    void SetUp() override {
        ASSERT_NE(nullptr, h) << raison;
        invite = std::make_unique<invite_distant>(*h, ici);
    }
    console& la_sienne() { return invite->console_du_joueur(); }

    // Un invité qui donne le code ; sa liaison.
    std::shared_ptr<liaison> rejoindre() {
        tentative t = joindre("127.0.0.1", port_d_ecoute(*h), code_de_la_partie(*h));
        EXPECT_EQ(jonction::acceptee, t.resultat);
        return t.lien;
    }
    // Le prochain message qu'il reçoit.
    static message recu(liaison& l) {
        message m;
        EXPECT_TRUE(recevoir(l, m));
        return m;
    }
};

// Le premier invité accueilli, son pseudonyme gardé : la partie peut commencer.
std::shared_ptr<liaison> accueillir_bea(partie_hebergee& p) {
    auto accueil = std::async(std::launch::async, [&] { p.invite->accueillir(); });
    std::shared_ptr<liaison> l = p.rejoindre();
    accueil.get();
    EXPECT_TRUE(p.invite->garder("Bea"));
    return l;
}

TEST_F(partie_hebergee, UneReponseDUneAutreQuestionEstJeteeUneReponseMalformeeCoupeEtLInviteRetrouveSonEcran) {
    std::shared_ptr<liaison> bea = accueillir_bea(*this);
    ecrire(la_sienne(), "avant\n");
    effacer_ecran(la_sienne());
    ecrire(la_sienne(), "Tir JOUEUR Bea\n");
    int x = 0;
    auto lu = std::async(std::launch::async, [&] { return lire_entier(la_sienne(), x); });

    EXPECT_EQ(sorte_message::ecrire, recu(*bea).sorte);
    EXPECT_EQ(sorte_message::effacer, recu(*bea).sorte);
    EXPECT_EQ("Tir JOUEUR Bea\n", recu(*bea).corps);
    const message q = recu(*bea);
    ASSERT_EQ(sorte_message::question, q.sorte);
    const question_lue question = lire_question(q.corps);
    EXPECT_EQ(operation::entier, question.op);
    // Une réponse d'un autre numéro n'est pas prise ; un mot pour un nombre coupe la liaison.
    envoyer(*bea, message_reponse_entier(question.numero - 1, issue::valeur, 3));
    envoyer(*bea, message_reponse(question.numero, issue::valeur, "abc"));
    message m;
    while (recevoir(*bea, m)) {
    }

    // L'hôte le dit, puis rend au nouvel invité son écran depuis le dernier effacement, et la
    // même question.
    std::shared_ptr<liaison> retour = rejoindre();
    EXPECT_EQ(sorte_message::effacer, recu(*retour).sorte);
    EXPECT_EQ("Tir JOUEUR Bea\n", recu(*retour).corps);
    const message encore = recu(*retour);
    ASSERT_EQ(sorte_message::question, encore.sorte);
    EXPECT_EQ(question.numero, lire_question(encore.corps).numero);
    envoyer(*retour, message_reponse_entier(question.numero, issue::valeur, 7));
    ASSERT_EQ(lecture::valeur, lu.get());
    EXPECT_EQ(7, x);
    EXPECT_EQ(COUPEE, sortie.str().substr(sortie.str().size() - COUPEE.size()));
}

TEST_F(partie_hebergee, CoupeeAvantSonPseudonymeUnAutreInvitePrendSaPlaceSansQueLHoteLeDise) {
    auto accueil = std::async(std::launch::async, [&] { invite->accueillir(); });
    std::shared_ptr<liaison> premier = rejoindre();
    accueil.get();
    const std::string avant = sortie.str();
    char pseudo[TAILLE_PSEUDO] = {};
    auto lu = std::async(std::launch::async, [&] { return lire_mot(la_sienne(), pseudo); });
    EXPECT_EQ(sorte_message::question, recu(*premier).sorte);
    couper(*premier);
    EXPECT_EQ(lecture::fin, lu.get());
    auto garde = std::async(std::launch::async, [&] { return invite->garder(pseudo); });
    std::shared_ptr<liaison> second = rejoindre();
    EXPECT_FALSE(garde.get());
    EXPECT_EQ(avant, sortie.str());
    // Le suivant donne un pseudonyme trop long : malformé, coupé, et c'est encore à refaire.
    auto encore = std::async(std::launch::async, [&] { return lire_mot(la_sienne(), pseudo); });
    const message q = recu(*second);
    envoyer(*second, message_reponse(lire_question(q.corps).numero, issue::valeur, std::string(21, 'a')));
    EXPECT_EQ(lecture::fin, encore.get());
}

TEST_F(partie_hebergee, UnArretDeLInviteArreteLaPartieALaQuestionEnCours) {
    std::shared_ptr<liaison> bea = accueillir_bea(*this);
    auto pause = std::async(std::launch::async, [&] { pause_console(la_sienne()); });
    EXPECT_EQ(sorte_message::question, recu(*bea).sorte);
    envoyer(*bea, composer_message(sorte_message::arret));
    EXPECT_THROW(pause.get(), arret_de_l_invite);
}

}  // namespace

namespace {

// Des réponses que personne n'a demandées, pendant que l'hôte joue : la file de ce qui
// attend le jeu ne grandit pas sans fin, la liaison est coupée, et l'invité qui revient joue.
TEST_F(partie_hebergee, UnInviteQuiEnvoieSansFinEstCoupeSansQueLaFileNeGrandisse) {
    std::shared_ptr<liaison> bea = accueillir_bea(*this);
    const std::string reponse = message_reponse(0, issue::valeur, std::string(200, 'a'));
    std::string salve;
    for (int i = 0; i < 1000; ++i) salve += reponse;
    for (int i = 0; i < 20; ++i) envoyer(*bea, salve);
    message m;
    while (recevoir(*bea, m)) {
    }
    int x = 0;
    auto lu = std::async(std::launch::async, [&] { return lire_entier(la_sienne(), x); });
    std::shared_ptr<liaison> retour = rejoindre();
    for (m = recu(*retour); m.sorte != sorte_message::question; m = recu(*retour)) {
    }
    envoyer(*retour, message_reponse_entier(lire_question(m.corps).numero, issue::valeur, 4));
    ASSERT_EQ(lecture::valeur, lu.get());
    EXPECT_EQ(4, x);
}

}  // namespace

namespace {

// Un écran plus grand qu'un message est coupé entre deux caractères, jamais dans un « é ».
TEST_F(partie_hebergee, UnLongEcranPartEnMessagesCoupesEntreDeuxCaracteres) {
    std::shared_ptr<liaison> bea = accueillir_bea(*this);
    const std::string avant(ECRAN_MAX - 1, 'a');
    ecrire(la_sienne(), avant + "\xC3\xA9" "b");
    auto pause = std::async(std::launch::async, [&] { pause_console(la_sienne()); });
    EXPECT_EQ(avant, recu(*bea).corps);
    EXPECT_EQ("\xC3\xA9" "b", recu(*bea).corps);
    const message q = recu(*bea);
    ASSERT_EQ(sorte_message::question, q.sorte);
    envoyer(*bea, message_reponse(lire_question(q.corps).numero, issue::valeur, ""));
    pause.get();
}

}  // namespace
