# Lu par cpack avant chaque paquet : SOURCE_DATE_EPOCH, s'il n'est pas déjà donné,
# devient la date du dernier commit. Sans git ni dépôt, le paquet porte l'heure courante.
# Des sources copiées sans leur .git ne prennent pas la date d'un dépôt qui les contiendrait.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  find_program(GIT git)
  if(GIT AND EXISTS ${CPACK_BATAILLE_NAVALE_SOURCES}/.git)
    execute_process(COMMAND ${GIT} -C ${CPACK_BATAILLE_NAVALE_SOURCES} log -1 --format=%ct
                    OUTPUT_VARIABLE date_du_commit OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE code ERROR_QUIET)
  endif()
  if(GIT AND code EQUAL 0 AND date_du_commit MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${date_du_commit})
  else()
    message(WARNING "ni SOURCE_DATE_EPOCH ni commit lisible : le paquet porte l'heure courante "
                    "et n'est pas reproductible")
  endif()
endif()
# En temps universel : une date d'entrée de .zip s'écrit en heure locale.
set(ENV{TZ} UTC)
