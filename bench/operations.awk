# Transforme la trace « strace -xx » du jeu en table d'opérations pour plancher.c.
# Ne garde que les appels utiles : écritures sur les sorties ; le verrou du dossier (le
# fichier de verrou ouvert puis flock, rendu à sa fermeture) ; pour chaque fichier
# temporaire (le journal compris), son effacement, sa création exclusive à 0600
# (O_EXCL|O_NOFOLLOW), la reprise des droits de l'ancien fichier (lstat, fchown, fchmod),
# ses écritures, fsync et fermeture ; les renommages (rename, ou renameat et renameat2 selon
# l'architecture : les deux noms sont entre guillemets) ; la synchronisation du dossier (le
# dossier ouvert, fsync) ; le retrait du journal ; les signaux retenus puis rendus.
# Avec -v une_ecriture=1, les écritures de sortie qui se suivent sans opération de fichier
# entre elles sont réunies en une seule.
function vider() {
    if (en_attente != "") print "{'S', 0, " en_attente ", " taille_en_attente "},"
    en_attente = ""; taille_en_attente = 0
}
function octets(ligne,    morceaux) { split(ligne, morceaux, "\""); return "\"" morceaux[2] "\"" }
function taille(    t) { t = $(NF - 2); sub(/\)$/, "", t); return t + 0 }
function descripteur(    d) { d = $1; sub(/^[a-z]+\(/, "", d); sub(/[,)]$/, "", d); return d }

/^openat\(AT_FDCWD, "[^"]*", O_WRONLY\|O_CREAT\|O_EXCL\|O_NOFOLLOW\|O_CLOEXEC, 0600\) = [0-9]+$/ {
    vider(); ouverts[$NF] = 1; print "{'O', " octets($0) ", 0, 0},"; next
}
/^openat\(AT_FDCWD, "[^"]*", O_RDWR\|O_CREAT\|O_NOCTTY\|O_NONBLOCK\|O_NOFOLLOW\|O_CLOEXEC, 0600\) = [0-9]+$/ {
    fichiers_de_verrou[$NF] = octets($0); next
}
/^rt_sigprocmask\(SIG_BLOCK, ~\[\]/ { vider(); retenus = 1; print "{'M', 0, 0, 0},"; next }
/^rt_sigprocmask\(SIG_SETMASK, / { if (retenus) { vider(); retenus = 0; print "{'N', 0, 0, 0}," } next }
/^openat\(AT_FDCWD, "\\x2e", O_RDONLY\|O_CLOEXEC\|O_DIRECTORY\) = [0-9]+$/ { dossiers[$NF] = 1; next }
/^flock\(/ {
    d = descripteur()
    if (d in fichiers_de_verrou && $NF == 0) { vider(); verrous[d] = 1; print "{'L', " fichiers_de_verrou[d] ", 0, 0}," }
    next
}
/^unlink\(/ { vider(); print "{'U', " octets($0) ", 0, 0},"; next }
/^newfstatat\(AT_FDCWD, "[^"]*", .*AT_SYMLINK_NOFOLLOW\)/ { vider(); print "{'P', " octets($0) ", 0, 0},"; next }
/^write\(/ {
    d = descripteur()
    if (d == 1) {
        if (une_ecriture) { en_attente = en_attente octets($0); taille_en_attente += taille() }
        else print "{'S', 0, " octets($0) ", " taille() "},"
    } else if (d == 2) { vider(); print "{'E', 0, " octets($0) ", " taille() "}," }
    else if (d in ouverts) { vider(); print "{'W', 0, " octets($0) ", " taille() "}," }
    next
}
/^fsync\(/ {
    d = descripteur()
    if (d in ouverts) { vider(); print "{'Y', 0, 0, 0}," }
    else if (d in dossiers && !(d in verrous)) { vider(); print "{'D', 0, 0, 0}," }
    next
}
/^close\(/ {
    d = descripteur()
    if (d in ouverts) { vider(); print "{'C', 0, 0, 0},"; delete ouverts[d] }
    else if (d in verrous) { vider(); print "{'V', 0, 0, 0},"; delete verrous[d] }
    delete dossiers[d]; delete fichiers_de_verrou[d]
    next
}
/^rename(at2?)?\(/ {
    split($0, morceaux, "\""); vider()
    print "{'R', \"" morceaux[2] "\", \"" morceaux[4] "\", 0},"; next
}
END { vider() }
