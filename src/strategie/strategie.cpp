// Le PC fort pèse deux croyances sur la flotte du joueur : des navires droits posés comme le PC
// pose les siens (chaque navire tiré au hasard, recommencé tant qu'ils se chevauchent ou
// sortent : tous les placements valides sont également probables), ou neuf cases quelconques.
// Chacune est pesée par la probabilité qu'elle donnait à ce qu'il a vu ; une case vaut ce
// qu'un coup au but y rapprocherait de la victoire, selon les deux croyances ainsi pesées.
#include "strategie/strategie.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

using masque = std::uint64_t;

constexpr int LONGUEUR_T = 2;
constexpr int LONGUEUR_C = 3;
constexpr int LONGUEUR_P = 4;

constexpr int nombre_de_positions(int longueur) { return 2 * COTE * (COTE - longueur + 1); }

// Chaque position droite d'un navire, en masque de cases (bit i : case i), horizontales d'abord.
template <int LONGUEUR>
constexpr std::array<masque, nombre_de_positions(LONGUEUR)> positions() {
    std::array<masque, nombre_de_positions(LONGUEUR)> p = {};
    int n = 0;
    for (int l = 0; l < COTE; ++l) {
        for (int k = 0; k + LONGUEUR <= COTE; ++k) {
            masque m = 0;
            for (int i = 0; i < LONGUEUR; ++i) m |= masque{1} << (l * COTE + k + i);
            p[static_cast<std::size_t>(n++)] = m;
        }
    }
    for (int l = 0; l + LONGUEUR <= COTE; ++l) {
        for (int k = 0; k < COTE; ++k) {
            masque m = 0;
            for (int i = 0; i < LONGUEUR; ++i) m |= masque{1} << ((l + i) * COTE + k);
            p[static_cast<std::size_t>(n++)] = m;
        }
    }
    return p;
}

constexpr auto POSITIONS_T = positions<LONGUEUR_T>();
constexpr auto POSITIONS_C = positions<LONGUEUR_C>();
constexpr auto POSITIONS_P = positions<LONGUEUR_P>();

int compter(masque m) {
    m = m - ((m >> 1) & 0x5555555555555555ULL);
    m = (m & 0x3333333333333333ULL) + ((m >> 2) & 0x3333333333333333ULL);
    m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((m * 0x0101010101010101ULL) >> 56);
}

bool contient(masque m, int i) { return ((m >> i) & 1U) != 0; }

// Ce que le PC a vu, en masques.
struct observations {
    masque rates = 0;
    masque touches = 0;
    masque connus_t = 0;  // touchés dont le score a désigné le Torpilleur
    masque connus_c = 0;
    masque connus_p = 0;
    // Combien de cases touchées sont à chaque navire, quand le score le dit sans contradiction.
    bool comptes_connus = false;
    int touches_t = 0;
    int touches_c = 0;
    int touches_p = 0;
};

// Le score dit combien de cases de chaque navire ont été touchées : le Porte-avions ne rapporte
// qu'une fois et en premier au-delà de 99 (le Torpilleur et le Croiseur ensemble n'en donnent
// que 32) ; le reste se lit en chiffres. Une sauvegarde d'un PC qui retirait au même endroit,
// ou un score retouché, contredit le compte : le PC n'en tire alors rien.
void lire_les_comptes(observations& o, int score) {
    const int touches = compter(o.touches);
    const bool porte_avions = score >= 100;
    const int reste = porte_avions ? score - 100 : score;
    if (reste < 0 || reste > 10 * 3 + 2) return;
    const int t = reste % 10;
    const int c = reste / 10;
    const int p = touches - t - c;
    if (t > LONGUEUR_T || (porte_avions ? (p < 1 || p > LONGUEUR_P) : p != 0)) return;
    if (compter(o.connus_t) > t || compter(o.connus_c) > c || compter(o.connus_p) > p) return;
    o.comptes_connus = true;
    o.touches_t = t;
    o.touches_c = c;
    o.touches_p = p;
}

observations observer(const grille& tirs, const navires_reconnus& reconnus, int score) {
    observations o;
    for (int i = 0; i < CASES; ++i) {
        const masque bit = masque{1} << i;
        if (tirs[static_cast<std::size_t>(i)] == RATE) o.rates |= bit;
        if (tirs[static_cast<std::size_t>(i)] != TOUCHE) continue;
        o.touches |= bit;
        switch (reconnus[static_cast<std::size_t>(i)]) {
            case 'T': o.connus_t |= bit; break;
            case 'C': o.connus_c |= bit; break;
            case 'P': o.connus_p |= bit; break;
            default: break;
        }
    }
    lire_les_comptes(o, score);
    return o;
}

