// The stars of a win on the gameplay screen: three at par, two up to the level's median
// greedy game (at least two moves over par), from the build's table, worked out in the
// background for a table that does not keep the limit and for a level it does not know,
// and worked out at once for a win that comes before the background's answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "gameplay_helpers.h"
#include "puzzle/Difficulty.h"
#include "puzzle/Players.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using screenstest::GameplayScreenTest;

// The towers of the level tool's tests from a start its generator made, in the corner
// away from the empty cells where gems are parked (their floor in plain view): par 10, and
// both the greedy player and the middle of the random-tie greedy games take 14, one more
// than the old rule's room (a quarter of par, rounded up).
MemoryManagement::shared_ptr<LevelInfo> Towers() {
    auto level =
        gameplaytest::MakeLevel(3, 4, {{2, 2, {2, 1, 2}}, {2, 3, {3, 3, 2}}, {3, 2, {1, 4}}, {3, 3, {4}}},
                                {{2, 2, {2, 3, 4}}, {2, 3, {1, 2}}, {3, 2, {4}}, {3, 3, {3, 2, 1}}});
    level->levelIndex = 5;
    return level;
}

std::optional<int> MedianOf(const LevelInfo& level, int par) {
    return MedianGreedy(ColumnBoard(level.startGrid, level.targetGrid, level.maxLayerCount, level.sideSize),
                        par);
}

class StarsTest : public GameplayScreenTest {
protected:
    // The built asset tree with the par table replaced by `table`.
    void UseParTable(const std::string& table) { UseAssetsWithParTable(assets_, table.c_str()); }
    void TearDown() override {
        eng::Files::Inst().SetSearchPaths({"assets"});
        GameplayScreenTest::TearDown();
    }
    // The built table with its two-star limits taken out, as a table written before
    // they were kept.
    static std::string TableWithoutLimits() {
        std::string table =
            testsupport::TempDir::Read(fs::path(VARNOTH_BINARY_DIR) / "assets/levels/par.txt");
        std::string old;
        size_t at = 0;
        while (at < table.size()) {
            size_t end = table.find('\n', at);
            std::string line = table.substr(at, end - at);
            if (!line.empty() && line[0] != '#') line = line.substr(0, line.rfind(' '));
            old += line + "\n";
            at = end == std::string::npos ? table.size() : end + 1;
        }
        return old;
    }
    // Plays `level` as the greedy player does, by taps.
    void PlayGreedily(const LevelInfo& level) {
        ColumnBoard board(level.startGrid, level.targetGrid, level.maxLayerCount, level.sideSize);
        std::mt19937 unused(0);
        const PlayedGame game = PlayLevel(board, Player::Greedy, 100, unused);
        ASSERT_TRUE(game.finished);
        for (const ColumnStep& step : game.made) {
            TapMove(board.ToMove(step));
            board.Make(step);
        }
    }
    std::string WinLine() {
        const auto wins = TraceOf("win");
        return wins.empty() ? "<no win>" : wins.back();
    }
    testsupport::TempDir assets_;
};

TEST_F(StarsTest, TheBuildsTableGivesTheTwoStarLimitBesideThePar) {
    Open(Shipped(0));
    ASSERT_EQ(Game()->GetPar(), 3);
    ASSERT_TRUE(Game()->GetStarLimits().has_value());
    EXPECT_EQ(*Game()->GetStarLimits(), StarLimitsFor(3, MedianOf(*Shipped(0), 3)));
    EXPECT_EQ(Game()->GetParSolver(), nullptr) << "no work for a level the table knows whole";
}

TEST_F(StarsTest, ATableWithoutTheLimitStillGivesTheParAndTheLimitIsWorkedOut) {
    UseParTable(TableWithoutLimits());
    Open(Shipped(0));
    EXPECT_EQ(Game()->GetPar(), 3) << "the par at once, from the older table";
    ASSERT_NE(Game()->GetParSolver(), nullptr);
    WaitForSearches();
    ASSERT_TRUE(Game()->GetStarLimits().has_value());
    EXPECT_EQ(*Game()->GetStarLimits(), StarLimitsFor(3, MedianOf(*Shipped(0), 3)));
}

TEST_F(StarsTest, AnUnknownLevelGetsItsParAndLimitFromTheBackgroundAndAGreedyWinTwoStars) {
    const auto level = Towers();
    // No frame yet: the background's answer, which comes with a frame's tasks, cannot be in.
    OpenWithNoFrame(level);
    EXPECT_FALSE(Game()->GetStarLimits().has_value());
    WaitForSearches();
    ASSERT_EQ(Game()->GetPar(), 10);
    EXPECT_EQ(Game()->GetStarLimits(), (StarLimits{10, 14}));
    trace.clear();
    PlayGreedily(*level);
    // 14 moves: two stars by the median greedy game, where a quarter over par gave one.
    EXPECT_NE(WinLine().find("\"moves\":14,\"par\":10,\"stars\":2"), std::string::npos) << WinLine();
    EXPECT_EQ(StarsForWin(14, 10, false), 1);
}

TEST_F(StarsTest, AWinBeforeTheBackgroundsAnswerIsJudgedByTheSameLimit) {
    UseParTable(TableWithoutLimits());
    OpenWithNoFrame(Shipped(0));
    ASSERT_EQ(Game()->GetPar(), 3);
    trace.clear();
    // Level 1 in five moves, with no frame run: the background's answer cannot be in.
    TapGemAtOnce(1, 1, 0);
    TapFloorAtOnce(3, 0);
    TapGemAtOnce(3, 0, 0);
    TapFloorAtOnce(0, 3);
    TapGemAtOnce(2, 2, 0);
    TapFloorAtOnce(1, 1);
    TapGemAtOnce(0, 3, 0);
    TapGemAtOnce(1, 1, 0);
    ASSERT_EQ(Game()->GetMoveCount(), 4);
    ASSERT_TRUE(Game()->GetStarLimits().has_value()) << "the win worked the limit out itself";
    EXPECT_EQ(*Game()->GetStarLimits(), StarLimitsFor(3, MedianOf(*Shipped(0), 3)));
    EXPECT_NE(WinLine().find("\"moves\":4,\"par\":3,\"stars\":2"), std::string::npos) << WinLine();
}

}  // namespace
