// La page dans les réglages des joueurs, dans chromium comme dans firefox (NAVIGATEUR) : un
// navigateur qui refuse le stockage ou le verrou des onglets, le zoom, une fenêtre étroite
// d'ordinateur, la page ouverte depuis un fichier, et deux onglets qui reprennent ensemble.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const o = require('./outils.js');

const session = o.navigateurDuFichier();

const { FLOTTE_J1, FLOTTE_J2, NAVIGATEUR } = o;
const PARTIE = ['0', 'Ana', 'Bea', '0', ...FLOTTE_J1, ...FLOTTE_J2, '8 8', '1 1', '99 1'].join('\n') + '\n';
const SIX = ['grille_j1.txt', 'grille_j2.txt', 'grille_j1_tirs.txt', 'grille_j2_tirs.txt', 'tc1.txt', 'tc2.txt'];
const JOURNAL = 'bataille-navale.journal';
const REFUS = 'Le navigateur refuse le stockage : la partie ne pourra pas être enregistrée.';
const attendre = (ms) => new Promise((tenir) => setTimeout(tenir, ms));

// Jusqu'à la question qui suit les reponses, sans y répondre.
function repondre(page, reponses, depuis) {
  return o.jouer(page, reponses.join('\n') + '\n', { depuis, jusquA: (i, etat) => i === reponses.length && etat.attente === 'ligne' });
}

// Une partie entière puis une reprise, quand le navigateur ne laisse rien garder : aucun moment de
// sauvegarde n'attend, chacun échoue avec ses lignes habituelles, la page le dit une fois ; la
// reprise ne trouve rien et une nouvelle partie commence.
async function jouerSansRienGarder(session, avantLaPage) {
  const { page, contexte } = await o.nouvelOnglet(session, { avantLaPage });
  await page.goto(session.adresse);
  await page.click('#terminal');
  assert.equal((await o.jouer(page, PARTIE)).phase, 'finie');
  const attendu = o.reference(PARTIE);
  assert.equal((await o.octetsEcrits(page)).toString('latin1'), attendu.sortie.toString('latin1'));
  const deuxMoments = [[JOURNAL], [JOURNAL]];
  assert.equal((await o.octetsEcrits(page, 'erreurs')).toString('utf8'), o.lignesDEchec(deuxMoments, 'I/O error'));
  assert.equal(await page.evaluate(() => pageDuJeu.stockage), 'refusé');
  assert.equal(await page.$eval('#stockage', (p) => p.textContent), REFUS);

  await page.reload();
  await page.click('#terminal');
  const e = await repondre(page, ['0', 'Ana', 'Bea']);
  await o.taperLigne(page, '1');
  assert.equal((await o.prochaineAttente(page, e.attentes)).attente, 'touche');
  assert.match(await o.ecran(page), /SAUVEGARDE ABSENTE OU INCOMPLETE\. NOUVELLE PARTIE\.\nAppuyez sur une touche pour continuer\.\.\.$/);
  assert.equal(await page.$eval('#stockage', (p) => p.textContent), REFUS);
  await contexte.close();
}

test('le navigateur qui bloque les données des sites : la partie se joue, rien ne s\'enregistre, la reprise n\'attend pas', async () => {
  const bloque = await o.ouvrir({ donneesBloquees: true });
  try {
    await jouerSansRienGarder(bloque);
  } finally {
    await bloque.fermer();
  }
});

for (const [nom, avantLaPage] of [
  ['un verrou des onglets refusé (SecurityError)', () => {
    LockManager.prototype.request = () => Promise.reject(new DOMException('request() is not allowed in this context', 'SecurityError'));
  }],
  ['une page sans Web Locks', () => {
    delete Navigator.prototype.locks;
  }],
]) {
  test(`${nom} : la partie se joue, rien ne s'enregistre, la reprise n'attend pas`, async () => {
    await jouerSansRienGarder(session, avantLaPage);
  });
}

