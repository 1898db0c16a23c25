// Le seul script classique de la page à elle : il dit pourquoi le jeu ne démarre pas quand ses
// modules ne se chargent pas du tout (demarrage.js ne peut pas dire son propre échec), ce qui
// arrive surtout à une page ouverte depuis un fichier (file://) que le navigateur n'accepte pas.
'use strict';

(function () {
  var ECHEC = 'Le jeu s\'est arrêté sur une erreur.';
  var DEPUIS_UN_FICHIER = 'Ouverte depuis un fichier (file://), la page ne peut pas charger le jeu : ce navigateur ' +
    'le refuse. Servez plutôt le dossier de la page : lancez « python3 -m http.server » dans ce dossier, ' +
    'puis ouvrez http://localhost:8000/.';
  var SCRIPT_ABSENT = 'Le script de la page (demarrage.js) n\'a pas pu être chargé.';

  // Aussi pour demarrage.js, quand c'est le module WebAssembly qui est refusé à une page ouverte d'un fichier.
  window.pageSansServeur = function () {
    return DEPUIS_UN_FICHIER;
  };

  function echouer() {
    // Les modules chargés, c'est demarrage.js qui parle.
    if (window.Module) return;
    var depuisUnFichier = window.location.protocol === 'file:';
    document.getElementById('message').textContent = ECHEC;
    document.getElementById('cause').textContent = depuisUnFichier ? DEPUIS_UN_FICHIER : SCRIPT_ABSENT;
    // Relancer une page ouverte d'un fichier ne la chargerait pas mieux.
    document.getElementById('relancer').hidden = depuisUnFichier;
  }

  window.addEventListener('error', function (e) {
    if (e.target instanceof HTMLScriptElement && e.target.type === 'module') setTimeout(echouer, 0);
  }, true);
  window.addEventListener('load', function () {
    if (!window.Module) echouer();
  });
  document.addEventListener('DOMContentLoaded', function () {
    document.getElementById('relancer').addEventListener('click', function () {
      if (!window.Module) window.location.reload();
    });
  });
}());
