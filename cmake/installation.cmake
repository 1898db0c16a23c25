# Ce que « cmake --install » pose : l'exécutable et la page de manuel (section 6, les jeux).
#
# L'exécutable va dans bin/ pour une installation ordinaire : c'est le dossier que le PATH
# de chacun contient déjà. Le paquet Debian le met dans games/ (/usr/games), où la charte
# Debian range les jeux ; son préréglage change ce dossier, pas le reste de l'installation.
set(BATAILLE_NAVALE_DOSSIER_JEU ${CMAKE_INSTALL_BINDIR}
    CACHE STRING "Dossier du jeu installé, relatif au préfixe (games dans le paquet Debian)")
install(TARGETS bataille-navale RUNTIME DESTINATION ${BATAILLE_NAVALE_DOSSIER_JEU})

# La page est écrite en ASCII (accents en échappements groff) : elle s'installe
# telle quelle. Compressée par gzip -9n si gzip est là, comme dans les paquets
# Debian (-n : ni nom ni date dans l'archive, le paquet reste reproductible).
set(BATAILLE_NAVALE_PAGE_SOURCE ${PROJECT_SOURCE_DIR}/doc/bataille-navale.6)
find_program(BATAILLE_NAVALE_GZIP gzip)
if(BATAILLE_NAVALE_GZIP)
  set(BATAILLE_NAVALE_PAGE_INSTALLEE bataille-navale.6.gz)
  set(page_construite ${PROJECT_BINARY_DIR}/doc/bataille-navale.6)
  add_custom_command(
    OUTPUT ${page_construite}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
    COMMAND ${CMAKE_COMMAND} -E copy ${BATAILLE_NAVALE_PAGE_SOURCE} ${page_construite}
    COMMAND ${BATAILLE_NAVALE_GZIP} -9nf ${page_construite}
    DEPENDS ${BATAILLE_NAVALE_PAGE_SOURCE}
    COMMENT "Compression de la page de manuel"
    VERBATIM)
  add_custom_target(page_de_manuel ALL DEPENDS ${page_construite}.gz)
  install(FILES ${page_construite}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  set(BATAILLE_NAVALE_PAGE_INSTALLEE bataille-navale.6)
  install(FILES ${BATAILLE_NAVALE_PAGE_SOURCE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()
