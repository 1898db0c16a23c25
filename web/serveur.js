#!/usr/bin/env node
// Sert le dossier statique de la page sur l'adresse locale, pour jouer ou tester.
//   node web/serveur.js [DOSSIER] [PORT]
// DOSSIER : build-web/site par défaut ; PORT : 8080 par défaut, 0 pour un port libre.
// Tout autre hébergement statique convient aussi : la page n'a besoin d'aucun code serveur.
'use strict';

const http = require('http');
const fs = require('fs');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
};

// Un serveur qui ne sert que les fichiers de racine, sur 127.0.0.1 ; rend le serveur à l'écoute.
function demarrer(racine, port = 0) {
  const base = path.resolve(racine);
  const serveur = http.createServer((requete, reponse) => {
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
        reponse.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' }).end('introuvable\n');
        return;
      }
      reponse.writeHead(200, {
        'Content-Type': TYPES[path.extname(fichier)] || 'application/octet-stream',
        'Content-Length': contenu.length,
        'Cache-Control': 'no-cache',
      });
      reponse.end(requete.method === 'HEAD' ? undefined : contenu);
    });
  });
  return new Promise((tenir, refuser) => {
    serveur.once('error', refuser);
    serveur.listen(port, '127.0.0.1', () => tenir(serveur));
  });
}

module.exports = { demarrer };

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
