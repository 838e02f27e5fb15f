# Hardening of the programs, as Debian builds its packages (dpkg-buildflags with
# hardening=+all): a strong stack protector, checked libc calls (_FORTIFY_SOURCE, which
# needs the optimiser, so only in optimised builds), format-string checks, stack clash
# and control-flow protection where the compiler has them, position-independent
# executables, and read-only relocations bound at start-up (relro, now).
# On by default for the ELF systems these flags are made for (Linux, Android); the
# sanitizer and fuzzing builds leave it out, since their own instrumentation replaces it
# and _FORTIFY_SOURCE hides calls from AddressSanitizer, and so does a build for a
# browser, whose linker knows no relocations to protect.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

if(VARNOTH_SANITIZE OR VARNOTH_FUZZ OR NOT CMAKE_SYSTEM_NAME MATCHES "^(Linux|Android)$")
  set(varnoth_harden_default OFF)
else()
  set(varnoth_harden_default ON)
endif()
option(VARNOTH_HARDEN "Build with Debian's hardening flags" ${varnoth_harden_default})
if(NOT VARNOTH_HARDEN)
  return()
endif()

check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_library(varnoth_hardening INTERFACE)
target_compile_options(varnoth_hardening INTERFACE
  -fstack-protector-strong -Wformat -Werror=format-security
  $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "VARNOTH_HAS${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag})
    target_compile_options(varnoth_hardening INTERFACE ${flag})
  endif()
endforeach()
target_link_options(varnoth_hardening INTERFACE -Wl,-z,relro -Wl,-z,now)
target_link_libraries(varnoth_flags INTERFACE varnoth_hardening)
