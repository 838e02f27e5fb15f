# Installing the desktop program, in the folders VarnothLayout.cmake names:
#   BINDIR/varnoth, BINDIR/varnoth-levels            the game and the level tool
#   DATADIR/varnoth/                                 the assets, found from BINDIR
#   DATAROOTDIR/applications/org.varnoth.Varnoth.desktop    the menu entry
#   DATAROOTDIR/icons/hicolor/*/apps/org.varnoth.Varnoth.*  its icon, every size and SVG
#   DATAROOTDIR/metainfo/org.varnoth.Varnoth.metainfo.xml   the software centres' page
#   DATAROOTDIR/mime/packages/org.varnoth.Varnoth.xml       the type of .lvl files
#   MANDIR/man6/varnoth.6.gz, varnoth-levels.6.gz
#   DOCDIR/copyright, DOCDIR/changelog.gz            in Debian's formats
# The `uninstall` target takes a direct install out of CMAKE_INSTALL_PREFIX again (see
# VarnothInstallRecord.cmake); `cmake -D PREFIX=DIR -P BUILD/uninstall.cmake` out of any
# other prefix. `cpack` (run in BUILD, or `cpack --preset package`) makes a Debian
# package of the same files under /usr: stripped, with its lintian overrides, its
# dependencies read from the libraries the programs link (dpkg-shlibdeps) and the
# sound library, which the program loads when its audio opens and so names by hand.
# Desktop builds only: the assets come from the generator.
if(NOT TARGET varnoth OR NOT TARGET assets)
  return()
endif()
find_program(VARNOTH_GZIP gzip REQUIRED)

# Every folder an install puts files in, for its record of the folders it made.
set(varnoth_install_folders "")
macro(varnoth_install_to folder)
  list(APPEND varnoth_install_folders "${folder}")
endmacro()

