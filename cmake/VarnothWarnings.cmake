# Warning and sanitizer flags shared by every target of the project.
add_library(varnoth_flags INTERFACE)
target_compile_options(varnoth_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wno-unused-parameter)
if(VARNOTH_WERROR)
  target_compile_options(varnoth_flags INTERFACE -Werror)
endif()
# The sanitizer build, and the fuzzing build, whose every target is also instrumented
# for libFuzzer's coverage (the fuzz targets themselves link libFuzzer).
if(VARNOTH_SANITIZE OR VARNOTH_FUZZ)
  target_compile_options(varnoth_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(varnoth_flags INTERFACE -fsanitize=address,undefined)
endif()
if(VARNOTH_FUZZ)
  target_compile_options(varnoth_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()
