// Le terminal de la page : xterm.js, qui se conduit pour le jeu comme un terminal POSIX.
//
// - Mode ligne (toujours, sauf pendant une attente de touche) : ce que le joueur tape
//   paraît en écho et se corrige par Retour arrière ; Entrée rend la ligne au jeu.
//   Comme le mode canonique de Linux, une ligne garde 4095 octets au plus et l'entrée
//   en attente 4096 : le reste d'un très long collage est perdu, la page ne fige pas.
//   Ctrl-D sur une ligne vide est la fin de l'entrée.
// - Attente de touche : comme une lecture du terminal passé en mode brut, elle prend d'un coup
//   jusqu'à 32 octets, sans écho : ce qui a été tapé d'avance et pas encore lu (même avant le
//   chargement du jeu), sinon le prochain envoi du clavier (une touche, une flèche, un collage) ;
//   le reste d'un long envoi revient au mode ligne.
// - Ce que le jeu écrit va au terminal tel quel : les fins de ligne y deviennent retour
//   chariot et saut de ligne, comme le fait un terminal POSIX.
// - 120 colonnes, la police à la taille qui les fait tenir dans la largeur de la fenêtre, et les
//   lignes qui tiennent en hauteur. Agrandie par le zoom du navigateur, la police garde sa taille
//   d'avant le zoom : les 120 colonnes passent alors la largeur, le terminal défile de côté et
//   la ligne à laquelle on répond reste en vue.
import { page } from './etat.js';
import { optionsDuLecteur, brancherLeLecteur, relireLEcran } from './lecteur.js';

const COLONNES = 120;
// Le mode de retour à la ligne automatique du terminal (DECAWM).
const SANS_RETOUR_AUTO = '\x1b[?7l';
const AVEC_RETOUR_AUTO = '\x1b[?7h';
const LIGNE_MAX = 4095;
const ENTREE_MAX = 4096;
const TOUCHE_MAX = 32;
const POLICE = '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, "Courier New", monospace';

const encodeur = new TextEncoder();

