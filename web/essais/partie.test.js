// La page jouée dans chromium au clavier : les mêmes octets que l'exécutable natif, puis une
// partie arrêtée par 99, la page rechargée et la partie reprise.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const o = require('./outils.js');

const session = o.navigateurDuFichier();

// Les cas de bout en bout qui partent d'un dossier vide, joués au clavier de la page : l'écran,
// la sortie d'erreur et les fichiers enregistrés sont ceux des transcriptions natives. Ceux qui
// passent des arguments n'en sont pas : la page n'a pas de ligne de commande.
const casSansSauvegarde = fs.readdirSync(o.CAS).filter(
  (nom) => !fs.existsSync(path.join(o.CAS, nom, 'avant')) && !fs.existsSync(path.join(o.CAS, nom, 'arguments')));
for (const nom of casSansSauvegarde) {
  test(`le cas ${nom} donne au clavier de la page les octets de l'exécutable natif`, async () => {
    const cas = path.join(o.CAS, nom);
    const { page, contexte, horsSite, erreurs } = await o.nouvelOnglet(session);
    await page.goto(session.adresse);
    await page.click('#terminal');
    const fin = await o.jouer(page, o.lire(path.join(cas, 'entree')).toString('utf8'));
    assert.equal(fin.phase, 'finie');
    assert.equal(o.lisible(await o.octetsEcrits(page)), o.lire(path.join(cas, 'sortie')).toString('latin1'));
    const erreursAttendues = fs.existsSync(path.join(cas, 'erreurs')) ? o.lire(path.join(cas, 'erreurs')) : '';
    assert.equal((await o.octetsEcrits(page, 'erreurs')).toString('latin1'), erreursAttendues.toString('latin1'));
    assert.deepEqual(await o.fichiersEnregistres(page), o.fichiersDuDossier(path.join(cas, 'apres')));
    assert.deepEqual(horsSite, []);
    assert.deepEqual(erreurs, []);
    await contexte.close();
  });
}

// Une grille de 64 lettres telle que le jeu l'affiche.
function affichage(cases) {
  let texte = '                        1       2       3       4       5       6       7       8\n';
  for (let x = 0; x < 8; ++x) texte += `\t\t${x + 1}\t` + cases.slice(x * 8, x * 8 + 8).split('').join('\t') + '\n';
  return texte + '\n';
}

const { FLOTTE_J1, FLOTTE_J2 } = o;

