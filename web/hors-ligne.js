// Le service worker de la page (service-worker.js), inscrit dès le début du chargement : à la
// fin de la première visite, il garde déjà les fichiers, et la page se recharge sans réseau.
// window.horsLigne : 'prêt' quand il les garde, 'impossible' si le navigateur le refuse.
'use strict';

// window.horsLignePret : tenue quand l'inscription a réussi ou échoué.
window.horsLigne = 'inconnu';
window.horsLignePret = !('serviceWorker' in navigator) ? Promise.resolve() : navigator.serviceWorker
  .register('service-worker.js')
  .then(() => navigator.serviceWorker.ready)
  .then(() => {
    window.horsLigne = 'prêt';
  }, () => {
    window.horsLigne = 'impossible';
  });
