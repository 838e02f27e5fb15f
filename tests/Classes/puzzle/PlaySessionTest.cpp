// A game played through the play session alone: no engine, no board, no Lua.
#include "puzzle/PlaySession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid_columns.h"
#include "puzzle/Solver.h"

namespace {

using testsupport::GridOfColumns;

// Level 3 as the game ships it: three layers on a side of 4, two columns of three gems
// to be restacked.
constexpr int kLayers = 3;
constexpr int kSide = 4;
LevelArray3D Start() {
    return GridOfColumns(kLayers, kSide, {{1, 1, "243"}, {2, 2, "243"}});
}
LevelArray3D Target() {
    return GridOfColumns(kLayers, kSide, {{1, 1, "234"}, {2, 2, "432"}});
}

std::string Text(const Move& m) {
    return "(" + std::to_string(m.from.x) + "," + std::to_string(m.from.y) + "," +
           std::to_string(m.from.layer) + ") to (" + std::to_string(m.to.x) + "," + std::to_string(m.to.y) +
           "," + std::to_string(m.to.layer) + ")";
}

TEST(PlaySession, PlaysAWholeLevelByItsTapsToTheTargetAndUndoesItBackToTheStart) {
    const LevelArray3D target = Target();
    const SolveResult solution = SolveLevel(Start(), target, kLayers, kSide);
    ASSERT_EQ(solution.status, SolveStatus::Solved);
    ASSERT_GT(solution.moves.size(), 2u);

    LevelArray3D grid = Start();
    PlaySession game(grid, kLayers);
    std::vector<LevelArray3D> before;
    for (size_t i = 0; i < solution.moves.size(); ++i) {
        const Move& move = solution.moves[i];
        SCOPED_TRACE("move " + std::to_string(i) + " " + Text(move));
        EXPECT_FALSE(game.IsSolved(target));
        // The two taps of the move, as a player makes them on the board.
        EXPECT_EQ(game.DecideTap(std::nullopt, move.from).outcome, TapOutcome::Select);
        EXPECT_EQ(game.DecideTap(move.from, BoxBelow(move.to)), (TapDecision{TapOutcome::MakeMove, move.to}));
        before.push_back(grid);
        const int colour = grid.Get(move.from.layer, move.from.x, move.from.y);
        ASSERT_TRUE(game.Apply(move));
        EXPECT_EQ(grid.Get(move.from.layer, move.from.x, move.from.y), 0);
        EXPECT_EQ(grid.Get(move.to.layer, move.to.x, move.to.y), colour);
        EXPECT_EQ(game.History().size(), i + 1);
        EXPECT_EQ(game.History().back(), move);
    }
    EXPECT_TRUE(game.IsSolved(target));
    EXPECT_TRUE(grid.IsEqualTo(target)) << "the session plays on the grid it was given";
    EXPECT_EQ(game.History(), solution.moves);

    // Every move taken back, last first: each undo gives back the board before its move.
    for (size_t i = solution.moves.size(); i-- > 0;) {
        SCOPED_TRACE("undo of move " + std::to_string(i));
        ASSERT_TRUE(game.CanUndo());
        Move undone;
        ASSERT_EQ(game.Undo(&undone), PlaySession::UndoOutcome::Undone);
        EXPECT_EQ(undone, solution.moves[i]);
        EXPECT_TRUE(grid.IsEqualTo(before[i]));
        EXPECT_EQ(game.History().size(), i);
    }
    EXPECT_TRUE(grid.IsEqualTo(Start()));
    EXPECT_FALSE(game.CanUndo());
    EXPECT_EQ(game.Undo(), PlaySession::UndoOutcome::NoMove);
    EXPECT_TRUE(grid.IsEqualTo(Start()));

    // And the level again after the undos, to the win.
    for (const Move& move : solution.moves) ASSERT_TRUE(game.Apply(move)) << Text(move);
    EXPECT_TRUE(game.IsSolved(target));
}

TEST(PlaySession, ARefusedMoveChangesNothingAndIsNotRemembered) {
    LevelArray3D grid = Start();
    PlaySession game(grid, kLayers);
    ASSERT_TRUE(game.Apply({{1, 1, 2}, {0, 0, 0}}));  // the 3 to an empty cell
    const struct {
        const char* what;
        Move move;
    } refused[] = {
        {"a gem with a gem on top", {{2, 2, 1}, {3, 3, 0}}},
        {"onto a full column", {{0, 0, 0}, {2, 2, 3}}},
        {"leaving the gem floating", {{0, 0, 0}, {3, 3, 1}}},
        {"from an empty cell", {{3, 3, 0}, {0, 1, 0}}},
        {"onto a gem", {{0, 0, 0}, {1, 1, 1}}},
        {"outside the grid", {{0, 0, 0}, {4, 0, 0}}},
    };
    for (const auto& r : refused) {
        const LevelArray3D kept = grid;
        EXPECT_FALSE(game.IsLegal(r.move)) << r.what;
        EXPECT_FALSE(game.Apply(r.move)) << r.what;
        EXPECT_TRUE(grid.IsEqualTo(kept)) << r.what;
        EXPECT_EQ(game.History().size(), 1u) << r.what;
    }
}

TEST(PlaySession, AGridChangedBehindItsBackIsFoundOutOfStepAndItsHistoryDropped) {
    LevelArray3D grid = Start();
    PlaySession game(grid, kLayers);
    ASSERT_TRUE(game.Apply({{2, 2, 2}, {3, 3, 0}}));
    ASSERT_TRUE(game.Apply({{1, 1, 2}, {0, 0, 0}}));
    // An edit puts a gem on the 3 the last move put down: taking it back would lift it
    // from under the new gem.
    grid.Set(1, 0, 0, 7);
    const LevelArray3D edited = grid;
    EXPECT_FALSE(game.CanUndo());
    EXPECT_EQ(game.Undo(), PlaySession::UndoOutcome::OutOfStep);
    EXPECT_TRUE(game.History().empty()) << "a history the grid does not hold is dropped";
    EXPECT_TRUE(grid.IsEqualTo(edited)) << "and nothing is written";
    EXPECT_EQ(game.Undo(), PlaySession::UndoOutcome::NoMove);
}

TEST(PlaySession, FloatingGemsMoveByTheTapRulesAsOnTheBoard) {
    // A gem on layer 2 over an empty layer 1: the gem under the gap has nothing on top, so
    // the tap rules let it go, and onto the floating gem as well.
    LevelArray3D grid = GridOfColumns(kLayers, kSide, {{0, 0, "5"}, {1, 0, "2"}});
    grid.Set(2, 0, 0, 6);
    PlaySession game(grid, kLayers);
    const Move underTheGap{{0, 0, 0}, {1, 0, 1}};
    EXPECT_EQ(TopBoxOfColumn(grid, kLayers, 0, 0), (GridCell{0, 0, 2})) << "not the column's top gem";
    ASSERT_TRUE(game.Apply(underTheGap));
    EXPECT_EQ(grid.Get(1, 1, 0), 5);
    EXPECT_EQ(grid.Get(0, 0, 0), 0);
    ASSERT_EQ(game.Undo(), PlaySession::UndoOutcome::Undone);
    EXPECT_EQ(grid.Get(0, 0, 0), 5);
    EXPECT_EQ(grid.Get(2, 0, 0), 6);
}

TEST(PlaySession, WithoutAGridNothingIsLegal) {
    PlaySession game;
    EXPECT_EQ(game.Grid(), nullptr);
    EXPECT_EQ(game.DecideTap(std::nullopt, GridCell{0, 0, 0}).outcome, TapOutcome::Nothing);
    EXPECT_FALSE(game.Apply({{0, 0, 0}, {1, 0, 0}}));
    EXPECT_TRUE(game.History().empty());
    EXPECT_EQ(game.Undo(), PlaySession::UndoOutcome::NoMove);
    EXPECT_FALSE(game.IsSolved(LevelArray3D{}));

    // A new game on a grid forgets the old one's moves.
    LevelArray3D grid = Start();
    game.Begin(&grid, kLayers);
    ASSERT_TRUE(game.Apply({{1, 1, 2}, {0, 0, 0}}));
    LevelArray3D other = Start();
    game.Begin(&other, kLayers);
    EXPECT_TRUE(game.History().empty());
    EXPECT_EQ(game.Undo(), PlaySession::UndoOutcome::NoMove);
    EXPECT_EQ(grid.Get(0, 0, 0), 3) << "the first grid keeps its move";
}

}  // namespace