// Les fichiers écrits par chaque transaction d'IndexedDB en écriture, dans window.transactions.
function noterLesTransactions() {
  window.transactions = [];
  const ouvrir = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (magasins, mode) {
    const transaction = ouvrir.call(this, magasins, mode);
    if (mode === 'readwrite') {
      const ecrits = [];
      window.transactions.push(ecrits);
      const magasin = transaction.objectStore.bind(transaction);
      transaction.objectStore = (nom) => {
        const m = magasin(nom);
        const ecrire = m.put.bind(m);
        m.put = (valeur, cle) => {
          ecrits.push(String(cle).replace(/^.*\//, ''));
          return ecrire(valeur, cle);
        };
        return m;
      };
    }
    return transaction;
  };
}

test('une partie à deux au clavier, arrêtée par 99, puis reprise après rechargement', async (t) => {
  const { page, contexte, horsSite } = await o.nouvelOnglet(session, { avantLaPage: noterLesTransactions });
  await page.goto(session.adresse);

  // L'écran titre attend une touche, et rien d'autre ne se passe tant qu'elle ne vient pas.
  let e = await o.prochaineAttente(page, 0);
  assert.deepEqual(e, { phase: 'en cours', attente: 'touche', attentes: 1 });
  assert.match(await o.ecran(page), /BIENVENUE SUR LE CHAMP DE BATAILLE/);
  // Les temps, mesurés dans la page : du début de la navigation (ou de la touche) jusqu'à ce que
  // le terminal ait traité tout l'écran que le jeu a écrit avant d'attendre.
  const titre = await page.evaluate(() => pageDuJeu.affiche);
  await new Promise((tenir) => setTimeout(tenir, 300));
  assert.deepEqual(await o.etat(page), e);
  await page.click('#terminal');
  await o.touche(page, 'Space');
  e = await o.prochaineAttente(page, e.attentes);
  assert.equal(e.attente, 'ligne');
  assert.doesNotMatch(await o.ecran(page), /BIENVENUE/);
  const touche = await page.evaluate(() => pageDuJeu.affiche - pageDuJeu.derniereTouche);
  t.diagnostic(`du chargement à l'écran titre : ${titre.toFixed(0)} ms ; d'une touche à l'écran suivant : ${touche.toFixed(1)} ms`);

  await o.taperLigne(page, '0');
  e = await o.prochaineAttente(page, e.attentes);
  // Un pseudo accentué, corrigé : le Retour arrière ôte la lettre entière (é : deux octets).
  await page.keyboard.type('Chloéé');
  await page.keyboard.press('Backspace');
  assert.match(await o.ecran(page), /Votre pseudo : +Chloé *$/m);
  await page.keyboard.type('x');
  await page.keyboard.press('Backspace');
  await page.keyboard.press('Enter');
  const reponses = ['Bea', '0', ...FLOTTE_J1, ...FLOTTE_J2];
  e = await o.jouer(page, reponses.join('\n') + '\n', { depuis: e, jusquA: (i) => i === reponses.length });
  assert.match((await o.octetsEcrits(page)).toString('utf8'), /A toi de jouer Chloé\n/);

  // Chloé tire en 8 8 : touché ; Bea tire en 4 4 : dans l'eau. L'écran du terminal le montre.
  e = await o.jouer(page, '8 8\n', { depuis: e, jusquA: (i) => i === 1 });
  assert.match(await o.ecranDepuis(page, 'Tir JOUEUR Chloé'), /Touché !!/);
  e = await o.jouer(page, '4 4\n', { depuis: e, jusquA: (i) => i === 1 });
  const tirDeBea = await o.ecranDepuis(page, 'Tir JOUEUR Bea');
  assert.match(tirDeBea, /Dans l'eau !!/);
  assert.doesNotMatch(tirDeBea, /Touché/);

  // 99 arrête : la page le dit hors du terminal et propose une nouvelle partie.
  e = await o.jouer(page, '99 1\n', { depuis: e });
  assert.equal(e.phase, 'finie');
  assert.match((await o.octetsEcrits(page)).toString('utf8'), /\n {8}PARTIE STOPPEE\n$/);
  assert.equal(await page.$eval('#message', (m) => m.textContent), 'La partie est terminée.');
  assert.equal(await page.$eval('#relancer', (b) => b.hidden), false);
  const enregistres = await o.fichiersEnregistres(page);
  assert.deepEqual(enregistres, {
    'bataille-navale.verrou': '',
    'grille_j1.txt': 'TT------CCC-----PPPP' + '-'.repeat(44),
    'grille_j2.txt': '-'.repeat(40) + '----PPPP-----CCC------TT',
    'grille_j1_tirs.txt': '-'.repeat(63) + 'O',
    'grille_j2_tirs.txt': '-'.repeat(27) + 'X' + '-'.repeat(36),
    'tc1.txt': '1',
    'tc2.txt': '0',
  });

  // Un moment de sauvegarde, trois transactions : le journal engagé, les six fichiers
  // renommés, le journal retiré ; pour la nouvelle partie entière, puis pour l'échange.
  const transactions = (await page.evaluate(() => window.transactions)).map((ecrits) => ecrits.sort());
  const dossier = Object.keys(enregistres).sort();
  const avecLeJournal = ['bataille-navale.journal', ...dossier].sort();
  assert.deepEqual(transactions, [['bataille-navale.journal', 'bataille-navale.verrou'], avecLeJournal, dossier,
    avecLeJournal, avecLeJournal, dossier]);

  // Le bouton recharge la page ; répondre 1 reprend : grilles et scores enregistrés.
  await Promise.all([page.waitForNavigation(), page.click('#relancer')]);
  e = await o.jouer(page, '0\nChloé\nBea\n1\n', { jusquA: (i, etat) => i === 4 && etat.attente === 'ligne' });
  const repris = (await o.octetsEcrits(page)).toString('utf8');
  const pause = 'Appuyez sur une touche pour continuer...\n';
  const effacer = '\x1b[H\x1b[2J';
  const grilles = `\n\tGrille de Chloé\n${affichage(enregistres['grille_j1.txt'])}${pause}${effacer}` +
    `\n\tGrille de Bea\n${affichage(enregistres['grille_j2.txt'])}${pause}${effacer}` +
    `${affichage(enregistres['grille_j1_tirs.txt'])}${pause}${affichage(enregistres['grille_j2_tirs.txt'])}${pause}` +
    `1\n0\n${pause}`;
  assert.ok(repris.includes(grilles), `la reprise ne montre pas la partie enregistrée :\n${repris.slice(-1500)}`);
  assert.match(await o.ecran(page), /Tir JOUEUR Chloé\n +Entrez x \(entre 1 et 8\) :/);
  assert.deepEqual(horsSite, []);
  await contexte.close();
});

// Contre le PC : la grille du PC attend une touche muette (ni invite ni écho), puis la pause
// une autre ; la flotte tirée au hasard est en lignes droites, et c'est elle qui est enregistrée.
test('contre le PC, la grille du PC attend une touche sans rien écrire, puis la pause une autre', async () => {
  const { page, contexte } = await o.nouvelOnglet(session);
  await page.goto(session.adresse);
  await page.click('#terminal');
  const reponses = ['1', 'Ana', '0', ...FLOTTE_J1];
  let e = await o.jouer(page, reponses.join('\n') + '\n',
    { jusquA: (i, etat) => i === reponses.length && etat.attente === 'touche' });
  // La pause qui suit la flotte d'Ana.
  assert.match(await o.ecran(page), /Appuyez sur une touche pour continuer\.\.\.$/);
  await o.touche(page);
  e = await o.prochaineAttente(page, e.attentes);
  assert.equal(e.attente, 'touche');
  const grille = await o.ecran(page);
  assert.match(grille, /Grille du PC\n\n {24}1 {7}2/);
  assert.doesNotMatch(grille, /Appuyez/);
  const avant = (await o.octetsEcrits(page)).length;
  await o.touche(page, 'ArrowUp');
  e = await o.prochaineAttente(page, e.attentes);
  assert.equal(e.attente, 'touche');
  assert.equal((await o.octetsEcrits(page)).subarray(avant).toString(), 'Appuyez sur une touche pour continuer...');
  const fin = await o.jouer(page, '99 1\n', { depuis: e });
  assert.equal(fin.phase, 'finie');
  const flotte = (await o.fichiersEnregistres(page))['grille_j2.txt'];
  assert.equal(flotte.length, 64);
  assert.deepEqual([...flotte].filter((c) => c !== '-').sort().join(''), 'CCCPPPPTT');
  assert.ok((await o.octetsEcrits(page)).toString('utf8').includes(`Grille du PC\n\n${affichage(flotte)}Appuyez`),
    'la grille montrée est celle enregistrée');
  await contexte.close();
});
