#!/usr/bin/env bash
# La page web : le jeu compilé par Emscripten (Debian), joué dans chromium sans tête, puis la
# construction pour node jouée par les tests de bout en bout natifs.
set -euo pipefail
cd "$(dirname "$0")/../.."
debut=$(date +%s)

# Emscripten, son analyseur JavaScript, node et npm, chromium : installés seulement s'ils manquent.
installer() {
  echo "--- installation : $*"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -q
  apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "$@"
}
paquets=()
command -v emcc >/dev/null || paquets+=(emscripten)
[ -d /usr/share/nodejs/acorn ] || paquets+=(node-acorn)
command -v node >/dev/null || paquets+=(nodejs)
command -v chromium >/dev/null || paquets+=(chromium)
command -v clang-tidy-14 >/dev/null || paquets+=(clang-tidy-14)
if [ ${#paquets[@]} -gt 0 ]; then installer "${paquets[@]}"; fi
# Un nodejs d'un autre dépôt (NodeSource) apporte npm et refuse le paquet npm de Debian
# (« Conflicts: npm ») : npm n'est demandé qu'après nodejs, s'il manque encore.
command -v npm >/dev/null || installer npm
export NODE_PATH=/usr/share/nodejs

# 1. La page (xterm.js depuis npm), puis ses tests dans chromium.
cmake --workflow --preset web

# La console web, que l'étape de robustesse ne voit pas (elle analyse la construction native),
# passée à clang-tidy avec les en-têtes d'Emscripten.
echo "--- analyse statique : clang-tidy sur src/console/console_web.cpp et src/fichiers/stockage_web.cpp"
clang-tidy-14 --quiet --warnings-as-errors='*' src/console/console_web.cpp src/fichiers/stockage_web.cpp -- \
  -target wasm32-unknown-emscripten -D__EMSCRIPTEN__ -DEMSCRIPTEN -D_LIBCPP_ABI_VERSION=2 \
  --sysroot=/usr/share/emscripten/cache/sysroot -Xclang -iwithsysroot/include/compat -Isrc -std=c++17

# Les temps mesurés dans chromium : la partie au clavier, puis un bureau et un téléphone.
grep -h "du chargement à l'écran titre" build-web/Testing/Temporary/LastTest.log | sed 's/^# /--- /'

# 2. Les cas de bout en bout joués par la construction WebAssembly sous node.
cmake --workflow --preset web-sous-node

site=build-web/site
echo "--- dossier de la page $site : $(du -sb "$site" | cut -f1) octets, $(tar -C build-web -cf - site | gzip -9 | wc -c) octets gzippé (tar.gz)"
for fichier in "$site"/*; do
  echo "    $(basename "$fichier") : $(wc -c < "$fichier") octets, $(gzip -9c "$fichier" | wc -c) gzippé"
done
echo "--- étape web : $(( $(date +%s) - debut )) s"
