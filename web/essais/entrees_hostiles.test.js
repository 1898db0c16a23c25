// Les mauvaises entrées dans la page : touches avant le chargement, frappes et collage pendant une
// attente de touche, très long collage, stockage plein ou refusé. La page ne fige jamais, le jeu
// écrit ce qu'il écrirait par tube, et IndexedDB ne garde jamais un enregistrement à moitié fait.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const o = require('./outils.js');

const session = o.navigateurDuFichier();

const { FLOTTE_J1, FLOTTE_J2, lignesDEchec } = o;
const ECHANGE_ET_ARRET = ['8 8', '1 1', '99 1'];
const PARTIE = ['0', 'Ana', 'Bea', '0', ...FLOTTE_J1, ...FLOTTE_J2, ...ECHANGE_ET_ARRET].join('\n') + '\n';
const SIX_FICHIERS = ['grille_j1.txt', 'grille_j2.txt', 'grille_j1_tirs.txt', 'grille_j2_tirs.txt', 'tc1.txt', 'tc2.txt'];
// Les deux moments de sauvegarde de PARTIE : la nouvelle partie, puis l'échange. Chacun s'engage
// par la transaction de son journal : manquée, c'est le journal qui l'est, et le moment abandonné.
const JOURNAL = ['bataille-navale.journal'];
const DEUX_MOMENTS = [JOURNAL, JOURNAL];

async function charger(onglet) {
  await onglet.page.goto(session.adresse);
  await onglet.page.click('#terminal');
}

// Ce que la page a vu du jeu comparé à ce que le jeu écrit par tube pour l'entrée equivalente.
async function memesOctetsQuePartube(page, equivalente, { erreurs } = {}) {
  const attendu = o.reference(equivalente);
  assert.equal((await o.octetsEcrits(page)).toString('latin1'), attendu.sortie.toString('latin1'));
  if (erreurs === undefined) {
    assert.equal((await o.octetsEcrits(page, 'erreurs')).toString('latin1'), attendu.erreurs.toString('latin1'));
  } else {
    assert.equal((await o.octetsEcrits(page, 'erreurs')).toString('utf8'), erreurs);
  }
  return attendu;
}

async function collerDansLeTerminal(page, texte) {
  await page.evaluate((t) => pageDuJeu.terminal.paste(t), texte);
}

// Comme dans un terminal où l'on tape avant que le programme démarre : ce qui est frappé pendant
// le chargement attend, en écho, et répond à l'écran titre (32 octets au plus, d'une seule lecture).
test('les touches frappées avant le chargement du module répondent à l\'écran titre', async () => {
  const onglet = await o.nouvelOnglet(session);
  const { page } = onglet;
  // Le module n'arrive qu'une fois la frappe faite et vue, si lent que soit le navigateur.
  let laisserVenir;
  onglet.retenue = new Promise((tenir) => {
    laisserVenir = tenir;
  });
  await page.goto(session.adresse, { waitUntil: 'domcontentloaded' });
  await page.click('#terminal');
  await page.keyboard.type('1 ab');
  await page.keyboard.press('Enter');
  await o.touche(page);
  assert.equal(await page.evaluate(() => pageDuJeu.phase), 'chargement');
  assert.equal(await page.$eval('#message', (m) => m.textContent), 'Chargement du jeu…');
  assert.match(await o.ecran(page), /^1 ab\nk$/);
  assert.equal(await page.evaluate(() => pageDuJeu.echo), '1 ab\r\nk');
  laisserVenir();

  // Le titre est passé sans autre touche, et rien de ce qui a été tapé ne reste pour la question.
  const e = await o.prochaineAttente(page, 0);
  assert.deepEqual(e, { phase: 'en cours', attente: 'ligne', attentes: 2 });
  assert.match(await o.ecran(page), /\(entrez 1\) +$/);
  const fin = await o.jouer(page, PARTIE, { depuis: e });
  assert.equal(fin.phase, 'finie');
  const attendu = await memesOctetsQuePartube(page, PARTIE);
  assert.deepEqual(await o.fichiersEnregistres(page), attendu.fichiers);
  await onglet.contexte.close();
});

test('un module qui ne se charge pas : la page le dit et propose de relancer', async () => {
  const onglet = await o.nouvelOnglet(session);
  onglet.sansModule = true;
  const { page } = onglet;
  await page.goto(session.adresse);
  await page.waitForFunction(() => pageDuJeu.phase === 'finie');
  assert.equal(await page.$eval('#message', (m) => m.textContent), 'Le jeu s\'est arrêté sur une erreur.');
  assert.equal(await page.$eval('#relancer', (b) => b.hidden), false);
  // Le module revenu, le bouton relance une vraie partie.
  onglet.sansModule = false;
  await Promise.all([page.waitForNavigation(), page.click('#relancer')]);
  assert.equal((await o.prochaineAttente(page, 0)).attente, 'touche');
  await onglet.contexte.close();
});

