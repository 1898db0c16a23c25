// Le jeu à deux machines joué pour de vrai : l'exécutable lancé deux fois sur la boucle locale,
// l'hôte et l'invité chacun dans son dossier, leurs entrées par tubes. Ce que chaque machine
// montre est tiré de la même partie jouée à un seul clavier : la part de son joueur, plus les
// lignes du jeu à deux machines (comment rejoindre, l'attente, le tir de l'autre).
#include "attendus.h"
#include "jeu_en_cours.h"
#include "lancement.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using attendu::EFFACER;
using attendu::PAUSE;

const std::string CODE_DE_LA_PARTIE = "Code de la partie : ";
// Bien au-delà d'une partie, bien en deçà du délai de CTest : un jeu bloqué fait échouer le test.
constexpr auto DELAI = 15s;

// Une réponse d'un des deux joueurs, dans l'ordre où la partie la demande.
enum class joueur { j1, j2 };
struct reponse {
    joueur qui;
    std::string texte;   // une ou plusieurs lignes, chacune finie par « \n »
    bool tir = false;    // la case d'un tir, que l'autre machine verra en « X Y »
};

reponse tir(joueur qui, const std::string& case_visee) { return {qui, case_visee + "\n", true}; }

using partie = std::vector<reponse>;

const std::string FLOTTE_J1 = "1 1\n1 2\n2 1\n2 2\n2 3\n3 1\n3 2\n3 3\n3 4\n";
const std::string FLOTTE_J2 = "4 1\n4 2\n5 1\n5 2\n5 3\n6 1\n6 2\n6 3\n6 4\n";

// Le début d'une partie neuve : les pseudonymes, le choix, les deux flottes.
partie debut() {
    return {{joueur::j1, "Ana\n"}, {joueur::j2, "Bea\n"}, {joueur::j1, "0\n"},
            {joueur::j1, FLOTTE_J1}, {joueur::j2, FLOTTE_J2}};
}

partie plus(partie p, const partie& suite) {
    p.insert(p.end(), suite.begin(), suite.end());
    return p;
}

// Ana touche le Porte-avions (100), le Croiseur (110), le Torpilleur (111 : victoire) ; Bea
// tire dans l'eau, touche, tire dans l'eau ; puis Ana arrête la partie.
const partie ECHANGES = {tir(joueur::j1, "6 1"), tir(joueur::j2, "8 8"), tir(joueur::j1, "5 1"),
                         tir(joueur::j2, "1 1"), tir(joueur::j1, "4 1"), tir(joueur::j2, "8 7"),
                         tir(joueur::j1, "99 1")};
const partie PARTIE_COURTE = plus(debut(), ECHANGES);

std::string entree_de(const partie& p, joueur qui) {
    std::string texte;
    for (const reponse& r : p) {
        if (r.qui == qui) texte += r.texte;
    }
    return texte;
}

// À un seul clavier : la question du mode d'abord (partie à deux), puis toutes les réponses.
std::string entree_a_un_clavier(const partie& p) {
    std::string texte = "0\n";
    for (const reponse& r : p) texte += r.texte;
    return texte;
}

std::string pseudo_de(const partie& p, joueur qui) {
    for (const reponse& r : p) {
        if (r.qui == qui) return r.texte.substr(0, r.texte.find('\n'));
    }
    return {};
}

bool commence_par(const std::string& texte, std::size_t i, const std::string& motif) {
    return texte.compare(i, motif.size(), motif) == 0;
}

struct deux_ecrans {
    std::string hote;
    std::string invite;
};

