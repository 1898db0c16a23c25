// Les opérations de fichiers de la plateforme et ce que le moment de sauvegarde en fait :
// ce qui compte comme absent à la relecture, le fichier de verrou qui ne sert pas, la
// taille d'un journal, les lignes du compte rendu et les signaux qu'il retient.
#include "console_scriptee.h"

#include "fichiers/fichiers.h"
#include "jeu/jeu.h"
#include "sauvegarde/sauvegarde.h"

#include <csignal>
#include <string>
#include <system_error>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class Fichiers : public DansUnDossierNeuf {};

const std::string FLOTTE = "TT------CCC-----PPPP" + std::string(44, '-');
const char* const SIX[] = {"grille_j1.txt",      "grille_j2.txt", "grille_j1_tirs.txt",
                           "grille_j2_tirs.txt", "tc1.txt",       "tc2.txt"};

// Ce qui se trouve à un nom de sauvegarde, et ce que la relecture doit en dire.
struct cas_ouverture {
    const char* nom;
    void (*poser)(const fs::path& chemin, const fs::path& ailleurs);
    ouverture attendue;
};

void PrintTo(const cas_ouverture& c, std::ostream* sortie) { *sortie << c.nom; }

class OuvertureEnLecture : public Fichiers, public ::testing::WithParamInterface<cas_ouverture> {};

// Un lien n'est jamais suivi, même vers un fichier ordinaire que le jeu pourrait lire ;
// ce qui n'est pas un fichier ordinaire compte comme absent, sans jamais bloquer.
TEST_P(OuvertureEnLecture, SeulUnFichierOrdinaireSOuvre) {
    const fs::path ailleurs = dossier.parent_path() / (dossier.filename().string() + "-ailleurs.txt");
    ecrire_dans(ailleurs, FLOTTE);
    GetParam().poser("tc1.txt", ailleurs);
    fichier_lu fichier;
    std::error_code erreur;
    EXPECT_EQ(GetParam().attendue, ouvrir_en_lecture("tc1.txt", fichier, erreur));
    EXPECT_EQ(GetParam().attendue == ouverture::ouvert, fichier.poignee != -1);
    EXPECT_FALSE(erreur) << erreur.message();
    fermer_fichier(fichier);
    fs::remove(ailleurs);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, OuvertureEnLecture,
    ::testing::Values(
        cas_ouverture{"fichierOrdinaire", [](const fs::path& c, const fs::path&) { ecrire_dans(c, "5"); },
                      ouverture::ouvert},
        cas_ouverture{"absent", [](const fs::path&, const fs::path&) {}, ouverture::absent},
        cas_ouverture{"lienVersUnFichier", [](const fs::path& c, const fs::path& a) { fs::create_symlink(a, c); },
                      ouverture::absent},
        cas_ouverture{"lienVersRien", [](const fs::path& c, const fs::path& a) { fs::create_symlink(a.string() + "-non", c); },
                      ouverture::absent},
        cas_ouverture{"dossier", [](const fs::path& c, const fs::path&) { fs::create_directory(c); }, ouverture::absent},
        cas_ouverture{"tubeNomme", [](const fs::path& c, const fs::path&) { ASSERT_EQ(0, mkfifo(c.c_str(), 0600)); },
                      ouverture::absent}),
    [](const ::testing::TestParamInfo<cas_ouverture>& info) { return std::string(info.param.nom); });

// Lu à travers un lien, le fichier du dehors ne doit jamais devenir la partie reprise.
TEST_F(Fichiers, UnLienAUnNomDeSauvegardeLaRendIncomplete) {
    const fs::path ailleurs = dossier.parent_path() / (dossier.filename().string() + "-secret.txt");
    ecrire_dans(ailleurs, std::string(64, 'S'));
    for (const char* lie : SIX) {
        SCOPED_TRACE(lie);
        for (const char* nom : SIX) {
            fs::remove(nom);
            ecrire_dans(nom, nom[0] == 't' ? "5" : FLOTTE);
        }
        fs::remove(lie);
        fs::create_symlink(ailleurs, lie);
        etat_partie lu = etat_de_depart();
        EXPECT_FALSE(lire_sauvegarde(lu));
        EXPECT_EQ(0, lire_sauvegarde(lu).echecs) << "un lien compte comme absent, pas comme illisible";
    }
    fs::remove(ailleurs);
}

