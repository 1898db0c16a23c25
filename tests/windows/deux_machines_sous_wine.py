#!/usr/bin/env python3
"""Une même partie à deux machines jouée trois fois sur la boucle locale : hôte et invité
sous Linux, puis l'hôte sous Wine, puis l'invité sous Wine. Chaque joueur doit voir les mêmes
écrans (aux fins de ligne et à la page de code près pour le côté Windows, aux lignes qui
donnent les adresses et le code près pour l'hôte), et l'hôte laisser les mêmes six fichiers.

    deux_machines_sous_wine.py JEU_LINUX JEU_EXE DOSSIER
"""
import os
import re
import shutil
import socket
import subprocess
import sys
import time

JEU_LINUX, JEU_EXE, DOSSIER = (os.path.abspath(a) for a in sys.argv[1:4])
FICHIERS = ["grille_j1.txt", "grille_j2.txt", "grille_j1_tirs.txt", "grille_j2_tirs.txt", "tc1.txt", "tc2.txt"]

# Zoé place et tire ; Béa aussi, touche puis rate ; Zoé arrête par 99. Les pseudonymes
# accentués passent d'un encodage à l'autre : chaque côté les tape et les voit dans le sien.
PLACEMENT_ANA = "1 1\n1 2\n2 1\n2 2\n2 3\n3 1\n3 2\n3 3\n3 4\n"
PLACEMENT_BEA = "5 1\n5 2\n6 1\n6 2\n6 3\n7 1\n7 2\n7 3\n7 4\n"
HOTE = "Zoé\n0\n" + PLACEMENT_ANA + "5 1\n8 8\n99 1\n"
INVITE = "Béa\n" + PLACEMENT_BEA + "1 1\n8 8\n"


def echec(message):
    print("deux machines sous Wine : " + message, file=sys.stderr)
    sys.exit(1)


def port_libre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def commande(sous_wine):
    return ["wine", JEU_EXE] if sous_wine else [JEU_LINUX]


def encodage(sous_wine):
    return "cp850" if sous_wine else "utf-8"


def lisible(octets, sous_wine):
    """Le texte d'un côté Windows ramené à celui d'un côté Linux : LF et UTF-8."""
    if not sous_wine:
        return octets
    return octets.replace(b"\r\n", b"\n").decode("cp850").encode("utf-8")


def sans_lignes_d_adresse(texte):
    texte = re.sub(rb"            bataille-navale --rejoindre [^\n]*\n", b"", texte)
    return re.sub(rb"puis le code \d{6}\.", b"puis le code CODE.", texte)


def jouer(nom, hote_sous_wine, invite_sous_wine):
    dossier_hote = os.path.join(DOSSIER, nom, "hote")
    dossier_invite = os.path.join(DOSSIER, nom, "invite")
    for d in (dossier_hote, dossier_invite):
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
    port = str(port_libre())
    hote = subprocess.Popen(commande(hote_sous_wine) + ["--heberger", port], cwd=dossier_hote,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    hote.stdin.write(HOTE.encode(encodage(hote_sous_wine)))
    hote.stdin.close()
    hote.stdin = None  # tout est écrit : communicate() n'a plus qu'à lire
    debut, vu = time.time(), b""
    while b"puis le code" not in vu:
        morceau = os.read(hote.stdout.fileno(), 4096)
        if not morceau or time.time() - debut > 60:
            hote.kill()
            echec(nom + " : l'hôte n'a pas donné de code")
        vu += morceau
    code = re.search(rb"puis le code (\d{6})", vu).group(1).decode()
    try:
        invite = subprocess.run(commande(invite_sous_wine) + ["--rejoindre", "127.0.0.1:" + port],
                                cwd=dossier_invite, input=(code + "\n" + INVITE).encode(encodage(invite_sous_wine)),
                                capture_output=True, timeout=90)
        reste, erreurs = hote.communicate(timeout=90)
    except subprocess.TimeoutExpired:
        hote.kill()
        echec(nom + " : la partie ne finit pas")
    if hote.returncode != 0 or invite.returncode != 0:
        echec("%s : statuts %s et %s ; %r %r" % (nom, hote.returncode, invite.returncode, erreurs, invite.stderr))
    if os.listdir(dossier_invite):
        echec(nom + " : l'invité a écrit dans son dossier : " + " ".join(os.listdir(dossier_invite)))
    fichiers = {f: open(os.path.join(dossier_hote, f), "rb").read() for f in FICHIERS}
    return (sans_lignes_d_adresse(lisible(vu + reste, hote_sous_wine)),
            lisible(invite.stdout, invite_sous_wine), fichiers)


reference = jouer("linux", False, False)
for nom, h, i in (("hote-sous-wine", True, False), ("invite-sous-wine", False, True)):
    partie = jouer(nom, h, i)
    for quoi, attendu, obtenu in zip(("l'écran de l'hôte", "l'écran de l'invité", "les fichiers de l'hôte"),
                                     reference, partie):
        if attendu != obtenu:
            chemin = os.path.join(DOSSIER, nom, "obtenu.txt")
            with open(chemin, "w") as sortie:
                sortie.write(repr(obtenu))
            with open(os.path.join(DOSSIER, nom, "attendu.txt"), "w") as sortie:
                sortie.write(repr(attendu))
            echec("%s : %s diffère de la partie sous Linux (voir %s)" % (nom, quoi, chemin))
print("--- deux machines : l'hôte et l'invité sous Wine voient et laissent ce qu'ils voient sous Linux")
