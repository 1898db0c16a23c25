// Les fichiers de sauvegarde sur les systèmes POSIX (Linux, macOS, et la page web) : lire,
// écrire un fichier neuf, renommer, retirer, verrouiller le dossier. La synchronisation du
// dossier et les signaux sont du noyau (noyau_linux.cpp, noyau_posix.cpp).
#include "fichiers/fichiers.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::error_code erreur_systeme(int numero) { return {numero, std::generic_category()}; }

// Une écriture courte n'est qu'une partie du contenu : le reste suit ; un signal qui
// l'interrompt avant le moindre octet la fait reprendre. Une écriture qui n'avance plus
// (zéro octet écrit) ne finirait jamais : c'est un disque plein.
std::error_code tout_ecrire(int fd, std::string_view contenu) {
    while (!contenu.empty()) {
        const ssize_t ecrits = write(fd, contenu.data(), contenu.size());
        if (ecrits < 0) {
            const int erreur = errno;
            if (erreur == EINTR) continue;
            return erreur_systeme(erreur);
        }
        if (ecrits == 0) return erreur_systeme(ENOSPC);
        contenu.remove_prefix(static_cast<std::size_t>(ecrits));
    }
    return {};
}

// Les droits habituels d'un fichier neuf : ceux de l'umask du processus.
mode_t droits_par_defaut() {
    const mode_t masque = umask(0);
    umask(masque);
    return 0666 & ~masque;
}

// Les droits de l'ancien fichier, et son groupe quand le système le permet (sinon le
// groupe reste celui du joueur, sans erreur) ; sans ancien fichier ordinaire, les droits
// habituels sous l'umask. Le fichier neuf, créé à 0600, n'est élargi qu'une fois à nous.
void reprendre_droits(int fd, const char* nom) {
    struct stat ancien = {};
    mode_t droits = 0;
    if (lstat(nom, &ancien) == 0 && S_ISREG(ancien.st_mode)) {
        if (fchown(fd, static_cast<uid_t>(-1), ancien.st_gid) != 0) {
            // Groupe refusé : les droits seuls sont repris.
        }
        droits = ancien.st_mode & 0777;
    } else {
        droits = droits_par_defaut();
    }
    if (droits != 0600 && fchmod(fd, droits) != 0) {
        // Sans effet sur le contenu : l'enregistrement continue.
    }
}

// Pousse un fichier ouvert jusqu'au disque lui-même.
std::error_code pousser_sur_disque(int fd) {
#ifdef F_FULLFSYNC
    // macOS : fsync laisse les données dans le cache du disque ; F_FULLFSYNC les y écrit.
    if (fcntl(fd, F_FULLFSYNC) == 0) return {};
#endif
    if (fsync(fd) == 0) return {};
    return erreur_systeme(errno);
}

std::error_code prendre(int fd, bool exclusif) {
    for (;;) {
        if (flock(fd, exclusif ? LOCK_EX : LOCK_SH) == 0) return {};
        const int erreur = errno;
        if (erreur != EINTR) return erreur_systeme(erreur);
    }
}

// Ce qu'un open refusé veut dire pour une relecture : un nom qui n'est pas un fichier
// ordinaire qu'on ne peut pas ouvrir (un dossier fermé, un périphérique) compte comme
// absent, comme s'il s'était ouvert ; le nom n'est regardé que pour classer l'échec.
ouverture classer_refus(const char* nom, int numero, std::error_code& erreur) {
    // ELOOP : un lien, jamais suivi (O_NOFOLLOW) ; ENXIO : une socket.
    if (numero == ENOENT || numero == ELOOP || numero == ENXIO || numero == ENOTDIR) return ouverture::absent;
    struct stat vu = {};
    if (lstat(nom, &vu) == 0 && !S_ISREG(vu.st_mode)) return ouverture::absent;
    erreur = erreur_systeme(numero);
    return ouverture::illisible;
}

// Le fichier de verrou ouvert, sans suivre de lien ni bloquer sur un tube, et créé s'il
// manque. Le dossier lui-même n'a pas besoin d'être lisible ; flock n'a besoin que d'un
// descripteur ouvert, même en lecture. -1 sinon, avec l'erreur, ou 0 quand il manque et
// ne peut pas être créé : le jeu ne peut rien créer dans ce dossier, il n'y enregistrera rien.
int ouvrir_verrou(int& erreur) {
    constexpr int OUVERTURE = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Deux essais : une autre partie peut le créer entre les deux ouvertures.
    for (int essai = 0; essai < 2; ++essai) {
        const int fd = open(FICHIER_VERROU, OUVERTURE);
        if (fd >= 0) return fd;
        erreur = errno;
        if (erreur != ENOENT) return -1;
        // Créé à 0600 : aucun autre utilisateur ne peut l'ouvrir, donc le tenir.
        const int cree = open(FICHIER_VERROU, OUVERTURE | O_CREAT | O_EXCL, 0600);
        if (cree >= 0) return cree;
        erreur = errno;
        if (erreur != EEXIST) {
            erreur = 0;
            return -1;
        }
    }
    return -1;
}

}  // namespace

