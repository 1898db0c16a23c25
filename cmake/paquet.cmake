# Le paquet Debian : « cpack -G DEB » dans le dossier de construction,
# ou « cmake --workflow --preset paquet » depuis la racine du dépôt.

# Le responsable du paquet, tel qu'il paraît dans le champ Maintainer ;
# à régler pour une diffusion : -DBATAILLE_NAVALE_MAINTENEUR="Nom <adresse>".
set(BATAILLE_NAVALE_MAINTENEUR "Oltrane et Pemsik <bataille-navale@example.org>"
    CACHE STRING "Responsable du paquet Debian (« Nom <adresse> »)")

set(CPACK_PACKAGE_NAME bataille-navale)
set(CPACK_PACKAGE_VENDOR "Oltrane et Pemsik")
set(CPACK_PACKAGE_CONTACT "${BATAILLE_NAVALE_MAINTENEUR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bataille navale pour la console, à deux ou contre l'ordinateur")
# Les jeux d'un paquet vont sous /usr ; le jeu s'y trouve en /usr/bin/bataille-navale.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BATAILLE_NAVALE_MAINTENEUR}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Les dépendances sont celles que dpkg-shlibdeps lit dans l'exécutable.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# La première ligne (le résumé) vient de CPACK_PACKAGE_DESCRIPTION_SUMMARY.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Une bataille navale en français, à deux joueurs sur un même clavier ou seul
contre l'ordinateur. Chaque camp place trois navires sur une grille de 8 × 8
cases, puis les joueurs tirent à tour de rôle en tapant les coordonnées des
cases visées. La partie est enregistrée dans le dossier courant après chaque
échange de tirs et peut être reprise plus tard.

Les règles, la sauvegarde et la reprise sont décrites dans la page de manuel
bataille-navale(6).")

if(UNIX AND NOT APPLE)
  set(CPACK_GENERATOR DEB)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/paquet_windows.cmake)
include(CPack)
