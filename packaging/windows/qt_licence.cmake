# The Windows program holds Qt (qtbase) linked statically, under the GNU LGPL version 3.
# Beside the programs go the licence texts and a note that says what Qt is in the program,
# where its source is and how the program is linked again with another Qt. Included by
# ui/CMakeLists.txt where the Qt is static.
configure_file(${CMAKE_CURRENT_LIST_DIR}/Qt-licence.txt.in
               ${CMAKE_CURRENT_BINARY_DIR}/Qt-licence.txt @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/Qt-licence.txt DESTINATION licences)
# The texts of the licences, and the copyright file of the Qt source with the notices and
# licences of the libraries bundled in it (FreeType, HarfBuzz, libpng, PCRE2, zlib, ...),
# as the build machine has them (Debian: base-files, libqt6core6).
foreach(licence IN ITEMS LGPL-3 GPL-3)
  install(FILES /usr/share/common-licenses/${licence} DESTINATION licences
          RENAME ${licence}.txt)
endforeach()
install(FILES /usr/share/doc/libqt6core6/copyright DESTINATION licences
        RENAME Qt-copyright.txt)