ouverture ouvrir_en_lecture(const char* nom, fichier_lu& fichier, std::error_code& erreur) {
    // Sans blocage : un tube nommé s'ouvre alors tout de suite, et se reconnaît ensuite.
    const int fd = open(nom, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return classer_refus(nom, errno, erreur);
    struct stat ouvert = {};
    if (fstat(fd, &ouvert) != 0) {
        erreur = erreur_systeme(errno);
        close(fd);
        return ouverture::illisible;
    }
    if (!S_ISREG(ouvert.st_mode)) {
        close(fd);
        return ouverture::absent;
    }
    fichier.poignee = fd;
    return ouverture::ouvert;
}

std::error_code lire_octets(fichier_lu& fichier, char* tampon, std::size_t taille, std::size_t& lus) {
    for (;;) {
        const ssize_t n = read(static_cast<int>(fichier.poignee), tampon, taille);
        if (n >= 0) {
            lus = static_cast<std::size_t>(n);
            return {};
        }
        const int erreur = errno;
        if (erreur != EINTR) {
            lus = 0;
            return erreur_systeme(erreur);
        }
    }
}

void fermer_fichier(fichier_lu& fichier) {
    if (fichier.poignee < 0) return;
    close(static_cast<int>(fichier.poignee));
    fichier.poignee = -1;
}

std::error_code ecrire_fichier_neuf(const char* temporaire, const char* nom, std::string_view contenu) {
    // Un lien, un tube ou un ancien fichier à ce nom n'est jamais rouvert : il est retiré.
    if (unlink(temporaire) != 0 && errno != ENOENT) return erreur_systeme(errno);
    const int fd = open(temporaire, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return erreur_systeme(errno);
    if (nom != nullptr) reprendre_droits(fd, nom);
    std::error_code erreur = tout_ecrire(fd, contenu);
    if (!erreur) erreur = pousser_sur_disque(fd);
    if (close(fd) != 0 && !erreur) erreur = erreur_systeme(errno);
    if (erreur) unlink(temporaire);
    return erreur;
}

std::error_code renommer_fichier(const char* temporaire, const char* nom) {
    if (std::rename(temporaire, nom) == 0) return {};
    return erreur_systeme(errno);
}

std::error_code retirer_fichier(const char* nom) {
    if (unlink(nom) == 0) return {};
    const int erreur = errno;
    return erreur == ENOENT ? std::error_code() : erreur_systeme(erreur);
}

std::error_code verrouiller_dossier(verrou_dossier& verrou, bool exclusif) {
    int erreur = 0;
    const int fd = ouvrir_verrou(erreur);
    if (fd < 0) return erreur == 0 ? std::error_code() : erreur_systeme(erreur);
    // Avant flock, qui attendrait : le verrou d'un autre utilisateur ne s'attend jamais.
    struct stat ouvert = {};
    if (fstat(fd, &ouvert) != 0) {
        const std::error_code refus = erreur_systeme(errno);
        close(fd);
        return refus;
    }
    if (!S_ISREG(ouvert.st_mode) || ouvert.st_uid != geteuid()) {
        close(fd);
        return erreur_du_jeu(S_ISREG(ouvert.st_mode) ? raison_du_jeu::fichier_d_un_autre : raison_du_jeu::pas_un_fichier);
    }
    const std::error_code refus = prendre(fd, exclusif);
    if (refus) {
        close(fd);
        return refus;
    }
    verrou.poignee = fd;
    return {};
}

void changer_verrou(verrou_dossier& verrou, bool exclusif) {
    // Refusé, le verrou reste celui qu'il était : la partie continue comme avant.
    if (verrou.poignee >= 0) static_cast<void>(prendre(static_cast<int>(verrou.poignee), exclusif));
}

void deverrouiller_dossier(verrou_dossier& verrou) {
    if (verrou.poignee < 0) return;
    // Fermer le descripteur lâche le verrou.
    close(static_cast<int>(verrou.poignee));
    verrou.poignee = -1;
}
