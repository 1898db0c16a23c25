// Les fichiers de sauvegarde sous Windows (MinGW-w64 ou MSVC).
#include "fichiers/fichiers.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include <io.h>
#include <windows.h>
// Après windows.h, dont il a besoin.
#include <aclapi.h>

namespace {

// L'erreur Windows traduite comme le fait la bibliothèque C pour ses propres fonctions
// de fichiers (fopen, rename, remove) : strerror en donne alors le même texte.
int errno_de(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_NO_MORE_FILES:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
            return ENOENT;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_ACCESS_DENIED:
        case ERROR_CURRENT_DIRECTORY:
        case ERROR_NETWORK_ACCESS_DENIED:
        case ERROR_CANNOT_MAKE:
        case ERROR_FAIL_I24:
        case ERROR_DRIVE_LOCKED:
        case ERROR_SEEK_ON_DEVICE:
        case ERROR_NOT_LOCKED:
        case ERROR_LOCK_FAILED:
            return EACCES;
        case ERROR_INVALID_HANDLE:
        case ERROR_INVALID_TARGET_HANDLE:
        case ERROR_DIRECT_ACCESS_HANDLE:
            return EBADF;
        case ERROR_ARENA_TRASHED:
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_INVALID_BLOCK:
        case ERROR_NOT_ENOUGH_QUOTA:
            return ENOMEM;
        case ERROR_BAD_ENVIRONMENT:
            return E2BIG;
        case ERROR_BAD_FORMAT:
            return ENOEXEC;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_BROKEN_PIPE:
            return EPIPE;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        case ERROR_NESTING_NOT_ALLOWED:
            return EAGAIN;
        default:
            break;
    }
    // Les plages que la bibliothèque C range sous un même code.
    if (code >= ERROR_WRITE_PROTECT && code <= ERROR_SHARING_BUFFER_EXCEEDED) return EACCES;
    if (code >= ERROR_INVALID_STARTING_CODESEG && code <= ERROR_INFLOOP_IN_RELOC_CHAIN) return ENOEXEC;
    return EINVAL;
}

bool echouer() {
    errno = errno_de(GetLastError());
    return false;
}

bool tout_ecrire(HANDLE fichier, std::string_view contenu) {
    while (!contenu.empty()) {
        DWORD ecrits = 0;
        if (!WriteFile(fichier, contenu.data(), static_cast<DWORD>(contenu.size()), &ecrits, nullptr)) return false;
        contenu.remove_prefix(ecrits);
    }
    return true;
}

// Le nom du mutex du dossier courant : son chemin complet, en minuscules comme le voit
// le système de fichiers, sans barre oblique inverse (interdite après « Local\ »).
std::wstring nom_du_verrou() {
    std::wstring chemin(GetCurrentDirectoryW(0, nullptr), L'\0');
    chemin.resize(GetCurrentDirectoryW(static_cast<DWORD>(chemin.size()), chemin.data()));
    CharLowerBuffW(chemin.data(), static_cast<DWORD>(chemin.size()));
    for (wchar_t& car : chemin) {
        if (car == L'\\') car = L'/';
    }
    // Un nom d'objet tient en MAX_PATH caractères : un chemin plus long est résumé.
    if (chemin.size() > MAX_PATH - 40) chemin = std::to_wstring(std::hash<std::wstring>{}(chemin));
    return L"Local\\bataille-navale " + chemin;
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

}  // namespace

// Rien à préparer : le dossier courant est celui du joueur.
void preparer_dossier() {}

// Rien à faire : chaque renommage, écrit d'emblée sur le disque (MOVEFILE_WRITE_THROUGH),
// ne rend la main qu'une fois le dossier à jour.
bool synchroniser_dossier() { return true; }
void synchroniser_retrait() {}

