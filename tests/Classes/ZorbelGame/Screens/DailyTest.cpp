// The daily level from the main menu: DAILY makes today's level off the main thread and
// opens it once made, outside the sequence of levels, with its par from the solver; a
// win keeps the day's best, which the button shows, and changes nothing of the sequence;
// the win's panel says what each star needs on that level and marks a better win, RETRY
// plays it again and the menu button, like back, returns to the menu; another day is
// another level.
#include <gtest/gtest.h>

#include <string>

#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/DailyChallenge.h"
#include "ZorbelGame/Screens/GameplayWinLayer.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "ZorbelGame/Screens/ZorbelMainMenuLayer.h"
#include "gameplay_helpers.h"
#include "puzzle/DailyLevel.h"
#include "puzzle/Par.h"

namespace {

using screenstest::GameplayScreenTest;

constexpr CalendarDate kDay{2025, 3, 7};

class DailyTest : public GameplayScreenTest {
protected:
    ZorbelMainMenuLayer* Menu() { return Screen<ZorbelMainMenuLayer>(); }
    std::string Caption() {
        return Menu() && Menu()->GetDailyLabel() ? Menu()->GetDailyLabel()->Text() : "<no menu>";
    }
    // DAILY pressed, the level made and the gameplay screen on.
    void OpenDailyFromTheMenu() {
        Start(ZorbelMainMenuLayer::GetScene());
        Press(Menu(), ZorbelMainMenuLayer::kDailyTag);
        ASSERT_NE(DailyChallenge::Inst()->Worker(), nullptr);
        DailyChallenge::Inst()->Worker()->WaitIdle();
        Frames(screenstest::kSceneChangeFrames);
        ASSERT_NE(Game(), nullptr) << "the daily level did not open";
    }
    // Plays the solver's shortest solution by taps; with `detour`, its first move is
    // made and taken back by a move first (two moves over par).
    void PlayAShortestSolution(bool detour = false) {
        const LevelInfo& level = *Game()->GetLevel();
        const SolveResult solved =
            SolveLevel(level.startGrid, level.targetGrid, level.maxLayerCount, level.sideSize);
        ASSERT_EQ(solved.status, SolveStatus::Solved);
        if (detour) {
            const Move first = solved.moves.front();
            TapMove(first);
            TapMove({first.to, first.from});
            ASSERT_EQ(Game()->GetMoveCount(), 2);
        }
        for (const Move& move : solved.moves) TapMove(move);
    }
    static std::string Text(const eng::TextLabel* label) { return label ? label->Text() : "<none>"; }
};

TEST_F(DailyTest, DailyMakesTodaysLevelAndOpensItWithTheSolversPar) {
    ASSERT_TRUE(DailyChallenge::Inst()->SetToday(kDay));
    Start(ZorbelMainMenuLayer::GetScene());
    EXPECT_EQ(Caption(), "DAILY");
    EXPECT_EQ(DailyChallenge::Inst()->Worker(), nullptr) << "nothing is made before DAILY is pressed";
    Press(Menu(), ZorbelMainMenuLayer::kDailyTag);
    EXPECT_EQ(Caption(), ZorbelMainMenuLayer::kDailyMakingText);
    DailyChallenge::Inst()->Worker()->WaitIdle();
    Frames(screenstest::kSceneChangeFrames);
    ASSERT_NE(Game(), nullptr);

    const auto expected = MakeDailyLevel(kDay);
    ASSERT_TRUE(expected);
    const LevelInfo& level = *Game()->GetLevel();
    EXPECT_TRUE(level.startGrid.IsEqualTo(expected->start));
    EXPECT_TRUE(level.targetGrid.IsEqualTo(expected->target));
    EXPECT_EQ(level.fileName, "daily-2025-03-07.lvl");
    EXPECT_EQ(Game()->GetLevelLabel()->Text(), "DAILY");
    ASSERT_EQ(TraceOf("daily").size(), 1u);
    EXPECT_NE(
        TraceOf("daily")[0].find("\"date\":\"2025-03-07\",\"par\":" + std::to_string(expected->par) +
                                 ",\"two\":" + std::to_string(expected->stars.two) + ",\"fingerprint\":\"" +
                                 FingerprintText(LevelFingerprint(expected->start, expected->target,
                                                                  expected->maxLayerCount, expected->side)) +
                                 "\""),
        std::string::npos)
        << TraceOf("daily")[0];
    // The screen's own search gives the same par: the level is no guess.
    WaitForSearches();
    EXPECT_EQ(Game()->GetPar(), expected->par);
    EXPECT_EQ(Game()->GetStarLimits(), expected->stars);
}

TEST_F(DailyTest, AWinKeepsTheDaysBestShownOnTheButtonAndLeavesTheSequenceAlone) {
    ASSERT_TRUE(DailyChallenge::Inst()->SetToday(kDay));
    SeedProgress(1, 2, 200);
    OpenDailyFromTheMenu();
    WaitForSearches();
    const int par = *Game()->GetPar();
    trace.clear();
    PlayAShortestSolution();
    ASSERT_EQ(TraceOf("win").size(), 1u);
    EXPECT_NE(TraceOf("win")[0].find("\"moves\":" + std::to_string(par) + ",\"par\":" + std::to_string(par) +
                                     ",\"stars\":3"),
              std::string::npos)
        << TraceOf("win")[0];
    EXPECT_EQ(LevelProgress::Inst()->GetDailyBest(kDay), (LevelResult{par, 3}));
    EXPECT_EQ(TraceOf("daily_best").size(), 1u);
    EXPECT_TRUE(TraceOf("progress").empty());
    EXPECT_EQ(LevelProgress::Inst()->GetUnlockedLevelIndex(), 2);
    EXPECT_EQ(LevelProgress::Inst()->GetTotalScore(), 200);

    // The panel, the daily level's own: no score of the sequence, no next level.
    Frames(kOverlayFrames);
    GameplayWinLayer* panel = Game()->GetOverlay();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsOutsideSequence());
    EXPECT_EQ(Text(panel->GetScoreLabel()), "DAILY COMPLETE!");
    EXPECT_EQ(Text(panel->GetResultLabel()),
              "MOVES " + std::to_string(par) + "   PAR " + std::to_string(par));
    EXPECT_EQ(panel->GetNewBestLabel(), nullptr) << "the day's first win beats nothing";
    const StarLimits limits = *Game()->GetStarLimits();
    EXPECT_EQ(Text(panel->GetStarNeedsLabel()), "3 STARS: " + std::to_string(par) + " MOVES   2 STARS: " +
                                                    std::to_string(limits.two) + " MOVES   1 STAR: ANY WIN");
    EXPECT_EQ(ButtonWithTag(panel, GameplayWinLayer::kNextLevelTag), nullptr);
    EXPECT_EQ(ButtonWithTag(panel, GameplayWinLayer::kLevelsTag), nullptr);
    EXPECT_NE(ButtonWithTag(panel, GameplayWinLayer::kRetryTag), nullptr);
    Press(panel, GameplayWinLayer::kMenuTag);
    Frames(screenstest::kSceneChangeFrames);
    ASSERT_NE(Menu(), nullptr) << "the panel's menu button returns to the menu";
    EXPECT_EQ(Caption(), "DAILY - BEST " + std::to_string(par));
    // Kept in the store: a later run reads it back.
    LevelProgress::Inst()->Reload();
    EXPECT_EQ(eng::Store::Inst().GetInt(LevelProgress::DailyBestMovesKey(kDay), 0), par);

