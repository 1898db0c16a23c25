# Écrit le service worker de la page avec l'empreinte des fichiers qu'il garde : une nouvelle
# construction du site remplace ainsi les fichiers gardés par les navigateurs.
#   cmake -DSITE=dossier -DMODELE=web/service-worker.js -P web_empreinte.cmake
set(empreintes "")
foreach(nom index.html page.css secours.js hors-ligne.js demarrage.js etat.js lecteur.js terminal.js touches.js stockage.js
    bataille-navale.js bataille-navale.wasm xterm.js xterm.css icone.svg
    manifest.webmanifest)
  file(SHA256 ${SITE}/${nom} empreinte)
  string(APPEND empreintes "${empreinte}\n")
endforeach()
string(SHA256 EMPREINTE "${empreintes}")
string(SUBSTRING ${EMPREINTE} 0 16 EMPREINTE)
configure_file(${MODELE} ${SITE}/service-worker.js @ONLY)
