# Compilation croisée pour Windows 64 bits avec MinGW-w64 (paquet Debian g++-mingw-w64-x86-64-posix).
#
# L'exécutable est lié statiquement (libgcc, libstdc++ et winpthread compris) :
# bataille-navale.exe se lance seul, sans DLL de MinGW à côté.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_PREFIXE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_PREFIXE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_PREFIXE}-g++-posix)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_PREFIXE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Reproductible : deux constructions du même commit, où qu'elles soient, donnent le même .exe.
# Ni date de liaison dans l'en-tête PE, ni chemin des sources ou du dossier de construction.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
set(CMAKE_CXX_FLAGS_INIT "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}/=")
