#!/usr/bin/env python3
"""Lit un raccourci Windows (.lnk) et écrit sa cible et son dossier de travail.

    python3 raccourci.py FICHIER.lnk
    cible=C:\\...\\bataille-navale.exe
    dossier=C:\\...\\Bataille navale

Le format est celui des « Shell Link » de Windows : un en-tête de 76 octets, puis,
selon ses drapeaux, une liste d'identifiants, un bloc LinkInfo qui porte le chemin
local de la cible, et des chaînes comptées dont le dossier de travail.
"""
import struct
import sys

A_LISTE_ID, A_LINKINFO, A_NOM, A_CHEMIN_RELATIF, A_DOSSIER, UNICODE = 0x1, 0x2, 0x4, 0x8, 0x10, 0x80


def chaine_c(octets, debut, large):
    if large:
        fin = debut
        while octets[fin:fin + 2] != b"\0\0":
            fin += 2
        return octets[debut:fin].decode("utf-16-le")
    # Le chemin ANSI, dans la page de code du système ; cp1252 pour un Windows d'Europe de l'Ouest.
    return octets[debut:octets.index(b"\0", debut)].decode("cp1252")


def lire(octets):
    taille, = struct.unpack_from("<I", octets, 0)
    if taille != 0x4C:
        raise ValueError("pas un raccourci Windows")
    drapeaux, = struct.unpack_from("<I", octets, 20)
    pos = 0x4C
    if drapeaux & A_LISTE_ID:
        pos += 2 + struct.unpack_from("<H", octets, pos)[0]
    cible = None
    if drapeaux & A_LINKINFO:
        taille_info, entete, options, _, base, _, suffixe = struct.unpack_from("<7I", octets, pos)
        if options & 1:
            if entete >= 0x24:
                base_large, suffixe_large = struct.unpack_from("<2I", octets, pos + 28)
                cible = chaine_c(octets, pos + base_large, True) + chaine_c(octets, pos + suffixe_large, True)
            else:
                cible = chaine_c(octets, pos + base, False) + chaine_c(octets, pos + suffixe, False)
        pos += taille_info
    dossier = None
    for drapeau in (A_NOM, A_CHEMIN_RELATIF, A_DOSSIER):
        if drapeaux & drapeau:
            n, = struct.unpack_from("<H", octets, pos)
            pos += 2
            longueur = 2 * n if drapeaux & UNICODE else n
            texte = octets[pos:pos + longueur].decode("utf-16-le" if drapeaux & UNICODE else "cp1252")
            pos += longueur
            if drapeau == A_DOSSIER:
                # Wine compte le zéro final dans la longueur, Windows non.
                dossier = texte.rstrip("\0")
    return cible, dossier


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        cible, dossier = lire(f.read())
    print(f"cible={cible}")
    print(f"dossier={dossier}")
