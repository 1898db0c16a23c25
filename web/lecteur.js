// Le lecteur d'écran : le mode de xterm.js qui lui donne les rangées et annonce ce que le jeu
// écrit, ses textes en français, et ce que ce mode ferait perdre de la frappe.

const TEXTES = {
  champ: 'Réponse au jeu',
  tropDeTexte: 'Trop de texte à annoncer : parcourez les lignes de l\'écran pour le lire.',
  ecran: 'Écran du jeu',
};

// Avant la création du terminal : ses textes, et les options qui font la place au lecteur.
export function optionsDuLecteur(Terminal) {
  Terminal.strings.promptLabel = TEXTES.champ;
  Terminal.strings.tooMuchOutput = TEXTES.tropDeTexte;
  return { screenReaderMode: true };
}

// Une fois le terminal ouvert.
export function brancherLeLecteur(terminal, boite) {
  boite.querySelector('.xterm-accessibility-tree')?.setAttribute('aria-label', TEXTES.ecran);
  // En mode lecteur d'écran, xterm.js ignore le texte inséré sans touche frappée (une lettre
  // accentuée d'un clavier virtuel ou d'un outil) ; il le prend autrement : pris ici, comme il
  // le fait hors de ce mode.
  let toucheEnfoncee = false;
  let frappeServie = false;
  terminal.textarea.addEventListener('keydown', () => {
    toucheEnfoncee = true;
    frappeServie = false;
  }, true);
  terminal.textarea.addEventListener('keypress', () => {
    frappeServie = true;
  }, true);
  terminal.textarea.addEventListener('keyup', () => {
    toucheEnfoncee = false;
    frappeServie = false;
  }, true);
  terminal.textarea.addEventListener('input', (e) => {
    if (e.data && e.inputType === 'insertText' && !toucheEnfoncee && !frappeServie) terminal.input(e.data, true);
  }, true);
}

// L'écran est complet quand le jeu attend : les rangées lues par un lecteur d'écran sont
// refaites, xterm.js en laissant parfois de vides après un effacement.
export function relireLEcran(terminal) {
  terminal.write('', () => terminal.refresh(0, terminal.rows - 1));
}
