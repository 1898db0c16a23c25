#!/usr/bin/env bash
# Un fichier de sauvegarde remplacé par bataille-navale.exe garde, sous Wine, ce qui lui
# tient lieu de droits ; un fichier neuf reçoit ceux par défaut.
#
#   WINEPREFIX=... tests/windows/droits_sous_wine.sh bataille-navale.exe DOSSIER_D_ESSAI
#
# Wine range les attributs « caché » et « système » à côté du fichier Linux et traduit la
# liste de contrôle d'accès en bits de mode : les deux se vérifient ici. Une partie à deux
# (rien de tiré au hasard) est jouée deux fois : la seconde remplace les six fichiers.
set -euo pipefail
exe=$(realpath "$1")
essai=$2
: "${WINEPREFIX:?le préfixe Wine à utiliser}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

echec() {
  echo "droits sous Wine : ÉCHEC : $*" >&2
  exit 1
}

rm -rf "$essai"
mkdir -p "$essai/jeu" "$essai/temoin"
essai=$(realpath "$essai")
printf '%s\n' 0 Ana Bea 0 \
  '1 1' '1 2' '2 1' '2 2' '2 3' '3 1' '3 2' '3 3' '3 4' \
  '8 8' '8 7' '7 8' '7 7' '7 6' '6 8' '6 7' '6 6' '6 5' \
  '8 8' '1 1' '99 1' > "$essai/entree"
six=(grille_j1.txt grille_j1_tirs.txt grille_j2.txt grille_j2_tirs.txt tc1.txt tc2.txt)

jouer() {
  (cd "$1" && umask 022 && wine "$exe" < "$essai/entree" > "$essai/sortie" 2> "$essai/erreurs") ||
    echec "la partie dans $1 a fini en erreur"
  [ ! -s "$essai/erreurs" ] || echec "sortie d'erreur : $(cat "$essai/erreurs")"
}

# Les attributs d'un fichier vus par Windows (« attrib ») : ses lettres, triées (« AHS »...).
attributs() {
  local ligne
  ligne=$(cd "$essai/jeu" && wine cmd /c attrib "$1" | tr -d '\r')
  printf '%s' "${ligne%%[A-Z]:\\*}" | tr -d ' ' | fold -w1 | sort | tr -d '\n'
}

# Une première partie dans un dossier vide : six fichiers neufs, aux droits par défaut.
jouer "$essai/jeu"
for f in "${six[@]}"; do
  [ "$(stat -c %a "$essai/jeu/$f")" = 644 ] || echec "$f neuf : mode $(stat -c %a "$essai/jeu/$f") au lieu de 644"
  [ "$(attributs "$f")" = A ] || echec "$f neuf : attributs « $(attributs "$f") » au lieu de « A »"
done

# Le joueur cache la flotte adverse et marque un score « système » (un attribut par appel :
# attrib de Wine n'applique que le premier).
(cd "$essai/jeu" && wine cmd /c attrib +h grille_j2.txt && wine cmd /c attrib +s tc1.txt \
  && wine cmd /c attrib +h tc1.txt) > /dev/null
[ "$(attributs grille_j2.txt)" = AH ] || echec "attrib +h sans effet sur ce système de fichiers"

# La seconde partie remplace les six fichiers (une nouvelle partie les écrit tous).
jouer "$essai/jeu"
attendu() {
  [ "$(attributs "$1")" = "$2" ] || echec "$1 remplacé : attributs « $(attributs "$1") » au lieu de « $2 »"
}
attendu grille_j2.txt AH
attendu tc1.txt AHS
for f in grille_j1.txt grille_j1_tirs.txt grille_j2_tirs.txt tc2.txt; do attendu "$f" A; done
# Une liste de contrôle d'accès que personne n'a changée n'est pas reposée : sous Wine, la
# reposer changerait le mode (0644 y deviendrait 0775).
for f in "${six[@]}"; do
  [ "$(stat -c %a "$essai/jeu/$f")" = 644 ] || echec "$f remplacé : mode $(stat -c %a "$essai/jeu/$f") au lieu de 644"
done

# Le contenu reste celui d'une partie jouée dans un dossier vide.
jouer "$essai/temoin"
for f in "${six[@]}"; do
  cmp -s "$essai/jeu/$f" "$essai/temoin/$f" || echec "$f diffère de celui d'une partie neuve"
done
ls "$essai/jeu" | grep -q '\.tmp$' && echec "un fichier temporaire est resté"
echo "droits sous Wine : attributs gardés au remplacement, droits par défaut pour un fichier neuf"