test('pendant une attente de touche, un collage compte pour une touche et ce qui passe 32 octets reste pour la question', async () => {
  const onglet = await o.nouvelOnglet(session);
  const { page } = onglet;
  await charger(onglet);
  let e = await o.prochaineAttente(page, 0);
  // Le titre attend une touche : un court collage est cette touche, rien n'en reste.
  await collerDansLeTerminal(page, '12 3\n99\n');
  e = await o.prochaineAttente(page, e.attentes);
  assert.equal(e.attente, 'ligne');
  assert.match(await o.ecran(page), /\(entrez 1\) +$/);
  await o.taperLigne(page, '0');
  e = await o.prochaineAttente(page, e.attentes);

  // Une lecture brute prend 32 octets : après la flotte d'Ana, un collage de 32 « x » et « 8 »
  // répond à la pause, et le « 8 » qui dépasse, arrivé sans écho, commence la réponse suivante.
  const avantLaPause = ['Ana', 'Bea', '0', ...FLOTTE_J1];
  e = await o.jouer(page, avantLaPause.join('\n') + '\n',
    { depuis: e, jusquA: (i, etat) => i === avantLaPause.length && etat.attente === 'touche' });
  const echoAvant = await page.evaluate(() => pageDuJeu.echo);
  await collerDansLeTerminal(page, 'x'.repeat(32) + '8');
  e = await o.prochaineAttente(page, e.attentes);
  assert.equal(await page.evaluate(() => pageDuJeu.echo), echoAvant);
  assert.equal(e.attente, 'ligne');
  assert.match(await o.ecran(page), /Entrez x \(entre 1 et 8\) : $/m);
  await o.taperLigne(page, ' 8');
  const fin = await o.jouer(page, [...FLOTTE_J2.slice(1), ...ECHANGE_ET_ARRET].join('\n') + '\n', { depuis: e });
  assert.equal(fin.phase, 'finie');
  await memesOctetsQuePartube(page, PARTIE);
  await onglet.contexte.close();
});

test('un très long collage est coupé comme par un terminal, et des lignes collées servent les questions et la pause suivantes', async () => {
  const onglet = await o.nouvelOnglet(session);
  const { page } = onglet;
  await charger(onglet);
  let e = await o.jouer(page, '0\n', { jusquA: (i, etat) => i === 1 && etat.attente === 'ligne' });
  // 100 000 « é » : la ligne garde ce qui tient en 4095 octets (2047 lettres), le pseudo 20.
  await collerDansLeTerminal(page, 'é'.repeat(100000) + '\r');
  e = await o.prochaineAttente(page, e.attentes);
  assert.equal(e.attente, 'ligne');
  assert.equal((await o.ecran(page)).split('é').length - 1, 2047, 'l\'écho s\'arrête avec la ligne');
  e = await o.jouer(page, 'Bea\n0\n', { depuis: e, jusquA: (i, etat) => i === 2 && etat.attente === 'ligne' });
  // Toute la flotte et la touche de la pause d'un seul collage : le jeu lit les neuf cases, la
  // pause prend la touche tapée d'avance, puis la flotte de Bea est demandée.
  await collerDansLeTerminal(page, FLOTTE_J1.join('\r') + '\rk');
  e = await o.prochaineAttente(page, e.attentes);
  assert.equal(e.attente, 'ligne');
  assert.match(await o.ecran(page), /A toi de jouer Bea\n/);
  const fin = await o.jouer(page, [...FLOTTE_J2, ...ECHANGE_ET_ARRET].join('\n') + '\n', { depuis: e });
  assert.equal(fin.phase, 'finie');
  assert.doesNotMatch((await o.octetsEcrits(page)).toString('utf8'), /ERREUR|HORS GRILLE/);
  const equivalente = PARTIE.replace('\nAna\n', `\n${'é'.repeat(2047)}\n`);
  const attendu = await memesOctetsQuePartube(page, equivalente);
  assert.match(attendu.sortie.toString('utf8'), new RegExp(`A toi de jouer ${'é'.repeat(20)}\\n`));
  assert.deepEqual(await o.fichiersEnregistres(page), attendu.fichiers);
  await onglet.contexte.close();
});

