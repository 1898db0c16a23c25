// Les fichiers de sauvegarde sur les systèmes POSIX (Linux, macOS, et la page web).
#include "fichiers/fichiers.h"
#include "fichiers/sur_disque.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(sizeof(sigset_t) <= sizeof(signaux_retenus::masque), "le masque des signaux ne tient pas");

namespace {

// Une écriture courte n'est qu'une partie du contenu : le reste suit ; un signal qui
// l'interrompt avant le moindre octet la fait reprendre.
bool tout_ecrire(int fd, std::string_view contenu) {
    while (!contenu.empty()) {
        const ssize_t ecrits = write(fd, contenu.data(), contenu.size());
        if (ecrits < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        contenu.remove_prefix(static_cast<std::size_t>(ecrits));
    }
    return true;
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

// Pousse un fichier ou un dossier ouvert jusqu'au disque lui-même.
bool pousser_sur_disque(int fd) {
#ifdef F_FULLFSYNC
    // macOS : fsync laisse les données dans le cache du disque ; F_FULLFSYNC les y écrit.
    if (fcntl(fd, F_FULLFSYNC) == 0) return true;
#endif
    return fsync(fd) == 0;
}

bool prendre(int fd, bool exclusif) {
    int resultat = 0;
    while ((resultat = flock(fd, exclusif ? LOCK_EX : LOCK_SH)) != 0 && errno == EINTR) {
    }
    return resultat == 0;
}

}  // namespace

bool synchroniser_sur_disque() {
    const int dossier = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dossier < 0) return errno == EACCES ? pousser_sans_ouvrir_le_dossier() : false;
    const bool pousse = pousser_sur_disque(dossier);
    const int erreur = errno;
    close(dossier);
    errno = erreur;
    return pousse;
}

verrou_dossier verrouiller_sur_disque(bool exclusif) {
    verrou_dossier verrou;
    // Sans suivre de lien ni bloquer sur un tube ; 0600 : aucun autre utilisateur ne peut
    // l'ouvrir, donc le tenir. Le dossier lui-même n'a pas besoin d'être lisible.
    const int fd = open(FICHIER_VERROU, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) return verrou;
    struct stat ouvert = {};
    if (fstat(fd, &ouvert) != 0 || !S_ISREG(ouvert.st_mode) || !prendre(fd, exclusif)) {
        close(fd);
        return verrou;
    }
    verrou.poignee = fd;
    return verrou;
}

void changer_verrou(verrou_dossier& verrou, bool exclusif) {
    if (verrou.poignee >= 0) prendre(static_cast<int>(verrou.poignee), exclusif);
}

void deverrouiller_sur_disque(verrou_dossier& verrou) {
    if (verrou.poignee < 0) return;
    // Fermer le descripteur lâche le verrou.
    close(static_cast<int>(verrou.poignee));
    verrou.poignee = -1;
}

bool ecrire_fichier_neuf(const char* temporaire, const char* nom, std::string_view contenu) {
    // Un lien, un tube ou un ancien fichier à ce nom n'est jamais rouvert : il est retiré.
    if (unlink(temporaire) != 0 && errno != ENOENT) return false;
    const int fd = open(temporaire, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (nom != nullptr) reprendre_droits(fd, nom);
    bool ecrit = tout_ecrire(fd, contenu) && pousser_sur_disque(fd);
    int erreur = ecrit ? 0 : errno;
    if (close(fd) != 0 && ecrit) {
        ecrit = false;
        erreur = errno;
    }
    if (!ecrit) {
        unlink(temporaire);
        errno = erreur;
    }
    return ecrit;
}

bool renommer_fichier(const char* temporaire, const char* nom) {
    if (std::rename(temporaire, nom) == 0) return true;
    const int erreur = errno;
    unlink(temporaire);
    errno = erreur;
    return false;
}

bool retirer_fichier(const char* nom) { return unlink(nom) == 0 || errno == ENOENT; }

void retenir_signaux(signaux_retenus& retenus) {
    // Tous ceux qui peuvent l'être : SIGKILL et SIGSTOP ne se retiennent pas.
    sigset_t tous;
    std::memset(&tous, 0xff, sizeof tous);
    sigset_t anciens;
    sigemptyset(&anciens);
    changer_masque(SIG_BLOCK, &tous, &anciens);
    std::memcpy(retenus.masque, &anciens, sizeof anciens);
}

void rendre_signaux(const signaux_retenus& retenus) {
    sigset_t anciens;
    std::memcpy(&anciens, retenus.masque, sizeof anciens);
    changer_masque(SIG_SETMASK, &anciens, nullptr);
}

std::FILE* ouvrir_sauvegarde(const char* nom) {
    // Sans blocage : un tube nommé s'ouvre alors tout de suite, et se reconnaît ensuite.
    const int fd = open(nom, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat ouvert = {};
    if (fstat(fd, &ouvert) != 0 || !S_ISREG(ouvert.st_mode)) {
        close(fd);
        return nullptr;
    }
    std::FILE* fichier = fdopen(fd, "rb");
    if (fichier == nullptr) close(fd);
    return fichier;
}
