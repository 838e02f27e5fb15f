// The level-complete panel as a player reads it: the win's moves and par, what each star
// needs, a hint's cap and a new best said in words, RETRY and LEVELS beside NEXT LEVEL,
// the keys that press them, and the stars arriving one by one with a sound each; and the
// one rule of the hint's cap: it holds until the level's next win, wherever the player
// went meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/GameplayWinLayer.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "gameplay_helpers.h"
#include "puzzle/Par.h"

namespace {

using screenstest::GameplayScreenTest;
using screenstest::kSceneChangeFrames;

class PanelTest : public GameplayScreenTest {
protected:
    // Level 1 won at par with no hint, and the panel up.
    GameplayWinLayer* WinLevelOneAtPar() {
        Open(Shipped(0));
        WinLevelOne();
        Frames(kOverlayFrames);
        return Game()->GetOverlay();
    }
    static std::string Text(const eng::TextLabel* label) { return label ? label->Text() : "<none>"; }
    int EffectsNamed(const std::string& name) const {
        int count = 0;
        for (const std::string& path : Requests("effect")) count += path.ends_with("/sound/" + name + ".ogg");
        return count;
    }
};

// The rule: a hint caps the next win of its level at one star, through a restart and
// through leaving the level and coming back; that win clears it.
TEST_F(PanelTest, AHintCapsTheLevelsNextWinWhereverThePlayerWentMeanwhile) {
    enum class Between { Nothing, Restart, LeaveAndComeBack, NewRun };
    const struct {
        const char* what;
        Between between;
    } cases[] = {{"straight on", Between::Nothing},
                 {"after a restart", Between::Restart},
                 {"after leaving and coming back", Between::LeaveAndComeBack},
                 {"in the next run of the game", Between::NewRun}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(Shipped(0));
        PressKey(eng::Key::H);
        WaitForSearches();
        ASSERT_EQ(TraceOf("hint").size(), 1u);
        trace.clear();
        switch (c.between) {
            case Between::Nothing:
                break;
            case Between::Restart:
                Press(Game(), ZorbelGameplayLayer::kRestartTag);
                break;
            case Between::LeaveAndComeBack:
                Open(Shipped(1));
                Open(Shipped(0));
                break;
            case Between::NewRun:
                LevelProgress::Inst()->Reload();  // what a new process reads from the store
                Open(Shipped(0));
                break;
        }
        EXPECT_TRUE(Game()->HintUsed());
        WinLevelOne();
        ASSERT_EQ(TraceOf("win").size(), 1u);
        EXPECT_NE(TraceOf("win")[0].find("\"moves\":3,\"par\":3,\"stars\":1}"), std::string::npos)
            << TraceOf("win")[0];
        Frames(kOverlayFrames);
        ASSERT_NE(Game()->GetOverlay(), nullptr);
        EXPECT_EQ(Text(Game()->GetOverlay()->GetResultLabel()), "MOVES 3   PAR 3   HINT USED");
        // That win used the cap up: the next one earns what it is worth.
        EXPECT_FALSE(LevelProgress::Inst()->HintUsed(0));
        trace.clear();
        Open(Shipped(0));
        EXPECT_FALSE(Game()->HintUsed());
        WinLevelOne();
        EXPECT_NE(TraceOf("win")[0].find("\"stars\":3}"), std::string::npos) << TraceOf("win")[0];
    }
}

TEST_F(PanelTest, ThePanelSaysTheMovesTheParAndWhatEachStarNeeds) {
    GameplayWinLayer* panel = WinLevelOneAtPar();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Text(panel->GetResultLabel()), "MOVES 3   PAR 3");
    EXPECT_EQ(panel->GetNewBestLabel(), nullptr) << "a first win beats nothing";
    EXPECT_EQ(Text(panel->GetStarNeedsLabel()), "3 STARS: 3 MOVES   2 STARS: 5 MOVES   1 STAR: ANY WIN");
    // The needs are the stars rule's own: the last move counts it still rewards.
    EXPECT_EQ(StarsForWin(5, 3, false), 2);
    EXPECT_EQ(StarsForWin(6, 3, false), 1);
    // The panel's elements stay where they were, the new ones beside them.
    EXPECT_NE(ButtonWithTag(panel, GameplayWinLayer::kNextLevelTag), nullptr);
    ig_interface::Button* retry = ButtonWithTag(panel, GameplayWinLayer::kRetryTag);
    ig_interface::Button* levels = ButtonWithTag(panel, GameplayWinLayer::kLevelsTag);
    ig_interface::Button* next = ButtonWithTag(panel, GameplayWinLayer::kNextLevelTag);
    ASSERT_NE(retry, nullptr);
    ASSERT_NE(levels, nullptr);
    EXPECT_FLOAT_EQ(next->Position().x, 568.0f);
    EXPECT_LT(retry->Position().x, next->Position().x - next->GetWidth() * 0.75f * 0.5f);
    EXPECT_GT(levels->Position().x, next->Position().x + next->GetWidth() * 0.75f * 0.5f);
    EXPECT_FLOAT_EQ(retry->Position().y, next->Position().y);
    EXPECT_EQ(Shows(retry), "textures/gui/reset.png");
    EXPECT_EQ(Shows(levels), "textures/gui/levels.png");
}

