#!/usr/bin/env python3
"""Une coupure du réseau de 30 secondes entre l'hôte et l'invité, chacun sur sa machine.

Deux espaces de noms réseau faits ici (et défaits à la fin, même en cas d'échec), reliés par
une paire veth en 10.77.0.0/30 ; nftables jette tous les paquets entre eux pendant 30 s,
alors que l'hôte attend le tir de l'invité. Chaque côté doit voir la liaison coupée dans les
20 secondes du silence permis ; le réseau rendu, un nouvel invité revient avec le même code
et la partie va jusqu'à son arrêt.

    partition_reseau.py [CHEMIN/bataille-navale]     (root ; ip et nft)

Statuts : 0 réussi, 1 échec, 77 impossible ici (pas root, ip ou nft absent).
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SILENCE_MAX = 20       # secondes sans rien reçu : la liaison est coupée
SIGNE_DE_VIE = 5       # chaque côté en envoie un à ce rythme
COUPURE = 30           # durée de la coupure
MARGE = 1.5            # ce que l'ordonnanceur peut ajouter à une minuterie
PORT = 7700
ADRESSE_HOTE = "10.77.0.1"
ADRESSE_INVITE = "10.77.0.2"

NUMERO = os.getpid()
NS_HOTE = f"bn-hote-{NUMERO}"
NS_INVITE = f"bn-invite-{NUMERO}"
TABLE = "coupure_bataille"

ENTREE_HOTE = ("Alice\n0\n" + "1 1\n1 2\n" + "2 1\n2 2\n2 3\n" + "3 1\n3 2\n3 3\n3 4\n"
               + "5 5\n" + "1 1\n" + "99 1\n")
PLACEMENT_INVITE = "Bob\n" + "4 1\n4 2\n" + "5 1\n5 2\n5 3\n" + "6 1\n6 2\n6 3\n6 4\n"
COUPEE_HOTE = ("        La liaison avec Bob est coupée : en attente de son retour "
               "(même commande, même code).\n").encode()
COUPEE_INVITE = "bataille-navale: la liaison avec l'hôte est coupée\n".encode()
STOPPEE = b"\n        PARTIE STOPPEE\n"
EFFACER = b"\033[H\033[2J"


class Echec(Exception):
    pass


def commande(*arguments, verifier=True):
    r = subprocess.run(arguments, capture_output=True, text=True, timeout=30)
    if verifier and r.returncode != 0:
        raise Echec(f"{' '.join(arguments)} : {r.stderr.strip()}")
    return r


def dans(ns, *arguments):
    return ["ip", "netns", "exec", ns, *arguments]


def monter_le_reseau():
    commande("ip", "netns", "add", NS_HOTE)
    commande("ip", "netns", "add", NS_INVITE)
    # Les deux bouts naissent chacun dans son espace : rien n'apparaît sur la machine elle-même.
    commande("ip", "link", "add", f"bnh{NUMERO}", "netns", NS_HOTE, "type", "veth",
             "peer", "name", f"bni{NUMERO}", "netns", NS_INVITE)
    for ns, lien, adresse in ((NS_HOTE, f"bnh{NUMERO}", ADRESSE_HOTE), (NS_INVITE, f"bni{NUMERO}", ADRESSE_INVITE)):
        commande(*dans(ns, "ip", "link", "set", "lo", "up"))
        commande(*dans(ns, "ip", "address", "add", f"{adresse}/30", "dev", lien))
        commande(*dans(ns, "ip", "link", "set", lien, "up"))


def couper_le_reseau():
    # Chaque côté jette ce qui lui arrive de l'autre : les paquets partent et se perdent en
    # route, comme sur un réseau tombé, sans erreur rendue à l'émetteur.
    for ns, autre in ((NS_HOTE, ADRESSE_INVITE), (NS_INVITE, ADRESSE_HOTE)):
        regles = (f"table inet {TABLE} {{\n"
                  f"  chain entree {{ type filter hook input priority -300; ip saddr {autre} drop; }}\n"
                  f"}}\n")
        subprocess.run(dans(ns, "nft", "-f", "-"), input=regles, text=True, check=True, timeout=30)


def rendre_le_reseau(verifier=True):
    for ns in (NS_HOTE, NS_INVITE):
        commande(*dans(ns, "nft", "delete", "table", "inet", TABLE), verifier=verifier)


def defaire_le_reseau():
    rendre_le_reseau(verifier=False)
    for ns in (NS_HOTE, NS_INVITE):
        commande("ip", "netns", "delete", ns, verifier=False)


class processus:
    """Un jeu lancé dans un espace de noms, ses sorties lues au fil de l'eau et datées."""

    def __init__(self, ns, jeu, arguments, dossier):
        self.p = subprocess.Popen(dans(ns, jeu, *arguments), cwd=dossier, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.sortie = bytearray()
        self.erreurs = bytearray()
        self.verrou = threading.Condition()
        self.fils = [threading.Thread(target=self._lire, args=(f, t), daemon=True)
                     for f, t in ((self.p.stdout, self.sortie), (self.p.stderr, self.erreurs))]
        for f in self.fils:
            f.start()

    def _lire(self, flux, tampon):
        for bloc in iter(lambda: os.read(flux.fileno(), 4096), b""):
            with self.verrou:
                tampon.extend(bloc)
                self.verrou.notify_all()
        with self.verrou:
            self.verrou.notify_all()

    def ecrire(self, texte):
        self.p.stdin.write(texte.encode())
        self.p.stdin.flush()

    def attendre_texte(self, tampon, motif, delai, depuis=0):
        """L'instant où motif apparaît dans tampon (après depuis) ; Echec après le délai."""
        fin = time.monotonic() + delai
        with self.verrou:
            while motif not in tampon[depuis:]:
                reste = fin - time.monotonic()
                if reste <= 0:
                    raise Echec(f"{motif!r} attendu en {delai} s ; reçu : {bytes(tampon[depuis:])[-600:]!r}")
                self.verrou.wait(min(reste, 0.1))
        return time.monotonic()

    def attendre_fin(self, delai):
        try:
            code = self.p.wait(delai)
        except subprocess.TimeoutExpired:
            raise Echec(f"{self.p.args} ne finit pas en {delai} s") from None
        for f in self.fils:
            f.join(5)
        return code

    def tuer(self):
        if self.p.poll() is None:
            self.p.kill()
            self.p.wait(5)


def verifier(condition, texte):
    if not condition:
        raise Echec(texte)


def jouer(jeu, dossier):
    hote = processus(NS_HOTE, jeu, ["--heberger", str(PORT)], os.path.join(dossier, "hote"))
    tous = [hote]
    try:
        hote.ecrire(ENTREE_HOTE)
        hote.p.stdin.close()
        hote.attendre_texte(hote.sortie, b"puis le code ", 15)
        hote.attendre_texte(hote.sortie, b".\n", 5, hote.sortie.find(b"puis le code "))
        code = re.search(rb"puis le code (\d{6})\.\n", bytes(hote.sortie)).group(1).decode()

        # L'invité place sa flotte, puis attend, son entrée ouverte, le tir qu'on lui demande.
        invite = processus(NS_INVITE, jeu, ["--rejoindre", f"{ADRESSE_HOTE}:{PORT}"], os.path.join(dossier, "invite"))
        tous.append(invite)
        invite.ecrire(code + "\n" + PLACEMENT_INVITE)
        invite.attendre_texte(invite.sortie, b"Tir JOUEUR Bob\n        Entrez x (entre 1 et 8) : ", 30)
        hote.attendre_texte(hote.sortie, b"En attente de Bob...\n", 5)
        avant = len(hote.sortie)

        couper_le_reseau()
        debut = time.monotonic()
        vu_hote = hote.attendre_texte(hote.sortie, COUPEE_HOTE, SILENCE_MAX + MARGE + 5, avant) - debut
        vu_invite = invite.attendre_texte(invite.erreurs, COUPEE_INVITE, SILENCE_MAX + MARGE + 5) - debut
        statut_invite = invite.attendre_fin(5)
        print(f"coupure vue par l'hôte après {vu_hote:.1f} s, par l'invité après {vu_invite:.1f} s")
        for cote, vu in (("l'hôte", vu_hote), ("l'invité", vu_invite)):
            verifier(vu <= SILENCE_MAX + MARGE, f"{cote} voit la coupure après {vu:.1f} s")
            # Plus tôt que le silence permis moins un signe de vie : pas le silence qui a coupé.
            verifier(vu >= SILENCE_MAX - SIGNE_DE_VIE - MARGE, f"{cote} voit la coupure dès {vu:.1f} s")
        verifier(statut_invite == 1, f"l'invité coupé finit avec {statut_invite}")
        verifier(bytes(invite.erreurs) == COUPEE_INVITE, f"erreurs de l'invité : {bytes(invite.erreurs)!r}")
        verifier(STOPPEE not in invite.sortie, "l'invité coupé montre l'arrêt")
        verifier(bytes(hote.sortie[avant:]) == COUPEE_HOTE, f"l'hôte coupé montre : {bytes(hote.sortie[avant:])!r}")

        time.sleep(max(0.0, debut + COUPURE - time.monotonic()))
        rendre_le_reseau()

        # Le retour : l'écran du tir en cours rejoué après un effacement, puis la partie jusqu'à
        # l'arrêt demandé par l'hôte.
        retour = processus(NS_INVITE, jeu, ["--rejoindre", f"{ADRESSE_HOTE}:{PORT}"], os.path.join(dossier, "retour"))
        tous.append(retour)
        retour.ecrire(code + "\n" + "8 8\n" + "1 1\n")
        retour.p.stdin.close()
        statut_retour = retour.attendre_fin(60)
        statut_hote = hote.attendre_fin(30)
        verifier(statut_retour == 0 and statut_hote == 0, f"statuts : invité {statut_retour}, hôte {statut_hote}")
        verifier(retour.sortie.startswith(b"Code de la partie : " + EFFACER) and
                 b"        Tir JOUEUR Bob\n        Entrez x (entre 1 et 8) : " in retour.sortie,
                 f"l'invité revenu ne voit pas son tir : {bytes(retour.sortie)[:400]!r}")
        suite = bytes(hote.sortie[avant + len(COUPEE_HOTE):])
        verifier(b"\n        Bob a tir\xc3\xa9 en 8 8 : Dans l'eau !!\n" in suite and
                 b"\n        Bob a tir\xc3\xa9 en 1 1 : Touch\xc3\xa9 !!\n" in suite,
                 f"la partie ne reprend pas chez l'hôte : {suite[-600:]!r}")
        for cote, p in (("l'hôte", hote), ("l'invité revenu", retour)):
            verifier(p.sortie.endswith(STOPPEE), f"{cote} ne finit pas par l'arrêt : {bytes(p.sortie)[-200:]!r}")
            verifier(not p.erreurs, f"erreurs de {cote} : {bytes(p.erreurs)!r}")
    finally:
        for p in tous:
            p.tuer()


def main():
    jeu = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/bataille-navale")
    if os.geteuid() != 0 or not shutil.which("ip") or not shutil.which("nft"):
        print("partition_reseau : il faut root, ip (iproute2) et nft (nftables)")
        return 77
    # Arrêté de l'extérieur, le test défait quand même ce qu'il a fait.
    for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(s, lambda numero, _: sys.exit(128 + numero))
    with tempfile.TemporaryDirectory(prefix="partition_reseau.") as dossier:
        for sous in ("hote", "invite", "retour"):
            os.mkdir(os.path.join(dossier, sous))
        try:
            monter_le_reseau()
            jouer(jeu, dossier)
        except (Echec, subprocess.SubprocessError) as e:
            print(f"partition_reseau : ÉCHEC : {e}", file=sys.stderr)
            return 1
        finally:
            defaire_le_reseau()
    print("partition_reseau : réussi")
    return 0


if __name__ == "__main__":
    sys.exit(main())
