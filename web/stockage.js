// Les sauvegardes de la page : le dossier de la partie, monté par le jeu sur IndexedDB (IDBFS,
// voir fichiers/stockage_web.cpp), et le verrou qu'un verrou Web Locks partage entre tous les
// onglets du site. Seul ce module touche au système de fichiers d'Emscripten.
//
// Le dossier est écrit dans IndexedDB d'une seule transaction à la fin de chaque moment de
// sauvegarde, tout ou rien, et relu chaque fois que le jeu prend le verrou du dossier.
// Un navigateur qui refuse le verrou ou le stockage (données des sites bloquées, pas de Web
// Locks) n'est jamais attendu : la partie se joue, chaque moment de sauvegarde échoue, et la
// page le dit une fois sous le terminal.
import { page } from './etat.js';

const NOM_DU_VERROU = 'bataille-navale';
const JOURNAL = 'bataille-navale.journal';
// Au-delà, un accès à IndexedDB resté sans réponse (base bloquée par un autre onglet) est un échec.
const DELAI_STOCKAGE_MS = 10000;
const REFUS = 'Le navigateur refuse le stockage : la partie ne pourra pas être enregistrée.';

function avecDelai(promesse) {
  let minuterie;
  const delai = new Promise((_, refuser) => {
    minuterie = setTimeout(() => refuser(new Error('IndexedDB ne répond pas')), DELAI_STOCKAGE_MS);
  });
  return Promise.race([promesse, delai]).finally(() => clearTimeout(minuterie));
}

function enPromesse(appel) {
  return new Promise((tenir, refuser) => {
    try {
      appel((erreur, valeur) => (erreur ? refuser(erreur) : tenir(valeur)));
    } catch (erreur) {
      refuser(erreur);
    }
  });
}

// Dit une fois que rien ne s'enregistrera.
let avis = null;
function stockageRefuse() {
  if (page.stockage === 'refusé') return;
  page.stockage = 'refusé';
  avis.textContent = REFUS;
}
const refuse = () => page.stockage === 'refusé';

// Remplace le dossier en mémoire par ce qu'IndexedDB garde, d'une transaction en lecture : ce
// qu'un autre onglet a enregistré depuis compte. Un fichier temporaire (.tmp) reste où il est.
async function relireDossier(FS, IDBFS, chemin) {
  const point = FS.lookupPath(chemin).node.mount;
  const base = await enPromesse((rappel) => IDBFS.getDB(point.mountpoint, rappel));
  const distant = await new Promise((tenir, refuser) => {
    const transaction = base.transaction([IDBFS.DB_STORE_NAME], 'readonly');
    const magasin = transaction.objectStore(IDBFS.DB_STORE_NAME);
    const cles = magasin.getAllKeys();
    const valeurs = magasin.getAll();
    transaction.oncomplete = () => tenir(new Map(cles.result.map((cle, i) => [cle, valeurs.result[i]])));
    transaction.onabort = () => refuser(transaction.error || new Error('lecture annulée'));
  });
  const local = await enPromesse((rappel) => IDBFS.getLocalSet(point, rappel));
  for (const nom of Object.keys(local.entries).sort().reverse()) {
    if (!distant.has(nom) && !nom.endsWith('.tmp')) await enPromesse((rappel) => IDBFS.removeLocalEntry(nom, rappel));
  }
  for (const nom of [...distant.keys()].sort()) {
    if (nom.startsWith(chemin + '/')) await enPromesse((rappel) => IDBFS.storeLocalEntry(nom, distant.get(nom), rappel));
  }
}

async function relireOuDire(FS, IDBFS, chemin) {
  if (refuse()) return;
  try {
    await avecDelai(relireDossier(FS, IDBFS, chemin));
    page.stockage = 'relu';
  } catch (erreur) {
    stockageRefuse();
  }
}

