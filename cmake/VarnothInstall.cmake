# Installing the desktop program: `cmake --install BUILD --prefix DIR` puts
#   DIR/bin/varnoth                                  the program
#   DIR/share/varnoth/                               its assets, which it finds from bin/
#   DIR/share/applications/org.varnoth.Varnoth.desktop   the desktop menus' entry
#   DIR/share/icons/hicolor/NxN/apps/varnoth.png     its icon, drawn by the asset generator
#   DIR/share/metainfo/org.varnoth.Varnoth.metainfo.xml  the software centres' description
# and `cpack -G DEB` (run in BUILD) makes a Debian package of the same files under /usr,
# its dependencies read from the libraries the program links (dpkg-shlibdeps) and the
# sound library, which it loads when its audio opens and so names by hand.
# Desktop builds only: the assets come from the generator.
if(NOT TARGET varnoth OR NOT TARGET assets)
  return()
endif()
include(GNUInstallDirs)

set(VARNOTH_APP_ID org.varnoth.Varnoth)
install(TARGETS varnoth RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_BINARY_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/varnoth
  PATTERN icons EXCLUDE)
install(DIRECTORY ${PROJECT_BINARY_DIR}/assets/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${VARNOTH_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${PROJECT_SOURCE_DIR}/desktop/${VARNOTH_APP_ID}.metainfo.xml
  ${PROJECT_BINARY_DIR}/${VARNOTH_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${VARNOTH_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_PACKAGE_NAME varnoth)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Varnoth")
set(CPACK_PACKAGE_CONTACT "Varnoth developers <varnoth@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Isometric gem-stacking puzzle game")
set(CPACK_PACKAGE_DESCRIPTION "Rebuild the target arrangement of coloured gems on an isometric board, over twenty levels, with a level editor.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded with dlopen after the first frame (engine/src/sdl/mixer_library.h), so invisible
# to dpkg-shlibdeps; 2.6 is the first with every function the audio looks up.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0 (>= 2.6.0)")
set(CPACK_STRIP_FILES ON)  # the debugging information stays in the build
include(CPack)
