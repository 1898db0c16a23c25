// La liaison par Asio : tout ce qui touche une socket tourne sur le fil de l'io_context ; le
// fil du jeu ne fait que poster des envois et attendre des messages rangés pour lui.
#include "reseau/liaison.h"

#include "reseau/plateforme_reseau.h"

#include <asio.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <future>
#include <list>
#include <mutex>
#include <random>
#include <thread>

namespace {

using horloge = std::chrono::steady_clock;
using tcp = asio::ip::tcp;

// L'io_context et son fil, partagés par l'hôte et ses liaisons, ou par la liaison de l'invité.
struct fil_reseau {
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> garde = asio::make_work_guard(io);
    std::thread fil;

    fil_reseau() : fil(fil_sans_signaux([this] { io.run(); })) {}
    fil_reseau(const fil_reseau&) = delete;
    fil_reseau& operator=(const fil_reseau&) = delete;
    ~fil_reseau() {
        garde.reset();
        io.stop();
        fil.join();
    }
};

// Relâché pour la dernière fois par un de ses propres gestionnaires, le fil ne peut se
// rejoindre ni détruire l'io_context qui l'exécute : un autre fil le fait, une fois le
// gestionnaire fini.
std::shared_ptr<fil_reseau> nouveau_fil() {
    return std::shared_ptr<fil_reseau>(new fil_reseau, [](fil_reseau* f) {
        if (f->fil.get_id() == std::this_thread::get_id()) {
            std::thread([f] { delete f; }).detach();
        } else {
            delete f;
        }
    });
}

std::string tirer_code() {
    std::random_device source;  // la source aléatoire du système, jamais le générateur du jeu
    std::string code;
    while (code.size() < CHIFFRES_DU_CODE) {
        const unsigned int tirage = source();
        // Rejeté au-dessus du dernier multiple de 10 : chaque chiffre a la même chance.
        if (tirage < 4294967290U) code += static_cast<char>('0' + tirage % 10);
    }
    return code;
}

// Comparé sans s'arrêter au premier chiffre faux.
bool meme_code(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned int difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace

struct liaison : std::enable_shared_from_this<liaison> {
    std::shared_ptr<fil_reseau> fil;
    tcp::socket socket;
    asio::steady_timer silence;  // rien reçu depuis trop longtemps ; chez l'hôte, d'abord le code attendu
    asio::steady_timer vie;      // le prochain signe de vie
    lecteur_de_messages lecteur;
    std::array<char, 4096> tampon{};
    // Ce qui reste à écrire, dans l'ordre : le fil du jeu y ajoute aussi, sous ce verrou.
    std::mutex ecriture;
    std::deque<std::string> a_ecrire;
    // Établie et ouverte : le fil du jeu peut écrire lui-même sur la socket quand rien n'attend.
    bool ecriture_directe = false;
    bool fermer_apres_ecriture = false;
    bool prevenue = false;  // un signal d'arrêt l'enverra sur cette socket

    // Chez l'hôte, avant l'accueil : la connexion attend que son code soit contrôlé.
    hote_reseau* hote = nullptr;
    // Chez l'hôte, après l'accueil : coupée, elle lui rend la place pour le retour de l'invité.
    hote_reseau* place_chez = nullptr;
    bool accueillie = false;
    bool code_donne = false;
    std::string code;

    // Ce que fait une coupure chez l'invité : vide tant que rien n'est demandé.
    std::string ligne_de_coupure;
    int statut_de_coupure = 0;
    std::string texte_d_arret;
    void (*avant_de_finir)() = nullptr;
    bool lecture_en_cours = false;  // sous verrou : le fil du jeu attend son joueur

    // Ce que le fil du jeu attend.
    std::mutex verrou;
    std::condition_variable signal;
    std::deque<message> recus;
    std::size_t octets_recus = 0;  // ce que pèsent les messages de recus
    bool coupee = false;

    liaison(std::shared_ptr<fil_reseau> f, cote recepteur)
        : fil(std::move(f)), socket(fil->io), silence(fil->io), vie(fil->io) {
        lecteur.recepteur = recepteur;
    }
};

struct hote_reseau {
    std::shared_ptr<fil_reseau> fil;
    std::vector<tcp::acceptor> ecoutes;
    std::string code = tirer_code();
    std::list<std::shared_ptr<liaison>> en_attente;  // dans l'ordre d'ouverture
    asio::steady_timer controle;
    horloge::time_point dernier_controle{};
    bool controle_prevu = false;
    bool invite_en_jeu = false;

    std::weak_ptr<liaison> en_jeu;

    std::mutex verrou;
    std::condition_variable signal;
    std::shared_ptr<liaison> accueillie;

    explicit hote_reseau(std::shared_ptr<fil_reseau> f) : fil(std::move(f)), controle(fil->io) {}
};

namespace {

void lire(const std::shared_ptr<liaison>& l);
void controler(hote_reseau& h);

// Une question suit l'écran qu'elle termine : sans Nagle, elle part aussitôt au lieu
// d'attendre l'accusé de réception de l'écran (jusqu'à 40 ms).
void sans_attente(tcp::socket& socket) {
    asio::error_code ignore;
    socket.set_option(tcp::no_delay(true), ignore);
}

// Sur le fil du réseau.
void rompre(liaison& l) {
    const std::shared_ptr<liaison> garde_en_vie = l.shared_from_this();
    // Fermée, sa socket ne doit plus recevoir l'arrêt d'un signal : son numéro peut resservir.
    if (l.prevenue) {
        l.prevenue = false;
        prevenir_aux_signaux(nullptr);
    }
    {
        // Avant la fermeture : le fil du jeu n'écrit plus sur un numéro qui peut resservir.
        const std::lock_guard<std::mutex> garde(l.ecriture);
        l.ecriture_directe = false;
    }
    asio::error_code ignore;
    l.socket.shutdown(tcp::socket::shutdown_both, ignore);
    l.socket.close(ignore);
    l.silence.cancel();
    l.vie.cancel();
    if (l.hote != nullptr) {
        l.hote->en_attente.remove_if([&](const auto& p) { return p.get() == &l; });
        l.hote = nullptr;
    }
    // L'invité parti, la place se libère aussitôt : il peut revenir pendant que le joueur
    // de l'hôte joue encore, sans se voir répondre que la partie est complète.
    if (l.place_chez != nullptr) {
        l.place_chez->invite_en_jeu = false;
        l.place_chez = nullptr;
    }
    {
        const std::lock_guard<std::mutex> garde(l.verrou);
        // Le joueur tape : il l'apprend sans finir sa ligne. Sinon le fil du jeu montre d'abord
        // ce qui était arrivé, puis le dit lui-même.
        if (!l.ligne_de_coupure.empty() && l.lecture_en_cours) {
            if (l.avant_de_finir != nullptr) l.avant_de_finir();
            std::fwrite(l.ligne_de_coupure.data(), 1, l.ligne_de_coupure.size(), stderr);
            std::fflush(stderr);
            std::_Exit(l.statut_de_coupure);
        }
        l.coupee = true;
    }
    l.signal.notify_all();
}

// Écrit le premier de la file, puis les suivants ; une seule écriture à la fois.
void ecrire_suivant(const std::shared_ptr<liaison>& l) {
    const std::string* premier = nullptr;
    {
        const std::lock_guard<std::mutex> garde(l->ecriture);
        premier = &l->a_ecrire.front();  // ajouter au bout d'une deque ne le déplace pas
    }
    asio::async_write(l->socket, asio::buffer(*premier), [l](const asio::error_code& erreur, std::size_t) {
        if (erreur) {
            rompre(*l);
            return;
        }
        bool encore = false;
        {
            const std::lock_guard<std::mutex> garde(l->ecriture);
            l->a_ecrire.pop_front();
            encore = !l->a_ecrire.empty();
        }
        if (encore) {
            ecrire_suivant(l);
        } else if (l->fermer_apres_ecriture) {
            rompre(*l);
        }
    });
}

void poster_ecriture(const std::shared_ptr<liaison>& l, std::string octets) {
    if (!l->socket.is_open()) return;
    bool seul = false;
    {
        const std::lock_guard<std::mutex> garde(l->ecriture);
        l->a_ecrire.push_back(std::move(octets));
        seul = l->a_ecrire.size() == 1;
    }
    if (seul) ecrire_suivant(l);
}

void repondre_et_fermer(const std::shared_ptr<liaison>& l, std::string octets) {
    l->fermer_apres_ecriture = true;
    poster_ecriture(l, std::move(octets));
}

void armer_silence(const std::shared_ptr<liaison>& l, std::chrono::seconds delai) {
    l->silence.expires_after(delai);
    l->silence.async_wait([l](const asio::error_code& erreur) {
        if (!erreur) rompre(*l);
    });
}

void armer_vie(const std::shared_ptr<liaison>& l) {
    l->vie.expires_after(std::chrono::seconds(SIGNE_DE_VIE_SECONDES));
    l->vie.async_wait([l](const asio::error_code& erreur) {
        if (erreur || !l->socket.is_open()) return;
        poster_ecriture(l, composer_message(sorte_message::signe_de_vie));
        armer_vie(l);
    });
}

// Une liaison établie : le silence se compte désormais, les signes de vie partent.
void etablir(const std::shared_ptr<liaison>& l) {
    l->accueillie = true;
    {
        const std::lock_guard<std::mutex> garde(l->ecriture);
        l->ecriture_directe = l->socket.is_open();
    }
    armer_silence(l, std::chrono::seconds(SILENCE_MAX_SECONDES));
    armer_vie(l);
}

void planifier_controle(hote_reseau& h) {
    if (h.controle_prevu) return;
    h.controle_prevu = true;
    // Un code par seconde au plus pour tout l'hôte : deviner prend des jours.
    h.controle.expires_at(h.dernier_controle + std::chrono::seconds(1));
    h.controle.async_wait([&h](const asio::error_code& erreur) {
        if (erreur) return;  // l'hôte se ferme
        h.controle_prevu = false;
        controler(h);
    });
}

// Le plus ancien code donné est contrôlé.
void controler(hote_reseau& h) {
    const auto donne = [](const std::shared_ptr<liaison>& l) { return l->code_donne; };
    auto premier = std::find_if(h.en_attente.begin(), h.en_attente.end(), donne);
    if (premier == h.en_attente.end()) return;
    const std::shared_ptr<liaison> l = *premier;
    h.en_attente.erase(premier);
    // Hors de la file, la connexion ne regarde plus l'hôte, qui peut finir avant elle.
    l->hote = nullptr;
    h.dernier_controle = horloge::now();
    if (h.invite_en_jeu) {
        repondre_et_fermer(l, composer_message(sorte_message::complet));
    } else if (!meme_code(l->code, h.code)) {
        repondre_et_fermer(l, composer_message(sorte_message::code_refuse));
    } else {
        h.invite_en_jeu = true;
        l->place_chez = &h;
        h.en_jeu = l;
        etablir(l);
        poster_ecriture(l, composer_message(sorte_message::accueil));
        {
            const std::lock_guard<std::mutex> garde(h.verrou);
            h.accueillie = l;
        }
        h.signal.notify_all();
    }
    if (std::any_of(h.en_attente.begin(), h.en_attente.end(), donne)) planifier_controle(h);
}

// Un message entier et vérifié ; faux s'il faut couper.
bool recu(const std::shared_ptr<liaison>& l, message& m) {
    // La réponse qui ferme est partie : rien de plus n'est écouté.
    if (l->fermer_apres_ecriture) return false;
    if (l->hote != nullptr) {
        // Une connexion donne un code, une fois, et rien d'autre avant sa réponse.
        if (l->code_donne || m.sorte != sorte_message::bonjour) return false;
        l->code_donne = true;
        if (static_cast<std::uint8_t>(m.corps[0]) != VERSION_PROTOCOLE) {
            l->hote->en_attente.remove_if([&](const auto& p) { return p == l; });
            l->hote = nullptr;
            repondre_et_fermer(l, composer_message(sorte_message::version, std::string(1, static_cast<char>(VERSION_PROTOCOLE))));
            return true;
        }
        l->code = m.corps.substr(1);
        planifier_controle(*l->hote);
        return true;
    }
    if (l->accueillie) armer_silence(l, std::chrono::seconds(SILENCE_MAX_SECONDES));
    if (m.sorte == sorte_message::signe_de_vie) return true;
    if (m.sorte == sorte_message::accueil && l->hote == nullptr) etablir(l);
    if (m.sorte == sorte_message::arret) l->ligne_de_coupure.clear();
    {
        const std::lock_guard<std::mutex> garde(l->verrou);
        // Le joueur tape : tout ce qui précédait l'arrêt est déjà montré, il n'attend pas
        // la fin de sa ligne pour apprendre que la partie est finie.
        if (m.sorte == sorte_message::arret && l->lecture_en_cours && !l->texte_d_arret.empty()) {
            if (l->avant_de_finir != nullptr) l->avant_de_finir();
            std::fwrite(l->texte_d_arret.data(), 1, l->texte_d_arret.size(), stdout);
            std::fflush(stdout);
            std::_Exit(0);
        }
        // Un pair qui envoie plus que le jeu ne lit (des réponses que personne n'a demandées,
        // des écrans pendant que l'invité attend son joueur) ne fait pas grandir la file.
        l->octets_recus += TAILLE_ENTETE + m.corps.size();
        if (l->octets_recus > FILE_MAX) return false;
        l->recus.push_back(std::move(m));
    }
    l->signal.notify_all();
    return true;
}

void lire(const std::shared_ptr<liaison>& l) {
    l->socket.async_read_some(asio::buffer(l->tampon), [l](const asio::error_code& erreur, std::size_t nombre) {
        if (erreur) {
            rompre(*l);
            return;
        }
        // Tout octet reçu, même en morceaux d'un message, dit que l'autre est là.
        if (l->accueillie) armer_silence(l, std::chrono::seconds(SILENCE_MAX_SECONDES));
        for (std::size_t fait = 0; fait < nombre;) {
            std::size_t pris = 0;
            const etat_lecture etat = lire_octets(l->lecteur, l->tampon.data() + fait, nombre - fait, pris);
            fait += pris;
            if (etat == etat_lecture::malforme || (etat == etat_lecture::entier && !recu(l, l->lecteur.courant))) {
                rompre(*l);
                return;
            }
        }
        if (l->socket.is_open()) lire(l);
    });
}

void accepter(hote_reseau& h, tcp::acceptor& ecoute) {
    ecoute.async_accept([&h, &ecoute](const asio::error_code& erreur, tcp::socket socket) {
        // Une connexion acceptée juste avant la fermeture : l'hôte se ferme, elle aussi.
        if (erreur == asio::error::operation_aborted || !ecoute.is_open()) return;
        if (!erreur) {
            auto l = std::make_shared<liaison>(h.fil, cote::hote);
            l->socket = std::move(socket);
            sans_attente(l->socket);
            if (h.invite_en_jeu) {
                repondre_et_fermer(l, composer_message(sorte_message::complet));
            } else if (h.en_attente.size() >= static_cast<std::size_t>(CONNEXIONS_SANS_CODE_MAX)) {
                rompre(*l);
            } else {
                l->hote = &h;
                h.en_attente.push_back(l);
                armer_silence(l, std::chrono::seconds(CODE_ATTENDU_SECONDES));
                lire(l);
            }
        }
        accepter(h, ecoute);
    });
}

// Ouvre une écoute sur toutes les adresses d'une famille ; faux et la raison sinon.
bool ecouter(hote_reseau& h, const tcp::endpoint& point, std::string& raison) {
    tcp::acceptor ecoute(h.fil->io);
    asio::error_code erreur;
    ecoute.open(point.protocol(), erreur);
    if (erreur) {
        raison = erreur.message();
        return false;
    }
    if (point.protocol() == tcp::v6()) ecoute.set_option(asio::ip::v6_only(true), erreur);
    preparer_ecoute(ecoute);
    ecoute.bind(point, erreur);
    if (!erreur) ecoute.listen(asio::socket_base::max_listen_connections, erreur);
    if (erreur) {
        raison = erreur.message();
        return false;
    }
    h.ecoutes.push_back(std::move(ecoute));
    return true;
}

}  // namespace

std::unique_ptr<hote_reseau, void (*)(hote_reseau*)> ouvrir_hote(int port, std::string& raison) {
    const auto detruire = [](hote_reseau* h) {
        // Les écoutes et les connexions sont fermées sur leur fil avant que le fil ne s'arrête.
        std::promise<void> fait;
        asio::post(h->fil->io, [h, &fait] {
            asio::error_code ignore;
            for (tcp::acceptor& ecoute : h->ecoutes) ecoute.close(ignore);
            h->controle.cancel();
            if (const std::shared_ptr<liaison> l = h->en_jeu.lock()) l->place_chez = nullptr;
            while (!h->en_attente.empty()) rompre(*h->en_attente.front());
            // Ce qui attendait déjà son tour sur le fil passe avant : rien ne trouvera l'hôte
            // détruit.
            asio::post(h->fil->io, [&fait] { fait.set_value(); });
        });
        fait.get_future().wait();
        const std::shared_ptr<fil_reseau> fil = h->fil;
        delete h;
    };
    std::unique_ptr<hote_reseau, void (*)(hote_reseau*)> h(new hote_reseau(nouveau_fil()), detruire);
    const auto numero = static_cast<asio::ip::port_type>(port);
    std::string raison_v6;
    const bool v4 = ecouter(*h, tcp::endpoint(tcp::v4(), numero), raison);
    // Le port 0 (celui des essais) : le même des deux côtés, celui que le système a donné.
    asio::error_code ignore;
    const auto numero_v6 = v4 && numero == 0 ? h->ecoutes.front().local_endpoint(ignore).port() : numero;
    const bool v6 = ecouter(*h, tcp::endpoint(tcp::v6(), numero_v6), raison_v6);
    // Une machine sans IPv6 (ou sans IPv4) héberge sur l'autre famille ; un port pris sur
    // l'une ou l'autre est pris : une autre partie l'occupe.
    const std::string pris = asio::error_code(asio::error::address_in_use).message();
    if (!v4 && !v6) return {nullptr, detruire};
    if (!v4 && raison == pris) return {nullptr, detruire};
    if (!v6 && raison_v6 == pris) {
        raison = raison_v6;
        return {nullptr, detruire};
    }
    raison.clear();
    asio::post(h->fil->io, [p = h.get()] {
        for (tcp::acceptor& ecoute : p->ecoutes) accepter(*p, ecoute);
    });
    return h;
}

const std::string& code_de_la_partie(const hote_reseau& h) { return h.code; }

int port_d_ecoute(const hote_reseau& h) {
    asio::error_code ignore;
    return h.ecoutes.front().local_endpoint(ignore).port();
}

std::shared_ptr<liaison> attendre_invite(hote_reseau& h) {
    std::unique_lock<std::mutex> garde(h.verrou);
    h.signal.wait(garde, [&] { return h.accueillie != nullptr; });
    std::shared_ptr<liaison> l;
    l.swap(h.accueillie);
    return l;
}

void liberer_la_place(hote_reseau& h) {
    std::promise<void> fait;
    asio::post(h.fil->io, [&] {
        h.invite_en_jeu = false;
        fait.set_value();
    });
    fait.get_future().wait();
}

tentative joindre(const std::string& hote, int port, const std::string& code) {
    tentative t;
    auto l = std::make_shared<liaison>(nouveau_fil(), cote::invite);
    std::promise<asio::error_code> connectee;
    auto resolveur = std::make_shared<tcp::resolver>(l->fil->io);
    asio::post(l->fil->io, [&, resolveur] {
        // Injoignable en JOINDRE_SECONDES : la connexion en cours est abandonnée.
        l->silence.expires_after(std::chrono::seconds(JOINDRE_SECONDES));
        l->silence.async_wait([l, resolveur](const asio::error_code& erreur) {
            if (erreur) return;
            resolveur->cancel();
            asio::error_code ignore;
            l->socket.close(ignore);
        });
        resolveur->async_resolve(hote, std::to_string(port), [&, resolveur](const asio::error_code& erreur,
                                                                             const tcp::resolver::results_type& points) {
            if (erreur) {
                l->silence.cancel();
                connectee.set_value(erreur == asio::error::operation_aborted ? asio::error::timed_out : erreur);
                return;
            }
            asio::async_connect(l->socket, points, [&](const asio::error_code& e, const tcp::endpoint&) {
                const bool delai = l->silence.expiry() <= horloge::now();
                l->silence.cancel();
                connectee.set_value(e && delai ? asio::error::timed_out : e);
            });
        });
    });
    const asio::error_code erreur = connectee.get_future().get();
    if (erreur) {
        t.raison = erreur.message();
        return t;
    }
    asio::post(l->fil->io, [l, code] {
        sans_attente(l->socket);
        armer_silence(l, std::chrono::seconds(SILENCE_MAX_SECONDES));
        poster_ecriture(l, message_bonjour(VERSION_PROTOCOLE, code));
        lire(l);
    });
    message reponse;
    if (!recevoir(*l, reponse)) {
        t.resultat = jonction::coupee;
        return t;
    }
    switch (reponse.sorte) {
        case sorte_message::accueil:
            t.resultat = jonction::acceptee;
            t.lien = l;
            return t;
        case sorte_message::code_refuse:
            t.resultat = jonction::code_refuse;
            break;
        case sorte_message::complet:
            t.resultat = jonction::complet;
            break;
        case sorte_message::version:
            t.resultat = jonction::version;
            t.raison = std::to_string(static_cast<unsigned char>(reponse.corps[0]));
            break;
        default:
            t.resultat = jonction::coupee;
            break;
    }
    couper(*l);
    return t;
}

// Quand rien n'attend d'être écrit, le fil du jeu écrit lui-même ce que la socket prend sans
// attendre : une question part sans réveiller le fil du réseau. Le reste prend la file.
void envoyer(liaison& l, std::string octets) {
    std::unique_lock<std::mutex> garde(l.ecriture);
    if (l.ecriture_directe && l.a_ecrire.empty()) {
        const std::size_t fait = ecrire_sans_attendre(l.socket, octets.data(), octets.size());
        if (fait == octets.size()) return;
        octets.erase(0, fait);
    }
    l.a_ecrire.push_back(std::move(octets));
    // Une écriture en cours prendra celle-ci à son tour.
    if (l.a_ecrire.size() > 1) return;
    garde.unlock();
    asio::post(l.fil->io, [p = l.shared_from_this()] {
        if (p->socket.is_open()) ecrire_suivant(p);
    });
}

void envoyer_et_fermer(liaison& l, std::string octets) {
    asio::post(l.fil->io, [p = l.shared_from_this(), octets = std::move(octets)]() mutable {
        repondre_et_fermer(p, std::move(octets));
    });
    {
        // Un autre côté qui ne lit plus ne retient pas la fin du processus.
        std::unique_lock<std::mutex> garde(l.verrou);
        l.signal.wait_for(garde, std::chrono::seconds(SIGNE_DE_VIE_SECONDES), [&] { return l.coupee; });
    }
    couper(l);
}

bool recevoir(liaison& l, message& m) {
    std::unique_lock<std::mutex> garde(l.verrou);
    l.signal.wait(garde, [&] { return !l.recus.empty() || l.coupee; });
    if (l.recus.empty()) return false;
    m = std::move(l.recus.front());
    l.recus.pop_front();
    l.octets_recus -= TAILLE_ENTETE + m.corps.size();
    return true;
}

bool lecture_en_cours(liaison& l, bool en_cours) {
    const std::lock_guard<std::mutex> garde(l.verrou);
    l.lecture_en_cours = en_cours && !l.coupee;
    return !l.coupee;
}

void finir_a_la_coupure(liaison& l, std::string ligne, int statut, std::string texte_d_arret,
                        void (*avant_de_finir)()) {
    std::promise<void> fait;
    asio::post(l.fil->io, [&] {
        l.ligne_de_coupure = std::move(ligne);
        l.statut_de_coupure = statut;
        l.texte_d_arret = std::move(texte_d_arret);
        l.avant_de_finir = avant_de_finir;
        fait.set_value();
    });
    fait.get_future().wait();
}

bool est_coupee(liaison& l) {
    const std::lock_guard<std::mutex> garde(l.verrou);
    return l.coupee;
}

void prevenir_a_l_arret(liaison& l) {
    std::promise<void> fait;
    asio::post(l.fil->io, [&] {
        if (l.socket.is_open()) {
            l.prevenue = true;
            prevenir_aux_signaux(&l.socket);
        }
        fait.set_value();
    });
    fait.get_future().wait();
}

void couper(liaison& l) {
    std::promise<void> fait;
    asio::post(l.fil->io, [&] {
        rompre(l);
        // Ses gestionnaires annulés passent avant : aucun ne la retient plus, et son fil finit
        // sur celui du jeu, pas sur un fil détaché que la fin du processus prendrait de vitesse.
        asio::post(l.fil->io, [&fait] { fait.set_value(); });
    });
    fait.get_future().wait();
}

std::string nom_de_la_machine() {
    asio::error_code erreur;
    std::string nom = asio::ip::host_name(erreur);
    return erreur ? std::string("localhost") : nom;
}
