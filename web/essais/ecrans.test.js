// La page sur les écrans où l'on joue : un bureau, un téléphone à l'horizontale et debout, au
// toucher seulement, et lue par un lecteur d'écran.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const o = require('./outils.js');

const session = o.navigateurDuFichier();

// L'écran titre tel que le jeu l'écrit par tube : ce qui précède le premier effacement, une
// rangée du terminal par ligne, les blancs de fin en moins.
function ecranTitre() {
  const sortie = o.reference('').sortie.toString('utf8');
  return sortie.slice(0, sortie.indexOf('\x1b[H\x1b[2J')).split('\n').map((l) => l.trimEnd()).join('\n')
    .replace(/\n+$/, '');
}

// Les rangées du terminal, sans les blancs de fin.
async function rangees(page) {
  return (await o.ecran(page)).split('\n').map((l) => l.trimEnd()).join('\n');
}

// La mise en page vue du navigateur : le terminal, ce qui déborde, ce qui est montré.
async function miseEnPage(page) {
  return page.evaluate(() => {
    const t = pageDuJeu.terminal;
    const ecran = document.querySelector('.xterm-screen').getBoundingClientRect();
    const visible = (id) => !document.getElementById(id).hidden && document.getElementById(id).getClientRects().length > 0;
    return {
      colonnes: t.cols,
      police: t.options.fontSize,
      droite: ecran.right,
      largeur: window.innerWidth,
      defilementDeCote: document.documentElement.scrollWidth > document.documentElement.clientWidth ||
        document.scrollingElement.scrollLeft > 0,
      touches: visible('touches'),
      tournez: visible('tournez'),
    };
  });
}

// Le titre sur une rangée par ligne, 120 colonnes dans la fenêtre, une police lisible, sans
// défilement de côté ; les touches de l'écran seulement au toucher. Et les temps mesurés : du
// début de la navigation à l'écran titre, puis d'une touche (un toucher) à l'écran suivant.
for (const [nom, vue, tactile] of [['un bureau', o.BUREAU, false], ['un téléphone à l\'horizontale', o.TELEPHONE_PAYSAGE, true]]) {
  test(`sur ${nom}, l'écran titre tient une rangée par ligne dans 120 colonnes qui tiennent dans la fenêtre`, tactile ? o.chromiumSeulement('le toucher et l\'écran d\'un téléphone ne se simulent que par le protocole de chromium') : {}, async (t) => {
    const { page, contexte, erreurs } = await o.nouvelOnglet(session, { vue });
    await page.goto(session.adresse);
    let e = await o.prochaineAttente(page, 0);
    assert.equal(e.attente, 'touche');
    assert.equal(await rangees(page), ecranTitre());
    const titre = await page.evaluate(() => pageDuJeu.affiche);
    const mise = await miseEnPage(page);
    assert.equal(mise.colonnes, 120);
    assert.ok(mise.droite <= mise.largeur, `le terminal passe le bord de la fenêtre : ${mise.droite} > ${mise.largeur}`);
    assert.ok(mise.droite >= mise.largeur * 0.9, 'le terminal laisse la fenêtre à moitié vide');
    assert.ok(mise.police >= 8, `police trop petite : ${mise.police}`);
    assert.equal(mise.defilementDeCote, false);
    assert.equal(mise.touches, tactile);
    assert.equal(mise.tournez, false);

    if (tactile) await page.tap('#terminal');
    else await o.touche(page, ' ');
    e = await o.prochaineAttente(page, e.attentes);
    assert.equal(e.attente, 'ligne');
    await o.ecran(page);
    const touche = await page.evaluate(() => pageDuJeu.affiche - pageDuJeu.derniereTouche);
    t.diagnostic(`${o.NAVIGATEUR}, sur ${nom} (${vue.width}×${vue.height}), du chargement à l'écran titre : ${titre.toFixed(0)} ms ; ` +
      `d'une touche à l'écran suivant : ${touche.toFixed(1)} ms`);
    assert.deepEqual(erreurs, []);
    await contexte.close();
  });
}

test('un téléphone debout demande qu\'on le tourne, puis tourné, le terminal se refait à la largeur', o.chromiumSeulement('le toucher et l\'écran d\'un téléphone ne se simulent que par le protocole de chromium'), async () => {
  const { page, contexte } = await o.nouvelOnglet(session, { vue: o.TELEPHONE_DEBOUT });
  await page.goto(session.adresse);
  await o.prochaineAttente(page, 0);
  let mise = await miseEnPage(page);
  assert.equal(mise.tournez, true);
  assert.equal(await page.$eval('#tournez', (avis) => avis.textContent.trim()), 'Tournez le téléphone pour jouer.');
  assert.equal(mise.defilementDeCote, false);

  await page.setViewport(o.TELEPHONE_PAYSAGE);
  await page.waitForFunction(() => document.getElementById('tournez').hidden);
  await page.waitForFunction((l) => document.querySelector('.xterm-screen').getBoundingClientRect().right > l * 0.9,
    {}, o.TELEPHONE_PAYSAGE.width);
  mise = await miseEnPage(page);
  assert.ok(mise.droite <= mise.largeur);
  assert.ok(mise.police >= 8);
  assert.equal(await rangees(page), ecranTitre());
  await contexte.close();
});

