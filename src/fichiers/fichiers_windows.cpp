// Les fichiers de sauvegarde sous Windows (MinGW-w64 ou MSVC) : toutes les opérations de
// fichiers.h, et le stockage, qui est le disque lui-même (stockage.h). Les erreurs gardent
// les codes de Windows et ses textes, dans la langue du système.
#include "fichiers/fichiers.h"
#include "fichiers/stockage.h"

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
// Après windows.h, dont il a besoin.
#include <aclapi.h>

namespace {

// Les codes de Windows dits par Windows : FormatMessage, dans la langue de l'utilisateur.
struct erreurs_windows : std::error_category {
    const char* name() const noexcept override { return "windows"; }
    std::string message(int code) const override {
        wchar_t* texte = nullptr;
        const DWORD longueur =
            FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&texte), 0, nullptr);
        std::string message;
        if (longueur != 0) {
            const int taille =
                WideCharToMultiByte(CP_UTF8, 0, texte, static_cast<int>(longueur), nullptr, 0, nullptr, nullptr);
            message.resize(static_cast<std::size_t>(taille > 0 ? taille : 0));
            WideCharToMultiByte(CP_UTF8, 0, texte, static_cast<int>(longueur), message.data(), taille, nullptr, nullptr);
        }
        LocalFree(texte);
        // La raison finit une ligne du jeu : sans le saut de ligne ni le point de Windows.
        while (!message.empty() && std::strchr("\r\n .", message.back()) != nullptr) message.pop_back();
        return message.empty() ? "erreur " + std::to_string(code) : message;
    }
};

std::error_code erreur_windows(DWORD code) {
    static const erreurs_windows categorie;
    return {static_cast<int>(code), categorie};
}

std::error_code derniere_erreur() { return erreur_windows(GetLastError()); }

// Une écriture qui n'avance plus (zéro octet écrit) ne finirait jamais : c'est un disque plein.
std::error_code tout_ecrire(HANDLE fichier, std::string_view contenu) {
    while (!contenu.empty()) {
        DWORD ecrits = 0;
        if (!WriteFile(fichier, contenu.data(), static_cast<DWORD>(contenu.size()), &ecrits, nullptr)) {
            return derniere_erreur();
        }
        if (ecrits == 0) return erreur_windows(ERROR_DISK_FULL);
        contenu.remove_prefix(ecrits);
    }
    return {};
}

// Ce qui tient lieu de droits à un fichier de sauvegarde : sa liste de contrôle d'accès,
// son groupe et ceux de ses attributs qu'un joueur a pu poser.
struct droits_windows {
    PSECURITY_DESCRIPTOR descripteur = nullptr;  // à rendre par LocalFree
    PACL dacl = nullptr;
    PSID groupe = nullptr;
    bool protegee = false;  // la liste n'hérite pas de celle du dossier
    DWORD attributs = 0;
};

