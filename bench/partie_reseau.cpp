// Une partie entière jouée sur deux machines (un hôte et un invité du jeu, sur la boucle
// locale, chacun son entrée écrite d'avance dans un tube) contre la même partie à un clavier
// (un seul processus, les réponses des deux joueurs dans une seule entrée), mesurées l'une
// après l'autre, paire par paire, dans un ordre qui alterne. Ce n'est pas un test : il
// mesure, c'est à qui le lit d'en juger.
//
// La partie : les deux pseudos, une nouvelle partie, les deux flottes, puis 64 échanges (le
// joueur 1 tire sur les 64 cases ligne par ligne, le joueur 2 dans l'ordre inverse ; chaque
// échange enregistre la partie), enfin le joueur 1 tape 99 : « PARTIE STOPPEE » partout.
// Chaque partie joue dans un dossier neuf ; le temps va du lancement du premier processus à
// la fin du dernier, leurs sorties lues jusqu'au bout. Sur deux machines, il comprend
// l'attente du code sur la sortie de l'hôte, comme un joueur qui le lit avant de lancer l'invité.
//
//   cmake --preset bench && cmake --build --preset bench
//   build-bench/bench/partie_reseau [PAIRES] [JEU]
//
// PAIRES : 20 si rien n'est dit ; JEU : le jeu de cette construction si rien n'est dit.
// Une seule partie de l'une ou l'autre sorte, pour la chronométrer de l'extérieur :
//
//   build-bench/bench/partie_reseau --une deux_machines|clavier [JEU]
//   hyperfine -N -w 2 -r 20 'build-bench/bench/partie_reseau --une deux_machines' 'build-bench/bench/partie_reseau --une clavier'
//
// TMPDIR choisit où jouent les parties (le disque de /tmp si rien n'est dit ; chaque échange
// y pousse sept fichiers sur le disque, ce qui pèse autant des deux côtés).
#include "processus.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::string_view PARTIE_STOPPEE = "\n        PARTIE STOPPEE\n";

std::string tir(int i) { return std::to_string(i / 8 + 1) + " " + std::to_string(i % 8 + 1) + "\n"; }

struct entrees {
    std::string hote, invite, clavier;  // l'invité : après le code
};

entrees composer_entrees() {
    entrees e;
    e.hote = "Ana\n0\n" + banc::PLACEMENTS_J1;
    e.invite = "Bea\n" + banc::PLACEMENTS_J2;
    e.clavier = "0\nAna\nBea\n0\n" + banc::PLACEMENTS_J1 + banc::PLACEMENTS_J2;
    for (int i = 0; i < 64; ++i) {
        e.hote += tir(i);
        e.invite += tir(63 - i);
        e.clavier += tir(i) + tir(63 - i);
    }
    e.hote += "99 99\n";
    e.clavier += "99 99\n";
    return e;
}

bool finit_sur_partie_stoppee(const banc::processus& p) {
    return p.lu.size() >= PARTIE_STOPPEE.size() &&
           p.lu.compare(p.lu.size() - PARTIE_STOPPEE.size(), PARTIE_STOPPEE.size(), PARTIE_STOPPEE) == 0;
}

void vider_dossier(const std::string& dossier) {
    std::system(("rm -rf '" + dossier + "' && mkdir '" + dossier + "'").c_str());
}

double millisecondes(banc::horloge::time_point debut) {
    return std::chrono::duration<double, std::milli>(banc::horloge::now() - debut).count();
}

// Une partie sur deux machines ; sa durée en ms, ou -1 si elle n'a pas fini comme il faut.
double deux_machines(const std::string& jeu, const std::string& dossier, const entrees& e, std::size_t& octets) {
    const std::string erreurs = dossier + ".erreurs";
    const auto debut = banc::horloge::now();
    banc::hote_lance h = banc::heberger(jeu, dossier, e.hote, erreurs);
    banc::processus invite = banc::lancer({jeu, "--rejoindre", "127.0.0.1:" + std::to_string(h.port)}, dossier, erreurs);
    banc::ecrire(invite, h.code + "\n" + e.invite);
    const bool zero = banc::finir_ensemble({&h.p, &invite});
    const double duree = millisecondes(debut);
    octets = h.p.lu.size() + invite.lu.size();
    return zero && finit_sur_partie_stoppee(h.p) && finit_sur_partie_stoppee(invite) ? duree : -1;
}

double un_clavier(const std::string& jeu, const std::string& dossier, const entrees& e, std::size_t& octets) {
    const auto debut = banc::horloge::now();
    banc::processus p = banc::lancer({jeu}, dossier, dossier + ".erreurs");
    banc::ecrire(p, e.clavier);
    const bool zero = banc::finir_ensemble({&p});
    const double duree = millisecondes(debut);
    octets = p.lu.size();
    return zero && finit_sur_partie_stoppee(p) ? duree : -1;
}

