// The desktop host behind the bridges: each host method as the game reaches it
// through sk::Helper and sk::Ads, with recording programs in place of xdg-open and
// xdg-email, the engine's dialogs for the dialog box, and the stand-in video on the
// headless engine, frame by frame.
#include "host/DesktopHost.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "../Classes/Bridges/bridges_support.h"
#include "Bridges/Ads.h"
#include "Bridges/GameMetadata.h"
#include "Bridges/Helper.h"
#include "eng/layer.h"
#include "host_fixture.h"

namespace {

using Runs = std::vector<std::vector<std::string>>;

// A screen layer that counts the touches that reach it.
class CountingLayer : public eng::Layer {
public:
    void OnTouchesBegan(const eng::TouchList&) override { ++began; }
    int began = 0;
};

// The recording programs stand in for both desktop programs, so no test here starts a real browser
// or mailer through the fixture's own host. A test that needs other settings calls Make again, and
// the reward observer stays registered across that, since it hangs on sk::Ads and not on the host.
class DesktopHostTest : public hosttest::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        host::HostSettings settings;
        settings.openProgram = opener.Path();
        settings.emailProgram = mailer.Path();
        settings.rewardAmount = 3;
        Make(settings);
        sk::Ads::shared()->addObserver(&rewards);
    }
    // The observer goes first, because sk::Ads was given a pointer to a member of this fixture and
    // is reached again by later tests through shared(). The host goes before the base class tears
    // down what it runs on.
    void TearDown() override {
        sk::Ads::shared()->removeObserver(&rewards);
        desktop.reset();
        HostTest::TearDown();
    }
    void Make(const host::HostSettings& settings) {
        // Without this reset, the assignment below would construct the new host while the old one
        // still exists. Resetting first means that two hosts never overlap, and Install then runs
        // with only the new one alive.
        desktop.reset();
        desktop = std::make_unique<host::DesktopHost>(settings);
        desktop->Install();
    }
    void Wait() {
        desktop->Runner().WaitAll();
        Frames();
    }
    // The caller does not own the returned layer: it is marked for release at the end of the frame
    // and stays usable after that as a child of the running scene. Touches have to be enabled for
    // its counter to mean anything.
    CountingLayer* RunScreen() {
        eng::Scene* scene = eng::Scene::Create();
        auto* layer = new CountingLayer;
        layer->ReleaseAtFrameEnd();
        layer->SetTouchEnabled(true);
        scene->AddChild(layer);
        eng::Runtime::Inst().RunWithScene(scene);
        return layer;
    }
    // Takes world coordinates and converts them, since InjectTouch works in view coordinates. Both
    // phases use touch id 0, so they count as one finger going down and up, and no frame runs in
    // between.
    static void Tap(eng::Vec2 world) {
        eng::Runtime& runtime = eng::Runtime::Inst();
        runtime.InjectTouch(eng::TouchPhase::Began, 0, runtime.WorldToView(world));
        runtime.InjectTouch(eng::TouchPhase::Ended, 0, runtime.WorldToView(world));
    }
    static eng::Dialogs& Dialogs() { return eng::Runtime::Inst().GetDialogs(); }

    // Both are built from the base class's dir, which exists before the members of this class are
    // initialised.
    hosttest::RecordingProgram opener{dir, "opener"};
    hosttest::RecordingProgram mailer{dir, "mailer"};
    std::unique_ptr<host::DesktopHost> desktop;
    bridgestest::RewardLog rewards;
};

// --- e-mail ---

