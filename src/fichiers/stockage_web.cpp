// Le dossier de la partie dans une page web (Emscripten) : IndexedDB, par IDBFS monté sur
// le dossier courant. web/page.js fournit Module.stockageDeLaPage ; sans lui (sous node,
// pour les tests), le dossier est celui du processus, sur disque, comme sous POSIX.
// Les fichiers eux-mêmes passent par fichiers_posix.cpp, dont le fsync est celui de
// web/synchronisation.js : rien n'atteint IndexedDB avant la transaction du stockage.
// Le verrou du stockage est celui de tous les onglets du site (Web Locks) : une fois
// pris, le dossier en mémoire est relu depuis IndexedDB, où un autre onglet a pu enregistrer.
#include "fichiers/fichiers.h"
#include "fichiers/stockage.h"

#include <cerrno>

#include <sys/stat.h>

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(int, stockage_present, (), {
    return Module.stockageDeLaPage ? 1 : 0;
});

// Le dossier de la partie : créé, monté puis relu depuis IndexedDB.
// Un stockage refusé laisse le dossier en mémoire seulement : la partie se joue quand même.
EM_ASYNC_JS(void, monter_stockage, (const char* dossier), {
    const chemin = UTF8ToString(dossier);
    FS.mkdir(chemin);
    FS.mount(IDBFS, {}, chemin);
    FS.chdir(chemin);
    await Module.stockageDeLaPage.relire(FS, IDBFS, chemin);
});

// Rend la main une fois le verrou des onglets tenu et le dossier relu.
EM_ASYNC_JS(void, verrouiller_stockage, (int exclusif, const char* dossier), {
    await Module.stockageDeLaPage.verrouiller(exclusif !== 0, FS, IDBFS, UTF8ToString(dossier));
});

EM_JS(void, deverrouiller_stockage, (), {
    Module.stockageDeLaPage.deverrouiller();
});

// Tout le dossier écrit dans IndexedDB en une seule transaction, tout ou rien ;
// 0, ou l'erreur (un numéro errno) qui l'a fait échouer.
EM_ASYNC_JS(int, enregistrer_stockage, (const char* dossier, int plein, int refuse), {
    return await Module.stockageDeLaPage.ecrire(FS, IDBFS, UTF8ToString(dossier), plein, refuse);
});
// clang-format on

constexpr const char* DOSSIER_DE_LA_PARTIE = "/bataille-navale";

bool dans_la_page() {
    static const bool present = stockage_present() != 0;
    return present;
}

}  // namespace

// La page n'a pas d'umask : celui d'Emscripten, une valeur de remplissage, ôterait tous les
// droits d'un fichier neuf ; sans masque, il prend 0666.
void preparer_dossier() {
    umask(0);
    if (dans_la_page()) monter_stockage(DOSSIER_DE_LA_PARTIE);
}

void prendre_stockage(bool exclusif) {
    if (dans_la_page()) verrouiller_stockage(exclusif ? 1 : 0, DOSSIER_DE_LA_PARTIE);
}

void rendre_stockage() {
    if (dans_la_page()) deverrouiller_stockage();
}

std::error_code engager_stockage() {
    if (!dans_la_page()) return {};
    const int erreur = enregistrer_stockage(DOSSIER_DE_LA_PARTIE, ENOSPC, EIO);
    return erreur == 0 ? std::error_code() : std::error_code(erreur, std::generic_category());
}
