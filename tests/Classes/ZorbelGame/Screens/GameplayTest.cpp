// The gameplay screen: its buttons, restart and turns on both boards, the floating
// play board, the win (progress, score, sound, the panel 1.5 s later), going back,
// and the level-complete panel's buttons.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Bridges/SWProfile.h"
#include "CommonClasses/CorePlatform/TotalTimeCounter.h"
#include "CommonClasses/Ferrox/CCTileScroller.h"
#include "ZorbelGame/Progress/CurrentGameState.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/GameplayWinLayer.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"
#include "gameplay_helpers.h"

namespace {

using screenstest::GameplayScreenTest;

TEST_F(GameplayScreenTest, TheButtonsWithTheirTagsPlacesAndScales) {
    Open(Shipped(0));
    ASSERT_NE(Game(), nullptr);
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    struct Expected {
        int tag;
        float x, y, scale;
    } expected[] = {
        {ZorbelGameplayLayer::kBackTag, 0.06f, 0.88f, 0.8f},
        {ZorbelGameplayLayer::kRestartTag, 0.94f, 0.88f, 0.8f},
        {ZorbelGameplayLayer::kTurnUpTag, 0.95f, 0.65f, 0.64f},
        {ZorbelGameplayLayer::kTurnDownTag, 0.95f, 0.35f, 0.64f},
        {ZorbelGameplayLayer::kUndoTag, 0.94f, 0.12f, 0.8f},
        {ZorbelGameplayLayer::kHintTag, 0.83f, 0.12f, 0.8f},
        {ZorbelGameplayLayer::kSettingsTag, 0.06f, 0.72f, 0.8f},
    };
    ASSERT_EQ(ScreenButtons().size(), std::size(expected));
    for (const Expected& e : expected) {
        ig_interface::Button* button = ButtonWithTag(Game(), e.tag);
        ASSERT_NE(button, nullptr) << e.tag;
        EXPECT_NEAR(button->Position().x, e.x * window.width, 0.01f) << e.tag;
        EXPECT_NEAR(button->Position().y, e.y * window.height, 0.01f) << e.tag;
        EXPECT_FLOAT_EQ(button->ScaleX(), e.scale) << e.tag;
        EXPECT_FLOAT_EQ(button->GetButtonDownScale(), 0.95f) << e.tag;
        EXPECT_TRUE(button->IsRegistered()) << e.tag;
        EXPECT_TRUE(button->ActsAtOnce()) << e.tag;
    }
    // The boards: the play board sized for a wide window, the target board small.
    EXPECT_FLOAT_EQ(Play()->GetBoardSize(), 576.0f);  // 640 x 0.9
    EXPECT_FLOAT_EQ(Target()->GetBoardSize(), 192.0f);
    EXPECT_EQ(TraceOf("stats").size(), 1u) << "loading the level reports it as started";
}

// The screen as it stands after the level is loaded, read from the live screen on a
// wide frame and on a 4:3 one: each button by its tag, the two boards and the
// background. Elements other than these may come and go; these stay where they are.
struct GameplayFrame {
    const char* name;
    eng::Size frame;
    float playBoardSize;  // 0.9 of the height on wide screens, 0.75 on squarer ones
};

void PrintTo(const GameplayFrame& frame, std::ostream* out) {
    *out << frame.name;
}

class GameplayLayoutTest : public GameplayScreenTest, public ::testing::WithParamInterface<GameplayFrame> {
protected:
    eng::Size FrameSize() const override { return GetParam().frame; }
};

TEST_P(GameplayLayoutTest, ButtonsBoardsAndBackgroundStandWhereTheyBelong) {
    Open(Shipped(0));
    ASSERT_NE(Game(), nullptr);
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    // Click at release: a turn is felt as the finger lifts.
    const std::vector<ButtonRow> buttons = {
        {"back", ZorbelGameplayLayer::kBackTag, 0.06f, 0.88f, 0.8f, "textures/gui/back_menu.png", 0, false},
        {"restart", ZorbelGameplayLayer::kRestartTag, 0.94f, 0.88f, 0.8f, "textures/gui/reset.png", 0, false},
        {"turn up", ZorbelGameplayLayer::kTurnUpTag, 0.95f, 0.65f, 0.64f, "textures/gui/arrow_up.png", 0,
         true},
        {"turn down", ZorbelGameplayLayer::kTurnDownTag, 0.95f, 0.35f, 0.64f, "textures/gui/arrow_down.png",
         0, true},
    };
    ExpectButtons(Game(), buttons);

    // The boards by their projection origin: the centre, with y counted down from the
    // top and lifted by half the board (0.51 of its size). The play board floats a
    // little about its centre.
    struct Board {
        const char* name;
        BoxController* board;
        float x, y;  // fractions of the virtual screen
        float size;
        float drift;
    };
    const Board boards[] = {
        {"play board", Play(), 0.47f, 0.6f, GetParam().playBoardSize, ZorbelGameplayLayer::kFloatAmplitude},
        {"target board", Target(), 0.19f, 0.19f, 0.3f * window.height, 0.0f},
    };
    for (const Board& b : boards) {
        SCOPED_TRACE(b.name);
        ASSERT_NE(b.board, nullptr);
        EXPECT_EQ(b.board->Parent(), Game());
        EXPECT_EQ(b.board->Z(), 0);
        EXPECT_FLOAT_EQ(b.board->GetBoardSize(), b.size);
        EXPECT_NEAR(b.board->GetProjectionOrigin().x, b.x * window.width, 1e-3f);
        EXPECT_NEAR(b.board->GetProjectionOrigin().y, window.height * (1.0f - b.y) + b.size * 0.51f,
                    b.drift + 1e-3f);
        EXPECT_TRUE(b.board->Visible());
    }

    // Behind everything, the drifting picture, as high as the screen.
    const CCTileScroller* background = nullptr;
    for (const eng::Node* child : Game()->Children())
        if (auto* scroller = dynamic_cast<const CCTileScroller*>(child)) background = scroller;
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->Z(), -1);
    ASSERT_FALSE(background->GetTiles().empty());
    const eng::Sprite* tile = background->GetTiles().front();
    EXPECT_EQ(Shows(tile), "textures/bg.png");
    EXPECT_NEAR(tile->ContentSize().height * tile->ScaleY(), window.height, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Frames, GameplayLayoutTest,
                         ::testing::Values(GameplayFrame{"Wide", {1136, 640}, 576.0f},
                                           // 4:3: 853.3 x 640, 0.75 as high as wide.
                                           GameplayFrame{"FourByThree", {1024, 768}, 480.0f}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(GameplayScreenTest, TheBoardsWorkOnCopiesOfTheLevel) {
    auto level = Shipped(0);
    Open(level);
    EXPECT_NE(Game()->GetLevel().get(), level.get());
    EXPECT_EQ(Game()->GetLevel()->workingGrid, LevelInfo::WorkingGrid::Start);
    EXPECT_NE(Play()->GetLevelInfo().get(), Game()->GetLevel().get());
    EXPECT_EQ(Target()->GetLevelInfo()->workingGrid, LevelInfo::WorkingGrid::Target);
    TapGem(1, 1, 0);
    TapFloor(0, 3);
    ASSERT_EQ(TraceOf("move").size(), 1u);
    // The move changed the board's copy, not the level the screen (or a preview) holds.
    EXPECT_EQ(level->startGrid.Get(0, 1, 1), 3);
    EXPECT_EQ(Game()->GetLevel()->startGrid.Get(0, 1, 1), 3);
    EXPECT_EQ(Play()->GetLevelInfo()->startGrid.Get(0, 1, 1), 0);
}

TEST_F(GameplayScreenTest, RestartBringsBackTheStartAndTheUnturnedViewOnBothBoards) {
    Open(Shipped(0));
    TapGem(1, 1, 0);
    TapFloor(0, 3);
    TapGem(2, 2, 0);  // selected, not moved
    Press(Game(), ZorbelGameplayLayer::kTurnUpTag);
    ASSERT_NE(Play()->GetRotateIndex(), 0);
    ASSERT_NE(Play()->GetSelectedBox(), nullptr);

    Press(Game(), ZorbelGameplayLayer::kRestartTag);
    EXPECT_EQ(Play()->GetRotateIndex(), 0);
    EXPECT_EQ(Target()->GetRotateIndex(), 0);
    EXPECT_EQ(Play()->GetSelectedBox(), nullptr);
    const LevelInfo& level = *Game()->GetLevel();
    EXPECT_TRUE(Play()->GetLevelInfo()->startGrid == level.startGrid);
    EXPECT_TRUE(Target()->GetLevelInfo()->targetGrid == level.targetGrid);
    EXPECT_NE(gameplaytest::GemAt(*Play(), 1, 1, 0), nullptr);
    EXPECT_EQ(gameplaytest::GemAt(*Play(), 0, 3, 0), nullptr);
    EXPECT_EQ(TraceOf("stats").size(), 2u) << "a restart reports the level as started again";
}

TEST_F(GameplayScreenTest, TheTurnButtonsTurnBothBoardsTogether) {
    Open(Shipped(0));
    struct Step {
        int tag;
    } steps[] = {{ZorbelGameplayLayer::kTurnUpTag},
                 {ZorbelGameplayLayer::kTurnUpTag},
                 {ZorbelGameplayLayer::kTurnDownTag},
                 {ZorbelGameplayLayer::kTurnDownTag},
                 {ZorbelGameplayLayer::kTurnDownTag}};
    int previous = Play()->GetRotateIndex();
    for (const Step& step : steps) {
        Press(Game(), step.tag);
        EXPECT_NE(Play()->GetRotateIndex(), previous) << step.tag;
        EXPECT_EQ(Play()->GetRotateIndex(), Target()->GetRotateIndex()) << step.tag;
        previous = Play()->GetRotateIndex();
    }
    // Up twice and down three times: one quarter turn the other way, seen alike by
    // both boards and by a board turned back once from the start.
    auto reference = gameplaytest::MakeBoard(Game()->GetLevel(), {0, 0}, 100);
    reference->RotateBoxField(-1);
    EXPECT_EQ(Play()->GetRotateIndex(), reference->GetRotateIndex());
}

TEST_F(GameplayScreenTest, TheFloatOffsetRunsFromMinusFiveToFiveAndBack) {
    struct Case {
        float phase, offset;
    } cases[] = {{0.0f, -5.0f},  {0.25f, -3.75f}, {0.5f, 0.0f},  {0.75f, 3.75f}, {1.0f, 5.0f},
                 {1.25f, 3.75f}, {1.5f, 0.0f},    {2.0f, -5.0f}, {2.5f, 0.0f},   {3.0f, 5.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(ZorbelGameplayLayer::FloatOffset(c.phase), c.offset, 1e-5f) << c.phase;
}

TEST_F(GameplayScreenTest, TheFreshBoardSitsAtItsBaseAndFloatsWithTheClampedFrameTime) {
    Open(Shipped(0));
    ZorbelGameplayLayer* game = Game();
    // Start sets the phase to 0.5 and one frame has run since.
    EXPECT_NEAR(game->GetFloatPhase(), 0.5f + screenstest::kStep * 0.25f, 1e-6f);
    eng::Sprite* field = Play()->GetSpriteField();
    ASSERT_NE(field, nullptr);
    const float baseY = game->GetBoardBasePosition().y;
    EXPECT_NEAR(field->Position().y, baseY + ZorbelGameplayLayer::FloatOffset(game->GetFloatPhase()), 1e-3f);

    // A stalled frame of 0.2 s moves the phase by the clamped 0.05 s only.
    float before = game->GetFloatPhase();
    eng::Runtime::Inst().RunFrame(0.2f);
    EXPECT_FLOAT_EQ(game->GetFloatPhase(), before + TotalTimeCounter::kMaxDeltaTime * 0.25f);
    EXPECT_NEAR(field->Position().y, baseY + ZorbelGameplayLayer::FloatOffset(game->GetFloatPhase()), 1e-3f);

    // Two seconds later (phase 1.0 region) the board is 5 points up and its gems with it.
    const eng::Vec2 originBefore = Play()->GetProjectionOrigin();
    Frames(120);
    float offset = ZorbelGameplayLayer::FloatOffset(game->GetFloatPhase());
    EXPECT_GT(offset, 4.0f);
    EXPECT_NEAR(field->Position().y, baseY + offset, 1e-3f);
    // The projection origin is kept in y-down window units: up on the screen is down there.
    EXPECT_LT(Play()->GetProjectionOrigin().y, originBefore.y);
}

TEST_F(GameplayScreenTest, WinningLevelOneOnAFreshInstallStoresTheScoreAndOpensLevelTwo) {
    Open(Shipped(0));
    ASSERT_TRUE(CurrentGameState::Inst()->IsLevelLocked(1));
    WinLevelOne();

    ASSERT_EQ(TraceOf("win").size(), 1u);
    EXPECT_NE(TraceOf("win")[0].find("\"level\":0"), std::string::npos);
    EXPECT_EQ(LevelProgress::Inst()->GetTotalScore(), 100);
    EXPECT_EQ(LevelProgress::Inst()->GetUnlockedLevelIndex(), 1);
    EXPECT_FALSE(CurrentGameState::Inst()->IsLevelLocked(1));
    // The store holds it too: a new run would see the same.
    EXPECT_EQ(eng::Store::Inst().GetInt(LevelProgress::kTotalScoreKey), 100);
    std::vector<std::string> effects = Requests("effect");
    ASSERT_GE(effects.size(), 2u);
    // "win" first, then the move sound of the blue gem that completed the target.
    EXPECT_NE(effects[effects.size() - 2].find("sound/win.ogg"), std::string::npos);
    EXPECT_NE(effects.back().find("sound/gem_move/"), std::string::npos);
}

TEST_F(GameplayScreenTest, ReplayingAnEarlierLevelStoresTheScoreOfTheUnlockedIndexAgain) {
    SeedProgress(0, 3, 300);
    Open(Shipped(0));
    WinLevelOne();
    EXPECT_EQ(LevelProgress::Inst()->GetUnlockedLevelIndex(), 3);
    EXPECT_EQ(LevelProgress::Inst()->GetTotalScore(), 300);
}

TEST_F(GameplayScreenTest, TheWinMakesEverythingInertAtOnceAndBuildsThePanelAfterOneAndAHalfSeconds) {
    Open(OneMoveFromTheWin(0));
    WinOneMoveLevel();
    GameplayWinLayer* overlay = Game()->GetOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->Children().empty()) << "empty until it is built";
    for (ig_interface::Button* button : ScreenButtons()) {
        EXPECT_FALSE(button->IsRegistered()) << button->Tag();
        EXPECT_TRUE(button->Visible()) << button->Tag();
    }
    EXPECT_TRUE(Play()->Visible());
    EXPECT_TRUE(Target()->Visible());

    // The board hears nothing any more, and neither do the buttons.
    trace.clear();
    TapGem(3, 3, 0);
    Tap(WorldOf(ButtonWithTag(Game(), ZorbelGameplayLayer::kRestartTag)));
    EXPECT_TRUE(TraceOf("select").empty());
    EXPECT_TRUE(TraceOf("button").empty());

    // Four frames went by in those taps; the panel comes 1.5 s after the win.
    Frames(84);
    EXPECT_TRUE(overlay->Children().empty()) << "not before 1.5 s";
    EXPECT_TRUE(Play()->Visible());
    Frames(4);
    EXPECT_FALSE(overlay->Children().empty());
    EXPECT_FALSE(Play()->Visible());
    EXPECT_FALSE(Target()->Visible());
    for (ig_interface::Button* button : ScreenButtons()) EXPECT_FALSE(button->Visible()) << button->Tag();
    ASSERT_EQ(TraceOf("stats").size(), 1u);
    EXPECT_NE(TraceOf("stats")[0].find("\"ended\":\"level0\",\"completed\":true"), std::string::npos);
    ASSERT_NE(overlay->GetScoreLabel(), nullptr);
    EXPECT_EQ(overlay->GetScoreLabel()->Text(), "LEVEL COMPLETE!\nTOTAL SCORE: 100");
}

TEST_F(GameplayScreenTest, BackReportsTheLevelEndedBeforeTheSceneChanges) {
    Open(Shipped(2));
    Press(Game(), ZorbelGameplayLayer::kBackTag);
    int ended = TraceIndex("\"ended\":\"level2\"");
    ASSERT_GE(ended, 0);
    EXPECT_NE(trace[ended].find("\"completed\":true"), std::string::npos);
    Frames(screenstest::kSceneChangeFrames);
    int fade = TraceIndex("\"scene\",\"name\":\"ZorbelSelectLevelLayer\"");
    ASSERT_GE(fade, 0);
    EXPECT_LT(ended, fade);
    EXPECT_NE(Screen<ZorbelSelectLevelLayer>(), nullptr);
}

class WinPanelTest : public GameplayScreenTest {
protected:
    GameplayWinLayer* WinAndWait(int levelIndex) {
        Open(OneMoveFromTheWin(levelIndex));
        WinOneMoveLevel();
        Frames(kOverlayFrames);
        return Game() ? Game()->GetOverlay() : nullptr;
    }
};

TEST_F(WinPanelTest, ShowsTheNextLevelButtonAndTheSharingRowInPlace) {
    GameplayWinLayer* panel = WinAndWait(0);
    ASSERT_NE(panel, nullptr);
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    struct Expected {
        int tag;
        float x, y, scale;
    } expected[] = {
        {GameplayWinLayer::kNextLevelTag, 0.5f, 0.45f, 0.75f},
        {GameplayWinLayer::kFacebookTag, 0.4f, 0.2f, 0.61333334f},
        {GameplayWinLayer::kTwitterTag, 0.5f, 0.2f, 0.61333334f},
        {GameplayWinLayer::kEmailTag, 0.6f, 0.2f, 0.61333334f},
    };
    for (const Expected& e : expected) {
        ig_interface::Button* button = ButtonWithTag(panel, e.tag);
        ASSERT_NE(button, nullptr) << e.tag;
        EXPECT_NEAR(button->Position().x, e.x * window.width, 0.01f) << e.tag;
        EXPECT_NEAR(button->Position().y, e.y * window.height, 0.01f) << e.tag;
        EXPECT_FLOAT_EQ(button->ScaleX(), e.scale) << e.tag;
        EXPECT_TRUE(button->IsRegistered()) << e.tag;
    }
    EXPECT_EQ(ButtonWithTag(panel, GameplayWinLayer::kMenuTag), nullptr);
}

// The panel as it is built, read from the live screen: the banner with the score over
// it, the next-level button, the caption and the row of sharing buttons, each of which
// posts the game's message, its store page and its picture where they belong.
TEST_F(WinPanelTest, ThePanelsPartsStandInPlaceAndTheSharingButtonsPostTheGame) {
    GameplayWinLayer* panel = WinAndWait(0);
    ASSERT_NE(panel, nullptr);
    // Where the parts stand once the panel has come in.
    Frames(static_cast<int>(GameplayWinLayer::kEntranceSeconds * 60.0f) + 2);
    const std::string message =
        "I discovered an awesome game called Varnoth today. You can download it right now.";
    const std::string store = "https://play.google.com/store/apps/details?id=com.morvickllc.varnoth_gems";
    const std::string picture =
        "https://static.morvickgames.com/apps/varnoth/promo/2014/varnoth_store_icon_512x512_v02.png";
    struct Post {
        sk::Provider network;
        std::string message, link, picture;
    };
    using Win = GameplayWinLayer;
    struct Part {
        const char* name;
        int tag;  // a button's; 0: the part is found by what it shows
        float x, y;
        float scale;
        std::string shows;
        int z;
        std::optional<Post> post;
    };
    const Part parts[] = {
        {"banner", 0, 0.5f, 0.71f, 0.75f, "textures/gui/lc_1.png", 0, {}},
        {"score", 0, 0.5f, 0.7f, 0.75f, "\"LEVEL COMPLETE!\nTOTAL SCORE: 100\"", 1, {}},
        {"next level", Win::kNextLevelTag, 0.5f, 0.45f, 0.75f, "textures/gui/638x128_next_lvl.png", 0, {}},
        {"caption of the row", 0, 0.5f, 0.32f, 0.7f, "\"SHARE\"", 0, {}},
        {"Facebook", Win::kFacebookTag, 0.4f, 0.2f, 0.61333334f, "icon 21", 0,
         Post{sk::Provider::Facebook, message, store, picture}},
        {"Twitter", Win::kTwitterTag, 0.5f, 0.2f, 0.61333334f, "icon 20", 0,
         Post{sk::Provider::Twitter, message, store, ""}},
        {"e-mail", Win::kEmailTag, 0.6f, 0.2f, 0.61333334f, "icon 22", 0, {}},
    };
    screenstest::ThePackage().loggedIn = true;
    for (const Part& p : parts) {
        SCOPED_TRACE(p.name);
        const eng::Node* node = p.tag ? ButtonWithTag(panel, p.tag) : nullptr;
        for (const eng::Node* child : panel->Children())
            if (!p.tag && Shows(child) == p.shows) node = child;
        ASSERT_NE(node, nullptr) << "nothing on the panel shows " << p.shows;
        EXPECT_EQ(node->Parent(), panel);
        EXPECT_EQ(Shows(node), p.shows);
        EXPECT_NEAR(Fraction(node).x, p.x, 1e-4f);
        EXPECT_NEAR(Fraction(node).y, p.y, 1e-4f);
        EXPECT_FLOAT_EQ(node->ScaleX(), p.scale);
        EXPECT_FLOAT_EQ(node->ScaleY(), p.scale);
        EXPECT_EQ(node->Z(), p.z);
        if (!p.post) continue;
        screenstest::ThePackage().posts.clear();
        Press(panel, p.tag);
        ASSERT_EQ(screenstest::ThePackage().posts.size(), 1u);
        const auto& posted = screenstest::ThePackage().posts[0];
        EXPECT_EQ(posted.provider, p.post->network);
        EXPECT_EQ(posted.message, p.post->message);
        EXPECT_EQ(posted.link, p.post->link);
        EXPECT_EQ(posted.picture, p.post->picture);
    }
}

TEST_F(WinPanelTest, TheLastLevelShowsTheMenuButtonWhichGoesToLevelSelection) {
    SeedProgress(0, 19, 1900);
    GameplayWinLayer* panel = WinAndWait(19);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(LevelProgress::Inst()->GetUnlockedLevelIndex(), 20);
    EXPECT_EQ(panel->GetScoreLabel()->Text(), "LEVEL COMPLETE!\nTOTAL SCORE: 2000");
    EXPECT_EQ(ButtonWithTag(panel, GameplayWinLayer::kNextLevelTag), nullptr);
    ig_interface::Button* menu = ButtonWithTag(panel, GameplayWinLayer::kMenuTag);
    ASSERT_NE(menu, nullptr);
    EXPECT_NEAR(menu->Position().y, 0.45f * InputHelper::GetUnscaledWindowSize().height, 0.01f);

    Press(panel, GameplayWinLayer::kMenuTag);
    Frames(screenstest::kSceneChangeFrames);
    ASSERT_NE(Screen<ZorbelSelectLevelLayer>(), nullptr);
    EXPECT_EQ(Screen<ZorbelSelectLevelLayer>()->GetPages()->getCurrentStep(), 9);
}

TEST_F(WinPanelTest, NextLevelReplacesTheSceneWithTheNextLevel) {
    GameplayWinLayer* panel = WinAndWait(0);
    ASSERT_NE(panel, nullptr);
    ZorbelGameplayLayer* before = Game();
    Press(panel, GameplayWinLayer::kNextLevelTag);
    Frames(screenstest::kSceneChangeFrames);
    ASSERT_NE(Game(), nullptr);
    EXPECT_NE(Game(), before);
    EXPECT_EQ(Game()->GetLevel()->levelIndex, 1);
    EXPECT_EQ(Game()->GetLevel()->fileName, "level2.lvl");
    EXPECT_EQ(Game()->GetOverlay(), nullptr);
    EXPECT_GE(TraceIndex("\"started\":\"level1\""), 0);
}

TEST_F(WinPanelTest, ASecondQuickTapOnNextLevelChangesNothing) {
    GameplayWinLayer* panel = WinAndWait(0);
    ASSERT_NE(panel, nullptr);
    const eng::Vec2 next = WorldOf(ButtonWithTag(panel, GameplayWinLayer::kNextLevelTag));
    trace.clear();
    Tap(next);
    Frames(3);
    Tap(next);  // during the first click's release animation
    Frames(screenstest::kClickFrames + screenstest::kSceneChangeFrames);
    EXPECT_EQ(TraceOf("button").size(), 3u) << "grabbed, released, clicked: the second tap grabbed nothing";
    EXPECT_EQ(TraceOf("transition").size(), 4u) << "one fade: fade_in, black, fade_out, finish";
    int entered = 0;
    for (const std::string& line : TraceOf("scene_enter"))
        entered += line.find("ZorbelGameplayLayer") != std::string::npos;
    EXPECT_EQ(entered, 1);
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(Game()->GetLevel()->levelIndex, 1);
}

TEST_F(WinPanelTest, EmailWithoutAnAccountShowsTheMessageAndWithOneComposes) {
    GameplayWinLayer* panel = WinAndWait(0);
    ASSERT_NE(panel, nullptr);
    Press(panel, GameplayWinLayer::kEmailTag);
    eng::Dialogs& dialogs = eng::Runtime::Inst().GetDialogs();
    ASSERT_TRUE(dialogs.Open());
    EXPECT_EQ(dialogs.Message(), "Please setup your email account.");
    EXPECT_EQ(dialogs.Title(), "Error.");
    EXPECT_TRUE(CallsOf("sharedPresentEmailComposer").empty());
    dialogs.Press(0);

    canSendEmail = true;
    Press(panel, GameplayWinLayer::kEmailTag);
    EXPECT_FALSE(dialogs.Open());
    ASSERT_EQ(CallsOf("sharedPresentEmailComposer").size(), 1u);
    const std::vector<sk::HostArg> args = CallsOf("sharedPresentEmailComposer")[0].args;
    EXPECT_EQ(args[2].text, "Check out Varnoth!");
    EXPECT_EQ(args[3].text,
              "I discovered an awesome game called <a "
              "href=\"https://play.google.com/store/apps/details?id=com.morvickllc.varnoth_gems\">Varnoth</"
              "a> today. "
              "You can download it right now.");
}

TEST_F(WinPanelTest, TheSocialButtonsPostThroughTheProfileWrapper) {
    GameplayWinLayer* panel = WinAndWait(0);
    ASSERT_NE(panel, nullptr);
    // The recording package has nobody logged in: each post waits for a login.
    Press(panel, GameplayWinLayer::kFacebookTag);
    EXPECT_TRUE(sk::SWProfile::shared()->isFacebookPostPending());
    Press(panel, GameplayWinLayer::kTwitterTag);
    EXPECT_TRUE(sk::SWProfile::shared()->isTwitterPostPending());
    EXPECT_EQ(Game()->GetOverlay(), panel) << "sharing keeps the panel on screen";
}

}  // namespace
