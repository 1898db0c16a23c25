/*
 * Runs the game as a child process and judges how it ended. The parent builds the path strings,
 * forks, and gets back a pid; the child wires its streams, changes folder and becomes the game.
 * That pid then goes to attendre, which polls it against a deadline and reaps it.
 * jouer_jusqu_a_l_arret chains these steps and reports through gtest assertions.
 */
#include "processus.h"

#include "lancement.h"

#include <cerrno>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

fs::path chemin_du_jeu() { return fs::absolute(JEU_PAR_DEFAUT); }

namespace {

// Entre fork et exec : rien que des appels système.
[[noreturn]] void dans_le_fils(const lancement& l, const char* jeu, const char* entree, const char* sortie,
                               const char* erreurs, const char* dossier) {
    // Opened before the privileges drop and before chdir: root's rights still apply, and relative
    // paths still start from the test's own folder.
    const int fd_entree = open(entree, O_RDONLY);
    const int fd_sortie = open(sortie, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int fd_erreurs = open(erreurs, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd_entree < 0 || fd_sortie < 0 || fd_erreurs < 0) _exit(126);
    if (dup2(fd_entree, 0) < 0 || dup2(fd_sortie, 1) < 0 || dup2(fd_erreurs, 2) < 0) _exit(126);
    if (l.sans_privileges && geteuid() == 0) {
        // setuid comes last, because once root is given up the two group calls would be refused.
        if (setgroups(0, nullptr) != 0 || setgid(GID_NOBODY) != 0 || setuid(UID_NOBODY) != 0) _exit(126);
    }
    if (chdir(dossier) != 0) _exit(126);
    char* const arguments[] = {const_cast<char*>(jeu), nullptr};
    execv(jeu, arguments);
    // Reached only when execv fails, since a successful one never returns.
    _exit(126);
}

}  // namespace

pid_t demarrer(const lancement& l) {
    // Tout ce dont le fils a besoin est prêt avant fork.
    const std::string jeu = l.jeu.empty() ? chemin_du_jeu().string() : l.jeu.string();
    const std::string entree = l.entree.string();
    const std::string sortie = l.sortie.empty() ? "/dev/null" : l.sortie.string();
    const std::string erreurs = l.erreurs.empty() ? "/dev/null" : l.erreurs.string();
    const std::string dossier = l.dossier.string();
    const pid_t pid = fork();
    if (pid == 0) dans_le_fils(l, jeu.c_str(), entree.c_str(), sortie.c_str(), erreurs.c_str(), dossier.c_str());
    return pid;
}

// The value is the raw waitpid status, to be read with WIFEXITED and its kin.
std::optional<int> attendre(pid_t pid, std::chrono::milliseconds delai) {
    const auto limite = std::chrono::steady_clock::now() + delai;
    for (;;) {
        int etat = 0;
        const pid_t fini = waitpid(pid, &etat, WNOHANG);
        if (fini == pid) return etat;
        if (fini < 0 && errno != EINTR) return std::nullopt;
        // Tested after waitpid, so a game that has already ended is reported even past the
        // deadline.
        if (std::chrono::steady_clock::now() > limite) {
            kill(pid, SIGKILL);
            // This blocking wait reaps the killed child, which would otherwise stay a zombie.
            waitpid(pid, &etat, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void jouer_jusqu_a_l_arret(const fs::path& dossier, const std::string& entree, std::chrono::seconds delai,
                           std::string& sortie) {
    const fs::path chemin_entree = dossier.parent_path() / "entree";
    ecrire_fichier(chemin_entree, entree);
    const lancement l{dossier, chemin_entree, dossier.parent_path() / "sortie", dossier.parent_path() / "erreurs"};
    const std::optional<int> etat = attendre(demarrer(l), delai);
    // A failed ASSERT leaves this function at once, with the caller's sortie unchanged.
    ASSERT_TRUE(etat.has_value()) << "le jeu se bloque";
    ASSERT_TRUE(WIFEXITED(*etat)) << "le jeu est mort par le signal " << WTERMSIG(*etat);
    EXPECT_EQ(0, WEXITSTATUS(*etat));
    EXPECT_EQ("", lire_fichier(l.erreurs));
    sortie = lire_fichier(l.sortie);
    EXPECT_TRUE(finit_par_l_arret(sortie));
}
