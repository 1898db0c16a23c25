# Le téléchargement pour Windows, fait par CPack depuis la construction croisée :
# une archive .zip et un installeur NSIS 64 bits (paquet Debian nsis).
#
#   cmake --workflow --preset windows-paquets    # build-windows/bataille-navale-*-win64.{zip,exe}
#
# L'archive et l'installeur portent le même contenu, côte à côte à leur racine :
# bataille-navale.exe, LICENSE.txt et LISEZMOI.txt, en CR LF comme tout texte Windows.
if(NOT WIN32)
  return()
endif()

set(dossier_paquet_windows ${PROJECT_BINARY_DIR}/paquet-windows)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${dossier_paquet_windows}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/paquet/windows/LISEZMOI.txt ${dossier_paquet_windows}/LISEZMOI.txt
               @ONLY NEWLINE_STYLE CRLF)

# Un composant à part : la page de manuel et le dossier bin/ de « cmake --install » n'y sont pas.
install(TARGETS bataille-navale RUNTIME DESTINATION . COMPONENT windows)
install(FILES ${dossier_paquet_windows}/LICENSE.txt ${dossier_paquet_windows}/LISEZMOI.txt
        DESTINATION . COMPONENT windows)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};windows;/")
set(CPACK_MONOLITHIC_INSTALL ON)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Bataille navale")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY bataille-navale)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# Ni /usr du paquet Debian ni bin/ : tout à la racine de l'archive et du dossier installé.
set(CPACK_PACKAGING_INSTALL_PREFIX /)

# Le gabarit de l'installeur est le nôtre : cible amd64-unicode (le NSIS 32 bits de CPack
# n'installe rien sous un Wine 64 bits seul), installation par utilisateur, raccourci
# qui travaille dans les Documents.
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/paquet/windows)
set(CPACK_NSIS_PACKAGE_NAME "Bataille navale")
set(CPACK_NSIS_DISPLAY_NAME "Bataille navale")
set(CPACK_NSIS_UNINSTALL_NAME desinstaller)

# Reproductible : les entrées de l'archive prennent la date du dernier commit (cmake/paquet_date.cmake).
