// Bibliothèque JavaScript liée au jeu par Emscripten (--js-library) : fsync(), que le jeu
// appelle sur chaque fichier écrit (le journal et les six fichiers) avant de le renommer.
//
// Sous Asyncify, le fsync d'Emscripten réécrirait tout IndexedDB à chaque fichier, fichiers
// temporaires compris, et sous NODERAWFS il échoue. Dans la page, un fichier reste donc en
// mémoire jusqu'à la synchronisation du dossier, la transaction IndexedDB qui suit le
// renommage du journal, puis celle qui suit les six renommages (fichiers/stockage_web.cpp et
// web/stockage.js) ; sous node, c'est le vrai fsync du système.
mergeInto(LibraryManager.library, {
  fd_sync: function (fd) {
#if NODERAWFS
    try {
      fs.fsyncSync(FS.getStream(fd).nfd);
    } catch (e) {
      return {{{ cDefine('EIO') }}};
    }
#endif
    return 0;
  },
});
