# varnoth_test(NAME <name> LABEL <layer> SOURCES <files...> LIBS <targets...> [ENV <k=v...>])
# One GoogleTest binary per call, registered with ctest under its layer label
# (core, engine, game, tools, bridges, e2e) so that `ctest -L core` selects a layer.
# Every test finds the shared helpers of tests/support by their bare names.
include(GoogleTest)
function(varnoth_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock varnoth_flags)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_definitions(${T_NAME} PRIVATE
    VARNOTH_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VARNOTH_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(T_ENV)
    # The ENVIRONMENT test property cannot carry a list through test discovery, so the
    # variables are set by `cmake -E env` in front of the binary, for discovery and runs.
    set_target_properties(${T_NAME} PROPERTIES
      CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${T_ENV}")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT})
endfunction()