// Les points d'un coup au but, comme la partie les compte.
long long gain(char lettre, long long score) {
    switch (lettre) {
        case 'T': return 1;
        case 'C': return 10;
        default: return score <= 99 ? 100 : 0;
    }
}

constexpr int INATTEIGNABLE = 1000;

// Le moins de coups au but qui mènent le score au-delà de la victoire (Porte-avions d'abord).
int coups_restants(long long score) {
    int mieux = INATTEIGNABLE;
    for (int q = 0; q <= 1; ++q) {
        for (int b = 0; b <= LONGUEUR_C; ++b) {
            for (int a = 0; a <= LONGUEUR_T; ++a) {
                const long long fin = score + a + 10LL * b + (q == 1 && score <= 99 ? 100 : 0);
                if (fin > 110) mieux = std::min(mieux, a + b + q);
            }
        }
    }
    return mieux;
}

// Ce qu'un coup au but sur ce navire rapproche de la victoire : rien une fois gagné, rien pour
// le Porte-avions une fois qu'il ne rapporte plus.
int utilite(char lettre, int score) {
    const int avant = coups_restants(score);
    if (avant == INATTEIGNABLE) return 0;
    return std::max(0, avant - coups_restants(score + gain(lettre, score)));
}

// Une position est possible pour un navire si elle évite l'eau vue et les cases des autres
// navires, tient les cases qu'on lui sait, et, quand le score le dit, autant de cases touchées.
bool possible(masque m, const observations& o, masque siennes, masque autres, int touchees) {
    if ((m & o.rates) != 0 || (m & autres) != 0 || (m & siennes) != siennes) return false;
    return !o.comptes_connus || compter(m & o.touches) == touchees;
}

template <std::size_t N>
int filtrer(const std::array<masque, N>& toutes, const observations& o, masque siennes, masque autres, int touchees,
            std::array<masque, N>& gardees) {
    int n = 0;
    for (masque m : toutes) {
        if (possible(m, o, siennes, autres, touchees)) gardees[static_cast<std::size_t>(n++)] = m;
    }
    return n;
}

// Les flottes droites compatibles : combien en tout, et par position de chaque navire.
struct denombrement {
    std::uint64_t flottes = 0;
    std::array<masque, POSITIONS_T.size()> t = {};
    std::array<masque, POSITIONS_C.size()> c = {};
    std::array<masque, POSITIONS_P.size()> p = {};
    std::array<std::uint64_t, POSITIONS_T.size()> par_t = {};
    std::array<std::uint64_t, POSITIONS_C.size()> par_c = {};
    std::array<std::uint64_t, POSITIONS_P.size()> par_p = {};
    int nt = 0;
    int nc = 0;
    int np = 0;
};

// Un ensemble de positions d'un navire (au plus 112), bit k : la position k de sa liste.
struct ensemble {
    masque mots[2] = {0, 0};
};

void ajouter(ensemble& e, std::size_t k) { e.mots[k / 64] |= masque{1} << (k % 64); }

int en_commun(const ensemble& a, const ensemble& b) {
    return compter(a.mots[0] & b.mots[0]) + compter(a.mots[1] & b.mots[1]);
}

// Quand le score dit combien de cases touchées revient à chaque navire, chaque position gardée
// respecte déjà tout ce qui a été vu : une flotte n'est plus qu'un triplet sans chevauchement.
// On compte alors par paires, les troisièmes navires possibles en une intersection d'ensembles.
void denombrer_par_paires(denombrement& d) {
    const auto nt = static_cast<std::size_t>(d.nt);
    const auto nc = static_cast<std::size_t>(d.nc);
    const auto np = static_cast<std::size_t>(d.np);
    std::array<ensemble, POSITIONS_T.size()> p_libres_de_t = {};
    std::array<ensemble, POSITIONS_C.size()> p_libres_de_c = {};
    std::array<ensemble, POSITIONS_C.size()> t_libres_de_c = {};
    std::array<ensemble, POSITIONS_P.size()> t_libres_de_p = {};
    for (std::size_t k = 0; k < np && k < d.p.size(); ++k) {
        for (std::size_t i = 0; i < nt && i < d.t.size(); ++i) {
            if ((d.p[k] & d.t[i]) != 0) continue;
            ajouter(p_libres_de_t[i], k);
            ajouter(t_libres_de_p[k], i);
        }
        for (std::size_t j = 0; j < nc && j < d.c.size(); ++j) {
            if ((d.p[k] & d.c[j]) == 0) ajouter(p_libres_de_c[j], k);
        }
    }
    for (std::size_t j = 0; j < nc && j < d.c.size(); ++j) {
        for (std::size_t i = 0; i < nt && i < d.t.size(); ++i) {
            if ((d.c[j] & d.t[i]) != 0) continue;
            ajouter(t_libres_de_c[j], i);
            const auto n = static_cast<std::uint64_t>(en_commun(p_libres_de_t[i], p_libres_de_c[j]));
            d.par_t[i] += n;
            d.par_c[j] += n;
            d.flottes += n;
        }
    }
    for (std::size_t k = 0; k < np && k < d.p.size(); ++k) {
        for (std::size_t j = 0; j < nc && j < d.c.size(); ++j) {
            if ((d.p[k] & d.c[j]) != 0) continue;
            d.par_p[k] += static_cast<std::uint64_t>(en_commun(t_libres_de_p[k], t_libres_de_c[j]));
        }
    }
}