    // The level is kept while the process runs: DAILY opens it again at once.
    Press(Menu(), ZorbelMainMenuLayer::kDailyTag);
    Frames(screenstest::kSceneChangeFrames);
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(TraceOf("daily").size(), 0u) << "made once";
    Press(Game(), ZorbelGameplayLayer::kBackTag);
    Frames(screenstest::kSceneChangeFrames);
    EXPECT_NE(Menu(), nullptr) << "back returns to the menu";
}

// The day's two-star limit is its median greedy game, as on the shipped levels, and the
// panel says so; RETRY plays the daily level again, whose better win is a new best.
TEST_F(DailyTest, RetryPlaysTheDayAgainAndABetterWinIsANewBest) {
    ASSERT_TRUE(DailyChallenge::Inst()->SetToday(kDay));
    OpenDailyFromTheMenu();
    WaitForSearches();
    const int par = *Game()->GetPar();
    const auto expected = MakeDailyLevel(kDay);
    ASSERT_TRUE(expected);
    ASSERT_GT(expected->stars.two, par + 2) << "a day whose limit is not the least room shows the rule";
    PlayAShortestSolution(true);
    Frames(kOverlayFrames);
    GameplayWinLayer* panel = Game()->GetOverlay();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetStars(), 2) << par + 2 << " moves, two stars up to " << expected->stars.two;
    EXPECT_EQ(LevelProgress::Inst()->GetDailyBest(kDay), (LevelResult{par + 2, 2}));

    Press(panel, GameplayWinLayer::kRetryTag);
    Frames(screenstest::kSceneChangeFrames);
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(Game()->GetOverlay(), nullptr);
    EXPECT_EQ(Game()->GetLevelLabel()->Text(), "DAILY") << "still the daily level";
    EXPECT_EQ(Game()->GetMoveCount(), 0);
    WaitForSearches();
    trace.clear();
    PlayAShortestSolution();
    Frames(kOverlayFrames);
    panel = Game()->GetOverlay();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetStars(), 3);
    EXPECT_EQ(Text(panel->GetNewBestLabel()), "NEW BEST!");
    EXPECT_EQ(LevelProgress::Inst()->GetDailyBest(kDay), (LevelResult{par, 3}));
    EXPECT_TRUE(TraceOf("progress").empty()) << "the sequence is untouched";
    // Escape, as on any panel, leaves it: back to the menu.
    PressKey(eng::Key::Escape);
    Frames(screenstest::kSceneChangeFrames);
    EXPECT_NE(Menu(), nullptr);
}

