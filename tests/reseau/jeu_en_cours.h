// Le jeu lancé comme un joueur le lance, ses trois flux en tubes : le test écrit son entrée
// quand il veut, lit ce qu'il a écrit pendant qu'il joue, et peut le tuer à un moment choisi.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

struct jeu_en_cours {
    // Lance la commande du jeu (commande_du_jeu()) avec ses arguments dans dossier.
    jeu_en_cours(const std::filesystem::path& dossier, const std::vector<std::string>& arguments);
    // Un jeu encore en vie à la fin du test est tué : aucun processus ne survit au test.
    ~jeu_en_cours();
    jeu_en_cours(const jeu_en_cours&) = delete;
    jeu_en_cours& operator=(const jeu_en_cours&) = delete;

    void ecrire(const std::string& texte) const;
    void fermer_entree();

    // Attend que la sortie standard vérifie la condition ; faux au délai, ou si le jeu a fermé
    // sa sortie sans la vérifier.
    bool attendre_sortie(const std::function<bool(const std::string&)>& condition, std::chrono::milliseconds delai);
    bool attendre_texte(const std::string& motif, std::chrono::milliseconds delai);

    void tuer() const;  // SIGKILL
    // Le statut de sortie (128 + le signal s'il en est mort) ; rien au délai, le jeu étant
    // alors tué.
    std::optional<int> attendre_fin(std::chrono::milliseconds delai);

    std::string sortie();
    std::string erreurs();

private:
    void lire_les_flux(int fd_sortie, int fd_erreurs);

    pid_t pid = -1;
    int fd_entree = -1;
    bool fini = false;
    int statut = -1;
    std::mutex verrou;
    std::condition_variable nouveau;
    std::string texte_sortie;
    std::string texte_erreurs;
    bool sortie_fermee = false;
    bool flux_fermes = false;
    std::thread lecteur;
};