// Le terminal ouvert dans boite. tactile() : vrai sur un écran tactile, où le zoom du navigateur
// (un pincement) ne change pas la mise en page ; avantDAjuster() met en page ce qui l'entoure
// avant chaque ajustement ; surAttente(genre) : à chaque attente du jeu.
export function ouvrirTerminal(boite, { tactile, avantDAjuster, surAttente }) {
  // Une première taille de police tirée de la largeur d'un caractère : le terminal s'ouvre
  // presque à sa taille, ajuster() n'a plus qu'à la reprendre au pixel près.
  function policeEstimee() {
    const contexte = document.createElement('canvas').getContext('2d');
    contexte.font = `100px ${POLICE}`;
    const caractere = contexte.measureText('W'.repeat(10)).width / 1000;
    const largeur = boite.clientWidth - 24;
    return largeur > 0 && caractere > 0 ? Math.max(1, Math.floor((largeur / (COLONNES * caractere)) * 4) / 4) : 15;
  }
  const terminal = new window.Terminal({
    cols: COLONNES, rows: 24, convertEol: true, scrollback: 2000, ...optionsDuLecteur(window.Terminal),
    fontFamily: POLICE, fontSize: policeEstimee(),
  });
  terminal.open(boite);
  brancherLeLecteur(terminal, boite);
  page.terminal = terminal;

  const ecranDuTerminal = () => boite.querySelector('.xterm-screen');
  const mesurer = () => ecranDuTerminal().getBoundingClientRect().width;

  // La plus grande police (au quart de pixel) dont les 120 colonnes tiennent dans largeur : une
  // règle de trois, la largeur d'une cellule suivant la police à l'arrondi près des pixels, puis
  // un quart de pixel de moins tant que les colonnes débordent.
  function policeQuiTient(largeur) {
    let taille = Math.max(1, Math.floor((terminal.options.fontSize * largeur) / mesurer() * 4) / 4);
    terminal.options.fontSize = taille;
    while (mesurer() > largeur && taille > 1) {
      taille -= 0.25;
      terminal.options.fontSize = taille;
    }
  }

  // Le zoom du navigateur sur un ordinateur : à 100 %, un pixel CSS par pixel de l'écran.
  const zoom = () => (tactile() ? 1 : Math.max(1, window.devicePixelRatio || 1));

  function ajuster() {
    avantDAjuster();
    const style = getComputedStyle(boite);
    const vue = boite.querySelector('.xterm-viewport');
    const barre = vue ? vue.offsetWidth - vue.clientWidth : 0;
    const largeur = boite.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - barre;
    if (largeur <= 0 || boite.clientHeight <= 0) return;
    // La largeur qu'aurait le terminal à 100 % : la fenêtre y est zoom fois plus large en pixels
    // CSS, les marges autour du terminal gardent la leur.
    policeQuiTient(largeur + window.innerWidth * (zoom() - 1));
    boite.classList.toggle('large', mesurer() > largeur);
    // La police posée, la hauteur qui reste (sans la barre de défilement de côté, s'il y en a une).
    const hauteur = boite.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
    const hauteurDeLigne = ecranDuTerminal().getBoundingClientRect().height / terminal.rows;
    const lignes = Math.max(2, Math.floor(hauteur / hauteurDeLigne));
    if (lignes !== terminal.rows) terminal.resize(COLONNES, lignes);
    // La ligne à laquelle on répond reste en vue.
    const tampon = terminal.buffer.active;
    if (tampon.viewportY !== tampon.baseY) terminal.scrollToBottom();
    garderLeCurseurEnVue();
  }
  let ajustement = 0;
  function ajusterBientot() {
    cancelAnimationFrame(ajustement);
    ajustement = requestAnimationFrame(ajuster);
  }
  window.addEventListener('resize', ajusterBientot);
  window.visualViewport?.addEventListener('resize', ajusterBientot);
  window.visualViewport?.addEventListener('scroll', ajusterBientot);
  new ResizeObserver(ajusterBientot).observe(boite);
  ajuster();

  // Quand les colonnes passent la largeur : le curseur en vue, le début de la ligne aussi s'il tient.
  function garderLeCurseurEnVue() {
    if (!boite.classList.contains('large')) {
      boite.scrollLeft = 0;
      return;
    }
    const cellule = mesurer() / COLONNES;
    const droite = parseFloat(getComputedStyle(boite).paddingLeft) + (terminal.buffer.active.cursorX + 3) * cellule;
    boite.scrollLeft = Math.max(0, droite - boite.clientWidth);
  }

  // La ligne en cours d'édition, les lignes rendues par Entrée et pas encore lues, la fin.
  let edition = [];
  const pretes = [];
  let finDEntree = false;
  let lecteurLigne = null;
  let lecteurTouche = null;

  function octetsEnAttente() {
    return pretes.reduce((total, ligne) => total + ligne.length, edition.length);
  }

  function rendreLigne(octets) {
    pretes.push(Uint8Array.from(octets));
    servirLigne();
  }

  function servirLigne() {
    if (!lecteurLigne || (pretes.length === 0 && !finDEntree)) return;
    const { taille, rendre } = lecteurLigne;
    lecteurLigne = null;
    page.attente = null;
    if (pretes.length === 0) {
      // La fin de l'entrée n'est lue qu'une fois, comme read() qui rend 0.
      finDEntree = false;
      rendre(new Uint8Array(0));
      return;
    }
    const ligne = pretes.shift();
    if (ligne.length > taille) pretes.unshift(ligne.subarray(taille));
    rendre(ligne.subarray(0, taille));
  }

  // Retire le dernier caractère UTF-8 de la ligne éditée.
  function effacerCaractere(echo) {
    if (edition.length === 0) return;
    let debut = edition.length - 1;
    while (debut > 0 && (edition[debut] & 0xc0) === 0x80) --debut;
    edition = edition.slice(0, debut);
    echo('\b \b');
  }

  // ecrire : l'écho, absent pour ce qui est arrivé pendant une lecture brute.
  function editer(texte, ecrire = true) {
    const echo = (t) => {
      if (!ecrire) return;
      page.echo += t;
      terminal.write(t, garderLeCurseurEnVue);
    };
    for (const caractere of texte) {
      if (caractere === '\r' || caractere === '\n') {
        if (octetsEnAttente() + 1 > ENTREE_MAX) continue;
        echo('\r\n');
        edition.push(0x0a);
        rendreLigne(edition);
        edition = [];
      } else if (caractere === '\x7f' || caractere === '\b') {
        effacerCaractere(echo);
      } else if (caractere === '\x04') {
        if (edition.length === 0) {
          finDEntree = true;
          servirLigne();
        } else {
          rendreLigne(edition);
          edition = [];
        }
      } else if (caractere === '\x1b') {
        // Une flèche ou une touche de fonction n'a rien à faire dans une réponse.
        return;
      } else if (caractere < ' ' && caractere !== '\t') {
        // Les autres caractères de contrôle ne sont ni gardés ni montrés.
      } else {
        const octets = encodeur.encode(caractere);
        if (edition.length + octets.length > LIGNE_MAX || octetsEnAttente() + octets.length > ENTREE_MAX) continue;
        edition.push(...octets);
        echo(caractere);
      }
    }
  }

  // Les premiers caractères de texte qui tiennent en TOUCHE_MAX octets, et le reste.
  function couperTouche(texte) {
    let octets = 0;
    let fin = 0;
    for (const caractere of texte) {
      octets += encodeur.encode(caractere).length;
      if (octets > TOUCHE_MAX) break;
      fin += caractere.length;
    }
    return [texte.slice(0, fin), texte.slice(fin)];
  }

  // Ce qui a été tapé d'avance répond à l'attente de touche : vrai s'il y en avait.
  function prendreToucheEnAttente() {
    let reste = TOUCHE_MAX;
    while (reste > 0 && pretes.length > 0) {
      const ligne = pretes.shift();
      if (ligne.length > reste) pretes.unshift(ligne.subarray(reste));
      reste -= Math.min(reste, ligne.length);
    }
    if (reste > 0 && edition.length > 0) {
      const pris = Math.min(reste, edition.length);
      edition = edition.slice(pris);
      reste -= pris;
    }
    if (reste === TOUCHE_MAX && finDEntree) {
      // Une fin d'entrée en attente : la lecture brute rend 0 octet, l'attente finit.
      finDEntree = false;
      return true;
    }
    return reste < TOUCHE_MAX;
  }

  // Ce qu'envoie le clavier, du terminal ou de l'écran.
  function recevoir(texte) {
    page.derniereTouche = performance.now();
    if (page.phase === 'finie') return;
    if (lecteurTouche) {
      const rendre = lecteurTouche;
      lecteurTouche = null;
      page.attente = null;
      const [, reste] = couperTouche(texte);
      rendre();
      // Arrivé pendant la lecture brute : gardé pour la question suivante, sans écho.
      editer(reste, false);
      return;
    }
    editer(texte);
  }
  terminal.onData(recevoir);

  function commencerAttente(genre) {
    surAttente(genre);
    page.attente = genre;
    page.attentes += 1;
    relireLEcran(terminal);
  }

  return {
    terminal,
    recevoir,
    ajusterBientot,
    attendUneTouche: () => lecteurTouche !== null,
    // Ce que le jeu écrit, sur sa sortie standard (flux 1) ou d'erreur (2).
    ecrire(octets, flux) {
      (flux === 2 ? page.erreurs : page.sortie).push(octets);
      // Les blancs qui finissent certaines lignes du jeu passent la 120e colonne : le retour
      // à la ligne automatique est suspendu le temps de ses octets, pour qu'ils n'ajoutent pas
      // une rangée vide. L'écho de la frappe, lui, passe à la ligne comme dans un terminal.
      terminal.write(SANS_RETOUR_AUTO);
      terminal.write(octets, () => {
        page.affiche = performance.now();
        garderLeCurseurEnVue();
      });
      terminal.write(AVEC_RETOUR_AUTO);
    },
    // Une ligne entière, au plus taille octets ; vide à la fin de l'entrée.
    lireLigne(taille) {
      commencerAttente('ligne');
      return new Promise((rendre) => {
        lecteurLigne = { taille, rendre };
        servirLigne();
      });
    },
    lireTouche() {
      commencerAttente('touche');
      if (prendreToucheEnAttente()) {
        page.attente = null;
        return Promise.resolve();
      }
      return new Promise((rendre) => {
        lecteurTouche = rendre;
      });
    },
    // La partie finie : plus rien n'est lu.
    arreter() {
      page.attente = null;
      lecteurLigne = null;
      lecteurTouche = null;
    },
  };
}
