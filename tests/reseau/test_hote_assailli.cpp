// Le vrai hôte (l'exécutable lancé avec --heberger) assailli pendant qu'il attend son invité
// puis pendant la partie : faux codes, poignées de main muettes, octets quelconques, longueurs
// au-delà des bornes, messages coupés, un second invité, des centaines de connexions. Il ne
// tombe pas, son joueur ne l'attend pas, et le vrai invité entre et joue en un temps borné.
#include "lancement.h"
#include "pair_brut.h"

#include "reseau/protocole.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using horloge = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

const std::string EFFACER = "\033[H\033[2J";

// Le jeu lancé avec ses trois flux en tubes : l'entrée écrite au fil du test, les sorties lues
// au fil de l'eau.
struct jeu_lance {
    pid_t pid = -1;
    int entree = -1;
    std::mutex verrou;
    std::condition_variable signal;
    std::string sortie;
    std::string erreurs;
    std::thread lecteurs[2];

    jeu_lance(const std::filesystem::path& dossier, const std::vector<std::string>& arguments) {
        std::signal(SIGPIPE, SIG_IGN);
        // Lancé sans intermédiaire qui lui survivrait : tué, il libère ses tubes.
        std::string commande = "exec " + commande_du_jeu();
        for (const std::string& a : arguments) commande += " '" + a + "'";
        int tubes[3][2];
        for (auto& t : tubes) EXPECT_EQ(0, pipe(t));
        pid = fork();
        if (pid == 0) {
            dup2(tubes[0][0], 0);
            dup2(tubes[1][1], 1);
            dup2(tubes[2][1], 2);
            for (auto& t : tubes) {
                close(t[0]);
                close(t[1]);
            }
            if (chdir(dossier.c_str()) == 0) execl("/bin/sh", "sh", "-c", commande.c_str(), nullptr);
            _exit(126);
        }
        close(tubes[0][0]);
        close(tubes[1][1]);
        close(tubes[2][1]);
        entree = tubes[0][1];
        lecteurs[0] = std::thread([this, fd = tubes[1][0]] { lire(fd, sortie); });
        lecteurs[1] = std::thread([this, fd = tubes[2][0]] { lire(fd, erreurs); });
    }
    jeu_lance(const jeu_lance&) = delete;
    jeu_lance& operator=(const jeu_lance&) = delete;
    ~jeu_lance() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        fermer_entree();
        for (std::thread& t : lecteurs) {
            if (t.joinable()) t.join();
        }
    }

    void lire(int fd, std::string& texte) {
        char bloc[4096];
        for (ssize_t n; (n = read(fd, bloc, sizeof bloc)) > 0;) {
            const std::lock_guard<std::mutex> garde(verrou);
            texte.append(bloc, static_cast<std::size_t>(n));
            signal.notify_all();
        }
        close(fd);
    }
    void ecrire(const std::string& texte) const {
        EXPECT_EQ(static_cast<ssize_t>(texte.size()), write(entree, texte.data(), texte.size()));
    }
    void fermer_entree() {
        if (entree >= 0) close(entree);
        entree = -1;
    }
    std::string vu() {
        const std::lock_guard<std::mutex> garde(verrou);
        return sortie;
    }
    // Vrai si motif paraît dans la sortie, après l'octet depuis, avant le délai.
    bool attendre(const std::string& motif, milliseconds delai, std::size_t depuis = 0) {
        std::unique_lock<std::mutex> garde(verrou);
        return signal.wait_for(garde, delai, [&] { return sortie.find(motif, depuis) != std::string::npos; });
    }
    std::size_t combien(const std::string& motif) {
        const std::lock_guard<std::mutex> garde(verrou);
        return compter(motif);
    }
    // Vrai si motif paraît plus de deja fois avant le délai.
    bool attendre_plus(const std::string& motif, std::size_t deja, milliseconds delai) {
        std::unique_lock<std::mutex> garde(verrou);
        return signal.wait_for(garde, delai, [&] { return compter(motif) > deja; });
    }
    std::size_t compter(const std::string& motif) const {
        std::size_t n = 0;
        for (std::size_t i = sortie.find(motif); i != std::string::npos; i = sortie.find(motif, i + 1)) ++n;
        return n;
    }
    // Le statut de sortie ; 128 + le signal s'il a été tué ; -1 s'il ne finit pas à temps.
    int finir(seconds delai) {
        const auto fin = horloge::now() + delai;
        int etat = 0;
        while (waitpid(pid, &etat, WNOHANG) == 0) {
            if (horloge::now() > fin) return -1;
            std::this_thread::sleep_for(milliseconds(20));
        }
        pid = -1;
        for (std::thread& t : lecteurs) t.join();
        return WIFEXITED(etat) ? WEXITSTATUS(etat) : 128 + WTERMSIG(etat);
    }
};