void montrer(const char* quoi, std::vector<double> v, const char* unite) {
    std::sort(v.begin(), v.end());
    std::printf("  %-30s médiane %8.3f %s   quartiles %8.3f %8.3f   min %8.3f   max %8.3f\n", quoi,
                banc::centile(v, 0.5), unite, banc::centile(v, 0.25), banc::centile(v, 0.75), v.front(), v.back());
}

}  // namespace

// Une seule partie, dans un dossier neuf retiré ensuite : pour un outil qui chronomètre des
// processus entiers (hyperfine), chaque sorte de partie derrière la même commande.
int une_partie(const std::string& sorte, const std::string& jeu) {
    const entrees e = composer_entrees();
    const std::string racine = banc::dossier_neuf();
    const std::string dossier = racine + "/partie";
    vider_dossier(dossier);
    std::size_t octets = 0;
    const double duree = sorte == "deux_machines" ? deux_machines(jeu, dossier, e, octets) : un_clavier(jeu, dossier, e, octets);
    std::system(("rm -rf '" + racine + "'").c_str());
    return duree >= 0 ? 0 : 1;
}

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    if (argc > 2 && std::string(argv[1]) == "--une" &&
        (std::string(argv[2]) == "deux_machines" || std::string(argv[2]) == "clavier")) {
        return une_partie(argv[2], argc > 3 ? argv[3] : JEU_CONSTRUIT);
    }
    const int paires = argc > 1 ? std::atoi(argv[1]) : 20;
    const std::string jeu = argc > 2 ? argv[2] : JEU_CONSTRUIT;
    if (paires <= 0) {
        std::fprintf(stderr, "usage : partie_reseau [PAIRES] [JEU]  ou  partie_reseau --une deux_machines|clavier [JEU]\n");
        return 2;
    }
    const entrees e = composer_entrees();
    const std::string racine = banc::dossier_neuf();
    const std::string dossier = racine + "/partie";

    // Une partie de chaque pour s'échauffer, et vérifier que les deux enregistrent la même partie.
    std::size_t octets_reseau = 0;
    std::size_t octets_clavier = 0;
    vider_dossier(dossier);
    bool bon = deux_machines(jeu, dossier, e, octets_reseau) >= 0;
    std::system(("rm -rf '" + racine + "/reseau' && mv '" + dossier + "' '" + racine + "/reseau'").c_str());
    vider_dossier(dossier);
    bon = un_clavier(jeu, dossier, e, octets_clavier) >= 0 && bon;
    if (!bon) {
        std::fprintf(stderr, "partie_reseau : une partie n'a pas fini sur PARTIE STOPPEE avec 0 (voir %s)\n",
                     racine.c_str());
        return 1;
    }
    const bool memes_fichiers =
        std::system(("diff -r '" + racine + "/reseau' '" + dossier + "' > /dev/null").c_str()) == 0;

    std::vector<double> reseau, clavier, rapports;
    for (int i = 0; i < paires; ++i) {
        double t[2] = {0, 0};
        std::size_t octets = 0;
        // Une paire sur deux commence par la partie à un clavier.
        for (int k = 0; k < 2; ++k) {
            const bool sur_deux_machines = (k == 0) == (i % 2 == 0);
            vider_dossier(dossier);
            const double duree = sur_deux_machines ? deux_machines(jeu, dossier, e, octets) : un_clavier(jeu, dossier, e, octets);
            if (duree < 0) {
                std::fprintf(stderr, "partie_reseau : la paire %d n'a pas fini comme il faut (voir %s)\n", i, racine.c_str());
                return 1;
            }
            t[sur_deux_machines ? 0 : 1] = duree;
        }
        reseau.push_back(t[0]);
        clavier.push_back(t[1]);
        rapports.push_back(t[0] / t[1]);
    }
    std::system(("rm -rf '" + racine + "'").c_str());

    std::printf("Une partie de 64 échanges puis 99, %d paires alternées (dossier temporaire sous %s) :\n", paires,
                std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp");
    std::printf("  sorties : %zu octets sur deux machines (hôte et invité), %zu à un clavier ; fichiers enregistrés %s\n",
                octets_reseau, octets_clavier, memes_fichiers ? "identiques" : "DIFFÉRENTS");
    montrer("sur deux machines", reseau, "ms");
    montrer("à un clavier", clavier, "ms");
    montrer("rapport, paire par paire", rapports, "  ");
    return 0;
}