// Le terminal, son défilement de côté et la police vus du navigateur.
async function miseEnPage(page) {
  return page.evaluate(() => {
    const t = pageDuJeu.terminal;
    const boite = document.getElementById('terminal').getBoundingClientRect();
    const ecran = document.querySelector('.xterm-screen').getBoundingClientRect();
    const cellule = ecran.width / t.cols;
    const curseur = ecran.left + t.buffer.active.cursorX * cellule;
    return {
      policeEnPixelsDeLEcran: t.options.fontSize * window.devicePixelRatio,
      colonnesDansLaBoite: ecran.right <= boite.right + 0.5,
      defileDeCote: getComputedStyle(document.getElementById('terminal')).overflowX !== 'hidden',
      pageDefileDeCote: document.documentElement.scrollWidth > document.documentElement.clientWidth || document.scrollingElement.scrollLeft > 0,
      curseurEnVue: curseur >= boite.left && curseur + cellule <= boite.right,
    };
  });
}

// Un zoom de 200 % ou 300 % : la fenêtre autant de fois plus étroite en pixels CSS, autant de pixels
// de l'écran par pixel CSS.
test('zoomée, la police grandit avec le zoom, le terminal défile de côté et la question reste en vue', async () => {
  let aCent = null;
  for (const zoom of [1, 2, 3]) {
    const vue = { width: Math.round(1280 / zoom), height: Math.round(800 / zoom), deviceScaleFactor: zoom };
    const { page, contexte } = await o.nouvelOnglet(session, { vue });
    await page.goto(session.adresse);
    await page.click('#terminal');
    const e = await o.jouer(page, '', { jusquA: (i, etat) => etat.attente === 'ligne' });
    await page.waitForFunction(() => pageDuJeu.terminal.buffer.active.cursorX > 0);
    const mise = await miseEnPage(page);
    assert.equal(mise.pageDefileDeCote, false, `à ${zoom * 100} %`);
    assert.equal(mise.curseurEnVue, true, `à ${zoom * 100} %, la question sort de la vue : ${JSON.stringify(mise)}`);
    if (zoom === 1) {
      aCent = mise.policeEnPixelsDeLEcran;
      assert.equal(mise.defileDeCote, false);
      assert.equal(mise.colonnesDansLaBoite, true);
    } else {
      assert.ok(mise.policeEnPixelsDeLEcran >= aCent * zoom * 0.95,
        `à ${zoom * 100} %, la police fait ${mise.policeEnPixelsDeLEcran} pixels de l'écran, ${aCent} à 100 %`);
      assert.equal(mise.defileDeCote, true);
      assert.equal(mise.colonnesDansLaBoite, false);
      // Ce que le joueur tape reste en vue, et la réponse est lue.
      await o.taperLigne(page, '0');
      const suivante = await o.prochaineAttente(page, e.attentes);
      assert.equal(suivante.attente, 'ligne');
      assert.match(await o.ecran(page), /Votre pseudo : *$/);
      assert.equal((await miseEnPage(page)).curseurEnVue, true, `à ${zoom * 100} %, après la réponse`);
    }
    await contexte.close();
  }
});

test('une fenêtre étroite d\'ordinateur, sans écran tactile, joue sans demander qu\'on la tourne', async () => {
  const { page, contexte } = await o.nouvelOnglet(session, { vue: { width: 560, height: 900 } });
  await page.goto(session.adresse);
  const e = await o.prochaineAttente(page, 0);
  assert.equal(await page.$eval('#tournez', (avis) => avis.hidden), true);
  assert.equal(await page.$eval('#touches', (touches) => touches.hidden), true);
  await page.click('#terminal');
  await o.touche(page);
  assert.equal((await o.prochaineAttente(page, e.attentes)).attente, 'ligne');
  assert.match(await o.ecran(page), /\(entrez 1\) +$/);
  await contexte.close();
});

