# varnoth_rules: the level grid and the puzzle's move rules. No engine, no Lua.
add_library(varnoth_rules
  ZorbelGame/LuaLoader/LevelArray3D.cpp
  ZorbelGame/Gameplay/MoveRules.cpp
)
target_include_directories(varnoth_rules PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(varnoth_rules PRIVATE varnoth_flags)
