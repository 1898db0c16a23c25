// L'état de la page, exposé aux tests menés dans le navigateur (window.pageDuJeu) : ce qu'elle
// attend, ce que le jeu a écrit, ce que le navigateur a permis. Chaque module y note sa part.
export const page = {
  phase: 'chargement',  // puis 'en cours', puis 'finie'
  attente: null,        // 'ligne' ou 'touche' quand le jeu attend le joueur
  attentes: 0,          // le nombre d'attentes commencées
  sortie: [],           // les octets écrits par le jeu sur sa sortie standard, par envois
  erreurs: [],          // et sur sa sortie d'erreur
  echo: '',             // ce que la page a écrit en écho de la frappe
  stockage: 'inconnu',  // 'relu' ou 'refusé'
  derniereTouche: null, // l'instant du dernier envoi du clavier
  affiche: null,        // l'instant où le terminal a fini de traiter ce que le jeu a écrit
  terminal: null,
};
window.pageDuJeu = page;
// 'prêt' quand le service worker garde les fichiers de la page (hors-ligne.js).
Object.defineProperty(page, 'horsLigne', { get: () => window.horsLigne || 'inconnu', enumerable: true });