std::string journal_de(const std::string contenus[6]) {
    std::string j = "bataille-navale journal 1\n";
    for (int i = 0; i < 6; ++i) j += std::string(SIX[i]) + " " + std::to_string(contenus[i].size()) + "\n" + contenus[i] + "\n";
    return j + "fin\n";
}

// Un journal entier de la taille donnée : le score du joueur 2 suivi de blancs pour l'allonger.
std::string journal_de_taille(std::size_t taille) {
    std::string contenus[6] = {FLOTTE, FLOTTE, std::string(64, '-'), std::string(64, '-'), "7", "9"};
    std::string j = journal_de(contenus);
    // Chaque blanc ajouté allonge le journal d'un octet, et parfois sa longueur d'un chiffre.
    while (j.size() < taille) {
        contenus[5] += ' ';
        j = journal_de(contenus);
    }
    EXPECT_EQ(taille, j.size());
    return j;
}

// Un journal de plus de 4096 octets n'est pas celui du jeu : déchiré, il est retiré et la
// reprise lit les six fichiers ; à 4096 octets il est encore fini.
TEST_F(Fichiers, UnJournalDePlusDe4096OctetsEstDechire) {
    for (const std::size_t taille : {std::size_t{4096}, std::size_t{4097}}) {
        SCOPED_TRACE(taille);
        for (const char* nom : SIX) ecrire_dans(nom, nom[0] == 't' ? "5" : std::string(64, '-'));
        ecrire_dans(FICHIER_JOURNAL, journal_de_taille(taille));
        etat_partie lu = etat_de_depart();
        ASSERT_TRUE(lire_sauvegarde(lu));
        EXPECT_FALSE(fs::exists(FICHIER_JOURNAL));
        EXPECT_EQ(taille <= 4096 ? 7 : 5, lu.tc1);
        EXPECT_EQ(taille <= 4096 ? FLOTTE : std::string(64, '-'), lire("grille_j1.txt"));
    }
}

// Le fichier de verrou qui ne sert pas : ni attendu ni tenu, et la raison en est donnée.
struct cas_verrou {
    const char* nom;
    void (*poser)();
    const char* raison;
};

void PrintTo(const cas_verrou& c, std::ostream* sortie) { *sortie << c.nom; }

class VerrouQuiNeSertPas : public Fichiers, public ::testing::WithParamInterface<cas_verrou> {};

TEST_P(VerrouQuiNeSertPas, NiAttenduNiTenuAvecSaRaison) {
    if (geteuid() != 0 && std::string(GetParam().nom) == "dUnAutreUtilisateur") {
        GTEST_SKIP() << "il faut root pour donner le fichier de verrou à nobody";
    }
    GetParam().poser();
    verrou_dossier verrou;
    const std::error_code erreur = verrouiller_dossier(verrou, true);
    EXPECT_EQ(-1, verrou.poignee);
    EXPECT_EQ(GetParam().raison, erreur.message());
    deverrouiller_dossier(verrou);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, VerrouQuiNeSertPas,
    ::testing::Values(cas_verrou{"dUnAutreUtilisateur",
                                 [] {
                                     ecrire_dans(FICHIER_VERROU, "");
                                     ASSERT_EQ(0, chown(FICHIER_VERROU, 65534, 65534));
                                 },
                                 "fichier d'un autre utilisateur"},
                      cas_verrou{"dossier", [] { fs::create_directory(FICHIER_VERROU); }, "pas un fichier ordinaire"},
                      cas_verrou{"lien", [] { fs::create_symlink("ailleurs", FICHIER_VERROU); },
                                 "Too many levels of symbolic links"}),
    [](const ::testing::TestParamInfo<cas_verrou>& info) { return std::string(info.param.nom); });

// Absent, le fichier de verrou est créé à 0600 et tenu ; à nous, il est tenu.
TEST_F(Fichiers, LeFichierDeVerrouANousEstTenu) {
    for (int fois = 0; fois < 2; ++fois) {
        verrou_dossier verrou;
        EXPECT_FALSE(verrouiller_dossier(verrou, true));
        EXPECT_NE(-1, verrou.poignee);
        deverrouiller_dossier(verrou);
        struct stat s = {};
        ASSERT_EQ(0, lstat(FICHIER_VERROU, &s));
        EXPECT_TRUE(S_ISREG(s.st_mode));
        EXPECT_EQ(0600U, s.st_mode & 07777U);
    }
}

