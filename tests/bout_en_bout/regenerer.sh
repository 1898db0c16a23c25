#!/usr/bin/env bash
# Réécrit sortie, erreurs, code et apres/ de chaque cas depuis l'exécutable donné.
# À n'utiliser qu'après un changement voulu de l'affichage, puis relire « git diff » ligne à ligne.
set -euo pipefail
jeu=$(realpath "${1:?usage: regenerer.sh chemin/vers/bataille-navale [cas...]}")
shift
cd "$(dirname "$0")/cas"
[ $# -gt 0 ] || set -- */
for cas in "$@"; do
  cas=${cas%/}
  dossier=$(mktemp -d)
  [ -d "$cas/avant" ] && cp -R "$cas/avant/." "$dossier/"
  arguments=()
  [ -f "$cas/arguments" ] && read -ra arguments < "$cas/arguments"
  code=0
  (cd "$dossier" && "$jeu" "${arguments[@]}" < "$OLDPWD/$cas/entree" > "$OLDPWD/$cas/sortie.brute" 2> "$OLDPWD/$cas/erreurs") || code=$?
  sed 's/\x1b\[H\x1b\[2J/<EFFACER>/g' "$cas/sortie.brute" > "$cas/sortie"
  rm "$cas/sortie.brute"
  [ -s "$cas/erreurs" ] || rm "$cas/erreurs"
  if [ "$code" -ne 0 ]; then echo "$code" > "$cas/code"; else rm -f "$cas/code"; fi
  rm -rf "$cas/apres"
  if ! diff -r "$dossier" "${cas}/avant" >/dev/null 2>&1; then
    mkdir -p "$cas/apres" && cp -R "$dossier/." "$cas/apres/"
  fi
  rm -rf "$dossier"
  echo "$cas : code $code"
done
