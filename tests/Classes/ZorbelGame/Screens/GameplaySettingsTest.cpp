// The settings during play and the first level's guide: each setting flipped by its row or
// by the keyboard, kept across runs and carried out at once (reduced motion keeps the
// board still, the high-contrast set shows on the boards mid-game); the screen hears
// nothing else while they are open. The guide leads through pick, put and hold, follows
// a player who goes another way, shows until level 1 is first won, and again when asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utility/TextureHelper.h"
#include "ZorbelGame/Gameplay/BoardMotion.h"
#include "ZorbelGame/Progress/CurrentGameState.h"
#include "ZorbelGame/Screens/LevelGuide.h"
#include "ZorbelGame/Screens/ScreenParts.h"
#include "ZorbelGame/Screens/SettingsPanel.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "eng/store.h"
#include "gameplay_helpers.h"

namespace {

using gameplaytest::GemAt;
using screenstest::GameplayScreenTest;
using screenstest::kSceneChangeFrames;

// Drives the settings panel through the gameplay screen: a test opens a level, opens the panel
// over it, then checks three places a setting shows, which are the stored state, the trace and the
// boards. Open comes before OpenPanel, since the panel belongs to the current game screen.
class SettingsTest : public GameplayScreenTest {
protected:
    void TearDown() override {
        // The motion flag is static and outlives the screen, so a test that reduced motion would
        // otherwise leave the boards of later tests standing still.
        BoardMotion::SetReduced(false);
        GameplayScreenTest::TearDown();
    }
    SettingsPanel* OpenPanel() {
        Press(Game(), ZorbelGameplayLayer::kSettingsTag);
        // Null when the press opened no panel, and null again once the panel is closed, so a kept
        // pointer must not be used after closing.
        return Game()->GetSettings();
    }
    // What a new run of the game reads back.
    static void NewRun() {
        // The singleton stays alive in the test process, so reopening the store alone would prove
        // nothing: LoadFromPersistent has to replace the values in memory with those read from the
        // file.
        eng::Store::Inst().Close();
        eng::Store::Inst().Open(eng::Files::Inst().WritablePath() + "store.db");
        CurrentGameState::Inst()->LoadFromPersistent();
    }
    // Path of the texture the gem wears at this moment. The high-contrast set is told apart by
    // "/contrast/" in it.
    static std::string Texture(const BoxIsometric* gem) { return gem->GetSprite()->GetTexture()->Path(); }
};

// Runs one loop over a table of four settings, then checks all four together after a reload. The
// texts before and after a press rest on the starting state: sound and music on, the other two
// off.
TEST_F(SettingsTest, EachRowFlipsItsSettingAtOnceAndTheNextRunFindsItSo) {
    Open(Shipped(2));
    SettingsPanel* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    const struct {
        int tag;
        const char* before;
        const char* after;
        const char* trace;
        // A pointer to the getter lets the same loop read a different setting for each row.
        bool (CurrentGameState::*read)() const;
    } rows[] = {
        {SettingsPanel::kSoundTag, "SOUND: ON", "SOUND: OFF", "sound", &CurrentGameState::IsSoundOn},
        {SettingsPanel::kMusicTag, "MUSIC: ON", "MUSIC: OFF", "music", &CurrentGameState::IsMusicOn},
        {SettingsPanel::kReducedMotionTag, "REDUCED MOTION: OFF", "REDUCED MOTION: ON", "reduced_motion",
         &CurrentGameState::IsReducedMotion},
        {SettingsPanel::kHighContrastTag, "HIGH CONTRAST: OFF", "HIGH CONTRAST: ON", "high_contrast",
         &CurrentGameState::IsHighContrast},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.before);
        EXPECT_EQ(panel->RowText(row.tag), row.before);
        // The parentheses around the member access are needed, because a call binds tighter than
        // ->*. The old value is kept to work out what the press should report.
        const bool was = (CurrentGameState::Inst()->*row.read)();
        // Cleared for each row, so that the single "setting" line expected below can only come
        // from this press.
        trace.clear();
        Press(panel, row.tag);
        EXPECT_EQ(panel->RowText(row.tag), row.after);
        EXPECT_NE((CurrentGameState::Inst()->*row.read)(), was);
        ASSERT_EQ(TraceOf("setting").size(), 1u);
        // The trace carries the new value, not the old one: sound was on, so its line must hold
        // "name":"sound","on":false, while reduced motion was off and must report true.
        EXPECT_NE(TraceOf("setting")[0].find(std::string("\"name\":\"") + row.trace +
                                             "\",\"on\":" + (was ? "false" : "true")),
                  std::string::npos)
            << TraceOf("setting")[0];
    }
    NewRun();
    const CurrentGameState* state = CurrentGameState::Inst();
    EXPECT_FALSE(state->IsSoundOn());
    EXPECT_FALSE(state->IsMusicOn());
    EXPECT_TRUE(state->IsReducedMotion());
    EXPECT_TRUE(state->IsHighContrast());
}

