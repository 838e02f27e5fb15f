/*
 * Exercises the move rules on plain grids, without a board. DecideTap turns the current selection
 * and the tapped box into an outcome, while IsLegalMove, ApplyMove, ColumnMove and LegalMoves deal
 * with the moves themselves; the tests check that both routes agree. Most of them start from
 * Fixture() with the limit kM, and compare against a fresh Fixture() to show that a refusal
 * changed nothing. DecideTap keeps no state between taps, so TapPlayer holds the grid and the
 * selection for the tests that play several in a row.
 */
#include "ZorbelGame/Gameplay/MoveRules.h"

#include <gtest/gtest.h>

#include "../../../support/grid_columns.h"

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using testsupport::GridOfColumns;

// M = 3 on a side of 3:
//   (0,0) 1 2 3   full, its top on layer M - 1
//   (1,0) 4
//   (2,0) 5 6
//   (0,1) 2
//   every other cell empty
constexpr int kM = 3;
LevelArray3D Fixture() {
    // The digits of a column run from the bottom layer upward, so "123" puts 1 on layer 0 and 3 on
    // layer 2. Each call builds a new grid, which lets tests change theirs and still compare with
    // the original.
    return GridOfColumns(kM, 3, {{0, 0, "123"}, {1, 0, "4"}, {2, 0, "56"}, {0, 1, "2"}});
}

GridCell Gem(int x, int y, int l) {
    // A cell is written x, y, layer, but the grid's Get and Set take the layer first: Gem(2, 0, 1)
    // is grid.Get(1, 2, 0).
    return {x, y, l};
}
GridCell Floor(int x, int y) {
    // A floor tile lies one step under layer 0, so landing on top of it means layer 0.
    return {x, y, kFloorLayer};
}

// The top gem of column (x1, y1) onto column (x2, y2), when the rules allow it.
bool MoveColumns(LevelArray3D& grid, int x1, int y1, int x2, int y2) {
    const std::optional<Move> move = ColumnMove(grid, kM, x1, y1, x2, y2);
    // The && matters: a refused column move is an empty optional and must not be dereferenced.
    return move && ApplyMove(grid, kM, *move);
}

// Turns outcomes into words so that a failed comparison prints a name instead of raw bytes.
const char* Name(TapOutcome o) {
    switch (o) {
        case TapOutcome::Nothing:
            return "Nothing";
        case TapOutcome::Select:
            return "Select";
        case TapOutcome::Deselect:
            return "Deselect";
        case TapOutcome::DeniedKeepSelection:
            return "DeniedKeepSelection";
        case TapOutcome::DeniedClearSelection:
            return "DeniedClearSelection";
        case TapOutcome::MakeMove:
            return "MakeMove";
    }
    // Reached only by a value outside the enumerators; without it the function could end with no
    // return value.
    return "?";
}

TEST(MoveRules, IsExistsBoxWithGridPosition) {
    // A grid with one layer more than M: the value on layer M is not a gem of the board.
    LevelArray3D grid = GridOfColumns(kM + 1, 3, {{0, 0, "1234"}, {1, 1, "5"}});
    struct Case {
        int x, y, layer;
        bool exists;
    } cases[] = {
        {0, 0, 0, true},   {0, 0, 2, true},   {1, 1, 0, true},  {1, 1, 1, false},  // empty cell above a gem
        {2, 2, 0, false},                                                          // empty column
        {0, 0, 3, false},  // layer M holds a value but lies beyond the limit
        {0, 0, -1, false}, {-1, 0, 0, false}, {3, 0, 0, false}, {0, 3, 0, false}, {0, 0, 99, false},
    };
    for (const Case& c : cases) {
        // The overload taking an IntPoint has to give the same answer as the one taking x and y,
        // so each case runs through both.
        EXPECT_EQ(IsExistsBoxWithGridPosition(grid, kM, c.x, c.y, c.layer), c.exists)
            << c.x << "," << c.y << "," << c.layer;
        EXPECT_EQ(IsExistsBoxWithGridPosition(grid, kM, IntPoint(c.x, c.y), c.layer), c.exists)
            << c.x << "," << c.y << "," << c.layer;
    }
}

