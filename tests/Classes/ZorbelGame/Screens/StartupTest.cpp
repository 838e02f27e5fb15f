// The launch hook and the background and foreground hooks of VarnothApp on the
// headless engine: what the launch sets up, the first screen, and that a trip to the
// background changes nothing but the running of frames.
#include <gtest/gtest.h>

#include "CommonClasses/CorePlatform/CommonProperties.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/ScreenParts.h"
#include "ZorbelGame/Screens/VarnothApp.h"
#include "ZorbelGame/Screens/ZorbelMainMenuLayer.h"
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"
#include "eng/audio.h"
#include "eng/store.h"
#include "gameplay_helpers.h"
#include "scoped_read_only.h"

namespace {

class StartupTest : public screenstest::GameplayScreenTest {
protected:
    void SetUp() override {
        GameplayScreenTest::SetUp();
        // The launch adds the asset folder itself.
        eng::Files::Inst().SetSearchPaths({});
        eng::Runtime::Inst().SetFrameInterval(0.5);
        eng::Runtime::Inst().SetStatsShown(true);  // the launch switches them off
    }
    VarnothApp app;
};

TEST_F(StartupTest, TheLaunchSetsUpTheEngineAndRunsTheMainMenuWithoutAFade) {
    EXPECT_EQ(VarnothApp::GetContextAttributes().redBits, 8);
    EXPECT_EQ(VarnothApp::GetContextAttributes().alphaBits, 8);
    EXPECT_EQ(VarnothApp::GetContextAttributes().depthBits, 24);
    EXPECT_EQ(VarnothApp::GetContextAttributes().stencilBits, 8);

    ASSERT_TRUE(app.OnLaunch());
    eng::Runtime& runtime = eng::Runtime::Inst();
    EXPECT_EQ(eng::Files::Inst().SearchPaths().back(), "assets");
    EXPECT_TRUE(CommonProperties::IsLoadHDImages());
    EXPECT_EQ(runtime.FrameInterval(), 0.016666666666666666);
    EXPECT_FALSE(runtime.StatsShown());
    // Message boxes in the game's look: its caption font and its panel and button art.
    const eng::DialogStyle& dialogs = runtime.GetDialogs().Style();
    EXPECT_EQ(dialogs.font, ScreenParts::kCaptionFont);
    EXPECT_EQ(dialogs.panelImage, "textures/gui/dialog_panel.png");
    EXPECT_EQ(dialogs.buttonImage, "textures/gui/dialog_button.png");
    EXPECT_EQ(dialogs.panelColor.a, 255);
    for (const std::string& image : {dialogs.panelImage, dialogs.buttonImage})
        EXPECT_NE(eng::Textures::Inst().Get(image), nullptr) << image;
    EXPECT_FLOAT_EQ(InputHelper::GetUnscaledWindowSize().height, 640.0f);

    // Running at once, entered, and no fade anywhere.
    ASSERT_NE(Screen<ZorbelMainMenuLayer>(), nullptr);
    EXPECT_EQ(runtime.RunningScene(), SceneManager::Inst()->GetCurrentScene());
    EXPECT_EQ(TraceOf("transition").size(), 0u);
    ASSERT_EQ(TraceOf("scene").size(), 1u);
    EXPECT_NE(TraceOf("scene")[0].find("\"transition\":false"), std::string::npos);
    EXPECT_GE(TraceIndex("\"scene_enter\",\"name\":\"ZorbelMainMenuLayer\""), 0);
    // The menu found its images through the path the launch added.
    ig_interface::Button* play = ButtonWithTag(Screen<ZorbelMainMenuLayer>(), ZorbelMainMenuLayer::kPlayTag);
    ASSERT_NE(play, nullptr);
    EXPECT_FLOAT_EQ(play->GetWidth(), 638.0f);
    EXPECT_FALSE(log.Has(testsupport::Level::Error, "No file"));
}

// The bytes of a PNG's image data (its IDAT chunks), or -1 when it is no PNG.
long long ImageDataBytes(const std::string& png) {
    if (png.size() < 8 || png.compare(1, 3, "PNG") != 0) return -1;
    long long total = 0;
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const auto byte = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(png[i])); };
        const uint32_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        if (png.compare(at + 4, 4, "IDAT") == 0) total += length;
        at += 12 + static_cast<std::size_t>(length);
    }
    return total;
}

TEST_F(StartupTest, TheFirstScreensImagesAreStoredToDecodeWithoutInflating) {
    // What a player waits for at every start: the main menu's images are written with
    // their pixels stored, not compressed (a row of width × 4 bytes and its filter byte
    // each, plus the stored blocks' headers), so that decoding them is little more than
    // a copy.
    ASSERT_TRUE(app.OnLaunch());
    const std::vector<const eng::Texture*> first = eng::Textures::Inst().WithoutPixels();
    ASSERT_GE(first.size(), 5u);
    for (const eng::Texture* texture : first) {
        SCOPED_TRACE(texture->Path());
        const auto width = static_cast<long long>(texture->PixelSize().width);
        const auto height = static_cast<long long>(texture->PixelSize().height);
        EXPECT_GE(ImageDataBytes(eng::Files::Inst().ReadAll(texture->Path())), height * (1 + width * 4));
    }
}

TEST_F(StartupTest, TheLaunchRunsOnce) {
    ASSERT_TRUE(app.OnLaunch());
    SceneBase* first = SceneManager::Inst()->GetCurrentScene();
    EXPECT_FALSE(app.OnLaunch());
    EXPECT_TRUE(log.Has(testsupport::Level::Error, "runs once"));
    EXPECT_EQ(SceneManager::Inst()->GetCurrentScene(), first);
    EXPECT_EQ(SceneManager::Inst()->GetScenes().size(), 1u);
}