TEST_F(SettingsTest, WhileTheSettingsAreOpenTheBoardAndTheScreensButtonsHearNothing) {
    Open(Shipped(2));
    ASSERT_NE(OpenPanel(), nullptr);
    for (ig_interface::Button* button : ScreenButtons())
        EXPECT_FALSE(button->IsRegistered()) << button->Tag();
    // The same tap is made again after the panel closes and then selects a gem, which shows that
    // the panel stopped it here and not a missed spot.
    TapGem(1, 1, 2);
    EXPECT_EQ(Play()->GetSelectedBox(), nullptr);
    PressKey(eng::Key::Q);  // the panel's, not the board's
    EXPECT_EQ(Play()->GetRotateIndex(), 0);
    PressKey(eng::Key::Escape);
    Frames(2);
    EXPECT_EQ(Game()->GetSettings(), nullptr);
    for (ig_interface::Button* button : ScreenButtons()) EXPECT_TRUE(button->IsRegistered()) << button->Tag();
    TapGem(1, 1, 2);
    EXPECT_NE(Play()->GetSelectedBox(), nullptr) << "the board plays again";
    // The close button closes too.
    SettingsPanel* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    Press(panel, SettingsPanel::kCloseTag);
    EXPECT_EQ(Game()->GetSettings(), nullptr);
}

// Tag 0 stands for no focus. The frame moves in a ring with the close button just before the sound
// row, so Up from the first row lands on it.
TEST_F(SettingsTest, TheKeyboardMovesAFrameFromRowToRowAndReturnPressesIt) {
    Open(Shipped(2));
    SettingsPanel* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->FocusedTag(), 0) << "no frame until a key asks for one";
    PressKey(eng::Key::Down);  // the frame shows on the first row
    EXPECT_EQ(panel->FocusedTag(), SettingsPanel::kSoundTag);
    PressKey(eng::Key::Down);
    EXPECT_EQ(panel->FocusedTag(), SettingsPanel::kMusicTag);
    PressKey(eng::Key::Up);
    EXPECT_EQ(panel->FocusedTag(), SettingsPanel::kSoundTag);
    PressKey(eng::Key::Up);  // round to the close button
    EXPECT_EQ(panel->FocusedTag(), SettingsPanel::kCloseTag);
    // S steps the frame down as the Down key does: from the close button, three presses go to
    // sound, then music, then reduced motion.
    PressKey(eng::Key::S);
    PressKey(eng::Key::S);
    PressKey(eng::Key::S);
    EXPECT_EQ(panel->FocusedTag(), SettingsPanel::kReducedMotionTag);
    PressKey(eng::Key::Return);
    EXPECT_TRUE(CurrentGameState::Inst()->IsReducedMotion());
    // The line above reads the stored setting, this one the flag of the board's motion. Both must
    // change with the one key press.
    EXPECT_TRUE(BoardMotion::Reduced()) << "carried out at once";
    PressKey(eng::Key::Space);
    EXPECT_FALSE(CurrentGameState::Inst()->IsReducedMotion());
}