TEST(MoveRules, OneTapDecisions) {
    const LevelArray3D grid = Fixture();
    const std::optional<GridCell> none;
    // The landing cell is filled in only for MakeMove and lies one layer above the tapped box:
    // Gem(0, 1, 0) gives Gem(0, 1, 1), and a floor tile gives layer 0. The two denials differ in
    // the selection: the top of a full column keeps it, while a covered gem, the gem's own column
    // or the floor under an occupied cell clears it. Hits that do not match the grid do nothing,
    // but a selection that does not match it is dropped.
    struct Case {
        const char* what;
        std::optional<GridCell> selected, hit;
        TapDecision expected;
    } cases[] = {
        {"no box hit, nothing selected", none, none, {TapOutcome::Nothing, {}}},
        {"no box hit, a gem selected", Gem(1, 0, 0), none, {TapOutcome::Nothing, {}}},
        {"floor tile, nothing selected", none, Floor(2, 2), {TapOutcome::Nothing, {}}},
        {"gem with a gem on top", none, Gem(0, 0, 0), {TapOutcome::Nothing, {}}},
        {"middle gem of a column", none, Gem(0, 0, 1), {TapOutcome::Nothing, {}}},
        {"free gem", none, Gem(1, 0, 0), {TapOutcome::Select, {}}},
        {"free gem on layer M - 1", none, Gem(0, 0, 2), {TapOutcome::Select, {}}},
        {"the selected gem again", Gem(1, 0, 0), Gem(1, 0, 0), {TapOutcome::Deselect, {}}},
        {"onto a gem on layer M - 1", Gem(1, 0, 0), Gem(0, 0, 2), {TapOutcome::DeniedKeepSelection, {}}},
        {"onto the bottom of a column of three",
         Gem(1, 0, 0),
         Gem(0, 0, 0),
         {TapOutcome::DeniedClearSelection, {}}},
        {"onto a free gem", Gem(1, 0, 0), Gem(0, 1, 0), {TapOutcome::MakeMove, Gem(0, 1, 1)}},
        {"another free gem is a move, not a new selection",
         Gem(0, 1, 0),
         Gem(2, 0, 1),
         {TapOutcome::MakeMove, Gem(2, 0, 2)}},
        {"onto an empty cell", Gem(1, 0, 0), Floor(2, 2), {TapOutcome::MakeMove, Gem(2, 2, 0)}},
        {"the top gem of a full column onto an empty cell",
         Gem(0, 0, 2),
         Floor(1, 1),
         {TapOutcome::MakeMove, Gem(1, 1, 0)}},
        {"onto its own floor tile", Gem(1, 0, 0), Floor(1, 0), {TapOutcome::DeniedClearSelection, {}}},
        {"onto the gem below it", Gem(2, 0, 1), Gem(2, 0, 0), {TapOutcome::DeniedClearSelection, {}}},
        {"onto the floor tile of an occupied cell",
         Gem(1, 0, 0),
         Floor(0, 1),
         {TapOutcome::DeniedClearSelection, {}}},
        {"hit right of the grid", none, Gem(3, 0, 0), {TapOutcome::Nothing, {}}},
        {"hit below the grid, selected", Gem(1, 0, 0), Floor(0, -1), {TapOutcome::Nothing, {}}},
        {"floor tile outside, selected", Gem(1, 0, 0), Floor(5, 5), {TapOutcome::Nothing, {}}},
        {"hit on layer M", Gem(1, 0, 0), Gem(0, 0, kM), {TapOutcome::Nothing, {}}},
        {"hit under the floor", Gem(1, 0, 0), Gem(0, 0, -2), {TapOutcome::Nothing, {}}},
        {"gem box where the grid holds none", Gem(1, 0, 0), Gem(2, 2, 0), {TapOutcome::Nothing, {}}},
        {"selection the grid no longer holds", Gem(2, 2, 0), Gem(0, 1, 0), {TapOutcome::Deselect, {}}},
        {"selection outside the grid", Gem(7, 0, 0), Floor(2, 2), {TapOutcome::Deselect, {}}},
    };
    for (const Case& c : cases) {
        const TapDecision got = DecideTap(grid, kM, c.selected, c.hit);
        // Compares the outcomes by name first for a readable failure; the next check covers the
        // landing cell as well.
        EXPECT_EQ(Name(got.outcome), std::string(Name(c.expected.outcome))) << c.what;
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST(MoveRules, GridWithFewerLayersThanTheLimitRefusesTheMissingLayer) {
    // The loader may hand over a grid of fewer layers than M; landing there is refused
    // like landing on layer M.
    const LevelArray3D grid = GridOfColumns(1, 2, {{0, 0, "1"}, {1, 1, "2"}});
    // The limit of 2 would allow layer 1, but the grid has only layer 0, so the gem would have
    // nowhere to go.
    EXPECT_EQ(DecideTap(grid, 2, Gem(0, 0, 0), Gem(1, 1, 0)).outcome, TapOutcome::DeniedKeepSelection);
    // Landing on an empty cell uses layer 0, which this grid does have.
    EXPECT_EQ(DecideTap(grid, 2, Gem(0, 0, 0), Floor(0, 1)).outcome, TapOutcome::MakeMove);
}

// Plays taps the way the board controller does: it keeps the selection, applies each
// decision and counts the sounds.
struct TapPlayer {
    LevelArray3D grid;
    int maxLayers;
    // Empty while nothing is selected; otherwise the cell of a gem that was free when it was
    // tapped.
    std::optional<GridCell> selection;
    int denied = 0;
    int moves = 0;

    TapOutcome Tap(const std::optional<GridCell>& hit) {
        const TapDecision d = DecideTap(grid, maxLayers, selection, hit);
        switch (d.outcome) {
            case TapOutcome::Nothing:
                break;
            case TapOutcome::Select:
                // Select is only given for a tap that hit a free gem, so `hit` holds a value here.
                selection = hit;
                break;
            case TapOutcome::Deselect:
                selection.reset();
                break;
            case TapOutcome::DeniedKeepSelection:
                // The selection is left alone on purpose, so the next tap can try another target
                // with the same gem.
                ++denied;
                break;
            case TapOutcome::DeniedClearSelection:
                ++denied;
                selection.reset();
                break;
            case TapOutcome::MakeMove:
                // The call inside the expectation is what changes the grid, so it cannot be
                // dropped as a mere check. Dereferencing the selection relies on MakeMove being
                // decided only when a gem is selected.
                EXPECT_TRUE(ApplyMove(grid, maxLayers, {*selection, d.landing}));
                ++moves;
                // The selected cell has just been emptied; keeping it would make the next decision
                // start from a gem that is gone.
                selection.reset();
                break;
        }
        return d.outcome;
    }
};

TEST(MoveRules, DeniedAtTheLimitKeepsTheSelectionForTheNextTap) {
    TapPlayer p{Fixture(), kM, {}};
    EXPECT_EQ(p.Tap(Gem(1, 0, 0)), TapOutcome::Select);
    EXPECT_EQ(p.Tap(Gem(0, 0, 2)), TapOutcome::DeniedKeepSelection);
    EXPECT_EQ(p.selection, Gem(1, 0, 0));
    // The 4 is still selected after the denial, so this tap moves it onto the 6, to layer 2 of
    // column (2,0).
    EXPECT_EQ(p.Tap(Gem(2, 0, 1)), TapOutcome::MakeMove);
    EXPECT_EQ(p.grid.Get(2, 2, 0), 4);
    EXPECT_EQ(p.grid.Get(0, 1, 0), 0);
    EXPECT_FALSE(p.selection.has_value());
    EXPECT_EQ(p.denied, 1);
}

TEST(MoveRules, DeniedOntoACoveredGemClearsTheSelection) {
    TapPlayer p{Fixture(), kM, {}};
    p.Tap(Gem(0, 1, 0));
    EXPECT_EQ(p.Tap(Gem(0, 0, 0)), TapOutcome::DeniedClearSelection);
    // Had the selection survived, the tap on (1,0) below would put the 2 on top of the 4.
    EXPECT_FALSE(p.selection.has_value());
    // With nothing selected the next tap on a free gem selects it instead of moving.
    EXPECT_EQ(p.Tap(Gem(1, 0, 0)), TapOutcome::Select);
    EXPECT_TRUE(p.grid.IsEqualTo(Fixture()));
}

TEST(MoveRules, MovingTheLastGemOutOfAColumnEmptiesTheCell) {
    TapPlayer p{Fixture(), kM, {}};
    p.Tap(Gem(1, 0, 0));
    ASSERT_EQ(p.Tap(Floor(2, 2)), TapOutcome::MakeMove);
    EXPECT_EQ(p.grid.Get(0, 1, 0), 0);
    EXPECT_EQ(p.grid.Get(0, 2, 2), 4);
    // A column without gems reports its floor tile as the top box, so callers always get something
    // to land on.
    EXPECT_EQ(TopBoxOfColumn(p.grid, kM, 1, 0), Floor(1, 0));
    // The emptied cell's floor tile now takes a gem on layer 0.
    p.Tap(Gem(2, 0, 1));
    ASSERT_EQ(p.Tap(Floor(1, 0)), TapOutcome::MakeMove);
    // The 6 left layer 1 of column (2,0) and is now the only gem of column (1,0).
    EXPECT_EQ(p.grid.Get(0, 1, 0), 6);
    EXPECT_EQ(p.grid.Get(1, 2, 0), 0);
}

TEST(MoveRules, ApplyMoveRefusesWhatTheTapsRefuseAndChangesNothing) {
    // ApplyMove has to judge a move by itself, since a caller may build one without going through
    // the taps. The landing must be the first empty layer of another column: (1,1) is empty, so
    // layer 1 there would leave the gem hanging. Raising the 6 from layer 1 to layer 2 of its own
    // column would do the same, as it would leave a hole under itself.
    struct Case {
        const char* what;
        GridCell from, landing;
    } cases[] = {
        {"from an empty cell", Gem(2, 2, 0), Gem(1, 1, 0)},
        {"from the floor", Floor(1, 0), Gem(1, 1, 0)},
        {"onto a gem", Gem(1, 0, 0), Gem(0, 1, 0)},
        {"onto layer M", Gem(1, 0, 0), Gem(1, 1, kM)},
        {"onto the floor layer", Gem(1, 0, 0), Floor(1, 1)},
        {"outside the grid", Gem(1, 0, 0), Gem(3, 1, 0)},
        {"from outside the grid", Gem(-1, 0, 0), Gem(1, 1, 0)},
        {"a gem with a gem on top", Gem(2, 0, 0), Gem(1, 1, 0)},
        {"leaving the gem floating", Gem(1, 0, 0), Gem(1, 1, 1)},
        {"within its own column", Gem(2, 0, 1), Gem(2, 0, 2)},
    };
    for (const Case& c : cases) {
        // A new grid for each case, so that a move wrongly carried out cannot disturb the cases
        // after it.
        LevelArray3D grid = Fixture();
        EXPECT_FALSE(IsLegalMove(grid, kM, {c.from, c.landing})) << c.what;
        EXPECT_FALSE(ApplyMove(grid, kM, {c.from, c.landing})) << c.what;
        EXPECT_TRUE(grid.IsEqualTo(Fixture())) << c.what;
    }
}

TEST(MoveRules, AMoveIsTheTwoTapsAndItsReverseTakesItBack) {
    LevelArray3D grid = Fixture();
    // The 4 of (1,0) onto the 2 of (0,1), and onto the empty (2,2).
    for (const Move move : {Move{Gem(1, 0, 0), Gem(0, 1, 1)}, Move{Gem(1, 0, 0), Gem(2, 2, 0)}}) {
        // BoxBelow names the box a player taps to get this landing: the gem underneath, or the
        // floor tile when the landing is on layer 0.
        EXPECT_EQ(BoxBelow(move.to), move.to.layer == 0 ? Floor(move.to.x, move.to.y) : Gem(0, 1, 0));
        EXPECT_EQ(DecideTap(grid, kM, move.from, BoxBelow(move.to)),
                  (TapDecision{TapOutcome::MakeMove, move.to}));
        ASSERT_TRUE(ApplyMove(grid, kM, move));
        EXPECT_EQ(grid.Get(move.to.layer, move.to.x, move.to.y), 4);
        EXPECT_EQ(grid.Get(0, 1, 0), 0);
        // The way back is legal because the moved gem is now on top of its column and its old cell
        // is again the first empty one there.
        ASSERT_TRUE(IsLegalMove(grid, kM, Reversed(move)));
        ASSERT_TRUE(ApplyMove(grid, kM, Reversed(move)));
        // This also puts the grid back for the second move, which starts from the same gem.
        EXPECT_TRUE(grid.IsEqualTo(Fixture()));
    }
}

TEST(MoveRules, WinTestComparesStartWithTarget) {
    const LevelArray3D target = Fixture();
    LevelArray3D start = target;
    // The 4 goes from (1,0) to the empty corner (2,2), so start and target differ in two cells.
    ASSERT_TRUE(MoveColumns(start, 1, 0, 2, 2));
    EXPECT_FALSE(IsWinSituation(start, target));
    // Refused attempts leave it unsolved.
    EXPECT_FALSE(MoveColumns(start, 2, 2, 0, 0));  // onto the full column
    EXPECT_FALSE(MoveColumns(start, 1, 0, 2, 2));  // from the emptied column
    EXPECT_FALSE(IsWinSituation(start, target));
    // Taking the 4 back restores equality; the win depends on the two grids alone and not on the
    // moves made.
    ASSERT_TRUE(MoveColumns(start, 2, 2, 1, 0));
    EXPECT_TRUE(IsWinSituation(start, target));
    // The 6 from on the 5 onto the 2: the bottom layer still equals the target's, the
    // layer above it does not, and that is no win.
    ASSERT_TRUE(MoveColumns(start, 2, 0, 0, 1));
    EXPECT_FALSE(IsWinSituation(start, target));
    ASSERT_TRUE(MoveColumns(start, 0, 1, 2, 0));
    EXPECT_TRUE(IsWinSituation(start, target));
    // Grids of other shapes never win, even when both are empty.
    LevelArray3D noLayers;
    LevelArray3D empty;
    // All cells are empty but the grid has three layers of side 3, so its shape differs from that
    // of the grid without layers.
    empty.Init(kM, 3);
    EXPECT_FALSE(IsWinSituation(noLayers, empty));
    // Two grids without layers have the same shape and the same contents, so they count as won. A
    // win is therefore no proof that a level holds any gems.
    EXPECT_TRUE(IsWinSituation(noLayers, LevelArray3D{}));
}

TEST(MoveRules, ColumnMovesAreRefusedExactlyWhenTheTapsAre) {
    struct Case {
        const char* what;
        int x1, y1, x2, y2;
        bool legal;
    } cases[] = {
        {"top gem onto a free gem", 1, 0, 0, 1, true},
        {"top of a full column onto an empty cell", 0, 0, 2, 2, true},
        {"onto a full column", 1, 0, 0, 0, false},
        {"within its own column", 2, 0, 2, 0, false},
        {"from an empty column", 2, 2, 1, 0, false},
        {"from outside the grid", 3, 0, 1, 1, false},
        {"onto a column outside the grid", 1, 0, 0, 3, false},
    };
    for (const Case& c : cases) {
        LevelArray3D grid = Fixture();
        // Computed before MoveColumns changes the grid, so that both look at the same position.
        const std::optional<Move> move = ColumnMove(grid, kM, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(move.has_value(), c.legal) << c.what;
        // The helper looks the move up again and applies it, which shows that a move offered by
        // ColumnMove is also accepted by ApplyMove.
        EXPECT_EQ(MoveColumns(grid, c.x1, c.y1, c.x2, c.y2), c.legal) << c.what;
        if (!c.legal) {
            EXPECT_TRUE(grid.IsEqualTo(Fixture())) << c.what;
        }
    }
    // The move names the cells: the top gem of the first column, the cell above the top
    // of the second.
    EXPECT_EQ(ColumnMove(Fixture(), kM, 0, 0, 2, 0), (Move{Gem(0, 0, 2), Gem(2, 0, 2)}));
    EXPECT_EQ(ColumnMove(Fixture(), kM, 2, 0, 2, 2), (Move{Gem(2, 0, 1), Gem(2, 2, 0)}));
    LevelArray3D grid = Fixture();
    ASSERT_TRUE(MoveColumns(grid, 0, 0, 2, 0));  // 3 lands on 5 6
    // Layer 2 of column (0,0) is free again, and the 3 now fills column (2,0) up to the limit.
    EXPECT_EQ(grid.Get(2, 0, 0), 0);
    EXPECT_EQ(grid.Get(2, 2, 0), 3);
}

TEST(MoveRules, LegalMovesOfTheFixture) {
    const std::vector<Move> moves = LegalMoves(Fixture(), kM);
    // Four columns hold gems; each may go to the eight other columns except the full one
    // (0,0), which itself reaches all eight.
    EXPECT_EQ(moves.size(), 8u + 3 * 7u);
    for (const Move& m : moves) {
        EXPECT_FALSE(m.to.x == 0 && m.to.y == 0) << "onto the full column";
        EXPECT_FALSE(m.from.x == m.to.x && m.from.y == m.to.y) << "within a column";
        EXPECT_EQ(TopBoxOfColumn(Fixture(), kM, m.from.x, m.from.y), m.from) << "the top gem of its column";
        EXPECT_TRUE(IsLegalMove(Fixture(), kM, m));
    }
    // A grid without layers has no columns to go through and must give an empty list.
    EXPECT_TRUE(LegalMoves(LevelArray3D{}, kM).empty());
}

// Every (selected gem, tapped box) pair of a grid without floating gems that the tap
// rules turn into a move is one of LegalMoves, and every legal move is such a pair.
TEST(MoveRules, ColumnMovesAreAllTapMovesOfStackedGrids) {
    // A fixed seed gives the same 40 grids in each run. The numbers are reduced with % because the
    // standard fixes the output of mt19937 but not that of its distributions.
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        // Sides run from 2 to 4 and layers from 1 to 4, small enough to try every pair of boxes.
        const int side = 2 + static_cast<int>(random() % 3);
        const int layers = 1 + static_cast<int>(random() % 4);
        LevelArray3D grid;
        grid.Init(layers, side);
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y) {
                // A height from 0 up to and including `layers` yields both empty and full columns.
                // Filling from layer 0 upward keeps gems from floating, which the comparison
                // depends on.
                const int height = static_cast<int>(random() % (layers + 1));
                for (int l = 0; l < height; ++l) grid.Set(l, x, y, 1 + static_cast<int>(random() % 7));
            }
        std::vector<std::tuple<GridCell, GridCell>> fromTaps;
        // Collects everything a tap could hit: the floor tile of each cell, occupied or not, and
        // each gem. The floor layer is tested before the grid is read, because it is not a layer
        // of the grid.
        std::vector<GridCell> boxes;
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y)
                for (int l = kFloorLayer; l < layers; ++l)
                    if (l == kFloorLayer || grid.Get(l, x, y) != 0) boxes.push_back({x, y, l});
        for (const GridCell& s : boxes) {
            // Only a box that a first tap would select can start a move, which leaves the top gem
            // of each column.
            if (s.layer == kFloorLayer ||
                DecideTap(grid, layers, std::nullopt, s).outcome != TapOutcome::Select)
                continue;
            for (const GridCell& h : boxes) {
                // `s` takes part in this loop as well, so a second tap on the selected gem is
                // tried too and must not count as a move.
                const TapDecision d = DecideTap(grid, layers, s, h);
                if (d.outcome == TapOutcome::MakeMove) fromTaps.emplace_back(s, d.landing);
            }
        }
        std::vector<std::tuple<GridCell, GridCell>> fromColumns;
        for (const Move& m : LegalMoves(grid, layers)) fromColumns.emplace_back(m.from, m.to);
        // The two lists are built in different orders and GridCell is compared here by x, then y,
        // then layer, just to bring them into a common order.
        auto less = [](const auto& a, const auto& b) {
            auto key = [](const GridCell& c) { return std::tuple(c.x, c.y, c.layer); };
            return std::tuple(key(std::get<0>(a)), key(std::get<1>(a))) <
                   std::tuple(key(std::get<0>(b)), key(std::get<1>(b)));
        };
        std::sort(fromTaps.begin(), fromTaps.end(), less);
        std::sort(fromColumns.begin(), fromColumns.end(), less);
        // Comparing sorted vectors instead of sets also catches repeats: if both the top gem and
        // the floor tile of an occupied column led to a move, it would appear twice among the taps
        // and once among the columns.
        EXPECT_EQ(fromTaps, fromColumns) << "round " << round;
    }
}

TEST(MoveRules, FindFloatingGem) {
    struct Case {
        const char* what;
        LevelArray3D grid;
        bool floating;
        GridCell where;
    } cases[] = {
        {"stacked columns", Fixture(), false, {}},
        {"gem above an empty cell",
         [] {
             auto g = Fixture();
             // Puts a gem on layer 1 of (2,2), whose layer 0 is empty.
             g.Set(1, 2, 2, 4);
             return g;
         }(),
         true, Gem(2, 2, 1)},
        {"gap inside a column",
         [] {
             auto g = Fixture();
             // Takes the 2 out of the column 1 2 3. The 3 on layer 2 then has nothing below it and
             // is the gem to report, not the 1.
             g.Set(1, 0, 0, 0);
             return g;
         }(),
         true, Gem(0, 0, 2)},
        {"no layers", LevelArray3D{}, false, {}},
    };
    for (const Case& c : cases) {
        GridCell where{};
        EXPECT_EQ(FindFloatingGem(c.grid, kM, where), c.floating) << c.what;
        // The cell is compared only when a floating gem was found; without one, no value of
        // `where` is expected.
        if (c.floating) {
            EXPECT_EQ(where, c.where) << c.what;
        }
    }
}

}  // namespace
