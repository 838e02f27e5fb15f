# The C libraries of the web build, compiled for WebAssembly from Debian's own source
# packages (scripts/web-sources fetches them at pinned versions into
# VARNOTH_DEBIAN_SRC). Each becomes the imported name the native build gets from
# pkg-config or find_package, so the libraries above link them unchanged.
#   Lua 5.1    the level and settings files run in it
#   SQLite     the progress store, as on the desktop (one file, one durable commit per
#              change), kept in the browser by the page's storage
#   zlib, libpng  image decoding and the script's screenshots: the same pixels as the
#              desktop renderer decodes, with no round trip through a canvas
# Sound (Ogg Vorbis) and the text field's font are the browser's own: Web Audio decodes
# the files, a 2-D canvas draws the text.
set(VARNOTH_DEBIAN_SRC "${PROJECT_SOURCE_DIR}/build/debian-src" CACHE PATH
    "Where scripts/web-sources unpacked the Debian source packages")
set(src "${VARNOTH_DEBIAN_SRC}")
foreach(tree lua5.1-5.1.5 sqlite3-3.40.1/bld zlib-1.2.13.dfsg libpng1.6-1.6.39)
  if(NOT EXISTS "${src}/${tree}")
    message(FATAL_ERROR "No ${src}/${tree}: run scripts/setup (it fetches the web build's sources)")
  endif()
endforeach()

# Third-party code keeps its own warnings out of ours, and is built for size (all of it
# is downloaded before the first frame), but for the image decoding, which the first
# frame waits for.
function(varnoth_web_dep target)
  target_compile_options(${target} PRIVATE -w -Oz)
endfunction()
function(varnoth_web_fast_dep target)
  target_compile_options(${target} PRIVATE -w -O2)
endfunction()

set(lua_dir "${src}/lua5.1-5.1.5/src")
add_library(web_lua STATIC
  ${lua_dir}/lapi.c ${lua_dir}/lcode.c ${lua_dir}/ldebug.c ${lua_dir}/ldo.c ${lua_dir}/ldump.c
  ${lua_dir}/lfunc.c ${lua_dir}/lgc.c ${lua_dir}/llex.c ${lua_dir}/lmem.c ${lua_dir}/lobject.c
  ${lua_dir}/lopcodes.c ${lua_dir}/lparser.c ${lua_dir}/lstate.c ${lua_dir}/lstring.c
  ${lua_dir}/ltable.c ${lua_dir}/ltm.c ${lua_dir}/lundump.c ${lua_dir}/lvm.c ${lua_dir}/lzio.c
  ${lua_dir}/lauxlib.c ${lua_dir}/lbaselib.c ${lua_dir}/ldblib.c ${lua_dir}/liolib.c
  ${lua_dir}/lmathlib.c ${lua_dir}/loslib.c ${lua_dir}/ltablib.c ${lua_dir}/lstrlib.c
  ${lua_dir}/loadlib.c ${lua_dir}/linit.c)
# Debian's patch names the platform's library folder in a generated header; a page loads
# no modules, so any name does.
file(WRITE ${CMAKE_BINARY_DIR}/web-deps/lua5.1-deb-multiarch.h "#define DEB_HOST_MULTIARCH \"wasm32-emscripten\"\n")
target_include_directories(web_lua SYSTEM PUBLIC ${lua_dir} "${src}/lua5.1-5.1.5/etc" ${CMAKE_BINARY_DIR}/web-deps)
varnoth_web_dep(web_lua)
add_library(PkgConfig::LUA51 ALIAS web_lua)

add_library(web_sqlite STATIC "${src}/sqlite3-3.40.1/bld/sqlite3.c")
target_include_directories(web_sqlite SYSTEM PUBLIC "${src}/sqlite3-3.40.1/bld")
# The options SQLite's one-file source was generated with (web/sqlite-options.txt).
file(STRINGS ${PROJECT_SOURCE_DIR}/web/sqlite-options.txt sqlite_options REGEX "^[A-Z]")
target_compile_definitions(web_sqlite PRIVATE ${sqlite_options})
varnoth_web_dep(web_sqlite)
add_library(SQLite::SQLite3 ALIAS web_sqlite)

set(z_dir "${src}/zlib-1.2.13.dfsg")
add_library(web_zlib STATIC
  ${z_dir}/adler32.c ${z_dir}/compress.c ${z_dir}/crc32.c ${z_dir}/deflate.c ${z_dir}/infback.c
  ${z_dir}/inffast.c ${z_dir}/inflate.c ${z_dir}/inftrees.c ${z_dir}/trees.c ${z_dir}/uncompr.c
  ${z_dir}/zutil.c)
target_include_directories(web_zlib SYSTEM PUBLIC ${z_dir})
target_compile_definitions(web_zlib PRIVATE HAVE_UNISTD_H)
varnoth_web_fast_dep(web_zlib)

set(png_dir "${src}/libpng1.6-1.6.39")
configure_file(${png_dir}/scripts/pnglibconf.h.prebuilt ${CMAKE_BINARY_DIR}/web-deps/pnglibconf.h COPYONLY)
add_library(web_png STATIC
  ${png_dir}/png.c ${png_dir}/pngerror.c ${png_dir}/pngget.c ${png_dir}/pngmem.c
  ${png_dir}/pngpread.c ${png_dir}/pngread.c ${png_dir}/pngrio.c ${png_dir}/pngrtran.c
  ${png_dir}/pngrutil.c ${png_dir}/pngset.c ${png_dir}/pngtrans.c ${png_dir}/pngwio.c
  ${png_dir}/pngwrite.c ${png_dir}/pngwtran.c ${png_dir}/pngwutil.c)
target_include_directories(web_png SYSTEM PUBLIC ${png_dir} ${CMAKE_BINARY_DIR}/web-deps)
target_link_libraries(web_png PUBLIC web_zlib)
target_compile_definitions(web_png PRIVATE PNG_ARM_NEON_OPT=0 PNG_INTEL_SSE_OPT=0)
varnoth_web_fast_dep(web_png)
add_library(PkgConfig::LIBPNG ALIAS web_png)

# A page has one thread: the engine's queue and the game's solver run on it (the web
# program's solver searches at once rather than on a worker), so threads link nothing.
add_library(Threads::Threads INTERFACE IMPORTED)
