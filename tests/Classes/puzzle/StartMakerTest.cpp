// Start grids made from a target: a shuffle walks by legal moves only and never takes
// back the move it just made; a generated start keeps the target's gems, is solved in the
// moves it reports, comes out the same for the same seed, and stops when it is told to.
#include "puzzle/StartMaker.h"

#include <gtest/gtest.h>

#include <array>

#include "grid_columns.h"

using testsupport::GridOfColumns;

namespace {

constexpr int kLayers = 3;
constexpr int kSide = 4;

// Builds a fresh grid on each call, so a test can change its copy freely. The four columns hold 3
// + 2 + 1 + 2 = 8 gems: three of value 1, three of value 2 and two of value 3.
LevelArray3D Target() {
    return GridOfColumns(kLayers, kSide, {{0, 0, "123"}, {1, 1, "21"}, {2, 3, "3"}, {3, 0, "12"}});
}

// Tallies how often each cell value occurs, wherever it stands, so two grids with the same gems in
// different places compare equal. Values index the array directly and must stay within 0 to 7.
std::array<int, 8> Counts(const LevelArray3D& grid) {
    std::array<int, 8> counts{};
    for (const auto& layer : grid.layers)
        for (const auto& row : layer)
            for (int v : row) ++counts[static_cast<size_t>(v)];
    return counts;
}

TEST(StartMakerTest, AWalkMakesOnlyLegalMovesAndNeverTakesBackTheLastOne) {
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        LevelArray3D grid = Target();
        std::mt19937 random(seed);
        LevelArray3D before = grid;
        for (int step = 0; step < 10; ++step) {
            LevelArray3D after = before;
            // Walking one step per call exposes the grid after each move; a longer walk would show
            // only its end.
            ASSERT_TRUE(RandomWalk(after, kLayers, 1, random));
            bool oneLegalMove = false;
            // The walk does not report its move, so each legal move is replayed on a copy of the
            // earlier grid until one gives the same result.
            for (const Move& move : LegalMoves(before, kLayers)) {
                LevelArray3D moved = before;
                ApplyMove(moved, kLayers, move);
                oneLegalMove = oneLegalMove || moved.IsEqualTo(after);
            }
            EXPECT_TRUE(oneLegalMove) << "seed " << seed << ", step " << step;
            before = after;
        }
        // Each one-step call above is a separate walk, so taking back a move is tested within a
        // single two-step walk, from the target and with a fresh generator.
        std::mt19937 again(seed);
        LevelArray3D twoSteps = grid;
        ASSERT_TRUE(RandomWalk(twoSteps, kLayers, 2, again));
        EXPECT_FALSE(twoSteps.IsEqualTo(grid)) << "seed " << seed << ": the second move undid the first";
    }
}

TEST(StartMakerTest, AGeneratedStartIsSolvedInTheMovesItReportsAndRepeatsForItsSeed) {
    GenerateOptions options;
    options.seed = 9;
    options.tries = 8;
    const GenerateResult made = GenerateStart(Target(), kLayers, kSide, options);
    ASSERT_EQ(made.outcome, GenerateResult::Outcome::Found);
    EXPECT_EQ(Counts(made.start), Counts(Target()));
    // The solver checks the reported count independently: its solution must have exactly that many
    // moves.
    const SolveResult solved = SolveLevel(made.start, Target(), kLayers, kSide);
    ASSERT_EQ(solved.status, SolveStatus::Solved);
    EXPECT_EQ(static_cast<int>(solved.moves.size()), made.moves);
    EXPECT_GE(made.tryNumber, 1);
    EXPECT_LE(made.tryNumber, 8);
    // For example, a start with 4 misplaced gems that takes 6 moves has 2 beyond.
    EXPECT_EQ(made.beyond, made.moves - MisplacedGems(made.start, Target(), kLayers, kSide));

    const GenerateResult again = GenerateStart(Target(), kLayers, kSide, options);
    EXPECT_TRUE(again.start.IsEqualTo(made.start));
    // Another seed must also succeed, but its start may or may not differ.
    options.seed = 10;
    EXPECT_EQ(GenerateStart(Target(), kLayers, kSide, options).outcome, GenerateResult::Outcome::Found);
}

TEST(StartMakerTest, ACancelledSearchTriesNothingMore) {
    // The flag is set before the search begins, so the try number stays 0, whereas a found start
    // counts from 1.
    std::atomic<bool> cancel{true};
    GenerateOptions options;
    options.cancel = &cancel;
    const GenerateResult made = GenerateStart(Target(), kLayers, kSide, options);
    EXPECT_EQ(made.outcome, GenerateResult::Outcome::NotFound);
    EXPECT_EQ(made.tryNumber, 0);
}

TEST(StartMakerTest, ATargetThatTheColumnsCannotHoldIsRefusedWithItsReason) {
    GenerateOptions options;
    options.columns = 2;  // 2 columns of 3 layers for 8 gems
    const GenerateResult made = GenerateStart(Target(), kLayers, kSide, options);
    EXPECT_EQ(made.outcome, GenerateResult::Outcome::Refused);
    EXPECT_EQ(made.reason, "2 columns of 3 layers cannot hold the target's 8 gems");
    LevelArray3D empty;
    empty.Init(kLayers, kSide);
    // With default options, a target without gems is refused as well, not reported as NotFound.
    EXPECT_EQ(GenerateStart(empty, kLayers, kSide, {}).outcome, GenerateResult::Outcome::Refused);
}

}  // namespace
