#!/usr/bin/env bash
# Compare le jeu entier, processus par processus, à un programme plancher qui fait le même
# travail visible et rien d'autre (bench/plancher.c), puis affiche les rapports jeu / plancher.
#
#   bench/comparer.sh [chemin/vers/bataille-navale]     (par défaut build-bench/bataille-navale)
#
# 1. Démarrage : l'écran titre puis « PARTIE STOPPEE » sur une entrée vide ; temps moyen
#    (hyperfine) et mémoire maximale (/usr/bin/time, taille résidente maximale).
# 2. La partie la plus longue : deux joueurs tirent chacun sur les 64 cases (64 échanges),
#    puis le joueur 1 arrête avec 99 ; 20 parties, chacune dans un dossier neuf.
#
# Le plancher rejoue les appels système utiles du jeu, relevés une fois avec strace : mêmes
# octets sur la sortie, et le même travail de sauvegarde dans le même ordre (fichier de verrou,
# journal écrit, poussé et renommé, signaux retenus, dossier poussé sur le disque, puis chaque
# NOM.tmp effacé, créé neuf à 0600 avec les droits de NOM, écrit, poussé et renommé, dossier
# poussé de nouveau, journal retiré). Le script vérifie que sa sortie et ses fichiers sont ceux du jeu.
# Au démarrage, le plancher de référence écrit la sortie en une seule fois (le jeu, lui, vide
# sa sortie avant chaque lecture : trois écritures) ; la variante aux mêmes vidages et une
# variante liée statiquement sont mesurées aussi. Pour la partie longue, le plancher garde
# les vidages du jeu, qui sont obligatoires (chaque question s'affiche avant sa lecture).
# Nombres d'exécutions : variables EXECUTIONS_DEMARRAGE (1000), MESURES_MEMOIRE (50),
# PARTIES (20) ; GARDER=1 garde le dossier de travail (traces, tables, sorties).
set -euo pipefail

racine=$(cd "$(dirname "$0")/.." && pwd)
jeu=$(realpath "${1:-$racine/build-bench/bataille-navale}")
executions_demarrage=${EXECUTIONS_DEMARRAGE:-1000}
mesures_memoire=${MESURES_MEMOIRE:-50}
parties=${PARTIES:-20}

manque=0
for outil in /usr/bin/time:time hyperfine:hyperfine strace:strace cc:gcc awk:mawk; do
  if ! command -v "${outil%%:*}" >/dev/null 2>&1; then
    echo "comparer.sh : « ${outil%%:*} » est introuvable (Debian : apt-get install ${outil##*:})" >&2
    manque=1
  fi
done
[ -x "$jeu" ] || { echo "comparer.sh : pas d'exécutable $jeu (cmake --preset bench && cmake --build --preset bench)" >&2; manque=1; }
[ "$manque" -eq 0 ] || exit 1

travail=$(mktemp -d)
trap '[ -n "${GARDER:-}" ] || rm -rf "$travail"' EXIT

# La trace des seuls appels qui comptent, puis la table d'opérations compilée dans le plancher.
# $1 : dossier où lancer, $2 : entrée, $3 : nom du plancher, $4 : 1 pour réunir les écritures.
# La sortie passe par un tube, comme pendant les mesures : les vidages sont ceux d'un tube.
construire_plancher() {
  local dossier=$1 entree=$2 nom=$3 une=$4
  (cd "$dossier" && strace -o "$travail/$nom.trace" -xx -s 10000000 -e signal=none \
     -e trace=openat,write,fsync,close,flock,unlink,newfstatat,rt_sigprocmask,/^rename "$jeu" < "$entree" | cat > /dev/null)
  awk -v une_ecriture="$une" -f "$racine/bench/operations.awk" "$travail/$nom.trace" > "$travail/$nom.h"
  cc -O2 -DOPERATIONS="\"$travail/$nom.h\"" "$racine/bench/plancher.c" -o "$travail/$nom"
}

compter() { grep -c "^{'$1'" "$travail/$2.h" || true; }

