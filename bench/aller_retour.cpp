// L'aller-retour du jeu à deux machines sur la boucle locale : du moment où l'invité envoie
// sa réponse à celui où l'écran suivant de l'hôte lui arrive. Ce n'est pas un test : il
// mesure, la médiane et le 99e centile, c'est à qui le lit d'en juger.
//
//   build-bench/bench/aller_retour [ALLERS_RETOURS]
#include "reseau/liaison.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using horloge = std::chrono::steady_clock;

// À peu près l'écran d'un tir : la grille de tirs affichée et la question suivante.
const std::string ECRAN = [] {
    std::string e = "\n        Dans l'eau !!\n\t\t\t1\t2\t3\t4\t5\t6\t7\t8\n";
    for (int ligne = 1; ligne <= 8; ++ligne) e += "\t\t" + std::to_string(ligne) + "\t-\t-\t-\t-\t-\t-\t-\t-\n";
    return e + "        Entrez x (entre 1 et 8) : ";
}();

}  // namespace

int main(int argc, char** argv) {
    const int allers_retours = argc > 1 ? std::atoi(argv[1]) : 2000;
    std::string raison;
    auto hote = ouvrir_hote(0, raison);
    if (!hote) {
        std::fprintf(stderr, "aller_retour : port : %s\n", raison.c_str());
        return 1;
    }
    const tentative t = joindre("127.0.0.1", port_d_ecoute(*hote), code_de_la_partie(*hote));
    if (t.resultat != jonction::acceptee) {
        std::fprintf(stderr, "aller_retour : l'invité n'est pas accueilli\n");
        return 1;
    }
    const std::shared_ptr<liaison> cote_hote = attendre_invite(*hote);
    liaison& invite = *t.lien;

    // L'hôte : chaque réponse reçue fait partir l'écran suivant et la question suivante.
    std::thread fil_hote([&] {
        message m;
        for (std::uint32_t numero = 1; recevoir(*cote_hote, m) && m.sorte == sorte_message::reponse; ++numero) {
            envoyer(*cote_hote, composer_message(sorte_message::ecrire, ECRAN));
            envoyer(*cote_hote, message_question(numero + 1, operation::entier));
        }
    });

    std::vector<double> durees;
    durees.reserve(static_cast<std::size_t>(allers_retours));
    message m;
    for (int i = 0; i < allers_retours; ++i) {
        const auto debut = horloge::now();
        envoyer(invite, message_reponse_entier(static_cast<std::uint32_t>(i + 1), issue::valeur, 4));
        if (!recevoir(invite, m) || m.sorte != sorte_message::ecrire) return 1;
        durees.push_back(std::chrono::duration<double, std::micro>(horloge::now() - debut).count());
        if (!recevoir(invite, m) || m.sorte != sorte_message::question) return 1;
    }
    envoyer(invite, composer_message(sorte_message::arret));
    fil_hote.join();

    std::sort(durees.begin(), durees.end());
    const auto centile = [&](double p) { return durees[static_cast<std::size_t>(p * (durees.size() - 1))]; };
    std::printf("aller-retour réponse → écran suivant, boucle locale, %d fois : médiane %.0f µs, "
                "99e centile %.0f µs, maximum %.0f µs\n",
                allers_retours, centile(0.5), centile(0.99), durees.back());
    return 0;
}
