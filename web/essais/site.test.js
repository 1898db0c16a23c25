// La page comme site : deux onglets sur un même dossier de partie, un rechargement sans réseau,
// l'hébergement sous une politique stricte.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const o = require('./outils.js');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { demarrer, POLITIQUE } = require('../serveur.js');

const session = o.navigateurDuFichier();

const { FLOTTE_J1, FLOTTE_J2 } = o;
const NOUVELLE_PARTIE = ['0', 'Ana', 'Bea', '0', ...FLOTTE_J1, ...FLOTTE_J2];
const grille = (cases) => Object.entries(cases).reduce((g, [i, c]) => g.slice(0, +i) + c + g.slice(+i + 1), '-'.repeat(64));

// Joue les réponses puis s'arrête à la question suivante, sans y répondre.
async function repondre(page, reponses, depuis) {
  return o.jouer(page, reponses.join('\n') + '\n', { depuis, jusquA: (i, etat) => i === reponses.length && etat.attente === 'ligne' });
}

// Deux onglets chargés ensemble : le second reprend ce que le premier a enregistré après son
// chargement, et pendant qu'un onglet tient le verrou du site, l'autre attend pour enregistrer.
test('deux onglets d\'un site : le second reprend la dernière sauvegarde du premier, un seul enregistre à la fois', async () => {
  const a = await o.nouvelOnglet(session);
  const b = await o.nouvelOnglet(session, { contexte: a.contexte });
  await Promise.all([a.page.goto(session.adresse), b.page.goto(session.adresse)]);
  // Un onglet caché n'a pas d'images : chacun est attendu au premier plan.
  await b.page.bringToFront();
  await o.prochaineAttente(b.page, 0);
  await a.page.bringToFront();
  await o.prochaineAttente(a.page, 0);
  await a.page.click('#terminal');
  let ea = await repondre(a.page, [...NOUVELLE_PARTIE, '8', '8', '1', '1']);
  const sauvegarde = await o.fichiersEnregistres(a.page);
  assert.equal(sauvegarde['grille_j1_tirs.txt'], grille({ 63: 'O' }));
  assert.equal(sauvegarde['grille_j2_tirs.txt'], grille({ 0: 'O' }));

  // Le second onglet, chargé avant cet échange, reprend la partie telle qu'elle est maintenant.
  await b.page.bringToFront();
  await b.page.click('#terminal');
  const eb = await repondre(b.page, ['0', 'Ana', 'Bea', '1']);
  const repris = (await o.octetsEcrits(b.page)).toString('utf8');
  assert.ok(repris.includes(`\tGrille de Ana\n`), repris.slice(-400));
  assert.match(await o.ecran(b.page), /Tir JOUEUR Ana\n +Entrez x \(entre 1 et 8\) :/);
  assert.ok(repris.includes('1\n1\nAppuyez sur une touche pour continuer...\n'), 'les scores repris sont ceux du premier onglet');

  // Le second onglet tient le verrou : l'échange suivant du premier attend, puis s'enregistre.
  await b.page.evaluate(() => new Promise((tenu) => {
    navigator.locks.request('bataille-navale', () => new Promise((lacher) => {
      window.lacherLeVerrou = lacher;
      tenu();
    }));
  }));
  // Ana tire en 2 2, Bea en 3 3 : la fin de l'échange attend le verrou.
  await a.page.bringToFront();
  ea = await o.jouer(a.page, '2\n2\n3\n3\n', { depuis: ea, jusquA: (i, etat) => i === 4 && etat.attente === 'touche' });
  // La pause qui suit le tir de Bea ; la touche finit l'échange.
  await o.touche(a.page);
  await new Promise((tenir) => setTimeout(tenir, 700));
  assert.equal((await o.etat(a.page)).attentes, ea.attentes, 'le premier onglet a enregistré sans attendre le verrou');
  assert.deepEqual(await o.fichiersEnregistres(a.page), sauvegarde);
  await b.page.evaluate(() => window.lacherLeVerrou());
  await o.prochaineAttente(a.page, ea.attentes);
  const apres = await o.fichiersEnregistres(a.page);
  assert.equal(apres['grille_j1_tirs.txt'], grille({ 63: 'O', 9: 'X' }));
  assert.equal(apres['grille_j2_tirs.txt'], grille({ 0: 'O', 18: 'O' }));
  assert.equal(eb.attente, 'ligne');
  await a.contexte.close();
});