# Les durées de chaque exécution (ms), une ligne « nom durée » par exécution, tirées de
# l'export JSON de hyperfine ($1) et ajoutées au fichier $2.
durees() {
  awk '/"command":/ { split($0, m, "\""); nom = m[4] }
       /"times":/ { dans = 1; next }
       dans && /\]/ { dans = 0 }
       dans { v = $1; sub(/,$/, "", v); printf "%s %.4f\n", nom, v * 1000 }' "$1" >> "$2"
}
# Moyenne, écart type et médiane (ms) des durées du programme $2 dans le fichier $1.
statistiques() {
  awk -v nom="$2" '$1 == nom { v[++n] = $2; s += $2; q += $2 * $2 }
       END { m = s / n; e = q / n - m * m; if (e < 0) e = 0
             # tri par insertion : quelques centaines de valeurs au plus
             for (i = 2; i <= n; i++) { x = v[i]; for (j = i - 1; j >= 1 && v[j] > x; j--) v[j + 1] = v[j]; v[j + 1] = x }
             med = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
             printf "%.3f %.3f %.3f\n", m, sqrt(e * n / (n > 1 ? n - 1 : 1)), med }' "$1"
}
# hyperfine, sa sortie jetée ; ses avertissements (valeurs aberrantes) ne sont montrés qu'en cas d'échec.
mesurer() {
  hyperfine --style none "$@" > /dev/null 2> "$travail/hyperfine.erreurs" ||
    { cat "$travail/hyperfine.erreurs" >&2; exit 1; }
}
# Mesure des programmes en plusieurs tours qui alternent leur ordre, pour que la dérive de la
# machine (les autres écritures sur le disque, la fréquence du processeur) pèse autant sur
# chacun. $1 : exécutions par programme en tout, $2 : tours, $3 : échauffement (au premier
# tour), $4 : fichier des durées ; puis les options de hyperfine, « -- », et les paires
# nom commande.
alterner() {
  local total=$1 tours=$2 echauffement=$3 fichier=$4 options=() paires=() ordre=() tour k j n executions
  shift 4
  while [ "$1" != -- ]; do options+=("$1"); shift; done
  shift
  paires=("$@")
  n=$((${#paires[@]} / 2))
  for ((tour = 0; tour < tours; tour++)); do
    executions=$(((total * (tour + 1)) / tours - (total * tour) / tours))
    [ "$executions" -gt 0 ] || continue
    ordre=()
    for ((k = 0; k < n; k++)); do
      j=$((tour % 2 == 0 ? k : n - 1 - k))
      ordre+=(-n "${paires[2 * j]}" "${paires[2 * j + 1]}")
    done
    mesurer "${options[@]}" --warmup $((tour == 0 ? echauffement : 0)) --runs "$executions" \
      --export-json "$travail/tour.json" "${ordre[@]}"
    durees "$travail/tour.json" "$fichier"
  done
}
# La médiane des rapports $2 / $3 pris exécution par exécution (la k-ième de l'un sur la
# k-ième de l'autre, mesurées l'une juste après l'autre) dans le fichier des durées $1.
rapport_apparie() {
  awk -v a="$2" -v b="$3" '$1 == a { x[++na] = $2 } $1 == b { y[++nb] = $2 }
       END { n = na < nb ? na : nb
             for (i = 1; i <= n; i++) r[i] = x[i] / y[i]
             for (i = 2; i <= n; i++) { v = r[i]; for (j = i - 1; j >= 1 && r[j] > v; j--) r[j + 1] = r[j]; r[j + 1] = v }
             printf "%.2f\n", n % 2 ? r[(n + 1) / 2] : (r[n / 2] + r[n / 2 + 1]) / 2 }' "$1"
}
rapport() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
verdict() { awk -v r="$1" -v c="$2" 'BEGIN { print (r <= c ? "atteinte" : "MANQUÉE") }'; }

# La taille résidente maximale (Kio) sur $mesures_memoire lancements à entrée vide par tube :
# la médiane et le maximum.
memoire() {
  local i
  for ((i = 0; i < mesures_memoire; i++)); do
    : | /usr/bin/time -f %M -o "$travail/rss" "$@" > /dev/null
    cat "$travail/rss"
  done | sort -n | awk '{ v[NR] = $1 } END { printf "%d %d\n", v[int((NR + 1) / 2)], v[NR] }'
}

echo "jeu : $jeu"
echo "machine : $(nproc) processeurs, $(uname -sr), dossier temporaire sur $(df -PT "$travail" | awk 'NR == 2 { print $2 }')"
echo

# ---------------------------------------------------------------- 1. le démarrage
# Trois planchers : une seule écriture de la sortie (le plancher de référence), les mêmes trois
# vidages que le jeu, et, pour information, une seule écriture liée statiquement.
vide=$travail/vide
: > "$vide"
(cd "$travail" && : | "$jeu" > demarrage.sortie)
construire_plancher "$travail" "$vide" plancher_demarrage 1
construire_plancher "$travail" "$vide" plancher_demarrage_vidages 0
planchers=(plancher_demarrage plancher_demarrage_vidages)
if cc -O2 -static -DOPERATIONS="\"$travail/plancher_demarrage.h\"" "$racine/bench/plancher.c" \
     -o "$travail/plancher_demarrage_statique" 2> /dev/null; then
  planchers+=(plancher_demarrage_statique)
fi
for p in "${planchers[@]}"; do
  "$travail/$p" > "$travail/$p.sortie"
  cmp -s "$travail/demarrage.sortie" "$travail/$p.sortie" ||
    { echo "comparer.sh : la sortie de $p diffère de celle du jeu" >&2; exit 1; }
done

tours_demarrage=10
commandes=(jeu "$jeu")
for p in "${planchers[@]}"; do commandes+=("$p" "$travail/$p"); done
alterner "$executions_demarrage" "$tours_demarrage" 50 "$travail/demarrage.durees" -N --output=pipe -- "${commandes[@]}"

echo "1. Démarrage : écran titre puis PARTIE STOPPEE, $(wc -c < "$travail/demarrage.sortie") octets," \
  "$(compter S plancher_demarrage_vidages) écritures pour le jeu"
echo "   temps : $executions_demarrage exécutions hyperfine chacun en $tours_demarrage tours alternés (entrée /dev/null, sortie par tube) ;"
echo "   mémoire : taille résidente maximale sur $mesures_memoire lancements chacun (entrée vide par tube)"
printf '   %-30s %10s %10s %10s %10s %9s %10s\n' "" "moyenne" "écart" "médiane" "mém. méd." "mém. max" "rapports"
read -r t_jeu e_jeu m_jeu < <(statistiques "$travail/demarrage.durees" jeu)
read -r rss_jeu rss_jeu_max < <(memoire "$jeu")
printf '   %-30s %10s %10s %10s %10s %9s\n' "jeu (ms, Kio)" "$t_jeu" "$e_jeu" "$m_jeu" "$rss_jeu" "$rss_jeu_max"
for p in "${planchers[@]}"; do
  read -r t e m < <(statistiques "$travail/demarrage.durees" "$p")
  read -r rss rss_max < <(memoire "$travail/$p")
  printf '   %-30s %10s %10s %10s %10s %9s   temps %s  mémoire %s\n' "$p" "$t" "$e" "$m" "$rss" "$rss_max" \
    "$(rapport "$t_jeu" "$t")" "$(rapport "$rss_jeu" "$rss")"
  if [ "$p" = plancher_demarrage ]; then
    r_t=$(rapport "$t_jeu" "$t")
    r_tm=$(rapport "$m_jeu" "$m")
    r_m=$(rapport "$rss_jeu" "$rss")
  fi
done
echo "   cibles, jeu / plancher_demarrage : temps moyen $r_t <= 1.5 $(verdict "$r_t" 1.5)," \
  "temps médian $r_tm <= 1.5 $(verdict "$r_tm" 1.5), mémoire médiane $r_m <= 1.5 $(verdict "$r_m" 1.5)"
echo

# ---------------------------------------------------------------- 2. la partie la plus longue
# Le mode deux joueurs, les pseudos, une nouvelle partie, les deux flottes, puis 64 échanges :
# le joueur 1 tire ligne par ligne, le joueur 2 dans l'ordre inverse ; enfin le joueur 1 tape 99.
entree=$travail/partie_longue.entree
{
  printf '0\nAna\nBea\n0\n'
  printf '1 1\n1 2\n3 1\n3 2\n3 3\n5 2\n5 3\n5 4\n5 5\n'
  printf '8 7\n8 8\n2 6\n3 6\n4 6\n6 1\n6 2\n6 3\n6 4\n'
  for ((i = 0; i < 64; i++)); do
    printf '%d %d\n%d %d\n' $((i / 8 + 1)) $((i % 8 + 1)) $(((63 - i) / 8 + 1)) $(((63 - i) % 8 + 1))
  done
  printf '99 99\n'
} > "$entree"

mkdir "$travail/reference" "$travail/trace" "$travail/verification"
(cd "$travail/reference" && "$jeu" < "$entree" > "$travail/partie.sortie")
construire_plancher "$travail/trace" "$entree" plancher_partie 0
(cd "$travail/verification" && "$travail/plancher_partie" > "$travail/plancher_partie.sortie")
cmp -s "$travail/partie.sortie" "$travail/plancher_partie.sortie" ||
  { echo "comparer.sh : la sortie du plancher diffère de celle du jeu" >&2; exit 1; }
diff -r "$travail/reference" "$travail/verification" > /dev/null ||
  { echo "comparer.sh : les fichiers du plancher diffèrent de ceux du jeu" >&2; exit 1; }
# 65 moments (la nouvelle partie, 64 échanges), chacun le journal et les six fichiers.
remplacements=$(compter R plancher_partie)
[ "$remplacements" -eq $((7 * 65)) ] ||
  { echo "comparer.sh : $remplacements remplacements de fichier au lieu de $((7 * 65))" >&2; exit 1; }

# Une partie de chacun par tour, dans un ordre qui alterne : le coût d'un fsync dépend de tout
# ce que la machine écrit au même moment, et dérive d'une minute à l'autre ; le rapport
# apparié compare deux parties lancées l'une juste après l'autre.
partie=$travail/partie
tours_partie=$parties
alterner "$parties" "$tours_partie" 1 "$travail/partie.durees" \
  --output=pipe --prepare "rm -rf '$partie' && mkdir '$partie'" -- \
  jeu "cd '$partie' && exec '$jeu' < '$entree'" \
  plancher_partie "cd '$partie' && exec '$travail/plancher_partie' < '$entree'"
rm -rf "$partie" && mkdir "$partie"
rss_partie=$(cd "$partie" && /usr/bin/time -f %M "$jeu" < "$entree" 2>&1 > /dev/null)
rm -rf "$partie" && mkdir "$partie"
rss_partie_pl=$(cd "$partie" && /usr/bin/time -f %M "$travail/plancher_partie" 2>&1 > /dev/null)

read -r p_jeu pe_jeu pm_jeu < <(statistiques "$travail/partie.durees" jeu)
read -r p_pl pe_pl pm_pl < <(statistiques "$travail/partie.durees" plancher_partie)
r_p=$(rapport "$p_jeu" "$p_pl")
r_pm=$(rapport "$pm_jeu" "$pm_pl")
r_pa=$(rapport_apparie "$travail/partie.durees" jeu plancher_partie)
echo "2. La partie la plus longue : 64 échanges puis 99, $parties parties chacun en dossiers neufs, alternées"
echo "   $(wc -c < "$travail/partie.sortie") octets en $(compter S plancher_partie) écritures (les vidages du jeu)," \
  "$remplacements fichiers remplacés, $(compter Y plancher_partie) fsync de fichier," \
  "$(compter D plancher_partie) du dossier, $(compter L plancher_partie) verrous"
printf '   %-30s %10s %10s %10s %10s\n' "" "moyenne" "écart" "médiane" "mém. max"
printf '   %-30s %10s %10s %10s %10s\n' "jeu (ms, Kio)" "$p_jeu" "$pe_jeu" "$pm_jeu" "$rss_partie"
printf '   %-30s %10s %10s %10s %10s   temps %s  mémoire %s\n' "plancher_partie" "$p_pl" "$pe_pl" "$pm_pl" \
  "$rss_partie_pl" "$r_p" "$(rapport "$rss_partie" "$rss_partie_pl")"
echo "   cible, jeu / plancher : temps moyen $r_p <= 1.2 $(verdict "$r_p" 1.2)," \
  "temps médian $r_pm <= 1.2 $(verdict "$r_pm" 1.2), médiane des rapports appariés $r_pa <= 1.2 $(verdict "$r_pa" 1.2)"