verrou_dossier verrouiller_dossier(bool) {
    // Un mutex ne se partage pas : la relecture le prend seule, comme l'écriture. Le fichier
    // de verrou est créé comme ailleurs, pour qu'un dossier de parties soit le même partout.
    HANDLE fichier = CreateFileA(FICHIER_VERROU, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (fichier != INVALID_HANDLE_VALUE) CloseHandle(fichier);
    verrou_dossier verrou;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nom_du_verrou().c_str());
    if (mutex == nullptr) return verrou;
    const DWORD attente = WaitForSingleObject(mutex, INFINITE);
    // Abandonné : la partie qui le tenait a été tuée ; ses fichiers temporaires ne sont jamais renommés.
    if (attente != WAIT_OBJECT_0 && attente != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return verrou;
    }
    verrou.poignee = reinterpret_cast<std::intptr_t>(mutex);
    return verrou;
}

// Le mutex est déjà exclusif.
void changer_verrou(verrou_dossier&, bool) {}

void deverrouiller_dossier(verrou_dossier& verrou) {
    if (verrou.poignee == -1) return;
    HANDLE mutex = reinterpret_cast<HANDLE>(verrou.poignee);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    verrou.poignee = -1;
}

bool ecrire_fichier_neuf(const char* temporaire, const char* nom, std::string_view contenu) {
    // Un lien ou un ancien fichier à ce nom est retiré, jamais rouvert.
    if (!DeleteFileA(temporaire) && GetLastError() != ERROR_FILE_NOT_FOUND) return echouer();
    HANDLE fichier = CreateFileA(temporaire, GENERIC_WRITE | READ_CONTROL | WRITE_DAC, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (fichier == INVALID_HANDLE_VALUE) return echouer();
    droits_windows droits;
    if (nom != nullptr && lire_droits(nom, droits)) reprendre_droits(fichier, droits);
    LocalFree(droits.descripteur);
    bool ecrit = tout_ecrire(fichier, contenu) && FlushFileBuffers(fichier);
    DWORD erreur = ecrit ? 0 : GetLastError();
    if (!CloseHandle(fichier) && ecrit) {
        ecrit = false;
        erreur = GetLastError();
    }
    if (!ecrit) {
        DeleteFileA(temporaire);
        errno = errno_de(erreur);
    }
    return ecrit;
}

bool renommer_fichier(const char* temporaire, const char* nom) {
    if (MoveFileExA(temporaire, nom, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD erreur = GetLastError();
    DeleteFileA(temporaire);
    errno = errno_de(erreur);
    return false;
}

bool retirer_fichier(const char* nom) {
    if (DeleteFileA(nom)) return true;
    const DWORD erreur = GetLastError();
    errno = errno_de(erreur);
    return erreur == ERROR_FILE_NOT_FOUND;
}

namespace {

// Un Ctrl-C ou un Ctrl-Break arrivé pendant un enregistrement, mis de côté.
volatile LONG arret_retenu = 0;

BOOL WINAPI retenir_arret(DWORD evenement) {
    if (evenement != CTRL_C_EVENT && evenement != CTRL_BREAK_EVENT) return FALSE;
    InterlockedExchange(&arret_retenu, 1);
    return TRUE;
}

}  // namespace

// Ctrl-C et Ctrl-Break ne coupent pas un enregistrement : retenus le temps de le faire,
// ils arrêtent le jeu ensuite comme ils l'auraient fait (le gestionnaire par défaut).
void retenir_signaux(signaux_retenus&) { SetConsoleCtrlHandler(retenir_arret, TRUE); }
void rendre_signaux(const signaux_retenus&) {
    SetConsoleCtrlHandler(retenir_arret, FALSE);
    if (InterlockedExchange(&arret_retenu, 0) != 0) ExitProcess(STATUS_CONTROL_C_EXIT);
}

std::FILE* ouvrir_sauvegarde(const char* nom) {
    // Un dossier ne s'ouvre pas ; un périphérique ou un tube s'ouvre, et se reconnaît ici.
    std::FILE* fichier = std::fopen(nom, "rb");
    if (fichier == nullptr) return nullptr;
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(fichier)))) != FILE_TYPE_DISK) {
        std::fclose(fichier);
        return nullptr;
    }
    return fichier;
}