// Chromium refuse les modules d'une page ouverte depuis un fichier ; firefox les charge, et la partie s'y joue.
test('ouverte depuis un fichier, la page se joue ou dit quelle commande la sert', async () => {
  const contexte = await session.navigateur.createBrowserContext();
  const page = await contexte.newPage();
  page.setDefaultTimeout(15000);
  await page.goto(`file://${o.SITE}/index.html`);
  if (NAVIGATEUR === 'firefox') {
    assert.equal((await o.prochaineAttente(page, 0)).attente, 'touche');
    assert.match(await o.ecran(page), /BIENVENUE SUR LE CHAMP DE BATAILLE/);
    assert.equal(await page.$eval('#cause', (c) => c.textContent), '');
  } else {
    await page.waitForFunction(() => document.getElementById('cause').textContent !== '');
    const cause = await page.$eval('#cause', (c) => c.textContent);
    assert.match(cause, /depuis un fichier/);
    assert.match(cause, /« python3 -m http\.server » dans ce dossier/);
    assert.doesNotMatch(cause, /réseau/);
    assert.equal(await page.$eval('#message', (m) => m.textContent), 'Le jeu s\'est arrêté sur une erreur.');
  }
  await contexte.close();
});

// Un journal engagé qu'une reprise finit : c'est écrire, le verrou des onglets est donc exclusif.
// Un autre onglet qui tient le verrou partagé fait attendre la reprise jusqu'à ce qu'il le lâche.
test('la reprise qui finit un journal attend le verrou exclusif des onglets', async () => {
  const a = await o.nouvelOnglet(session);
  await a.page.goto(session.adresse);
  await a.page.click('#terminal');
  assert.equal((await o.jouer(a.page, PARTIE)).phase, 'finie');
  const avant = await o.fichiersEnregistres(a.page);
  // Le journal d'un moment engagé dont les six fichiers n'ont pas été écrits : le score de Ana y est 7.
  const contenus = SIX.map((nom) => (nom === 'tc1.txt' ? '7' : avant[nom]));
  const journal = 'bataille-navale journal 1\n' + SIX.map((nom, i) => `${nom} ${contenus[i].length}\n${contenus[i]}\n`).join('') + 'fin\n';
  await a.page.evaluate((dossier, nom, octets) => new Promise((tenir, refuser) => {
    const ouverture = indexedDB.open(dossier);
    ouverture.onerror = () => refuser(ouverture.error);
    ouverture.onsuccess = () => {
      const magasin = ouverture.result.transaction(['FILE_DATA'], 'readwrite').objectStore('FILE_DATA');
      const lu = magasin.get(`${dossier}/tc1.txt`);
      lu.onsuccess = () => {
        magasin.put({ ...lu.result, contents: Uint8Array.from(octets) }, `${dossier}/${nom}`).onsuccess = () => tenir();
      };
    };
  }), o.DOSSIER, JOURNAL, [...Buffer.from(journal, 'latin1')]);

  const b = await o.nouvelOnglet(session, { contexte: a.contexte });
  await b.page.goto(session.adresse);
  await b.page.evaluate(() => new Promise((tenu) => {
    navigator.locks.request('bataille-navale', { mode: 'shared' }, () => new Promise((lacher) => {
      window.lacherLeVerrou = lacher;
      tenu();
    }));
  }));
  await a.page.bringToFront();
  await a.page.reload();
  await a.page.click('#terminal');
  const e = await repondre(a.page, ['0', 'Ana', 'Bea']);
  await o.taperLigne(a.page, '1');
  await attendre(700);
  assert.equal((await o.etat(a.page)).attentes, e.attentes, 'la reprise a fini le journal sous le verrou partagé');
  const demandes = await b.page.evaluate(async () => (await navigator.locks.query()).pending.map((d) => d.mode));
  assert.deepEqual(demandes, ['exclusive']);
  assert.ok(JOURNAL in await o.fichiersEnregistres(a.page));

  await b.page.evaluate(() => window.lacherLeVerrou());
  await o.prochaineAttente(a.page, e.attentes);
  const apres = await o.fichiersEnregistres(a.page);
  assert.equal(JOURNAL in apres, false);
  assert.equal(apres['tc1.txt'], '7');
  await a.contexte.close();
});
