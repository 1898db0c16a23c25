#!/usr/bin/env bash
# Étape « paquet » : construit le paquet Debian, vérifie son contenu, ses champs, ses
# dépendances et son durcissement, le passe à lintian -I (aucune étiquette, même
# d'information), le reconstruit depuis une copie des sources dans un autre dossier et le
# compare octet par octet, puis l'extrait dans une racine jetable et y joue une partie par tube.
#
#   CI=true bash .ci/etapes/40-paquet.sh
#
# Construit dans build-paquet/ (préréglage « paquet ») ; la copie reconstruite va dans
# build-paquet/reproduction/, la racine jetable et la partie d'essai dans
# build-paquet/essai-paquet/.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/commun.sh

# 1. Les outils. dpkg-shlibdeps et dpkg-buildflags (dpkg-dev) donnent les dépendances et les
#    drapeaux de durcissement, file sert à CPack pour reconnaître l'exécutable, groff et man
#    rendent la page de manuel, lintian juge le paquet selon la charte Debian.
installer_si_manque cmake g++ libasio-dev dpkg-dev file gzip groff-base man-db binutils lintian git

# 2. Configuration neuve, construction, tests de la page et de l'installation, paquet.
#    SOURCE_DATE_EPOCH n'est pas donné : le paquet doit prendre seul la date du commit.
unset SOURCE_DATE_EPOCH
cmake --workflow --preset paquet --fresh

construction=build-paquet
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$construction/CMakeCache.txt")
architecture=$(dpkg --print-architecture)
nom_paquet="bataille-navale_${version}-1_${architecture}.deb"
paquet="$construction/$nom_paquet"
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

# Les dépendances sont celles de l'exécutable, lié dynamiquement comme le veut Debian :
# chaque bibliothèque qu'il charge directement (NEEDED) appartient à un paquet nommé
# dans Depends, avec une version minimale.
depends=$(champ Depends)
extrait_binaire=$(mktemp -d)
trap 'rm -rf "$extrait_binaire"' EXIT
dpkg-deb --fsys-tarfile "$paquet" | tar -x -C "$extrait_binaire" ./usr/games/bataille-navale ||
  echec "le paquet n'a pas de /usr/games/bataille-navale"
