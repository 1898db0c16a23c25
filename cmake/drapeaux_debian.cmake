# Les drapeaux de construction de Debian, avec son durcissement complet (hardening=+all :
# exécutable PIE, relocations relro résolues dès le lancement par bind-now, fonctions
# vérifiées par _FORTIFY_SOURCE, pile protégée...), tels que dpkg-buildflags les donne sur
# la machine qui construit : le préréglage du paquet Debian les prend.
#
# Lancé depuis la racine des sources : son -ffile-prefix-map y retire ce chemin des objets.
# -g et -O2 sont écartés : l'optimisation est celle de CMAKE_BUILD_TYPE et l'exécutable du
# paquet est dépouillé de ses symboles.

find_program(BATAILLE_NAVALE_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT BATAILLE_NAVALE_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "dpkg-buildflags est introuvable (paquet Debian dpkg-dev) : "
                      "il donne les drapeaux de construction du paquet Debian")
endif()

foreach(drapeaux CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all "DEB_CXXFLAGS_MAINT_STRIP=-g -O2"
            ${BATAILLE_NAVALE_DPKG_BUILDFLAGS} --get ${drapeaux}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    RESULT_VARIABLE code
    OUTPUT_VARIABLE debian_${drapeaux}
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${drapeaux} a échoué (code ${code})")
  endif()
endforeach()

# Ajoutés à ceux du cache, sans l'écrire : une nouvelle configuration ne les double pas.
string(APPEND CMAKE_CXX_FLAGS " ${debian_CPPFLAGS} ${debian_CXXFLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${debian_LDFLAGS}")
message(STATUS "Drapeaux de Debian (hardening=+all) : ${debian_CPPFLAGS} ${debian_CXXFLAGS} ; liaison : ${debian_LDFLAGS}")
