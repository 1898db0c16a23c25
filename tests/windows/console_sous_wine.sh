#!/usr/bin/env bash
# bataille-navale.exe joué comme à une console Windows : sous Wine, sa console sur le
# pseudo-terminal d'une session tmux privée, mené par des touches et lu à l'écran.
#
#   WINEPREFIX=... tests/windows/console_sous_wine.sh bataille-navale.exe DOSSIER_D_ESSAI [PAGE]
#
# Avec PAGE (437, 850, 1252, 65001...), la console passe d'abord à cette page de code par
# « chcp », et « chcp » la redit après la partie : le jeu doit l'avoir laissée telle quelle.
# Avec « ctrl-z » à la place, le joueur finit l'entrée par Ctrl-Z à la première question :
# le jeu s'arrête comme sur 99, avec le code 0.
#
# Vérifie : le titre attend une touche, et une flèche (ou Page suivante, Suppr selon l'essai)
# compte pour une seule : la touche muette qui suit la grille du PC attend encore ; une
# pause attend une touche ; les effacements ont lieu ; accents et pseudonyme accentué
# paraissent tels quels ; 99 finit avec le code 0. Les écrans attendus sont dans ecrans/, tels que tmux les montre (blancs
# de fin de ligne et lignes vides finales retirés).
set -euo pipefail
exe=$(realpath "$1")
essai=$2
page=${3:-}
ici=$(cd "$(dirname "$0")" && pwd)
: "${WINEPREFIX:?le préfixe Wine à utiliser}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# L'invite de PAUSE est celle du système, pas du jeu : Wine écrit « Press any key to
# continue... » et ne va pas à la ligne après la touche, là où une console Windows française
# écrit « Appuyez sur une touche pour continuer... » puis passe à la ligne. Pour cette ligne
# seule, un écran attendu porte <PAUSE> : la ligne vue doit commencer par l'invite de Wine,
# et ce qui la suit sur la même ligne n'est pas comparé. Tout le reste l'est exactement.
INVITE_PAUSE_WINE='Press any key to continue...'

echec() {
  echo "console sous Wine : ÉCHEC : $*" >&2
  if [ -n "${vu:-}" ]; then
    echo "--- écran vu :" >&2
    printf '%s\n' "$vu" >&2
  fi
  exit 1
}

rm -rf "$essai"
mkdir -p "$essai/jeu"
essai=$(realpath "$essai")
prise="$essai/tmux.sock"
t() { tmux -S "$prise" "$@"; }
arreter() { t kill-server 2>/dev/null || true; }
trap arreter EXIT

# Un terminal UTF-8 : Wine y traduit ce que la console affiche en UTF-16.
if [ -z "$page" ] || [ "$page" = ctrl-z ]; then
  lancer="wine '$exe'; echo \$? > '$essai/code'"
else
  # Un fichier de commandes, pour que chcp et le jeu partagent la même console.
  printf '@echo off\r\nchcp %s > nul\r\n"%s"\r\n> "%s" echo %%errorlevel%%\r\nchcp\r\n' \
    "$page" "$(winepath -w "$exe" 2>/dev/null)" "$(winepath -w "$essai/code" 2>/dev/null)" > "$essai/lancer.cmd"
  lancer="wine cmd /c '$(winepath -w "$essai/lancer.cmd" 2>/dev/null)'"
fi
# Ctrl-Z est une touche pour une console Windows : le terminal n'en fait pas un arrêt de Wine.
t -f /dev/null new-session -d -s jeu -x 200 -y 60 \
  "stty susp undef; cd '$essai/jeu' && LANG=C.UTF-8 LC_ALL=C.UTF-8 $lancer; exec sleep 3600"

# L'écran, sans les lignes vides du bas.
ecran() { t capture-pane -p -t jeu | awk '{ l[NR] = $0; if ($0 != "") n = NR } END { for (i = 1; i <= n; i++) print l[i] }'; }

# Vrai si l'écran vu est l'écran attendu (fichier de ecrans/), <PAUSE> compris.
conforme() {
  awk -v invite="$INVITE_PAUSE_WINE" '
    NR == FNR { a[FNR] = $0; n = FNR; next }
    { b[FNR] = $0; m = FNR }
    END {
      if (n != m) exit 1
      for (i = 1; i <= n; i++) {
        if (a[i] == "<PAUSE>") { if (index(b[i], invite) != 1) exit 1 }
        else if (a[i] != b[i]) exit 1
      }
    }' "$1" <(printf '%s\n' "$vu")
}

