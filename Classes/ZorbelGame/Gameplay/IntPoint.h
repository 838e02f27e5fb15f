// A cell of the board: its indices x and y along the two board axes (grids are
// indexed [layer][x][y]). Plain data; depends on nothing.
#pragma once

#include <cstdint>

struct IntPoint {
    int32_t x = 0;
    int32_t y = 0;

    constexpr IntPoint() = default;
    constexpr IntPoint(int32_t px, int32_t py) : x(px), y(py) {}
    constexpr bool operator==(const IntPoint&) const = default;
};
