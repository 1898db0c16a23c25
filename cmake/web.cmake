# La page web : le jeu compilé par Emscripten et xterm.js, en un dossier statique
# (site/) qu'un serveur web quelconque héberge tel quel.
#
# Deux liaisons des mêmes objets :
# - bataille-navale.js et .wasm pour la page (terminal xterm.js, sauvegardes dans IndexedDB) ;
# - bataille-navale-node.js, un seul fichier, pour node : les flux et le dossier du processus,
#   pour jouer les cas de bout en bout comme l'exécutable natif.

# Les lectures du terminal de la page attendent le joueur : Asyncify suspend le jeu pendant
# ce temps. La pile d'Asyncify doit contenir les appels d'une lecture au fond d'iostream.
# web/synchronisation.js remplace le fsync d'Emscripten (voir ce fichier).
set(options_web_communes
  --js-library ${PROJECT_SOURCE_DIR}/web/synchronisation.js
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=65536
  -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1)

# La page lance main elle-même (ccall asynchrone) pour savoir quand la partie finit.
target_link_options(bataille-navale PRIVATE ${options_web_communes}
  -sENVIRONMENT=web
  -sINVOKE_RUN=0
  -sEXPORTED_RUNTIME_METHODS=ccall
  -lidbfs.js)

# Sous node 20, le chargeur d'Emscripten 3.1.6 essaierait fetch() sur le chemin du module :
# le module est donc inclus dans le script. NODERAWFS : les vrais fichiers du dossier courant.
add_executable(bataille-navale-node src/jeu/main.cpp src/jeu/sans_reseau.cpp)
target_link_libraries(bataille-navale-node PRIVATE bataille_navale plateforme)
target_link_options(bataille-navale-node PRIVATE ${options_web_communes}
  -sENVIRONMENT=node
  -sNODERAWFS=1
  -sSINGLE_FILE=1
  -lidbfs.js)

# xterm.js vient du registre npm, à la version épinglée par web/package-lock.json.
find_program(BATAILLE_NAVALE_NPM npm REQUIRED)
find_program(BATAILLE_NAVALE_NODE node REQUIRED)
# Avec les tests, puppeteer-core aussi (sans navigateur : il mène le chromium et le firefox du système).
if(BUILD_TESTING)
  set(options_npm)
else()
  set(options_npm --omit=dev)
endif()
set(dossier_npm ${PROJECT_BINARY_DIR}/npm)
set(xterm ${dossier_npm}/node_modules/@xterm/xterm)
add_custom_command(
  OUTPUT ${xterm}/lib/xterm.js ${xterm}/css/xterm.css ${xterm}/LICENSE
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dossier_npm}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/package.json
          ${PROJECT_SOURCE_DIR}/web/package-lock.json ${dossier_npm}
  COMMAND ${CMAKE_COMMAND} -E chdir ${dossier_npm}
          ${BATAILLE_NAVALE_NPM} ci ${options_npm} --ignore-scripts --no-audit --no-fund
  DEPENDS ${PROJECT_SOURCE_DIR}/web/package.json ${PROJECT_SOURCE_DIR}/web/package-lock.json
  COMMENT "xterm.js depuis le registre npm"
  VERBATIM)

set(site ${PROJECT_BINARY_DIR}/site)
set(fichiers_de_la_page index.html page.css secours.js hors-ligne.js demarrage.js etat.js lecteur.js terminal.js touches.js
    stockage.js manifest.webmanifest icone.svg)
list(TRANSFORM fichiers_de_la_page PREPEND ${PROJECT_SOURCE_DIR}/web/ OUTPUT_VARIABLE sources_de_la_page)
add_custom_command(
  OUTPUT ${site}/index.html ${site}/service-worker.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
  COMMAND ${CMAKE_COMMAND} -E copy ${sources_de_la_page} ${site}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:bataille-navale>
          $<TARGET_FILE_DIR:bataille-navale>/bataille-navale.wasm ${site}
  COMMAND ${CMAKE_COMMAND} -E copy ${xterm}/lib/xterm.js ${xterm}/css/xterm.css ${site}
  COMMAND ${CMAKE_COMMAND} -E copy ${xterm}/LICENSE ${site}/xterm-LICENSE
  # Le service worker en dernier : il porte l'empreinte de tout ce qu'il garde.
  COMMAND ${CMAKE_COMMAND} -DSITE=${site} -DMODELE=${PROJECT_SOURCE_DIR}/web/service-worker.js
          -P ${PROJECT_SOURCE_DIR}/cmake/web_empreinte.cmake
  DEPENDS bataille-navale ${sources_de_la_page} ${PROJECT_SOURCE_DIR}/web/service-worker.js
          ${PROJECT_SOURCE_DIR}/cmake/web_empreinte.cmake
          ${xterm}/lib/xterm.js ${xterm}/css/xterm.css ${xterm}/LICENSE
  COMMENT "Le dossier statique de la page : ${site}"
  VERBATIM)
add_custom_target(page_web ALL DEPENDS ${site}/index.html)

# La page jouée dans chromium et firefox sans tête (puppeteer-core, serveur local sur 127.0.0.1).
if(BUILD_TESTING)
  # Chaque fichier dans chromium, puis dans firefox (firefox-esr de Debian, mené par WebDriver BiDi) :
  # page_NOM et page_NOM_firefox.
  foreach(navigateur chromium firefox)
    foreach(essai partie entrees_hostiles ecrans site reglages)
      set(nom page_${essai})
      if(navigateur STREQUAL "firefox")
        set(nom page_${essai}_firefox)
      endif()
      add_test(NAME ${nom} COMMAND ${BATAILLE_NAVALE_NODE} --test ${PROJECT_SOURCE_DIR}/web/essais/${essai}.test.js)
      set_tests_properties(${nom} PROPERTIES TIMEOUT 300 ENVIRONMENT
        "NAVIGATEUR=${navigateur};NODE_PATH=${dossier_npm}/node_modules;BATAILLE_NAVALE_SITE=${site};BATAILLE_NAVALE_REFERENCE=$<TARGET_FILE:bataille-navale-node>;DOSSIER_DES_CAS=${PROJECT_SOURCE_DIR}/tests/bout_en_bout/cas")
    endforeach()
  endforeach()
endif()
