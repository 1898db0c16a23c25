// L'exécutable construit, joué par tube dans un dossier neuf.
//
// Chaque dossier de cas/ est une partie : « entree » (ce que tapent les joueurs), s'il y a
// lieu « arguments » (ceux de la ligne de commande, séparés par des blancs),
// « sortie » (l'écran attendu, effacements écrits <EFFACER>), et s'il y a lieu
// « sortie_windows » (l'écran sous Windows quand la page 850 le montre autrement), « erreurs » (la sortie d'erreur, vide sinon), « code » (0 sinon), « avant/ »
// (les fichiers présents au lancement) et « apres/ » (tout le contenu attendu du
// dossier à la fin ; sans lui, celui d'« avant/ »).
// regenerer.sh réécrit ces attentes depuis l'exécutable : relire alors git diff.
#include "attendus.h"
#include "lancement.h"
#include "rejeu_pc.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> contenu_du_dossier(const fs::path& dossier) {
    std::map<std::string, std::string> fichiers;
    if (!fs::exists(dossier)) return fichiers;
    for (const fs::directory_entry& f : fs::recursive_directory_iterator(dossier)) {
        if (f.is_regular_file()) fichiers[f.path().lexically_relative(dossier).generic_string()] = lire_fichier(f.path());
    }
    return fichiers;
}

std::vector<std::string> noms_des_cas() {
    std::vector<std::string> noms;
    for (const fs::directory_entry& d : fs::directory_iterator(DOSSIER_DES_CAS)) {
        if (d.is_directory()) noms.push_back(d.path().filename().string());
    }
    std::sort(noms.begin(), noms.end());
    return noms;
}

// Joue le cas nom et compare tout : code, écran, sortie d'erreur et fichiers, ceux-ci à l'octet
// près sur toutes les plateformes (Windows n'y ajoute aucun retour chariot).
void jouer_le_cas(const std::string& nom, branchement par) {
    const fs::path cas = fs::path(DOSSIER_DES_CAS) / nom;
    const fs::path dossier = dossier_neuf();
    if (fs::exists(cas / "avant")) fs::copy(cas / "avant", dossier, fs::copy_options::recursive);

    std::vector<std::string> arguments;
    std::istringstream mots(fs::exists(cas / "arguments") ? lire_fichier(cas / "arguments") : "");
    for (std::string mot; mots >> mot;) arguments.push_back(mot);
    const resultat r = lancer_jeu(dossier, lire_fichier(cas / "entree"), par, arguments);

    const std::string code = fs::exists(cas / "code") ? lire_fichier(cas / "code") : "0\n";
    EXPECT_EQ(std::stoi(code), r.code);
    EXPECT_TRUE(memes_octets(sortie_du_cas(cas), lisible(r.sortie)))
        << "sortie standard";
    EXPECT_TRUE(memes_octets(erreurs_sur_la_cible(fs::exists(cas / "erreurs") ? lire_fichier(cas / "erreurs") : ""),
                             r.erreurs))
        << "sortie d'erreur";

    const fs::path apres = fs::exists(cas / "apres") ? cas / "apres" : cas / "avant";
    const std::map<std::string, std::string> attendus = contenu_du_dossier(apres);
    const std::map<std::string, std::string> obtenus = contenu_du_dossier(dossier);
    for (const auto& [fichier, contenu] : attendus) {
        const auto trouve = obtenus.find(fichier);
        if (trouve == obtenus.end()) {
            ADD_FAILURE() << fichier << " manque";
        } else {
            EXPECT_TRUE(memes_octets(contenu, trouve->second)) << fichier;
        }
    }
    for (const auto& [fichier, contenu] : obtenus) {
        EXPECT_TRUE(attendus.count(fichier) == 1) << fichier << " n'était pas attendu";
    }
}

class Transcription : public ::testing::TestWithParam<std::string> {};

TEST_P(Transcription, SortieCodeEtFichiersExacts) { jouer_le_cas(GetParam(), branchement::fichiers); }

// Par des tubes, le jeu ne voit pas davantage de terminal : tout doit être pareil.
TEST_P(Transcription, PareilParDesTubes) { jouer_le_cas(GetParam(), branchement::tubes); }