TEST_F(DesktopHostTest, EmailCanBeSentWhenTheComposerCanBeStarted) {
    const std::string notExecutable = dir.Write("mailer.txt", "");
    // The four cases are a full path that can be run, a bare name found nowhere, a file that
    // exists but may not be executed, and a bare name looked up on the PATH.
    struct Case {
        std::string program;
        bool can;
    } cases[] = {
        {mailer.Path(), true}, {"varnoth-no-such-mailer", false}, {notExecutable, false}, {"sh", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        host::HostSettings settings;
        settings.emailProgram = c.program;
        Make(settings);
        EXPECT_EQ(sk::Helper::shared()->canSendEmail(), c.can);
    }
    // The last trace line belongs to the last case, "sh", which is why the expected result is
    // true. Reordering the cases can break this check.
    EXPECT_NE(trace.back().find("\"type\":\"host\",\"method\":\"sharedCanSendEmail\",\"result\":true"),
              std::string::npos)
        << trace.back();
}

TEST_F(DesktopHostTest, TheComposerGetsTheSubjectAndAPlainTextBodyAsSeparateArguments) {
    const std::string link = gamemetadata::kStorePageLink;
    sk::Helper::EmailInfo info;
    info.subject = "Check out Varnoth!";
    info.body = "I discovered an awesome game called <a href=\"" + link +
                "\">Varnoth</a> today. You can download it right now.";
    info.list = {"friend@example.test", "-x@evil.test", "no-address", "other@example.test"};
    sk::Helper::shared()->presentEmailComposer(info);
    desktop->Runner().WaitAll();
    // The body loses its markup but keeps the target: <a href="L">Varnoth</a> becomes Varnoth (L).
    // Every text is its own argument, so the spaces and punctuation in it need no quoting.
    EXPECT_EQ(mailer.Runs(), Runs({{"--utf8", "--subject", "Check out Varnoth!", "--body",
                                    "I discovered an awesome game called Varnoth (" + link +
                                        ") today. You can download it right now.",
                                    "friend@example.test", "other@example.test"}}));
    EXPECT_EQ(log.Count(testsupport::Level::Warning, "not a mail address"), 2) << log.All();
    ASSERT_EQ(TraceOf("host").size(), 1u);
    // The trace records the request as the game made it, so the two addresses that were refused
    // still appear in its list.
    EXPECT_NE(TraceOf("host")[0].find(
                  "\"method\":\"sharedPresentEmailComposer\",\"text\":\"\",\"list\":\"friend@example.test,"
                  "-x@evil.test,no-address,other@example.test\",\"subject\":\"Check out Varnoth!\""),
              std::string::npos)
        << TraceOf("host")[0];
}

// --- links ---

TEST_F(DesktopHostTest, LinksOpenWithTheOpenerAndOtherSchemesAreRefused) {
    struct Case {
        std::string link;
        const char* opened;  // null: not opened
    } cases[] = {
        {gamemetadata::kStorePageLink, gamemetadata::kStorePageLink},
        {gamemetadata::kMoreGamesLink, "https://play.google.com/store/search?q=pub%3AMorvickCo&c=apps"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"--help", nullptr},
    };
    // The opener's record is never cleared, so the expectation grows with it: one run after the
    // first link, two after the second, and still two after each of the three refused ones.
    Runs expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        log.Clear();
        sk::Helper::shared()->openUrl(c.link);
        desktop->Runner().WaitAll();
        if (c.opened) expected.push_back({c.opened});
        EXPECT_EQ(opener.Runs(), expected);
        EXPECT_EQ(log.Count(testsupport::Level::Warning, "Link not opened"), c.opened ? 0 : 1) << log.All();
    }
}

// --- dialogs ---

