# Lu par cpack avant chaque paquet Windows : les entrées de l'archive prennent la date du
# dernier commit (SOURCE_DATE_EPOCH, sauf s'il est déjà donné), lue au moment du paquet
# pour qu'un commit fait après la configuration compte. En temps universel : une date
# de .zip s'écrit en heure locale.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_BATAILLE_NAVALE_GIT)
  execute_process(COMMAND "${CPACK_BATAILLE_NAVALE_GIT}" log -1 --format=%ct
                  WORKING_DIRECTORY "${CPACK_BATAILLE_NAVALE_SOURCES}"
                  OUTPUT_VARIABLE date_du_commit OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_echec ERROR_QUIET)
  if(NOT git_echec AND date_du_commit MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${date_du_commit})
  endif()
endif()
set(ENV{TZ} UTC)
