# Lu par cpack une fois les fichiers posés dans le dossier de préparation, avant le .deb :
# les dossiers y ont été créés sous le umask de qui construit (700 sous un umask 077, et le
# paquet installerait des dossiers illisibles). Ils passent en 755, comme dans tout paquet
# Debian ; les fichiers ont déjà les droits que leur donne install().
# Les autres générateurs (les archives de Windows) ne sont pas concernés.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
file(GLOB_RECURSE dossiers LIST_DIRECTORIES true ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
foreach(dossier IN LISTS dossiers)
  if(IS_DIRECTORY ${dossier} AND NOT IS_SYMLINK ${dossier})
    file(CHMOD ${dossier} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                      WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
