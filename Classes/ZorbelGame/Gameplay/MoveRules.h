// The puzzle's move rules and win test, as plain functions over a level grid and the
// level's layer limit M. The board controller turns each tap into DecideTap and, for a
// move, calls ApplyMoveToGrid; the solver, the level tool and the tests use the column
// view below (Move, ApplyMove, LegalMoves), which is built from the same tap rules.
// Depends on LevelArray3D and IntPoint only: no engine, no Lua, no logging.
#pragma once

#include "ZorbelGame/Gameplay/IntPoint.h"
#include "ZorbelGame/LuaLoader/LevelArray3D.h"

#include <optional>
#include <vector>

// A box the player can tap: a gem at (x, y, layer), or the floor tile of cell (x, y),
// which has layer kFloorLayer.
struct GridCell {
    int x = 0;
    int y = 0;
    int layer = 0;
    bool operator==(const GridCell&) const = default;
};
inline constexpr int kFloorLayer = -1;

// What one tap does. The board plays the sounds: "gem_select" for Select, "denied" for
// both Denied outcomes, the colour's move sound for MakeMove; the others are silent.
enum class TapOutcome {
    Nothing,               // no box hit, a hit outside the grid, or nothing selected and
                           // the hit is a floor tile or a gem with a gem on top
    Select,                // the hit gem becomes the selection
    Deselect,              // the selected gem itself was hit: the selection is cleared
    DeniedKeepSelection,   // the cell above the hit box is at or above the layer limit
    DeniedClearSelection,  // the cell above the hit box holds a gem
    MakeMove,              // the selected gem moves to `landing`, then the selection clears
};

struct TapDecision {
    TapOutcome outcome = TapOutcome::Nothing;
    GridCell landing;  // only for MakeMove: the cell directly above the hit box
    bool operator==(const TapDecision&) const = default;
};

// True when layer < maxLayerCount and the grid holds a gem at (x, y, layer). Cells
// outside the grid hold nothing.
bool IsExistsBoxWithGridPosition(const LevelArray3D& grid, int maxLayerCount, int x, int y, int layer);
inline bool IsExistsBoxWithGridPosition(const LevelArray3D& grid, int maxLayerCount, const IntPoint& cell,
                                        int layer) {
    return IsExistsBoxWithGridPosition(grid, maxLayerCount, cell.x, cell.y, layer);
}

// The rules for one tap. `selected` is the board's selected gem, if any; `hit` is the box
// under the touch, if any. A selection that the grid no longer holds is cleared (Deselect)
// rather than moved, so a board out of step with its grid can never write a stray value.
TapDecision DecideTap(const LevelArray3D& grid, int maxLayerCount, const std::optional<GridCell>& selected,
                      const std::optional<GridCell>& hit);

// Moves the gem at `from` to `landing`: the old cell becomes 0, the landing cell the
// gem's colour. Returns false and changes nothing when `from` holds no gem or `landing`
// is not an empty cell of the grid below the layer limit.
bool ApplyMoveToGrid(LevelArray3D& grid, int maxLayerCount, const GridCell& from, const GridCell& landing);

// The level is won when the start grid equals the target grid, whichever grid a board
// is working on.
bool IsWinSituation(const LevelArray3D& startGrid, const LevelArray3D& targetGrid);

// ---- Column view: moves as values ------------------------------------------------------
//
// A move names two columns: take the top gem of column (x1, y1) and put it on top of
// column (x2, y2). It stands for the two taps a player makes: select the top gem of the
// first column, then tap the top box of the second (its highest gem, or its floor tile
// when the column is empty). A move is legal exactly when DecideTap answers MakeMove for
// those two taps. That makes a move legal when the first column holds a gem, the second
// is a different column, and the second holds fewer than M gems.
//
// For grids without floating gems (no gem above an empty cell) these column moves are
// every move a player can make: in a column stacked from layer 0 without gaps only the
// top gem has nothing on top, so only it can be selected, and only the top box has an
// empty cell above it, so tapping any lower box is refused. Grids with floating gems
// allow more tap moves than these, which is why the solver refuses them.
struct Move {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    bool operator==(const Move&) const = default;
};

// The top box of column (x, y): its highest gem below the layer limit, or the floor tile
// when the column holds none.
GridCell TopBoxOfColumn(const LevelArray3D& grid, int maxLayerCount, int x, int y);

// The decision the tap rules give for the two taps of `move` (see above); Nothing when
// the first column is empty or outside the grid.
TapDecision DecideMove(const LevelArray3D& grid, int maxLayerCount, const Move& move);

// Makes `move` when the tap rules allow it. Returns false and leaves the grid unchanged
// when they refuse it.
bool ApplyMove(LevelArray3D& grid, int maxLayerCount, const Move& move);

// Every legal move of the grid, sources in the order x then y, and for each source its
// targets in the same order.
std::vector<Move> LegalMoves(const LevelArray3D& grid, int maxLayerCount);

// Finds a gem below the layer limit that stands above an empty cell; returns false when
// there is none.
bool FindFloatingGem(const LevelArray3D& grid, int maxLayerCount, GridCell& floating);