// Les lignes d'un compte rendu, telles que le joueur les lit.
struct cas_ligne {
    const char* nom;
    echec_fichier echec;
    bool abandon;
    const char* lignes;
};

void PrintTo(const cas_ligne& c, std::ostream* sortie) { *sortie << c.nom; }

class LignesDuCompteRendu : public ::testing::TestWithParam<cas_ligne> {};

TEST_P(LignesDuCompteRendu, DisentLeFichierEtLaRaisonDuSysteme) {
    compte_rendu rendu;
    rendu.liste[0] = GetParam().echec;
    rendu.echecs = 1;
    rendu.abandon = GetParam().abandon;
    console_scriptee s;
    signaler_enregistrement(s.c, rendu);
    EXPECT_EQ(GetParam().lignes, s.erreurs.str());
    EXPECT_EQ("", s.sortie.str());
}

INSTANTIATE_TEST_SUITE_P(
    Cas, LignesDuCompteRendu,
    ::testing::Values(
        cas_ligne{"verrouDUnAutre",
                  {FICHIER_VERROU, operation::verrou, erreur_du_jeu(raison_du_jeu::fichier_d_un_autre)},
                  false,
                  "bataille-navale: dossier non verrouill\xC3\xA9 (bataille-navale.verrou : fichier d'un autre "
                  "utilisateur) : une autre partie lanc\xC3\xA9" "e dans ce dossier pourrait m\xC3\xAAler ses fichiers "
                  "\xC3\xA0 ceux-ci\n"},
        cas_ligne{"lectureImpossible",
                  {"bataille-navale.journal", operation::lecture, std::error_code(EIO, std::generic_category())},
                  false,
                  "bataille-navale: impossible de lire bataille-navale.journal : Input/output error\n"},
        cas_ligne{"synchronisationImpossible",
                  {nullptr, operation::synchronisation, std::error_code(EIO, std::generic_category())},
                  false,
                  "bataille-navale: impossible de synchroniser le dossier : Input/output error\n"},
        cas_ligne{"journalNonEngage",
                  {"bataille-navale.journal", operation::ecriture, std::error_code(ENOSPC, std::generic_category())},
                  true,
                  "bataille-navale: impossible d'enregistrer bataille-navale.journal : No space left on device\n"
                  "bataille-navale: \xC3\xA9" "change non enregistr\xC3\xA9, la sauvegarde reste celle de l'\xC3\xA9"
                  "change pr\xC3\xA9" "c\xC3\xA9" "dent\n"}),
    [](const ::testing::TestParamInfo<cas_ligne>& info) { return std::string(info.param.nom); });

bool sigint_retenu() {
    sigset_t masque;
    sigemptyset(&masque);
    sigprocmask(SIG_BLOCK, nullptr, &masque);
    return sigismember(&masque, SIGINT) == 1;
}

// Un moment engagé garde les signaux retenus tant que son compte rendu n'est pas dit :
// un arrêt demandé pendant le moment ne coupe pas ses lignes.
TEST_F(Fichiers, LesSignauxPartentQuandLeCompteRenduEstDit) {
    ASSERT_FALSE(sigint_retenu());
    {
        compte_rendu rendu = enregistrer_partie(etat_de_depart());
        EXPECT_EQ(0, rendu.echecs);
        EXPECT_TRUE(sigint_retenu());
        {
            // Déplacé, il les garde : c'est le dernier qui les rend.
            const compte_rendu deplace = std::move(rendu);
        }
        EXPECT_FALSE(sigint_retenu());
    }
    // Un moment qui n'engage rien ne retient rien au-delà de lui.
    fs::create_directory(FICHIER_JOURNAL);
    ecrire_dans(std::string(FICHIER_JOURNAL) + "/LISEZMOI", "un obstacle");
    {
        const compte_rendu rendu = enregistrer_partie(etat_de_depart());
        EXPECT_TRUE(rendu.abandon);
    }
    EXPECT_FALSE(sigint_retenu());
}

}  // namespace
