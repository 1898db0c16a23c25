/*
 * Runs the game as a live child process that a test can talk to while it plays. The constructor
 * forks with three pipes; a reader thread then empties the two output pipes into strings guarded
 * by verrou and signals nouveau when data or an end arrives. The test writes input, waits for
 * text, then reaps the child with attendre_fin(). fini and fd_entree are used without the lock, so
 * these calls belong to one thread.
 */
#include "jeu_en_cours.h"

#include "lancement.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Un tube dont aucun bout ne passe un exec : seuls ceux que le fils met à 0, 1 et 2 lui restent.
void tube(int (&fds)[2]) {
    // dup2 clears the close-on-exec flag on its copies. Without the flag, a second game would
    // inherit this input pipe, and closing it here would no longer signal end of file.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
}

}  // namespace

jeu_en_cours::jeu_en_cours(const std::filesystem::path& dossier, const std::vector<std::string>& arguments) {
    // Une entrée fermée par le jeu ne doit pas tuer le test qui y écrit encore.
    std::signal(SIGPIPE, SIG_IGN);
    // exec replaces the shell, so pid is the launched command itself and SIGKILL reaches it.
    std::string commande = "exec " + commande_du_jeu();
    for (const std::string& argument : arguments) commande += " '" + argument + "'";
    const std::string chemin = dossier.string();
    int entree[2];
    int sortie_[2];
    int erreurs_[2];
    tube(entree);
    tube(sortie_);
    tube(erreurs_);
    pid = fork();
    if (pid == 0) {
        // Entre fork et exec, rien que des appels système ; le jeu retrouve SIGPIPE.
        std::signal(SIGPIPE, SIG_DFL);
        if (dup2(entree[0], 0) < 0 || dup2(sortie_[1], 1) < 0 || dup2(erreurs_[1], 2) < 0) _exit(126);
        if (chdir(chemin.c_str()) != 0) _exit(126);
        execl("/bin/sh", "sh", "-c", commande.c_str(), static_cast<char*>(nullptr));
        _exit(126);
    }
    close(entree[0]);
    // If the parent kept a write end open, the reader would never see end of file and join() would
    // block.
    close(sortie_[1]);
    close(erreurs_[1]);
    fd_entree = entree[1];
    lecteur = std::thread([this, s = sortie_[0], e = erreurs_[0]] { lire_les_flux(s, e); });
}

jeu_en_cours::~jeu_en_cours() {
    if (!fini) {
        tuer();
        attendre_fin(std::chrono::seconds(5));
    }
    fermer_entree();
    lecteur.join();
}

void jeu_en_cours::lire_les_flux(int fd_sortie, int fd_erreurs) {
    pollfd fds[2] = {{fd_sortie, POLLIN, 0}, {fd_erreurs, POLLIN, 0}};
    int ouverts = 2;
    while (ouverts > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (pollfd& f : fds) {
            if (f.fd < 0 || f.revents == 0) continue;
            char octets[4096];
            const ssize_t lu = read(f.fd, octets, sizeof octets);
            if (lu < 0 && errno == EINTR) continue;
            const std::lock_guard<std::mutex> garde(verrou);
            if (lu <= 0) {
                close(f.fd);
                if (f.fd == fd_sortie) sortie_fermee = true;
                // poll() ignores a negative descriptor, so the other pipe can still be awaited
                // alone.
                f.fd = -1;
                // True only once both pipes are closed: going from 2 to 1 gives false, from 1 to 0
                // true.
                flux_fermes = --ouverts == 0;
            } else {
                (f.fd == fd_sortie ? texte_sortie : texte_erreurs).append(octets, static_cast<std::size_t>(lu));
            }
            nouveau.notify_all();
        }
    }
}

void jeu_en_cours::ecrire(const std::string& texte) const {
    std::size_t fait = 0;
    while (fait < texte.size()) {
        const ssize_t n = write(fd_entree, texte.data() + fait, texte.size() - fait);
        if (n < 0 && errno == EINTR) continue;
        // With SIGPIPE ignored, writing to a game that has gone returns -1, and the rest is
        // dropped.
        if (n <= 0) return;
        fait += static_cast<std::size_t>(n);
    }
}

void jeu_en_cours::fermer_entree() {
    if (fd_entree >= 0) close(fd_entree);
    fd_entree = -1;
}

bool jeu_en_cours::attendre_sortie(const std::function<bool(const std::string&)>& condition,
                                   std::chrono::milliseconds delai) {
    std::unique_lock<std::mutex> garde(verrou);
    // A closed output ends the wait early, since no more text can come; the condition is then
    // tested again. It runs under verrou, so it must not call sortie() or erreurs().
    return nouveau.wait_for(garde, delai, [&] { return condition(texte_sortie) || sortie_fermee; }) &&
           condition(texte_sortie);
}

bool jeu_en_cours::attendre_texte(const std::string& motif, std::chrono::milliseconds delai) {
    return attendre_sortie([&](const std::string& s) { return s.find(motif) != std::string::npos; }, delai);
}

void jeu_en_cours::tuer() const {
    // Once the child is reaped, the system may give its pid to another process.
    if (!fini) kill(pid, SIGKILL);
}

std::optional<int> jeu_en_cours::attendre_fin(std::chrono::milliseconds delai) {
    if (fini) return statut;
    const auto limite = std::chrono::steady_clock::now() + delai;
    for (;;) {
        int etat = 0;
        const pid_t p = waitpid(pid, &etat, WNOHANG);
        if (p == pid) {
            fini = true;
            // An exit with 3 gives 3; death by SIGKILL, signal 9, gives 137.
            statut = WIFEXITED(etat) ? WEXITSTATUS(etat) : 128 + WTERMSIG(etat);
            // Ce que le jeu a écrit juste avant de finir est lu avant d'être rendu.
            std::unique_lock<std::mutex> garde(verrou);
            nouveau.wait_for(garde, std::chrono::seconds(5), [&] { return flux_fermes; });
            return statut;
        }
        if ((p < 0 && errno != EINTR) || std::chrono::steady_clock::now() > limite) {
            kill(pid, SIGKILL);
            // This blocking wait reaps the killed child, so no zombie remains.
            waitpid(pid, &etat, 0);
            fini = true;
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string jeu_en_cours::sortie() {
    const std::lock_guard<std::mutex> garde(verrou);
    return texte_sortie;
}

std::string jeu_en_cours::erreurs() {
    const std::lock_guard<std::mutex> garde(verrou);
    return texte_erreurs;
}
