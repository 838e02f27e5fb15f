# Where an install puts each kind of file, in GNUInstallDirs' names, and the one thing
# the program must know of it: the path from its own folder to its assets.
#
#   CMAKE_INSTALL_BINDIR         varnoth and varnoth-levels            (bin)
#   CMAKE_INSTALL_DATADIR        the asset folder, DATADIR/varnoth     (share)
#   CMAKE_INSTALL_DATAROOTDIR    applications/, icons/, metainfo/, mime/: where desktops look
#   CMAKE_INSTALL_MANDIR         man6/varnoth.6.gz, man6/varnoth-levels.6.gz
#   CMAKE_INSTALL_DOCDIR         copyright, changelog.gz               (share/doc/varnoth)
#
# Debian keeps games apart: -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games
# gives PREFIX/games/varnoth and PREFIX/share/games/varnoth, while the desktop files stay
# in PREFIX/share. The installed program finds its assets from where it runs, so an
# install into another prefix (`cmake --install B --prefix DIR`, a package's staging
# folder) works as well as the configured one.
include(GNUInstallDirs)

# The documentation folder is named for the package, not for the CMake project.
if("$CACHE{CMAKE_INSTALL_DOCDIR}" STREQUAL "")
  set(CMAKE_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/varnoth")
  GNUInstallDirs_get_absolute_install_dir(CMAKE_INSTALL_FULL_DOCDIR CMAKE_INSTALL_DOCDIR DOCDIR)
endif()

set(VARNOTH_APP_ID org.varnoth.Varnoth)
set(VARNOTH_INSTALL_ASSETDIR "${CMAKE_INSTALL_DATADIR}/varnoth")

# The assets seen from the program's folder: relative while both folders are below the
# prefix (the usual case), absolute when one of them was given as an absolute path.
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
  set(VARNOTH_ASSETS_FROM_BINDIR "${CMAKE_INSTALL_FULL_DATADIR}/varnoth")
else()
  set(varnoth_assets "/prefix/${VARNOTH_INSTALL_ASSETDIR}")
  cmake_path(RELATIVE_PATH varnoth_assets BASE_DIRECTORY "/prefix/${CMAKE_INSTALL_BINDIR}"
             OUTPUT_VARIABLE VARNOTH_ASSETS_FROM_BINDIR)
  cmake_path(NORMAL_PATH VARNOTH_ASSETS_FROM_BINDIR)
  string(REGEX REPLACE "/$" "" VARNOTH_ASSETS_FROM_BINDIR "${VARNOTH_ASSETS_FROM_BINDIR}")
  unset(varnoth_assets)
endif()