// Sans compte sûr, chaque case touchée doit au moins tomber sur un navire : triplet par triplet.
void denombrer_par_triplets(const observations& o, denombrement& d) {
    for (int i = 0; i < d.nt; ++i) {
        const masque mt = d.t[static_cast<std::size_t>(i)];
        for (int j = 0; j < d.nc; ++j) {
            const masque mc = d.c[static_cast<std::size_t>(j)];
            if ((mt & mc) != 0) continue;
            const masque occupees = mt | mc;
            std::uint64_t n = 0;
            for (int k = 0; k < d.np; ++k) {
                const masque mp = d.p[static_cast<std::size_t>(k)];
                if ((mp & occupees) != 0 || ((occupees | mp) & o.touches) != o.touches) continue;
                ++d.par_p[static_cast<std::size_t>(k)];
                ++n;
            }
            d.par_t[static_cast<std::size_t>(i)] += n;
            d.par_c[static_cast<std::size_t>(j)] += n;
            d.flottes += n;
        }
    }
}

void denombrer(const observations& o, denombrement& d) {
    d.nt = filtrer(POSITIONS_T, o, o.connus_t, o.connus_c | o.connus_p, o.touches_t, d.t);
    d.nc = filtrer(POSITIONS_C, o, o.connus_c, o.connus_t | o.connus_p, o.touches_c, d.c);
    d.np = filtrer(POSITIONS_P, o, o.connus_p, o.connus_t | o.connus_c, o.touches_p, d.p);
    if (o.comptes_connus) {
        denombrer_par_paires(d);
    } else {
        denombrer_par_triplets(o, d);
    }
}

// Toutes les flottes droites valides, sans rien avoir vu.
std::uint64_t flottes_droites_en_tout() {
    static const std::uint64_t total = [] {
        observations rien;
        rien.comptes_connus = true;
        denombrement d;
        denombrer(rien, d);
        return d.flottes;
    }();
    return total;
}

double coefficient_binomial(int n, int k) {
    if (k < 0 || k > n) return 0.0;
    double r = 1.0;
    for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
    return r;
}

// Les façons de poser t, c et p cases de navires parmi n cases.
double poses(int n, int t, int c, int p) {
    return coefficient_binomial(n, t) * coefficient_binomial(n - t, c) * coefficient_binomial(n - t - c, p);
}

// La croyance des neuf cases quelconques : sa vraisemblance, et ce qu'elle promet pour une case
// non tirée (toutes se valent), au poids près.
struct cases_quelconques {
    double vraisemblance = 0.0;
    double par_case[3] = {0.0, 0.0, 0.0};  // T, C, P, chacun multiplié par la vraisemblance
};

cases_quelconques peser_cases_quelconques(const observations& o) {
    cases_quelconques q;
    const int libres = CASES - compter(o.rates | o.touches);
    const int kt = compter(o.connus_t);
    const int kc = compter(o.connus_c);
    const int kp = compter(o.connus_p);
    const int inconnus = compter(o.touches) - kt - kc - kp;
    const double toutes = poses(CASES, LONGUEUR_T, LONGUEUR_C, LONGUEUR_P);
    // Les touchés sans lettre se répartissent entre les navires de toutes les façons que le score permet.
    for (int ut = 0; ut <= inconnus; ++ut) {
        for (int uc = 0; ut + uc <= inconnus; ++uc) {
            const int up = inconnus - ut - uc;
            const int t = kt + ut;
            const int c = kc + uc;
            const int p = kp + up;
            if (t > LONGUEUR_T || c > LONGUEUR_C || p > LONGUEUR_P) continue;
            if (o.comptes_connus && (t != o.touches_t || c != o.touches_c || p != o.touches_p)) continue;
            const int rt = LONGUEUR_T - t;
            const int rc = LONGUEUR_C - c;
            const int rp = LONGUEUR_P - p;
            const double w = poses(inconnus, ut, uc, up) * poses(libres, rt, rc, rp) / toutes;
            q.vraisemblance += w;
            if (libres > 0) {
                q.par_case[0] += w * rt / libres;
                q.par_case[1] += w * rc / libres;
                q.par_case[2] += w * rp / libres;
            }
        }
    }
    return q;
}

