// The hint on the gameplay screen: its move is the first of a shortest solution from the
// board as it is (solving after it, the optimum is one less), its marks sit on the two
// cells and follow the board, it goes with the next change of the board, and a search
// that gives up, finds no way or cannot search leaves the board and the frames alone.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ZorbelGame/Gameplay/MoveRules.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "gameplay_helpers.h"
#include "puzzle/Solver.h"

namespace {

using screenstest::GameplayScreenTest;

class HintTest : public GameplayScreenTest {
protected:
    // The columns of the one "hint" line with a move, read back from the trace.
    struct Columns {
        int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
    };
    Columns HintedColumns() {
        std::vector<std::string> lines = TraceOf("hint");
        Columns c;
        if (lines.size() != 1) {
            ADD_FAILURE() << lines.size() << " hint lines";
            return c;
        }
        std::sscanf(lines[0].c_str() + lines[0].find("\"from_x\""),
                    R"("from_x":%d,"from_y":%d,"to_x":%d,"to_y":%d)", &c.x1, &c.y1, &c.x2, &c.y2);
        return c;
    }
    static int Optimum(const LevelArray3D& grid, const LevelInfo& level) {
        const SolveResult r = SolveLevel(grid, level.targetGrid, level.maxLayerCount, level.sideSize);
        EXPECT_EQ(r.status, SolveStatus::Solved);
        return static_cast<int>(r.moves.size());
    }
};

struct Position {
    int level;  // 0-based
    int walk;   // random legal moves from its start
    unsigned seed;
};

TEST_F(HintTest, TheHintIsTheFirstMoveOfAShortestSolutionAndMakesNoMove) {
    const Position positions[] = {{0, 0, 1}, {0, 2, 7}, {4, 3, 11}, {8, 5, 3}, {11, 4, 5}, {13, 6, 9}};
    for (const Position& p : positions) {
        SCOPED_TRACE("level " + std::to_string(p.level + 1) + " after " + std::to_string(p.walk) + " moves");
        auto level = Shipped(p.level);
        std::mt19937 random(p.seed);
        for (int i = 0; i < p.walk; ++i) {
            const std::vector<Move> moves = LegalMoves(level->startGrid, level->maxLayerCount);
            ASSERT_FALSE(moves.empty());
            ASSERT_TRUE(ApplyMove(level->startGrid, level->maxLayerCount, moves[random() % moves.size()]));
        }
        if (level->startGrid.IsEqualTo(level->targetGrid)) continue;  // walked onto the target
        Open(level);
        const LevelArray3D before = Grid();
        const int optimum = Optimum(before, *level);
        trace.clear();

        PressKey(eng::Key::H);
        WaitForSearches();
        const Columns c = HintedColumns();
        const std::optional<Move> hinted = ColumnMove(before, level->maxLayerCount, c.x1, c.y1, c.x2, c.y2);
        ASSERT_TRUE(hinted) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2 << " is no legal move";
        const Move move = *hinted;
        EXPECT_TRUE(Grid().IsEqualTo(before)) << "a hint makes no move";
        EXPECT_EQ(Game()->GetMoveCount(), 0);
        EXPECT_TRUE(TraceOf("move").empty());
        EXPECT_TRUE(Game()->HintUsed());

        LevelArray3D after = before;
        ASSERT_TRUE(ApplyMove(after, level->maxLayerCount, move));
        EXPECT_EQ(Optimum(after, *level), optimum - 1)
            << "the hint leads one move closer along a shortest way";

        // The marks: the arrow on the gem to pick, its copy where the move puts it.
        const HintMarks& marks = Game()->GetHintMarks();
        ASSERT_TRUE(marks.Shown());
        EXPECT_EQ(marks.From(), TopBoxOfColumn(before, level->maxLayerCount, c.x1, c.y1));
        EXPECT_EQ(marks.From(), move.from);
        EXPECT_EQ(marks.To(), move.to);
        ASSERT_NE(marks.Ghost(), nullptr);
        EXPECT_EQ(marks.Ghost()->GetColorIndex(), before.Get(move.from.layer, c.x1, c.y1));
        ASSERT_NE(marks.Arrow(), nullptr);
        EXPECT_EQ(marks.Arrow()->Parent(), Play());
    }
}

TEST_F(HintTest, TheMarksFollowTheFloatingAndTurnedBoardForTwoSeconds) {
    Open(Shipped(0));
    PressKey(eng::Key::H);
    WaitForSearches();
    const HintMarks& marks = Game()->GetHintMarks();
    ASSERT_TRUE(marks.Shown());
    for (int turns : {1, 1, -1}) {
        Game()->ButRotateClick(turns);
        Frames(7);  // the board floats on
        // The copy sits on its cell as the board shows it now, the arrow over the gem as
        // it is drawn (the turn is still carrying it round).
        EXPECT_EQ(marks.Ghost()->GetRect(), Play()->GetRectByGridPosition({marks.To().x, marks.To().y}));
        const eng::Vec2 drawn = marks.Gem()->GetSpriteOffset();
        const eng::Vec2 top = gameplaytest::TopCentre(*marks.Gem());
        EXPECT_FLOAT_EQ(marks.Arrow()->Position().x, top.x + drawn.x);
        EXPECT_GT(marks.Arrow()->Position().y, top.y + drawn.y);
        // A fresh box on the copy's cell projects to the same place.
        BoxIsometric probe(nullptr, {marks.To().x, marks.To().y}, marks.To().layer, Play()->GetLayerHeight(),
                           0, false);
        probe.UpdateProjection(InputHelper::GetUnscaledWindowSize().height, Play()->GetProjectionOrigin(),
                               Play()->GetRectByGridPosition({marks.To().x, marks.To().y}));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(marks.Ghost()->GetTopFace()[i], probe.GetTopFace()[i]);
    }
    // The hint came with the frame that delivered it, and 21 frames followed: it shows
    // until 120 frames (two seconds) have run, and not after.
    Frames(97);
    EXPECT_TRUE(marks.Shown());
    Frames(3);
    EXPECT_FALSE(marks.Shown());
    for (eng::Node* child : Play()->Children()) {
        auto* sprite = dynamic_cast<eng::Sprite*>(child);
        if (sprite && sprite->GetTexture()) {
            EXPECT_EQ(sprite->GetTexture()->Path().find("hint_arrow"), std::string::npos)
                << "the arrow went too";
        }
    }
}

TEST_F(HintTest, AMoveAnUndoOrARestartTakesTheHintAway) {
    struct Change {
        const char* what;
        int which;
    } changes[] = {{"move", 0}, {"undo", 1}, {"restart", 2}};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Open(Shipped(0));
        if (c.which == 1) {
            TapGem(1, 1, 0);
            TapFloor(3, 0);
        }
        PressKey(eng::Key::H);
        WaitForSearches();
        ASSERT_TRUE(Game()->GetHintMarks().Shown());
        switch (c.which) {
            case 0:
                TapGem(2, 2, 0);
                TapFloor(2, 0);
                break;
            case 1:
                PressKey(eng::Key::BackSpace);
                break;
            case 2:
                Game()->ButResetClick();
                break;
        }
        EXPECT_FALSE(Game()->GetHintMarks().Shown());
    }
}

