// Ce que plusieurs écrans montrent : le bandeau encadré, une grille sur une console.
#include "console_scriptee.h"

#include "commun/textes.h"
#include "jeu/ecrans.h"

#include <string>

namespace {

TEST(Bandeau, CadreAutourDuTitre) {
    console_scriptee s;
    montrer_bandeau(s.c, textes::TITRE);
    EXPECT_EQ(attendu::BANDEAU_TITRE, s.sortie.str());
}

TEST(Bandeau, LesLignesDeVictoireNeDifferentQueParLeursEspaces) {
    const struct {
        const char* modele;
        const char* pseudo;
        std::string ligne;
    } cas[] = {
        {textes::BRAVO_J1, "Ana", attendu::bravo_j1("Ana")},
        {textes::BRAVO_J2, "Bea", attendu::bravo_j2("Bea")},
        {textes::VICTOIRE_PC, "Ana", attendu::victoire_pc("Ana")},
    };
    for (const auto& c : cas) {
        console_scriptee s;
        montrer_bandeau(s.c, c.modele, c.pseudo);
        EXPECT_EQ(attendu::bandeau(c.ligne), s.sortie.str()) << c.pseudo;
    }
}

}  // namespace
