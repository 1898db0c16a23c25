// Les micro-mesures : la flotte du PC et un échange de tirs complet, enregistrement compris.
#include "console/console.h"
#include "commun/etat_partie.h"
#include "jeu/jeu.h"
#include "plateau/plateau.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <system_error>

#include <unistd.h>

namespace {

// Une sortie qui compte les octets et les jette : le jeu met en forme comme pour un vrai terminal.
class sortie_comptee : public std::streambuf {
public:
    std::uint64_t octets = 0;

protected:
    int_type overflow(int_type car) override {
        if (!traits_type::eq_int_type(car, traits_type::eof())) ++octets;
        return traits_type::not_eof(car);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        octets += static_cast<std::uint64_t>(n);
        return n;
    }
};

// L'espérance exacte du nombre d'essais : on énumère les 256³ tirages (ligne, colonne,
// direction) des trois navires et on compte ceux qui tiennent dans la grille sans se toucher.
double essais_attendus() {
    constexpr int PAS_LIGNE[] = {-1, 0, 1, 0};
    constexpr int PAS_COLONNE[] = {0, 1, 0, -1};
    auto positions = [&](int longueur, std::uint64_t (&masques)[256]) {
        int n = 0;
        for (int l = 0; l < COTE; ++l) {
            for (int k = 0; k < COTE; ++k) {
                for (int d = 0; d < 4; ++d) {
                    std::uint64_t masque = 0;
                    for (int i = 0; i < longueur && masque != ~std::uint64_t{0}; ++i) {
                        const int a = l + PAS_LIGNE[d] * i;
                        const int b = k + PAS_COLONNE[d] * i;
                        // Hors de la grille (ou de la ligne) : le tirage ne peut être accepté.
                        masque = (a < 0 || a >= COTE || b < 0 || b >= COTE) ? ~std::uint64_t{0}
                                                                            : masque | std::uint64_t{1} << (a * COTE + b);
                    }
                    masques[n++] = masque;
                }
            }
        }
    };
    static std::uint64_t t[256], cr[256], p[256];
    positions(2, t);
    positions(3, cr);
    positions(4, p);
    const std::uint64_t hors = ~std::uint64_t{0};
    long long acceptes = 0;
    for (std::uint64_t a : t) {
        if (a == hors) continue;
        for (std::uint64_t b : cr) {
            if (b == hors || (a & b) != 0) continue;
            for (std::uint64_t c : p) {
                if (c != hors && ((a | b) & c) == 0) ++acceptes;
            }
        }
    }
    return 256.0 * 256.0 * 256.0 / static_cast<double>(acceptes);
}

// La flotte du PC avec un seul générateur qui continue : le temps par flotte acceptée.
void BM_flotte_pc(benchmark::State& etat) {
    std::mt19937 generateur(12345u);
    grille g{};
    std::int64_t essais = 0;
    for (auto _ : etat) {
        essais += tirer_flotte_pc(g, generateur);
        benchmark::DoNotOptimize(g);
    }
    etat.counters["essais/flotte"] =
        benchmark::Counter(static_cast<double>(essais), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_flotte_pc);

// Comme le jeu : une graine neuve par flotte (main la tire de time()), puis la première flotte
// acceptée. Le temps comprend l'initialisation du générateur ; le compteur est la moyenne des
// essais sur toutes les graines, à comparer à l'espérance exacte.
void BM_flotte_pc_graines(benchmark::State& etat) {
    std::mt19937 generateur;
    grille g{};
    std::int64_t essais = 0;
    std::uint32_t graine = 1;
    for (auto _ : etat) {
        generateur.seed(graine++);
        essais += tirer_flotte_pc(g, generateur);
        benchmark::DoNotOptimize(g);
    }
    etat.counters["essais/flotte"] =
        benchmark::Counter(static_cast<double>(essais), benchmark::Counter::kAvgIterations);
    etat.counters["graines"] = static_cast<double>(graine - 1);
    etat.counters["attendu"] = essais_attendus();
}
BENCHMARK(BM_flotte_pc_graines)->Iterations(1000000);

// Un dossier temporaire neuf, qui devient le dossier courant le temps de la mesure.
class dossier_temporaire {
public:
    dossier_temporaire() : ancien_(std::filesystem::current_path()) {
        std::string modele = (std::filesystem::temp_directory_path() / "bataille-navale-bench-XXXXXX").string();
        if (mkdtemp(modele.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        chemin_ = modele;
        std::filesystem::current_path(chemin_);
    }
    ~dossier_temporaire() {
        std::error_code erreur;
        std::filesystem::current_path(ancien_, erreur);
        std::filesystem::remove_all(chemin_, erreur);
    }
    dossier_temporaire(const dossier_temporaire&) = delete;
    dossier_temporaire& operator=(const dossier_temporaire&) = delete;

private:
    std::filesystem::path ancien_;
    std::filesystem::path chemin_;
};

// Les 64 tirs d'un joueur qui couvrent toute la grille, une ligne « x y » par tir.
std::string tirs_sur_toute_la_grille(bool contre_pc) {
    std::string texte;
    for (int x = 1; x <= COTE; ++x) {
        for (int y = 1; y <= COTE; ++y) {
            const std::string tir = std::to_string(x) + ' ' + std::to_string(y) + '\n';
            texte += tir;                     // le joueur 1
            if (!contre_pc) texte += tir;     // le joueur 2, sur les mêmes cases de l'autre grille
        }
    }
    return texte;
}

// Un échange complet en mémoire : tir du joueur 1, tir du joueur 2 (ou du PC), puis le moment
// de sauvegarde dans un dossier temporaire : le journal et les six fichiers écrits, poussés
// sur le disque (fsync) et renommés, le dossier poussé deux fois, le journal retiré.
// Toutes les 64 échanges, les grilles de tirs sont vidées et l'entrée rembobinée.
void BM_echange(benchmark::State& etat) {
    const bool contre_pc = etat.range(0) == MODE_CONTRE_PC;
    dossier_temporaire dossier;
    const std::string texte = tirs_sur_toute_la_grille(contre_pc);
    std::istringstream entree(texte);
    sortie_comptee tampon;
    std::ostream sortie(&tampon);
    console c{entree, sortie, std::cerr};

    etat_partie e;
    e.generateur.seed(2026u);
    e.mode_de_jeu = contre_pc ? MODE_CONTRE_PC : MODE_DEUX_JOUEURS;
    std::strcpy(e.pseudo_j1, "Ana");
    std::strcpy(e.pseudo_j2, "Bea");
    tirer_flotte_pc(e.grille_j1, e.generateur);
    tirer_flotte_pc(e.grille_j2, e.generateur);

    int echange = 0;
    for (auto _ : etat) {
        if (echange % CASES == 0) {
            remplir_grille(e.grille_j1_tirs);
            remplir_grille(e.grille_j2_tirs);
            e.tc1 = 0;
            e.tc2 = 0;
            entree.clear();
            entree.seekg(0);
        }
        if (!jouer_un_echange(e, {c, c})) {
            etat.SkipWithError("échange refusé");
            break;
        }
        ++echange;
    }
    etat.counters["octets/echange"] =
        benchmark::Counter(static_cast<double>(tampon.octets), benchmark::Counter::kAvgIterations);
    etat.SetLabel(contre_pc ? "contre le PC" : "deux joueurs");
}
// Le temps mesuré est celui de l'horloge : les fsync attendent le disque sans occuper le processeur.
BENCHMARK(BM_echange)->Arg(MODE_DEUX_JOUEURS)->Arg(MODE_CONTRE_PC)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
