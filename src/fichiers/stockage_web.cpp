// Le dossier de la partie dans une page web (Emscripten) : IndexedDB, par IDBFS monté sur
// le dossier courant. web/stockage.js fournit Module.stockageDeLaPage ; sans lui (sous node,
// pour les tests), le dossier est celui du processus, sur disque, comme sous POSIX.
// Les fichiers eux-mêmes passent par fichiers_posix.cpp, dont le fsync est celui de
// web/synchronisation.js : rien n'atteint IndexedDB avant la synchronisation du dossier.
// Le verrou du dossier est aussi celui de tous les onglets du site (Web Locks) : une fois
// pris, le dossier en mémoire est relu depuis IndexedDB, où un autre onglet a pu enregistrer.
#include "fichiers/fichiers.h"
#include "fichiers/sur_disque.h"

#include <cerrno>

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
// 0, ou l'erreur à donner à errno.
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

void preparer_dossier() {
    if (dans_la_page()) monter_stockage(DOSSIER_DE_LA_PARTIE);
}

// Dans la page, le verrou des onglets d'abord, puis celui du dossier en mémoire, comme ailleurs.
verrou_dossier verrouiller_dossier(bool exclusif) {
    if (dans_la_page()) verrouiller_stockage(exclusif ? 1 : 0, DOSSIER_DE_LA_PARTIE);
    return verrouiller_sur_disque(exclusif);
}

void deverrouiller_dossier(verrou_dossier& verrou) {
    deverrouiller_sur_disque(verrou);
    if (dans_la_page()) deverrouiller_stockage();
}

// Dans la page, la transaction IndexedDB qui suit les renommages d'un moment de sauvegarde.
bool synchroniser_dossier() {
    if (!dans_la_page()) return synchroniser_sur_disque();
    const int erreur = enregistrer_stockage(DOSSIER_DE_LA_PARTIE, ENOSPC, EIO);
    if (erreur == 0) return true;
    errno = erreur;
    return false;
}

// Le journal retiré, le stockage ne le garde pas ; un échec ne coûte rien (la reprise le finirait).
void synchroniser_retrait() {
    if (dans_la_page()) synchroniser_dossier();
}

// La page n'a pas d'umask : celui d'Emscripten, une valeur de remplissage, ôterait tous les droits.
mode_t droits_par_defaut() { return 0666; }