// La partie à un seul clavier partagée entre les deux machines. Chaque passage de la partie
// va à la console de son joueur, ou aux deux (le titre, les règles, un bandeau de victoire,
// l'arrêt) ; s'y ajoutent, chez l'hôte, les lignes pour le rejoindre après son pseudonyme, et
// chez chacun, quand l'autre se met à placer sa flotte ou à tirer, « En attente de NOM » (pas
// redit si ce tir est refusé puis redemandé), puis le tir de l'autre dès qu'il est joué. Une reprise montre à chacun sa flotte, ses tirs et les
// scores, dans cet ordre : hôte, invité.
deux_ecrans partager(const std::string& u, const partie& p, const std::string& jonction) {
    enum class a { aux_deux, j1, j2, personne };
    const std::string pseudo[2] = {pseudo_de(p, joueur::j1), pseudo_de(p, joueur::j2)};
    std::vector<std::string> tirs[2];
    for (const reponse& r : p) {
        if (r.tir) tirs[r.qui == joueur::j1 ? 0 : 1].push_back(r.texte.substr(0, r.texte.size() - 1));
    }
    std::size_t tirs_vus[2] = {0, 0};
    deux_ecrans e;
    std::string* ecran[2] = {&e.hote, &e.invite};
    a courant = a::aux_deux;
    bool attente_dite[2] = {false, false};
    bool pseudos_connus = false;
    int etape_de_reprise = 0;

    const auto montrer = [&](a qui, const std::string& texte) {
        if (qui == a::aux_deux || qui == a::j1) e.hote += texte;
        if (qui == a::aux_deux || qui == a::j2) e.invite += texte;
    };
    // Le joueur à qui va la suite ; s'il se met à placer ou à tirer, l'autre attend et le dit.
    const auto a_lui = [&](int j, bool place_ou_tire = false) {
        courant = j == 0 ? a::j1 : a::j2;
        if (!pseudos_connus) return;
        if (place_ou_tire && !attente_dite[1 - j]) {
            *ecran[1 - j] += attendu::attente(pseudo[j]);
            attente_dite[1 - j] = true;
        }
        attente_dite[j] = false;
    };
    const auto joueur_courant = [&] { return courant == a::j1 ? 0 : 1; };

    for (std::size_t i = 0; i < u.size();) {
        std::string repere;  // le texte reconnu, montré à qui il revient
        if (commence_par(u, i, attendu::HAUT_DU_BANDEAU)) {
            // Un bandeau (le titre, une victoire) pour les deux ; la suite reste à qui l'avait.
            const std::size_t fin = u.find(attendu::BAS_DU_BANDEAU, i) + attendu::BAS_DU_BANDEAU.size();
            montrer(a::aux_deux, u.substr(i, fin - i));
            i = fin;
            continue;
        }
        if (commence_par(u, i, attendu::QUESTION_MODE)) {
            courant = a::personne;
            repere = attendu::QUESTION_MODE;
        } else if (commence_par(u, i, attendu::PSEUDO_J1)) {
            a_lui(0);
            montrer(courant, attendu::PSEUDO_J1 + jonction);
            i += attendu::PSEUDO_J1.size();
            continue;
        } else if (commence_par(u, i, attendu::PSEUDO_J2)) {
            a_lui(1);
            pseudos_connus = true;
            repere = attendu::PSEUDO_J2;
        } else if (commence_par(u, i, EFFACER + attendu::QUESTION_PARTIE)) {
            a_lui(0);
            repere = EFFACER + attendu::QUESTION_PARTIE;
        } else if (commence_par(u, i, EFFACER + attendu::REGLES)) {
            courant = a::aux_deux;
            repere = EFFACER + attendu::REGLES;
        } else if (commence_par(u, i, EFFACER + EFFACER + EFFACER)) {
            // Les trois effacements qui finissent un échange : chez l'hôte.
            a_lui(0);
            repere = EFFACER + EFFACER + EFFACER;
        } else if (commence_par(u, i, attendu::TOUCHE) || commence_par(u, i, attendu::EAU)) {
            const int j = joueur_courant();
            const bool touche = commence_par(u, i, attendu::TOUCHE);
            const std::size_t k = tirs_vus[j]++;
            *ecran[1 - j] += attendu::tir_adverse(pseudo[j], k < tirs[j].size() ? tirs[j][k] : "?", touche);
            repere = touche ? attendu::TOUCHE : attendu::EAU;
        } else if (commence_par(u, i, attendu::STOPPEE)) {
            courant = a::aux_deux;
            repere = attendu::STOPPEE;
        } else if (etape_de_reprise == 1 && commence_par(u, i, PAUSE + EFFACER + attendu::ENTETE_GRILLE)) {
            // La flotte de l'invité finie : les tirs de l'hôte.
            montrer(courant, PAUSE + EFFACER);
            i += (PAUSE + EFFACER).size();
            a_lui(0);
            etape_de_reprise = 2;
            continue;
        } else if (etape_de_reprise == 2 && commence_par(u, i, PAUSE + attendu::ENTETE_GRILLE)) {
            montrer(courant, PAUSE);
            i += PAUSE.size();
            a_lui(1);
            etape_de_reprise = 3;
            continue;
        } else if (etape_de_reprise == 3 && commence_par(u, i, PAUSE) && i + PAUSE.size() < u.size() &&
                   std::isdigit(static_cast<unsigned char>(u[i + PAUSE.size()])) != 0) {
            // À un seul clavier, les scores sont montrés une fois ; chaque machine les montre.
            montrer(courant, PAUSE);
            i += PAUSE.size();
            const std::size_t fin = u.find('\n', u.find('\n', i) + 1) + 1;
            const std::string scores = u.substr(i, fin - i) + PAUSE;
            a_lui(0);
            montrer(courant, scores);
            a_lui(1);
            montrer(courant, scores);
            i = fin + PAUSE.size();
            etape_de_reprise = 4;
            continue;
        } else {
            for (int j = 0; j < 2 && repere.empty(); ++j) {
                if (commence_par(u, i, attendu::a_toi_de_jouer(pseudo[j]))) {
                    a_lui(j, true);
                    repere = attendu::a_toi_de_jouer(pseudo[j]);
                } else if (commence_par(u, i, EFFACER + attendu::tir_joueur(pseudo[j]))) {
                    a_lui(j, true);
                    repere = EFFACER + attendu::tir_joueur(pseudo[j]);
                } else if (commence_par(u, i, attendu::grille_de(pseudo[j]))) {
                    a_lui(j);
                    if (j == 1) etape_de_reprise = 1;
                    repere = attendu::grille_de(pseudo[j]);
                }
            }
        }
        if (repere.empty()) repere = u.substr(i, 1);
        montrer(courant, repere);
        i += repere.size();
    }
    e.invite = CODE_DE_LA_PARTIE + e.invite;
    return e;
}

