// The gameplay screen answers the player: presses as quick as a player makes them each
// count, every tap on the board gets an answer that shows with the sound off, the
// selected gem keeps its colour, a gliding gem is drawn at the depth of where it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "gameplay_helpers.h"

namespace {

using screenstest::GameplayScreenTest;

class FeedbackTest : public GameplayScreenTest {
protected:
    // One gem on an empty 4 x 4 board, a corner away from its target.
    static MemoryManagement::shared_ptr<LevelInfo> LoneGem() {
        auto level = gameplaytest::MakeLevel(2, 4, {{0, 0, {1}}}, {{3, 3, {1}}});
        level->levelIndex = 0;
        level->fileName = "level1.lvl";
        return level;
    }
    // A finger down on the button, one frame, up: a tap as a player makes it.
    void TapButton(int tag) {
        ig_interface::Button* button = ButtonWithTag(Game(), tag);
        ASSERT_NE(button, nullptr) << tag;
        Tap(WorldOf(button));
    }
};

TEST_F(FeedbackTest, SixUndoTapsATenthOfASecondApartTakeSixMovesBack) {
    Open(LoneGem());
    // Six moves of the one gem round the floor, none onto its target.
    const IntPoint path[] = {{1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 2}};
    IntPoint at{0, 0};
    for (const IntPoint& next : path) {
        TapGem(at.x, at.y, 0);
        TapFloor(next.x, next.y);
        at = next;
    }
    ASSERT_EQ(Game()->GetMoveCount(), 6);
    trace.clear();
    for (int tap = 1; tap <= 6; ++tap) {
        TapButton(ZorbelGameplayLayer::kUndoTag);  // two frames
        EXPECT_EQ(Game()->GetMoveCount(), 6 - tap) << "tap " << tap << " took its move back at once";
        Frames(4);  // 0.1 s from one tap to the next
    }
    EXPECT_EQ(TraceOf("undo").size(), 6u);
    EXPECT_NE(gameplaytest::GemAt(*Play(), 0, 0, 0), nullptr) << "the gem is back where it started";
}

TEST_F(FeedbackTest, FiveTurnTapsThreeFramesApartTurnFiveQuarterTurns) {
    Open(Shipped(2));
    const int turnTags[] = {ZorbelGameplayLayer::kTurnUpTag, ZorbelGameplayLayer::kTurnDownTag};
    for (int tag : turnTags) {
        SCOPED_TRACE(tag);
        const int step = tag == ZorbelGameplayLayer::kTurnUpTag ? 1 : 3;
        const int before = Play()->GetRotateIndex();
        for (int tap = 1; tap <= 5; ++tap) {
            TapButton(tag);  // two frames
            EXPECT_EQ(Play()->GetRotateIndex(), (before + step * tap) % 4) << "tap " << tap;
            EXPECT_EQ(Target()->GetRotateIndex(), Play()->GetRotateIndex());
            Frames(1);  // three frames from one tap to the next
        }
    }
}

TEST_F(FeedbackTest, RestartActsAsTheFingerLifts) {
    Open(LoneGem());
    TapGem(0, 0, 0);
    TapFloor(1, 0);
    ASSERT_EQ(Game()->GetMoveCount(), 1);
    ig_interface::Button* restart = ButtonWithTag(Game(), ZorbelGameplayLayer::kRestartTag);
    ASSERT_NE(restart, nullptr);
    eng::Runtime::Inst().InjectTouch(eng::TouchPhase::Began, 0, ToView(WorldOf(restart)));
    Frames(1);
    EXPECT_EQ(Game()->GetMoveCount(), 1) << "not while the finger is down";
    eng::Runtime::Inst().InjectTouch(eng::TouchPhase::Ended, 0, ToView(WorldOf(restart)));
    Frames(1);
    EXPECT_EQ(Game()->GetMoveCount(), 0);
    EXPECT_NE(gameplaytest::GemAt(*Play(), 0, 0, 0), nullptr);
}

}  // namespace
