// Les moments de sauvegarde dans le déroulement : ce que tient le disque à chaque pause
// ou effacement qui les entoure.
#include "console_scriptee.h"

#include "commun/etat_partie.h"
#include "sauvegarde/sauvegarde.h"

#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

class OrdreDesEnregistrements : public DansUnDossierNeuf {};

// Une sortie qui relève, à chaque vidage et à chaque pause ou effacement écrit, ce que tient
// alors un fichier de sauvegarde : l'ordre entre l'écran et l'enregistrement se voit.
struct sortie_observee : std::streambuf {
    struct releve {
        std::string quoi;  // « vidage », « pause », « effacement »
        std::string fichier;  // le contenu du fichier observé, vide s'il manque
    };
    explicit sortie_observee(const char* observe) : nom(observe) {}
    const char* nom;
    std::string ecrit;
    std::vector<releve> releves;
    void relever(const char* quoi) { releves.push_back({quoi, fs::exists(nom) ? lire(nom) : ""}); }
    int_type overflow(int_type car) override {
        ecrit += static_cast<char>(car);
        for (const auto& [motif, quoi] : {std::pair{PAUSE, "pause"}, std::pair{EFFACER, "effacement"}}) {
            if (ecrit.size() >= motif.size() && ecrit.compare(ecrit.size() - motif.size(), motif.size(), motif) == 0) {
                relever(quoi);
            }
        }
        return car;
    }
    int sync() override {
        relever("vidage");
        return 0;
    }
};

struct console_observee {
    explicit console_observee(const char* observe, const std::string& texte = "") : tampon(observe), entree(texte) {}
    sortie_observee tampon;
    std::istringstream entree;
    std::ostream sortie{&tampon};
    std::ostringstream erreurs;
    console c{entree, sortie, erreurs};
    consoles les_deux{c, c};
};

// La dernière pause relevée.
std::size_t derniere_pause(const std::vector<sortie_observee::releve>& r) {
    std::size_t pause = r.size();
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (r[i].quoi == "pause") pause = i;
    }
    return pause;
}

const std::string PLACEMENT = "1 1\n1 2\n2 1\n2 2\n2 3\n3 1\n3 2\n3 3\n3 4\n";

// La flotte du joueur 2 placée, la nouvelle partie est enregistrée avant la pause qui suit :
// un arrêt pendant cette pause ne perd pas la partie placée.
TEST_F(OrdreDesEnregistrements, LaNouvellePartieEstEnregistreeAvantLaPauseQuiSuitLaDerniereFlotte) {
    console_observee o(FICHIER_GRILLE_J2, PLACEMENT + PLACEMENT);
    etat_partie e = etat_de_depart();
    e.mode_de_jeu = MODE_DEUX_JOUEURS;
    ASSERT_TRUE(nouvelle_partie(e, o.les_deux));
    const std::string flotte = texte_de(e.grille_j2);
    const std::size_t pause = derniere_pause(o.tampon.releves);
    ASSERT_LT(pause, o.tampon.releves.size());
    EXPECT_EQ(flotte, o.tampon.releves[pause].fichier) << "la pause passe avant l'enregistrement";
    // Et jamais avant la dernière case : chaque grille montrée précède l'enregistrement.
    for (std::size_t i = 0; i + 1 < pause; ++i) EXPECT_EQ("", o.tampon.releves[i].fichier) << i;
}

// La flotte du PC montrée, le jeu attend une touche muette avant d'enregistrer : un arrêt
// pendant cette attente laisse l'ancienne sauvegarde ; la pause qui suit voit la nouvelle.
TEST_F(OrdreDesEnregistrements, LaFlotteDuPcEstEnregistreeApresLAttenteMuette) {
    ecrire_dans(FICHIER_GRILLE_J2, "ancienne flotte");
    console_observee o(FICHIER_GRILLE_J2, PLACEMENT);
    etat_partie e = etat_de_depart();
    e.mode_de_jeu = MODE_CONTRE_PC;
    ASSERT_TRUE(nouvelle_partie(e, o.les_deux));
    const std::vector<sortie_observee::releve>& r = o.tampon.releves;
    const std::size_t pause = derniere_pause(r);
    ASSERT_LT(pause, r.size());
    ASSERT_GE(pause, 2U);
    // Le vidage de l'attente muette, puis celui de la pause, puis la pause.
    EXPECT_EQ("vidage", r[pause - 2].quoi);
    EXPECT_EQ("ancienne flotte", r[pause - 2].fichier) << "enregistrée avant l'attente de la touche";
    EXPECT_EQ(texte_de(e.grille_j2), r[pause].fichier);
}

// Les trois effacements de la fin d'un échange suivent son enregistrement : une sortie
// fermée à ce moment ne fait plus perdre un échange complet.
TEST_F(OrdreDesEnregistrements, LesTroisEffacementsDUnEchangeSuiventSonEnregistrement) {
    console_observee o(FICHIER_TIRS_J1, "1 1\n2 2\n");
    etat_partie e = etat_de_depart();
    e.mode_de_jeu = MODE_DEUX_JOUEURS;
    ASSERT_TRUE(jouer_un_echange(e, o.les_deux));
    std::vector<sortie_observee::releve> r;
    for (const sortie_observee::releve& x : o.tampon.releves) {
        if (x.quoi == "effacement") r.push_back(x);
    }
    ASSERT_GE(r.size(), 3U);
    EXPECT_TRUE(o.tampon.ecrit.size() >= 3 * EFFACER.size() &&
                o.tampon.ecrit.compare(o.tampon.ecrit.size() - 3 * EFFACER.size(), 3 * EFFACER.size(),
                                       EFFACER + EFFACER + EFFACER) == 0);
    for (std::size_t i = r.size() - 3; i < r.size(); ++i) {
        EXPECT_EQ(texte_de(e.grille_j1_tirs), r[i].fichier) << "effacement " << i << " avant l'enregistrement";
    }
}

}  // namespace