async function quota(page, octets) {
  const cdp = await page.createCDPSession();
  await cdp.send('Storage.overrideQuotaForOrigin', { origin: session.adresse.replace(/\/$/, ''), quotaSize: octets });
}

test('stockage plein : chaque moment de sauvegarde manqué paraît dans le terminal, la partie continue, rien n\'est enregistré',
  o.chromiumSeulement('le quota du stockage se règle par le protocole de chromium'), async () => {
  const onglet = await o.nouvelOnglet(session);
  const { page } = onglet;
  await quota(page, 1);
  await charger(onglet);
  // La pause qui suit la flotte de Bea montre l'échec de son enregistrement.
  const placements = 4 + FLOTTE_J1.length + FLOTTE_J2.length;
  const e = await o.jouer(page, PARTIE, { jusquA: (i, etat) => i === placements && etat.attente === 'touche' });
  // La ligne du journal passe la largeur du terminal : son début, puis celle de l'abandon.
  assert.match(await o.ecran(page), /^bataille-navale: impossible d'enregistrer bataille-navale.journal : No space/m);
  assert.match(await o.ecran(page), /^bataille-navale: échange non enregistré, la sauvegarde reste celle de l'échange précédent$/m);
  const fin = await o.jouer(page, PARTIE.split('\n').slice(placements).join('\n'), { depuis: e });
  assert.equal(fin.phase, 'finie');
  await memesOctetsQuePartube(page, PARTIE, { erreurs: lignesDEchec(DEUX_MOMENTS, 'No space left on device') });
  assert.deepEqual(await o.fichiersEnregistres(page), {});
  await onglet.contexte.close();
});

test('stockage plein au milieu d\'une partie : la sauvegarde reste celle de l\'échange précédent, entière et sans fichier temporaire', async () => {
  const onglet = await o.nouvelOnglet(session);
  const { page } = onglet;
  await charger(onglet);
  assert.equal((await o.jouer(page, PARTIE)).phase, 'finie');
  const avant = await o.fichiersEnregistres(page);
  assert.deepEqual(Object.keys(avant).sort(), ['bataille-navale.verrou', ...SIX_FICHIERS].sort());

  // Une base qui manque de place pour la sixième écriture de chaque transaction (le dossier en
  // tient sept ou huit) : les cinq écritures déjà acceptées, dont des fichiers changés, ne
  // doivent pas rester, et le journal de l'échange n'est pas engagé.
  await page.evaluateOnNewDocument(() => {
    const ecrire = IDBObjectStore.prototype.put;
    const ecritures = new WeakMap();
    IDBObjectStore.prototype.put = function (valeur, cle) {
      const n = (ecritures.get(this.transaction) || 0) + 1;
      ecritures.set(this.transaction, n);
      if (n === 6) throw new DOMException('Quota dépassé', 'QuotaExceededError');
      return ecrire.call(this, valeur, cle);
    };
  });
  await charger(onglet);
  const reprise = '0\nAna\nBea\n1\n4 4\n5 5\n99 1\n';
  const fin = await o.jouer(page, reprise);
  assert.equal(fin.phase, 'finie');
  assert.equal((await o.octetsEcrits(page, 'erreurs')).toString('utf8'),
    lignesDEchec([JOURNAL], 'No space left on device'));
  assert.match((await o.octetsEcrits(page)).toString('utf8'), /\n {8}PARTIE STOPPEE\n$/);
  assert.deepEqual(await o.fichiersEnregistres(page), avant);
  await onglet.contexte.close();
});

test('stockage refusé par le navigateur : la page le dit, la partie se joue, chaque moment de sauvegarde manqué paraît', async () => {
  const onglet = await o.nouvelOnglet(session, {
    avantLaPage: () => {
      IDBFactory.prototype.open = () => {
        throw new DOMException('The user denied permission to access the database.', 'SecurityError');
      };
    },
  });
  const { page } = onglet;
  await charger(onglet);
  const fin = await o.jouer(page, PARTIE);
  assert.equal(fin.phase, 'finie');
  await memesOctetsQuePartube(page, PARTIE, { erreurs: lignesDEchec(DEUX_MOMENTS, 'I/O error') });
  assert.equal(await page.evaluate(() => pageDuJeu.stockage), 'refusé');
  assert.match(await page.$eval('#stockage', (p) => p.textContent), /refuse le stockage/);
  assert.equal(await page.$eval('#message', (m) => m.textContent), 'La partie est terminée.');
  await onglet.contexte.close();
});
