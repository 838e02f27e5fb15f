# varnoth_base: the game's foundation on the engine's files and log: logging and the
# assertion, file saving, string and math helpers, the process's home of the game's
# services (CommonClasses/CorePlatform), the
# sandboxed Lua-table data files (CommonClasses/CoreFerrox), the event bus, callables,
# shared ownership and the right-to-left text helper (CommonClasses/Ferrox), and the
# level record and the level pack (ZorbelGame/LuaLoader/LevelInfo, LevelPack). Tools link it to read level files.
add_library(varnoth_base
  CommonClasses/CorePlatform/DebugLog.cpp
  CommonClasses/CorePlatform/FileHelper.cpp
  CommonClasses/CorePlatform/ProcessHome.cpp
  CommonClasses/CorePlatform/StringHelper.cpp
  CommonClasses/CoreFerrox/LuaPlusHelper.cpp
  CommonClasses/CoreFerrox/LuaStateContext.cpp
  CommonClasses/Ferrox/EventLocator.cpp
  CommonClasses/Ferrox/RightToLeftText.cpp
  ZorbelGame/LuaLoader/LevelInfo.cpp
  ZorbelGame/LuaLoader/LevelPack.cpp
)
target_include_directories(varnoth_base PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(varnoth_base PUBLIC eng PkgConfig::LUA51 varnoth_rules PRIVATE varnoth_flags)
