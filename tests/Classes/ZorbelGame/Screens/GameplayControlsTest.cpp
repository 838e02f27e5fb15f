// Playing without tapping twice: the keyboard's cursor (the arrows or W A S D go by the
// screen's directions on a board turned any way, Space or Return picks up and puts down),
// the other keys (Q and E turn, R restarts, Z undoes, Escape goes back), a touch hiding
// the cursor, and drag and drop: a free gem pressed, dragged and let go of over a column.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ZorbelGame/Gameplay/BoardMotion.h"
#include "ZorbelGame/Screens/BoardCursor.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "gameplay_helpers.h"
#include "puzzle/Solver.h"

namespace {

using gameplaytest::GemAt;
using screenstest::GameplayScreenTest;
using screenstest::kSceneChangeFrames;
using Step = BoardCursor::Step;

constexpr Step kSteps[] = {Step::Up, Step::Right, Step::Down, Step::Left};

eng::KeyPress KeyOf(Step step, bool letters) {
    switch (step) {
        case Step::Up:
            return letters ? eng::Key::W : eng::Key::Up;
        case Step::Right:
            return letters ? eng::Key::D : eng::Key::Right;
        case Step::Down:
            return letters ? eng::Key::S : eng::Key::Down;
        case Step::Left:
            break;
    }
    return letters ? eng::Key::A : eng::Key::Left;
}

class ControlsTest : public GameplayScreenTest {
protected:
    // Where a cell's floor is drawn.
    eng::Vec2 Floor(const IntPoint& cell) { return gameplaytest::TopCentre(*Play()->GetFloorTile(cell)); }
    const IntPoint& Cursor() { return Game()->GetCursor().Cell(); }

    // Arrow presses that take the cursor to `cell`, each the step that comes nearest on
    // the screen, as a player steers by what they see.
    void SteerTo(const IntPoint& cell, bool letters = false) {
        for (int guard = 0; guard < 40 && !(Cursor() == cell); ++guard) {
            const eng::Vec2 want = Floor(cell);
            Step best = Step::Up;
            float bestDistance = 1e9f;
            for (Step step : kSteps) {
                const eng::Vec2 at = Floor(BoardCursor::Neighbour(*Play(), Cursor(), step));
                const float d = std::hypot(at.x - want.x, at.y - want.y);
                if (d < bestDistance) bestDistance = d, best = step;
            }
            PressKey(KeyOf(best, letters));
            keys.push_back(eng::KeyPressName(KeyOf(best, letters)));
            Frames(1);
        }
        ASSERT_EQ(Cursor(), cell);
    }
    void Press(eng::KeyPress press) {
        PressKey(press);
        keys.push_back(eng::KeyPressName(press));
        Frames(1);
    }
    // The moves of a shortest solution from the board as it is.
    std::vector<Move> Solution() {
        const LevelInfo& level = *Play()->GetLevelInfo();
        const SolveResult result =
            SolveLevel(*level.GetWorkingGrid(), level.targetGrid, level.maxLayerCount, level.sideSize);
        EXPECT_EQ(result.status, SolveStatus::Solved);
        return result.moves;
    }
    // The keys a player pressed, as a script writes them.
    std::vector<std::string> keys;
};

// On a board turned any way, each arrow goes to the neighbouring cell that lies that way
// on the screen: Up up and to the right, then round clockwise.
TEST_F(ControlsTest, TheArrowsGoByTheScreensDirectionsOnEveryTurnOfTheBoard) {
    Open(Shipped(2));
    PressKey(eng::Key::Return);  // shows the cursor
    ASSERT_TRUE(Game()->GetCursor().Shown());
    const IntPoint middle = Cursor();
    EXPECT_EQ(middle, IntPoint(2, 2));
    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE("turned " + std::to_string(turn));
        const struct {
            Step step;
            float sx, sy;  // the sign of the screen step
        } ways[] = {{Step::Up, 1, 1}, {Step::Right, 1, -1}, {Step::Down, -1, -1}, {Step::Left, -1, 1}};
        for (const auto& way : ways) {
            for (bool letters : {false, true}) {
                Game()->GetCursor();
                const IntPoint from = Cursor();
                const eng::Vec2 before = Floor(from);
                PressKey(KeyOf(way.step, letters));
                const eng::Vec2 after = Floor(Cursor());
                EXPECT_GT((after.x - before.x) * way.sx, 1.0f) << static_cast<int>(way.step);
                EXPECT_GT((after.y - before.y) * way.sy, 1.0f) << static_cast<int>(way.step);
                EXPECT_EQ(std::abs(Cursor().x - from.x) + std::abs(Cursor().y - from.y), 1);
                // And back, so that the next way starts from the middle again.
                PressKey(KeyOf(kSteps[(static_cast<int>(way.step) + 2) % 4], letters));
                EXPECT_EQ(Cursor(), from);
            }
        }
        PressKey(eng::Key::Q);
        Frames(20);
        EXPECT_EQ(Cursor(), middle) << "the cursor stays on its cell as the board turns";
    }
    // At the edge it stays.
    for (int i = 0; i < 6; ++i) PressKey(eng::Key::Up);
    const IntPoint edge = Cursor();
    EXPECT_EQ(TraceOf("cursor").back().find("\"x\":" + std::to_string(edge.x)) != std::string::npos, true);
    PressKey(eng::Key::Up);
    EXPECT_EQ(Cursor(), edge);
}