TEST_F(SettingsTest, ReducedMotionKeepsTheBoardStillButTheAnswersToThePlayerStay) {
    CurrentGameState::Inst()->SetReducedMotion(true);
    ScreenParts::ApplySettings();
    // Two layers on a 4 by 4 board: a lone gem at (0, 0) and a full column at (2, 2). The target
    // wants the lone gem at (3, 3), so putting it on (3, 0) below does not win and end the play.
    Open(gameplaytest::MakeLevel(2, 4, {{0, 0, {1}}, {2, 2, {2, 3}}}, {{3, 3, {1}}, {2, 2, {2, 3}}}));
    const float baseY = Game()->GetBoardBasePosition().y;
    // Two seconds of frames. A floating board starts at offset 0 and would be about 5 points up by
    // the end, so the first frames alone would say little.
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1);
        ASSERT_EQ(Play()->GetSpriteField()->Position().y, baseY) << "frame " << frame << ": no floating";
    }
    TapGem(0, 0, 0);
    BoxIsometric* gem = GemAt(*Play(), 0, 0, 0);
    Frames(8);
    EXPECT_GT(gem->GetSpriteOffset().y, 0.0f) << "the picked gem still rises";
    TapGem(2, 2, 1);  // onto a full column: refused, and it still shakes
    // Looked at early, while the shake is still running. The 30 frames after it let the shake die
    // out before the gem is put down, and the refused tap has left the gem selected for that move.
    Frames(2);
    EXPECT_NE(gem->GetSpriteOffset().x, 0.0f);
    Frames(30);
    TapFloor(3, 0);
    // A negative flight time means that no flight is under way. Only x is compared at first,
    // because the gem is still coming down from its lift in y; the whole position is compared ten
    // frames later.
    EXPECT_LT(gem->View().flightTime, 0.0f) << "no glide: the gem is where it went";
    EXPECT_EQ(gem->GetSprite()->Position().x, gem->GetSpriteHome().x);
    Frames(10);  // settled from its lift
    EXPECT_EQ(gem->GetSprite()->Position(), gem->GetSpriteHome());
    Press(Game(), ZorbelGameplayLayer::kTurnUpTag);
    EXPECT_FALSE(Play()->GetMotion().IsTurning()) << "no turn drawn";
    // The turn itself still happens: the index goes from 0 to 1 at once, with only the drawn
    // motion left out.
    EXPECT_EQ(Play()->GetRotateIndex(), 1);
}

TEST_F(SettingsTest, TheHighContrastSetShowsOnBothBoardsMidGameAndTheGameGoesOn) {
    Open(Shipped(2));
    // One move is made before the switch, so that a board rebuilt from the start would show up as
    // a lost move.
    TapGem(1, 1, 2);
    TapFloor(3, 0);
    ASSERT_EQ(Game()->GetMoveCount(), 1);
    for (BoxIsometric* gem : Play()->GetAllGems())
        EXPECT_EQ(Texture(gem).find("/contrast/"), std::string::npos);
    SettingsPanel* panel = OpenPanel();
    Press(panel, SettingsPanel::kHighContrastTag);
    for (const BoxController* board : {Play(), Target()})
        for (BoxIsometric* gem : board->GetAllGems())
            EXPECT_NE(Texture(gem).find("/contrast/"), std::string::npos);
    EXPECT_EQ(Game()->GetMoveCount(), 1) << "the game on the board goes on";
    gameplaytest::ExpectConsistentDrawingOrder(*Play());
    // The panel takes the keys while it is open, so it has to close before Z can reach the game.
    // The undo then brings the count from 1 to 0, which shows that the history outlived the change
    // of textures.
    Press(panel, SettingsPanel::kCloseTag);
    ASSERT_EQ(Game()->GetSettings(), nullptr);
    PressKey(eng::Key::Z);
    EXPECT_EQ(Game()->GetMoveCount(), 0);
    // A level opened afterwards shows it from the start.
    Open(Shipped(3));
    for (BoxIsometric* gem : Play()->GetAllGems())
        EXPECT_NE(Texture(gem).find("/contrast/"), std::string::npos);
    // The texture set is held by a singleton and this fixture's own TearDown resets only the
    // motion flag, so the normal set is put back here.
    TextureHelper::Inst()->SetHighContrast(false);
}