# Attend jusqu'à 30 s que l'écran soit celui attendu : un nom de ecrans/ ou un chemin.
attendre_ecran() {
  local attendu=$1
  [ -f "$attendu" ] || attendu="$ici/ecrans/$1"
  for _ in $(seq 150); do
    vu=$(ecran)
    conforme "$attendu" && return 0
    sleep 0.2
  done
  echec "l'écran $1 n'est pas venu ; attendu :"$'\n'"$(cat "$attendu")"
}

# Attend jusqu'à 30 s que la commande donnée soit vraie sur l'écran ($vu).
attendre() {
  local quoi=$1
  shift
  for _ in $(seq 150); do
    vu=$(ecran)
    "$@" && return 0
    sleep 0.2
  done
  echec "$quoi n'est pas venu"
}

# Le jeu attend : deux secondes plus tard, l'écran n'a pas bougé.
immobile() {
  local avant=$vu
  sleep 2
  vu=$(ecran)
  [ "$vu" = "$avant" ] || echec "le jeu n'attendait pas : $1"
}

derniere_ligne() { [ "$(printf '%s\n' "$vu" | tail -n 1)" = "$1" ]; }
# Les cases de navires des lignes de grille à l'écran.
lettres() { [ "$(printf '%s\n' "$vu" | grep -xE ' {16}[1-8]( {7}[-TCPOX]){8}' | grep -o '[TCP]' | wc -l)" = "$1" ]; }
finit_par_pause() { printf '%s\n' "$vu" | tail -n 1 | grep -qF "$INVITE_PAUSE_WINE"; }

# 1. Le titre, accent compris, attend une touche ; une touche étendue (deux codes pour
# _getch : 0 ou 0xE0, puis le sien) le passe et efface l'écran. Chaque essai prend la sienne.
case "$page" in
  437) touche_etendue=Left ;;
  850) touche_etendue=Up ;;
  1252) touche_etendue=NPage ;;
  65001) touche_etendue=DC ;;
  *) touche_etendue=Right ;;
esac
attendre_ecran titre
immobile "au titre"
t send-keys -t jeu "$touche_etendue"
attendre_ecran question_mode
if [ "$page" = ctrl-z ]; then
  t send-keys -t jeu C-z Enter
  attendre "la fin du jeu" test -s "$essai/code"
  vu=$(ecran)
  # L'écho de Ctrl-Z appartient à la console ; ce que le jeu écrit ensuite est vérifié.
  [ "$(printf '%s\n' "$vu" | tail -n 2)" = $'\n        PARTIE STOPPEE' ] || echec "pas d'arrêt après Ctrl-Z"
  [ "$(cat "$essai/code")" = 0 ] || echec "code de sortie $(cat "$essai/code") après Ctrl-Z"
  echo "--- console sous Wine : Ctrl-Z à la première question arrête le jeu, code 0"
  exit 0
fi

# 2. Un pseudonyme accentué tapé au clavier ; l'écran s'efface avant la question suivante.
t send-keys -t jeu 1 Enter
t send-keys -t jeu -l 'Zoé'
t send-keys -t jeu Enter
attendre_ecran question_partie
t send-keys -t jeu 0 Enter
attendre_ecran regles

# 3. La flotte de Zoé, une case à la fois ; chaque case efface l'écran et montre la grille.
cases=("1 1" "1 2" "2 1" "2 2" "2 3" "3 1" "3 2" "3 3" "3 4")
for i in "${!cases[@]}"; do
  read -r x y <<< "${cases[$i]}"
  t send-keys -t jeu "$x" Enter "$y" Enter
  if [ "$i" -lt 8 ]; then
    attendre "la case $((i + 1))" eval 'lettres $((i + 1)) && derniere_ligne "        Entrez x (entre 1 et 8) :"'
  fi
done
attendre_ecran flotte_placee
immobile "à la pause qui suit le placement"

