# varnoth_native: the game's native part as the shared library a device loads
# (libvarnoth.so): the game, its bridges and the engine, the JNI start-up (JNI_OnLoad)
# and the host's two native entry points. The game and its bridges are linked whole:
# nothing in the library calls the launch hook or the entry points (the device's side
# does), so a plain link of the archives would leave them out.
# The desktop build has no window of its own in it (the SDL back end stays out), only
# what a device host needs; a test loads it into a JVM (tests/Classes/Bridges).
# Needs the JDK's jni.h; without it there is no library.
if(NOT (JAVA_INCLUDE_PATH AND (JAVA_INCLUDE_PATH2 OR ANDROID)))
  return()
endif()
# Every archive in a shared library needs position-independent code. Nothing of ours is
# meant to be replaced from outside at load time, so calls among our own functions may
# be inlined and bound locally as in the programs that link these archives.
foreach(lib eng varnoth_rules varnoth_puzzle varnoth_base varnoth_bridges varnoth_game)
  set_target_properties(${lib} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${lib} PRIVATE -fno-semantic-interposition)
endforeach()
add_library(varnoth_native SHARED Bridges/JniStartup.cpp)
set_target_properties(varnoth_native PROPERTIES OUTPUT_NAME varnoth)
target_link_libraries(varnoth_native PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,varnoth_game>" varnoth_flags)
# varnoth_game brings its bridges along; they are wanted whole too.
set_property(TARGET varnoth_native PROPERTY LINK_LIBRARY_OVERRIDE_varnoth_bridges WHOLE_ARCHIVE)
# A library stands on its own: an unresolved symbol is an error here, not on a device.
# Not so in a build instrumented by clang (the fuzzing build): clang leaves the
# sanitizers' and the coverage's runtime out of shared libraries, and the library takes
# it from the program that loads it.
if(NOT (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (VARNOTH_SANITIZE OR VARNOTH_FUZZ)))
  target_link_options(varnoth_native PRIVATE "LINKER:--no-undefined")
endif()
