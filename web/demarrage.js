// Le démarrage de la page : le terminal, le toucher et les sauvegardes branchés au jeu, le module
// WebAssembly chargé, main lancé ; et, quand le jeu ne se charge pas ou s'arrête, ce que la page
// en dit sous le terminal, avec un bouton pour relancer.
import { page } from './etat.js';
import { ouvrirTerminal } from './terminal.js';
import { tactile, miseEnPageTactile, brancherLeToucher } from './touches.js';
import { stockageDeLaPage } from './stockage.js';

const TEXTES = {
  enCours: '',
  finie: 'La partie est terminée.',
  echec: 'Le jeu s\'est arrêté sur une erreur.',
  relancer: 'Nouvelle partie',
  // Pourquoi le jeu ne se charge pas.
  politiqueModule: 'Le navigateur refuse de lancer le module du jeu : la politique de sécurité du site ' +
    '(Content-Security-Policy) doit permettre \'wasm-unsafe-eval\' dans script-src.',
  politiqueScript: 'La politique de sécurité du site (Content-Security-Policy) refuse le script du jeu ' +
    '(bataille-navale.js) : script-src doit permettre \'self\'.',
  moduleAbsent: (detail) => `Le module du jeu (bataille-navale.wasm) n'a pas pu être chargé (${detail}).`,
  moduleInvalide: 'Le module du jeu (bataille-navale.wasm) est abîmé ou d\'un navigateur trop ancien.',
  scriptAbsent: 'Le script du jeu (bataille-navale.js) n\'a pas pu être chargé.',
};
const DELAI_HORS_LIGNE_MS = 1000;

const message = document.getElementById('message');
const relancer = document.getElementById('relancer');
const cause = document.getElementById('cause');
const avis = document.getElementById('avis');
const boite = document.getElementById('terminal');
const touches = document.getElementById('touches');
const tournez = document.getElementById('tournez');
relancer.textContent = TEXTES.relancer;
relancer.addEventListener('click', () => window.location.reload());

// Les violations de la politique du site, pour dire pourquoi le jeu ne se charge pas.
const violations = [];
page.violations = violations;
document.addEventListener('securitypolicyviolation', (e) => {
  violations.push({ directive: e.effectiveDirective || e.violatedDirective, bloque: e.blockedURI });
});
function violee(directive) {
  return violations.some((v) => v.directive.startsWith(directive) || v.directive === 'default-src');
}

const terminalDuJeu = ouvrirTerminal(boite, {
  tactile,
  avantDAjuster: () => miseEnPageTactile(touches, tournez),
  surAttente() {
    if (page.phase !== 'chargement') return;
    page.phase = 'en cours';
    message.textContent = TEXTES.enCours;
    avis.classList.add('vide');
  },
});
brancherLeToucher(boite, touches, terminalDuJeu);

function finir(texte, pourquoi = '') {
  if (page.phase === 'finie') return;
  page.phase = 'finie';
  terminalDuJeu.arreter();
  message.textContent = texte;
  cause.textContent = pourquoi;
  avis.classList.remove('vide');
  relancer.hidden = false;
  relancer.focus();
}

// Ouverte depuis un fichier, la page voit ses chargements refusés par le navigateur, pas par le réseau.
const depuisUnFichier = () => window.location.protocol === 'file:';

window.Module = {
  // La console du jeu (console/console_web.cpp).
  terminalDeLaPage: {
    ecrire: terminalDuJeu.ecrire,
    lireLigne: terminalDuJeu.lireLigne,
    lireTouche: terminalDuJeu.lireTouche,
  },
  // Les sauvegardes (fichiers/stockage_web.cpp).
  stockageDeLaPage: stockageDeLaPage(document.getElementById('stockage')),
  // Le module chargé ici plutôt que par le chargeur d'Emscripten, qui laisse la page
  // « en chargement » pour toujours quand la requête échoue.
  instantiateWasm(imports, recevoirModule) {
    let obtenu = false;
    fetch('bataille-navale.wasm')
      .then((reponse) => {
        if (!reponse.ok) throw new Error(`réponse ${reponse.status} du serveur`);
        return reponse.arrayBuffer();
      }, () => {
        throw new Error(depuisUnFichier() ? 'refusé à une page ouverte depuis un fichier' : 'pas de réseau');
      })
      .then((octets) => {
        obtenu = true;
        return WebAssembly.instantiate(octets, imports);
      })
      .then((resultat) => recevoirModule(resultat.instance), (erreur) => {
        // L'évènement de la violation arrive après le refus : on l'attend un tour.
        setTimeout(() => {
          if (!obtenu && depuisUnFichier()) finir(TEXTES.echec, window.pageSansServeur());
          else if (!obtenu) finir(TEXTES.echec, TEXTES.moduleAbsent(erreur.message));
          else if (violee('script-src') || /Content Security Policy/i.test(erreur.message)) finir(TEXTES.echec, TEXTES.politiqueModule);
          else finir(TEXTES.echec, TEXTES.moduleInvalide);
        }, 0);
      });
    return {};
  },
  // main suspendu à chaque attente, la promesse de ccall ne se tient qu'à sa vraie fin.
  onRuntimeInitialized() {
    // À la première visite, le titre attend que le service worker garde les fichiers (une
    // seconde au plus) : une fois le jeu à l'écran, la page se recharge sans réseau.
    const premiereVisite = 'serviceWorker' in navigator && !navigator.serviceWorker.controller && window.horsLignePret;
    const attente = premiereVisite ? Promise.race([window.horsLignePret, new Promise((t) => setTimeout(t, DELAI_HORS_LIGNE_MS))])
      : Promise.resolve();
    attente.then(() => window.Module.ccall('main', 'number', ['number', 'number'], [0, 0], { async: true }))
      .then((code) => finir(code === 0 ? TEXTES.finie : TEXTES.echec), () => finir(TEXTES.echec));
  },
  onAbort() {
    finir(TEXTES.echec);
  },
};

// Le script d'Emscripten, une fois Module prêt ; déjà demandé par la page (preload), il est pris du cache.
const script = document.createElement('script');
script.src = 'bataille-navale.js';
script.addEventListener('error', () => {
  setTimeout(() => finir(TEXTES.echec, violee('script-src') ? TEXTES.politiqueScript : TEXTES.scriptAbsent), 0);
});
document.body.appendChild(script);
