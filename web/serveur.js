#!/usr/bin/env node
// Sert le dossier statique de la page sur l'adresse locale, pour jouer ou tester.
//   node web/serveur.js [DOSSIER] [PORT]
// DOSSIER : build-web/site par défaut ; PORT : 8080 par défaut, 0 pour un port libre.
// Tout autre hébergement statique convient aussi : la page n'a besoin d'aucun code serveur.
// Chaque réponse porte la politique stricte sous laquelle la page tourne (POLITIQUE).
'use strict';

const http = require('http');
const fs = require('fs');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// Rien d'un autre site, aucun script en ligne ; WebAssembly compilé, et les styles que
// xterm.js pose sur ses éléments.
const POLITIQUE = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'";

// Un serveur qui ne sert que les fichiers de racine, sur 127.0.0.1 ; rend le serveur à l'écoute.
// politique : celle à envoyer (les tests en essaient d'autres), serveur.politique la change.
function demarrer(racine, port = 0, politique = POLITIQUE) {
  const base = path.resolve(racine);
  const serveur = http.createServer((requete, reponse) => {
    const enTetes = serveur.politique ? { 'Content-Security-Policy': serveur.politique } : {};
    if (requete.method !== 'GET' && requete.method !== 'HEAD') {
      reponse.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let chemin;
    try {
      chemin = decodeURIComponent(new URL(requete.url, 'http://127.0.0.1').pathname);
    } catch (erreur) {
      reponse.writeHead(400).end();
      return;
    }
    if (chemin.endsWith('/')) chemin += 'index.html';
    const fichier = path.resolve(base, '.' + chemin);
    // Rien hors du dossier servi.
    if (fichier !== base && !fichier.startsWith(base + path.sep)) {
      reponse.writeHead(403).end();
      return;
    }
    fs.readFile(fichier, (erreur, contenu) => {
      if (erreur) {
        reponse.writeHead(404, { ...enTetes, 'Content-Type': 'text/plain; charset=utf-8' }).end('introuvable\n');
        return;
      }
      reponse.writeHead(200, {
        ...enTetes,
        'Content-Type': TYPES[path.extname(fichier)] || 'application/octet-stream',
        'Content-Length': contenu.length,
        'Cache-Control': 'no-cache',
      });
      reponse.end(requete.method === 'HEAD' ? undefined : contenu);
    });
  });
  serveur.politique = politique;
  return new Promise((tenir, refuser) => {
    serveur.once('error', refuser);
    serveur.listen(port, '127.0.0.1', () => tenir(serveur));
  });
}

module.exports = { demarrer, POLITIQUE };

if (require.main === module) {
  const racine = process.argv[2] || path.join(__dirname, '..', 'build-web', 'site');
  const port = process.argv[3] === undefined ? 8080 : Number(process.argv[3]);
  if (!fs.existsSync(path.join(racine, 'index.html'))) {
    console.error(`serveur.js: ${racine}/index.html manque ; construire d'abord la page (cmake --workflow --preset web)`);
    process.exit(1);
  }
  demarrer(racine, port).then(
    (serveur) => console.log(`La page est servie sur http://127.0.0.1:${serveur.address().port}/ (Ctrl-C pour arrêter)`),
    (erreur) => {
      console.error(`serveur.js: ${erreur.message}`);
      process.exit(1);
    });
}
