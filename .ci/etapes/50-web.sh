#!/usr/bin/env bash
# La page web : le jeu compilé par Emscripten (Debian), joué dans chromium et firefox sans tête, puis la
# construction pour node jouée par les tests de bout en bout natifs.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/commun.sh
debut=$(date +%s)

# Emscripten, son analyseur JavaScript, node et npm (ceux-ci peuvent venir d'ailleurs que de
# Debian), chromium et firefox-esr pour les tests de la page (firefox mené par WebDriver BiDi),
# clang-tidy pour la console web, GoogleTest pour les tests de bout en bout joués sous node.
installer_si_manque cmake g++ emscripten:emcc node-acorn nodejs:node chromium:chromium firefox-esr:firefox-esr clang-tidy-14 \
  libgtest-dev
# Un nodejs d'un autre dépôt (NodeSource) apporte npm et refuse le paquet npm de Debian
# (« Conflicts: npm ») : npm n'est demandé qu'après nodejs, s'il manque encore.
installer_si_manque npm:npm
export NODE_PATH=/usr/share/nodejs

# 1. La page (xterm.js depuis npm), puis ses tests dans chromium et dans firefox.
cmake --workflow --preset web

# Les sources de src/ que compile la page, lues dans sa base de compilation, passées à
# clang-tidy avec les en-têtes d'Emscripten : la console web et les fichiers de sauvegarde de
# la page n'y sont vus que là (l'étape de robustesse analyse la construction native).
mapfile -t sources < <(grep -o '"file": "[^"]*"' build-web/compile_commands.json | cut -d'"' -f4 \
  | grep "^$PWD/src/" | sort -u)
[ ${#sources[@]} -gt 0 ] || echec "aucune source de src/ dans build-web/compile_commands.json"
echo "--- analyse statique : clang-tidy sur les ${#sources[@]} sources de la page"
# Le compte des avertissements des en-têtes du système, écartés, n'est pas montré. Pour la cible
# wasm32, clang-tidy 14 voit une initialisation dynamique dans la simple déclaration « extern
# const bool » de console.h : cette règle-là reste à l'analyse native, sur les mêmes en-têtes.
if ! printf '%s\n' "${sources[@]}" | xargs -P "$coeurs" -n 1 clang-tidy-14 --quiet --warnings-as-errors='*' \
  --checks=-bugprone-dynamic-static-initializers --extra-arg-before=--target=wasm32-unknown-emscripten -p build-web \
  --extra-arg=-D__EMSCRIPTEN__ --extra-arg=-DEMSCRIPTEN --extra-arg=-D_LIBCPP_ABI_VERSION=2 \
  --extra-arg=--sysroot=/usr/share/emscripten/cache/sysroot --extra-arg=-Xclang \
  --extra-arg=-iwithsysroot/include/compat > build-web/clang-tidy.log 2>&1; then
  grep -v 'warnings\( and [0-9]* errors\?\)\? generated\.$' build-web/clang-tidy.log
  echec "clang-tidy signale des défauts dans les sources de la page (voir ci-dessus)"
fi
echo "clang-tidy : ${#sources[@]} fichiers de la page, rien à signaler"

# Les temps mesurés dans les navigateurs : un bureau, et dans chromium un téléphone.
grep -h "du chargement à l'écran titre" build-web/Testing/Temporary/LastTest.log | sed 's/^# /--- /'

# 2. Les cas de bout en bout joués par la construction WebAssembly sous node.
cmake --workflow --preset web-sous-node

site=build-web/site
echo "--- dossier de la page $site : $(du -sb "$site" | cut -f1) octets, $(tar -C build-web -cf - site | gzip -9 | wc -c) octets gzippé (tar.gz)"
for fichier in "$site"/*; do
  echo "    $(basename "$fichier") : $(wc -c < "$fichier") octets, $(gzip -9c "$fichier" | wc -c) gzippé"
done
echo "--- étape web : $(( $(date +%s) - debut )) s"