// Le verrou du dossier, commun à tous les onglets du site. Tenu quand la promesse rendue l'est ;
// refusée si le navigateur refuse le verrou ou n'a pas Web Locks.
let lacherLeVerrou = null;
function prendreLeVerrou(exclusif) {
  return new Promise((tenu, refuser) => {
    const mode = exclusif ? 'exclusive' : 'shared';
    const tenir = () => new Promise((lacher) => {
      lacherLeVerrou = lacher;
      tenu();
    });
    try {
      navigator.locks.request(NOM_DU_VERROU, { mode }, tenir).catch(refuser);
    } catch (erreur) {
      refuser(erreur);
    }
  });
}

function lacher() {
  if (lacherLeVerrou) lacherLeVerrou();
  lacherLeVerrou = null;
}

// Écrit dans IndexedDB, en une transaction, chaque fichier du dossier et efface ceux
// qui n'y sont plus. Un fichier temporaire (.tmp) est un enregistrement en cours : jamais gardé.
async function ecrireDossier(FS, IDBFS, chemin) {
  const point = FS.lookupPath(chemin).node.mount;
  const local = await enPromesse((rappel) => IDBFS.getLocalSet(point, rappel));
  const distant = await enPromesse((rappel) => IDBFS.getRemoteSet(point, rappel));
  const gardes = Object.keys(local.entries).filter((nom) => !nom.endsWith('.tmp'));
  await new Promise((tenir, refuser) => {
    const transaction = distant.db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
    const magasin = transaction.objectStore(IDBFS.DB_STORE_NAME);
    // Sans preventDefault : la moindre requête en échec annule toute la transaction.
    transaction.oncomplete = () => tenir();
    let echec = null;
    transaction.onabort = () => refuser(echec || transaction.error || new Error('transaction annulée'));
    try {
      // Tous réécrits : six petits fichiers, et aucune date à laquelle se fier à la milliseconde près.
      for (const nom of gardes) {
        IDBFS.loadLocalEntry(nom, (erreur, entree) => {
          if (erreur) throw erreur;
          magasin.put(entree, nom);
        });
      }
      for (const nom of Object.keys(distant.entries)) {
        if (!gardes.includes(nom)) magasin.delete(nom);
      }
    } catch (erreur) {
      echec = erreur;
      transaction.abort();
    }
  });
}

// Ce que le jeu appelle (Module.stockageDeLaPage) ; avisDuRefus : où la page dit le refus.
export function stockageDeLaPage(avisDuRefus) {
  avis = avisDuRefus;
  return {
    async relire(FS, IDBFS, chemin) {
      await relireOuDire(FS, IDBFS, chemin);
    },
    // Le verrou pris, le dossier est relu : un moment de sauvegarde ou une reprise part de ce
    // que le stockage garde à cet instant, pas de ce qu'il gardait au chargement de l'onglet.
    async verrouiller(exclusif, FS, IDBFS, chemin) {
      if (refuse()) return;
      try {
        if (!navigator.locks) throw new Error('pas de Web Locks');
        await prendreLeVerrou(exclusif);
      } catch (erreur) {
        stockageRefuse();
        return;
      }
      await relireOuDire(FS, IDBFS, chemin);
      // Une reprise qui trouve un journal le finira, c'est-à-dire écrira : le verrou partagé
      // est lâché, pris exclusif, et le dossier relu (un autre onglet a pu finir le journal).
      if (exclusif || refuse() || !FS.analyzePath(`${chemin}/${JOURNAL}`).exists) return;
      lacher();
      try {
        await prendreLeVerrou(true);
      } catch (erreur) {
        stockageRefuse();
        return;
      }
      await relireOuDire(FS, IDBFS, chemin);
    },
    deverrouiller() {
      lacher();
    },
    // 0, ou le code errno du jeu : plein quand le quota est dépassé, refuse sinon.
    async ecrire(FS, IDBFS, chemin, plein, refus) {
      if (refuse()) return refus;
      try {
        await avecDelai(ecrireDossier(FS, IDBFS, chemin));
        return 0;
      } catch (erreur) {
        return erreur && erreur.name === 'QuotaExceededError' ? plein : refus;
      }
    },
  };
}
