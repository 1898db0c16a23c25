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
// Les sauvegardes sont dans IndexedDB (IDBFS) : relues au lancement, écrites d'une seule
// transaction à la fin de chaque moment de sauvegarde, tout ou rien.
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
  };
  const LIGNE_MAX = 4095;
  const ENTREE_MAX = 4096;
  const TOUCHE_MAX = 32;
  // Au-delà, un accès à IndexedDB resté sans réponse (base bloquée par un autre onglet) est un échec.
  const DELAI_STOCKAGE_MS = 10000;

  const message = document.getElementById('message');
  const relancer = document.getElementById('relancer');
  const avisStockage = document.getElementById('stockage');
  relancer.textContent = TEXTES.relancer;
  relancer.addEventListener('click', () => window.location.reload());

  const terminal = new Terminal({ cols: 90, rows: 40, convertEol: true, scrollback: 2000 });
  terminal.open(document.getElementById('terminal'));
  terminal.focus();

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

  terminal.onData((texte) => {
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
  });

  function commencerAttente(genre) {
    if (page.phase === 'chargement') {
      page.phase = 'en cours';
      message.textContent = TEXTES.enCours;
    }
    page.attente = genre;
    page.attentes += 1;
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
        terminal.write(octets, () => {
          page.affiche = performance.now();
        });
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
      async relire(FS, chemin) {
        try {
          await avecDelai(enPromesse((rappel) => FS.syncfs(true, rappel)));
          page.stockage = 'relu';
        } catch (erreur) {
          stockageRefuse();
        }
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
    instantiateWasm(imports, recevoir) {
      fetch('bataille-navale.wasm')
        .then((reponse) => {
          if (!reponse.ok) throw new Error(`bataille-navale.wasm : ${reponse.status}`);
          return reponse.arrayBuffer();
        })
        .then((octets) => WebAssembly.instantiate(octets, imports))
        .then((resultat) => recevoir(resultat.instance), () => finir(TEXTES.echec));
      return {};
    },
    // main suspendu à chaque attente, la promesse de ccall ne se tient qu'à sa vraie fin.
    onRuntimeInitialized() {
      Module.ccall('main', 'number', ['number', 'number'], [0, 0], { async: true })
        .then((code) => finir(code === 0 ? TEXTES.finie : TEXTES.echec), () => finir(TEXTES.echec));
    },
    onAbort() {
      finir(TEXTES.echec);
    },
  };

  function finir(texte) {
    page.phase = 'finie';
    page.attente = null;
    lecteurLigne = null;
    lecteurTouche = null;
    message.textContent = texte;
    relancer.hidden = false;
    relancer.focus();
  }
})();
