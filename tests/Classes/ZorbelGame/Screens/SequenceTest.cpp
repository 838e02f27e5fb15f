// The whole sequence of levels on the gameplay screen: each shipped level played by taps
// along a shortest solution wins at the par the build's table gives it, with three
// stars, and opens the next level, from the first to the last.
#include <gtest/gtest.h>

#include <string>

#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "gameplay_helpers.h"
#include "puzzle/Solver.h"

namespace {

using screenstest::GameplayScreenTest;

TEST_F(GameplayScreenTest, EveryShippedLevelPlayedAtParWinsThreeStarsAndOpensTheNext) {
    for (int index = 0; index < LevelInfo::GetLevelCount(); ++index) {
        SCOPED_TRACE("level " + std::to_string(index + 1));
        const auto level = Shipped(index);
        Open(level);
        ASSERT_TRUE(Game()->GetPar().has_value()) << "the table gives the par at once";
        const SolveResult solved =
            SolveLevel(level->startGrid, level->targetGrid, level->maxLayerCount, level->sideSize);
        ASSERT_EQ(solved.status, SolveStatus::Solved);
        ASSERT_EQ(static_cast<int>(solved.moves.size()), *Game()->GetPar());
        trace.clear();
        LevelArray3D expected = level->startGrid;
        for (const Move& move : solved.moves) {
            TapMove(move);
            ASSERT_TRUE(ApplyMove(expected, level->maxLayerCount, move));
            ASSERT_TRUE(Grid().IsEqualTo(expected))
                << "the taps of " << move.from.x << "," << move.from.y << "," << move.from.layer << " to "
                << move.to.x << "," << move.to.y << "," << move.to.layer << " did not make it";
        }
        ASSERT_EQ(TraceOf("win").size(), 1u) << Game()->GetMoveCount() << " moves made";
        const std::string par = std::to_string(*Game()->GetPar());
        EXPECT_NE(TraceOf("win")[0].find("\"level\":" + std::to_string(index) + ",\"moves\":" + par +
                                         ",\"par\":" + par + ",\"stars\":3}"),
                  std::string::npos)
            << TraceOf("win")[0];
        EXPECT_EQ(LevelProgress::Inst()->GetUnlockedLevelIndex(), index + 1);
        EXPECT_EQ(LevelProgress::Inst()->GetBestResult(index), (LevelResult{*Game()->GetPar(), 3}));
    }
}

}  // namespace
