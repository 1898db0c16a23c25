# Le paquet Debian : « cmake --workflow --preset paquet » depuis la racine du dépôt.
# Son préréglage suit la charte Debian : le jeu dans /usr/games, lié dynamiquement,
# le copyright et le changelog dans /usr/share/doc/bataille-navale.

# Le responsable du paquet, tel qu'il paraît dans le champ Maintainer. L'adresse par défaut
# est une adresse d'exemple (example.org ne reçoit aucun courrier) : qui diffuse le paquet
# donne la sienne, -DBATAILLE_NAVALE_MAINTENEUR="Nom <adresse>", et la configuration le lui
# rappelle tant qu'il ne l'a pas fait.
set(adresse_d_exemple "Oltrane et Pemsik <bataille-navale@example.org>")
set(BATAILLE_NAVALE_MAINTENEUR "${adresse_d_exemple}"
    CACHE STRING "Responsable du paquet Debian (« Nom <adresse> »), à régler pour diffuser le paquet")
option(BATAILLE_NAVALE_PAQUET_DEBIAN
       "Installer aussi le copyright, le changelog et les surcharges de lintian du paquet Debian" OFF)
if(BATAILLE_NAVALE_PAQUET_DEBIAN AND BATAILLE_NAVALE_MAINTENEUR STREQUAL adresse_d_exemple)
  message(STATUS "Paquet Debian : responsable « ${adresse_d_exemple} », une adresse d'exemple ; "
                 "pour diffuser le paquet, donnez la vôtre : -DBATAILLE_NAVALE_MAINTENEUR=\"Nom <adresse>\"")
endif()

set(CPACK_PACKAGE_NAME bataille-navale)
set(CPACK_PACKAGE_VENDOR "Oltrane et Pemsik")
set(CPACK_PACKAGE_CONTACT "${BATAILLE_NAVALE_MAINTENEUR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bataille navale pour la console, à deux ou contre l'ordinateur")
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
    "Une bataille navale en français, à deux joueurs sur un même clavier ou chacun
sur sa machine par le réseau, ou seul contre l'ordinateur. Chaque camp place
trois navires sur une grille de 8 × 8 cases, puis les joueurs tirent à tour de
rôle en tapant les coordonnées des cases visées. La partie est enregistrée dans
le dossier courant après chaque échange de tirs et peut être reprise plus tard.

Les règles, la sauvegarde et la reprise sont décrites dans la page de manuel
bataille-navale(6).")

# Les dates des membres de l'archive sont celles du dernier commit (SOURCE_DATE_EPOCH,
# lu par cpack au moment du paquet) : deux constructions d'un même commit donnent le
# même .deb, octet pour octet.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/paquet_date.cmake)
set(CPACK_BATAILLE_NAVALE_SOURCES ${PROJECT_SOURCE_DIR})
# Les droits des dossiers du paquet et des membres de l'archive suivraient le umask de qui
# construit : ils sont fixés avant et après l'écriture du .deb.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/paquet_dossiers.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/paquet_modes.cmake)

if(BATAILLE_NAVALE_PAQUET_DEBIAN)
  set(debian ${PROJECT_SOURCE_DIR}/paquet/debian)

  # Le copyright au format lisible par machine de Debian ; le texte de la licence y est
  # repris de LICENSE, indenté d'une espace, chaque ligne vide écrite « . ».
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+)$")
    message(FATAL_ERROR "LICENSE : ligne « Copyright (c) » introuvable")
  endif()
  set(TITULAIRES "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" texte)
  string(REPLACE "\n\n" "\n.\n" texte "${texte}")
  string(REPLACE "\n" "\n " texte "${texte}")
  set(TEXTE_LICENCE " ${texte}")
  configure_file(${debian}/copyright.in ${PROJECT_BINARY_DIR}/paquet/copyright @ONLY)

  # Le changelog doit annoncer la version du paquet : un changement de version sans
  # nouvelle entrée s'arrête ici plutôt que de donner un paquet qui se contredit.
  file(STRINGS ${debian}/changelog premiere_ligne LIMIT_COUNT 1)
  set(version_paquet ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
  string(REGEX MATCH "^bataille-navale \\(([^)]*)\\) " trouve "${premiere_ligne}")
  if(NOT CMAKE_MATCH_1 STREQUAL version_paquet)
    message(FATAL_ERROR "paquet/debian/changelog s'ouvre sur la version « ${CMAKE_MATCH_1} » : "
                        "il lui faut une entrée pour la version ${version_paquet}")
  endif()
  if(NOT BATAILLE_NAVALE_GZIP)
    message(FATAL_ERROR "gzip est introuvable : le changelog du paquet Debian est compressé")
  endif()
  set(changelog_gz ${PROJECT_BINARY_DIR}/paquet/changelog.Debian.gz)
  add_custom_command(
    OUTPUT ${changelog_gz}
    COMMAND ${BATAILLE_NAVALE_GZIP} -9nc ${debian}/changelog > ${changelog_gz}
    DEPENDS ${debian}/changelog
    COMMENT "Compression du changelog du paquet Debian")
  add_custom_target(changelog_debian ALL DEPENDS ${changelog_gz})

  install(FILES ${PROJECT_BINARY_DIR}/paquet/copyright ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/bataille-navale)
  # Dépouillé comme le ferait dh_strip : sans la section .comment non plus (les versions du
  # compilateur), que strip laisse.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${BATAILLE_NAVALE_DOSSIER_JEU}/bataille-navale\"
                      RESULT_VARIABLE code)
      if(NOT code EQUAL 0)
        message(FATAL_ERROR \"strip --remove-section=.comment a échoué (code \${code})\")
      endif()
    endif()")
  # Chaque surcharge de lintian y dit sur une ligne pourquoi elle est là.
  install(FILES ${debian}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          RENAME bataille-navale)
endif()

if(UNIX AND NOT APPLE)
  set(CPACK_GENERATOR DEB)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/paquet_windows.cmake)
include(CPack)