# 4. Une touche pour la pause ; puis la grille du PC attend une touche, muette : le second
# code de la touche étendue du titre ne doit pas y répondre.
t send-keys -t jeu a
attendre "la grille du PC" eval '[ "$(printf "%s\n" "$vu" | sed -n 2p)" = "                    Grille du PC" ]'
grille_pc=$(printf '%s\n' "$vu" | sed -n '5,12p')
printf '%s\n' "$vu" | sed -n '1,4p' | cmp -s - "$ici/ecrans/grille_du_pc_entete" || echec "l'en-tête de la grille du PC"
# Huit lignes de huit cases, neuf d'entre elles occupées, et rien après : pas encore de pause.
[ "$(printf '%s\n' "$grille_pc" | grep -cxE ' {16}[1-8]( {7}[-TCP]){8}')" = 8 ] || echec "la grille du PC"
[ "$(printf '%s\n' "$grille_pc" | grep -o '[TCP]' | wc -l)" = 9 ] || echec "la flotte du PC n'a pas neuf cases"
[ "$(printf '%s\n' "$vu" | wc -l)" = 12 ] || echec "la grille du PC n'attend pas sa touche"
immobile "à la grille du PC (le second code de $touche_etendue au titre a-t-il servi ?)"
t send-keys -t jeu b
attendre "la pause après la grille du PC" finit_par_pause
immobile "à la pause après la grille du PC"

# 5. Zoé tire sur une case d'un navire du PC, lue sur sa grille : « Touché !! ».
ligne=$(printf '%s\n' "$grille_pc" | grep -n '[TCP]' | head -n 1)
x=${ligne%%:*}
colonnes=$(printf '%s\n' "$ligne" | cut -d: -f2- | tr -s ' ' | cut -d' ' -f3-)
y=$(echo "$colonnes" | tr ' ' '\n' | grep -n '[TCP]' | head -n 1 | cut -d: -f1)
t send-keys -t jeu c
attendre_ecran tir_zoe
t send-keys -t jeu "$x" Enter "$y" Enter
sed "s/<X>/$x/; s/<Y>/$y/" "$ici/ecrans/touche" > "$essai/touche"
attendre_ecran "$essai/touche"
immobile "à la pause qui suit « Touché !! »"

# 6. Chaque pause attend une touche, et une seule la passe : la grille de tirs de Zoé, le tir
# du PC, sa réponse ; puis l'enregistrement efface l'écran et Zoé tire de nouveau.
pauses() { [ "$(printf '%s\n' "$vu" | grep -cF "$INVITE_PAUSE_WINE")" = "$1" ] && finit_par_pause; }
t send-keys -t jeu d
attendre "la grille de tirs de Zoé" pauses 2
for ligne_grille in 1 2 3 4 5 6 7 8; do
  attendue=$(printf '%16s%d' '' "$ligne_grille")
  for colonne in 1 2 3 4 5 6 7 8; do
    marque=-
    [ "$ligne_grille" = "$x" ] && [ "$colonne" = "$y" ] && marque=O
    attendue+=$(printf '%7s%s' '' "$marque")
  done
  printf '%s\n' "$vu" | grep -qxF -- "$attendue" || echec "la ligne $ligne_grille de la grille de tirs de Zoé"
done
immobile "à la pause qui suit la grille de tirs"
t send-keys -t jeu e
attendre "le tir du PC" eval 'pauses 3 && printf "%s\n" "$vu" | grep -qxF "        Le PC a réalisé son tir"'
immobile "à la pause qui suit le tir du PC"
t send-keys -t jeu f
attendre "la réponse au tir du PC" pauses 4
immobile "à la pause qui suit la réponse au tir du PC"
t send-keys -t jeu g
attendre_ecran tir_zoe
t send-keys -t jeu 99 Enter 99 Enter
cp "$ici/ecrans/arret" "$essai/arret"
[ -z "$page" ] || echo "Active code page: $page" >> "$essai/arret"
attendre_ecran "$essai/arret"
attendre "le code de sortie" test -s "$essai/code"
[ "$(tr -d '\r ' < "$essai/code")" = 0 ] || echec "code de sortie $(cat "$essai/code")"
echo "--- console sous Wine${page:+, page $page} : titre, flèche, pauses, effacements, accents et arrêt vérifiés à l'écran"
