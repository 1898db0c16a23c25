#!/usr/bin/env bash
# Un journal engagé qu'un autre programme tient ouvert sans partage de lecture : la reprise
# ne le passe pas pour reprendre les six fichiers d'à côté, ne change rien au dossier, le dit
# et commence une nouvelle partie.
#
#   WINEPREFIX=... tests/windows/journal_tenu_sous_wine.sh bataille-navale.exe DOSSIER_D_ESSAI
#
# Le programme qui tient le journal est compilé ici par MinGW-w64.
set -euo pipefail
exe=$(realpath "$1")
essai=$2
: "${WINEPREFIX:?le préfixe Wine à utiliser}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

echec() {
  echo "journal tenu sous Wine : ÉCHEC : $*" >&2
  exit 1
}

rm -rf "$essai"
mkdir -p "$essai/jeu"
essai=$(realpath "$essai")

# Ouvre le fichier sans le partager avec personne, puis attend que le second nom existe.
cat > "$essai/tenir.c" <<'FIN'
#include <stdio.h>
#include <windows.h>
int main(int argc, char** argv) {
    if (argc != 3) return 2;
    HANDLE h = CreateFileA(argv[1], GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) return 1;
    printf("tenu\n");
    fflush(stdout);
    while (GetFileAttributesA(argv[2]) == INVALID_FILE_ATTRIBUTES) Sleep(50);
    CloseHandle(h);
    return 0;
}
FIN
x86_64-w64-mingw32-gcc -O2 -o "$essai/tenir.exe" "$essai/tenir.c" || echec "le programme qui tient le journal ne se compile pas"

# Les six fichiers d'un premier échange, et à côté le journal engagé d'un second.
printf '%s\n' 0 Ana Bea 0 \
  '1 1' '1 2' '2 1' '2 2' '2 3' '3 1' '3 2' '3 3' '3 4' \
  '8 8' '8 7' '7 8' '7 7' '7 6' '6 8' '6 7' '6 6' '6 5' \
  '8 8' '1 1' '99 1' > "$essai/entree"
(cd "$essai/jeu" && wine "$exe" < "$essai/entree" > /dev/null 2>&1) || echec "la première partie a fini en erreur"
rm -f "$essai/jeu/bataille-navale.verrou"
{
  printf 'bataille-navale journal 1\n'
  for f in grille_j1.txt grille_j2.txt grille_j1_tirs.txt grille_j2_tirs.txt tc1.txt tc2.txt; do
    contenu=$(cat "$essai/jeu/$f")
    [ "$f" = tc1.txt ] && contenu=77
    printf '%s %s\n%s\n' "$f" "${#contenu}" "$contenu"
  done
  printf 'fin\n'
} > "$essai/jeu/bataille-navale.journal"
avant=$(cd "$essai/jeu" && sha256sum -- *)

# Le journal tenu, puis la reprise.
(cd "$essai/jeu" && wine "$essai/tenir.exe" bataille-navale.journal ../lache > "$essai/tenu" 2>&1) &
tenant=$!
for _ in $(seq 100); do
  grep -q tenu "$essai/tenu" 2>/dev/null && break
  kill -0 "$tenant" 2>/dev/null || echec "le programme n'a pas pu tenir le journal"
  sleep 0.1
done
grep -q tenu "$essai/tenu" || echec "le journal n'est toujours pas tenu"
printf '%s\n' 0 Ana Bea 1 > "$essai/reprise"
code=0
(cd "$essai/jeu" && timeout 60 wine "$exe" < "$essai/reprise" > "$essai/sortie" 2> "$essai/erreurs") || code=$?
touch "$essai/lache"
wait "$tenant" || true

[ "$code" -eq 0 ] || echec "la reprise a fini avec le code $code"
tr -d '\r' < "$essai/erreurs" | grep -q '^bataille-navale: impossible de lire bataille-navale.journal : ' ||
  echec "rien ne dit que le journal ne se lit pas : « $(cat "$essai/erreurs") »"
tr -d '\r' < "$essai/sortie" | grep -q 'SAUVEGARDE ABSENTE OU INCOMPLETE. NOUVELLE PARTIE.' ||
  echec "la reprise n'annonce pas une nouvelle partie"
rm -f "$essai/jeu/bataille-navale.verrou"
[ "$(cd "$essai/jeu" && sha256sum -- *)" = "$avant" ] || echec "la reprise a changé le dossier"
echo "journal tenu sous Wine : la reprise ne change rien, le dit et commence une nouvelle partie"
