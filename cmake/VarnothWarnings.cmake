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
