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
    tampon.vider = [this] { envoyer_texte(); };
}

namespace {

// Un écran plus grand qu'un message part en plusieurs.
void envoyer_ecrit(liaison& l, std::string_view texte) {
    for (std::size_t debut = 0; debut < texte.size(); debut += ECRAN_MAX) {
        envoyer(l, composer_message(sorte_message::ecrire, texte.substr(debut, ECRAN_MAX)));
    }
}

}  // namespace

void invite_distant::envoyer_texte() {
    if (tampon.texte.empty()) return;
    depuis_effacement += tampon.texte;
    // Au-delà de la borne, ce qui est gardé pour un retour est la fin de l'écran.
    if (depuis_effacement.size() > ECRAN_MAX) depuis_effacement.erase(0, depuis_effacement.size() - ECRAN_MAX);
    if (lien != nullptr && !est_coupee(*lien)) envoyer_ecrit(*lien, tampon.texte);
    tampon.texte.clear();
}

void invite_distant::effacer() {
    envoyer_texte();
    depuis_effacement.clear();
    if (lien != nullptr && !est_coupee(*lien)) envoyer(*lien, composer_message(sorte_message::effacer));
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
}

bool invite_distant::garder(std::string_view nom) {
    if (!perdu && !est_coupee(*lien)) {
        pseudo = std::string(nom);
        return true;
    }
    // Parti avant son pseudonyme : un autre prend sa place, l'écran de l'hôte inchangé.
    perdu = false;
    tampon.texte.clear();
    depuis_effacement.clear();
    lien = attendre_invite(hote);
    return false;
}

// Le pseudonyme du joueur d'en face, montré ici comme tout texte venu de l'autre côté.
void invite_distant::attendre_son_retour() {
    ecrire(ici, textes::LIAISON_COUPEE, texte_montrable(pseudo));
    ici.sortie.flush();
    lien = attendre_invite(hote);
    // Ce que montrait son écran, puis la question à laquelle il n'a pas répondu.
    envoyer(*lien, composer_message(sorte_message::effacer));
    envoyer_ecrit(*lien, depuis_effacement);
}

invite_distant::reponse_recue invite_distant::demander(operation op) {
    envoyer_texte();
    ++numero;
    for (;;) {
        if (est_coupee(*lien)) {
            if (pseudo.empty()) {
                perdu = true;
                return {issue::fin, {}};
            }
            attendre_son_retour();
        }
        envoyer(*lien, message_question(numero, op));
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
            break;
        }
        couper(*lien);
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
    // des commandes deviennent « ? » (autant d'octets, la borne tient).
    const std::string montrable = texte_montrable(r.valeur);
    montrable.copy(tampon_du_mot, TAILLE_PSEUDO - 1);
    tampon_du_mot[montrable.size()] = '\0';
    return lecture::valeur;
}

void invite_distant::arreter() {
    envoyer_texte();
    if (lien != nullptr && !est_coupee(*lien)) envoyer_et_fermer(*lien, composer_message(sorte_message::arret));
}
