// Les outils des tests de la page : chromium ou firefox sans tête mené par puppeteer-core (firefox
// par WebDriver BiDi, NAVIGATEUR=firefox), le serveur statique local, et un joueur qui tape au
// clavier du terminal.
'use strict';

const { before, after } = require('node:test');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const puppeteer = require('puppeteer-core');
const { demarrer } = require('../serveur.js');

const SITE = process.env.BATAILLE_NAVALE_SITE || path.join(__dirname, '..', '..', 'build-web', 'site');
const CAS = process.env.DOSSIER_DES_CAS || path.join(__dirname, '..', '..', 'tests', 'bout_en_bout', 'cas');
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const FIREFOX = process.env.FIREFOX || '/usr/bin/firefox-esr';
const NAVIGATEUR = process.env.NAVIGATEUR || 'chromium';
const DELAI_MS = 15000;
const DOSSIER = '/bataille-navale';
// Le même jeu construit pour node, dont les cas de bout en bout montrent qu'il écrit les octets du
// natif : il donne l'écran attendu d'une entrée qu'aucune transcription ne fixe.
const REFERENCE = path.resolve(process.env.BATAILLE_NAVALE_REFERENCE ||
  path.join(__dirname, '..', '..', 'build-web', 'bataille-navale-node.js'));

// Le navigateur, dans un profil neuf et vide effacé à la fin, et le serveur sur 127.0.0.1.
// donneesBloquees : le profil refuse aux sites de garder quoi que ce soit (chromium : « bloquer
// les cookies et les données des sites » ; firefox : network.cookie.cookieBehavior à 2).
async function ouvrir({ donneesBloquees = false } = {}) {
  const profil = fs.mkdtempSync(path.join(os.tmpdir(), `bataille-navale-${NAVIGATEUR}-`));
  let navigateur;
  if (NAVIGATEUR === 'firefox') {
    navigateur = await puppeteer.launch({
      browser: 'firefox', protocol: 'webDriverBiDi', executablePath: FIREFOX, headless: true, userDataDir: profil,
      extraPrefsFirefox: donneesBloquees ? { 'network.cookie.cookieBehavior': 2 } : {},
    });
  } else {
    const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'];
    // Le bac à sable de chromium refuse de tourner en root.
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    if (donneesBloquees) {
      fs.mkdirSync(path.join(profil, 'Default'));
      fs.writeFileSync(path.join(profil, 'Default', 'Preferences'),
        JSON.stringify({ profile: { default_content_setting_values: { cookies: 2 } } }));
    }
    navigateur = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, userDataDir: profil, args });
  }
  const serveur = await demarrer(SITE, 0);
  const adresse = `http://127.0.0.1:${serveur.address().port}/`;
  return {
    navigateur,
    adresse,
    serveur,
    async fermer() {
      await navigateur.close();
      await new Promise((tenir) => serveur.close(tenir));
      fs.rmSync(profil, { recursive: true, force: true });
    },
  };
}

// Un navigateur et un serveur pour tous les tests d'un fichier : ouverts avant le premier,
// fermés après le dernier.
function navigateurDuFichier(reglages) {
  const session = {};
  before(async () => Object.assign(session, await ouvrir(reglages)));
  after(async () => session.fermer?.());
  return session;
}

// Les flottes d'une partie à deux, une case par réponse.
const FLOTTE_J1 = ['1 1', '1 2', '2 1', '2 2', '2 3', '3 1', '3 2', '3 3', '3 4'];
const FLOTTE_J2 = ['8 8', '8 7', '7 8', '7 7', '7 6', '6 8', '6 7', '6 6', '6 5'];