int port_libre() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    (void)bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t taille = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &taille);
    close(fd);
    return ntohs(a.sin_port);
}

std::string autre_code(const std::string& code) { return code == "000000" ? "000001" : "000000"; }

// Une vague d'assaillants sans le code : faux codes, octets quelconques, un écran et une réponse
// au-delà de leur borne, un message coupé puis fermé ; puis des connexions muettes par centaines,
// gardées ouvertes (rendues à l'appelant).
std::vector<std::unique_ptr<pair_brut>> assaillir(int port, const std::string& code, int muets) {
    const std::vector<std::string> hostiles = {
        message_bonjour(VERSION_PROTOCOLE, autre_code(code)),
        message_bonjour(VERSION_PROTOCOLE, "12345"),
        "GET / HTTP/1.1\r\nHost: x\r\n\r\n",
        std::string("\x07\x00\x01\x00\x01", TAILLE_ENTETE),  // un écran de 64 Kio et un octet
        std::string("\x02\x00\x00\x01\x01", TAILLE_ENTETE) + std::string(REPONSE_MAX + 1, 'x'),
        std::string("\x01\xFF\xFF\xFF\xFF", TAILLE_ENTETE),
        message_bonjour(VERSION_PROTOCOLE, code).substr(0, TAILLE_ENTETE + 2),  // coupé, puis fermé
    };
    for (const std::string& octets : hostiles) pair_brut(port).ecrire(octets);
    std::vector<std::unique_ptr<pair_brut>> foule;
    for (int i = 0; i < muets; ++i) foule.push_back(std::make_unique<pair_brut>(port));
    return foule;
}

// Un invité hostile qui a le code : accueilli, il passe l'écran titre, puis répond à la question
// de son pseudonyme par un message malformé (ou coupé, puis il ferme de son côté) ; l'hôte doit
// fermer.
struct invite_hostile {
    const char* nom;
    std::function<std::string(std::uint32_t)> reponse;
    bool fermer_aussitot;
};

// Des vagues l'une après l'autre, jusqu'à sa destruction.
struct assaut_continu {
    std::atomic<bool> fini{false};
    std::thread fil;
    assaut_continu(int port, const std::string& code)
        : fil([this, port, code] {
              while (!fini) {
                  const auto vague = assaillir(port, code, 100);
                  std::this_thread::sleep_for(milliseconds(50));
              }
          }) {}
    assaut_continu(const assaut_continu&) = delete;
    assaut_continu& operator=(const assaut_continu&) = delete;
    ~assaut_continu() {
        fini = true;
        fil.join();
    }
};

