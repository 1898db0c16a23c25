// Le service worker de la page : après une visite, il sert les fichiers de la page sans réseau.
// EMPREINTE est celle des fichiers de la construction (cmake/web_empreinte.cmake) : une nouvelle
// construction change ce script, le navigateur l'installe, et son cache remplace l'ancien.
'use strict';

const EMPREINTE = '@EMPREINTE@';
const CACHE = `bataille-navale-${EMPREINTE}`;
// Les modules de la page (demarrage.js les importe).
const MODULES = ['demarrage.js', 'etat.js', 'lecteur.js', 'terminal.js', 'touches.js', 'stockage.js'];
const FICHIERS = ['./', 'index.html', 'page.css', 'secours.js', 'hors-ligne.js', ...MODULES, 'bataille-navale.js', 'bataille-navale.wasm',
  'xterm.js', 'xterm.css', 'icone.svg', 'manifest.webmanifest'];

self.addEventListener('install', (e) => {
  // Relus du serveur, jamais d'un cache HTTP qui garderait l'ancienne construction.
  e.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FICHIERS.map((f) => new Request(f, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((noms) => Promise.all(noms.filter((n) => n.startsWith('bataille-navale-') && n !== CACHE)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET' || new URL(e.request.url).origin !== self.location.origin) return;
  e.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(e.request, { ignoreSearch: true }))
    .then((garde) => garde || fetch(e.request)));
});
