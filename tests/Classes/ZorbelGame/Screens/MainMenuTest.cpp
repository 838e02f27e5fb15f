// The main menu on the headless engine: the music and sound switches with their icons
// and sounds, the layout for several device frames, and what each button asks of the
// bridges.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Bridges/SWProfile.h"
#include "ZorbelGame/Gameplay/IconsHolder.h"
#include "ZorbelGame/Progress/CurrentGameState.h"
#include "ZorbelGame/Screens/ZorbelMainMenuLayer.h"
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"
#include "eng/sprite.h"
#include "screens_fixture.h"

namespace {

using screenstest::ScreensTest;

// Each test opens the menu itself with Start, so it can set switches or clear the records before
// the layer enters. The helpers read the running screen and the recorded trace, so results are
// judged by what the player would see and hear.
class MainMenuTest : public ScreensTest {
protected:
    ZorbelMainMenuLayer* Menu() { return Screen<ZorbelMainMenuLayer>(); }

    // Which icon cell a button shows, by its frame; -1 when none matches.
    static int ShownCell(ig_interface::Button* button) {
        // A missing image or one that is not a sprite makes the cast null, and the -1 that follows
        // equals no icon cell, so a comparison fails instead of crashing.
        auto* image = dynamic_cast<eng::Sprite*>(button->GetNormalImage());
        if (!image) return -1;
        for (int cell = 0; cell < IconsHolder::kCellCount; ++cell) {
            // Frames are compared by value against the shared icon sheet in cell order, so if two
            // cells had the same frame the lower one would be reported.
            if (image->GetFrame() == IconsHolder::Inst()->GetFrame(static_cast<IconType::Type>(cell)))
                return cell;
        }
        return -1;
    }