// Level 3 with the keyboard alone: the cursor, pick and put, a turn and an undo, to the win.
TEST_F(ControlsTest, LevelThreePlaysToAWinWithTheKeyboardAlone) {
    Open(Shipped(2));
    Press(eng::Key::Return);  // the cursor shows
    // A move that a shortest solution does not make, taken back.
    std::vector<Move> solution = Solution();
    const Move first = solution.front();
    SteerTo({first.from.x, first.from.y});
    Press(eng::Key::Space);
    ASSERT_NE(Play()->GetSelectedBox(), nullptr);
    ASSERT_EQ(TraceOf("select").size(), 1u);
    SteerTo({first.from.x == 0 ? 3 : 0, 3});
    Press(eng::Key::Return);
    ASSERT_EQ(Game()->GetMoveCount(), 1);
    Press(eng::Key::Z);
    ASSERT_EQ(Game()->GetMoveCount(), 0);
    ASSERT_EQ(TraceOf("undo").size(), 1u);
    // A turn, and then the solution on the turned board.
    Press(eng::Key::Q);
    Frames(20);
    ASSERT_EQ(Play()->GetRotateIndex(), 1);
    for (const Move& move : solution) {
        SteerTo({move.from.x, move.from.y}, true);
        Press(eng::Key::Return);
        SteerTo({move.to.x, move.to.y}, true);
        Press(eng::Key::Space);
    }
    ASSERT_EQ(TraceOf("win").size(), 1u);
    const std::string par = std::to_string(solution.size());
    EXPECT_NE(TraceOf("win")[0].find("\"level\":2,\"moves\":" + par + ",\"par\":" + par + ",\"stars\":3"),
              std::string::npos)
        << TraceOf("win")[0];
    EXPECT_TRUE(TraceOf("denied").empty());
    std::string typed;
    for (const std::string& key : keys) typed += key + " ";
    RecordProperty("keys", typed);
}

TEST_F(ControlsTest, ReturnAndSpacePickAndPutAndTheOtherKeysTurnRestartAndGoBack) {
    Open(gameplaytest::MakeLevel(3, 4, {{2, 2, {1, 2}}, {0, 0, {3}}}, {{1, 1, {1, 2}}, {3, 3, {3}}}));
    PressKey(eng::Key::Return);
    ASSERT_EQ(Cursor(), IntPoint(2, 2));
    PressKey(eng::Key::Return);  // the top gem of (2, 2) is free: picked up
    EXPECT_EQ(Play()->GetSelectedBox(), GemAt(*Play(), 2, 2, 1));
    PressKey(eng::Key::Left);
    PressKey(eng::Key::Space);  // put on the floor beside it
    ASSERT_EQ(Game()->GetMoveCount(), 1);
    PressKey(eng::Key::E);
    EXPECT_EQ(Play()->GetRotateIndex(), 3);
    PressKey(eng::Key::Q);
    EXPECT_EQ(Play()->GetRotateIndex(), 0);
    PressKey(eng::Key::R);
    EXPECT_EQ(Game()->GetMoveCount(), 0);
    EXPECT_NE(GemAt(*Play(), 2, 2, 1), nullptr) << "restarted";
    trace.clear();
    PressKey(eng::Key::Escape);
    EXPECT_EQ(TraceOf("stats").size(), 1u) << "the level is reported as ended, as by the back button";
    Frames(kSceneChangeFrames);
    EXPECT_NE(Screen<ZorbelSelectLevelLayer>(), nullptr);
}

TEST_F(ControlsTest, ATouchHidesTheCursorAndTheNextKeyShowsItWhereItWas) {
    Open(Shipped(2));
    PressKey(eng::Key::Return);
    PressKey(eng::Key::Right);
    const IntPoint at = Cursor();
    ASSERT_TRUE(Game()->GetCursor().Shown());
    ASSERT_NE(Game()->GetCursor().Sprite(), nullptr);
    EXPECT_GT(Game()->GetCursor().Sprite()->Z(), static_cast<int>(Play()->GetAllGems().size()))
        << "over every gem";
    Tap({20.0f, 320.0f});  // beside the board
    EXPECT_FALSE(Game()->GetCursor().Shown());
    PressKey(eng::Key::Return);  // shows it, and picks nothing up
    EXPECT_TRUE(Game()->GetCursor().Shown());
    EXPECT_EQ(Cursor(), at);
    EXPECT_EQ(Play()->GetSelectedBox(), nullptr);
}