TEST_F(PanelTest, ANewBestIsMarkedAndAWorseWinIsNot) {
    // Won first in five moves (two over par), then at par: a new best; then in five again.
    const struct {
        bool wrongMoveFirst;
        bool newBest;
    } wins[] = {{true, false}, {false, true}, {true, false}};
    for (const auto& win : wins) {
        Open(Shipped(0));
        if (win.wrongMoveFirst) {
            TapGem(1, 1, 0);
            TapFloor(3, 0);
            TapGem(3, 0, 0);
            TapFloor(1, 1);
        }
        WinLevelOne();
        Frames(kOverlayFrames);
        ASSERT_NE(Game()->GetOverlay(), nullptr);
        EXPECT_EQ(Game()->GetOverlay()->GetNewBestLabel() != nullptr, win.newBest);
        if (win.newBest) {
            EXPECT_EQ(Text(Game()->GetOverlay()->GetNewBestLabel()), "NEW BEST!");
        }
    }
}

TEST_F(PanelTest, TheStarsArriveOneByOneEachWithItsSound) {
    Open(Shipped(0));
    TapGem(1, 1, 0);
    TapFloor(3, 0);
    TapGem(3, 0, 0);
    TapFloor(1, 1);
    WinLevelOne();  // five moves: two stars
    Frames(kOverlayFrames - 1);
    audio.Clear();
    GameplayWinLayer* panel = Game()->GetOverlay();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetStarSprites().size(), 3u);
    std::vector<int> arrivedAt(3, -1);
    for (int frame = 0; frame < 90; ++frame) {
        Frames(1);
        for (int i = 0; i < 3; ++i)
            if (arrivedAt[i] < 0 && panel->GetStarSprites()[static_cast<size_t>(i)]->ScaleX() > 0.0f)
                arrivedAt[i] = frame;
    }
    for (int i = 0; i < 3; ++i) EXPECT_GE(arrivedAt[i], 0) << "star " << i;
    EXPECT_LT(arrivedAt[0], arrivedAt[1]);
    EXPECT_LT(arrivedAt[1], arrivedAt[2]);
    EXPECT_LE(arrivedAt[2], 70) << "all within the panel's first second and a bit";
    EXPECT_EQ(EffectsNamed("star_1"), 1);
    EXPECT_EQ(EffectsNamed("star_2"), 1);
    EXPECT_EQ(EffectsNamed("star_3"), 0) << "not earned";
    EXPECT_EQ(EffectsNamed("star_missed"), 1);
    // At rest each star is as large as it was built.
    const float middle = panel->GetStarSprites()[1]->ScaleX();
    EXPECT_GT(middle, panel->GetStarSprites()[0]->ScaleX());
}

TEST_F(PanelTest, RetryPlaysTheLevelAgainAndLevelsGoesToLevelSelection) {
    GameplayWinLayer* panel = WinLevelOneAtPar();
    ASSERT_NE(panel, nullptr);
    Press(panel, GameplayWinLayer::kRetryTag);
    Frames(kSceneChangeFrames);
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(Game()->GetLevel()->levelIndex, 0);
    EXPECT_EQ(Game()->GetMoveCount(), 0);
    EXPECT_EQ(Game()->GetOverlay(), nullptr);

    WinLevelOne();
    Frames(kOverlayFrames);
    ASSERT_NE(Game()->GetOverlay(), nullptr);
    Press(Game()->GetOverlay(), GameplayWinLayer::kLevelsTag);
    Frames(kSceneChangeFrames);
    EXPECT_NE(Screen<ZorbelSelectLevelLayer>(), nullptr);
}

TEST_F(PanelTest, ReturnRAndEscapePressTheButtonsOfThePanel) {
    const struct {
        eng::KeyPress key;
        const char* goesTo;
    } cases[] = {{eng::Key::Return, "level 2"}, {eng::Key::R, "level 1"}, {eng::Key::Escape, "levels"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goesTo);
        WinLevelOneAtPar();
        PressKey(eng::Key::H);  // no key but the three does anything
        PressKey(c.key);
        Frames(kSceneChangeFrames);
        if (std::string(c.goesTo) == "levels") {
            EXPECT_NE(Screen<ZorbelSelectLevelLayer>(), nullptr);
        } else {
            ASSERT_NE(Game(), nullptr);
            EXPECT_EQ(Game()->GetLevel()->levelIndex, std::string(c.goesTo) == "level 2" ? 1 : 0);
        }
    }
}

TEST_F(PanelTest, AfterTheLastLevelRetryStaysAndTheMenuButtonIsInTheMiddle) {
    Open(OneMoveFromTheWin(19));
    WaitForSearches();
    WinOneMoveLevel();
    Frames(kOverlayFrames);
    GameplayWinLayer* panel = Game()->GetOverlay();
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(ButtonWithTag(panel, GameplayWinLayer::kMenuTag), nullptr);
    EXPECT_NE(ButtonWithTag(panel, GameplayWinLayer::kRetryTag), nullptr);
    EXPECT_EQ(ButtonWithTag(panel, GameplayWinLayer::kLevelsTag), nullptr) << "the menu button goes there";
    PressKey(eng::Key::Escape);
    Frames(kSceneChangeFrames);
    EXPECT_NE(Screen<ZorbelSelectLevelLayer>(), nullptr);
}

}  // namespace
