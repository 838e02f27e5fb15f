// Level-file text for tests and benchmarks, written out by hand in the canonical form
// (the sizes, then "L" rows, then "S" rows, each row "KEY = { v, v, }"), so that the
// game's writer and reader can be checked against text they did not produce.
#pragma once

#include <functional>
#include <string>

namespace testsupport {

// A value for the cell (layer, x, y) of the target ('L') or start ('S') grid.
using CellValue = std::function<int(char grid, int layer, int x, int y)>;

inline std::string CanonicalLevelText(int layers, int side, const CellValue& value, bool withStart = true) {
    std::string text = "MaxLayerCount = " + std::to_string(layers) + "\n";
    text += "SideSize = " + std::to_string(side) + "\n";
    for (char grid : std::string(withStart ? "LS" : "L")) {
        for (int layer = 0; layer < layers; ++layer) {
            for (int x = 0; x < side; ++x) {
                text += grid + std::to_string(layer) + "_" + std::to_string(x) + " = { ";
                for (int y = 0; y < side; ++y) text += std::to_string(value(grid, layer, x, y)) + ", ";
                text += "}\n";
            }
        }
    }
    return text;
}

// The largest level the game accepts: 10 layers, side 10, both grids full of gems.
inline std::string LargestLevelText() {
    return CanonicalLevelText(10, 10, [](char grid, int layer, int x, int y) {
        return 1 + (layer + x * 3 + y * 5 + (grid == 'S' ? 2 : 0)) % 7;
    });
}

// Lua that builds a table of 65,537 numbers which all share one slot of a table of
// 2^17 slots and spread over any smaller table: a number's slot is the sum of the two
// halves of its bits modulo the table's size less one, and here both halves move in
// steps of 2^17 - 1. The insert that grows the table to 2^17 slots re-inserts them all,
// each walking past the others: one instruction of 1.5 s without a bound on the
// largest block. N counts the keys put in.
inline const char* CollidingKeysChunk() {
    return "T = {} N = 0 local base = 4503599627370496\n"
           "for j = 0, 32767 do T[base + j * 131071] = true N = N + 1 end\n"
           "for j = 1, 32769 do T[base + 4294967296 + j * 131071 - 1] = true N = N + 1 end\n";
}

}  // namespace testsupport