TEST_F(DesktopHostTest, ADialogShowsAButtonPerTextAndAnswersWithTheButtonAsGiven) {
    // The button pressed is counted among those shown, the answer among the three texts given.
    // With "Yes", "", "Later" only two buttons appear, and pressing shown button 1 must answer 2.
    // With no texts a lone "OK" appears and answers 0.
    struct Case {
        const char* what;
        std::string b1, b2, b3;
        std::vector<std::string> shown;
        int press;     // the shown button pressed
        int answered;  // what the game hears
    } cases[] = {
        {"two buttons", "Yes", "No", "", {"Yes", "No"}, 1, 1},
        {"three buttons", "Yes", "No", "Later", {"Yes", "No", "Later"}, 2, 2},
        {"a gap in the texts", "Yes", "", "Later", {"Yes", "Later"}, 1, 2},
        {"no texts at all", "", "", "", {"OK"}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No button has the number -1, so a missing answer can't be mistaken for button 0. The
        // callback holds a reference to this variable, which is why the frame that delivers the
        // answer runs within the same pass of the loop.
        int heard = -1;
        sk::Helper::shared()->showDialogBox("Title", "You need 3 more unlock points.", c.b1, c.b2, c.b3,
                                            [&](sk::Helper::DialogBoxButtons b) { heard = b; });
        ASSERT_TRUE(Dialogs().Open());
        EXPECT_EQ(Dialogs().Title(), "Title");
        EXPECT_EQ(Dialogs().Message(), "You need 3 more unlock points.");
        EXPECT_EQ(Dialogs().ButtonCount(), static_cast<int>(c.shown.size()));
        Dialogs().Press(c.press);
        EXPECT_FALSE(Dialogs().Open());
        EXPECT_EQ(heard, -1) << "the answer arrives at the next frame";
        Frames();
        EXPECT_EQ(heard, c.answered);
    }
}

TEST_F(DesktopHostTest, ATapOnTheDialogsButtonAnswersIt) {
    CountingLayer* screen = RunScreen();
    Frames();
    int heard = -1;
    sk::Helper::shared()->showDialogBox("", "Do you want to get unlock points?", "Yes", "No",
                                        [&](sk::Helper::DialogBoxButtons b) { heard = b; });
    Tap(Dialogs().ButtonLocation(0));
    Frames();
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(screen->began, 0) << "the screen behind the dialog heard nothing";
}

// --- the rewarded video ---

class VideoTest : public DesktopHostTest {
protected:
    // The network has to be configured on the installed host before a video can be shown. The
    // frame at the end lets the new scene start before a test sends touches to it.
    void SetUp() override {
        DesktopHostTest::SetUp();
        gamemetadata::initSkAds();
        screen = RunScreen();
        Frames();
    }
    CountingLayer* screen = nullptr;
};

// The video lasts 5 seconds, which is 300 frames at 60 a second. It ends on frame 300, and the
// reward is heard on frame 301.
TEST_F(VideoTest, AWatchedVideoPaysTheRewardFromAnotherThreadAtTheNextFrame) {
    sk::Ads::shared()->showRewardedVideo(sk::RewardedVideoAdColony);
    host::VideoStandIn* video = desktop->Video();
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(eng::Runtime::Inst().OverlayModal());
    EXPECT_EQ(video->CountdownText(), "Your reward in 5 seconds");

    // The screen behind hears nothing while the video plays.
    Tap({100, 100});
    EXPECT_EQ(screen->began, 0);

    // After 240 frames 4 of the 5 seconds are gone, and the text changes to the singular "second".
    Frames(240);
    EXPECT_EQ(video->CountdownText(), "Your reward in 1 second");
    Frames(59);
    ASSERT_EQ(desktop->Video(), video) << "still playing after 299 frames";
    EXPECT_TRUE(rewards.rewards.empty());
    Frames();
    EXPECT_EQ(desktop->Video(), nullptr) << "over after 5 s";
    EXPECT_FALSE(eng::Runtime::Inst().OverlayModal());
    EXPECT_TRUE(rewards.rewards.empty()) << "the reward waits for the main thread";
    Frames();
    ASSERT_EQ(rewards.rewards.size(), 1u);
    // The two threes are unrelated. The network is the one the video was asked for, while the
    // amount is the rewardAmount set by the fixture.
    EXPECT_EQ(rewards.rewards[0].network, 3);
    EXPECT_EQ(rewards.rewards[0].amount, 3u);
    EXPECT_EQ(rewards.rewards[0].thread, std::this_thread::get_id());

    // The count is 1 and not 2 because the tap made during the video was swallowed, not kept for
    // later.
    Tap({100, 100});
    EXPECT_EQ(screen->began, 1) << "the screen hears again";

    const auto videoLines = TraceOf("video");
    ASSERT_EQ(videoLines.size(), 2u);
    EXPECT_NE(videoLines[0].find("\"event\":\"shown\",\"network\":3"), std::string::npos) << videoLines[0];
    EXPECT_NE(videoLines[1].find("\"event\":\"watched\""), std::string::npos) << videoLines[1];
    bool paid = false;
    for (const auto& line : TraceOf("host")) {
        paid |= line.find("\"method\":\"sharedOnVideoRewardReceived\",\"network\":3,\"amount\":3") !=
                std::string::npos;
    }
    EXPECT_TRUE(paid);
}

TEST_F(VideoTest, ClosingTheVideoEarlyPaysNothing) {
    sk::Ads::shared()->showRewardedVideo(sk::RewardedVideoAdColony);
    host::VideoStandIn* video = desktop->Video();
    ASSERT_NE(video, nullptr);
    // 120 frames are 2 seconds, so the video is closed well before its end. The tap takes effect
    // at once, without another frame, and the video pointer must not be used after it.
    Frames(120);
    Tap(video->CloseButtonLocation());
    EXPECT_EQ(desktop->Video(), nullptr);
    EXPECT_FALSE(eng::Runtime::Inst().OverlayModal());
    // Twice the length of a whole video, so a reward that was merely late would have arrived by
    // now.
    Frames(600);
    EXPECT_TRUE(rewards.rewards.empty());
    EXPECT_EQ(screen->began, 0) << "the tap on close went to the video only";
    ASSERT_EQ(TraceOf("video").size(), 2u);
    EXPECT_NE(TraceOf("video")[1].find("\"event\":\"closed\""), std::string::npos) << TraceOf("video")[1];
}

TEST_F(VideoTest, OneVideoAtATimeAndOnlyOnceTheNetworkIsConfigured) {
    sk::Ads::shared()->showRewardedVideo(sk::RewardedVideoAdColony);
    host::VideoStandIn* first = desktop->Video();
    sk::Ads::shared()->showRewardedVideo(sk::RewardedVideoAdColony);
    EXPECT_EQ(desktop->Video(), first);
    EXPECT_EQ(log.Count(testsupport::Level::Warning, "one is playing"), 1) << log.All();
    // 300 frames for the first video and one more to deliver its reward.
    Frames(301);
    EXPECT_EQ(rewards.rewards.size(), 1u) << "the refused request pays nothing";

    // A host whose video network was never configured plays nothing.
    Make(host::HostSettings{});
    sk::Ads::shared()->showRewardedVideo(sk::RewardedVideoAdColony);
    EXPECT_EQ(desktop->Video(), nullptr);
    EXPECT_EQ(log.Count(testsupport::Level::Warning, "never configured"), 1) << log.All();
}

// Zero is still reported as a reward, not left out. 4000000000 fits an unsigned 32-bit number but
// is above 2147483647, so a trip through a signed int would change it.
TEST_F(VideoTest, TheAmountIsTheDesktopSettingPassedOnWhole) {
    for (unsigned amount : {0u, 7u, 4000000000u}) {
        SCOPED_TRACE(amount);
        host::HostSettings settings;
        settings.rewardAmount = amount;
        Make(settings);
        // Each Make creates a host with no network configured, so this has to be repeated for
        // every amount.
        gamemetadata::initSkAds();
        rewards.rewards.clear();
        sk::Ads::shared()->showRewardedVideo(sk::RewardedVideoAdColony);
        Frames(301);
        ASSERT_EQ(rewards.rewards.size(), 1u);
        EXPECT_EQ(rewards.rewards[0].amount, amount);
    }
}

TEST_F(DesktopHostTest, UninstallingGivesTheSeamAndThePackageBack) {
    // The casts bring both sides to the same base type, so the comparison is about which object is
    // installed.
    EXPECT_EQ(&sk::Host(), static_cast<sk::HostSeam*>(&desktop->Seam()));
    EXPECT_EQ(&sk::ServicesPackage::Current(), static_cast<sk::ServicesPackage*>(&desktop->Services()));
    desktop->Uninstall();
    EXPECT_NE(&sk::Host(), static_cast<sk::HostSeam*>(&desktop->Seam()));
    EXPECT_NE(&sk::ServicesPackage::Current(), static_cast<sk::ServicesPackage*>(&desktop->Services()));
    // With the host uninstalled, the same call that opened links before must no longer reach the
    // opener. WaitAll makes sure that a program started by mistake would have been recorded before
    // the check.
    sk::Helper::shared()->openUrl("https://x.test/");
    desktop->Runner().WaitAll();
    EXPECT_TRUE(opener.Runs().empty());
}

}  // namespace