// Les lignes de l'hôte qui disent comment le rejoindre : une commande par adresse de la machine
// (ni boucle locale, ni lien local), au port de la partie, puis le code. Rend le bloc et le code.
::testing::AssertionResult jonction_de(const std::string& sortie, int port, std::string& bloc, std::string& code) {
    const std::string tete = "        En attente du second joueur. Sur son ordinateur, il tape :\n";
    const std::string commande = "            bataille-navale --rejoindre ";
    const std::string puis = "        puis le code ";
    const std::size_t debut = sortie.find(tete);
    if (debut == std::string::npos) return ::testing::AssertionFailure() << "pas de lignes pour rejoindre";
    std::size_t i = debut + tete.size();
    int adresses = 0;
    for (; commence_par(sortie, i, commande); ++adresses) {
        const std::size_t fin = sortie.find('\n', i);
        const std::string l = sortie.substr(i, fin - i);
        i = fin == std::string::npos ? sortie.size() : fin + 1;
        const std::string machine = l.substr(commande.size(), l.rfind(':') - commande.size());
        const bool v6 = machine.size() > 2 && machine.front() == '[' && machine.back() == ']';
        const std::string permis =
            v6 ? "[]0123456789abcdef:." : "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-";
        if (machine.empty() || machine.find_first_not_of(permis) != std::string::npos ||
            l.substr(l.rfind(':') + 1) != std::to_string(port)) {
            return ::testing::AssertionFailure() << "ligne mal formée : " << l;
        }
        for (const char* exclue : {"127.", "169.254.", "[::1]", "[fe8", "[fe9", "[fea", "[feb"}) {
            if (machine.rfind(exclue, 0) == 0) return ::testing::AssertionFailure() << "adresse exclue : " << l;
        }
    }
    if (adresses > 0 && commence_par(sortie, i, puis)) code = sortie.substr(i + puis.size(), 6);
    if (code.size() != 6 || code.find_first_not_of("0123456789") != std::string::npos ||
        !commence_par(sortie, i + puis.size() + 6, ".\n")) {
        return ::testing::AssertionFailure() << "lignes pour rejoindre mal formées : " << sortie.substr(debut);
    }
    bloc = sortie.substr(debut, i + puis.size() + 8 - debut);
    return ::testing::AssertionSuccess();
}

