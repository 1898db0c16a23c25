#!/usr/bin/env node
// Le banc d'essai de la page (pas un test : rien n'y est affirmé). Pour chaque dossier de site
// donné, charge la page N fois dans un contexte neuf, au bureau puis dans l'écran d'un téléphone
// à l'horizontale, et donne la médiane, le plus court et le plus long de deux temps pris dans la
// page : du début de la navigation à l'écran titre affiché par le terminal, puis d'une touche
// (Espace) à l'écran suivant affiché ; enfin du rechargement de la page à l'écran titre.
//   NODE_PATH=build-web/npm/node_modules node web/essais/mesurer.js [SITE...]   (N : MESURES, 15)
'use strict';

const o = require('./outils.js');
const { demarrer } = require('../serveur.js');

const MESURES = Number(process.env.MESURES || 15);

function resume(valeurs) {
  const tries = [...valeurs].sort((a, b) => a - b);
  const mediane = tries[Math.floor(tries.length / 2)];
  return `médiane ${mediane.toFixed(1)} ms (${tries[0].toFixed(1)} à ${tries[tries.length - 1].toFixed(1)})`;
}

async function mesurer(session, vue) {
  const titres = [];
  const touches = [];
  const recharges = [];
  for (let i = 0; i < MESURES; ++i) {
    const { page, contexte } = await o.nouvelOnglet(session, { vue });
    await page.goto(session.adresse);
    const e = await o.prochaineAttente(page, 0);
    // Le terminal a fini de traiter ce que le jeu a écrit : l'instant affiché est le bon.
    await o.ecran(page);
    titres.push(await page.evaluate(() => pageDuJeu.affiche));
    await page.click('#terminal');
    await o.touche(page, ' ');
    await o.prochaineAttente(page, e.attentes);
    await o.ecran(page);
    touches.push(await page.evaluate(() => pageDuJeu.affiche - pageDuJeu.derniereTouche));
    // Rechargée : servie par le service worker quand la page en a un.
    await page.reload();
    await o.prochaineAttente(page, 0);
    await o.ecran(page);
    recharges.push(await page.evaluate(() => pageDuJeu.affiche));
    await contexte.close();
  }
  return { titres, touches, recharges };
}

(async () => {
  const sites = process.argv.length > 2 ? process.argv.slice(2) : [o.SITE];
  for (const site of sites) {
    const serveur = await demarrer(site, 0);
    // La session des tests, sur ce dossier-ci.
    const session = {};
    const navigateur = await require('puppeteer-core').launch({
      executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
      userDataDir: require('fs').mkdtempSync(require('path').join(require('os').tmpdir(), 'bataille-navale-mesures-')),
      args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
    });
    Object.assign(session, { navigateur, adresse: `http://127.0.0.1:${serveur.address().port}/` });
    for (const [nom, vue] of [['bureau 1280×800', o.BUREAU], ['téléphone 844×390', o.TELEPHONE_PAYSAGE]]) {
      const { titres, touches, recharges } = await mesurer(session, vue);
      console.log(`${site}, ${nom}, ${MESURES} chargements : écran titre ${resume(titres)} ; ` +
        `touche → écran suivant ${resume(touches)} ; écran titre de la page rechargée ${resume(recharges)}`);
    }
    await navigateur.close();
    await new Promise((tenir) => serveur.close(tenir));
  }
})().catch((erreur) => {
  console.error(erreur);
  process.exit(1);
});