// Un onglet dans un contexte neuf (son propre IndexedDB), ou dans contexte s'il est donné (un
// second onglet du même site). Toute requête vers un autre hôte que le serveur local est refusée
// et notée dans onglet.horsSite ; onglet.retenue (une promesse) fait attendre la réponse du module
// WebAssembly, onglet.sansModule la refuse ; onglet.manquants note les réponses en erreur. vue : la taille et le toucher de l'écran simulé.
async function nouvelOnglet(session, { avantLaPage, contexte: partage, vue } = {}) {
  const contexte = partage || await session.navigateur.createBrowserContext();
  const page = await contexte.newPage();
  page.setDefaultTimeout(DELAI_MS);
  if (vue) await page.setViewport(vue);
  const onglet = { page, contexte, horsSite: [], erreurs: [], manquants: [], retenue: null, sansModule: false };
  page.on('pageerror', (erreur) => onglet.erreurs.push(String(erreur)));
  page.on('response', (reponse) => {
    if (reponse.status() >= 400) onglet.manquants.push(`${reponse.status()} ${reponse.url()}`);
  });
  await page.setRequestInterception(true);
  page.on('request', (requete) => {
    if (!requete.url().startsWith(session.adresse)) {
      onglet.horsSite.push(requete.url());
      requete.abort();
    } else if (onglet.sansModule && requete.url().endsWith('.wasm')) {
      requete.abort();
    } else if (onglet.retenue && requete.url().endsWith('.wasm')) {
      onglet.retenue.then(() => requete.continue());
    } else {
      requete.continue();
    }
  });
  if (avantLaPage) await page.evaluateOnNewDocument(avantLaPage);
  return onglet;
}

async function etat(page) {
  return page.evaluate(() => ({
    phase: pageDuJeu.phase, attente: pageDuJeu.attente, attentes: pageDuJeu.attentes,
  }));
}

// Attend que le jeu attende le joueur une fois de plus que deja (ou que la partie finisse).
async function prochaineAttente(page, deja) {
  try {
    await page.waitForFunction(
      (n) => pageDuJeu.phase === 'finie' || (pageDuJeu.attente !== null && pageDuJeu.attentes > n), {}, deja);
  } catch (erreur) {
    const texte = await ecran(page);
    throw new Error(`le jeu n'attend plus le joueur (${JSON.stringify(await etat(page))}) ; fin de l'écran :\n` +
      texte.split('\n').slice(-8).join('\n'));
  }
  return etat(page);
}

// Tout ce que le jeu a écrit sur sa sortie standard (ou d'erreur) depuis le chargement.
async function octetsEcrits(page, flux = 'sortie') {
  const octets = await page.evaluate((f) => pageDuJeu[f].flatMap((envoi) => Array.from(envoi)), flux);
  return Buffer.from(octets);
}

// Le texte visible du terminal, ligne par ligne (la mémoire des lignes défilées comprise).
async function ecran(page) {
  return page.evaluate(async () => {
    // xterm.js analyse ce qu'on lui écrit plus tard : attendre qu'il ait tout traité.
    await new Promise((tenir) => pageDuJeu.terminal.write('', tenir));
    const tampon = pageDuJeu.terminal.buffer.active;
    const lignes = [];
    for (let i = 0; i < tampon.length; ++i) lignes.push(tampon.getLine(i).translateToString(true));
    return lignes.join('\n').replace(/\n+$/, '');
  });
}

// L'écran depuis la dernière ligne qui contient repere.
async function ecranDepuis(page, repere) {
  const texte = await ecran(page);
  return texte.slice(texte.lastIndexOf(repere));
}

// Les fichiers enregistrés dans IndexedDB par la page, nom → contenu.
async function fichiersEnregistres(page) {
  const fichiers = await page.evaluate((dossier) => new Promise((tenir, refuser) => {
    const ouverture = indexedDB.open(dossier);
    ouverture.onerror = () => refuser(ouverture.error);
    ouverture.onsuccess = () => {
      const base = ouverture.result;
      if (!base.objectStoreNames.contains('FILE_DATA')) {
        base.close();
        tenir({});
        return;
      }
      const lus = {};
      const curseur = base.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').openCursor();
      curseur.onerror = () => refuser(curseur.error);
      curseur.onsuccess = () => {
        const c = curseur.result;
        if (!c) {
          base.close();
          tenir(lus);
          return;
        }
        if (c.value.contents) lus[c.key.slice(dossier.length + 1)] = Array.from(c.value.contents);
        c.continue();
      };
    };
  }), DOSSIER);
  const resultat = {};
  for (const [nom, octets] of Object.entries(fichiers)) resultat[nom] = Buffer.from(octets).toString('latin1');
  return resultat;
}

async function touche(page, nom = 'KeyK') {
  await page.keyboard.press(nom);
}

// Tape une ligne au clavier puis Entrée.
async function taperLigne(page, ligne) {
  await page.keyboard.type(ligne);
  await page.keyboard.press('Enter');
}

