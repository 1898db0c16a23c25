#!/usr/bin/env bash
# Étape de robustesse : analyse statique de src/ (clang-tidy, cppcheck), tous les
# tests sous AddressSanitizer et UndefinedBehaviorSanitizer, une coupure du réseau de 30 s entre
# l'hôte et l'invité (deux espaces de noms réseau, nftables), puis le fuzzeur des parties entières
# et celui des messages du jeu à deux machines, une minute chacun. La moindre trouvaille fait
# échouer l'étape.
#
#   bash .ci/etapes/30-robustesse.sh
#   BATAILLE_NAVALE_FUZZ_SECONDES=300 bash .ci/etapes/30-robustesse.sh   # fuzzer plus longtemps
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/commun.sh
debut=$(date +%s)

# Les outils : Clang et sa bibliothèque libFuzzer, les analyseurs, GoogleTest, strace pour les
# tests qui suivent les appels système, groff et man pour la page de manuel, ip, nft et python3
# pour la coupure du réseau.
installer_si_manque cmake g++ libasio-dev clang-14 libclang-rt-14-dev clang-tidy-14 cppcheck libgtest-dev strace groff-base \
  man-db iproute2:ip nftables:nft python3:python3

echo "--- analyse statique : clang-tidy (règles dans .clang-tidy)"
cmake --preset analyse > /dev/null
# Les sources de src/ que compile cette plateforme (console_windows.cpp n'y est pas).
mapfile -t sources < <(grep -o '"file": "[^"]*"' build-analyse/compile_commands.json | cut -d'"' -f4 \
  | grep "^$PWD/src/" | sort -u)
[ ${#sources[@]} -gt 0 ] || echec "aucune source de src/ dans compile_commands.json"
# Le compte des avertissements des en-têtes du système, écartés, n'est pas montré.
if ! printf '%s\n' "${sources[@]}" | xargs -P "$coeurs" -n 1 clang-tidy-14 -p build-analyse --quiet \
  > build-analyse/clang-tidy.log 2>&1; then
  grep -v 'warnings\( and [0-9]* errors\?\)\? generated\.$' build-analyse/clang-tidy.log
  echec "clang-tidy signale des défauts (voir ci-dessus)"
fi
echo "clang-tidy : ${#sources[@]} fichiers, rien à signaler"

echo "--- analyse statique : cppcheck"
# useStlAlgorithm écarté : une suggestion de style (find_if plutôt qu'une boucle), pas un défaut.
cppcheck --language=c++ --std=c++17 -I src --library=posix \
  --enable=warning,style,performance,portability --suppress=missingIncludeSystem --suppress=useStlAlgorithm \
  --inline-suppr --error-exitcode=1 --quiet -j "$coeurs" "${sources[@]}" ||
  echec "cppcheck signale des défauts (voir ci-dessus)"
echo "cppcheck : ${#sources[@]} fichiers, rien à signaler"

echo "--- tous les tests sous AddressSanitizer et UndefinedBehaviorSanitizer"
cmake --workflow --preset asan-ubsan || echec "un test échoue sous les sanitizers"

echo "--- une coupure du réseau de 30 s entre l'hôte et l'invité, le jeu sous les sanitizers"
# Sous root (l'intégration continue) : ni l'espace de noms ni nftables ne manquent, 77 est un échec.
python3 tests/robustesse/partition_reseau.py build-asan/bataille-navale ||
  echec "la coupure du réseau n'est pas vue ou la partie ne reprend pas (voir ci-dessus)"

echo "--- fuzzeur des parties entières"
cmake --preset fuzz > /dev/null
cmake --build --preset fuzz
# Le corpus de départ est copié : libFuzzer ajoute ses trouvailles au dossier de travail.
rm -rf build-fuzz/corpus build-fuzz/trouvailles
mkdir -p build-fuzz/corpus build-fuzz/trouvailles
cp tests/fuzz/corpus/* build-fuzz/corpus/
secondes=${BATAILLE_NAVALE_FUZZ_SECONDES:-60}
build-fuzz/fuzz/fuzz_partie -max_total_time="$secondes" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$PWD/build-fuzz/trouvailles/" build-fuzz/corpus \
  2> build-fuzz/fuzz.log || {
  tail -n 60 build-fuzz/fuzz.log
  echec "le fuzzeur a trouvé un défaut : build-fuzz/trouvailles/"
}
grep -E 'INITED|DONE|^Done|stat::' build-fuzz/fuzz.log
[ -z "$(ls -A build-fuzz/trouvailles)" ] || echec "le fuzzeur a laissé des trouvailles : build-fuzz/trouvailles/"

echo "--- fuzzeur du lecteur de messages du jeu à deux machines"
rm -rf build-fuzz/corpus_message build-fuzz/trouvailles_message
mkdir -p build-fuzz/corpus_message build-fuzz/trouvailles_message
cp tests/fuzz/corpus_message/* build-fuzz/corpus_message/
# Un écran entier (64 Kio et son en-tête) tient dans une entrée.
build-fuzz/fuzz/fuzz_message -max_total_time="$secondes" -max_len=70000 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$PWD/build-fuzz/trouvailles_message/" build-fuzz/corpus_message \
  2> build-fuzz/fuzz_message.log || {
  tail -n 60 build-fuzz/fuzz_message.log
  echec "le fuzzeur des messages a trouvé un défaut : build-fuzz/trouvailles_message/"
}
grep -E 'INITED|DONE|^Done|stat::' build-fuzz/fuzz_message.log
[ -z "$(ls -A build-fuzz/trouvailles_message)" ] ||
  echec "le fuzzeur des messages a laissé des trouvailles : build-fuzz/trouvailles_message/"

echo "--- étape de robustesse réussie en $(( $(date +%s) - debut )) s"