// Un port libre sur les deux familles, demandé au système.
int port_libre() {
    for (;;) {
        const int v4 = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        socklen_t taille = sizeof a;
        if (bind(v4, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            getsockname(v4, reinterpret_cast<sockaddr*>(&a), &taille) != 0) {
            close(v4);
            continue;
        }
        const int v6 = socket(AF_INET6, SOCK_STREAM, 0);
        sockaddr_in6 a6{};
        a6.sin6_family = AF_INET6;
        a6.sin6_port = a.sin_port;
        const int seul_v6 = 1;
        setsockopt(v6, IPPROTO_IPV6, IPV6_V6ONLY, &seul_v6, sizeof seul_v6);
        const bool libre = bind(v6, reinterpret_cast<sockaddr*>(&a6), sizeof a6) == 0;
        close(v6);
        close(v4);
        if (libre) return ntohs(a.sin_port);
    }
}

std::map<std::string, std::string> fichiers_de(const fs::path& dossier) {
    std::map<std::string, std::string> contenus;
    for (const fs::directory_entry& f : fs::directory_iterator(dossier)) {
        contenus[f.path().filename().string()] = lire_fichier(f.path());
    }
    return contenus;
}

// Un dossier neuf pour chaque machine et pour la partie à un seul clavier.
struct trois_dossiers {
    fs::path base = dossier_neuf().parent_path();
    fs::path hote = creer(base / "hote");
    fs::path invite = creer(base / "invite");
    fs::path un_clavier = creer(base / "un_clavier");
    static fs::path creer(const fs::path& d) {
        fs::create_directories(d);
        return d;
    }
};

struct fin_de_jeu {
    std::optional<int> statut;
    std::string sortie;
    std::string erreurs;
};

fin_de_jeu finir(jeu_en_cours& jeu) {
    fin_de_jeu f;
    f.statut = jeu.attendre_fin(DELAI);
    f.sortie = jeu.sortie();
    f.erreurs = jeu.erreurs();
    return f;
}

std::string a_un_clavier(const fs::path& dossier, const partie& p) {
    jeu_en_cours jeu(dossier, {});
    jeu.ecrire(entree_a_un_clavier(p));
    jeu.fermer_entree();
    const fin_de_jeu f = finir(jeu);
    EXPECT_EQ(0, f.statut) << "à un seul clavier";
    return f.sortie;
}

// L'hôte lancé sur un port libre ; ses réponses données d'un coup (l'entrée reste ouverte si
// le test veut le tuer avant la fin).
struct hote_lance {
    int port = 0;
    std::unique_ptr<jeu_en_cours> jeu;
    std::string code;
    std::string jonction;
    hote_lance(const fs::path& dossier, const std::string& entree, bool fermer = true) {
        // Un port libre à l'instant peut être pris par un essai voisin avant que l'hôte ne l'ouvre.
        for (int essai = 0; essai < 5; ++essai) {
            port = port_libre();
            jeu = std::make_unique<jeu_en_cours>(dossier, std::vector<std::string>{"--heberger", std::to_string(port)});
            jeu->ecrire(entree);
            if (fermer) jeu->fermer_entree();
            if (jeu->attendre_sortie([](const std::string& s) { return !s.empty(); }, DELAI)) return;
            jeu->attendre_fin(DELAI);
            if (jeu->erreurs().find("impossible d'ouvrir le port") == std::string::npos) return;
        }
    }
    // Attend ses lignes pour le rejoindre et les vérifie.
    ::testing::AssertionResult attendre_la_jonction() {
        jeu->attendre_texte("        puis le code ", 10s);
        jeu->attendre_sortie([](const std::string& s) { return attendu::finit_par(s, ".\n"); }, 10s);
        return jonction_de(jeu->sortie(), port, jonction, code);
    }
};

struct invite_lance {
    jeu_en_cours jeu;
    invite_lance(const fs::path& dossier, const hote_lance& h, const std::string& entree, bool fermer = true,
                 const std::string& machine = "127.0.0.1")
        : jeu(dossier, {"--rejoindre", machine + ":" + std::to_string(h.port)}) {
        jeu.ecrire(h.code + "\n" + entree);
        if (fermer) jeu.fermer_entree();
    }
};

// Les deux machines jouent la partie jusqu'à leur fin.
struct partie_jouee {
    fin_de_jeu hote;
    fin_de_jeu invite;
    std::string jonction;
};

partie_jouee jouer_a_deux(const trois_dossiers& d, const partie& p, const std::string& encore_pour_l_hote,
                          bool avec_invite) {
    partie_jouee r;
    hote_lance h(d.hote, entree_de(p, joueur::j1) + encore_pour_l_hote);
    if (avec_invite) {
        const ::testing::AssertionResult jonction = h.attendre_la_jonction();
        // Sans code, pas d'invité : l'hôte qui l'attendrait est tué en sortant.
        if (!jonction) {
            ADD_FAILURE() << jonction.message();
            return r;
        }
        invite_lance i(d.invite, h, entree_de(p, joueur::j2));
        r.invite = finir(i.jeu);
    }
    r.hote = finir(*h.jeu);
    r.jonction = h.jonction;
    return r;
}

void sans_erreur(const fin_de_jeu& f, const char* qui) {
    EXPECT_EQ(0, f.statut) << qui;
    EXPECT_EQ("", f.erreurs) << qui;
}

// --- Des parties jouées jusqu'à leur arrêt, comparées à la même partie à un seul clavier.

struct partie_a_deux {
    const char* nom;
    partie reponses;
    std::string encore_pour_l_hote;  // des réponses de l'hôte que la partie ne lui demande jamais
    bool avec_invite = true;
};

void PrintTo(const partie_a_deux& c, std::ostream* os) { *os << c.nom; }

class JusquALArret : public ::testing::TestWithParam<partie_a_deux> {};

TEST_P(JusquALArret, CommeAUnSeulClavier) {
    const partie_a_deux& c = GetParam();
    const trois_dossiers d;
    const std::string u = a_un_clavier(d.un_clavier, c.reponses);
    const partie_jouee r = jouer_a_deux(d, c.reponses, c.encore_pour_l_hote, c.avec_invite);
    const deux_ecrans attendu = partager(u, c.reponses, r.jonction);
    sans_erreur(r.hote, "hôte");
    EXPECT_TRUE(memes_octets(lisible(attendu.hote), lisible(r.hote.sortie)));
    if (c.avec_invite) {
        sans_erreur(r.invite, "invité");
        EXPECT_TRUE(memes_octets(lisible(attendu.invite), lisible(r.invite.sortie)));
    }
    EXPECT_EQ(fichiers_de(d.un_clavier), fichiers_de(d.hote));
    EXPECT_TRUE(fichiers_de(d.invite).empty());
}

INSTANTIATE_TEST_SUITE_P(
    DeuxMachines, JusquALArret,
    ::testing::Values(
        partie_a_deux{"placements_eau_touche_victoire_puis_99", PARTIE_COURTE, ""},
        // L'invité finit son entrée à son second tir : l'hôte, qui aurait encore à jouer, s'arrête.
        partie_a_deux{"fin_d_entree_de_l_invite_pendant_son_tir",
                      plus(debut(), {tir(joueur::j1, "6 1"), tir(joueur::j2, "8 8"), tir(joueur::j1, "5 1")}),
                      "4 1\n99 1\n"},
        partie_a_deux{"fin_d_entree_de_l_invite_a_son_pseudonyme", {{joueur::j1, "Ana\n"}}, "0\n" + FLOTTE_J1},
        partie_a_deux{"fin_d_entree_de_l_invite_pendant_son_placement",
                      {{joueur::j1, "Ana\n"}, {joueur::j2, "Bea\n"}, {joueur::j1, "0\n"}, {joueur::j1, FLOTTE_J1},
                       {joueur::j2, "4 1\n4 2\n5\n"}},
                      "6 1\n"},
        // L'hôte finit son entrée à son second tir : l'invité, qui attend, s'arrête aussi.
        partie_a_deux{"fin_d_entree_de_l_hote_pendant_son_tir",
                      plus(debut(), {tir(joueur::j1, "6 1"), tir(joueur::j2, "8 8")}), ""},
        // Avant tout invité : l'hôte s'arrête seul.
        partie_a_deux{"fin_d_entree_de_l_hote_a_son_pseudonyme", {}, "", false}),
    [](const ::testing::TestParamInfo<partie_a_deux>& i) { return std::string(i.param.nom); });

// --- La reprise chez l'hôte, avec un invité neuf, après un arrêt ou après la mort de l'hôte.

struct premiere_partie {
    const char* nom;
    partie a_un_clavier;  // la même première partie à un seul clavier, arrêtée par 99
    std::string hote;     // les réponses de l'hôte et de l'invité sur deux machines
    std::string invite;
    // L'hôte tué (SIGKILL) quand l'un ou l'autre est à la fois-ième de ces invites, sans
    // réponse, leurs deux entrées ouvertes ; sans invite, la partie va jusqu'à son arrêt.
    joueur guette;
    std::string invite_guettee;
    std::size_t fois;
};

void PrintTo(const premiere_partie& c, std::ostream* os) { *os << c.nom; }

class ReprisePartieHote : public ::testing::TestWithParam<premiere_partie> {};

TEST_P(ReprisePartieHote, UnNouvelInviteReprendLaPartie) {
    const premiere_partie& c = GetParam();
    const trois_dossiers d;
    // La reprise avec Cleo : un échange encore, l'arrêt.
    const partie reprise = {{joueur::j1, "Ana\n"}, {joueur::j2, "Cleo\n"}, {joueur::j1, "1\n"}, tir(joueur::j1, "5 1"),
                            tir(joueur::j2, "1 1"), tir(joueur::j1, "99 1")};
    a_un_clavier(d.un_clavier, c.a_un_clavier);
    const std::string u = a_un_clavier(d.un_clavier, reprise);

    const bool tuer = !c.invite_guettee.empty();
    {
        hote_lance h(d.hote, c.hote, !tuer);
        ASSERT_TRUE(h.attendre_la_jonction());
        invite_lance i(d.invite, h, c.invite, !tuer);
        if (tuer) {
            ASSERT_TRUE((c.guette == joueur::j1 ? *h.jeu : i.jeu).attendre_sortie(
                [&](const std::string& s) {
                    return attendu::occurrences(s, c.invite_guettee) == c.fois &&
                           attendu::finit_par(s, c.invite_guettee);
                },
                DELAI));
            h.jeu->tuer();
            const auto mort = std::chrono::steady_clock::now();
            EXPECT_EQ(128 + SIGKILL, h.jeu->attendre_fin(DELAI));
            const std::optional<int> statut = i.jeu.attendre_fin(25s);
            const auto duree = std::chrono::steady_clock::now() - mort;
            EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(duree).count(), 21000);
            EXPECT_EQ(1, statut);
            EXPECT_EQ("bataille-navale: la liaison avec l'h\xC3\xB4te est coup\xC3\xA9" "e\n", i.jeu.erreurs());
            EXPECT_EQ(std::string::npos, i.jeu.sortie().find(attendu::STOPPEE));
        } else {
            sans_erreur(finir(i.jeu), "invité");
            sans_erreur(finir(*h.jeu), "hôte");
        }
    }

    const partie_jouee r = jouer_a_deux(d, reprise, "", true);
    const deux_ecrans attendu = partager(u, reprise, r.jonction);
    sans_erreur(r.hote, "hôte");
    sans_erreur(r.invite, "invité");
    EXPECT_TRUE(memes_octets(lisible(attendu.hote), lisible(r.hote.sortie)));
    EXPECT_TRUE(memes_octets(lisible(attendu.invite), lisible(r.invite.sortie)));
    EXPECT_EQ(fichiers_de(d.un_clavier), fichiers_de(d.hote));
    EXPECT_TRUE(fichiers_de(d.invite).empty());
}

