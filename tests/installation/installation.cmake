# « cmake --install » dans un préfixe neuf, puis une courte partie à deux jouée par
# tube avec l'exécutable installé, dans un dossier courant à part.
#
#   cmake -DCONSTRUCTION=<dossier de construction> -DCONFIG=<Release...> -DESSAI=<dossier neuf>
#         -DEXECUTABLE=bataille-navale -DDOSSIER_JEU=bin -DMANDIR=share/man
#         -DPAGE_INSTALLEE=bataille-navale.6.gz -DPAGE_SOURCE=doc/bataille-navale.6
#         [-DPAQUET_DEBIAN=ON -DDATAROOTDIR=share] -P installation.cmake
#
# PAQUET_DEBIAN, pour la construction du paquet Debian : s'y ajoutent son copyright,
# son changelog et ses surcharges de lintian.

foreach(variable CONSTRUCTION ESSAI EXECUTABLE DOSSIER_JEU MANDIR PAGE_INSTALLEE PAGE_SOURCE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "variable ${variable} manquante")
  endif()
endforeach()

set(prefixe ${ESSAI}/prefixe)
set(partie ${ESSAI}/partie)
file(REMOVE_RECURSE ${ESSAI})
file(MAKE_DIRECTORY ${partie})

set(echecs "")
macro(echec texte)
  string(APPEND echecs "  - ${texte}\n")
endmacro()

# 1. L'installation pose l'exécutable et la page de manuel (et les deux fichiers du
#    fichiers du paquet Debian pour sa construction), et rien d'autre.
set(options_config "")
if(CONFIG)
  set(options_config --config ${CONFIG})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${CONSTRUCTION} --prefix ${prefixe} ${options_config}
                RESULT_VARIABLE code OUTPUT_VARIABLE journal ERROR_VARIABLE journal)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "cmake --install a échoué (code ${code}) :\n${journal}")
endif()

file(GLOB_RECURSE installes RELATIVE ${prefixe} ${prefixe}/*)
list(SORT installes)
set(attendus ${DOSSIER_JEU}/${EXECUTABLE} ${MANDIR}/man6/${PAGE_INSTALLEE})
if(PAQUET_DEBIAN)
  list(APPEND attendus ${DATAROOTDIR}/doc/bataille-navale/copyright
       ${DATAROOTDIR}/doc/bataille-navale/changelog.Debian.gz ${DATAROOTDIR}/lintian/overrides/bataille-navale)
endif()
list(SORT attendus)
if(NOT installes STREQUAL attendus)
  echec("fichiers installés : « ${installes} », attendus : « ${attendus} »")
endif()

# La page installée est la page des sources, compressée ou non.
set(page ${prefixe}/${MANDIR}/man6/${PAGE_INSTALLEE})
if(EXISTS ${page})
  if(PAGE_INSTALLEE MATCHES "\\.gz$")
    find_program(GZIP gzip REQUIRED)
    execute_process(COMMAND ${GZIP} -dc ${page} OUTPUT_VARIABLE page_lue RESULT_VARIABLE code)
  else()
    file(READ ${page} page_lue)
  endif()
  file(READ ${PAGE_SOURCE} page_attendue)
  if(NOT page_lue STREQUAL page_attendue)
    echec("la page installée ${page} diffère de ${PAGE_SOURCE}")
  endif()
endif()

# 2. Une partie à deux : les flottes, un échange (le joueur 1 touche le Croiseur
#    en 3 2, le joueur 2 tire dans l'eau en 8 8), puis l'arrêt par 99.
set(flotte "1 1\n1 2\n3 1\n3 2\n3 3\n5 1\n5 2\n5 3\n5 4\n")
file(WRITE ${ESSAI}/entree "0\nAna\nBea\n0\n${flotte}${flotte}3 2\n8 8\n99 1\n")
execute_process(COMMAND ${prefixe}/${DOSSIER_JEU}/${EXECUTABLE}
                WORKING_DIRECTORY ${partie}
                INPUT_FILE ${ESSAI}/entree
                RESULT_VARIABLE code OUTPUT_VARIABLE sortie ERROR_VARIABLE erreurs
                TIMEOUT 60)
if(NOT code STREQUAL "0")
  echec("le jeu installé a rendu « ${code} » au lieu de 0")
endif()
string(FIND "${sortie}" "PARTIE STOPPEE" place)
if(place EQUAL -1)
  echec("« PARTIE STOPPEE » absent de la sortie")
endif()
if(NOT erreurs STREQUAL "")
  echec("sortie d'erreur non vide : ${erreurs}")
endif()

# La sauvegarde est dans le dossier courant, avec le contenu de cet échange.
set(flotte_enregistree "TT--------------CCC-------------PPPP----------------------------")
string(REPEAT "-" 17 avant_le_coup)
string(REPEAT "-" 46 apres_le_coup)
string(REPEAT "-" 63 eau_avant)
set(contenus
  grille_j1.txt "${flotte_enregistree}"
  grille_j2.txt "${flotte_enregistree}"
  grille_j1_tirs.txt "${avant_le_coup}O${apres_le_coup}"
  grille_j2_tirs.txt "${eau_avant}X"
  tc1.txt "10"
  tc2.txt "0")
while(contenus)
  list(POP_FRONT contenus nom attendu)
  if(NOT EXISTS ${partie}/${nom})
    echec("${nom} n'a pas été écrit dans le dossier courant")
    continue()
  endif()
  file(READ ${partie}/${nom} lu)
  if(NOT lu STREQUAL attendu)
    echec("${nom} contient « ${lu} » au lieu de « ${attendu} »")
  endif()
endwhile()
file(GLOB dans_la_partie RELATIVE ${partie} ${partie}/*)
list(SORT dans_la_partie)
# Les six fichiers et le fichier de verrou du dossier.
set(six_fichiers bataille-navale.verrou grille_j1.txt grille_j1_tirs.txt grille_j2.txt grille_j2_tirs.txt tc1.txt tc2.txt)
if(NOT dans_la_partie STREQUAL six_fichiers)
  echec("le dossier courant contient « ${dans_la_partie} » au lieu des six fichiers et du verrou")
endif()
file(GLOB_RECURSE dans_le_prefixe RELATIVE ${prefixe} ${prefixe}/*)
list(SORT dans_le_prefixe)
if(NOT dans_le_prefixe STREQUAL installes)
  echec("la partie a écrit dans le préfixe d'installation : ${dans_le_prefixe}")
endif()

if(NOT echecs STREQUAL "")
  message(FATAL_ERROR "installation dans ${prefixe} :\n${echecs}")
endif()
message(STATUS "installation et partie conformes")
