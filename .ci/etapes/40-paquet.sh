#!/usr/bin/env bash
# Étape « paquet » : construit le paquet Debian, vérifie son contenu et ses champs,
# l'extrait dans une racine jetable et y joue une partie par tube.
#
#   CI=true bash .ci/etapes/40-paquet.sh
#
# Construit dans build-paquet/ (préréglage « paquet ») ; la racine jetable et la
# partie d'essai vont dans build-paquet/essai-paquet/.
set -euo pipefail
cd "$(dirname "$0")/../.."

echec() {
  echo "40-paquet : ÉCHEC : $*" >&2
  exit 1
}

# 1. Les outils. dpkg-shlibdeps (dpkg-dev) calcule les dépendances, file sert à
#    CPack pour reconnaître l'exécutable, groff et man rendent la page de manuel.
manquants=()
command -v dpkg-shlibdeps >/dev/null || manquants+=(dpkg-dev)
command -v file >/dev/null || manquants+=(file)
command -v groff >/dev/null || manquants+=(groff-base)
command -v man >/dev/null || manquants+=(man-db)
command -v readelf >/dev/null || manquants+=(binutils)
if ((${#manquants[@]})); then
  echo "40-paquet : installation de ${manquants[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${manquants[@]}"
fi

# 2. Configuration neuve, construction, tests de la page et de l'installation, paquet.
cmake --workflow --preset paquet --fresh

construction=build-paquet
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$construction/CMakeCache.txt")
architecture=$(dpkg --print-architecture)
paquet="$construction/bataille-navale_${version}-1_${architecture}.deb"
[ -f "$paquet" ] || echec "paquet $paquet absent"
echo "=== $paquet"
dpkg-deb --info "$paquet"
dpkg-deb --contents "$paquet"

# 3. Les champs de contrôle.
champ() { dpkg-deb --field "$paquet" "$1"; }
attendre_champ() {
  local valeur
  valeur=$(champ "$1")
  [ "$valeur" = "$2" ] || echec "champ $1 : « $valeur » au lieu de « $2 »"
}
attendre_champ Package bataille-navale
attendre_champ Version "${version}-1"
attendre_champ Architecture "$architecture"
attendre_champ Section games
attendre_champ Priority optional
[[ $(champ Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || echec "champ Maintainer mal formé : $(champ Maintainer)"
description=$(champ Description)
[ "$(head -n 1 <<<"$description")" = "bataille navale pour la console, à deux ou contre l'ordinateur" ] ||
  echec "résumé inattendu : $(head -n 1 <<<"$description")"
grep -q "^ Une bataille navale en français" <<<"$description" || echec "description longue absente"

# Les dépendances sont celles de l'exécutable : chaque bibliothèque qu'il charge
# directement (NEEDED) appartient à un paquet nommé dans Depends, avec une version minimale.
depends=$(champ Depends)
extrait_binaire=$(mktemp -d)
trap 'rm -rf "$extrait_binaire"' EXIT
dpkg-deb --fsys-tarfile "$paquet" | tar -x -C "$extrait_binaire" ./usr/bin/bataille-navale
binaire="$extrait_binaire/usr/bin/bataille-navale"
besoins=$(readelf -d "$binaire" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
# Lié statiquement, l'exécutable ne charge rien : le paquet ne doit alors dépendre de rien.
if [ -z "$besoins" ]; then
  readelf -l "$binaire" | grep -q INTERP && echec "aucune bibliothèque NEEDED lue dans un exécutable dynamique"
  [ -z "$depends" ] || echec "exécutable statique, mais Depends : $depends"
  echo "exécutable statique : aucune dépendance"
fi
for bibliotheque in $besoins; do
  chemin=$(ldd "$binaire" | awk -v b="$bibliotheque" '$1 == b && $2 == "=>" { print $3 }')
  [ -n "$chemin" ] || echec "$bibliotheque introuvable par ldd"
  proprietaire=$(dpkg -S "$chemin" 2>/dev/null || dpkg -S "${chemin#/usr}" 2>/dev/null || dpkg -S "/usr$chemin")
  nom=${proprietaire%%:*}
  trouve=non
  IFS=',' read -ra elements <<<"$depends"
  for element in "${elements[@]}"; do
    element=${element# }
    if [[ $element =~ ^([^ ]+)\ \(\>=\ [^\)]+\)$ ]] && [ "${BASH_REMATCH[1]}" = "$nom" ]; then trouve=oui; fi
  done
  [ "$trouve" = oui ] || echec "$bibliotheque (paquet $nom) manque dans Depends : $depends"
  echo "dépendance $bibliotheque -> $nom : présente"
done
file "$binaire" | grep -q ', stripped' || echec "l'exécutable du paquet n'est pas dépouillé : $(file "$binaire")"

# 4. Le contenu : l'exécutable et la page compressée, à root, avec les bons droits.
fichiers=$(dpkg-deb --contents "$paquet" | awk '$1 !~ /^d/ { print $1, $2, $6 }')
attendus='-rwxr-xr-x root/root ./usr/bin/bataille-navale
-rw-r--r-- root/root ./usr/share/man/man6/bataille-navale.6.gz'
[ "$fichiers" = "$attendus" ] || echec "contenu inattendu :
$fichiers"

# 5. Extrait dans une racine jetable : la page se lit sans avertissement, le jeu se joue.
essai="$construction/essai-paquet"
rm -rf "$essai"
mkdir -p "$essai/racine" "$essai/partie"
dpkg -x "$paquet" "$essai/racine"
racine=$(cd "$essai/racine" && pwd)

page="$racine/usr/share/man/man6/bataille-navale.6.gz"
MANWIDTH=80 MAN_DISABLE_SECCOMP=1 LC_ALL=C.UTF-8 man --warnings=w -l "$page" >"$essai/page.txt" 2>"$essai/page.err"
[ ! -s "$essai/page.err" ] || echec "avertissements de man : $(cat "$essai/page.err")"
grep -q 'RÈGLES DU JEU' "$essai/page.txt" || echec "la page rendue n'a pas ses accents ou ses règles"

# Une partie contre le PC : mode 1, pseudo, nouvelle partie, la flotte, un tir, l'arrêt par 99.
# Le PC tire au hasard : seuls la flotte du joueur et le tir du joueur sont prévisibles.
printf '1\nAna\n0\n1 1\n1 2\n3 1\n3 2\n3 3\n5 1\n5 2\n5 3\n5 4\n8 8\n99 1\n' >"$essai/entree"
code=0
(cd "$essai/partie" && timeout 60 "$racine/usr/bin/bataille-navale" <../entree >../sortie 2>../erreurs) || code=$?
[ "$code" -eq 0 ] || echec "le jeu extrait a rendu $code"
grep -q 'PARTIE STOPPEE' "$essai/sortie" || echec "« PARTIE STOPPEE » absent de la sortie"
[ ! -s "$essai/erreurs" ] || echec "sortie d'erreur : $(cat "$essai/erreurs")"
[ "$(cat "$essai/partie/grille_j1.txt")" = "TT--------------CCC-------------PPPP----------------------------" ] ||
  echec "grille_j1.txt : $(cat "$essai/partie/grille_j1.txt")"
flotte_pc=$(cat "$essai/partie/grille_j2.txt")
[ "${#flotte_pc}" -eq 64 ] || echec "grille_j2.txt n'a pas 64 cases"
for navire in T:2 C:3 P:4; do
  lettres=${flotte_pc//[^${navire%%:*}]/}
  [ "${#lettres}" -eq "${navire##*:}" ] || echec "la flotte du PC a ${#lettres} cases ${navire%%:*} : $flotte_pc"
done
tirs_j1=$(cat "$essai/partie/grille_j1_tirs.txt")
case "${flotte_pc:63:1}" in
  T | C | P) marque_attendue=O ;;
  *) marque_attendue=X ;;
esac
[ "${tirs_j1:63:1}" = "$marque_attendue" ] || echec "le tir en 8 8 est mal marqué : $tirs_j1"
for fichier in grille_j2_tirs.txt tc1.txt tc2.txt; do
  [ -s "$essai/partie/$fichier" ] || echec "$fichier absent ou vide"
done
echo "40-paquet : paquet $paquet vérifié, partie jouée depuis $racine"