// Un échange enregistré, puis l'arrêt.
const partie UN_ECHANGE = plus(debut(), {tir(joueur::j1, "6 1"), tir(joueur::j2, "8 8"), tir(joueur::j1, "99 1")});
const std::string ANA_TIRE = "Ana\n0\n" + FLOTTE_J1 + "6 1\n";

INSTANTIATE_TEST_SUITE_P(
    DeuxMachines, ReprisePartieHote,
    ::testing::Values(
        premiere_partie{"apres_l_arret_par_99", UN_ECHANGE, entree_de(UN_ECHANGE, joueur::j1),
                        entree_de(UN_ECHANGE, joueur::j2), joueur::j1, "", 0},
        // L'hôte tué au second tir de son joueur : l'invité, qui attend, le voit.
        premiere_partie{"apres_la_mort_de_l_hote_pendant_son_tir", UN_ECHANGE, ANA_TIRE,
                        "Bea\n" + FLOTTE_J2 + "8 8\n", joueur::j1, attendu::X, 11},
        // L'hôte tué pendant que l'invité répond : il le voit sans que son joueur finisse sa
        // réponse ; le premier échange, pas fini, n'est pas enregistré.
        premiere_partie{"apres_la_mort_de_l_hote_pendant_le_tir_de_l_invite", plus(debut(), {tir(joueur::j1, "99 1")}),
                        ANA_TIRE, "Bea\n" + FLOTTE_J2, joueur::j2, attendu::X, 10}),
    [](const ::testing::TestParamInfo<premiere_partie>& i) { return std::string(i.param.nom); });

