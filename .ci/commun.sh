# Ce que partagent .ci/run et chaque étape de .ci/etapes/ ; sourcé par eux, depuis la racine
# du dépôt :
#
#   echec MESSAGE...           échoue, nom de l'étape en tête
#   installer_si_manque P...   installe par apt-get ceux des paquets Debian qui manquent ;
#                              « paquet:commande » : présent aussi si la commande l'est (node
#                              et npm, par exemple, peuvent venir d'ailleurs que de Debian)
#   copier_sources DOSSIER     copie les sources suivies, telles qu'elles sont sur le disque
#   au_plus N                  le nombre de cœurs de la machine, sans dépasser N
#
# Les constructions et les tests prennent autant de tâches que la machine a de cœurs (ceux
# que laisse taskset), sauf les préréglages du démarrage rapide (defaut, tests), qui en
# fixent 4 pour les commandes du README.

etape=$(basename "${BASH_SOURCE[1]:-$0}" .sh)
coeurs=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$coeurs}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$coeurs}

echec() {
  echo "$etape : ÉCHEC : $*" >&2
  exit 1
}

au_plus() {
  local plafond=$1
  echo $((plafond < coeurs ? plafond : coeurs))
}

paquet_installe() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

# La liste des paquets n'est rafraîchie qu'une fois par étape, et seulement s'il manque un paquet.
listes_a_jour=non
installer_si_manque() {
  local manquants=() paquet
  for paquet in "$@"; do
    if [[ $paquet == *:* ]]; then
      command -v "${paquet#*:}" >/dev/null || paquet_installe "${paquet%%:*}" || manquants+=("${paquet%%:*}")
    else
      paquet_installe "$paquet" || manquants+=("$paquet")
    fi
  done
  [ ${#manquants[@]} -gt 0 ] || return 0
  echo "--- $etape : installation de ${manquants[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [ "$listes_a_jour" = non ]; then
    apt-get -o DPkg::Lock::Timeout=600 update -q || echec "apt-get update a échoué"
    listes_a_jour=oui
  fi
  apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${manquants[@]}" ||
    echec "l'installation de ${manquants[*]} a échoué"
}

# Les fichiers suivis et les nouveaux fichiers non ignorés, tels qu'ils sont sur le disque
# (un fichier suivi effacé ne l'est pas).
copier_sources() {
  local copie=$1 fichier
  installer_si_manque git
  mkdir -p "$copie"
  while IFS= read -r -d '' fichier; do
    [ ! -e "$fichier" ] || cp --parents -p "$fichier" "$copie"
  done < <(git ls-files -z --cached --others --exclude-standard)
}