INSTANTIATE_TEST_SUITE_P(Cas, Transcription, ::testing::ValuesIn(noms_des_cas()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Une courte partie à deux, de la question du mode à l'arrêt.
const std::string PARTIE_COURTE =
    "0\nAna\nBea\n0\n"
    "1 1\n1 2\n2 1\n2 2\n2 3\n3 1\n3 2\n3 3\n3 4\n"
    "8 8\n8 7\n7 8\n7 7\n7 6\n6 8\n6 7\n6 6\n6 5\n"
    "8 8\n1 1\n99 1\n";

using attendu::occurrences;

TEST(FinDEntree, ArretPropreQuelQueSoitLePointDeCoupure) {
    const fs::path dossier = dossier_neuf();
    // La nouvelle partie est enregistrée, ses six fichiers ensemble, dès que la neuvième
    // case du second joueur est lue ; le premier échange dès que le y du second joueur l'est.
    const std::size_t flottes_placees = PARTIE_COURTE.find("6 5\n8 8") + 3;
    const std::size_t premier_echange_lu = PARTIE_COURTE.rfind("99") - 1;
    for (std::size_t taille = 0; taille < PARTIE_COURTE.size(); ++taille) {
        for (const fs::directory_entry& f : fs::directory_iterator(dossier)) fs::remove(f.path());
        const resultat r = lancer_jeu(dossier, PARTIE_COURTE.substr(0, taille));
        SCOPED_TRACE("entrée coupée après " + std::to_string(taille) + " octets");
        ASSERT_EQ(0, r.code);
        const std::string fin = sortie_sur_la_cible(attendu::STOPPEE);
        ASSERT_GE(r.sortie.size(), fin.size());
        EXPECT_EQ(fin, r.sortie.substr(r.sortie.size() - fin.size()));
        EXPECT_EQ(1U, occurrences(r.sortie, "PARTIE STOPPEE"));
        EXPECT_EQ(0U, occurrences(r.sortie, "ERREUR")) << "la fin de l'entrée n'est pas une réponse refusée";
        EXPECT_EQ(0U, occurrences(r.sortie, "HORS GRILLE"));
        EXPECT_EQ("", r.erreurs);
        for (const char* nom : {"grille_j1.txt", "grille_j2.txt", "grille_j1_tirs.txt", "grille_j2_tirs.txt", "tc2.txt"}) {
            EXPECT_EQ(taille >= flottes_placees, fs::exists(dossier / nom)) << nom;
        }
        if (taille >= flottes_placees) {
            EXPECT_EQ(taille >= premier_echange_lu ? "1" : "0", lire_fichier(dossier / "tc1.txt"));
        } else {
            EXPECT_FALSE(fs::exists(dossier / "tc1.txt"));
        }
    }
}

TEST(FinDEntree, LaPartieEntiereSArreteSurLaValeurDArret) {
    const fs::path dossier = dossier_neuf();
    const resultat r = lancer_jeu(dossier, PARTIE_COURTE);
    EXPECT_EQ(0, r.code);
    EXPECT_EQ("1", lire_fichier(dossier / "tc1.txt"));
    EXPECT_EQ("1", lire_fichier(dossier / "tc2.txt"));
}

// Une partie neuve dans un dossier qui tient déjà une sauvegarde : chaque fichier est remplacé
// sur place, à l'octet près (64 lettres sans fin de ligne, un score sans fin de ligne, même
// sous Windows), et aucun fichier temporaire ni journal ne reste : le fichier de verrou seul s'y ajoute.
TEST(FichiersDeSauvegarde, LesAnciensSontRemplacesSansFinDeLigne) {
    const fs::path dossier = dossier_neuf();
    const std::pair<const char*, std::string> attendus[] = {
        {"grille_j1.txt", "TT------CCC-----PPPP" + std::string(44, '-')},
        {"grille_j2.txt", std::string(40, '-') + "----PPPP-----CCC------TT"},
        {"grille_j1_tirs.txt", std::string(63, '-') + "O"},
        {"grille_j2_tirs.txt", "O" + std::string(63, '-')},
        {"tc1.txt", "1"},
        {"tc2.txt", "1"},
    };
    for (const auto& [nom, contenu] : attendus) ecrire_fichier(dossier / nom, "ancien contenu\r\n");

    const resultat r = lancer_jeu(dossier, PARTIE_COURTE);

    ASSERT_EQ(0, r.code);
    EXPECT_EQ("", r.erreurs);
    for (const auto& [nom, contenu] : attendus) EXPECT_TRUE(memes_octets(contenu, lire_fichier(dossier / nom))) << nom;
    int fichiers = 0;
    for (const fs::directory_entry& f : fs::directory_iterator(dossier)) {
        ++fichiers;
        EXPECT_NE(".tmp", f.path().extension()) << f.path().filename() << " est resté";
    }
    EXPECT_TRUE(fs::is_regular_file(dossier / "bataille-navale.verrou"));
    EXPECT_EQ(7, fichiers);
}

// Contre le PC, sa flotte et ses tirs viennent du générateur graine par l'heure en secondes :
// une des graines de la durée du test les redonne exactement.
TEST(ContreLePc, FlotteEtTirsDuPcRedonnesParLaGraineDeLHeure) {
    const fs::path dossier = dossier_neuf();
    const std::string flotte_j1 = "TT------CCC-----PPPP" + std::string(44, '-');
    const std::time_t avant = std::time(nullptr);
    const resultat r = lancer_jeu(dossier, "1\nAna\n0\n1 1\n1 2\n2 1\n2 2\n2 3\n3 1\n3 2\n3 3\n3 4\n"
                                           "8 8\n7 7\n6 6\n99 1\n");
    const std::time_t apres = std::time(nullptr);
    ASSERT_EQ(0, r.code);
    EXPECT_EQ(std::string::npos, r.sortie.find("Pseudo du second joueur"));
    EXPECT_EQ(flotte_j1, lire_fichier(dossier / "grille_j1.txt"));
    const std::string flotte_pc = lire_fichier(dossier / "grille_j2.txt");
    EXPECT_NE(std::string::npos,
              lisible(r.sortie).find(sortie_sur_la_cible("<EFFACER>" + attendu::GRILLE_DU_PC_PLACEE + affichage(flotte_pc) +
                                                         attendu::PAUSE + "<EFFACER>")));
    bool trouvee = false;
    for (std::time_t graine = avant; graine <= apres && !trouvee; ++graine) {
        std::mt19937 generateur(static_cast<std::mt19937::result_type>(graine));
        if (flotte_pc_rejouee(generateur) != flotte_pc) continue;
        trouvee = true;
        std::string tirs(64, '-');
        int score = 0;
        for (int echange = 0; echange < 3; ++echange) {
            const int ligne = static_cast<int>(generateur() % 8);
            const int colonne = static_cast<int>(generateur() % 8);
            const char cible = flotte_j1[static_cast<std::size_t>(ligne * 8 + colonne)];
            tirs[static_cast<std::size_t>(ligne * 8 + colonne)] = cible == '-' ? 'X' : 'O';
            score += static_cast<int>(attendu::points(cible, score));
        }
        EXPECT_EQ(tirs, lire_fichier(dossier / "grille_j2_tirs.txt"));
        EXPECT_EQ(std::to_string(score), lire_fichier(dossier / "tc2.txt"));
    }
    EXPECT_TRUE(trouvee) << "aucune graine entre " << avant << " et " << apres << " ne redonne " << flotte_pc;
}

// 64 échanges contre le PC : le PC fort a tiré sur chacune des 64 cases, le PC ordinaire, qui
// tire au hasard et peut retirer au même endroit, en laisse (64 tirs distincts sur 64 cases
// au hasard : une chance sur 10^27). Les écrans ne diffèrent que par ce que les tirs du PC montrent.
TEST(ContreLePc, LePcFortTireSurToutesLesCasesEnSoixanteQuatreEchanges) {
    std::string entree = "1\nAna\n0\n1 1\n1 2\n2 1\n2 2\n2 3\n3 1\n3 2\n3 3\n3 4\n";
    for (int i = 0; i < 64; ++i) entree += std::to_string(i / 8 + 1) + " " + std::to_string(i % 8 + 1) + "\n";
    entree += "99 1\n";
    for (const bool fort : {true, false}) {
        SCOPED_TRACE(fort ? "--pc-fort" : "sans option");
        const fs::path dossier = dossier_neuf();
        const resultat r = lancer_jeu(dossier, entree, branchement::fichiers,
                                      fort ? std::vector<std::string>{"--pc-fort"} : std::vector<std::string>{});
        ASSERT_EQ(0, r.code);
        EXPECT_EQ("", r.erreurs);
        EXPECT_EQ(1U, occurrences(r.sortie, "PARTIE STOPPEE"));
        EXPECT_EQ(64U, occurrences(r.sortie, "Le PC a r"));
        const std::string tirs = lire_fichier(dossier / "grille_j2_tirs.txt");
        ASSERT_EQ(64U, tirs.size());
        EXPECT_EQ(fort, tirs.find('-') == std::string::npos) << tirs;
    }
}

}  // namespace