// --- L'invité tué (SIGKILL), puis de retour avec le même code : la partie reprend où elle était.

// Où le joueur revenu retrouve la partie.
enum class retour { a_son_ecran, a_l_ecran_suivant, au_debut };

struct invite_tue {
    const char* nom;
    std::string avant;          // les réponses de Bea avant sa mort ; son entrée reste ouverte, muette
    std::string retenu;         // la fin des réponses d'Ana, donnée seulement après la mort de Bea
    std::string invite;         // tuée à la fois-ième de ces invites, sans réponse (chez Ana si elle retient)
    std::size_t fois;
    std::string apres;          // les réponses de Bea revenue
    retour ou;
};

void PrintTo(const invite_tue& c, std::ostream* os) { *os << c.nom; }

class InviteTue : public ::testing::TestWithParam<invite_tue> {};

TEST_P(InviteTue, RevientAvecLeMemeCodeEtRienNEstPerdu) {
    const invite_tue& c = GetParam();
    const trois_dossiers d;
    const std::string u = a_un_clavier(d.un_clavier, PARTIE_COURTE);
    std::string entree_hote = entree_de(PARTIE_COURTE, joueur::j1);
    entree_hote.erase(entree_hote.size() - c.retenu.size());
    hote_lance h(d.hote, entree_hote, c.retenu.empty());
    ASSERT_TRUE(h.attendre_la_jonction());
    invite_lance premier(d.invite, h, c.avant, false);
    jeu_en_cours& guette = c.retenu.empty() ? premier.jeu : *h.jeu;
    ASSERT_TRUE(guette.attendre_sortie(
        [&](const std::string& s) {
            return attendu::occurrences(s, c.invite) == c.fois && attendu::finit_par(s, c.invite);
        },
        DELAI));
    const std::string vu = premier.jeu.sortie();
    premier.jeu.tuer();
    EXPECT_EQ(128 + SIGKILL, premier.jeu.attendre_fin(DELAI));
    h.jeu->ecrire(c.retenu);
    h.jeu->fermer_entree();
    const std::string coupure = "        La liaison avec Bea est coup\xC3\xA9" "e : en attente de son retour "
                                "(m\xC3\xAAme commande, m\xC3\xAAme code).\n";
    if (c.ou != retour::au_debut) {
        EXPECT_TRUE(h.jeu->attendre_texte(coupure, 20s));
    }
    // De retour par l'autre famille d'adresses.
    invite_lance second(d.invite, h, c.apres, true, "[::1]");
    const fin_de_jeu invite = finir(second.jeu);
    const fin_de_jeu hote = finir(*h.jeu);
    sans_erreur(hote, "hôte");
    sans_erreur(invite, "invité revenu");

    const deux_ecrans attendu = partager(u, PARTIE_COURTE, h.jonction);
    EXPECT_EQ(fichiers_de(d.un_clavier), fichiers_de(d.hote));
    EXPECT_TRUE(fichiers_de(d.invite).empty());
    if (c.ou == retour::au_debut) {
        // Parti avant son pseudonyme : l'hôte n'en dit rien, le suivant commence la partie.
        EXPECT_TRUE(memes_octets(lisible(attendu.hote), lisible(hote.sortie)));
        EXPECT_TRUE(memes_octets(lisible(attendu.invite), lisible(invite.sortie)));
        return;
    }
    // L'hôte : la partie sans coupure, plus la ligne de la coupure quand il attend Bea.
    const std::size_t n = hote.sortie.find(coupure);
    ASSERT_NE(std::string::npos, n);
    EXPECT_TRUE(attendu::finit_par(hote.sortie.substr(0, n), attendu::attente("Bea")));
    EXPECT_TRUE(memes_octets(lisible(attendu.hote),
                             lisible(hote.sortie.substr(0, n) + hote.sortie.substr(n + coupure.size()))));
    // L'invité : ce qu'a vu le premier, puis, chez le second, un effacement et l'écran de la
    // question en cours depuis son dernier effacement, puis la suite.
    EXPECT_EQ(0U, attendu.invite.rfind(vu, 0)) << lisible(vu);
    const std::size_t depuis = c.ou == retour::a_son_ecran ? vu.rfind(EFFACER) : vu.size();
    const std::size_t ecran = attendu.invite.find(EFFACER, depuis);
    ASSERT_NE(std::string::npos, ecran);
    EXPECT_TRUE(memes_octets(lisible(CODE_DE_LA_PARTIE + attendu.invite.substr(ecran)), lisible(invite.sortie)));
}

