// Le dossier de la partie dans une page web (Emscripten) : IndexedDB, par IDBFS monté sur
// le dossier courant. web/page.js fournit Module.stockageDeLaPage ; sans lui (sous node,
// pour les tests), le dossier est celui du processus, sur disque, comme sous POSIX.
// Les fichiers eux-mêmes passent par fichiers_posix.cpp, dont le fsync est celui de
// web/synchronisation.js : rien n'atteint IndexedDB avant la synchronisation du dossier.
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
    await Module.stockageDeLaPage.relire(FS, chemin);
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

verrou_dossier verrouiller_dossier(bool exclusif) { return verrouiller_sur_disque(exclusif); }
void deverrouiller_dossier(verrou_dossier& verrou) { deverrouiller_sur_disque(verrou); }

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
