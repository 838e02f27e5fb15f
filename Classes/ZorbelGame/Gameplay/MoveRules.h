// The puzzle's move rules and win test, as plain functions over a level grid and the
// level's layer limit M. A tap becomes one decision (DecideTap); a made move is a value
// (Move) that ApplyMove, the one function that moves a gem in a grid, carries out. The
// play session, the board, hints, the solver, the level tool and the tests all use that
// one type; the column view below lists the moves of a grid as a player sees them.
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

// The level is won when the start grid equals the target grid, whichever grid a board
// is working on.
bool IsWinSituation(const LevelArray3D& startGrid, const LevelArray3D& targetGrid);

// ---- Moves as values -------------------------------------------------------------------
//
// A move takes the gem at `from` to the empty cell `to`. It stands for the two taps a
// player makes: select the gem at `from`, then tap the box directly below `to` (the gem
// under it, or the floor tile of its cell when `to` lies on layer 0). A move is legal
// exactly when the tap rules answer Select to the first tap and MakeMove onto `to` to the
// second, so a legal move never leaves a gem floating and never breaks the layer limit.
struct Move {
    GridCell from;
    GridCell to;
    bool operator==(const Move&) const = default;
};

// The box a player taps to put a gem on `cell`: the gem below it, or the floor tile when
// `cell` lies on layer 0.
GridCell BoxBelow(const GridCell& cell);

// Whether the tap rules allow `move` on `grid` (see above).
bool IsLegalMove(const LevelArray3D& grid, int maxLayerCount, const Move& move);

// Makes `move`: the cell it leaves becomes 0 and the cell it lands on the gem's colour.
// Returns false and leaves the grid unchanged when the move is not legal. Every move of
// the game changes a grid through here.
bool ApplyMove(LevelArray3D& grid, int maxLayerCount, const Move& move);

// The move that takes `move` back: its gem from where it landed to where it came from.
// Right after `move` it is legal again.
Move Reversed(const Move& move);

// ---- Column view ------------------------------------------------------------------------
//
// A player sees a grid as columns: taking the top gem of column (x1, y1) and putting it on
// top of column (x2, y2) is the move of the two taps that select that top gem and then hit
// the top box of the second column (its highest gem, or its floor tile when the column is
// empty). Such a move is legal when the first column holds a gem, the second is a
// different column, and the second holds fewer than M gems.
//
// For grids without floating gems (no gem above an empty cell) these column moves are
// every move a player can make: in a column stacked from layer 0 without gaps only the
// top gem has nothing on top, so only it can be selected, and only the top box has an
// empty cell above it, so tapping any lower box is refused. Grids with floating gems
// allow more tap moves than these, which is why the solver refuses them.

// The top box of column (x, y): its highest gem below the layer limit, or the floor tile
// when the column holds none.
GridCell TopBoxOfColumn(const LevelArray3D& grid, int maxLayerCount, int x, int y);

// The move of the top gem of column (x1, y1) onto column (x2, y2), or none when the tap
// rules refuse it (the first column empty or outside the grid among others).
std::optional<Move> ColumnMove(const LevelArray3D& grid, int maxLayerCount, int x1, int y1, int x2, int y2);

// Every legal column move of the grid, sources in the order x then y, and for each source
// its targets in the same order.
std::vector<Move> LegalMoves(const LevelArray3D& grid, int maxLayerCount);

// Finds a gem below the layer limit that stands above an empty cell; returns false when
// there is none.
bool FindFloatingGem(const LevelArray3D& grid, int maxLayerCount, GridCell& floating);
