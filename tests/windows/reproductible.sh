#!/usr/bin/env bash
# Deux constructions croisées propres du même commit, dans deux dossiers différents, doivent
# donner le même bataille-navale.exe et la même archive .zip, octet pour octet.
#
#   tests/windows/reproductible.sh DOSSIER_D_ESSAI [CONSTRUCTION_DU_DEPOT]
#
# Les sources sont deux clones du commit courant, construits sans SOURCE_DATE_EPOCH (que
# l'éditeur de liens suivrait aussi) : la date de l'archive vient du commit. Le .exe et le
# .zip déjà faits dans le dépôt lui-même (build-windows) sont comparés aussi, si l'arbre est propre.
set -euo pipefail
essai=$1
construction_du_depot=${2:-}
depot=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)

rm -rf "$essai"
mkdir -p "$essai"
essai=$(realpath "$essai")
commit=$(git -C "$depot" rev-parse HEAD)
unset SOURCE_DATE_EPOCH

construire() {
  git clone -q --no-checkout "$depot" "$1"
  git -C "$1" checkout -q --detach "$commit"
  (cd "$1" && cmake --workflow --preset windows-paquets > "$essai/$(basename "$1").log" 2>&1) ||
    { cat "$essai/$(basename "$1").log" >&2; return 1; }
}
# Deux chemins de longueurs différentes : aucun ne doit rester dans le binaire. L'une après
# l'autre, à des secondes différentes : une date de liaison se verrait.
construire "$essai/premiere"
sleep 1
construire "$essai/seconde-construction-ailleurs"

for f in bataille-navale.exe bataille-navale-*-win64.zip; do
  a=$(echo "$essai"/premiere/build-windows/$f)
  b=$(echo "$essai"/seconde-construction-ailleurs/build-windows/$f)
  if ! cmp "$a" "$b"; then
    echo "reproductible : ÉCHEC : $f diffère d'une construction à l'autre" >&2
    exit 1
  fi
  echo "--- $(basename "$a") identique dans les deux constructions ($(sha256sum < "$a" | cut -c1-16))"
done
if [ -n "$construction_du_depot" ]; then
  if [ -z "$(git -C "$depot" status --porcelain)" ]; then
    for f in bataille-navale.exe bataille-navale-*-win64.zip; do
      cmp "$(echo "$construction_du_depot"/$f)" "$(echo "$essai"/premiere/build-windows/$f)" ||
        { echo "reproductible : ÉCHEC : $f du dépôt diffère de celui des sources du commit" >&2; exit 1; }
    done
    echo "--- le .exe et le .zip construits dans le dépôt sont les mêmes"
  else
    echo "--- arbre de travail modifié : la construction du dépôt n'est pas comparée"
  fi
fi