    // Counts every effect in the trace since it was last cleared, apart from the gem selection
    // sound. Any other effect played in between would be counted as a click too.
    int ClickSounds() const {
        int clicks = 0;
        for (const std::string& line : TraceOf("effect")) {
            if (line.find("gem_select") == std::string::npos) ++clicks;
        }
        return clicks;
    }
};

TEST_F(MainMenuTest, MusicOffPlaysNothingUntilItsButtonSwitchesItOn) {
    // The switch has to be set before Start, because the music is started as the menu enters.
    // Clearing the audio record afterwards leaves only what the menu itself asks for.
    CurrentGameState::Inst()->SetIsMusicOn(false);
    audio.Clear();
    Start(ZorbelMainMenuLayer::GetScene());
    ASSERT_NE(Menu(), nullptr);
    EXPECT_TRUE(Requests("music").empty());
    EXPECT_EQ(ShownCell(Menu()->GetMusicButton()), IconType::MusicOff);
    EXPECT_EQ(ShownCell(Menu()->GetSoundButton()), IconType::SoundOn);

    Press(Menu(), ZorbelMainMenuLayer::kMusicTag);
    EXPECT_TRUE(CurrentGameState::Inst()->IsMusicOn());
    EXPECT_EQ(ShownCell(Menu()->GetMusicButton()), IconType::MusicOn);
    // An assertion rather than an expectation, since the next line indexes the first request.
    ASSERT_EQ(Requests("music").size(), 1u);
    EXPECT_NE(Requests("music")[0].find("sound/music.ogg"), std::string::npos);
    EXPECT_FLOAT_EQ(eng::Audio::Inst().MusicVolume(), 1.0f);

    // And off again: the music stops and the icon goes back.
    Press(Menu(), ZorbelMainMenuLayer::kMusicTag);
    EXPECT_FALSE(CurrentGameState::Inst()->IsMusicOn());
    EXPECT_EQ(ShownCell(Menu()->GetMusicButton()), IconType::MusicOff);
    // The count runs over the whole test, so exactly one also shows that neither the entry with
    // music off nor the first press asked for a stop.
    EXPECT_EQ(Requests("stop_music").size(), 1u);
}

TEST_F(MainMenuTest, MusicOnAtEntryStartsTheMusic) {
    Start(ZorbelMainMenuLayer::GetScene());
    // Nothing is set beforehand, so this relies on the fixture beginning with music on. Exactly
    // one request means entering does not start the track twice.
    EXPECT_EQ(Requests("music").size(), 1u);
    EXPECT_EQ(ShownCell(Menu()->GetMusicButton()), IconType::MusicOn);
}

TEST_F(MainMenuTest, SoundPressedTwiceReturnsToTheStartAndOnlyTheSwitchingOffPressClicks) {
    Start(ZorbelMainMenuLayer::GetScene());
    // Drops what was recorded while the menu opened, so that ClickSounds counts the presses alone.
    trace.clear();

    // Off: the click plays on touch-down, while sound is still on.
    Press(Menu(), ZorbelMainMenuLayer::kSoundTag);
    EXPECT_FALSE(CurrentGameState::Inst()->IsSoundOn());
    EXPECT_EQ(ShownCell(Menu()->GetSoundButton()), IconType::SoundOff);
    EXPECT_EQ(ClickSounds(), 1);

    // On again: the touch-down comes while sound is off, so nothing is heard.
    Press(Menu(), ZorbelMainMenuLayer::kSoundTag);
    EXPECT_TRUE(CurrentGameState::Inst()->IsSoundOn());
    EXPECT_EQ(ShownCell(Menu()->GetSoundButton()), IconType::SoundOn);
    // The trace is not cleared between the presses, so a total still at 1 means the second press
    // added no click.
    EXPECT_EQ(ClickSounds(), 1);
    EXPECT_FLOAT_EQ(eng::Audio::Inst().EffectsVolume(), 1.0f);
}

TEST_F(MainMenuTest, PlayGoesToLevelSelectionThroughTheFade) {
    Start(ZorbelMainMenuLayer::GetScene());
    Press(Menu(), ZorbelMainMenuLayer::kPlayTag);
    // TraceIndex gives -1 when no line matches, so right after the press the menu has not left
    // yet.
    EXPECT_EQ(TraceIndex("\"scene_leave\""), -1) << "the menu leaves only in the black middle of the fade";
    Frames(screenstest::kSceneChangeFrames);
    EXPECT_NE(Screen<ZorbelSelectLevelLayer>(), nullptr);
    EXPECT_LT(TraceIndex("\"scene_leave\",\"name\":\"ZorbelMainMenuLayer\""),
              TraceIndex("\"scene_enter\",\"name\":\"ZorbelSelectLevelLayer\""));
}

TEST_F(MainMenuTest, LinksRatingAndSharingGoToTheBridges) {
    Start(ZorbelMainMenuLayer::GetScene());
    Press(Menu(), ZorbelMainMenuLayer::kMoreGamesTag);
    ASSERT_EQ(CallsOf("sharedOpenUrl").size(), 1u);
    EXPECT_EQ(CallsOf("sharedOpenUrl")[0].args[0].text, "market://search?q=pub:MorvickCo");

    Press(Menu(), ZorbelMainMenuLayer::kRateTag);
    // Any index from 0 up means the line was found; its place in the trace does not matter here.
    EXPECT_GE(TraceIndex("\"rating_page\":true"), 0);
    // Nobody is logged in here: each post waits for its network's login.
    Press(Menu(), ZorbelMainMenuLayer::kFacebookTag);
    EXPECT_TRUE(sk::SWProfile::shared()->isFacebookPostPending());
    Press(Menu(), ZorbelMainMenuLayer::kTwitterTag);
    EXPECT_TRUE(sk::SWProfile::shared()->isTwitterPostPending());

    // No account: the message box and nothing sent.
    Press(Menu(), ZorbelMainMenuLayer::kEmailTag);
    EXPECT_EQ(eng::Runtime::Inst().GetDialogs().Message(), "Please setup your email account.");
    EXPECT_EQ(eng::Runtime::Inst().GetDialogs().Title(), "Error.");
    EXPECT_TRUE(CallsOf("sharedPresentEmailComposer").empty());
    // The message box is answered before the e-mail button is pressed again, so the second press
    // does not begin with the first one's box still open.
    eng::Runtime::Inst().GetDialogs().Press(0);

    // From here the host reports a usable account. The refused press recorded no composer call, so
    // the single call expected below belongs to this second press.
    canSendEmail = true;
    Press(Menu(), ZorbelMainMenuLayer::kEmailTag);
    ASSERT_EQ(CallsOf("sharedPresentEmailComposer").size(), 1u);
    // The arguments are checked by position: an empty text, an empty list, a short title and an
    // HTML body holding the link.
    const std::vector<sk::HostArg> email = CallsOf("sharedPresentEmailComposer")[0].args;
    EXPECT_EQ(email[0].text, "");
    EXPECT_TRUE(email[1].list.empty());
    EXPECT_EQ(email[2].text, "Check out Varnoth!");
    EXPECT_EQ(email[3].text,
              "I discovered an awesome game called <a "
              "href=\"https://play.google.com/store/apps/details?id=com.morvickllc.varnoth_gems\">Varnoth</"
              "a> today. "
              "You can download it right now.");
}

// The layout in the virtual screen W x H of each device frame.
struct FrameCase {
    eng::Size frame;
    // The virtual height is fixed at 640, so the width is 640 * frame width / frame height:
    // 800x480 gives 1066.67 and 2048x1536 gives 853.33.
    float virtualWidth;
};

// "1136x640": the device frame names the case.
std::string FrameName(const FrameCase& frame) {
    return std::to_string(static_cast<int>(frame.frame.width)) + "x" +
           std::to_string(static_cast<int>(frame.frame.height));
}
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FrameCase. Failures then show the frame's size instead of raw bytes.
void PrintTo(const FrameCase& frame, std::ostream* out) {
    *out << FrameName(frame);
}

// A suite of its own, so only the layout test is repeated for each frame while the MainMenuTest
// cases run once.
class MainMenuLayoutTest : public MainMenuTest, public ::testing::WithParamInterface<FrameCase> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam is already valid
    // when the base fixture asks for the frame.
    eng::Size FrameSize() const override { return GetParam().frame; }
};

