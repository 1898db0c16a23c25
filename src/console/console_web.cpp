// La console dans une page web (Emscripten).
//
// Dans la page, web/terminal.js fournit Module.terminalDeLaPage : un terminal xterm.js qui
// se conduit comme un terminal POSIX (lignes éditées avec écho, touche lue sans écho).
// Les flux standard y sont branchés ici (les sauvegardes, elles, sont dans
// fichiers/stockage_web.cpp). Sans page (sous node, pour les tests), le jeu garde les
// flux du processus, comme un programme POSIX lancé par tube.
#include "console/plateforme.h"
#include "console/tampon_de_sortie.h"

#include <iostream>
#include <streambuf>

#include <emscripten.h>

const bool CONSOLE_UTF8 = true;

namespace {

// clang-format off
EM_JS(int, page_presente, (), {
    return Module.terminalDeLaPage ? 1 : 0;
});

// flux : 1 la sortie standard, 2 la sortie d'erreur ; les octets sont copiés tels quels.
EM_JS(void, ecrire_dans_la_page, (const char* octets, int taille, int flux), {
    Module.terminalDeLaPage.ecrire(HEAPU8.slice(octets, octets + taille), flux);
});

// Une ligne complète (ou ce qui reste avant la fin de l'entrée), au plus taille octets ;
// 0 à la fin de l'entrée.
EM_ASYNC_JS(int, lire_dans_la_page, (char* tampon, int taille), {
    const octets = await Module.terminalDeLaPage.lireLigne(taille);
    HEAPU8.set(octets, tampon);
    return octets.length;
});

EM_ASYNC_JS(void, touche_dans_la_page, (), {
    await Module.terminalDeLaPage.lireTouche();
});

// clang-format on

constexpr int TAILLE_TAMPON = 4096;

// La sortie vers le terminal de la page, vidée à chaque flush (le jeu vide avant chaque lecture).
class tampon_vers_la_page : public tampon_de_sortie {
public:
    explicit tampon_vers_la_page(int flux) : flux_(flux) {}

protected:
    void envoyer(const char* octets, int longueur) override { ecrire_dans_la_page(octets, longueur, flux_); }

private:
    int flux_;
};

// L'entrée depuis le terminal de la page : une ligne validée par Entrée à la fois, comme
// un terminal POSIX en mode canonique.
class tampon_depuis_la_page : public std::streambuf {
protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        const int lus = lire_dans_la_page(tampon_, TAILLE_TAMPON);
        if (lus <= 0) return traits_type::eof();
        setg(tampon_, tampon_, tampon_ + lus);
        return traits_type::to_int_type(*gptr());
    }

private:
    char tampon_[TAILLE_TAMPON];
};

bool dans_la_page() {
    static const bool presente = page_presente() != 0;
    return presente;
}

}  // namespace

void preparer_flux_standard() {
    if (!dans_la_page()) return;
    static tampon_vers_la_page sortie(1);
    static tampon_vers_la_page erreurs(2);
    static tampon_depuis_la_page entree;
    std::cout.rdbuf(&sortie);
    std::cerr.rdbuf(&erreurs);
    std::cin.rdbuf(&entree);
}

// Le terminal de la page efface par la séquence et n'a pas de commande de pause.
bool effacer_par_le_systeme() { return false; }
bool pause_par_le_systeme() { return false; }

std::string page_850_vers_utf8(std::string_view octets) { return std::string(octets); }
std::string utf8_vers_page_850(std::string_view texte) { return std::string(texte); }

// Le terminal de la page n'a pas de mode à remettre.
void remettre_terminal() {}

void lire_touche() {
    if (dans_la_page()) touche_dans_la_page();
}

// Le terminal de la page est le seul terminal : sous node, les flux sont des fichiers ou des tubes.
bool entree_est_terminal() { return dans_la_page(); }
bool sortie_est_terminal() { return dans_la_page(); }