struct DropCase {
    const char* what;
    IntPoint over;      // where the finger lets go: this cell's top (-1: off the board)
    int moves;          // made by the drop
    bool stillPicked;   // the gem is still picked up after it
    const char* trace;  // a trace type the drop leaves, or ""
};

// One gem at (0, 0) and a full column of two at (2, 2) on a board of four, two layers.
TEST_F(ControlsTest, AGemPressedAndDraggedGoesWhereTheFingerLetsGo) {
    const DropCase cases[] = {
        {"onto an empty cell", {3, 0}, 1, false, "move"},
        {"back onto its own column", {0, 0}, 0, true, ""},
        {"onto a full column", {2, 2}, 0, true, "denied"},
        {"off the board", {-1, -1}, 0, false, "deselect"},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.what);
        Open(gameplaytest::MakeLevel(2, 4, {{0, 0, {4}}, {2, 2, {1, 2}}}, {{1, 3, {4}}, {2, 2, {1, 2}}}));
        Frames(2);
        BoxIsometric* gem = GemAt(*Play(), 0, 0, 0);
        const eng::Vec2 start = gameplaytest::TopCentre(*gem);
        eng::Vec2 end{20.0f, 20.0f};  // the lower left corner of the window: no board there
        if (c.over.x >= 0) {
            BoxIsometric* top = Play()->TopBoxAt(c.over);
            end = gameplaytest::TopCentre(*top);
        }
        eng::Runtime& runtime = eng::Runtime::Inst();
        runtime.InjectTouch(eng::TouchPhase::Began, 0, ToView(start));
        Frames(1);
        ASSERT_EQ(Play()->GetSelectedBox(), gem) << "picked up as it is pressed";
        trace.clear();
        // By way of a point off to the side, so that even a drop back where it began is
        // a drag.
        const eng::Vec2 aside = (start + end) * 0.5f + eng::Vec2(60.0f, -40.0f);
        for (int i = 1; i <= 10; ++i) {
            const float t = i / 5.0f;
            const eng::Vec2 finger =
                i <= 5 ? start + (aside - start) * t : aside + (end - aside) * (t - 1.0f);
            runtime.InjectTouch(eng::TouchPhase::Moved, 0, ToView(finger));
            Frames(1);
            if (i == 5) {
                EXPECT_TRUE(Game()->IsDragging());
                const eng::Vec2 drawn = gem->GetSprite()->Position();
                EXPECT_LT(std::hypot(drawn.x - gem->GetSpriteHome().x - (finger.x - start.x),
                                     drawn.y - gem->GetSpriteHome().y - (finger.y - start.y)),
                          BoardMotion::LiftHeight(Play()->GetLayerHeight()) + 1.0f)
                    << "it follows the finger (lifted a little)";
            }
        }
        runtime.InjectTouch(eng::TouchPhase::Ended, 0, ToView(end));
        Frames(1);
        EXPECT_FALSE(Game()->IsDragging());
        EXPECT_EQ(Game()->GetMoveCount(), c.moves);
        EXPECT_EQ(Play()->GetSelectedBox() != nullptr, c.stillPicked);
        if (*c.trace) {
            EXPECT_EQ(TraceOf(c.trace).size(), 1u);
        }
        if (c.moves) {
            EXPECT_EQ(GemAt(*Play(), c.over.x, c.over.y, 0), gem);
        }
        Frames(40);
        EXPECT_EQ(gem->GetSprite()->Position().x, gem->GetSpriteHome().x) << "and glides home";
        gameplaytest::ExpectConsistentDrawingOrder(*Play());
    }
}

TEST_F(ControlsTest, ASmallWobbleOfTheFingerIsStillATap) {
    Open(gameplaytest::MakeLevel(2, 4, {{0, 0, {4}}}, {{1, 3, {4}}}));
    BoxIsometric* gem = GemAt(*Play(), 0, 0, 0);
    const eng::Vec2 at = gameplaytest::TopCentre(*gem);
    Touch(at, at + eng::Vec2(4.0f, 3.0f), 2);
    EXPECT_FALSE(Game()->IsDragging());
    EXPECT_EQ(Play()->GetSelectedBox(), gem);
    TapFloor(3, 3);
    EXPECT_EQ(Game()->GetMoveCount(), 1) << "tap and tap as ever";
}

}  // namespace