TEST_P(MainMenuLayoutTest, StackedButtonsAndTheIconRowFollowTheWindow) {
    Start(ZorbelMainMenuLayer::GetScene());
    const eng::Size window = InputHelper::GetUnscaledWindowSize();
    ASSERT_NEAR(window.width, GetParam().virtualWidth, 0.01f);
    ASSERT_FLOAT_EQ(window.height, 640.0f);
    const float w = window.width, h = window.height;
    // x and y are fractions of the virtual window, while scale is absolute and the same for each
    // frame. At 1136 wide the play button belongs at (568, 464); at 960 wide the Facebook button
    // belongs at (336, 64).
    struct Expected {
        int tag;
        float x, y, scale;
    } expected[] = {
        {ZorbelMainMenuLayer::kPlayTag, 0.5f, 0.725f, 0.85333335f},
        {ZorbelMainMenuLayer::kMoreGamesTag, 0.5f, 0.575f, 0.85333335f},
        {ZorbelMainMenuLayer::kRateTag, 0.5f, 0.425f, 0.85333335f},
        {ZorbelMainMenuLayer::kFacebookTag, 0.35f, 0.1f, 0.61333334f},
        {ZorbelMainMenuLayer::kTwitterTag, 0.45f, 0.1f, 0.61333334f},
        {ZorbelMainMenuLayer::kEmailTag, 0.55f, 0.1f, 0.61333334f},
        {ZorbelMainMenuLayer::kMusicTag, 0.74f, 0.1f, 0.61333334f},
        {ZorbelMainMenuLayer::kSoundTag, 0.84f, 0.1f, 0.61333334f},
    };
    for (const Expected& e : expected) {
        ig_interface::Button* button = ButtonWithTag(Menu(), e.tag);
        ASSERT_NE(button, nullptr) << e.tag;
        EXPECT_NEAR(button->Position().x, e.x * w, 0.01f) << e.tag;
        EXPECT_NEAR(button->Position().y, e.y * h, 0.01f) << e.tag;
        EXPECT_FLOAT_EQ(button->ScaleX(), e.scale) << e.tag;
        EXPECT_FLOAT_EQ(button->GetButtonDownScale(), 0.95f) << e.tag;
    }
    // The background covers the height of the window.
    ASSERT_NE(Menu()->GetBackground(), nullptr);
    // Checked first because front() on an empty container is undefined.
    ASSERT_FALSE(Menu()->GetBackground()->GetTiles().empty());
    eng::Sprite* tile = Menu()->GetBackground()->GetTiles().front();
    // The drawn height is the content height times the tile's own vertical scale. Only the first
    // tile is measured, and only its height.
    EXPECT_NEAR(tile->ContentSize().height * tile->ScaleY(), h, 0.01f);
}

// The frames run from narrow 4:3 to wide 16:9, so positions that ignored the width would fail in
// some of them. The sizes also become the case names, which GoogleTest requires to be unique, so a
// frame size may be listed only once.
INSTANTIATE_TEST_SUITE_P(Frames, MainMenuLayoutTest,
                         ::testing::Values(FrameCase{{1136, 640}, 1136.0f}, FrameCase{{960, 640}, 960.0f},
                                           FrameCase{{800, 480}, 1066.6666f},
                                           FrameCase{{2048, 1536}, 853.3333f},
                                           FrameCase{{1280, 720}, 1137.7778f}),
                         [](const auto& param) { return FrameName(param.param); });

}  // namespace
