# Warning and sanitizer flags shared by every target of the project.
add_library(varnoth_flags INTERFACE)
target_compile_options(varnoth_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wno-unused-parameter)
if(VARNOTH_WERROR)
  target_compile_options(varnoth_flags INTERFACE -Werror)
endif()
if(VARNOTH_SANITIZE)
  target_compile_options(varnoth_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(varnoth_flags INTERFACE -fsanitize=address,undefined)
endif()
# The fuzzing build: every target is instrumented for libFuzzer's coverage and runs
# under AddressSanitizer and UBSan; the fuzz targets themselves link libFuzzer.
if(VARNOTH_FUZZ)
  target_compile_options(varnoth_flags INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(varnoth_flags INTERFACE -fsanitize=address,undefined)
endif()
