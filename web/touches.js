// L'écran tactile : un toucher du terminal répond à une attente de touche, des touches à l'écran
// tapent chiffres, Entrée et Retour arrière, la page suit la part de la fenêtre que le clavier
// du téléphone laisse visible, et un téléphone tenu debout demande qu'on le tourne.

// Plus étroit et debout, un téléphone ne peut pas montrer 120 colonnes lisibles.
const LARGEUR_DEBOUT_MIN = 600;
const TEXTE_DES_TOUCHES = { entree: '\r', effacer: '\x7f' };

// Un écran tactile : annoncé par le navigateur, ou trahi par un premier toucher.
let touche = false;
export function tactile() {
  return touche || navigator.maxTouchPoints > 0 || window.matchMedia('(any-pointer: coarse)').matches;
}

// Avant chaque ajustement du terminal : la hauteur visible, les touches, l'avis du téléphone debout.
export function miseEnPageTactile(touches, tournez) {
  // La part de la fenêtre que le clavier du téléphone laisse visible, et où elle commence.
  const visible = window.visualViewport;
  document.documentElement.style.setProperty('--hauteur', `${Math.floor(visible ? visible.height : window.innerHeight)}px`);
  document.documentElement.style.setProperty('--haut', `${Math.floor(visible ? visible.offsetTop : 0)}px`);
  // Une fenêtre étroite d'ordinateur joue : seul un écran tactile se tourne.
  const debout = tactile() && window.innerHeight > window.innerWidth && window.innerWidth < LARGEUR_DEBOUT_MIN;
  tournez.hidden = !debout;
  touches.hidden = !tactile();
}

// terminalDuJeu : le terminal ouvert (terminal.js).
export function brancherLeToucher(boite, touches, terminalDuJeu) {
  window.addEventListener('touchstart', () => {
    if (!touche) {
      touche = true;
      terminalDuJeu.ajusterBientot();
    }
  }, { capture: true, passive: true });

  // Un toucher du terminal répond à une attente de touche, sans ouvrir le clavier du téléphone ;
  // pendant une question, il ouvre le clavier comme d'habitude.
  let depart = null;
  boite.addEventListener('touchstart', (e) => {
    depart = e.touches.length === 1 ? { x: e.touches[0].clientX, y: e.touches[0].clientY } : null;
  }, { passive: true });
  boite.addEventListener('touchend', (e) => {
    const fin = e.changedTouches[0];
    const tape = depart && fin && Math.hypot(fin.clientX - depart.x, fin.clientY - depart.y) < 12;
    depart = null;
    if (!tape || !terminalDuJeu.attendUneTouche()) return;
    e.preventDefault();
    terminalDuJeu.recevoir('');
  });

  for (const bouton of touches.querySelectorAll('button')) {
    const texte = TEXTE_DES_TOUCHES[bouton.dataset.touche] || bouton.dataset.touche;
    // Le terminal garde le focus : le clavier du téléphone ne s'ouvre ni ne se ferme.
    bouton.addEventListener('mousedown', (e) => e.preventDefault());
    bouton.addEventListener('click', () => {
      terminalDuJeu.recevoir(texte);
      terminalDuJeu.terminal.scrollToBottom();
    });
  }
  // Sur un téléphone, le clavier ne s'ouvre que quand le joueur touche le terminal.
  if (!tactile()) terminalDuJeu.terminal.focus();
}
