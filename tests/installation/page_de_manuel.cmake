# La page de manuel : rendue par groff sans un seul avertissement, et fidèle au jeu.
#
#   cmake -DPAGE=doc/bataille-navale.6 -DSOURCES=<racine du dépôt> -DVERSION=1.0.0 -P page_de_manuel.cmake
#
# Les messages que la page cite sont relus dans les sources du jeu (textes.h,
# console.cpp, sauvegarde.h) : une page qui ne les écrit plus à l'identique échoue.
# Sans groff, le test écrit « groff introuvable » et CTest le compte comme sauté.

foreach(variable PAGE SOURCES VERSION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "variable ${variable} manquante")
  endif()
endforeach()

find_program(GROFF groff)
if(NOT GROFF)
  message("groff introuvable : la page de manuel n'est pas vérifiée")
  return()
endif()

set(echecs "")
function(echec texte)
  set(echecs "${echecs}  - ${texte}\n" PARENT_SCOPE)
endfunction()

# 1. Aucun avertissement, toutes catégories (-ww), à la largeur d'un terminal ordinaire.
execute_process(COMMAND ${GROFF} -man -Tutf8 -ww -z ${PAGE}
                RESULT_VARIABLE code ERROR_VARIABLE avertissements)
if(NOT code EQUAL 0 OR NOT avertissements STREQUAL "")
  echec("groff -man -Tutf8 -ww (code ${code}) :\n${avertissements}")
endif()

# Le même rendu par man, tel que le joueur le lira.
find_program(MAN man)
if(MAN)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 MAN_DISABLE_SECCOMP=1 LC_ALL=C.UTF-8
                          ${MAN} --warnings=w -l ${PAGE}
                  RESULT_VARIABLE code OUTPUT_VARIABLE rendu_man ERROR_VARIABLE avertissements)
  if(NOT code EQUAL 0 OR NOT avertissements STREQUAL "")
    echec("man --warnings=w -l (code ${code}) :\n${avertissements}")
  endif()
endif()

# 2. Le texte rendu, sans gras ni soulignement, en lignes assez longues pour ne rien couper.
execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou -rLL=400n ${PAGE}
                RESULT_VARIABLE code OUTPUT_VARIABLE rendu)
if(NOT code EQUAL 0)
  echec("rendu en texte impossible (code ${code})")
endif()
string(REGEX REPLACE "[ \t\n]+" " " rendu "${rendu}")

function(doit_contenir texte origine)
  string(REGEX REPLACE "[ \t\n]+" " " attendu "${texte}")
  string(STRIP "${attendu}" attendu)
  string(FIND "${rendu}" "${attendu}" place)
  if(place EQUAL -1)
    echec("« ${attendu} » (${origine}) n'apparaît pas dans la page rendue")
  endif()
  set(echecs "${echecs}" PARENT_SCOPE)
endfunction()

# Un texte du jeu, lu dans sa source : la chaîne C qui suit « NOM[] = ».
file(READ ${SOURCES}/src/commun/textes.h textes_h)
file(READ ${SOURCES}/src/console/console.cpp console_cpp)
file(READ ${SOURCES}/src/sauvegarde/sauvegarde.h sauvegarde_h)
function(texte_du_jeu source nom resultat)
  string(REGEX MATCH "${nom}(\\[\\])? = *\n? *\"([^\"]*)\"" trouve "${${source}}")
  if(trouve STREQUAL "")
    message(FATAL_ERROR "${nom} introuvable dans les sources du jeu")
  endif()
  string(REPLACE "\\n" " " texte "${CMAKE_MATCH_2}")
  set(${resultat} "${texte}" PARENT_SCOPE)
endfunction()

foreach(nom ERREUR_CHOIX HORS_GRILLE SAUVEGARDE_INCOMPLETE PARTIE_STOPPEE TIR_DEJA_EFFECTUE
            ANNONCE_TOUCHE ANNONCE_EAU ENTREZ_X ENTREZ_Y PREFIXE_ECHEC_ENREGISTREMENT ECHANGE_NON_ENREGISTRE
            ESSAYEZ_L_AIDE DEUX_MACHINES_INDISPONIBLE CODE_REFUSE PARTIE_COMPLETE HOTE_COUPE)
  texte_du_jeu(textes_h ${nom} message)
  doit_contenir("${message}" "textes::${nom}")
endforeach()
texte_du_jeu(console_cpp INVITE_PAUSE message)
doit_contenir("${message}" "l'invite de pause")
foreach(nom FICHIER_GRILLE_J1 FICHIER_GRILLE_J2 FICHIER_TIRS_J1 FICHIER_TIRS_J2 FICHIER_SCORE_J1 FICHIER_SCORE_J2)
  texte_du_jeu(sauvegarde_h ${nom} fichier)
  doit_contenir("${fichier}" "${nom}")
endforeach()

# Les rubriques qu'un joueur cherche, accents rendus, et la version du jeu en pied de page.
foreach(rubrique "NOM bataille-navale - "
                 "SYNOPSIS bataille-navale [--pc-fort] bataille-navale --heberger [PORT] bataille-navale --rejoindre HOTE[:PORT] bataille-navale --aide | --version DESCRIPTION"
                 "OPTIONS Un argument" "RÈGLES DU JEU" "Les coordonnées"
                 "SAUVEGARDE" "REPRISE" "SAISIES REFUSÉES" "FIN DE L" "CODE DE RETOUR" "ENVIRONNEMENT"
                 "FICHIERS" "DEUX MACHINES" "Torpilleur 2 cases" "Croiseur 3 cases" "Porte-avions 4 cases")
  doit_contenir("${rubrique}" "rubrique")
endforeach()
doit_contenir("bataille-navale ${VERSION}" "version du projet")
# Chaque option que l'aide du jeu annonce a sa place dans la page.
string(REGEX MATCH "AIDE\\[\\] =[^;]*;" aide "${textes_h}")
string(REGEX MATCHALL "--[a-z-]+" options_de_l_aide "${aide}")
if(options_de_l_aide STREQUAL "")
  echec("aucune option dans textes::AIDE")
endif()
foreach(option ${options_de_l_aide})
  doit_contenir("${option}" "option de l'aide")
endforeach()
if(rendu MATCHES "BATAILLE-NAVALE\\(6\\)")
else()
  echec("l'en-tête n'annonce pas la section 6")
endif()

if(NOT echecs STREQUAL "")
  message(FATAL_ERROR "page de manuel ${PAGE} :\n${echecs}")
endif()
message(STATUS "page de manuel conforme")
