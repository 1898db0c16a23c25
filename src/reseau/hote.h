// L'hôte du jeu à deux machines : la console du joueur 2 quand il est assis devant l'autre
// machine. Le pilote lui parle comme à toute console ; elle en fait des messages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "console/console.h"
#include "reseau/liaison.h"

// Le second joueur a arrêté la partie (un signal chez lui) : levée par une opération de sa
// console, la partie s'arrête comme à la fin de l'entrée.
struct arret_de_l_invite {};

// Ce que le pilote écrit s'accumule ici ; une opération, ou un vidage, l'envoie d'un bloc.
struct tampon_vers_l_invite final : std::streambuf {
    std::string texte;
    std::function<void()> vider;

protected:
    int_type overflow(int_type car) override;
    std::streamsize xsputn(const char* octets, std::streamsize nombre) override;
    int sync() override;
};

struct invite_distant final : console_distante {
    // h : le port ouvert ; locale : la console du joueur 1, où l'hôte dit comment le rejoindre
    // et quand la liaison se coupe.
    invite_distant(hote_reseau& h, console& locale);
    invite_distant(const invite_distant&) = delete;
    invite_distant& operator=(const invite_distant&) = delete;
    ~invite_distant() = default;

    // La console à donner au pilote pour le joueur 2.
    console& console_du_joueur() { return joueur2; }

    void effacer() override;
    void pause() override;
    void touche() override;
    lecture entier(int& variable) override;
    lecture mot(char (&tampon)[TAILLE_PSEUDO]) override;
    void accueillir() override;
    bool garder(std::string_view nom) override;
    void arreter() override;

private:
    struct reponse_recue {
        issue resultat;
        std::string valeur;
    };
    reponse_recue demander(operation op);
    void envoyer_texte();
    void attendre_son_retour();

    hote_reseau& hote;
    console& ici;
    tampon_vers_l_invite tampon;
    std::ostream sortie{&tampon};
    std::istringstream rien_a_lire;
    console joueur2;
    std::shared_ptr<liaison> lien;
    // Ce que l'invité a reçu depuis son dernier effacement : un invité qui revient le retrouve.
    std::string depuis_effacement;
    std::uint32_t numero = 0;
    std::string pseudo;   // connu une fois l'accueil fini : dès lors, une coupure attend son retour
    bool perdu = false;   // pendant l'accueil, la liaison s'est coupée
};
