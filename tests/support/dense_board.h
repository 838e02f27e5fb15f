// The largest board a level file may hold, dense enough that a search on it runs for
// seconds: 10 layers of side 10, every place filled but five of the top layer, and a
// start that holds each column turned by one gem (the same gems, every one misplaced).
// Tests stop such a search by a cancel or a budget, never by waiting for it.
#pragma once

#include "ZorbelGame/LuaLoader/LevelArray3D.h"

namespace testsupport {

inline void DenseBoard(LevelArray3D& start, LevelArray3D& target) {
    target.Init(10, 10);
    for (int l = 0; l < 10; ++l)
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                if (!(l == 9 && x == 9 && y > 4)) target.Set(l, x, y, 1 + (l + x + y) % 7);
    start = target;
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y) {
            const int height = x == 9 && y > 4 ? 9 : 10;
            for (int l = 0; l < height; ++l) start.Set(l, x, y, target.Get((l + 1) % height, x, y));
        }
}

}  // namespace testsupport
