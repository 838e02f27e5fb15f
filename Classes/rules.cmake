# varnoth_rules: the level grid, the puzzle's move rules, par and stars. No engine, no Lua.
add_library(varnoth_rules
  ZorbelGame/LuaLoader/LevelArray3D.cpp
  ZorbelGame/Gameplay/MoveRules.cpp
  ZorbelGame/Gameplay/Par.cpp
)
target_include_directories(varnoth_rules PUBLIC
  ${CMAKE_CURRENT_SOURCE_DIR}/ZorbelGame/LuaLoader
  ${CMAKE_CURRENT_SOURCE_DIR}/ZorbelGame/Gameplay)
target_link_libraries(varnoth_rules PRIVATE varnoth_flags)
