// Un tampon de flux de sortie qui remet ses octets à la plateforme par blocs : quand il est
// plein, et à chaque vidage (le jeu vide sa sortie avant chaque lecture, pause ou touche).
// Les plateformes qui n'écrivent pas par un descripteur (la console Windows, la page web)
// n'ont qu'à dire où va un bloc.
#pragma once

#include <streambuf>

class tampon_de_sortie : public std::streambuf {
public:
    tampon_de_sortie() { setp(octets_, octets_ + TAILLE_BLOC); }

protected:
    static constexpr int TAILLE_BLOC = 4096;

    // Reçoit les octets en attente, au plus TAILLE_BLOC.
    virtual void envoyer(const char* octets, int longueur) = 0;

    void vider() {
        const int longueur = static_cast<int>(pptr() - pbase());
        if (longueur > 0) envoyer(pbase(), longueur);
        setp(octets_, octets_ + TAILLE_BLOC);
    }

    int_type overflow(int_type car) override {
        vider();
        if (!traits_type::eq_int_type(car, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(car);
            pbump(1);
        }
        return traits_type::not_eof(car);
    }

    int sync() override {
        vider();
        return 0;
    }

private:
    char octets_[TAILLE_BLOC];
};
