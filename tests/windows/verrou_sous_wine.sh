#!/usr/bin/env bash
# Deux parties qui atteignent un même dossier par deux écritures de son chemin (une autre
# lettre de lecteur, et son nom court 8.3) s'excluent : pendant qu'une partie tient le verrou
# du dossier au milieu d'un moment de sauvegarde, l'autre attend pour reprendre.
#
#   WINEPREFIX=... tests/windows/verrou_sous_wine.sh bataille-navale.exe DOSSIER_D_ESSAI
#
# La première partie est arrêtée (SIGSTOP) dès qu'elle crée son journal, donc verrou pris ;
# le dossier est surveillé par inotify (python3), le moment sous Wine dure bien plus longtemps
# que le réveil du surveillant. Un arrêt tombé après le retrait du journal est relâché et
# refait au moment suivant.
set -euo pipefail
exe=$(realpath "$1")
essai=$2
: "${WINEPREFIX:?le préfixe Wine à utiliser}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

echec() {
  echo "verrou sous Wine : ÉCHEC : $*" >&2
  exit 1
}

rm -rf "$essai"
mkdir -p "$essai/Dossier des parties longues"
essai=$(realpath "$essai")
case "$essai$exe" in *" "*) echec "les chemins de l'essai et du jeu ne doivent pas avoir de blanc" ;; esac
dossier="$essai/Dossier des parties longues"
# Le chemin tel que Windows l'écrit sur le lecteur Z: (la racine Linux).
windows() { printf 'Z:%s' "${1//\//\\}"; }

# Une seconde lettre de lecteur pour le dossier, et son nom court.
lecteur=
for l in y x w v u; do
  if [ ! -e "$WINEPREFIX/dosdevices/$l:" ]; then lecteur=$l; break; fi
done
[ -n "$lecteur" ] || echec "aucune lettre de lecteur libre dans le préfixe"
ln -s "$dossier" "$WINEPREFIX/dosdevices/$lecteur:"
pids=()
nettoyer() {
  for p in "${pids[@]}"; do kill -CONT -- "-$p" 2>/dev/null || true; kill -KILL -- "-$p" 2>/dev/null || true; done
  rm -f "$WINEPREFIX/dosdevices/$lecteur:"
}
trap nettoyer EXIT
court=$(cd "$essai" && wine cmd /c dir /x | tr -d '\r' |
  sed -n 's/.*<DIR> *\([^ ]*\) *Dossier des parties longues$/\1/p')
[ -n "$court" ] && [ "$court" != "Dossier" ] || echec "pas de nom court pour « Dossier des parties longues »"
par_lecteur="${lecteur^^}:\\"
par_nom_court="$(windows "$essai")\\$court"
echo "--- un dossier, deux chemins : $par_lecteur et $par_nom_court"

# La première partie : deux joueurs qui tirent chacun sur les 64 cases, soit 65 moments.
{
  printf '%s\n' 0 Ana Bea 0 '1 1' '1 2' '2 1' '2 2' '2 3' '3 1' '3 2' '3 3' '3 4' \
    '8 8' '8 7' '7 8' '7 7' '7 6' '6 8' '6 7' '6 6' '6 5'
  for x in 1 2 3 4 5 6 7 8; do for y in 1 2 3 4 5 6 7 8; do printf '%s %s\n%s %s\n' $x $y $x $y; done; done
  printf '99 1\n'
} > "$essai/entree_longue"
printf '%s\n' 0 Ana Bea 1 > "$essai/entree_reprise"

# Joue le jeu dans le dossier atteint par chemin ; rend la main tout de suite, le numéro de
# son groupe de processus dans la variable groupe.
lancer() {
  local chemin=$1 entree=$2 sortie=$3
  # Sans guillemets : aucun de ces chemins n'a de blanc, et « "Y:\" » se lirait comme un guillemet échappé.
  setsid wine cmd /c "cd /d $chemin && $(windows "$exe") < $(windows "$entree") > $(windows "$sortie") 2>&1" \
    < /dev/null > /dev/null 2>&1 &
  groupe=$!
  pids+=("$groupe")
}

# Le surveillant : arrête le groupe donné dès que le journal se crée, et le garde arrêté
# seulement si le moment est encore en cours (le journal, temporaire ou non, est là).
surveiller() {
  python3 - "$dossier" "$1" <<'FIN'
import ctypes, os, select, signal, struct, sys, time
dossier, groupe = sys.argv[1], int(sys.argv[2])
libc = ctypes.CDLL(None, use_errno=True)
fd = libc.inotify_init()
IN_CREATE = 0x100
libc.inotify_add_watch(fd, dossier.encode(), IN_CREATE)
limite = time.monotonic() + 120
while time.monotonic() < limite:
    if not select.select([fd], [], [], 1)[0]:
        continue
    donnees = os.read(fd, 65536)
    i = 0
    while i < len(donnees):
        _, _, _, longueur = struct.unpack_from("iIII", donnees, i)
        nom = donnees[i + 16:i + 16 + longueur].rstrip(b"\0").decode()
        i += 16 + longueur
        if nom != "bataille-navale.journal.tmp":
            continue
        os.killpg(groupe, signal.SIGSTOP)
        if any(os.path.exists(os.path.join(dossier, n))
               for n in ("bataille-navale.journal.tmp", "bataille-navale.journal")):
            print("arrêtée au milieu d'un moment")
            sys.exit(0)
        os.killpg(groupe, signal.SIGCONT)
sys.exit(1)
FIN
}

# A par le premier chemin, arrêtée verrou pris ; puis B, qui reprend par le second chemin.
essayer() {
  local chemin_a=$1 chemin_b=$2
  rm -f "$dossier"/*
  lancer "$chemin_a" "$essai/entree_longue" "$essai/sortie_a"
  local a=$groupe
  surveiller "$a" || echec "la partie par $chemin_a n'a jamais été arrêtée au milieu d'un moment"
  lancer "$chemin_b" "$essai/entree_reprise" "$essai/sortie_b"
  local b=$groupe
  # Bien plus qu'il ne faut à une reprise sous Wine pour finir (une à deux secondes).
  sleep 8
  if ! kill -0 "$b" 2>/dev/null; then
    kill -CONT -- "-$a"
    echec "la reprise par $chemin_b n'a pas attendu la partie qui enregistre par $chemin_a"
  fi
  kill -CONT -- "-$a"
  local fin=$((SECONDS + 120))
  while kill -0 "$b" 2>/dev/null || kill -0 "$a" 2>/dev/null; do
    [ $SECONDS -lt $fin ] || echec "les parties ne finissent pas une fois le verrou rendu"
    sleep 0.2
  done
  wait "$a" || echec "la partie par $chemin_a a fini en erreur"
  wait "$b" || echec "la reprise par $chemin_b a fini en erreur"
  grep -q "PARTIE STOPPEE" "$essai/sortie_a" || echec "la partie par $chemin_a ne va pas jusqu'à l'arrêt"
  echo "--- $chemin_b a attendu $chemin_a"
}

essayer "$par_lecteur" "$par_nom_court"
essayer "$par_nom_court" "$par_lecteur"
echo "verrou sous Wine : deux chemins d'un même dossier s'excluent (lettre de lecteur, nom court)"
