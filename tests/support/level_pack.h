// The game's level pack as the source tree has it (assets/levels/pack.txt), for tests
// that count or name the game's levels without the built asset tree: they write it into
// an asset root of their own or make it the process's pack, so that the game counts the
// very levels it ships.
#pragma once

#include <string>

#include <vector>

#include "ZorbelGame/LuaLoader/LevelPack.h"
#include "temp_dir.h"

namespace testsupport {

inline std::string ShippedLevelPack() {
    return TempDir::Read(std::string(VARNOTH_SOURCE_DIR) + "/assets/levels/pack.txt");
}

// Makes the shipped pack the process's pack without an asset tree (a test that drops its
// world drops it too).
inline void UseShippedLevelPack() {
    std::vector<std::string> names;
    std::string error;
    LevelPack::Parse(ShippedLevelPack(), names, error);
    LevelPack::Use(names);
}

}  // namespace testsupport