TEST_F(HintTest, AnAnswerForABoardThatChangedMeanwhileIsDropped) {
    Open(Shipped(0));
    PressKey(eng::Key::H);
    // Before the answer reaches the screen (it comes with a frame's tasks, and no frame
    // runs between these touches), the player moves.
    TapGemAtOnce(1, 1, 0);
    TapFloorAtOnce(3, 0);
    WaitForSearches();
    EXPECT_TRUE(TraceOf("hint").empty());
    EXPECT_FALSE(Game()->GetHintMarks().Shown());
    EXPECT_FALSE(Game()->HintUsed()) << "a hint never shown costs nothing";
    // A second press while a search runs starts no second one.
    PressKey(eng::Key::H);
    PressKey(eng::Key::H);
    WaitForSearches();
    EXPECT_EQ(TraceOf("hint").size(), 1u);
}

TEST_F(HintTest, ABudgetThatRunsOutLeavesTheBoardAndTheFramesAsTheyWere) {
    Open(Shipped(15));
    Game()->SetHintBudget(3, ZorbelGameplayLayer::kHintBytes);
    // A gem selected: the hint does not touch it.
    BoxIsometric* selected = nullptr;
    for (int x = 0; x < Play()->GetLevelInfo()->sideSize && !selected; ++x)
        for (int y = 0; y < Play()->GetLevelInfo()->sideSize && !selected; ++y) {
            const GridCell cell = TopBoxOfColumn(Grid(), Play()->GetLevelInfo()->maxLayerCount, x, y);
            if (cell.layer >= 0) selected = gameplaytest::GemAt(*Play(), x, y, cell.layer);
        }
    ASSERT_NE(selected, nullptr);
    Play()->SetNewSelectedBox(selected);
    const LevelArray3D before = Grid();
    const float phase = Game()->GetFloatPhase();
    trace.clear();

    Game()->ButHintClick();
    ASSERT_NE(Game()->GetHintSolver(), nullptr);
    // The click returns with the search under way; only a frame can bring its answer.
    EXPECT_TRUE(Game()->GetHintSolver()->Busy()) << "the click waited for the answer";
    Frames(1);
    WaitForSearches();
    ASSERT_EQ(TraceOf("hint").size(), 1u);
    EXPECT_NE(TraceOf("hint")[0].find(R"("type":"hint","result":"budget"})"), std::string::npos)
        << TraceOf("hint")[0];
    EXPECT_EQ(Game()->GetHintLabel()->Text(), ZorbelGameplayLayer::kHintBudgetText);
    EXPECT_TRUE(Game()->GetHintLabel()->Visible());
    // Nothing else changed.
    EXPECT_TRUE(Grid().IsEqualTo(before));
    EXPECT_EQ(Play()->GetSelectedBox(), selected);
    EXPECT_FALSE(Game()->GetHintMarks().Shown());
    EXPECT_FALSE(Game()->HintUsed());
    EXPECT_EQ(Game()->GetMoveCount(), 0);
    EXPECT_TRUE(TraceOf("move").empty());
    EXPECT_TRUE(TraceOf("deselect").empty());
    // Two frames ran, each the fixed step, as without the hint.
    EXPECT_FLOAT_EQ(Game()->GetFloatPhase(),
                    phase + 2 * screenstest::kStep * ZorbelGameplayLayer::kFloatPhasePerSecond);
    // The word goes after two seconds.
    Frames(121);
    EXPECT_FALSE(Game()->GetHintLabel()->Visible());
}

