// Level grids for tests, written column by column: {x, y, "123"} is the column of cell
// (x, y) holding colour 1 on layer 0, 2 on layer 1 and 3 on layer 2.
#pragma once

#include <string>
#include <vector>

#include "ZorbelGame/LuaLoader/LevelArray3D.h"

namespace testsupport {

struct GridColumn {
    int x;
    int y;
    std::string gems;  // colours from the bottom up, one digit each
};

inline LevelArray3D GridOfColumns(int layers, int side, const std::vector<GridColumn>& columns) {
    LevelArray3D grid;
    grid.Init(layers, side);
    for (const GridColumn& c : columns)
        for (size_t l = 0; l < c.gems.size(); ++l) grid.Set(static_cast<int>(l), c.x, c.y, c.gems[l] - '0');
    return grid;
}

}  // namespace testsupport
