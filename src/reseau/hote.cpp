// La console du joueur 2 vue de l'hôte : des textes qui partent en messages, des questions
// numérotées dont la réponse est vérifiée, et un invité qui peut partir puis revenir.
#include "reseau/hote.h"

#include "commun/textes.h"

#include <ostream>

tampon_vers_l_invite::int_type tampon_vers_l_invite::overflow(int_type car) {
    if (!traits_type::eq_int_type(car, traits_type::eof())) texte += traits_type::to_char_type(car);
    return traits_type::not_eof(car);
}

std::streamsize tampon_vers_l_invite::xsputn(const char* octets, std::streamsize nombre) {
    texte.append(octets, static_cast<std::size_t>(nombre));
    return nombre;
}

int tampon_vers_l_invite::sync() {
    if (vider) vider();
    return 0;
}

invite_distant::invite_distant(hote_reseau& h, console& locale)
    : hote(h), ici(locale), joueur2{rien_a_lire, sortie, locale.erreurs} {
    joueur2.distante = this;
    tampon.vider = [this] { envoyer_tout(); };
}

namespace {

bool suite_utf8(char octet) { return (static_cast<unsigned char>(octet) & 0xC0) == 0x80; }

// Le début du caractère UTF-8 où tombe la position, pour ne jamais en couper un en deux.
std::size_t debut_de_caractere(std::string_view texte, std::size_t position) {
    for (int recul = 0; recul < 3 && position > 0 && position < texte.size() && suite_utf8(texte[position]); ++recul) {
        --position;
    }
    return position;
}

// Un écran plus grand qu'un message part en plusieurs, coupés entre deux caractères.
void ajouter_ecrit(std::string& messages, std::string_view texte) {
    for (std::size_t debut = 0; debut < texte.size();) {
        std::size_t fin = debut + ECRAN_MAX;
        if (fin < texte.size()) fin = debut_de_caractere(texte, fin);
        messages += composer_message(sorte_message::ecrire, texte.substr(debut, fin - debut));
        debut = fin;
    }
}

}  // namespace

void invite_distant::envoyer_texte() {
    if (tampon.texte.empty()) return;
    depuis_effacement += tampon.texte;
    // Au-delà de la borne, ce qui est gardé pour un retour est la fin de l'écran.
    if (depuis_effacement.size() > ECRAN_MAX) {
        const std::size_t trop = depuis_effacement.size() - ECRAN_MAX;
        std::size_t debut = trop;
        while (debut < depuis_effacement.size() && debut - trop < 3 && suite_utf8(depuis_effacement[debut])) ++debut;
        depuis_effacement.erase(0, debut);
    }
    ajouter_ecrit(a_envoyer, tampon.texte);
    tampon.texte.clear();
}

// Les messages en attente partent d'un bloc : un écran, son effacement et sa question font
// un seul envoi, et un seul réveil de chaque côté.
void invite_distant::envoyer_tout() {
    envoyer_texte();
    if (!a_envoyer.empty() && lien != nullptr && !est_coupee(*lien)) envoyer(*lien, std::move(a_envoyer));
    a_envoyer.clear();
}

void invite_distant::effacer() {
    envoyer_texte();
    depuis_effacement.clear();
    a_envoyer += composer_message(sorte_message::effacer);
}

void invite_distant::accueillir() {
    ecrire(ici, textes::ATTENTE_DU_SECOND_JOUEUR);
    const std::string port = ":" + std::to_string(port_d_ecoute(hote));
    std::vector<std::string> adresses = adresses_de_la_machine();
    if (adresses.empty()) adresses.push_back(nom_de_la_machine());
    for (const std::string& adresse : adresses) ecrire(ici, textes::COMMANDE_POUR_REJOINDRE, adresse + port);
    ecrire(ici, textes::PUIS_LE_CODE, code_de_la_partie(hote));
    ici.sortie.flush();
    lien = attendre_invite(hote);
    prevenir_a_l_arret(*lien);
}

bool invite_distant::garder(std::string_view nom) {
    if (!perdu && !est_coupee(*lien)) {
        pseudo = std::string(nom);
        return true;
    }
    // Parti avant son pseudonyme : un autre prend sa place, l'écran de l'hôte inchangé.
    perdu = false;
    tampon.texte.clear();
    a_envoyer.clear();
    depuis_effacement.clear();
    lien = attendre_invite(hote);
    prevenir_a_l_arret(*lien);
    return false;
}

void invite_distant::attendre_son_retour() {
    ecrire(ici, textes::LIAISON_COUPEE, pseudo);
    ici.sortie.flush();
    lien = attendre_invite(hote);
    prevenir_a_l_arret(*lien);
    // Ce que montrait son écran, puis la question à laquelle il n'a pas répondu.
    a_envoyer = composer_message(sorte_message::effacer);
    ajouter_ecrit(a_envoyer, depuis_effacement);
}

invite_distant::reponse_recue invite_distant::demander(operation op) {
    ++numero;
    for (;;) {
        envoyer_texte();
        a_envoyer += message_question(numero, op);
        envoyer_tout();
        // Ce qui est arrivé avant une coupure se lit d'abord : un arrêt n'est pas une coupure.
        for (message m; recevoir(*lien, m);) {
            if (m.sorte == sorte_message::arret) {
                couper(*lien);
                throw arret_de_l_invite{};
            }
            if (m.sorte != sorte_message::reponse) continue;
            const reponse_lue r = lire_reponse(m.corps);
            // La réponse d'une question d'avant une coupure : plus personne ne l'attend.
            if (r.numero != numero) continue;
            if (reponse_admise(op, r)) return {r.resultat, std::string(r.valeur)};
            couper(*lien);
        }
        if (pseudo.empty()) {
            perdu = true;
            return {issue::fin, {}};
        }
        attendre_son_retour();
    }
}

void invite_distant::pause() { demander(operation::pause); }

void invite_distant::touche() { demander(operation::touche); }

lecture invite_distant::entier(int& variable) {
    const reponse_recue r = demander(operation::entier);
    if (r.resultat == issue::fin) return lecture::fin;
    if (r.resultat == issue::sans_valeur) return lecture::sans_valeur;
    std::int32_t valeur = 0;
    valeur_entiere(r.valeur, valeur);
    variable = valeur;
    return lecture::valeur;
}

lecture invite_distant::mot(char (&tampon_du_mot)[TAILLE_PSEUDO]) {
    const reponse_recue r = demander(operation::mot);
    if (r.resultat == issue::fin) return lecture::fin;
    // Venu de l'autre côté, il sera montré ici : ses octets qu'un terminal prendrait pour
    // des commandes deviennent « ? », puis il passe dans l'encodage d'ici (jamais plus long).
    const std::string montrable = depuis_utf8(ici, texte_montrable(r.valeur));
    montrable.copy(tampon_du_mot, TAILLE_PSEUDO - 1);
    tampon_du_mot[montrable.size()] = '\0';
    return lecture::valeur;
}

void invite_distant::arreter() {
    envoyer_texte();
    a_envoyer += composer_message(sorte_message::arret);
    if (lien != nullptr && !est_coupee(*lien)) envoyer_et_fermer(*lien, std::move(a_envoyer));
    a_envoyer.clear();
}