TEST_F(HintTest, WithoutAWayToTheTargetTheHintSaysSo) {
    struct Case {
        const char* what;
        MemoryManagement::shared_ptr<LevelInfo> level;
        const char* result;
        const char* said;
    } cases[] = {
        // A damaged level: the target holds a gem the start lacks.
        {"other gems", gameplaytest::MakeLevel(2, 4, {{0, 0, {1}}}, {{0, 0, {2}}}), "none",
         ZorbelGameplayLayer::kHintNoneText},
        // Every column full: no move at all.
        {"no move",
         gameplaytest::MakeLevel(1, 2, {{0, 0, {1}}, {0, 1, {2}}, {1, 0, {3}}, {1, 1, {4}}},
                                 {{0, 0, {2}}, {0, 1, {1}}, {1, 0, {3}}, {1, 1, {4}}}),
         "none", ZorbelGameplayLayer::kHintNoneText},
        // A gem floating over an empty cell: no board the solver searches.
        {"floating", gameplaytest::MakeLevel(2, 4, {{0, 0, {0, 1}}}, {{1, 1, {1}}}), "refused",
         ZorbelGameplayLayer::kHintRefusedText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.level->levelIndex = 2;
        Open(c.level);
        const LevelArray3D before = Grid();
        trace.clear();
        PressKey(eng::Key::H);
        WaitForSearches();
        ASSERT_EQ(TraceOf("hint").size(), 1u);
        EXPECT_NE(TraceOf("hint")[0].find(std::string(R"("result":")") + c.result + "\"}"), std::string::npos)
            << TraceOf("hint")[0];
        EXPECT_EQ(Game()->GetHintLabel()->Text(), c.said);
        EXPECT_TRUE(Grid().IsEqualTo(before));
        EXPECT_FALSE(Game()->HintUsed());
    }
}

TEST_F(HintTest, AfterAWinTheHintDoesNothing) {
    Open(Shipped(0));
    WinLevelOne();
    trace.clear();
    PressKey(eng::Key::H);
    Game()->ButHintClick();
    Frames(3);
    EXPECT_EQ(Game()->GetHintSolver(), nullptr);
    EXPECT_TRUE(TraceOf("hint").empty());
}

}  // namespace