set(varnoth_record ${VARNOTH_INSTALL_ASSETDIR}/install-record.txt)
install(CODE "
if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/VarnothInstallRecord.cmake\")
  include(\"${PROJECT_BINARY_DIR}/install_folders.cmake\")
  varnoth_record_begin(\"\${CMAKE_INSTALL_PREFIX}\" \"\${VARNOTH_INSTALL_FOLDERS}\" \"\${VARNOTH_INSTALL_TREES}\")
endif()")

install(TARGETS varnoth varnoth-levels RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
varnoth_install_to(${CMAKE_INSTALL_BINDIR})

# The asset tree without the icon theme's folders, which go where desktops look.
install(DIRECTORY ${PROJECT_BINARY_DIR}/assets/ DESTINATION ${VARNOTH_INSTALL_ASSETDIR}
  PATTERN hicolor EXCLUDE)
varnoth_install_to(${VARNOTH_INSTALL_ASSETDIR})
install(DIRECTORY ${PROJECT_BINARY_DIR}/assets/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons)
varnoth_install_to(${CMAKE_INSTALL_DATAROOTDIR}/icons)

install(FILES ${PROJECT_SOURCE_DIR}/desktop/${VARNOTH_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
varnoth_install_to(${CMAKE_INSTALL_DATAROOTDIR}/applications)
configure_file(${PROJECT_SOURCE_DIR}/desktop/${VARNOTH_APP_ID}.metainfo.xml
  ${PROJECT_BINARY_DIR}/${VARNOTH_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${VARNOTH_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
varnoth_install_to(${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${VARNOTH_APP_ID}.mime.xml
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/mime/packages RENAME ${VARNOTH_APP_ID}.xml)
varnoth_install_to(${CMAKE_INSTALL_DATAROOTDIR}/mime/packages)

# Man pages and the changelog compressed as Debian ships them: gzip -9 without the
# file's name and time, so that the same source gives the same bytes.
set(varnoth_gzipped "")
function(varnoth_gzip source name)
  set(copy ${PROJECT_BINARY_DIR}/packaging/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${VARNOTH_GZIP} -9nf ${copy}
    DEPENDS ${source}
    VERBATIM)
  set(varnoth_gzipped ${varnoth_gzipped} ${copy}.gz PARENT_SCOPE)
endfunction()
foreach(page varnoth.6 varnoth-levels.6)
  configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.in ${PROJECT_BINARY_DIR}/packaging/man/${page} @ONLY)
  varnoth_gzip(${PROJECT_BINARY_DIR}/packaging/man/${page} ${page})
endforeach()
varnoth_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog changelog)
add_custom_target(packaging_files ALL DEPENDS ${varnoth_gzipped})
install(FILES ${PROJECT_BINARY_DIR}/packaging/varnoth.6.gz ${PROJECT_BINARY_DIR}/packaging/varnoth-levels.6.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
varnoth_install_to(${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
varnoth_install_to(${CMAKE_INSTALL_DOCDIR})

# The changelog's newest entry is the version being built: a package whose changelog
# says otherwise is refused by lintian, so the mismatch stops the configure instead.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog varnoth_changelog_top LIMIT_COUNT 1)
if(NOT varnoth_changelog_top MATCHES "^varnoth \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with '${varnoth_changelog_top}': "
    "its newest entry must be version ${PROJECT_VERSION}, the project's")
endif()

install(CODE "
if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
  varnoth_record_end(\"\${CMAKE_INSTALL_PREFIX}\" \"\${CMAKE_INSTALL_PREFIX}/${varnoth_record}\"
    \"\${CMAKE_INSTALL_MANIFEST_FILES}\" \"\${VARNOTH_RECORD_MADE}\")
endif()")
# What the first step of the install reads: known only once every rule above is made.
file(WRITE ${PROJECT_BINARY_DIR}/install_folders.cmake
  "set(VARNOTH_INSTALL_FOLDERS \"${varnoth_install_folders}\")\n"
  "set(VARNOTH_INSTALL_TREES \"${PROJECT_BINARY_DIR}/assets;${VARNOTH_INSTALL_ASSETDIR};"
  "${PROJECT_BINARY_DIR}/assets/icons/hicolor;${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor\")\n")

configure_file(${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake.in ${PROJECT_BINARY_DIR}/uninstall.cmake @ONLY)
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -D PREFIX=${CMAKE_INSTALL_PREFIX} -P ${PROJECT_BINARY_DIR}/uninstall.cmake
  VERBATIM)

# The Debian package.
set(VARNOTH_MAINTAINER "Varnoth developers <maintainers@varnoth.org>" CACHE STRING
  "The Debian package's maintainer: a name and a mail address that reaches them")
set(CPACK_PACKAGE_NAME varnoth)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Varnoth")
set(CPACK_PACKAGE_CONTACT "${VARNOTH_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VARNOTH_MAINTAINER}")
# The synopsis, then the long description: each line shorter than 80 columns as dpkg
# shows it, a lone "." for an empty line.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "isometric gem-stacking puzzle game")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Varnoth shows a square board in isometric view, four to ten cells a side,
with columns of coloured gems. Every level gives a target arrangement and a
shuffled start of the same gems: pick up a free gem and put it on another
column or an empty cell until the board matches the target.
.
Twenty levels open one after another. Every move can be taken back, each
level shows its par (the length of a shortest solution, found by the
game's own solver) and earns up to three stars, and a hint shows the next
move of a shortest solution. Each gem colour carries its own symbol, so
the game can be played without telling colours apart.
.
The package also holds a level editor (varnoth --editor) and varnoth-levels,
a command-line tool that checks, solves and formats level files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded with dlopen after the first frame (engine/src/sdl/mixer_library.h), so invisible
# to dpkg-shlibdeps; 2.6 is the first with every function the audio looks up.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0 (>= 2.6.0)")
# Stripped in the staging folder as Debian strips (see package_staging.cmake.in);
# the debugging information stays in the build.
set(CPACK_STRIP_FILES OFF)
set(VARNOTH_PACKAGED_PROGRAMS ${CMAKE_INSTALL_BINDIR}/varnoth ${CMAKE_INSTALL_BINDIR}/varnoth-levels)
find_program(VARNOTH_STRIP NAMES ${CMAKE_STRIP} strip REQUIRED)
configure_file(${PROJECT_SOURCE_DIR}/cmake/package_staging.cmake.in ${PROJECT_BINARY_DIR}/package_staging.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/package_staging.cmake)
include(CPack)
