// La page du jeu : un terminal xterm.js qui se conduit pour le jeu comme un terminal POSIX.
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
// Les sauvegardes sont dans IndexedDB (IDBFS) : écrites d'une seule transaction à la fin de
// chaque moment de sauvegarde, tout ou rien, et relues chaque fois que le jeu prend le verrou du
// dossier, qu'un verrou Web Locks partage entre tous les onglets du site.
// - Le terminal a 120 colonnes, la police à la taille qui les fait tenir dans la largeur de la
//   fenêtre, et les lignes qui tiennent en hauteur ; sur un écran tactile, un toucher répond à
//   une attente de touche et des touches à l'écran tapent chiffres, Entrée et Retour arrière.
//
// window.pageDuJeu expose l'état de la page (ce qu'elle attend, ce que le jeu a écrit)
// aux tests menés dans le navigateur.
'use strict';

(function () {
  const TEXTES = {
    chargement: 'Chargement du jeu…',
    enCours: '',
    finie: 'La partie est terminée.',
    echec: 'Le jeu s\'est arrêté sur une erreur.',
    relancer: 'Nouvelle partie',
    stockageRefuse: 'Le navigateur refuse le stockage : la partie ne pourra pas être reprise.',
    // Ce que lit un lecteur d'écran, à la place des textes anglais de xterm.js.
    champ: 'Réponse au jeu',
    tropDeTexte: 'Trop de texte à annoncer : parcourez les lignes de l\'écran pour le lire.',
    ecran: 'Écran du jeu',
    // Pourquoi le jeu ne se charge pas.
    politiqueModule: 'Le navigateur refuse de lancer le module du jeu : la politique de sécurité du site ' +
      '(Content-Security-Policy) doit permettre \'wasm-unsafe-eval\' dans script-src.',
    politiqueScript: 'La politique de sécurité du site (Content-Security-Policy) refuse le script du jeu ' +
      '(bataille-navale.js) : script-src doit permettre \'self\'.',
    moduleAbsent: (detail) => `Le module du jeu (bataille-navale.wasm) n'a pas pu être chargé (${detail}).`,
    moduleInvalide: 'Le module du jeu (bataille-navale.wasm) est abîmé ou d\'un navigateur trop ancien.',
    scriptAbsent: 'Le script du jeu (bataille-navale.js) n\'a pas pu être chargé.',
  };
  const COLONNES = 120;
  // Plus étroit et debout, un téléphone ne peut pas montrer 120 colonnes lisibles.
  const LARGEUR_DEBOUT_MIN = 600;
  const NOM_DU_VERROU = 'bataille-navale';
  // Le mode de retour à la ligne automatique du terminal (DECAWM).
  const SANS_RETOUR_AUTO = '\x1b[?7l';
  const AVEC_RETOUR_AUTO = '\x1b[?7h';
  const LIGNE_MAX = 4095;
  const ENTREE_MAX = 4096;
  const TOUCHE_MAX = 32;
  // Au-delà, un accès à IndexedDB resté sans réponse (base bloquée par un autre onglet) est un échec.
  const DELAI_STOCKAGE_MS = 10000;
  const DELAI_HORS_LIGNE_MS = 1000;

  const message = document.getElementById('message');
  const relancer = document.getElementById('relancer');
  const cause = document.getElementById('cause');
  const avis = document.getElementById('avis');
  const avisStockage = document.getElementById('stockage');
  const boite = document.getElementById('terminal');
  const touches = document.getElementById('touches');
  const tournez = document.getElementById('tournez');
  relancer.textContent = TEXTES.relancer;
  relancer.addEventListener('click', () => window.location.reload());

  // Les violations de la politique du site, pour dire pourquoi le jeu ne se charge pas.
  const violations = [];
  document.addEventListener('securitypolicyviolation', (e) => {
    violations.push({ directive: e.effectiveDirective || e.violatedDirective, bloque: e.blockedURI });
  });

  Terminal.strings.promptLabel = TEXTES.champ;
  Terminal.strings.tooMuchOutput = TEXTES.tropDeTexte;
  const POLICE = '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, "Courier New", monospace';
  // Une première taille de police tirée de la largeur d'un caractère : le terminal s'ouvre
  // presque à sa taille, ajuster() n'a plus qu'à la reprendre au pixel près.
  function policeEstimee() {
    const contexte = document.createElement('canvas').getContext('2d');
    contexte.font = `100px ${POLICE}`;
    const caractere = contexte.measureText('W'.repeat(10)).width / 1000;
    const largeur = boite.clientWidth - 24;
    return largeur > 0 && caractere > 0 ? Math.max(1, Math.floor((largeur / (COLONNES * caractere)) * 4) / 4) : 15;
  }
  const terminal = new Terminal({
    cols: COLONNES, rows: 24, convertEol: true, scrollback: 2000, screenReaderMode: true,
    fontFamily: POLICE, fontSize: policeEstimee(),
  });
  terminal.open(boite);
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

  const encodeur = new TextEncoder();
  const page = {
    phase: 'chargement',  // puis 'en cours', puis 'finie'
    attente: null,        // 'ligne' ou 'touche' quand le jeu attend le joueur
    attentes: 0,          // le nombre d'attentes commencées
    sortie: [],           // les octets écrits par le jeu sur sa sortie standard, par envois
    erreurs: [],          // et sur sa sortie d'erreur
    echo: '',             // ce que la page a écrit en écho de la frappe
    stockage: 'inconnu',  // 'relu' ou 'refusé'
    derniereTouche: null, // l'instant du dernier envoi du clavier
    affiche: null,        // l'instant où le terminal a fini de traiter ce que le jeu a écrit
    terminal,
  };
  window.pageDuJeu = page;
  page.violations = violations;
  // 'prêt' quand le service worker garde les fichiers de la page (hors-ligne.js).
  Object.defineProperty(page, 'horsLigne', { get: () => window.horsLigne || 'inconnu', enumerable: true });

  // La taille du terminal : 120 colonnes dans la largeur de sa boîte, les lignes qui tiennent.
  const ecranDuTerminal = () => boite.querySelector('.xterm-screen');
  function ajuster() {
    // La part de la fenêtre que le clavier du téléphone laisse visible, et où elle commence.
    const visible = window.visualViewport;
    document.documentElement.style.setProperty('--hauteur', `${Math.floor(visible ? visible.height : window.innerHeight)}px`);
    document.documentElement.style.setProperty('--haut', `${Math.floor(visible ? visible.offsetTop : 0)}px`);
    const debout = window.innerHeight > window.innerWidth && window.innerWidth < LARGEUR_DEBOUT_MIN;
    tournez.hidden = !debout;
    touches.hidden = !tactile();
    const style = getComputedStyle(boite);
    const vue = boite.querySelector('.xterm-viewport');
    const barre = vue ? vue.offsetWidth - vue.clientWidth : 0;
    const largeur = boite.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - barre;
    const hauteur = boite.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
    if (largeur <= 0 || hauteur <= 0) return;
    // La largeur d'une cellule suit la police à l'arrondi près des pixels : une règle de trois,
    // puis un demi-pixel de moins tant que les colonnes débordent.
    const mesurer = () => ecranDuTerminal().getBoundingClientRect().width;
    let taille = terminal.options.fontSize;
    taille = Math.max(1, Math.floor((taille * largeur) / mesurer() * 4) / 4);
    terminal.options.fontSize = taille;
    while (mesurer() > largeur && taille > 1) {
      taille -= 0.25;
      terminal.options.fontSize = taille;
    }
    const hauteurDeLigne = ecranDuTerminal().getBoundingClientRect().height / terminal.rows;
    const lignes = Math.max(2, Math.floor(hauteur / hauteurDeLigne));
    if (lignes !== terminal.rows) terminal.resize(COLONNES, lignes);
    // La ligne à laquelle on répond reste en vue.
    const tampon = terminal.buffer.active;
    if (tampon.viewportY !== tampon.baseY) terminal.scrollToBottom();
  }
  let ajustement = 0;
  function ajusterBientot() {
    cancelAnimationFrame(ajustement);
    ajustement = requestAnimationFrame(ajuster);
  }

  // Un écran tactile : annoncé par le navigateur, ou trahi par un premier toucher.
  let touche = false;
  function tactile() {
    return touche || navigator.maxTouchPoints > 0 || window.matchMedia('(any-pointer: coarse)').matches;
  }
  window.addEventListener('touchstart', () => {
    if (!touche) {
      touche = true;
      ajusterBientot();
    }
  }, { capture: true, passive: true });
  window.addEventListener('resize', ajusterBientot);
  window.visualViewport?.addEventListener('resize', ajusterBientot);
  window.visualViewport?.addEventListener('scroll', ajusterBientot);
  new ResizeObserver(ajusterBientot).observe(boite);
  ajuster();
  // Sur un téléphone, le clavier ne s'ouvre que quand le joueur touche le terminal.
  if (!tactile()) terminal.focus();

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
      terminal.write(t);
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
    if (!tape || !lecteurTouche) return;
    e.preventDefault();
    recevoir('');
  });

  const TEXTE_DES_TOUCHES = { entree: '\r', effacer: '\x7f' };
  for (const bouton of touches.querySelectorAll('button')) {
    const texte = TEXTE_DES_TOUCHES[bouton.dataset.touche] || bouton.dataset.touche;
    // Le terminal garde le focus : le clavier du téléphone ne s'ouvre ni ne se ferme.
    bouton.addEventListener('mousedown', (e) => e.preventDefault());
    bouton.addEventListener('click', () => {
      recevoir(texte);
      terminal.scrollToBottom();
    });
  }

  function commencerAttente(genre) {
    if (page.phase === 'chargement') {
      page.phase = 'en cours';
      message.textContent = TEXTES.enCours;
      avis.classList.add('vide');
    }
    page.attente = genre;
    page.attentes += 1;
    // L'écran est complet quand le jeu attend : les rangées lues par un lecteur d'écran sont
    // refaites, xterm.js en laissant parfois de vides après un effacement.
    terminal.write('', () => terminal.refresh(0, terminal.rows - 1));
  }

  function avecDelai(promesse) {
    let minuterie;
    const delai = new Promise((_, refuser) => {
      minuterie = setTimeout(() => refuser(new Error('IndexedDB ne répond pas')), DELAI_STOCKAGE_MS);
    });
    return Promise.race([promesse, delai]).finally(() => clearTimeout(minuterie));
  }

  function enPromesse(appel) {
    return new Promise((tenir, refuser) => {
      try {
        appel((erreur, valeur) => (erreur ? refuser(erreur) : tenir(valeur)));
      } catch (erreur) {
        refuser(erreur);
      }
    });
  }

  function stockageRefuse() {
    page.stockage = 'refusé';
    avisStockage.textContent = TEXTES.stockageRefuse;
  }

  // Remplace le dossier en mémoire par ce qu'IndexedDB garde, d'une transaction en lecture : ce
  // qu'un autre onglet a enregistré depuis compte. Un fichier temporaire (.tmp) reste où il est.
  async function relireDossier(FS, IDBFS, chemin) {
    const point = FS.lookupPath(chemin).node.mount;
    const base = await enPromesse((rappel) => IDBFS.getDB(point.mountpoint, rappel));
    const distant = await new Promise((tenir, refuser) => {
      const transaction = base.transaction([IDBFS.DB_STORE_NAME], 'readonly');
      const magasin = transaction.objectStore(IDBFS.DB_STORE_NAME);
      const cles = magasin.getAllKeys();
      const valeurs = magasin.getAll();
      transaction.oncomplete = () => tenir(new Map(cles.result.map((cle, i) => [cle, valeurs.result[i]])));
      transaction.onabort = () => refuser(transaction.error || new Error('lecture annulée'));
    });
    const local = await enPromesse((rappel) => IDBFS.getLocalSet(point, rappel));
    for (const nom of Object.keys(local.entries).sort().reverse()) {
      if (!distant.has(nom) && !nom.endsWith('.tmp')) await enPromesse((rappel) => IDBFS.removeLocalEntry(nom, rappel));
    }
    for (const nom of [...distant.keys()].sort()) {
      if (nom.startsWith(chemin + '/')) await enPromesse((rappel) => IDBFS.storeLocalEntry(nom, distant.get(nom), rappel));
    }
  }

  async function relireOuDire(FS, IDBFS, chemin) {
    try {
      await avecDelai(relireDossier(FS, IDBFS, chemin));
      page.stockage = 'relu';
    } catch (erreur) {
      stockageRefuse();
    }
  }

  // Le verrou du dossier, commun à tous les onglets du site (sans Web Locks, chaque onglet seul).
  let lacherLeVerrou = null;
  function prendreLeVerrou(exclusif) {
    if (!navigator.locks) return Promise.resolve();
    return new Promise((tenu) => {
      navigator.locks.request(NOM_DU_VERROU, { mode: exclusif ? 'exclusive' : 'shared' },
        () => new Promise((lacher) => {
          lacherLeVerrou = lacher;
          tenu();
        }));
    });
  }

  // Écrit dans IndexedDB, en une transaction, chaque fichier du dossier et efface ceux
  // qui n'y sont plus. Un fichier temporaire (.tmp) est un enregistrement en cours : jamais gardé.
  async function ecrireDossier(FS, IDBFS, chemin) {
    const point = FS.lookupPath(chemin).node.mount;
    const local = await enPromesse((rappel) => IDBFS.getLocalSet(point, rappel));
    const distant = await enPromesse((rappel) => IDBFS.getRemoteSet(point, rappel));
    const gardes = Object.keys(local.entries).filter((nom) => !nom.endsWith('.tmp'));
    await new Promise((tenir, refuser) => {
      const transaction = distant.db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      const magasin = transaction.objectStore(IDBFS.DB_STORE_NAME);
      // Sans preventDefault : la moindre requête en échec annule toute la transaction.
      transaction.oncomplete = () => tenir();
      let echec = null;
      transaction.onabort = () => refuser(echec || transaction.error || new Error('transaction annulée'));
      try {
        // Tous réécrits : six petits fichiers, et aucune date à laquelle se fier à la milliseconde près.
        for (const nom of gardes) {
          IDBFS.loadLocalEntry(nom, (erreur, entree) => {
            if (erreur) throw erreur;
            magasin.put(entree, nom);
          });
        }
        for (const nom of Object.keys(distant.entries)) {
          if (!gardes.includes(nom)) magasin.delete(nom);
        }
      } catch (erreur) {
        echec = erreur;
        transaction.abort();
      }
    });
  }

  window.Module = {
    terminalDeLaPage: {
      ecrire(octets, flux) {
        (flux === 2 ? page.erreurs : page.sortie).push(octets);
        // Les blancs qui finissent certaines lignes du jeu passent la 120e colonne : le retour
        // à la ligne automatique est suspendu le temps de ses octets, pour qu'ils n'ajoutent pas
        // une rangée vide. L'écho de la frappe, lui, passe à la ligne comme dans un terminal.
        terminal.write(SANS_RETOUR_AUTO);
        terminal.write(octets, () => {
          page.affiche = performance.now();
        });
        terminal.write(AVEC_RETOUR_AUTO);
      },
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
    },
    // Les sauvegardes, dans IndexedDB (voir fichiers/stockage_web.cpp).
    stockageDeLaPage: {
      async relire(FS, IDBFS, chemin) {
        await relireOuDire(FS, IDBFS, chemin);
      },
      // Le verrou pris, le dossier est relu : un moment de sauvegarde ou une reprise part de ce
      // que le stockage garde à cet instant, pas de ce qu'il gardait au chargement de l'onglet.
      async verrouiller(exclusif, FS, IDBFS, chemin) {
        await prendreLeVerrou(exclusif);
        page.verrous = (page.verrous || 0) + 1;
        await relireOuDire(FS, IDBFS, chemin);
      },
      deverrouiller() {
        if (lacherLeVerrou) lacherLeVerrou();
        lacherLeVerrou = null;
      },
      // 0, ou le code errno du jeu : plein quand le quota est dépassé, refuse sinon.
      async ecrire(FS, IDBFS, chemin, plein, refuse) {
        try {
          await avecDelai(ecrireDossier(FS, IDBFS, chemin));
          return 0;
        } catch (erreur) {
          return erreur && erreur.name === 'QuotaExceededError' ? plein : refuse;
        }
      },
    },
    // Le module chargé ici plutôt que par le chargeur d'Emscripten, qui laisse la page
    // « en chargement » pour toujours quand la requête échoue.
    instantiateWasm(imports, recevoirModule) {
      let obtenu = false;
      fetch('bataille-navale.wasm')
        .then((reponse) => {
          if (!reponse.ok) throw new Error(`réponse ${reponse.status} du serveur`);
          return reponse.arrayBuffer();
        }, () => {
          throw new Error('pas de réseau');
        })
        .then((octets) => {
          obtenu = true;
          return WebAssembly.instantiate(octets, imports);
        })
        .then((resultat) => recevoirModule(resultat.instance), (erreur) => {
          // L'évènement de la violation arrive après le refus : on l'attend un tour.
          setTimeout(() => {
            if (!obtenu) finir(TEXTES.echec, TEXTES.moduleAbsent(erreur.message));
            else if (violee('script-src') || /Content Security Policy/i.test(erreur.message)) finir(TEXTES.echec, TEXTES.politiqueModule);
            else finir(TEXTES.echec, TEXTES.moduleInvalide);
          }, 0);
        });
      return {};
    },
    // main suspendu à chaque attente, la promesse de ccall ne se tient qu'à sa vraie fin.
    onRuntimeInitialized() {
      // À la première visite, le titre attend que le service worker garde les fichiers (une
      // seconde au plus) : une fois le jeu à l'écran, la page se recharge sans réseau.
      const premiereVisite = 'serviceWorker' in navigator && !navigator.serviceWorker.controller && window.horsLignePret;
      const attente = premiereVisite ? Promise.race([window.horsLignePret, new Promise((t) => setTimeout(t, DELAI_HORS_LIGNE_MS))])
        : Promise.resolve();
      attente.then(() => Module.ccall('main', 'number', ['number', 'number'], [0, 0], { async: true }))
        .then((code) => finir(code === 0 ? TEXTES.finie : TEXTES.echec), () => finir(TEXTES.echec));
    },
    onAbort() {
      finir(TEXTES.echec);
    },
  };

  function violee(directive) {
    return violations.some((v) => v.directive.startsWith(directive) || v.directive === 'default-src');
  }

  function finir(texte, pourquoi = '') {
    if (page.phase === 'finie') return;
    page.phase = 'finie';
    page.attente = null;
    lecteurLigne = null;
    lecteurTouche = null;
    message.textContent = texte;
    cause.textContent = pourquoi;
    avis.classList.remove('vide');
    relancer.hidden = false;
    relancer.focus();
  }

  // Le script d'Emscripten qui ne se charge pas : son erreur ne remonte qu'à la capture.
  window.addEventListener('error', (e) => {
    if (!(e.target instanceof HTMLScriptElement) || !e.target.src.endsWith('bataille-navale.js')) return;
    setTimeout(() => finir(TEXTES.echec, violee('script-src') ? TEXTES.politiqueScript : TEXTES.scriptAbsent), 0);
  }, true);
})();
