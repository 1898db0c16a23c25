// Ce que chaque plateforme fournit à console.cpp quand le flux est un terminal,
// et les deux aides communes dont elle peut se servir.
#pragma once

struct console;

// Fournies par console_posix.cpp, console_windows.cpp ou console_web.cpp.
void effacer_terminal(console& c);
void pause_terminal(console& c);
void lire_touche();
// Après les renommages d'un enregistrement, verrou du dossier tenu et signaux d'arrêt
// retenus : rend les renommages durables (une coupure de courant ne les défait plus).
bool synchroniser_dossier();

// Fournies par console.cpp.
void effacer_par_sequence(console& c);
void ecrire_invite_pause(console& c);
// L'invite, une touche lue par lire_touche(), puis le saut de ligne : la pause d'un terminal POSIX.
void pause_par_touche(console& c);

// Fournie par fichiers_posix.cpp, pour les plateformes POSIX seulement : pousse un
// fichier ou un dossier ouvert jusqu'au disque lui-même.
bool pousser_sur_disque(int fd);
