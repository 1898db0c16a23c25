// L'invité, l'exécutable lancé avec --rejoindre, face à un hôte simulé sur la boucle locale :
// ce qu'il écrit sur son terminal, ce qu'il répond, ses messages d'erreur et ses statuts.
#include "lancement.h"
#include "pair_brut.h"

#include "reseau/protocole.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr const char* CODE = "314159";
const std::string EFFACER = "\033[H\033[2J";
const std::string PAUSE = "Appuyez sur une touche pour continuer...\n";
const std::string STOPPEE = "\n        PARTIE STOPPEE\n";

// L'hôte simulé : il répond au code comme l'hôte, puis suit son script avec l'invité accueilli.
struct hote_simule {
    ecoute_brute ecoute;
    std::thread fil;
    std::string journal;  // ce qu'il a reçu, lisible

    explicit hote_simule(std::function<void(pair_brut&, std::string&)> script) {
        fil = std::thread([this, script] {
            for (;;) {
                const int fd = ecoute.accepter(20);
                if (fd < 0) return;
                pair_brut p(fd, cote::hote);
                message m;
                if (!p.lire(m) || m.sorte != sorte_message::bonjour) continue;
                if (m.corps.substr(1) != CODE) {
                    p.ecrire(composer_message(sorte_message::code_refuse));
                    continue;
                }
                script(p, journal);
                return;
            }
        });
    }
    hote_simule(const hote_simule&) = delete;
    hote_simule& operator=(const hote_simule&) = delete;
    ~hote_simule() { fil.join(); }
    std::string adresse() const { return "127.0.0.1:" + std::to_string(ecoute.port); }
};

// Pose une question et range la réponse lue dans le journal.
void demander(pair_brut& p, std::string& journal, std::uint32_t numero, operation op) {
    p.ecrire(message_question(numero, op));
    message m;
    if (!p.lire_sans_signe_de_vie(m) || m.sorte != sorte_message::reponse) {
        journal += "[pas de réponse]";
        return;
    }
    const reponse_lue r = lire_reponse(m.corps);
    journal += "[" + std::to_string(r.numero) + ":" + std::to_string(static_cast<int>(r.resultat)) + ":";
    std::int32_t entier = 0;
    if (op == operation::entier && valeur_entiere(r.valeur, entier)) {
        journal += std::to_string(entier);
    } else {
        journal += std::string(r.valeur);
    }
    journal += "]";
}

resultat rejoindre(const hote_simule& h, const std::string& entree) {
    return lancer_jeu(dossier_neuf(), entree, branchement::fichiers, {"--rejoindre", h.adresse()});
}

TEST(Invite, UnePartieVueDeLInviteSeulCeQueLeTerminalMontrePasse) {
    resultat r;
    std::string journal;
    {
        hote_simule h([](pair_brut& p, std::string& j) {
            p.ecrire(composer_message(sorte_message::accueil));
            p.ecrire(composer_message(sorte_message::effacer));
            p.ecrire(composer_message(sorte_message::ecrire, "\n\n            Pseudo du second joueur :   "));
            demander(p, j, 1, operation::mot);
            // Un hôte hostile : séquences d'échappement, contrôles C1, UTF-8 invalide.
            p.ecrire(composer_message(sorte_message::ecrire, "\033]0;titre\007\033[31mrouge\xC2\x9B\x7F\xC3\tTouché\r\n"));
            demander(p, j, 2, operation::entier);
            demander(p, j, 3, operation::entier);
            demander(p, j, 4, operation::pause);
            demander(p, j, 5, operation::touche);
            // Un écran à la borne, tout en échappements.
            p.ecrire(composer_message(sorte_message::ecrire, std::string(ECRAN_MAX, '\033')));
            p.ecrire(composer_message(sorte_message::arret));
        });
        // Tapé dans l'encodage de la cible, le pseudonyme arrive en UTF-8 chez l'hôte.
        r = rejoindre(h, entree_sur_la_cible("111111\n" + std::string(CODE) + "\nZoé et le reste\n5 abc\n"));
        journal = h.journal;
    }
    EXPECT_EQ(0, r.code);
    EXPECT_EQ("", r.erreurs);
    EXPECT_TRUE(memes_octets(sortie_sur_la_cible("Code de la partie : Code refusé.\nCode de la partie : " + EFFACER +
                                                 "\n\n            Pseudo du second joueur :   "
                                                 "?]0;titre??[31mrouge????\tTouché?\n" +
                                                 PAUSE + std::string(ECRAN_MAX, '?') + STOPPEE),
                             r.sortie));
    // Un mot (le reste de la ligne attend), « et » qui n'est pas un nombre (la ligne jetée),
    // puis 5, la pause, la touche.
    EXPECT_EQ("[1:1:Zoé][2:2:][3:1:5][4:1:][5:1:]", journal);
}

TEST(Invite, LaFinDeSonEntreeEstDiteALHoteQuiArreteLaPartie) {
    resultat r;
    std::string journal;
    {
        hote_simule h([](pair_brut& p, std::string& j) {
            p.ecrire(composer_message(sorte_message::accueil));
            demander(p, j, 7, operation::entier);
            p.ecrire(composer_message(sorte_message::arret));
        });
        r = rejoindre(h, std::string(CODE) + "\n");
        journal = h.journal;
    }
    EXPECT_EQ(0, r.code);
    EXPECT_EQ("[7:3:]", journal);
    EXPECT_TRUE(memes_octets(sortie_sur_la_cible("Code de la partie : " + STOPPEE), r.sortie));
}