// Au toucher seulement : un toucher passe le titre, les touches de l'écran choisissent, tapent un
// pseudo corrigé par « Effacer » et la première case ; le clavier du téléphone ne s'ouvre jamais
// (le champ du terminal n'a jamais le focus) et la ligne à laquelle on répond reste au-dessus
// des touches. Le jeu a lu ce qu'il aurait lu par tube.
test('une partie commencée au toucher, avec les touches de l\'écran seulement', o.chromiumSeulement('le toucher et l\'écran d\'un téléphone ne se simulent que par le protocole de chromium'), async () => {
  const { page, contexte } = await o.nouvelOnglet(session, { vue: o.TELEPHONE_PAYSAGE });
  await page.evaluateOnNewDocument(() => {
    window.focusDuChamp = 0;
    document.addEventListener('focusin', (e) => {
      if (e.target.classList.contains('xterm-helper-textarea')) window.focusDuChamp += 1;
    });
  });
  await page.goto(session.adresse);
  let e = await o.prochaineAttente(page, 0);
  await page.tap('#terminal');
  e = await o.prochaineAttente(page, e.attentes);
  assert.equal(e.attente, 'ligne');
  const appuyer = async (...noms) => {
    for (const nom of noms) await page.tap(`#touches button[data-touche="${nom}"]`);
  };
  await appuyer('1', 'entree');
  e = await o.prochaineAttente(page, e.attentes);
  await appuyer('7', 'effacer', '4', '2', 'entree');
  e = await o.prochaineAttente(page, e.attentes);
  await appuyer('0', 'entree');
  e = await o.prochaineAttente(page, e.attentes);
  await appuyer('1', 'entree');
  e = await o.prochaineAttente(page, e.attentes);
  assert.equal(e.attente, 'ligne');
  assert.match(await o.ecran(page), /Entrez y \(entre 1 et 8\) : *$/);

  const attendu = o.reference('1\n42\n0\n1\n').sortie.toString('utf8');
  const vu = (await o.octetsEcrits(page)).toString('utf8');
  assert.ok(attendu.startsWith(vu) && vu.endsWith('Entrez y (entre 1 et 8) : '), `le jeu n'a pas lu ce qui a été touché :\n${vu.slice(-300)}`);
  assert.match(vu, /Votre pseudo : /);
  assert.equal(await page.evaluate(() => window.focusDuChamp), 0);

  const ligneEnVue = async () => {
    const vue = await page.evaluate(() => {
      const t = pageDuJeu.terminal;
      const ecran = document.querySelector('.xterm-screen').getBoundingClientRect();
      const rangee = ecran.height / t.rows;
      return { hautDuCurseur: ecran.top + t.buffer.active.cursorY * rangee, basDuCurseur: ecran.top + (t.buffer.active.cursorY + 1) * rangee,
        hautDesTouches: document.getElementById('touches').getBoundingClientRect().top,
        enBas: t.buffer.active.viewportY === t.buffer.active.baseY };
    });
    assert.equal(vue.enBas, true);
    assert.ok(vue.hautDuCurseur >= 0 && vue.basDuCurseur <= vue.hautDesTouches + 1, JSON.stringify(vue));
  };
  await ligneEnVue();
  // Le clavier du téléphone ouvert ne laisse que le bas de l'écran : la question y reste.
  await page.setViewport({ ...o.TELEPHONE_PAYSAGE, height: 170 });
  await page.waitForFunction(() => document.getElementById('touches').getBoundingClientRect().bottom <= 170);
  await page.waitForFunction(() => pageDuJeu.terminal.rows < 10);
  await ligneEnVue();
  assert.match(await o.ecran(page), /Entrez y \(entre 1 et 8\) : *$/);
  await contexte.close();
});

// L'arbre d'accessibilité, tel que chromium le donne à un lecteur d'écran.
function textesDe(noeud, textes = []) {
  if (noeud.name) textes.push(noeud.name);
  for (const enfant of noeud.children || []) textesDe(enfant, textes);
  return textes;
}

test('un lecteur d\'écran lit l\'écran titre, un champ nommé en français, et entend l\'écran suivant',
  o.chromiumSeulement('l\'arbre d\'accessibilité se lit par le protocole de chromium'), async () => {
  const { page, contexte } = await o.nouvelOnglet(session, { vue: o.BUREAU });
  await page.goto(session.adresse);
  let e = await o.prochaineAttente(page, 0);
  // Le lecteur lit les rangées quand xterm.js les a refaites, un peu après l'affichage.
  await page.waitForFunction(() => /BIENVENUE/.test(document.querySelector('[role="list"]')?.textContent));
  const arbre = await page.accessibility.snapshot({ interestingOnly: false });
  const textes = textesDe(arbre);
  for (const ligne of ['BIENVENUE SUR LE CHAMP DE BATAILLE', 'Réalisation de Oltrane et Pemsik']) {
    assert.ok(textes.some((texte) => texte.includes(ligne)), `« ${ligne} » manque à l'arbre d'accessibilité`);
  }
  assert.ok(textes.includes('Réponse au jeu'), 'le champ du terminal n\'a pas son nom français');
  assert.ok(!textes.some((texte) => /Terminal input/.test(texte)));

  await page.click('#terminal');
  await o.touche(page, ' ');
  e = await o.prochaineAttente(page, e.attentes);
  await page.waitForFunction(() => /Partie à deux \(entrez 0\)/.test(document.querySelector('[aria-live="assertive"]')?.textContent));
  await contexte.close();
});
