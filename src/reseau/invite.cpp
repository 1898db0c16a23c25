// L'invité : un code par connexion, puis une boucle qui exécute les demandes de l'hôte.
#include "reseau/invite.h"

#include "commun/textes.h"
#include "reseau/liaison.h"

#include <chrono>
#include <cstring>
#include <ostream>
#include <thread>

namespace {

// The code stays text and is not converted to a number, so leading zeros count. A wrong length or
// a single non-digit is refused here, before a connection is spent on it.
bool est_un_code(const char* mot) {
    if (std::strlen(mot) != CHIFFRES_DU_CODE) return false;
    for (const char* p = mot; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
    }
    return true;
}

void dire_erreur(console& c, std::string_view modele, std::string_view mot = {}) {
    c.erreurs << composer(c, modele, mot) << '\n';
    c.erreurs.flush();
}

// Écrit un texte venu de l'hôte : seul ce qu'un terminal montre sans s'en trouver commandé
// passe, dans l'encodage de cette console.
void ecrire_texte_de_l_hote(console& c, std::string_view texte) {
    c.sortie << depuis_utf8(c, texte_montrable(texte));
}

// The end of input leaves the switch and shares the last return, so a value without a case would
// also be reported as the end.
issue issue_de(lecture lu) {
    switch (lu) {
        case lecture::valeur:
            return issue::valeur;
        case lecture::sans_valeur:
            return issue::sans_valeur;
        case lecture::fin:
            break;
    }
    return issue::fin;
}

// Fait ce que demande une question et rend la réponse à envoyer.
std::string repondre(console& c, const question_lue& q) {
    // Each branch answers with the question's own number, because the host skips a reply whose
    // number is not that of its current question.
    switch (q.op) {
        case operation::pause:
            pause_console(c);
            return message_reponse(q.numero, issue::valeur, "");
        case operation::touche:
            attendre_touche(c);
            return message_reponse(q.numero, issue::valeur, "");
        case operation::entier: {
            // Starts at 0 so that the reply carries a defined integer even when nothing was read;
            // the host looks at it only when the issue is valeur.
            int valeur = 0;
            const lecture lu = lire_entier(c, valeur);
            return message_reponse_entier(q.numero, issue_de(lu), valeur);
        }
        case operation::mot:
            break;
    }
    // Zero-filled, so vers_utf8 gets a terminated string even if the reading stores nothing.
    char mot[TAILLE_PSEUDO] = {};
    const lecture lu = lire_mot(c, mot);
    // Sur la liaison, le pseudonyme est en UTF-8.
    return message_reponse(q.numero, issue_de(lu), vers_utf8(c, mot));
}

// Sert l'hôte jusqu'à l'arrêt (0) ou la coupure (1).
int servir(console& c, liaison& l, void (*remettre_terminal)()) {
    // Set up before the loop: while repondre waits at the keyboard, this thread is not in recevoir
    // and cannot notice a break itself.
    finir_a_la_coupure(l, composer(c, textes::HOTE_COUPE) + "\n", 1, composer(c, textes::PARTIE_STOPPEE),
                       remettre_terminal);
    prevenir_a_l_arret(l);
    // Messages are handled one at a time in order of arrival, so the screen is up to date before a
    // question blocks the loop.
    for (message m; recevoir(l, m);) {
        switch (m.sorte) {
            case sorte_message::ecrire:
                ecrire_texte_de_l_hote(c, m.corps);
                break;
            case sorte_message::effacer:
                effacer_ecran(c);
                break;
            case sorte_message::question:
                // The reading is marked as in progress until its reply has been sent. This break
                // leaves only the switch, and the loop goes on to recevoir.
                if (!lecture_en_cours(l, true)) break;  // coupée : recevoir le dira
                envoyer(l, repondre(c, lire_question(m.corps)));
                lecture_en_cours(l, false);
                break;
            case sorte_message::arret:
                ecrire(c, textes::PARTIE_STOPPEE);
                c.sortie.flush();
                couper(l);
                return 0;
            default:
                break;
        }
    }
    dire_erreur(c, textes::HOTE_COUPE);
    return 1;
}

// An IPv6 address has colons of its own, so brackets set the port apart: "::1" and 7700 give
// "[::1]:7700", while "localhost" gives "localhost:7700".
std::string hote_et_port(const std::string& hote, int port) {
    const std::string nom = hote.find(':') != std::string::npos ? "[" + hote + "]" : hote;
    return nom + ":" + std::to_string(port);
}

}  // namespace

int jouer_invite(console& c, const std::string& hote, int port, void (*remettre_terminal)()) {
    for (;;) {
        ecrire(c, textes::CODE_DE_LA_PARTIE);
        char code[TAILLE_PSEUDO] = {};
        if (lire_mot(c, code) == lecture::fin) {
            ecrire(c, textes::PARTIE_STOPPEE);
            c.sortie.flush();
            return 0;
        }
        if (!est_un_code(code)) {
            ecrire(c, textes::CODE_REFUSE);
            continue;
        }
        // Une connexion fermée sans réponse : l'hôte, assailli, n'a pas contrôlé le code à
        // temps ; le même code est redonné sur une connexion neuve.
        const auto debut = std::chrono::steady_clock::now();
        tentative t = joindre(hote, port, code);
        // Only coupee is retried. The deadline is checked between attempts, so one begun just
        // before it still runs to its end.
        while (t.resultat == jonction::coupee &&
               std::chrono::steady_clock::now() - debut < std::chrono::seconds(3 * JOINDRE_SECONDES)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            t = joindre(hote, port, code);
        }
        switch (t.resultat) {
            case jonction::acceptee:
                // t owns the connection and outlives this call, which only borrows it.
                return servir(c, *t.lien, remettre_terminal);
            // The only outcome that returns to the code prompt; the others end the function.
            case jonction::code_refuse:
                ecrire(c, textes::CODE_REFUSE);
                break;
            case jonction::complet:
                dire_erreur(c, textes::PARTIE_COMPLETE);
                return 1;
            case jonction::version:
                dire_erreur(c, textes::AUTRE_VERSION, t.raison);
                return 1;
            case jonction::injoignable:
                dire_erreur(c, textes::HOTE_INJOIGNABLE, hote_et_port(hote, port) + " : " + t.raison);
                return 1;
            case jonction::coupee:
                dire_erreur(c, textes::HOTE_COUPE);
                return 1;
        }
    }
}