binaire="$extrait_binaire/usr/games/bataille-navale"
besoins=$(readelf -d "$binaire" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$besoins" ] || echec "l'exécutable du paquet ne charge aucune bibliothèque : il est lié statiquement"
readelf -l "$binaire" | grep -q INTERP || echec "l'exécutable du paquet n'a pas d'interpréteur dynamique"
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
# Le durcissement de Debian (hardening=+all) : exécutable indépendant de sa position, relocations
# en lecture seule résolues dès le lancement (relro, bind-now), fonctions vérifiées (fortify), tels
# que cmake/drapeaux_debian.cmake les prend de dpkg-buildflags.
readelf -h "$binaire" | grep -q 'Type:[[:space:]]*DYN' || echec "l'exécutable du paquet n'est pas PIE"
readelf -l "$binaire" | grep -q GNU_RELRO || echec "l'exécutable du paquet n'a pas de segment relro"
readelf -d "$binaire" | grep -qE 'BIND_NOW|FLAGS.*NOW' || echec "l'exécutable du paquet n'est pas lié avec -z now"
grep -q -- '-D_FORTIFY_SOURCE=[23]' "$construction/CMakeFiles/bataille_navale.dir/flags.make" ||
  echec "le jeu du paquet n'est pas compilé avec -D_FORTIFY_SOURCE"
file "$binaire" | grep -q ', stripped' || echec "l'exécutable du paquet n'est pas dépouillé : $(file "$binaire")"

# 4. Le contenu : le jeu dans /usr/games, la page compressée, le copyright, le changelog
#    et les surcharges de lintian, à root, avec les bons droits.
fichiers=$(dpkg-deb --contents "$paquet" | awk '$1 !~ /^d/ { print $1, $2, $6 }')
attendus='-rwxr-xr-x root/root ./usr/games/bataille-navale
-rw-r--r-- root/root ./usr/share/doc/bataille-navale/changelog.Debian.gz
-rw-r--r-- root/root ./usr/share/doc/bataille-navale/copyright
-rw-r--r-- root/root ./usr/share/lintian/overrides/bataille-navale
-rw-r--r-- root/root ./usr/share/man/man6/bataille-navale.6.gz'
[ "$fichiers" = "$attendus" ] || echec "contenu inattendu :
$fichiers"

essai="$construction/essai-paquet"
rm -rf "$essai"
mkdir -p "$essai/racine" "$essai/partie"
dpkg -x "$paquet" "$essai/racine"
racine=$(cd "$essai/racine" && pwd)
doc="$racine/usr/share/doc/bataille-navale"

# Le copyright, au format lisible par machine, porte la licence MIT de LICENSE mot pour mot.
copyright="$doc/copyright"
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
  echec "copyright : première ligne « $(head -n 1 "$copyright") »"
grep -qx 'Files: \*' "$copyright" || echec "copyright : pas de paragraphe « Files: * »"
grep -qx "Copyright: 2026 les auteurs de bataille-navale" "$copyright" || echec "copyright : titulaires absents"
grep -qx 'License: Expat' "$copyright" || echec "copyright : licence Expat (MIT) absente"
licence_portee=$(sed -n '/^License: Expat$/,$ { /^License:/d; s/^ //; s/^\.$//; p }' "$copyright")
licence_depot=$(sed -n '/^Copyright (c) /,$ p' LICENSE | tail -n +3)
[ "$licence_portee" = "$licence_depot" ] || echec "copyright : le texte de la licence diffère de LICENSE :
$(diff <(echo "$licence_depot") <(echo "$licence_portee") || true)"

# Le changelog est celui du dépôt, compressé sans nom ni date (gzip -9n), et annonce la version.
cmp -s <(gzip -9nc paquet/debian/changelog) "$doc/changelog.Debian.gz" ||
  echec "changelog.Debian.gz n'est pas paquet/debian/changelog compressé par gzip -9n"
[[ $(zcat "$doc/changelog.Debian.gz" | head -n 1) == "bataille-navale (${version}-1) "* ]] ||
  echec "le changelog n'annonce pas la version ${version}-1"

# 5. lintian, étiquettes d'information comprises : ni erreur, ni avertissement, ni information.
#    Les surcharges du paquet disent chacune pourquoi sur la ligne qui les précède.
#    Sa mise en garde contre root, sous qui tourne l'intégration, n'est pas montrée.
lintian --display-info --fail-on error,warning,info "$paquet" \
  2> >(grep -vx 'running with root privileges is not recommended!' >&2) | tee "$essai/lintian.txt" ||
  echec "lintian rapporte une erreur, un avertissement ou une information (ou a échoué)"
if grep -E '^[EWI]: ' "$essai/lintian.txt"; then echec "lintian rapporte une erreur, un avertissement ou une information"; fi
echo "lintian -I : ni erreur, ni avertissement, ni information"

# 6. Reproductible : une copie des sources dans un autre dossier, reconstruite plus tard
#    et sous un autre umask (077), donne le même paquet, octet pour octet. La copie n'a pas
#    de .git : la date du commit lui est donnée par SOURCE_DATE_EPOCH ; le premier paquet a
#    dû la prendre seul.
date_commit=$(git log -1 --format=%ct)
attendue=$(TZ=UTC0 date -d "@$date_commit" '+%Y-%m-%d %H:%M:%S')
# --ignore-zeros : tar lit les deux archives à la suite au lieu de s'arrêter à la fin de la
# première (la seconde, plus grande qu'un tube, mourrait sinon de SIGPIPE).
dates=$( (dpkg-deb --ctrl-tarfile "$paquet"; dpkg-deb --fsys-tarfile "$paquet") | TZ=UTC0 tar -tv --full-time --ignore-zeros |
  awk '{ print $4, $5 }' | sort -u)
[ "$dates" = "$attendue" ] || echec "les fichiers du paquet datent de « $dates » et non du commit ($attendue)"
dates=$(TZ=UTC0 ar tv "$paquet" | awk '{ print $4, $5, $6, $7 }' | sort -u)
attendue=$(LC_ALL=C TZ=UTC0 date -d "@$date_commit" '+%b %e %H:%M %Y' | awk '{ print $1, $2, $3, $4 }')
[ "$dates" = "$attendue" ] || echec "les membres de l'archive datent de « $dates » et non du commit ($attendue)"
reproduction="$construction/reproduction"
rm -rf "$reproduction"
copier_sources "$reproduction/sources"
(cd "$reproduction/sources" && umask 0077 &&
  SOURCE_DATE_EPOCH=$date_commit cmake --workflow --preset paquet --fresh >../journal 2>&1) ||
  { cat "$reproduction/journal"; echec "la reconstruction dans $reproduction/sources a échoué"; }
cmp "$paquet" "$reproduction/sources/$construction/$nom_paquet" ||
  echec "le paquet reconstruit dans $reproduction/sources diffère : la construction n'est pas reproductible"
echo "reproductible : $nom_paquet identique, construit dans $(pwd) (umask $(umask)) et dans $reproduction/sources (umask 0077)"

# 7. Extrait dans la racine jetable : la page se lit sans avertissement, le jeu se joue.
page="$racine/usr/share/man/man6/bataille-navale.6.gz"
MANWIDTH=80 MAN_DISABLE_SECCOMP=1 LC_ALL=C.UTF-8 man --warnings=w -l "$page" >"$essai/page.txt" 2>"$essai/page.err"
[ ! -s "$essai/page.err" ] || echec "avertissements de man : $(cat "$essai/page.err")"
grep -q 'RÈGLES DU JEU' "$essai/page.txt" || echec "la page rendue n'a pas ses accents ou ses règles"

# Une partie contre le PC : mode 1, pseudo, nouvelle partie, la flotte, un tir, l'arrêt par 99.
# Le PC tire au hasard : seuls la flotte du joueur et le tir du joueur sont prévisibles.
printf '1\nAna\n0\n1 1\n1 2\n3 1\n3 2\n3 3\n5 1\n5 2\n5 3\n5 4\n8 8\n99 1\n' >"$essai/entree"
code=0
(cd "$essai/partie" && timeout 60 "$racine/usr/games/bataille-navale" <../entree >../sortie 2>../erreurs) || code=$?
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