TEST(HoteAssailli, IlNeTombePasNAttendPasSonJoueurEtLeVraiInviteJoue) {
    const std::filesystem::path dossier = dossier_neuf();
    std::filesystem::create_directories(dossier / "hote");
    std::filesystem::create_directories(dossier / "invite");
    std::filesystem::create_directories(dossier / "second");
    const int port = port_libre();
    jeu_lance hote(dossier / "hote", {"--heberger", std::to_string(port)});
    hote.ecrire("Alice\n");
    ASSERT_TRUE(hote.attendre("puis le code ", seconds(10))) << hote.vu() << hote.erreurs;
    ASSERT_TRUE(hote.attendre(".\n", seconds(2), hote.vu().find("puis le code "))) << hote.vu();
    const std::string ecran = hote.vu();
    const std::string code = ecran.substr(ecran.find("puis le code ") + 13, CHIFFRES_DU_CODE);
    ASSERT_EQ(std::string::npos, code.find_first_not_of("0123456789")) << ecran;
    ASSERT_NE(std::string::npos, ecran.find("puis le code " + code + ".\n")) << ecran;

    // Avant l'invité : des invités hostiles qui ont le code, chacun coupé sans que l'écran de
    // l'hôte ne bouge, la place rendue au suivant.
    const std::vector<invite_hostile> avec_le_code = {
        {"une réponse au-delà de sa borne",
         [](std::uint32_t n) {
             // L'en-tête annonce le corps entier : un octet de plus que la borne.
             const std::string corps =
                 message_reponse(n, issue::valeur, "").substr(TAILLE_ENTETE) + std::string(REPONSE_MAX + 1 - 5, 'x');
             return std::string("\x02\x00\x00\x01\x01", TAILLE_ENTETE) + corps;
         },
         false},
        {"une réponse coupée au milieu, puis fermée",
         [](std::uint32_t n) { return message_reponse(n, issue::valeur, "Mallory").substr(0, 9); }, true},
        {"des octets quelconques", [](std::uint32_t) { return std::string("\xFF\x00\x1B[2J", 5); }, false},
        {"un pseudonyme de deux mots", [](std::uint32_t n) { return message_reponse(n, issue::valeur, "Mal lory"); },
         false},
    };
    for (const invite_hostile& h : avec_le_code) {
        pair_brut p(port);
        p.ecrire(message_bonjour(VERSION_PROTOCOLE, code));
        message m;
        ASSERT_TRUE(p.lire_sans_signe_de_vie(m)) << h.nom;
        ASSERT_EQ(sorte_message::accueil, m.sorte) << h.nom;
        for (;;) {
            ASSERT_TRUE(p.lire_sans_signe_de_vie(m)) << h.nom;
            if (m.sorte != sorte_message::question) continue;
            const question_lue q = lire_question(m.corps);
            if (q.op == operation::mot) {
                p.ecrire(h.reponse(q.numero));
                break;
            }
            p.ecrire(message_reponse(q.numero, issue::valeur, ""));
        }
        if (h.fermer_aussitot) shutdown(p.fd, SHUT_WR);
        EXPECT_TRUE(p.ferme()) << h.nom;
    }
    EXPECT_EQ(ecran, hote.vu());

    // Une vague sans le code, des centaines de connexions muettes gardées ouvertes : le vrai
    // invité entre quand même, au plus tard quand les muettes sont fermées faute de code.
    const auto debut = horloge::now();
    std::vector<std::unique_ptr<pair_brut>> foule = assaillir(port, code, 300);
    jeu_lance invite(dossier / "invite", {"--rejoindre", "127.0.0.1:" + std::to_string(port)});
    invite.ecrire(code + "\nBob\n" + "4 1\n4 2\n" + "5 1\n5 2\n5 3\n" + "6 1\n6 2\n6 3\n6 4\n" + "8 8\n");
    ASSERT_TRUE(invite.attendre("Pseudo du second joueur", seconds(CODE_ATTENDU_SECONDES + 5)))
        << invite.vu() << invite.erreurs;
    const auto entree = horloge::now() - debut;
    EXPECT_LE(entree, seconds(CODE_ATTENDU_SECONDES + 3));
    foule.clear();
    EXPECT_EQ(ecran, hote.vu().substr(0, ecran.size()));

    // Pendant la partie, des vagues sans fin et un second vrai invité : le joueur de l'hôte voit
    // chacun de ses écrans aussitôt sa réponse donnée.
    const assaut_continu assaut(port, code);
    auto second = std::async(std::launch::async, [&] {
        return lancer_jeu(dossier / "second", code + "\n", branchement::tubes,
                          {"--rejoindre", "127.0.0.1:" + std::to_string(port)});
    });
    ASSERT_TRUE(hote.attendre("(entrez 1)", seconds(5))) << hote.vu();
    hote.ecrire("0\n");
    ASSERT_TRUE(hote.attendre("Entrez x (entre 1 et 8) :", seconds(5))) << hote.vu();
    // Chaque case donnée redessine la grille, après un effacement.
    for (const char* cases : {"1 1", "1 2", "2 1", "2 2", "2 3", "3 1", "3 2", "3 3", "3 4"}) {
        const std::size_t avant = hote.combien(EFFACER);
        hote.ecrire(std::string(cases) + "\n");
        EXPECT_TRUE(hote.attendre_plus(EFFACER, avant, seconds(2))) << cases << "\n" << hote.vu();
    }
    hote.ecrire("5 5\n99 1\n");
    const resultat r2 = second.get();
    EXPECT_EQ(1, r2.code);
    EXPECT_EQ("bataille-navale: cette partie a déjà son second joueur\n", r2.erreurs);
    EXPECT_EQ(0, invite.finir(seconds(30))) << invite.vu() << invite.erreurs;
    EXPECT_EQ(0, hote.finir(seconds(10))) << hote.vu() << hote.erreurs;
    EXPECT_TRUE(finit_par_l_arret(hote.sortie));
    EXPECT_TRUE(finit_par_l_arret(invite.sortie));
    EXPECT_NE(std::string::npos, hote.sortie.find("\n        Bob a tiré en 8 8 : Dans l'eau !!\n")) << hote.sortie;
    EXPECT_EQ("", hote.erreurs);
    EXPECT_EQ("", invite.erreurs);
}

}  // namespace