const std::string APRES_LA_FLOTTE = "8 8\n1 1\n8 7\n";

INSTANTIATE_TEST_SUITE_P(
    DeuxMachines, InviteTue,
    ::testing::Values(
        // Pendant que l'hôte attend le y de son second tir : elle revient à cette question.
        invite_tue{"a_la_question_du_y_de_son_tir", "Bea\n" + FLOTTE_J2 + "8 8\n1\n", "", attendu::Y, 11, "1\n8 7\n",
                   retour::a_son_ecran},
        invite_tue{"pendant_son_placement", "Bea\n4 1\n4 2\n5 1\n5\n", "", attendu::Y, 4,
                   "2\n5 3\n6 1\n6 2\n6 3\n6 4\n" + APRES_LA_FLOTTE, retour::a_son_ecran},
        // Pendant que l'hôte joue : il ne le dit qu'une fois son joueur servi, quand il la demande.
        invite_tue{"pendant_le_tir_de_l_hote", "Bea\n" + FLOTTE_J2 + "8 8\n", "5 1\n4 1\n99 1\n", attendu::X, 11,
                   "1 1\n8 7\n", retour::a_l_ecran_suivant},
        invite_tue{"avant_son_pseudonyme", "", "", attendu::PSEUDO_J2, 1, "Bea\n" + FLOTTE_J2 + APRES_LA_FLOTTE,
                   retour::au_debut}),
    [](const ::testing::TestParamInfo<invite_tue>& i) { return std::string(i.param.nom); });