TEST_F(StartupTest, TheLaunchCanStartAnotherFirstScreen) {
    ASSERT_TRUE(app.OnLaunch(&ZorbelSelectLevelLayer::GetScene));
    EXPECT_NE(Screen<ZorbelSelectLevelLayer>(), nullptr);
    EXPECT_EQ(TraceOf("transition").size(), 0u);
}

TEST_F(StartupTest, TheScreensSeeTheStoredProgressFromTheFirstFrame) {
    SeedProgress(4, 9, 900);
    ASSERT_TRUE(app.OnLaunch(&ZorbelSelectLevelLayer::GetScene));
    ASSERT_NE(Screen<ZorbelSelectLevelLayer>(), nullptr);
    EXPECT_EQ(Screen<ZorbelSelectLevelLayer>()->GetPages()->getCurrentStep(), 4);
    EXPECT_EQ(Screen<ZorbelSelectLevelLayer>()->GetUnlockPointsLabel()->Text(), "UNLOCK POINTS: 4");
    // The progress keeper hears rewards from the launch on.
    sk::Ads::shared()->onVideoRewardReceived(sk::RewardedVideoAdColony, 3);
    EXPECT_EQ(LevelProgress::Inst()->GetUnlockPoints(), 7);
}

// A data folder that cannot be written still holds the player's progress: the screens
// show it, and a message box says once, over the first screen, that nothing new is
// kept. A store that can be written shows no such box.
TEST_F(StartupTest, AStoreThatCannotBeWrittenShowsItsProgressAndSaysSoOnce) {
    SeedProgress(4, 9, 900);
    eng::Store::Inst().Close();
    testsupport::ScopedReadOnly readOnly(dir / "data");
    ASSERT_TRUE(readOnly.Holds());
    ASSERT_TRUE(eng::Store::Inst().Open(dir / "data/store.db"));
    LevelProgress::Inst()->Reload();

    ASSERT_TRUE(app.OnLaunch(&ZorbelSelectLevelLayer::GetScene));
    eng::Dialogs& dialogs = eng::Runtime::Inst().GetDialogs();
    ASSERT_EQ(dialogs.OpenCount(), 1u);
    EXPECT_EQ(dialogs.Title(), VarnothApp::kCannotSaveTitle);
    EXPECT_EQ(dialogs.Message(), VarnothApp::kCannotSaveMessage);
    ASSERT_NE(Screen<ZorbelSelectLevelLayer>(), nullptr);
    EXPECT_EQ(Screen<ZorbelSelectLevelLayer>()->GetPages()->getCurrentStep(), 4);
    EXPECT_EQ(Screen<ZorbelSelectLevelLayer>()->GetUnlockPointsLabel()->Text(), "UNLOCK POINTS: 4");
    EXPECT_EQ(log.Count(testsupport::Level::Warning, "opened it read-only"), 1) << log.All();

    dialogs.Press(0);
    Frames(3);
    EXPECT_FALSE(dialogs.Open());
    // A change is refused, said once more, and the shown progress stays what is stored.
    EXPECT_FALSE(LevelProgress::Inst()->AddUnlockPoints(3));
    EXPECT_EQ(LevelProgress::Inst()->GetUnlockPoints(), 4);
    EXPECT_FALSE(dialogs.Open());
}

TEST_F(StartupTest, AStoreThatCanBeWrittenShowsNoNotice) {
    ASSERT_TRUE(app.OnLaunch());
    EXPECT_FALSE(eng::Runtime::Inst().GetDialogs().Open());
}

TEST_F(StartupTest, BackgroundAndForegroundLeaveTheScreenTheSelectionAndTheMusicAsTheyWere) {
    ASSERT_TRUE(app.OnLaunch());
    SceneManager::Inst()->ReplaceSceneWithDefaultTransition(ZorbelGameplayLayer::GetScene(Shipped(0)));
    Frames(screenstest::kSceneChangeFrames);
    ASSERT_NE(Game(), nullptr);
    TapGem(2, 2, 0);
    BoxIsometric* selected = Play()->GetSelectedBox();
    ASSERT_NE(selected, nullptr);
    ASSERT_TRUE(eng::Audio::Inst().MusicPlaying());
    ZorbelGameplayLayer* game = Game();
    const float phase = game->GetFloatPhase();
    const uint64_t frame = eng::Runtime::Inst().FrameNumber();
    audio.Clear();
    trace.clear();

    app.OnEnterBackground();
    EXPECT_TRUE(eng::Runtime::Inst().Stopped());
    Frames(30);
    EXPECT_EQ(eng::Runtime::Inst().FrameNumber(), frame) << "no frames run in the background";
    EXPECT_FLOAT_EQ(game->GetFloatPhase(), phase);

    app.OnEnterForeground();
    EXPECT_FALSE(eng::Runtime::Inst().Stopped());
    Frames(1);
    EXPECT_EQ(Game(), game);
    EXPECT_EQ(Play()->GetSelectedBox(), selected);
    EXPECT_TRUE(eng::Audio::Inst().MusicPlaying());
    EXPECT_TRUE(audio.Requests().empty()) << "the music was neither paused nor restarted";
    EXPECT_TRUE(TraceOf("scene_leave").empty());
    EXPECT_TRUE(TraceOf("scene_enter").empty());
    EXPECT_GT(game->GetFloatPhase(), phase);

    // And the game goes on from there: the selected gem moves.
    TapFloor(0, 0);
    EXPECT_EQ(TraceOf("move").size(), 1u);
}

}  // namespace