struct cas_d_echec {
    const char* nom;
    std::function<void(pair_brut&, std::string&)> script;
    std::string erreurs;
    // Après la demande du code : rien d'un message refusé n'est montré. Sans objet quand l'hôte
    // disparaît : ce qu'il a envoyé juste avant peut ne pas l'être.
    const char* sortie;
};

// Après un message qui doit couper : l'arrêt, que seul un invité qui ne l'a pas refusé montrerait,
// puis la connexion ouverte jusqu'à ce que l'invité la ferme.
void attendre_sa_fin(pair_brut& p) {
    p.ecrire(composer_message(sorte_message::arret));
    message m;
    while (p.lire(m)) {
    }
}

const std::string ECRAN_LONG(ECRAN_MAX, 'a');
const std::string ECRAN_LONG_HUIT_FOIS = [] {
    std::string huit;
    for (int i = 0; i < 8; ++i) huit += ECRAN_LONG;
    return huit;
}();

TEST(Invite, CeQuiEmpecheDeJouerEstDitSurLaSortieDErreurAvecLeStatut1) {
    const std::vector<cas_d_echec> cas = {
        {"la partie a déjà son second joueur",
         [](pair_brut& p, std::string&) { p.ecrire(composer_message(sorte_message::complet)); },
         "bataille-navale: cette partie a déjà son second joueur\n", ""},
        {"une autre version",
         [](pair_brut& p, std::string&) { p.ecrire(composer_message(sorte_message::version, "\x09")); },
         "bataille-navale: l'hôte joue une autre version du jeu à deux machines (la sienne : 9) ; prenez la "
         "même version des deux côtés\n", ""},
        // Ce qui est arrivé avant la coupure est montré avant elle, même un long écran.
        {"l'hôte disparaît",
         [](pair_brut& p, std::string&) {
             p.ecrire(composer_message(sorte_message::accueil));
             for (int i = 0; i < 8; ++i) p.ecrire(composer_message(sorte_message::ecrire, ECRAN_LONG));
         },
         "bataille-navale: la liaison avec l'hôte est coupée\n", ECRAN_LONG_HUIT_FOIS.c_str()},
        {"un écran au-delà de la borne",
         [](pair_brut& p, std::string&) {
             p.ecrire(composer_message(sorte_message::accueil));
             p.ecrire(composer_message(sorte_message::ecrire, std::string(ECRAN_MAX + 1, 'x')));
             attendre_sa_fin(p);
         },
         "bataille-navale: la liaison avec l'hôte est coupée\n", ""},
        {"une question inconnue",
         [](pair_brut& p, std::string&) {
             p.ecrire(composer_message(sorte_message::accueil));
             p.ecrire(composer_message(sorte_message::question, std::string("\0\0\0\1\7", 5)));
             attendre_sa_fin(p);
         },
         "bataille-navale: la liaison avec l'hôte est coupée\n", ""},
    };
    for (const cas_d_echec& c : cas) {
        resultat r;
        {
            hote_simule h(c.script);
            r = rejoindre(h, std::string(CODE) + "\n");
        }
        EXPECT_EQ(1, r.code) << c.nom;
        EXPECT_EQ(erreurs_sur_la_cible(c.erreurs), r.erreurs) << c.nom;
        EXPECT_EQ(std::string::npos, r.sortie.find("STOPPEE")) << c.nom;
        if (c.sortie != nullptr) {
            EXPECT_EQ(sortie_sur_la_cible(std::string("Code de la partie : ") + c.sortie), r.sortie) << c.nom;
        }
    }
}

TEST(Invite, UnHoteMuetEstTenuPourPartiApresLeSilencePermis) {
    resultat r;
    const auto debut = std::chrono::steady_clock::now();
    {
        hote_simule h([](pair_brut& p, std::string&) {
            p.ecrire(composer_message(sorte_message::accueil));
            // Ni écran ni signe de vie : la connexion reste ouverte, muette.
            message m;
            p.delai(SILENCE_MAX_SECONDES + 5);
            while (p.lire(m)) {
            }
        });
        r = rejoindre(h, std::string(CODE) + "\n");
    }
    const auto duree = std::chrono::steady_clock::now() - debut;
    EXPECT_EQ(1, r.code);
    EXPECT_EQ(erreurs_sur_la_cible("bataille-navale: la liaison avec l'hôte est coupée\n"), r.erreurs);
    EXPECT_GE(duree, std::chrono::seconds(SILENCE_MAX_SECONDES - 1));
    EXPECT_LE(duree, std::chrono::seconds(SILENCE_MAX_SECONDES + 3));
}

TEST(Invite, UnHoteInjoignableEstNommeAvecLaRaisonDuSysteme) {
    const port_ferme ferme;
    const int port = ferme.port;
    const resultat r =
        lancer_jeu(dossier_neuf(), "123456\n", branchement::fichiers, {"--rejoindre", "127.0.0.1:" + std::to_string(port)});
    EXPECT_EQ(1, r.code);
    EXPECT_EQ(0U, r.erreurs.rfind("bataille-navale: impossible de joindre 127.0.0.1:" + std::to_string(port) + " : ", 0))
        << r.erreurs;
    EXPECT_EQ(sortie_sur_la_cible("Code de la partie : "), r.sortie);
}

}  // namespace
