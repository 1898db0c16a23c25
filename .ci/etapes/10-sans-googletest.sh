#!/usr/bin/env bash
# Étape « sans GoogleTest » : sur une copie des sources où CMake ne trouve pas GoogleTest
# (sans rien désinstaller : ses paquets, en-têtes et bibliothèques ne sont cherchés que
# sous un dossier vide, comme sur une machine qui ne l'a pas), la première commande du
# README construit et lance le jeu en disant en une ligne que les tests sont désactivés,
# et la seconde (le flux de tests) échoue dès la configuration avec le même conseil.
#
#   CI=true bash .ci/etapes/10-sans-googletest.sh
#
# Tout se passe dans build-sans-googletest/.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/commun.sh

# Le paquet se construit à la fin : dpkg-shlibdeps et dpkg-buildflags (dpkg-dev), file, gzip.
installer_si_manque cmake g++ libasio-dev dpkg-dev file gzip

travail=$PWD/build-sans-googletest
copie=$travail/sources
rm -rf "$travail"
copier_sources "$copie"
cd "$copie"

conseil='GoogleTest est introuvable (paquet Debian libgtest-dev)'

# 1. Le démarrage rapide du README, GoogleTest caché au dossier build/ de la copie : ces
#    réglages restent dans son cache pour les commandes qui suivent.
# Une racine où rien ne se trouve, qu'Asio, dont le jeu lui-même a besoin.
mkdir -p "$travail/vide/usr/include"
ln -s /usr/include/asio.hpp /usr/include/asio "$travail/vide/usr/include/"
cmake --preset defaut -DCMAKE_FIND_ROOT_PATH="$travail/vide" -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
  -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY >"$travail/configuration" 2>&1 ||
  { cat "$travail/configuration"; echec "la configuration sans GoogleTest échoue"; }
cmake --preset defaut >"$travail/demarrage" 2>&1 || { cat "$travail/demarrage"; echec "cmake --preset defaut échoue"; }
lignes=$(grep -c -e 'GTest' -e 'GoogleTest' -e 'gtest' "$travail/demarrage" || true)
[ "$(grep -cx -- "-- Tests du jeu désactivés : $conseil" "$travail/demarrage")" -eq 1 ] && [ "$lignes" -eq 1 ] ||
  { cat "$travail/demarrage"; echec "la configuration ne dit pas, en une seule ligne, que les tests sont désactivés"; }
cmake --build --preset defaut >"$travail/construction" 2>&1 ||
  { cat "$travail/construction"; echec "le jeu ne se construit pas sans GoogleTest"; }
printf '0\nAna\nBea\n0\n' | timeout 60 ./build/bataille-navale >"$travail/sortie" 2>&1 ||
  echec "le jeu construit sans GoogleTest rend $?"
grep -q 'PARTIE STOPPEE' "$travail/sortie" || echec "« PARTIE STOPPEE » absent de la sortie du jeu"
echo "10-sans-googletest : jeu construit et joué ; $(grep -- '-- Tests du jeu' "$travail/demarrage")"

# 2. Le flux de tests, dans le même dossier build/ : il échoue tout de suite, avant toute
#    compilation, avec le même conseil.
code=0
timeout 120 cmake --workflow --preset tests >"$travail/flux" 2>&1 || code=$?
[ "$code" -ne 0 ] || { cat "$travail/flux"; echec "le flux de tests réussit sans GoogleTest"; }
# CMake coupe les longs messages d'erreur en plusieurs lignes.
tr -s ' \n' '  ' <"$travail/flux" | grep -qF "Tests du jeu impossibles : $conseil" ||
  { cat "$travail/flux"; echec "le flux de tests échoue sans donner le conseil"; }
! grep -q 'Executing workflow step 2' "$travail/flux" ||
  { cat "$travail/flux"; echec "le flux de tests est allé plus loin que la configuration"; }
echo "10-sans-googletest : le flux de tests échoue à la configuration (code $code) : $conseil"

# 3. Le paquet Debian se construit lui aussi sans GoogleTest, avec ses tests de la page
#    et de l'installation.
cmake --preset paquet -DCMAKE_FIND_ROOT_PATH="$travail/vide" -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
  -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY >"$travail/paquet" 2>&1 &&
  cmake --workflow --preset paquet >>"$travail/paquet" 2>&1 ||
  { cat "$travail/paquet"; echec "le paquet ne se construit pas sans GoogleTest"; }
grep -q -- '-- Tests du jeu désactivés' "$travail/paquet" || echec "le paquet a trouvé GoogleTest malgré tout"
ls build-paquet/bataille-navale_*.deb >/dev/null || echec "aucun paquet construit sans GoogleTest"
echo "10-sans-googletest : paquet construit sans GoogleTest : $(ls build-paquet/bataille-navale_*.deb)"