// --- Le port de l'hôte déjà pris, sur l'une ou l'autre famille.

class PortPris : public ::testing::TestWithParam<int> {};

TEST_P(PortPris, DitSurLaSortieDErreurSansRienMontrerNiEcrire) {
    const int famille = GetParam();
    const int occupant = socket(famille, SOCK_STREAM, 0);
    sockaddr_storage a{};
    socklen_t taille = 0;
    if (famille == AF_INET) {
        auto* a4 = reinterpret_cast<sockaddr_in*>(&a);
        a4->sin_family = AF_INET;
        a4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        taille = sizeof *a4;
    } else {
        auto* a6 = reinterpret_cast<sockaddr_in6*>(&a);
        a6->sin6_family = AF_INET6;
        a6->sin6_addr = in6addr_loopback;
        taille = sizeof *a6;
    }
    ASSERT_EQ(0, bind(occupant, reinterpret_cast<sockaddr*>(&a), taille)) << std::strerror(errno);
    ASSERT_EQ(0, listen(occupant, 1));
    ASSERT_EQ(0, getsockname(occupant, reinterpret_cast<sockaddr*>(&a), &taille));
    const int port = ntohs(famille == AF_INET ? reinterpret_cast<sockaddr_in*>(&a)->sin_port
                                              : reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
    const fs::path d = dossier_neuf();
    jeu_en_cours h(d, {"--heberger", std::to_string(port)});
    h.fermer_entree();
    const fin_de_jeu f = finir(h);
    close(occupant);
    EXPECT_EQ(1, f.statut);
    EXPECT_EQ("", f.sortie);
    EXPECT_EQ("bataille-navale: impossible d'ouvrir le port " + std::to_string(port) + " : " +
                  std::strerror(EADDRINUSE) + "\n",
              f.erreurs);
    EXPECT_TRUE(fichiers_de(d).empty());
}

INSTANTIATE_TEST_SUITE_P(DeuxMachines, PortPris, ::testing::Values(AF_INET, AF_INET6),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == AF_INET ? "ipv4" : "ipv6");
                         });

}  // namespace
