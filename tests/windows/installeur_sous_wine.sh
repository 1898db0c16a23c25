#!/usr/bin/env bash
# L'installeur Windows essayé sous Wine, comme un joueur l'installerait :
#
#   tests/windows/installeur_sous_wine.sh INSTALLEUR.exe ARCHIVE.zip DOSSIER_D_ESSAI
#
# Installation silencieuse dans un préfixe Wine neuf (et un HOME à lui : Wine y relie les
# Documents), vérification des fichiers posés et du raccourci du menu Démarrer, une partie
# par tube avec le .exe installé dans le dossier de travail du raccourci, puis désinstallation
# silencieuse : les sauvegardes doivent rester.
set -euo pipefail
installeur=$(realpath "$1")
archive=$(realpath "$2")
essai=$3
ici=$(cd "$(dirname "$0")" && pwd)
cas="$ici/../bout_en_bout/cas/deux_joueurs_partie_complete"

echec() {
  echo "installeur sous Wine : ÉCHEC : $*" >&2
  exit 1
}

rm -rf "$essai"
mkdir -p "$essai/maison" "$essai/prefixe" "$essai/archive"
essai=$(realpath "$essai")
# Ni Mono ni Gecko à installer ; pas de menus du bureau Linux tirés du raccourci.
export HOME="$essai/maison" WINEPREFIX="$essai/prefixe" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
arreter_wine() { wineserver -k 2>/dev/null || true; }
trap arreter_wine EXIT
wineboot --init 2> "$essai/wineboot.log" || { cat "$essai/wineboot.log" >&2; exit 1; }

# Un chemin Windows de l'utilisateur, et le même vu de Linux.
variable_windows() { wine cmd /c "echo %$1%" 2>/dev/null | tr -d '\r'; }
unix() { winepath -u "$1" 2>/dev/null; }
programmes="$(variable_windows LOCALAPPDATA)\\Programs\\Bataille navale"
sauvegardes="$(variable_windows USERPROFILE)\\Documents\\Bataille navale"
menu="$(variable_windows APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs"
cle='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\bataille-navale'

# 0. L'archive : l'exécutable, la licence et le lisez-moi côte à côte à sa racine, les deux
# textes en CR LF, la licence celle du dépôt.
contenu=$(unzip -Z1 "$archive" | sort | tr '\n' ' ')
[ "$contenu" = "LICENSE.txt LISEZMOI.txt bataille-navale.exe " ] || echec "contenu de l'archive : $contenu"
(cd "$essai/archive" && unzip -q "$archive")
for f in LICENSE.txt LISEZMOI.txt; do
  [ "$(tr -cd '\n' < "$essai/archive/$f" | wc -c)" = "$(grep -c $'\r$' "$essai/archive/$f")" ] ||
    echec "$f n'est pas en CR LF"
done
tr -d '\r' < "$essai/archive/LICENSE.txt" | cmp -s - "$ici/../../LICENSE" || echec "LICENSE.txt n'est pas la licence du dépôt"

# 1. Installation silencieuse, sans droits d'administrateur.
wine "$installeur" /S || echec "l'installeur a échoué"
dossier=$(unix "$programmes")
[ -d "$dossier" ] || echec "rien dans $programmes"
[ ! -e "$(unix "$(variable_windows ProgramFiles)")/Bataille navale" ] || echec "installé dans Program Files"
# Les fichiers de l'archive, à l'octet près, et le désinstalleur ; rien d'autre.
attendus="bataille-navale.exe desinstaller.exe LICENSE.txt LISEZMOI.txt"
poses=$(cd "$dossier" && ls | sort | tr '\n' ' ')
[ "$poses" = "$(echo $attendus | tr ' ' '\n' | sort | tr '\n' ' ')" ] || echec "fichiers installés : $poses"
for f in bataille-navale.exe LICENSE.txt LISEZMOI.txt; do
  cmp -s "$dossier/$f" "$essai/archive/$f" || echec "$f installé diffère de celui de l'archive"
done
echo "--- installé dans $programmes : $poses"

# 2. Le raccourci : la cible installée, le dossier de travail dans les Documents.
lien="$(unix "$menu")/Bataille navale.lnk"
[ -f "$lien" ] || echec "pas de raccourci « Bataille navale » dans le menu Démarrer"
lu=$(python3 "$ici/raccourci.py" "$lien")
voulu=$(printf 'cible=%s\\bataille-navale.exe\ndossier=%s' "$programmes" "$sauvegardes")
[ "$lu" = "$voulu" ] || echec "raccourci : $lu ; attendu : $voulu"
travail=$(unix "$sauvegardes")
[ -d "$travail" ] || echec "le dossier $sauvegardes n'a pas été créé"
echo "--- raccourci : $(echo "$lu" | tr '\n' ' ')"

# 3. Une partie par tube avec le jeu installé, lancée dans le dossier du raccourci. Sa sortie
# est celle de la partie de référence, en page 850 et CR LF ; ses six fichiers aussi.
code=0
(cd "$travail" && wine "$programmes\\bataille-navale.exe" < "$cas/entree" > "$essai/sortie" 2> "$essai/erreurs") ||
  code=$?
[ "$code" = 0 ] || echec "la partie a fini avec le code $code"
# Les effacements y sont écrits <EFFACER>.
sed 's/<EFFACER>/\x1b[H\x1b[2J/g; s/$/\r/' "$cas/sortie" | iconv -f UTF-8 -t CP850 > "$essai/sortie_attendue"
cmp -s "$essai/sortie" "$essai/sortie_attendue" || echec "sortie de la partie différente de $cas/sortie"
[ ! -s "$essai/erreurs" ] || echec "erreurs : $(cat "$essai/erreurs")"
for f in "$cas"/apres/*; do
  cmp -s "$f" "$travail/$(basename "$f")" || echec "sauvegarde $(basename "$f") différente"
done
echo "--- partie jouée dans $sauvegardes : code 0, six sauvegardes"

# 4. Désinstallation silencieuse. Le désinstalleur de NSIS se recopie ailleurs et rend la
# main aussitôt : on attend que le dossier installé disparaisse.
wine "$dossier/desinstaller.exe" /S || echec "le désinstalleur a échoué"
for _ in $(seq 60); do
  [ -e "$dossier" ] || break
  sleep 0.5
done
[ ! -e "$dossier" ] || echec "$programmes reste après la désinstallation : $(ls "$dossier")"
[ ! -e "$lien" ] || echec "le raccourci reste après la désinstallation"
! wine reg query "$cle" > /dev/null 2>&1 || echec "la clé $cle reste"
for f in "$cas"/apres/*; do
  cmp -s "$f" "$travail/$(basename "$f")" || echec "sauvegarde $(basename "$f") perdue ou changée par la désinstallation"
done
echo "--- désinstallé : programmes, raccourci et clé partis, sauvegardes intactes"
