#include "console_nulle.h"
#include "console_scriptee.h"

#include <string>
#include <vector>

namespace {

// Une lecture attendue : ce qu'elle rend et, si valeur, le nombre lu.
struct attendue {
    lecture quoi;
    int nombre;
};

struct cas_entier {
    const char* entree;
    std::vector<attendue> lectures;
    const char* reste;  // ce qui doit rester dans le flux après ces lectures
};

class LireEntier : public ::testing::TestWithParam<cas_entier> {};

TEST_P(LireEntier, LitCommeLeFormatDecimalEtRefuseLeReste) {
    const cas_entier& cas = GetParam();
    console_scriptee s(cas.entree);
    for (const attendue& a : cas.lectures) {
        int variable = -777;
        EXPECT_EQ(a.quoi, lire_entier(s.c, variable)) << cas.entree;
        // Sans valeur, la variable garde ce qu'elle tenait.
        EXPECT_EQ(a.quoi == lecture::valeur ? a.nombre : -777, variable) << cas.entree;
    }
    EXPECT_EQ(cas.reste, s.reste()) << cas.entree;
}

const lecture V = lecture::valeur;
const lecture S = lecture::sans_valeur;
const lecture F = lecture::fin;

INSTANTIATE_TEST_SUITE_P(
    Cas, LireEntier,
    ::testing::Values(
        // Deux nombres sur une ligne répondent à deux questions ; la fin de ligne reste.
        cas_entier{"3 5\n", {{V, 3}, {V, 5}}, "\n"},
        cas_entier{" \n\n\t -12\n", {{V, -12}}, "\n"}, cas_entier{"+7 x", {{V, 7}}, " x"},
        cas_entier{"12abc 4\n9\n", {{V, 12}, {S, 0}, {V, 9}}, "\n"},
        // Un jeton qui n'est pas un nombre emporte le reste de sa ligne.
        cas_entier{"abc 7\n8\n", {{S, 0}, {V, 8}}, "\n"}, cas_entier{"-\n3\n", {{S, 0}, {V, 3}}, "\n"},
        cas_entier{"2147483647 -2147483648\n", {{V, 2147483647}, {V, -2147483647 - 1}}, "\n"},
        cas_entier{"2147483648 1\n5\n", {{S, 0}, {V, 5}}, "\n"},
        cas_entier{"-2147483649\n5\n", {{S, 0}, {V, 5}}, "\n"},
        cas_entier{"99999999999999999999999999\n6\n", {{S, 0}, {V, 6}}, "\n"},
        // La fin de l'entrée avant tout chiffre, et après un nombre coupé.
        cas_entier{"", {{F, 0}, {F, 0}}, ""}, cas_entier{" \n \n", {{F, 0}}, ""},
        cas_entier{"abc", {{F, 0}}, ""}, cas_entier{"-", {{F, 0}}, ""}, cas_entier{"+ 4", {{F, 0}}, ""},
        cas_entier{"5", {{V, 5}, {F, 0}}, ""}));

TEST(LireMot, UnMotParLectureLeSecondResteDansLeFlux) {
    console_scriptee s("  Jean Paul\n");
    char mot[TAILLE_PSEUDO];
    ASSERT_EQ(lecture::valeur, lire_mot(s.c, mot));
    EXPECT_STREQ("Jean", mot);
    EXPECT_EQ(" Paul\n", s.reste());
}

TEST(LireMot, GardeVingtCaracteresSansCouperUnCaractereUtf8) {
    std::string long_ascii(25, 'a');
    std::string long_accents;
    for (int i = 0; i < 25; ++i) long_accents += "\xC3\xA9";
    console_scriptee s(long_ascii + "b " + long_accents + "\nsuite");
    char mot[TAILLE_PSEUDO];
    ASSERT_EQ(lecture::valeur, lire_mot(s.c, mot));
    EXPECT_EQ(std::string(20, 'a'), mot);
    ASSERT_EQ(lecture::valeur, lire_mot(s.c, mot));
    EXPECT_EQ(long_accents.substr(0, 40), mot);
    ASSERT_EQ(lecture::valeur, lire_mot(s.c, mot));
    EXPECT_STREQ("suite", mot);
    EXPECT_EQ(lecture::fin, lire_mot(s.c, mot));
}

TEST(LireMot, FinDeLEntree) {
    console_scriptee s(" \n\t");
    char mot[TAILLE_PSEUDO] = "avant";
    EXPECT_EQ(lecture::fin, lire_mot(s.c, mot));
    EXPECT_STREQ("avant", mot);
}

TEST(LireMot, EnPage850UnCaractereEstUnOctet) {
    // Vingt-cinq « é » en UTF-8 font cinquante octets : la console en page 850 en garde vingt,
    // même au milieu d'un caractère, puisqu'elle ne lit jamais d'UTF-8.
    std::string long_accents;
    for (int i = 0; i < 25; ++i) long_accents += "\xC3\xA9";
    console_scriptee s("\x82\x82\x82 " + long_accents + "\n");
    s.c.utf8 = false;
    char mot[TAILLE_PSEUDO];
    ASSERT_EQ(lecture::valeur, lire_mot(s.c, mot));
    EXPECT_STREQ("\x82\x82\x82", mot);
    ASSERT_EQ(lecture::valeur, lire_mot(s.c, mot));
    EXPECT_EQ(long_accents.substr(0, 20), mot);
    EXPECT_EQ("\n", s.reste());
}

TEST(Composer, LePseudonymeEstCopieTelQuelEtLesAccentsSontEnUtf8) {
    console_scriptee s;
    EXPECT_EQ("\n        Tir JOUEUR %d%s\\n%n\n", composer(s.c, "\n        Tir JOUEUR %s\n", "%d%s\\n%n"));
    EXPECT_EQ("R\xC3\xA9" "alis\xC3\xA9 \xC3\xA0 \xC3\xA2 \xC3\xAA \xC3\x89", composer(s.c, "Réalisé à â ê É"));
    EXPECT_EQ("a  b", composer(s.c, "a %s b"));
}

// Les cinq lettres du jeu prennent leur code de la page 850 ; tout le reste, le pseudonyme
// compris, passe tel quel.
TEST(Composer, EnPage850LesLettresDuJeuPrennentLeurCode) {
    console_scriptee s;
    s.c.utf8 = false;
    EXPECT_EQ("R\x82" "alis\x82 \x85 \x83 \x88 \x90 !", composer(s.c, "Réalisé à â ê É !"));
    // Le ô de « l'hôte », dans les lignes du jeu à deux machines.
    EXPECT_EQ("l'h\x93te", composer(s.c, "l'hôte"));
    EXPECT_EQ("Tir \xC3\xA9t\xC3\xA9 \x82", composer(s.c, "Tir %s é", "\xC3\xA9t\xC3\xA9"));
    // Un 0xC3 qui n'annonce pas une des lettres du jeu reste tel quel.
    EXPECT_EQ("\xC3\xBC \xC3", composer(s.c, "\xC3\xBC \xC3"));
}

// Les octets qu'une case peut tenir, montrés seuls : un caractère imprimable de l'encodage
// de la console tel quel, tout autre octet « ? ».
TEST(OctetAffichable, ImprimableDansLEncodageDeLaConsoleSinonPointDInterrogation) {
    const struct {
        unsigned char octet;
        char en_utf8;
        char en_850;
    } cas[] = {
        {'T', 'T', 'T'},   {'-', '-', '-'},   {' ', ' ', ' '},   {'~', '~', '~'},   {'z', 'z', 'z'},
        {0x00, '?', '?'},  {0x07, '?', '?'},  {0x09, '?', '?'},  {0x0A, '?', '?'},  {0x1B, '?', '?'},
        {0x1F, '?', '?'},  {0x7F, '?', '?'},  {0x80, '?', '\x80'}, {0x9B, '?', '\x9B'}, {0xC3, '?', '\xC3'},
        {0xE9, '?', '\xE9'}, {0xFF, '?', '\xFF'},
    };
    console_scriptee utf8;
    console_scriptee page_850;
    page_850.c.utf8 = false;
    for (const auto& c : cas) {
        const char octet = static_cast<char>(c.octet);
        EXPECT_EQ(c.en_utf8, octet_affichable(utf8.c, octet)) << static_cast<int>(c.octet);
        EXPECT_EQ(c.en_850, octet_affichable(page_850.c, octet)) << static_cast<int>(c.octet);
    }
}

// Sur un terminal qui a ses commandes, l'effacement et la pause sont les siennes, sans
// un octet du jeu ; l'attente lit une touche.
TEST(OperationsSurUnTerminal, LesCommandesDuSystemeSansRienEcrire) {
    console_scriptee s("12\n");
    s.c.entree_terminal = true;
    s.c.sortie_terminal = true;
    commandes_du_systeme = true;
    const appels_de_la_plateforme avant = appels_terminal;
    effacer_ecran(s.c);
    pause_console(s.c);
    attendre_touche(s.c);
    EXPECT_EQ("", s.sortie.str());
    EXPECT_EQ(avant.effacements + 1, appels_terminal.effacements);
    EXPECT_EQ(avant.pauses + 1, appels_terminal.pauses);
    EXPECT_EQ(avant.touches + 1, appels_terminal.touches);
    EXPECT_EQ("12\n", s.reste());
}

// Sans commandes (un terminal POSIX, la page) : la séquence d'un tube, puis l'invite, une
// touche lue et le saut de ligne ; rien n'est pris de l'entrée.
TEST(OperationsSurUnTerminal, SansCommandesLaSequenceEtLInviteSuivieDUneTouche) {
    console_scriptee s("12\n");
    s.c.entree_terminal = true;
    s.c.sortie_terminal = true;
    commandes_du_systeme = false;
    const appels_de_la_plateforme avant = appels_terminal;
    effacer_ecran(s.c);
    pause_console(s.c);
    commandes_du_systeme = true;
    EXPECT_EQ(EFFACER + PAUSE, s.sortie.str());
    EXPECT_EQ(avant.touches + 1, appels_terminal.touches) << "la pause attend une touche";
    EXPECT_EQ("12\n", s.reste());
}

TEST(OperationsHorsTerminal, EffacerPauserAttendreSansRienLire) {
    console_scriptee s("12 reste\n");
    int x = 0;
    ASSERT_EQ(lecture::valeur, lire_entier(s.c, x));
    effacer_ecran(s.c);
    pause_console(s.c);
    attendre_touche(s.c);
    EXPECT_EQ(EFFACER + PAUSE, s.sortie.str());
    // Ni la pause ni l'attente d'une touche ne prennent ce qui reste à lire.
    EXPECT_EQ(" reste\n", s.reste());
}

}  // namespace
