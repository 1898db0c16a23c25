#!/usr/bin/env bash
# Windows : bataille-navale.exe compilé depuis Linux par MinGW-w64, lié statiquement,
# puis joué sous Wine par les tests de bout en bout (le programme de test reste natif),
# au clavier dans une console Wine sous tmux, et installé par son installeur NSIS ;
# enfin deux constructions propres du commit doivent donner les mêmes octets.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/commun.sh
debut=$(date +%s)

# Le compilateur croisé, Wine, NSIS, tmux pour la console, unzip et python3 pour l'installeur,
# iconv (libc-bin) pour les pages de code, git pour les clones reproductibles.
installer_si_manque cmake g++ libasio-dev libgtest-dev g++-mingw-w64-x86-64-posix wine wine64 nsis tmux unzip python3 \
  libc-bin git

# 1. La compilation croisée, l'archive .zip et l'installeur.
cmake --workflow --preset windows-paquets
exe=build-windows/bataille-navale.exe

# L'exécutable se suffit : il ne doit charger que des DLL du système (aucune de MinGW).
dll=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "--- DLL chargées par $exe : $(echo "$dll" | tr '\n' ' ')"
if echo "$dll" | grep -qiE '^(lib|.*(gcc|stdc\+\+|pthread))'; then
  echec "$exe dépend d'une DLL de MinGW : la liaison n'est pas statique"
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
  echec "wineboot n'a pas pu créer le préfixe"
fi
echo "--- préfixe Wine prêt en $(( $(date +%s) - debut_wine )) s"

# 3. Les tests de bout en bout, qui jouent bataille-navale.exe sous Wine. Leurs parties
# passent par des fichiers et par des tubes : le jeu doit s'y conduire comme sans console.
# Au plus quatre parties à la fois, comme jusqu'ici : toutes passent par le même serveur Wine.
CTEST_PARALLEL_LEVEL=$(au_plus 4) cmake --workflow --preset windows-sous-wine

# L'invité du jeu à deux machines sous Wine, face à l'hôte simulé des tests, sous Linux.
BATAILLE_NAVALE_JEU="wine $PWD/$exe" BATAILLE_NAVALE_CIBLE=windows WINEPREFIX="$PWD/build-windows/wine" \
  WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  build-windows/bout-en-bout/tests/tests_reseau --gtest_filter='Invite.*' ||
  echec "l'invité sous Wine ne se conduit pas comme sous Linux"

# Une partie à deux machines, l'hôte puis l'invité sous Wine, l'autre sous Linux : les mêmes
# écrans et les mêmes fichiers que sous Linux des deux côtés.
python3 tests/windows/deux_machines_sous_wine.py build-windows/bout-en-bout/bataille-navale "$exe" \
  build-windows/essai-deux-machines

# Un fichier de sauvegarde remplacé garde ses attributs ; un fichier neuf, les droits par défaut.
bash tests/windows/droits_sous_wine.sh "$exe" build-windows/essai-droits

# Deux parties qui atteignent un même dossier par deux chemins (lettre de lecteur, nom court)
# s'excluent ; python3 y surveille le dossier (inotify).
bash tests/windows/verrou_sous_wine.sh "$exe" build-windows/essai-verrou
# Un journal qu'un autre programme tient ouvert sans partage : la reprise n'y touche pas et le dit.
bash tests/windows/journal_tenu_sous_wine.sh "$exe" build-windows/essai-journal-tenu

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
