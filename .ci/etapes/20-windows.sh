#!/usr/bin/env bash
# Windows : bataille-navale.exe compilé depuis Linux par MinGW-w64, lié statiquement,
# puis joué sous Wine par les tests de bout en bout (le programme de test reste natif),
# au clavier dans une console Wine sous tmux, et installé par son installeur NSIS ;
# enfin deux constructions propres du commit doivent donner les mêmes octets.
set -euo pipefail
cd "$(dirname "$0")/../.."
debut=$(date +%s)

# Le compilateur croisé et Wine, installés seulement s'ils manquent.
paquets=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || paquets+=(g++-mingw-w64-x86-64-posix)
command -v wine >/dev/null || paquets+=(wine wine64)
command -v makensis >/dev/null || paquets+=(nsis)
command -v tmux >/dev/null || paquets+=(tmux)
command -v unzip >/dev/null || paquets+=(unzip)
command -v python3 >/dev/null || paquets+=(python3)
command -v iconv >/dev/null || paquets+=(libc-bin)
command -v git >/dev/null || paquets+=(git)
if [ ${#paquets[@]} -gt 0 ]; then
  echo "--- installation : ${paquets[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -q
  apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${paquets[@]}"
fi

# 1. La compilation croisée, l'archive .zip et l'installeur.
cmake --workflow --preset windows-paquets
exe=build-windows/bataille-navale.exe

# L'exécutable se suffit : il ne doit charger que des DLL du système (aucune de MinGW).
dll=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "--- DLL chargées par $exe : $(echo "$dll" | tr '\n' ' ')"
if echo "$dll" | grep -qiE '^(lib|.*(gcc|stdc\+\+|pthread))'; then
  echo "$exe dépend d'une DLL de MinGW : la liaison n'est pas statique" >&2
  exit 1
fi

# 2. Wine, dans un préfixe privé rangé dans le dossier de construction.
export WINEPREFIX="$PWD/build-windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Les dossiers temporaires des tests, à part de ceux de la construction native.
export TMPDIR="$PWD/build-windows/tmp"
mkdir -p "$TMPDIR" "$WINEPREFIX"
arreter_wine() { wineserver -k 2>/dev/null || true; }
trap arreter_wine EXIT
debut_wine=$(date +%s)
# Le serveur, lancé d'abord, reste en place entre les centaines de parties des tests.
wineserver -p || echo "--- un serveur Wine tourne déjà pour ce préfixe"
# Le premier démarrage crée le préfixe. Ses messages (Wine 64 bits seul n'a pas de syswow64,
# le serveur précède le dossier C:) sont sans effet : ils ne sont montrés qu'en cas d'échec.
if ! wineboot --init 2> build-windows/wineboot.log; then
  cat build-windows/wineboot.log >&2
  exit 1
fi
echo "--- préfixe Wine prêt en $(( $(date +%s) - debut_wine )) s"

# 3. Les tests de bout en bout, qui jouent bataille-navale.exe sous Wine. Leurs parties
# passent par des fichiers et par des tubes : le jeu doit s'y conduire comme sans console.
cmake --workflow --preset windows-sous-wine

# Un fichier de sauvegarde remplacé garde ses attributs ; un fichier neuf, les droits par défaut.
bash tests/windows/droits_sous_wine.sh "$exe" build-windows/essai-droits

# 4. Au clavier, dans une console Wine sur le pseudo-terminal de tmux, lue à l'écran : la page
# de code de Wine, puis les quatre qu'un joueur peut avoir, et la fin de l'entrée par Ctrl-Z,
# en même temps.
debut_console=$(date +%s)
pids=()
for page in "" 437 850 1252 65001 ctrl-z; do
  bash tests/windows/console_sous_wine.sh "$exe" "build-windows/essai-console${page:+-$page}" $page &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
echo "--- consoles sous Wine : $(( $(date +%s) - debut_console )) s"

# 5. L'installeur, dans un préfixe Wine à lui, puis la désinstallation.
debut_installeur=$(date +%s)
bash tests/windows/installeur_sous_wine.sh build-windows/bataille-navale-*-win64.exe \
  build-windows/bataille-navale-*-win64.zip build-windows/essai-installeur
echo "--- installeur sous Wine : $(( $(date +%s) - debut_installeur )) s"

# 6. Reproductible : deux clones du commit construits ailleurs, comparés entre eux et au dépôt.
debut_reproductible=$(date +%s)
bash tests/windows/reproductible.sh build-windows/reproductible build-windows
echo "--- constructions reproductibles : $(( $(date +%s) - debut_reproductible )) s"

echo "--- étape Windows : $(( $(date +%s) - debut )) s"
