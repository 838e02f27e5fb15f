/*
 * Decides what taps and moves do to the stacks of gems in a grid. DecideTap holds the rules, and
 * the rest builds on it: IsLegalMove replays a move as two taps, ApplyMove writes only after that
 * check, and LegalMoves tries pairs of columns through ColumnMove. No state is kept between calls,
 * so the caller passes the grid, the layer limit and the selection each time.
 */
#include "ZorbelGame/Gameplay/MoveRules.h"

#include <algorithm>

namespace {

// A box can only be hit where the grid has a cell: a floor tile needs the cell on layer
// 0, a gem box needs a gem in the grid below the layer limit.
bool IsBoxOfGrid(const LevelArray3D& grid, int maxLayerCount, const GridCell& box) {
    if (box.layer == kFloorLayer) return grid.Contains(0, box.x, box.y);
    return IsExistsBoxWithGridPosition(grid, maxLayerCount, box.x, box.y, box.layer);
}

}  // namespace

bool IsExistsBoxWithGridPosition(const LevelArray3D& grid, int maxLayerCount, int x, int y, int layer) {
    // Only the upper limit needs a test here: a negative layer such as kFloorLayer is outside the
    // grid and reads as 0.
    if (layer >= maxLayerCount) return false;
    return grid.Get(layer, x, y) != 0;  // Get answers 0 outside the grid
}

TapDecision DecideTap(const LevelArray3D& grid, int maxLayerCount, const std::optional<GridCell>& selected,
                      const std::optional<GridCell>& hit) {
    if (!hit || !IsBoxOfGrid(grid, maxLayerCount, *hit)) return {TapOutcome::Nothing, {}};
    // This has to come before the landing checks; otherwise a selected gem hit again would count
    // as a target and could move on top of itself.
    if (selected && *selected == *hit) return {TapOutcome::Deselect, {}};

    const int above = hit->layer + 1;
    if (!selected) {
        if (hit->layer == kFloorLayer) return {TapOutcome::Nothing, {}};
        // A gem with anything on top cannot be picked up.
        if (IsExistsBoxWithGridPosition(grid, maxLayerCount, hit->x, hit->y, above))
            return {TapOutcome::Nothing, {}};
        return {TapOutcome::Select, {}};
    }

    // A floor tile passes IsBoxOfGrid, so a selection on the floor layer needs its own test.
    if (!IsBoxOfGrid(grid, maxLayerCount, *selected) || selected->layer == kFloorLayer)
        return {TapOutcome::Deselect, {}};
    // A layer the grid does not have counts as beyond the limit, like layer M itself.
    if (above >= maxLayerCount || !grid.Contains(above, hit->x, hit->y))
        return {TapOutcome::DeniedKeepSelection, {}};
    // This also refuses a tap on the gem directly under the selected one, since the cell above it
    // holds the selected gem itself.
    if (IsExistsBoxWithGridPosition(grid, maxLayerCount, hit->x, hit->y, above))
        return {TapOutcome::DeniedClearSelection, {}};
    // A hit on a gem at layer 1 lands on layer 2; a hit on a floor tile, layer -1, lands on layer
    // 0.
    return {TapOutcome::MakeMove, {hit->x, hit->y, above}};
}

GridCell BoxBelow(const GridCell& cell) {
    return {cell.x, cell.y, cell.layer == 0 ? kFloorLayer : cell.layer - 1};
}

bool IsLegalMove(const LevelArray3D& grid, int maxLayerCount, const Move& move) {
    // The first tap runs with nothing selected, the second with the gem at move.from selected.
    // Moving a gem from layer 2 to layer 3 of its own cell fails, because the second tap hits the
    // selected gem and answers Deselect.
    return DecideTap(grid, maxLayerCount, std::nullopt, move.from).outcome == TapOutcome::Select &&
           DecideTap(grid, maxLayerCount, move.from, BoxBelow(move.to)) ==
               TapDecision{TapOutcome::MakeMove, move.to};
}

bool ApplyMove(LevelArray3D& grid, int maxLayerCount, const Move& move) {
    if (!IsLegalMove(grid, maxLayerCount, move)) return false;
    // The colour must be read before its cell is cleared. The legality check has shown that both
    // cells lie in the grid, so neither Set is ignored.
    const int32_t colour = grid.Get(move.from.layer, move.from.x, move.from.y);
    grid.Set(move.from.layer, move.from.x, move.from.y, 0);
    grid.Set(move.to.layer, move.to.x, move.to.y, colour);
    return true;
}

Move Reversed(const Move& move) {
    return {move.to, move.from};
}

bool IsWinSituation(const LevelArray3D& startGrid, const LevelArray3D& targetGrid) {
    return startGrid.IsEqualTo(targetGrid);
}

GridCell TopBoxOfColumn(const LevelArray3D& grid, int maxLayerCount, int x, int y) {
    // The search runs downwards from the smaller of the two limits: with a layer limit of 5 and a
    // grid of 3 layers it starts at layer 2. A column outside the grid ends as a floor tile too.
    for (int layer = std::min(maxLayerCount, grid.LayerCount()) - 1; layer >= 0; --layer)
        if (IsExistsBoxWithGridPosition(grid, maxLayerCount, x, y, layer)) return {x, y, layer};
    return {x, y, kFloorLayer};
}

std::optional<Move> ColumnMove(const LevelArray3D& grid, int maxLayerCount, int x1, int y1, int x2, int y2) {
    const GridCell source = TopBoxOfColumn(grid, maxLayerCount, x1, y1);
    if (source.layer == kFloorLayer) return std::nullopt;
    const GridCell target = TopBoxOfColumn(grid, maxLayerCount, x2, y2);
    // When both columns are the same, target equals source and the answer is Deselect, so no move
    // results.
    const TapDecision decision = DecideTap(grid, maxLayerCount, source, target);
    if (decision.outcome != TapOutcome::MakeMove) return std::nullopt;
    return Move{source, decision.landing};
}

std::vector<Move> LegalMoves(const LevelArray3D& grid, int maxLayerCount) {
    std::vector<Move> moves;
    const int side = grid.Side();
    // Every ordered pair of cells is tried, so the work grows with the fourth power of the side:
    // 256 calls for a side of 4.
    for (int x1 = 0; x1 < side; ++x1)
        for (int y1 = 0; y1 < side; ++y1)
            for (int x2 = 0; x2 < side; ++x2)
                for (int y2 = 0; y2 < side; ++y2)
                    if (const std::optional<Move> move = ColumnMove(grid, maxLayerCount, x1, y1, x2, y2))
                        moves.push_back(*move);
    return moves;
}

bool FindFloatingGem(const LevelArray3D& grid, int maxLayerCount, GridCell& floating) {
    const int side = grid.Side();
    // Layer 0 is skipped because its gems rest on the floor. The lowest floating gem is found
    // first, and `floating` is written only on success.
    for (int layer = 1; layer < std::min(maxLayerCount, grid.LayerCount()); ++layer)
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                if (IsExistsBoxWithGridPosition(grid, maxLayerCount, x, y, layer) &&
                    !IsExistsBoxWithGridPosition(grid, maxLayerCount, x, y, layer - 1)) {
                    floating = {x, y, layer};
                    return true;
                }
    return false;
}