// Après une visite, le service worker garde les fichiers : sans réseau, la page se recharge et
// le jeu démarre. Le manifeste et l'icône la rendent installable.
test('sans réseau, la page déjà visitée se recharge et le jeu démarre ; elle est installable',
  o.chromiumSeulement('le réseau coupé et l\'installation se voient par le protocole de chromium'), async () => {
  // Le profil lui-même : une fenêtre privée n'installe rien.
  const { page, erreurs } = await o.nouvelOnglet(session, { contexte: session.navigateur.defaultBrowserContext() });
  await page.goto(session.adresse);
  // Le titre affiché, le réseau est coupé aussitôt.
  await o.prochaineAttente(page, 0);
  await page.setOfflineMode(true);
  await page.reload();
  const e = await o.prochaineAttente(page, 0);
  assert.equal(e.attente, 'touche');
  assert.match(await o.ecran(page), /BIENVENUE SUR LE CHAMP DE BATAILLE/);
  await page.click('#terminal');
  await o.touche(page);
  assert.equal((await o.prochaineAttente(page, e.attentes)).attente, 'ligne');
  assert.deepEqual(erreurs, []);
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  assert.equal(await page.$eval('link[rel="icon"]', (l) => l.href), `${session.adresse}icone.svg`);
  await page.setOfflineMode(false);
  await page.close();
});

// Une nouvelle construction servie à la place de l'ancienne : le navigateur installe son service
// worker, jette les fichiers gardés de l'ancienne, et la page rechargée est la nouvelle.
test('une nouvelle construction remplace les fichiers gardés', async () => {
  const site = fs.mkdtempSync(path.join(os.tmpdir(), 'bataille-navale-site-'));
  fs.cpSync(o.SITE, site, { recursive: true });
  const serveur = await demarrer(site, 0);
  const adresse = `http://127.0.0.1:${serveur.address().port}/`;
  const contexte = await session.navigateur.createBrowserContext();
  try {
    const page = await contexte.newPage();
    page.setDefaultTimeout(15000);
    const caches = () => page.evaluate(() => window.caches.keys());
    await page.goto(adresse);
    await page.waitForFunction(() => pageDuJeu.horsLigne === 'prêt');
    const [ancien] = await caches();
    assert.match(ancien, /^bataille-navale-[0-9a-f]{16}$/);

    const changer = (nom, avant, apres) => {
      const fichier = path.join(site, nom);
      const texte = fs.readFileSync(fichier, 'utf8');
      assert.ok(texte.includes(avant));
      fs.writeFileSync(fichier, texte.replace(avant, apres));
    };
    changer('index.html', '<title>Bataille navale</title>', '<title>Bataille navale, nouvelle construction</title>');
    changer('service-worker.js', ancien.slice('bataille-navale-'.length), '0123456789abcdef');
    await page.reload();
    await page.waitForFunction(async () => (await window.caches.keys()).join() === 'bataille-navale-0123456789abcdef', { polling: 100 });
    await page.reload();
    assert.equal(await page.title(), 'Bataille navale, nouvelle construction');
    assert.equal((await o.prochaineAttente(page, 0)).attente, 'touche');
  } finally {
    await contexte.close();
    await new Promise((tenir) => serveur.close(tenir));
    fs.rmSync(site, { recursive: true, force: true });
  }
});

// Sous la politique stricte, aucune violation ; sous une politique qui refuse WebAssembly, la page
// dit pourquoi le jeu ne démarre pas.
for (const [politique, demarre] of [[POLITIQUE, true], ["default-src 'self'", false]]) {
  test(`sous la politique « ${politique} »`, async () => {
    session.serveur.politique = politique;
    try {
      const { page, contexte, erreurs, manquants } = await o.nouvelOnglet(session, {
        avantLaPage: () => {
          window.violationsVues = [];
          document.addEventListener('securitypolicyviolation', (e) => window.violationsVues.push(`${e.effectiveDirective} ${e.blockedURI}`));
        },
      });
      const reponse = await page.goto(session.adresse);
      assert.equal(reponse.headers()['content-security-policy'], politique);
      if (demarre) {
        const e = await o.prochaineAttente(page, 0);
        assert.equal(e.attente, 'touche');
        // Le texte se lit : le style que pose xterm.js est permis.
        const couleur = await page.$eval('.xterm-rows', (r) => getComputedStyle(r).color);
        assert.notEqual(couleur, 'rgb(0, 0, 0)');
        await page.waitForFunction(() => pageDuJeu.horsLigne === 'prêt');
        assert.deepEqual(await page.evaluate(() => window.violationsVues), []);
        assert.deepEqual(erreurs, []);
        // Ni /favicon.ico ni rien d'autre qui manque.
        assert.deepEqual(manquants, []);
      } else {
        await page.waitForFunction(() => pageDuJeu.phase === 'finie');
        assert.equal(await page.$eval('#message', (m) => m.textContent), 'Le jeu s\'est arrêté sur une erreur.');
        assert.match(await page.$eval('#cause', (c) => c.textContent), /politique de sécurité du site.*'wasm-unsafe-eval'/);
        assert.ok((await page.evaluate(() => window.violationsVues)).some((v) => v.startsWith('script-src')));
      }
      await contexte.close();
    } finally {
      session.serveur.politique = POLITIQUE;
    }
  });
}