// The hint's one rule holds on the daily level too: a hint caps that day's next win at
// one star, though the player went back to the menu and came again; the win clears it.
TEST_F(DailyTest, AHintCapsTheDaysNextWinThoughThePlayerLeftAndCameBack) {
    ASSERT_TRUE(DailyChallenge::Inst()->SetToday(kDay));
    OpenDailyFromTheMenu();
    WaitForSearches();
    const int par = *Game()->GetPar();
    PressKey(eng::Key::H);
    WaitForSearches();
    ASSERT_EQ(TraceOf("hint").size(), 1u);
    EXPECT_TRUE(LevelProgress::Inst()->DailyHintUsed(kDay));
    Press(Game(), ZorbelGameplayLayer::kBackTag);
    Frames(screenstest::kSceneChangeFrames);
    ASSERT_NE(Menu(), nullptr);
    Press(Menu(), ZorbelMainMenuLayer::kDailyTag);
    Frames(screenstest::kSceneChangeFrames);
    ASSERT_NE(Game(), nullptr);
    EXPECT_TRUE(Game()->HintUsed()) << "the cap came back with the level";
    WaitForSearches();
    PlayAShortestSolution();
    Frames(kOverlayFrames);
    GameplayWinLayer* panel = Game()->GetOverlay();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetStars(), 1) << "a win at par after a hint";
    EXPECT_EQ(Text(panel->GetResultLabel()),
              "MOVES " + std::to_string(par) + "   PAR " + std::to_string(par) + "   HINT USED");
    EXPECT_FALSE(LevelProgress::Inst()->DailyHintUsed(kDay)) << "that win used the cap up";
    // The next win earns what it is worth.
    Press(panel, GameplayWinLayer::kRetryTag);
    Frames(screenstest::kSceneChangeFrames);
    ASSERT_NE(Game(), nullptr);
    EXPECT_FALSE(Game()->HintUsed());
    WaitForSearches();
    PlayAShortestSolution();
    Frames(kOverlayFrames);
    ASSERT_NE(Game()->GetOverlay(), nullptr);
    EXPECT_EQ(Game()->GetOverlay()->GetStars(), 3);
    EXPECT_FALSE(LevelProgress::Inst()->HintUsed(0)) << "the sequence's levels know nothing of it";
}

TEST_F(DailyTest, TheNextDayIsAnotherLevelWithABestOfItsOwn) {
    ASSERT_TRUE(DailyChallenge::Inst()->SetToday(kDay));
    ASSERT_TRUE(LevelProgress::Inst()->RecordDailyWin(kDay, {30, 2}));
    OpenDailyFromTheMenu();
    const LevelArray3D first = Game()->GetLevel()->startGrid;

    ASSERT_TRUE(DailyChallenge::Inst()->SetToday(NextDay(kDay)));
    Start(ZorbelMainMenuLayer::GetScene());
    EXPECT_EQ(Caption(), "DAILY") << "no best yet on the new day";
    EXPECT_EQ(DailyChallenge::Inst()->Level(), nullptr) << "yesterday's level is not today's";
    Press(Menu(), ZorbelMainMenuLayer::kDailyTag);
    DailyChallenge::Inst()->Worker()->WaitIdle();
    Frames(screenstest::kSceneChangeFrames);
    ASSERT_NE(Game(), nullptr);
    EXPECT_FALSE(Game()->GetLevel()->startGrid.IsEqualTo(first));
    EXPECT_EQ(Game()->GetLevel()->fileName, "daily-2025-03-08.lvl");
    EXPECT_EQ(LevelProgress::Inst()->GetDailyBest(kDay), (LevelResult{30, 2}));
}

// PLAY, by its button or by Return, while the level is made: the player goes on to level
// selection, and the level waits for later.
TEST_F(DailyTest, LeavingTheMenuWhileTheLevelIsMadeOpensNothing) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Return" : "PLAY");
        ASSERT_TRUE(DailyChallenge::Inst()->SetToday(byKey ? NextDay(kDay) : kDay));
        Start(ZorbelMainMenuLayer::GetScene());
        Press(Menu(), ZorbelMainMenuLayer::kDailyTag);
        if (byKey) {
            PressKey(eng::Key::Return);
        } else {
            Press(Menu(), ZorbelMainMenuLayer::kPlayTag);
        }
        DailyChallenge::Inst()->Worker()->WaitIdle();
        Frames(screenstest::kSceneChangeFrames);
        EXPECT_NE(Screen<ZorbelSelectLevelLayer>(), nullptr) << "the player went on to level selection";
        EXPECT_NE(DailyChallenge::Inst()->Level(), nullptr) << "and the level is made for later";
        EXPECT_TRUE(TraceOf("scene").back().find("ZorbelSelectLevelLayer") != std::string::npos)
            << TraceOf("scene").back();
    }
}

}  // namespace
