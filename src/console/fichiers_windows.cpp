// Les fichiers de sauvegarde sous Windows (MinGW-w64 ou MSVC).
#include "console/fichiers.h"

#include "console/plateforme.h"

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include <io.h>
#include <windows.h>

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

}  // namespace

verrou_dossier verrouiller_dossier(bool) {
    // Un mutex ne se partage pas : la relecture le prend seule, comme l'écriture.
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

void deverrouiller_dossier(verrou_dossier& verrou) {
    if (verrou.poignee == -1) return;
    HANDLE mutex = reinterpret_cast<HANDLE>(verrou.poignee);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    verrou.poignee = -1;
}

bool ecrire_fichier_neuf(const char* temporaire, const char*, std::string_view contenu) {
    // Un lien ou un ancien fichier à ce nom est retiré, jamais rouvert.
    if (!DeleteFileA(temporaire) && GetLastError() != ERROR_FILE_NOT_FOUND) return echouer();
    HANDLE fichier = CreateFileA(temporaire, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (fichier == INVALID_HANDLE_VALUE) return echouer();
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

void remplacer_fichiers(const char* const temporaires[], const char* const noms[], int erreurs[], int nombre) {
    // Ctrl-C ne sépare pas deux renommages : il est ignoré le temps de les faire.
    SetConsoleCtrlHandler(nullptr, TRUE);
    for (int i = 0; i < nombre; ++i) {
        erreurs[i] = MoveFileExA(temporaires[i], noms[i], MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                         ? 0
                         : errno_de(GetLastError());
    }
    synchroniser_dossier();
    for (int i = 0; i < nombre; ++i) {
        if (erreurs[i] != 0) DeleteFileA(temporaires[i]);
    }
    SetConsoleCtrlHandler(nullptr, FALSE);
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