class GuideTest : public GameplayScreenTest {
protected:
    void SetUp() override {
        GameplayScreenTest::SetUp();
        // The switch is static and the last test of this class turns it off, so each test turns it
        // on for itself.
        LevelGuide::SetAllowed(true);
    }
    // Read from the current screen at every call, since opening a level or changing the scene puts
    // another screen in its place. Needs a game screen to be up.
    const LevelGuide& Guide() { return Game()->GetGuide(); }
    std::vector<std::string> Steps() {
        std::vector<std::string> steps;
        for (const std::string& line : TraceOf("guide")) {
            // The eight characters of "step":" are skipped, so at stands on the first letter of
            // the value, and the text up to the next quote is taken: pick from "step":"pick".
            // Counts on every guide line having that key.
            const std::size_t at = line.find("\"step\":\"") + 8;
            steps.push_back(line.substr(at, line.find('"', at) - at));
        }
        return steps;
    }
    // The pointed move made by taps.
    void FollowThePointer() {
        ASSERT_TRUE(Guide().Pointed().has_value());
        // A copy, because the first tap moves the guide on to its next step while the destination
        // is still needed for the second.
        const Move move = *Guide().Pointed();
        TapGem(move.from.x, move.from.y, move.from.layer);
        if (move.to.layer == 0)
            TapFloor(move.to.x, move.to.y);
        else
            TapGem(move.to.x, move.to.y, move.to.layer - 1);
    }
    void HoldTheSmallBoard() {
        const eng::Rect small = Target()->GetScreenExtent();
        const eng::Vec2 at(small.MidX(), small.MidY());
        // Starting and ending on the same point makes the touch a hold and not a drag.
        Touch(at, at, 20);
    }
};

TEST_F(GuideTest, TheGuideLeadsThroughPickPutAndHoldAndThenGoes) {
    Open(Shipped(0));
    ASSERT_TRUE(Guide().Running());
    EXPECT_EQ(Guide().CurrentStep(), LevelGuide::Step::Pick);
    ASSERT_TRUE(Guide().Pointed().has_value());
    EXPECT_TRUE(Play()->GetSession().IsLegal(*Guide().Pointed())) << "a move of the board as it is";
    ASSERT_NE(Guide().Pointer(), nullptr);
    EXPECT_EQ(Guide().Pointer()->Parent(), Play());
    EXPECT_EQ(Guide().Caption()->Text(), "TAP THE GEM TO PICK IT UP");
    EXPECT_EQ(Guide().SideCaption()->Text(), "REBUILD THE\nSMALL BOARD");
    // The pointer stands on the gem to pick, over its top.
    const BoxIsometric* gem = Play()->GetGemAt(Guide().Pointed()->from);
    ASSERT_NE(gem, nullptr);
    EXPECT_NEAR(Guide().Pointer()->Position().x, gameplaytest::TopCentre(*gem).x, 1.0f);
    EXPECT_GE(Guide().Pointer()->Position().y, gameplaytest::TopCentre(*gem).y);

    const Move move = *Guide().Pointed();
    TapGem(move.from.x, move.from.y, move.from.layer);
    EXPECT_EQ(Guide().CurrentStep(), LevelGuide::Step::Put);
    EXPECT_EQ(Guide().Caption()->Text(), "NOW TAP WHERE IT GOES");
    // What the gem will land on: the floor for layer 0, else the top gem of that column. The taps
    // below follow the same split, so a move to layer 2 taps the gem on layer 1.
    const BoxIsometric* below = Play()->TopBoxAt({move.to.x, move.to.y});
    EXPECT_NEAR(Guide().Pointer()->Position().x, gameplaytest::TopCentre(*below).x, 1.0f);
    if (move.to.layer == 0)
        TapFloor(move.to.x, move.to.y);
    else
        TapGem(move.to.x, move.to.y, move.to.layer - 1);
    EXPECT_EQ(Guide().CurrentStep(), LevelGuide::Step::Hold);
    EXPECT_EQ(Guide().Caption()->Text(), "HOLD THE SMALL BOARD TO SEE IT LARGE");
    // The pointer leaves the play board for the screen, because the small board it now points at
    // is a child of the screen.
    EXPECT_EQ(Guide().Pointer()->Parent(), Game());
    EXPECT_FALSE(Guide().SideCaption()->Visible());
    HoldTheSmallBoard();
    EXPECT_FALSE(Guide().Running());
    EXPECT_EQ(Steps(), (std::vector<std::string>{"pick", "put", "hold", "done"}));
    // Gone from the screen: nothing of it is left.
    for (eng::Node* child : Game()->Children()) {
        auto* label = dynamic_cast<eng::TextLabel*>(child);
        if (label) {
            // Both the side caption and the last step's caption contain these words, so either one
            // left behind would be found.
            EXPECT_EQ(label->Text().find("SMALL BOARD"), std::string::npos);
        }
    }
}