// « Lecture seule » n'est pas repris : un fichier en lecture seule refuse d'être remplacé,
// et c'est ce refus qui doit être signalé, pas contourné.
constexpr DWORD ATTRIBUTS_REPRIS =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Les droits de nom, lus sur le fichier ouvert sans suivre de lien ; rien pour un nom
// absent, un dossier ou un lien : le fichier neuf garde alors la sécurité par défaut.
bool lire_droits(const char* nom, droits_windows& droits) {
    HANDLE ancien = CreateFileA(nom, READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (ancien == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION infos = {};
    bool lu = GetFileInformationByHandle(ancien, &infos) &&
              (infos.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
              GetSecurityInfo(ancien, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION, nullptr,
                              &droits.groupe, &droits.dacl, nullptr, &droits.descripteur) == ERROR_SUCCESS;
    CloseHandle(ancien);
    if (!lu) return false;
    SECURITY_DESCRIPTOR_CONTROL controle = 0;
    DWORD revision = 0;
    if (GetSecurityDescriptorControl(droits.descripteur, &controle, &revision)) {
        droits.protegee = (controle & SE_DACL_PROTECTED) != 0;
    }
    droits.attributs = infos.dwFileAttributes & ATTRIBUTS_REPRIS;
    return true;
}

bool memes_listes(const ACL* a, const ACL* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return a->AclSize == b->AclSize && std::memcmp(a, b, a->AclSize) == 0;
}

// Comme fchmod et fchown sous POSIX : un refus ne touche pas au contenu, l'enregistrement continue.
void reprendre_droits(HANDLE fichier, const droits_windows& droits) {
    const SECURITY_INFORMATION heritage =
        droits.protegee ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION;
    // Seule une liste qui diffère de celle que le fichier neuf a reçue est reprise : Wine
    // traduit une liste posée en bits de mode, avec perte (0644 y deviendrait 0775).
    droits_windows neuf;
    const bool neuf_lu = GetSecurityInfo(fichier, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                         &neuf.dacl, nullptr, &neuf.descripteur) == ERROR_SUCCESS;
    const bool deja_la = neuf_lu && memes_listes(neuf.dacl, droits.dacl);
    LocalFree(neuf.descripteur);
    if (droits.dacl != nullptr && !deja_la) {
        SetSecurityInfo(fichier, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | heritage, nullptr, nullptr, droits.dacl,
                        nullptr);
    }
    // Changer le groupe demande un accès que le créateur n'a pas toujours : il est demandé à part.
    if (droits.groupe != nullptr) {
        HANDLE proprietaire = ReOpenFile(fichier, WRITE_OWNER, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         FILE_FLAG_OPEN_REPARSE_POINT);
        if (proprietaire != INVALID_HANDLE_VALUE) {
            SetSecurityInfo(proprietaire, SE_FILE_OBJECT, GROUP_SECURITY_INFORMATION, nullptr, droits.groupe, nullptr,
                            nullptr);
            CloseHandle(proprietaire);
        }
    }
    // Zéro laisserait les attributs tels quels : « normal » les efface tous.
    FILE_BASIC_INFO base = {};
    base.FileAttributes = droits.attributs != 0 ? droits.attributs : FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(fichier, FileBasicInfo, &base, sizeof base);
}

// L'utilisateur du processus et le propriétaire qu'il donne à ce qu'il crée (un
// administrateur peut donner celui de son groupe), lus dans son jeton.
struct identite {
    std::vector<unsigned char> utilisateur;
    std::vector<unsigned char> proprietaire;
};

std::vector<unsigned char> lire_jeton(HANDLE jeton, TOKEN_INFORMATION_CLASS quoi) {
    DWORD taille = 0;
    GetTokenInformation(jeton, quoi, nullptr, 0, &taille);
    std::vector<unsigned char> lu(taille);
    if (taille == 0 || !GetTokenInformation(jeton, quoi, lu.data(), taille, &taille)) lu.clear();
    return lu;
}

const identite& moi() {
    static const identite lue = [] {
        identite i;
        HANDLE jeton = nullptr;
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &jeton)) {
            i.utilisateur = lire_jeton(jeton, TokenUser);
            i.proprietaire = lire_jeton(jeton, TokenOwner);
            CloseHandle(jeton);
        }
        return i;
    }();
    return lue;
}

PSID sid_de(const std::vector<unsigned char>& lu, bool utilisateur) {
    if (lu.empty()) return nullptr;
    return utilisateur ? reinterpret_cast<const TOKEN_USER*>(lu.data())->User.Sid
                       : reinterpret_cast<const TOKEN_OWNER*>(lu.data())->Owner;
}

// Un fichier de verrou à nous : son propriétaire est l'utilisateur du processus, ou celui
// qu'il donne à ce qu'il crée. Un système de fichiers sans propriétaires (FAT) n'en dit rien.
bool a_nous(HANDLE fichier) {
    PSID proprietaire = nullptr;
    PSECURITY_DESCRIPTOR descripteur = nullptr;
    if (GetSecurityInfo(fichier, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &proprietaire, nullptr, nullptr, nullptr,
                        &descripteur) != ERROR_SUCCESS) {
        return true;
    }
    const PSID utilisateur = sid_de(moi().utilisateur, true);
    const PSID createur = sid_de(moi().proprietaire, false);
    const bool nous = proprietaire == nullptr || (utilisateur != nullptr && EqualSid(proprietaire, utilisateur)) ||
                      (createur != nullptr && EqualSid(proprietaire, createur));
    LocalFree(descripteur);
    return nous;
}

// Ce que reçoit un fichier de verrou neuf : comme 0600 ailleurs, tous les droits pour son
// seul créateur, sans rien hériter du dossier.
struct droits_prives {
    SECURITY_DESCRIPTOR descripteur = {};
    std::vector<unsigned char> liste;
    SECURITY_ATTRIBUTES attributs = {};
};

SECURITY_ATTRIBUTES* preparer_droits_prives(droits_prives& d) {
    const PSID utilisateur = sid_de(moi().utilisateur, true);
    if (utilisateur == nullptr) return nullptr;
    d.liste.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(utilisateur));
    auto* liste = reinterpret_cast<PACL>(d.liste.data());
    if (!InitializeAcl(liste, static_cast<DWORD>(d.liste.size()), ACL_REVISION) ||
        !AddAccessAllowedAce(liste, ACL_REVISION, FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE | WRITE_DAC, utilisateur) ||
        !InitializeSecurityDescriptor(&d.descripteur, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&d.descripteur, TRUE, liste, FALSE) ||
        !SetSecurityDescriptorControl(&d.descripteur, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
        return nullptr;
    }
    d.attributs.nLength = sizeof d.attributs;
    d.attributs.lpSecurityDescriptor = &d.descripteur;
    return &d.attributs;
}

HANDLE ouvrir_verrou(DWORD comment, SECURITY_ATTRIBUTES* droits) {
    return CreateFileA(FICHIER_VERROU, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, droits,
                       comment, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

std::error_code prendre(HANDLE fichier, bool exclusif) {
    OVERLAPPED debut = {};
    if (LockFileEx(fichier, exclusif ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, 1, 0, &debut)) return {};
    return derniere_erreur();
}

void lacher(HANDLE fichier) {
    OVERLAPPED debut = {};
    UnlockFileEx(fichier, 0, 1, 0, &debut);
}

// Un Ctrl-C ou un Ctrl-Break arrivé pendant un enregistrement, mis de côté.
volatile LONG arret_retenu = 0;

BOOL WINAPI retenir_arret(DWORD evenement) {
    if (evenement != CTRL_C_EVENT && evenement != CTRL_BREAK_EVENT) return FALSE;
    InterlockedExchange(&arret_retenu, 1);
    return TRUE;
}

}  // namespace

// Rien à préparer : le dossier courant est celui du joueur, sur le disque, son propre stockage.
void preparer_dossier() {}
void prendre_stockage(bool) {}
void rendre_stockage() {}
std::error_code engager_stockage() { return {}; }

ouverture ouvrir_en_lecture(const char* nom, fichier_lu& fichier, std::error_code& erreur) {
    // Sans suivre de point de réanalyse (lien, jonction) ; un dossier s'ouvre aussi, pour
    // être reconnu ici plutôt que refusé comme un fichier interdit.
    HANDLE ouvert = CreateFileA(nom, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (ouvert == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME) {
            return ouverture::absent;
        }
        erreur = erreur_windows(code);
        return ouverture::illisible;
    }
    BY_HANDLE_FILE_INFORMATION infos = {};
    if (!GetFileInformationByHandle(ouvert, &infos)) {
        erreur = derniere_erreur();
        CloseHandle(ouvert);
        return ouverture::illisible;
    }
    if (GetFileType(ouvert) != FILE_TYPE_DISK ||
        (infos.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        CloseHandle(ouvert);
        return ouverture::absent;
    }
    fichier.poignee = reinterpret_cast<std::intptr_t>(ouvert);
    return ouverture::ouvert;
}

std::error_code lire_octets(fichier_lu& fichier, char* tampon, std::size_t taille, std::size_t& lus) {
    DWORD n = 0;
    const DWORD demande = taille > 65536 ? 65536 : static_cast<DWORD>(taille);
    if (!ReadFile(reinterpret_cast<HANDLE>(fichier.poignee), tampon, demande, &n, nullptr)) {
        lus = 0;
        return derniere_erreur();
    }
    lus = n;
    return {};
}

void fermer_fichier(fichier_lu& fichier) {
    if (fichier.poignee == -1) return;
    CloseHandle(reinterpret_cast<HANDLE>(fichier.poignee));
    fichier.poignee = -1;
}

std::error_code ecrire_fichier_neuf(const char* temporaire, const char* nom, std::string_view contenu) {
    // Un lien ou un ancien fichier à ce nom est retiré, jamais rouvert.
    if (!DeleteFileA(temporaire) && GetLastError() != ERROR_FILE_NOT_FOUND) return derniere_erreur();
    HANDLE fichier = CreateFileA(temporaire, GENERIC_WRITE | READ_CONTROL | WRITE_DAC, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (fichier == INVALID_HANDLE_VALUE) return derniere_erreur();
    droits_windows droits;
    if (nom != nullptr && lire_droits(nom, droits)) reprendre_droits(fichier, droits);
    LocalFree(droits.descripteur);
    std::error_code erreur = tout_ecrire(fichier, contenu);
    if (!erreur && !FlushFileBuffers(fichier)) erreur = derniere_erreur();
    if (!CloseHandle(fichier) && !erreur) erreur = derniere_erreur();
    if (erreur) DeleteFileA(temporaire);
    return erreur;
}

std::error_code renommer_fichier(const char* temporaire, const char* nom) {
    if (MoveFileExA(temporaire, nom, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    return derniere_erreur();
}

std::error_code retirer_fichier(const char* nom) {
    if (DeleteFileA(nom)) return {};
    const DWORD code = GetLastError();
    return code == ERROR_FILE_NOT_FOUND ? std::error_code() : erreur_windows(code);
}

// Rien à faire : chaque renommage, écrit d'emblée sur le disque (MOVEFILE_WRITE_THROUGH),
// ne rend la main qu'une fois le dossier à jour.
std::error_code synchroniser_dossier() { return {}; }

// Un verrou sur le fichier lui-même (LockFileEx) : le même pour toutes les sessions, tous
// les utilisateurs et toutes les façons d'écrire le chemin du dossier (nom court, lecteur
// substitué, jonction, chemin réseau).
std::error_code verrouiller_dossier(verrou_dossier& verrou, bool exclusif) {
    HANDLE fichier = ouvrir_verrou(OPEN_EXISTING, nullptr);
    if (fichier == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
        droits_prives droits;
        fichier = ouvrir_verrou(CREATE_NEW, preparer_droits_prives(droits));
        if (fichier == INVALID_HANDLE_VALUE) {
            // Une autre partie vient de le créer ; sinon le jeu ne peut rien créer dans ce
            // dossier, et n'y enregistrera rien non plus.
            if (GetLastError() != ERROR_FILE_EXISTS) return {};
            fichier = ouvrir_verrou(OPEN_EXISTING, nullptr);
        }
    }
    if (fichier == INVALID_HANDLE_VALUE) return derniere_erreur();
    BY_HANDLE_FILE_INFORMATION infos = {};
    std::error_code refus;
    if (!GetFileInformationByHandle(fichier, &infos)) {
        refus = derniere_erreur();
    } else if ((infos.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        refus = erreur_du_jeu(raison_du_jeu::pas_un_fichier);
    } else if (!a_nous(fichier)) {
        // Vu avant LockFileEx, qui attendrait.
        refus = erreur_du_jeu(raison_du_jeu::fichier_d_un_autre);
    } else {
        refus = prendre(fichier, exclusif);
    }
    if (refus) {
        CloseHandle(fichier);
        return refus;
    }
    verrou.poignee = reinterpret_cast<std::intptr_t>(fichier);
    return {};
}

void changer_verrou(verrou_dossier& verrou, bool exclusif) {
    if (verrou.poignee == -1) return;
    HANDLE fichier = reinterpret_cast<HANDLE>(verrou.poignee);
    lacher(fichier);
    // Refusé, le dossier reste sans verrou jusqu'à la fin du moment.
    static_cast<void>(prendre(fichier, exclusif));
}

void deverrouiller_dossier(verrou_dossier& verrou) {
    if (verrou.poignee == -1) return;
    HANDLE fichier = reinterpret_cast<HANDLE>(verrou.poignee);
    lacher(fichier);
    CloseHandle(fichier);
    verrou.poignee = -1;
}

// Ctrl-C et Ctrl-Break ne coupent pas un enregistrement : retenus le temps de le faire,
// ils arrêtent le jeu ensuite comme ils l'auraient fait (le gestionnaire par défaut).
// Rendre sans avoir retenu ne fait rien.
void retenir_signaux(signaux_retenus&) { SetConsoleCtrlHandler(retenir_arret, TRUE); }
// Rien n'arrête un programme de la console Windows sans le finir.
void retenir_arrets(signaux_retenus&) {}
void rendre_signaux(const signaux_retenus&) {
    SetConsoleCtrlHandler(retenir_arret, FALSE);
    if (InterlockedExchange(&arret_retenu, 0) != 0) ExitProcess(STATUS_CONTROL_C_EXIT);
}
