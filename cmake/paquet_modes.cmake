# Lu par cpack une fois le .deb écrit : les trois membres de l'archive ar (debian-binary,
# control.tar.gz, data.tar.gz) y portent les droits que le umask a donnés à leurs fichiers
# de travail (664 sous un umask 002). Ils sont ramenés à 644, comme dpkg-deb les écrit,
# pour qu'un même commit donne le même paquet quel que soit le umask de qui le construit.
#
# Chaque en-tête de membre fait 60 octets : le mode en octal à l'octet 40 (8 caractères),
# la taille en décimal à l'octet 48 (10 caractères) ; un membre de taille impaire est
# suivi d'un octet de remplissage.
foreach(paquet IN LISTS CPACK_PACKAGE_FILES)
  if(NOT paquet MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE ${paquet} taille_paquet)
  set(entete 8)
  while(entete LESS taille_paquet)
    math(EXPR champ_mode "${entete} + 40")
    math(EXPR champ_taille "${entete} + 48")
    file(READ ${paquet} taille OFFSET ${champ_taille} LIMIT 10)
    string(STRIP "${taille}" taille)
    if(NOT taille MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${paquet} : en-tête de membre illisible à l'octet ${entete}")
    endif()
    execute_process(COMMAND printf "%-8s" 100644
                    COMMAND dd of=${paquet} bs=1 seek=${champ_mode} conv=notrunc status=none
                    RESULT_VARIABLE code)
    if(NOT code EQUAL 0)
      message(FATAL_ERROR "${paquet} : droits du membre à l'octet ${entete} non réécrits")
    endif()
    math(EXPR entete "${entete} + 60 + ${taille} + ${taille} % 2")
  endwhile()
endforeach()