TEST_F(GuideTest, APlayerWhoGoesAnotherWayIsPointedAnewFromTheBoardAsItIs) {
    Open(Shipped(0));
    const Move pointed = *Guide().Pointed();
    // Pick the other gem of level 1 (the one not pointed at), if it is free; else let go.
    TapGem(pointed.from.x, pointed.from.y, pointed.from.layer);
    ASSERT_EQ(Guide().CurrentStep(), LevelGuide::Step::Put);
    TapGem(pointed.from.x, pointed.from.y, pointed.from.layer);  // let go
    EXPECT_EQ(Guide().CurrentStep(), LevelGuide::Step::Pick);
    // A move the guide did not point at: it points again, at a move of the new board.
    TapGem(pointed.from.x, pointed.from.y, pointed.from.layer);
    // Picks an empty floor cell that is surely not the pointed one: (3, 3) normally, and (3, 0)
    // when the guide points at (3, 3).
    const IntPoint elsewhere = pointed.to.x == 3 && pointed.to.y == 3 ? IntPoint(3, 0) : IntPoint(3, 3);
    TapFloor(elsewhere.x, elsewhere.y);
    ASSERT_EQ(Game()->GetMoveCount(), 1);
    EXPECT_EQ(Guide().CurrentStep(), LevelGuide::Step::Pick);
    ASSERT_TRUE(Guide().Pointed().has_value());
    EXPECT_TRUE(Play()->GetSession().IsLegal(*Guide().Pointed()));
    // An undo points again as well; following the pointer gets to the last step.
    PressKey(eng::Key::Z);
    EXPECT_EQ(Guide().CurrentStep(), LevelGuide::Step::Pick);
    FollowThePointer();
    EXPECT_EQ(Guide().CurrentStep(), LevelGuide::Step::Hold);
}

TEST_F(GuideTest, TheGuideShowsUntilLevelOneIsFirstWonAndTheSettingsShowItAgain) {
    Open(Shipped(1));
    EXPECT_FALSE(Guide().Running()) << "level 2 teaches nothing";
    Open(Shipped(0));
    EXPECT_TRUE(Guide().Running());
    WinLevelOne();
    EXPECT_FALSE(Guide().Running()) << "the win ends it";
    Open(Shipped(0));
    EXPECT_FALSE(Guide().Running()) << "never again after the first win";
    // Asked for in the settings: on level 1 it starts at once.
    Press(Game(), ZorbelGameplayLayer::kSettingsTag);
    ASSERT_NE(Game()->GetSettings(), nullptr);
    Press(Game()->GetSettings(), SettingsPanel::kGuideTag);
    // On level 1 the row closes the panel and starts the guide on the same screen, so no scene
    // change is waited for, unlike the press from level 2 below.
    EXPECT_EQ(Game()->GetSettings(), nullptr);
    EXPECT_TRUE(Guide().Running());
    // From another level it opens level 1 with the guide.
    Open(Shipped(1));
    Press(Game(), ZorbelGameplayLayer::kSettingsTag);
    Press(Game()->GetSettings(), SettingsPanel::kGuideTag);
    Frames(kSceneChangeFrames);
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(Game()->GetLevel()->levelIndex, 0);
    EXPECT_TRUE(Guide().Running());
    // Switched off for the whole program, it stays away.
    LevelGuide::SetAllowed(false);
    // Level 1 was won above, which alone would keep the guide away. Progress and the best-moves
    // record are wiped, and Reload comes last so that the singleton reads the wiped store; only
    // the switch is then left to explain a guide that does not run.
    SeedProgress(0, 0);
    eng::Store::Inst().SetInt(LevelProgress::BestMovesKey(0), 0);
    ASSERT_TRUE(eng::Store::Inst().Flush());
    LevelProgress::Inst()->Reload();
    Open(Shipped(0));
    EXPECT_FALSE(Guide().Running());
}

}  // namespace
