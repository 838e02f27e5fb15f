#include "puzzle/LevelCheck.h"

#include <algorithm>
#include <array>

#include "puzzle/Solver.h"

namespace {

constexpr int kColourCount = 7;

std::string Cell(int x, int y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// A column whose gems reach at or above the layer limit, in a grid that has more layers
// than the level allows; the column's gem count in `gems`.
bool FindColumnOverLimit(const LevelArray3D& grid, int maxLayerCount, int& x, int& y, int& gems) {
    for (int layer = std::max(0, maxLayerCount); layer < grid.LayerCount(); ++layer) {
        const auto& rows = grid[static_cast<size_t>(layer)];
        for (size_t row = 0; row < rows.size(); ++row)
            for (size_t column = 0; column < rows[row].size(); ++column) {
                if (rows[row][column] == 0) continue;
                x = static_cast<int>(row);
                y = static_cast<int>(column);
                gems = 0;
                for (int l = 0; l < grid.LayerCount(); ++l) gems += grid.Get(l, x, y) != 0 ? 1 : 0;
                return true;
            }
    }
    return false;
}

// Whether every cell of the level's sizes is there and holds 0 to 7: the gems can be
// counted, whatever else is wrong (a floating gem, a column too tall for the solver).
bool CellsReadable(const LevelArray3D& grid, int maxLayerCount, int side) {
    if (maxLayerCount < 0 || side < 0 || grid.LayerCount() != maxLayerCount) return false;
    for (const auto& layer : grid.layers) {
        if (static_cast<int>(layer.size()) != side) return false;
        for (const auto& row : layer) {
            if (static_cast<int>(row.size()) != side) return false;
            for (int value : row)
                if (value < 0 || value > kColourCount) return false;
        }
    }
    return true;
}

// The shape, the values and the floating gems of one grid; false when the grid cannot
// be read cell by cell (its gems not counted).
bool CheckGrid(const LevelArray3D& grid, int maxLayerCount, int side, const std::string& what,
               std::vector<std::string>& problems) {
    int x = 0, y = 0, gems = 0;
    if (FindColumnOverLimit(grid, maxLayerCount, x, y, gems)) {
        problems.push_back("the " + what + " has " + std::to_string(gems) + " gems at " + Cell(x, y) +
                           ", over the layer limit of " + std::to_string(maxLayerCount));
        return false;
    }
    const std::string fault = CheckGridForSolver(grid, maxLayerCount, side, what);
    if (fault.empty()) return true;
    problems.push_back("the " + fault);
    return CellsReadable(grid, maxLayerCount, side);
}

std::array<int, kColourCount + 1> CountByColour(const LevelArray3D& grid) {
    std::array<int, kColourCount + 1> counts{};
    for (const auto& layer : grid.layers)
        for (const auto& row : layer)
            for (int value : row)
                if (value >= 1 && value <= kColourCount) ++counts[static_cast<size_t>(value)];
    return counts;
}

}  // namespace

const char* GemColourName(int colour) {
    static const char* const kNames[] = {"pink", "green", "blue", "yellow", "orange", "cerulean", "white"};
    if (colour < 1 || colour > kColourCount) return "none";
    return kNames[colour - 1];
}

std::vector<std::string> FindPlayProblems(const LevelArray3D& start, const LevelArray3D& target,
                                          int maxLayerCount, int side) {
    std::vector<std::string> problems;
    if (side < kSmallestBoardSide || side > kLargestBoardSide)
        problems.push_back("side " + std::to_string(side) + " is outside the " +
                           std::to_string(kSmallestBoardSide) + " to " + std::to_string(kLargestBoardSide) +
                           " the game draws");
    if (maxLayerCount < 1)
        problems.push_back("no layer: the layer count is " + std::to_string(maxLayerCount));

    // A start grid without a gem is the editor's "no start arrangement yet".
    const bool hasStart = !start.IsEmpty();
    const bool hasTarget = !target.IsEmpty();
    if (!hasStart) problems.push_back("no start grid");
    if (!hasTarget) problems.push_back("the target holds no gem");
    bool readable = CheckGrid(target, maxLayerCount, side, "target", problems);
    if (hasStart) readable = CheckGrid(start, maxLayerCount, side, "start", problems) && readable;
    if (!hasStart || !hasTarget || !readable) return problems;

    const auto inStart = CountByColour(start);
    const auto inTarget = CountByColour(target);
    bool sameGems = true;
    for (int colour = 1; colour <= kColourCount; ++colour) {
        const int s = inStart[static_cast<size_t>(colour)];
        const int t = inTarget[static_cast<size_t>(colour)];
        if (s == t) continue;
        sameGems = false;
        problems.push_back(std::string(GemColourName(colour)) + " gems: " + std::to_string(s) +
                           " in the start, " + std::to_string(t) + " in the target");
    }
    if (sameGems && start.IsEqualTo(target)) problems.push_back("the start already equals the target");
    return problems;
}