async function finDEntree(page) {
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyD');
  await page.keyboard.up('Control');
}

// Joue au clavier comme un joueur : une touche à chaque attente de touche, la ligne suivante à
// chaque question ; une dernière ligne sans fin de ligne est tapée puis suivie de Ctrl-D, et
// l'entrée épuisée, Ctrl-D encore. jusquA(i, etat) rend la main à la première attente où
// il est vrai (i : le nombre de lignes tapées), sans la servir ; sinon jusqu'à la fin. Rend l'état
// de l'attente où il s'arrête. depuis : l'état rendu par un jouer() précédent, dont l'attente
// reste à servir.
async function jouer(page, entree, { depuis, jusquA } = {}) {
  const lignes = entree.split('\n');
  const derniere = lignes.pop();
  let deja = depuis ? depuis.attentes - (depuis.attente ? 1 : 0) : 0;
  let i = 0;
  let finale = derniere !== '';
  for (;;) {
    const e = await prochaineAttente(page, deja);
    deja = e.attentes;
    if (e.phase === 'finie' || (jusquA && jusquA(i, e))) return e;
    if (e.attente === 'touche') {
      await touche(page);
    } else if (i < lignes.length) {
      await taperLigne(page, lignes[i++]);
    } else if (finale) {
      await page.keyboard.type(derniere);
      await finDEntree(page);
      finale = false;
      i++;
    } else {
      await finDEntree(page);
    }
  }
}

// Le jeu de référence joué par tube dans un dossier neuf : sortie, erreurs et fichiers.
function reference(entree) {
  const dossier = fs.mkdtempSync(path.join(os.tmpdir(), 'bataille-navale-reference-'));
  try {
    const r = spawnSync(process.execPath, [REFERENCE], { cwd: dossier, input: entree, timeout: 60000 });
    if (r.status !== 0) throw new Error(`le jeu de référence finit par ${r.status} : ${r.stderr}`);
    return { sortie: r.stdout, erreurs: r.stderr, fichiers: fichiersDuDossier(dossier) };
  } finally {
    fs.rmSync(dossier, { recursive: true, force: true });
  }
}

function lire(chemin) {
  return fs.readFileSync(chemin);
}

// Les fichiers d'un dossier de cas (apres/ par exemple), nom → contenu.
function fichiersDuDossier(dossier) {
  const fichiers = {};
  if (!fs.existsSync(dossier)) return fichiers;
  for (const nom of fs.readdirSync(dossier)) fichiers[nom] = lire(path.join(dossier, nom)).toString('latin1');
  return fichiers;
}

// Les options d'un test qui ne se mène que dans chromium : sa raison, pour firefox.
function chromiumSeulement(raison) {
  return { skip: NAVIGATEUR === 'firefox' && `firefox : ${raison}` };
}

// Ce que le jeu écrit sur sa sortie d'erreur pour des moments de sauvegarde manqués : pour chaque
// moment, les noms des fichiers qui ont échoué.
function lignesDEchec(moments, raison) {
  return moments.map((noms) => noms.map((nom) => `bataille-navale: impossible d'enregistrer ${nom} : ${raison}\n`).join('') +
    'bataille-navale: échange non enregistré, la sauvegarde reste celle de l\'échange précédent\n').join('');
}

// Une sortie du jeu écrite comme les transcriptions des cas : effacements en <EFFACER>.
function lisible(octets) {
  return octets.toString('latin1').split('\x1b[H\x1b[2J').join('<EFFACER>');
}

// Des écrans d'appareils : un bureau, un téléphone à l'horizontale et debout (toucher simulé).
const BUREAU = { width: 1280, height: 800 };
const TELEPHONE_PAYSAGE = { width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 3, isLandscape: true };
const TELEPHONE_DEBOUT = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };

module.exports = {
  NAVIGATEUR, chromiumSeulement, ouvrir, lignesDEchec, BUREAU, TELEPHONE_PAYSAGE, TELEPHONE_DEBOUT,
  SITE, CAS, DOSSIER, FLOTTE_J1, FLOTTE_J2, navigateurDuFichier, nouvelOnglet, etat, prochaineAttente, octetsEcrits, ecran, ecranDepuis,
  fichiersEnregistres, touche, taperLigne, finDEntree, jouer, reference, lire, fichiersDuDossier, lisible,
};