template <std::size_t N>
void repartir(const std::array<masque, N>& gardees, const std::array<std::uint64_t, N>& par, int n, int utilite_navire,
              std::array<std::uint64_t, CASES>& somme) {
    if (utilite_navire == 0) return;
    for (std::size_t k = 0; k < N && k < static_cast<std::size_t>(n); ++k) {
        const std::uint64_t poids = par[k] * static_cast<std::uint64_t>(utilite_navire);
        if (poids == 0) continue;
        const masque m = gardees[k];
        for (int i = 0; i < CASES; ++i) {
            if (contient(m, i)) somme[static_cast<std::size_t>(i)] += poids;
        }
    }
}

// Ce que vaut un tir en chaque case : l'espérance de ce qu'il rapproche de la victoire,
// 0 pour une case déjà tirée.
using valeurs_des_cases = std::array<double, CASES>;

valeurs_des_cases evaluer_cases(const grille& tirs, const navires_reconnus& reconnus, int score) {
    valeurs_des_cases valeurs = {};
    const int ut = utilite('T', score);
    const int uc = utilite('C', score);
    const int up = utilite('P', score);
    if (ut + uc + up == 0) return valeurs;

    const observations o = observer(tirs, reconnus, score);
    denombrement d;
    denombrer(o, d);
    const cases_quelconques q = peser_cases_quelconques(o);

    // Les deux croyances, a priori aussi probables l'une que l'autre.
    const double droite = static_cast<double>(d.flottes) / static_cast<double>(flottes_droites_en_tout());
    const double total = droite + q.vraisemblance;
    if (total <= 0.0) return valeurs;

    // La somme est entière : deux cases que la croyance droite voit pareilles valent exactement pareil.
    std::array<std::uint64_t, CASES> somme = {};
    repartir(d.t, d.par_t, d.nt, ut, somme);
    repartir(d.c, d.par_c, d.nc, uc, somme);
    repartir(d.p, d.par_p, d.np, up, somme);
    const double par_flotte = d.flottes == 0 ? 0.0 : droite / total / static_cast<double>(d.flottes);
    const double quelconque = (q.par_case[0] * ut + q.par_case[1] * uc + q.par_case[2] * up) / total;
    const masque tirees = o.rates | o.touches;
    for (int i = 0; i < CASES; ++i) {
        if (contient(tirees, i)) continue;
        valeurs[static_cast<std::size_t>(i)] = par_flotte * static_cast<double>(somme[static_cast<std::size_t>(i)]) + quelconque;
    }
    return valeurs;
}

}  // namespace

int choisir_tir(const grille& tirs, const navires_reconnus& reconnus, int score, std::mt19937& generateur) {
    const valeurs_des_cases valeurs = evaluer_cases(tirs, reconnus, score);
    std::array<int, CASES> meilleures = {};
    int n = 0;
    double meilleure = -1.0;
    for (int i = 0; i < CASES; ++i) {
        const char marque = tirs[static_cast<std::size_t>(i)];
        if (marque == TOUCHE || marque == RATE) continue;
        const double v = valeurs[static_cast<std::size_t>(i)];
        if (v > meilleure) {
            meilleure = v;
            n = 0;
        }
        if (v == meilleure) meilleures[static_cast<std::size_t>(n++)] = i;
    }
    // Toutes tirées : la partie continue, n'importe quelle case fera.
    if (n == 0) {
        for (int i = 0; i < CASES; ++i) meilleures[static_cast<std::size_t>(i)] = i;
        n = CASES;
    }
    return meilleures[static_cast<std::size_t>(generateur() % static_cast<unsigned>(n))];
}

void reconnaitre_navire(navires_reconnus& reconnus, const grille& tirs, int i, int score_avant, int score_apres) {
    if (tirs[static_cast<std::size_t>(i)] != TOUCHE) return;
    const long long ecart = static_cast<long long>(score_apres) - score_avant;
    char lettre = EAU;
    if (ecart == 1) {
        lettre = 'T';
    } else if (ecart == 10) {
        lettre = 'C';
    } else if (ecart == 100 || (ecart == 0 && score_avant > 99)) {
        lettre = 'P';
    }
    reconnus[static_cast<std::size_t>(i)] = lettre;
}
