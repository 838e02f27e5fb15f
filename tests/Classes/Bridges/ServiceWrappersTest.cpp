// The four service wrappers over a fake package: what they pass to the package, the
// posts that wait for a login, the Twitter result's message box, and every log line
// (the incorrect-index lines and the profile events) exactly as written.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../support/log_capture.h"
#include "Bridges/SWCore.h"
#include "Bridges/SWHighway.h"
#include "Bridges/SWLevelUp.h"
#include "Bridges/SWProfile.h"
#include "bridges_support.h"
#include "eng/runtime.h"
#include "fake_package.h"
#include "world.h"

namespace {

using bridgestest::FakePackage;
using Lines = std::vector<std::string>;
using sk::Provider;
using sk::SocialActionType;

// Drives the service wrappers from both ends: a test calls a wrapper and compares the strings the
// fake package recorded, or raises a package event and compares the console lines and dialogs that
// follow. Every test gets a fresh fake and log capture from its fixture, and the profile and level
// fixtures also initialise their wrapper in SetUp. Take empties the recorded calls, so a test has
// to discard or expect whatever SetUp or an earlier step left there. The wrappers themselves are
// shared instances that outlast a fixture, which is why the world is dropped both before and after
// each test.
class WrappersTest : public ::testing::Test {
protected:
    // The world is dropped before the fake goes in, so a wrapper left by an earlier test cannot
    // add its calls to the new list.
    void SetUp() override {
        testsupport::DropWorld();
        sk::ServicesPackage::Install(&package);
    }
    // The wrappers go while the fake is still installed, because a released wrapper takes its
    // handler off the package. The fake is a member of the fixture and is destroyed soon after, so
    // its pointer must not stay installed.
    void TearDown() override {
        testsupport::DropWorld();
        sk::ServicesPackage::Install(nullptr);
    }

    // The wrappers' own lines (they carry their prefixes), in order.
    Lines WrapperLines() const {
        Lines lines;
        for (const auto& line : log.Lines()) {
            // With a start position of 0, rfind can match only at the very beginning, which makes
            // this a prefix test: "SWCore: ..." passes, a line with SW further in does not. Lines
            // on other channels are left out even if they carry the prefix.
            if (line.channel == eng::log::Channel::Console && line.text.rfind("SW", 0) == 0)
                lines.push_back(line.text);
        }
        return lines;
    }

    static eng::Dialogs& Dialogs() { return eng::Runtime::Inst().GetDialogs(); }

    FakePackage package;
    testsupport::LogCapture log;
};

// --- SWProfile ---

class ProfileTest : public WrappersTest {
protected:
    // The calls made by init are thrown away here, so the first Take of a profile test shows only
    // what that test caused.
    void SetUp() override {
        WrappersTest::SetUp();
        profile = sk::SWProfile::shared();
        profile->init("twitter-key", "twitter-secret");
        package.Take();
    }
    // Plays the package's side of a completed login. The flag is set before the event is raised,
    // so a handler that asks IsLoggedIn gets an answer that agrees with the event it is hearing.
    void LoginFinished(Provider provider) {
        package.loggedIn[provider] = true;
        package.RaiseProfile([&](sk::ProfileEventHandler& h) {
            h.onLoginFinished({provider, "id", "user"}, "");
        });
    }
    // Borrowed from shared(), not owned. After releaseShared a test has to call shared() again
    // instead of using this pointer.
    sk::SWProfile* profile = nullptr;
};

TEST_F(ProfileTest, InitRegistersAndHandsTwitterItsKeys) {
    // SetUp has already initialised a wrapper, so it is released and its RemoveProfileHandler call
    // discarded. What follows then shows a first init from the start.
    sk::SWProfile::releaseShared();
    package.Take();
    sk::SWProfile::shared()->init("key21", "secret42");
    // The order matters: the handler is registered before the profile is initialised, so events
    // raised by the initialisation can reach it. Only Twitter appears in the settings; an entry
    // for Facebook would show up in the same string.
    EXPECT_EQ(package.Take(), Lines({"AddProfileHandler",
                                     "InitProfile(twitter: consumerKey=key21, consumerSecret=secret42)"}));
    // One handler, not two, also shows that releasing the wrapper from SetUp unregistered it.
    ASSERT_EQ(package.profileHandlers.size(), 1u);
    sk::SWProfile::releaseShared();
    EXPECT_TRUE(package.profileHandlers.empty()) << "a released wrapper hears no more events";
}

TEST_F(ProfileTest, LoggedInPostsGoStraightToTheNetwork) {
    package.loggedIn = {{Provider::Facebook, true}, {Provider::Twitter, true}};
    profile->postFacebook("message", "https://store.test/app", "https://img.test/icon.png");
    profile->postTwitter("message", "https://store.test/app", true);
    // No Login call may appear here. The two networks also take the message in different places:
    // the Twitter story has it as its first text, while the Facebook dialog has no message
    // argument and gets it in the last one, the payload.
    EXPECT_EQ(
        package.Take(),
        Lines(
            {"OpenStoryDialog(facebook, \"\", \"\", \"\", \"https://store.test/app\", "
             "\"https://img.test/icon.png\", \"message\")",
             "UpdateStory(twitter, \"message\", \"\", \"\", \"\", \"https://store.test/app\", \"\", \"\")"}));
    EXPECT_FALSE(profile->isFacebookPostPending());
    EXPECT_FALSE(profile->isTwitterPostPending());
}

// A Twitter post while logged out asks for the login, posts when it has finished and,
// asked to show its result, opens the message box the package's answer calls for.
TEST_F(ProfileTest, ATwitterPostWhileLoggedOutIsPostedAfterTheLoginWithItsMessageBox) {
    struct Case {
        bool succeeds;
        const char* message;
        const char* title;
        // Checked before succeeds when the answer is raised, so the value of succeeds in the last
        // row plays no part.
        bool handedToPage = false;  // a package that only opened the network's page
    } cases[] = {{true, "Sharing message has been posted.", "Success!"},
                 {false, "Posting sharing message has failed.", "Error!"},
                 {true, "The Twitter page has opened in your browser: post the message from there.",
                  "Share on Twitter", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        package.loggedIn = {{Provider::Facebook, false}, {Provider::Twitter, false}};
        // The box opened by the previous row is closed, and the line above logs Twitter out again.
        // Otherwise the second row would post without a login and OpenCount would reach 2.
        Dialogs().CloseAll();
        profile->postTwitter("I discovered Varnoth", "https://store.test/app", true);
        // The fake's Login only records the request and leaves the flag false, so the post stays
        // pending until LoginFinished is called.
        EXPECT_EQ(package.Take(), Lines({"Login(twitter, \"\")"}));
        EXPECT_TRUE(profile->isTwitterPostPending());

        LoginFinished(Provider::Twitter);
        EXPECT_EQ(package.Take(), Lines({"UpdateStory(twitter, \"I discovered Varnoth\", \"\", \"\", \"\", "
                                         "\"https://store.test/app\", \"\", \"\")"}));
        // The pending mark is gone once the story is handed over, not when its result arrives. The
        // wish to show the result has to outlive it, since the answer below still opens a box.
        EXPECT_FALSE(profile->isTwitterPostPending());
        EXPECT_FALSE(Dialogs().Open()) << "the box waits for the package's answer";

        package.RaiseProfile([&](sk::ProfileEventHandler& h) {
            if (c.handedToPage) {
                h.onSocialActionHandedToPage(Provider::Twitter, SocialActionType::UpdateStory, "");
            } else if (c.succeeds) {
                h.onSocialActionFinished(Provider::Twitter, SocialActionType::UpdateStory, "");
            } else {
                h.onSocialActionFailed(Provider::Twitter, SocialActionType::UpdateStory, "no network", "");
            }
        });
        ASSERT_EQ(Dialogs().OpenCount(), 1u);
        EXPECT_EQ(Dialogs().Message(), c.message);
        EXPECT_EQ(Dialogs().Title(), c.title);
    }
}

// A box needs three things together: the Twitter network, the UpdateStory action and a last post
// that asked for its result. Each part of this test takes one of them away.
TEST_F(ProfileTest, NoMessageBoxForFacebookOrForATwitterPostWithShowResultFalse) {
    package.loggedIn = {{Provider::Facebook, true}, {Provider::Twitter, true}};
    profile->postTwitter("m", "l", false);
    profile->postFacebook("m", "l", "p");
    for (Provider provider : {Provider::Twitter, Provider::Facebook}) {
        package.RaiseProfile([&](sk::ProfileEventHandler& h) {
            // Both outcomes are raised for both networks, so neither the success box nor the error
            // box can slip through.
            h.onSocialActionFinished(provider, SocialActionType::UpdateStory, "");
            h.onSocialActionFailed(provider, SocialActionType::UpdateStory, "e", "");
        });
    }
    // Nor for another action on Twitter when the last post asked for its result.
    profile->postTwitter("m", "l", true);
    package.RaiseProfile([&](sk::ProfileEventHandler& h) {
        // The post before this asked for its result, so the action type alone has to keep the box
        // closed: UpdateStatus is not UpdateStory.
        h.onSocialActionFinished(Provider::Twitter, SocialActionType::UpdateStatus, "");
    });
    EXPECT_FALSE(Dialogs().Open());
}

// There is one waiting place per network, and a later post overwrites the earlier one with its
// link and picture.
TEST_F(ProfileTest, TwoFacebookPostsWhileLoggedOutPostOnlyTheSecond) {
    profile->postFacebook("first", "link1", "pic1");
    profile->postFacebook("second", "link2", "pic2");
    // The second post asks for a login again, because the first request has not changed the
    // logged-in state.
    EXPECT_EQ(package.Take(), Lines({"Login(facebook, \"\")", "Login(facebook, \"\")"}));
    LoginFinished(Provider::Facebook);
    EXPECT_EQ(package.Take(),
              Lines({"OpenStoryDialog(facebook, \"\", \"\", \"\", \"link2\", \"pic2\", \"second\")"}));
    EXPECT_FALSE(profile->isFacebookPostPending());
    // A repeated login event must find nothing left to post, or the player's story would appear
    // twice.
    LoginFinished(Provider::Facebook);
    EXPECT_TRUE(package.Take().empty()) << "posted once";
}

TEST_F(ProfileTest, AFailedOrCancelledLoginLeavesThePostWaitingForTheNextOneOfItsNetwork) {
    profile->postTwitter("waiting", "link", true);
    package.Take();
    package.RaiseProfile([](sk::ProfileEventHandler& h) {
        // Neither event may clear the waiting post or send it; the checks below cover both at
        // once, since they run after the pair.
        h.onLoginFailed(Provider::Twitter, "wrong password", "");
        h.onLoginCancelled(Provider::Twitter, "");
    });
    LoginFinished(Provider::Facebook);  // another network's login posts nothing of Twitter's
    EXPECT_TRUE(package.Take().empty());
    EXPECT_TRUE(profile->isTwitterPostPending());
    LoginFinished(Provider::Twitter);
    EXPECT_EQ(package.Take(),
              Lines({"UpdateStory(twitter, \"waiting\", \"\", \"\", \"\", \"link\", \"\", \"\")"}));
}

// Each row raises one event and expects exactly one wrapper line, compared character by character,
// so a change of wording or capitals in a wrapper fails here. The payload "p" and the error "oops"
// show where those arguments land in the text.
TEST_F(ProfileTest, EveryProfileEventHasItsLogLine) {
    // The lambdas that capture this user by reference run in the loop below, so it has to be
    // declared before the table and outlive it.
    const sk::UserProfile user{Provider::Facebook, "id", "user"};
    struct Case {
        std::function<void(sk::ProfileEventHandler&)> raise;
        const char* line;
    } cases[] = {
        {[](auto& h) { h.onProfileInitialized(); }, "SWProfile: Profile has initialized"},
        {[](auto& h) { h.onMarketRatingPageOpened(); }, "SWProfile: Market rating page has opened"},
        {[](auto& h) { h.onLoginStarted(Provider::Facebook, "p"); },
         "SWProfile: Login to facebook has started (p)"},
        {[](auto& h) { h.onLoginFailed(Provider::Twitter, "oops", "p"); },
         "SWProfile: Login to twitter has failed: oops (p)"},
        {[](auto& h) { h.onLoginCancelled(Provider::Facebook, "p"); },
         "SWProfile: Login to facebook has cancelled (p)"},
        {[&](auto& h) { h.onLoginFinished(user, "p"); }, "SWProfile: onLoginFinished (p)"},
        {[](auto& h) { h.onLogoutStarted(Provider::Twitter); }, "SWProfile: Logout from twitter has started"},
        {[](auto& h) { h.onLogoutFinished(Provider::Twitter); },
         "SWProfile: Logout from twitter has finished"},
        {[](auto& h) { h.onLogoutFailed(Provider::Facebook, "oops"); },
         "SWProfile: Logout from facebook has FAILED: oops"},
        {[](auto& h) { h.onGetContactsStarted(Provider::Facebook, "p"); },
         "SWProfile: Get contacts from facebook has started (p)"},
        {[](auto& h) { h.onGetContactsFinished(Provider::Facebook, "p"); },
         "SWProfile: Get contacts from facebook has finished (p)"},
        {[](auto& h) { h.onGetContactsFailed(Provider::Twitter, "oops", "p"); },
         "SWProfile: Get contacts from twitter has FAILED: oops (p)"},
        {[](auto& h) { h.onGetFeedStarted(Provider::Twitter, "p"); },
         "SWProfile: Get feed from twitter has started (p)"},
        {[](auto& h) { h.onGetFeedFinished(Provider::Twitter, "p"); },
         "SWProfile: Get feed from twitter has finished (p)"},
        {[](auto& h) { h.onGetFeedFailed(Provider::Facebook, "oops", "p"); },
         "SWProfile: Get feed from facebook has FAILED: oops (p)"},
        {[&](auto& h) { h.onUserProfileUpdated(user); }, "SWProfile: onUserProfileUpdatedEvent"},
        {[](auto& h) { h.onSocialActionStarted(Provider::Twitter, SocialActionType::UpdateStory, "p"); },
         "SWProfile: Social action UPDATE_STORY on twitter has started (p)"},
        {[](auto& h) { h.onSocialActionFinished(Provider::Facebook, SocialActionType::UpdateStatus, "p"); },
         "SWProfile: Social action UPDATE_STATUS on facebook has finished (p)"},
        {[](auto& h) {
             h.onSocialActionHandedToPage(Provider::Facebook, SocialActionType::UpdateStory, "p");
         },
         "SWProfile: Social action UPDATE_STORY on facebook has been handed to its web page (p)"},
        {[](auto& h) {
             h.onSocialActionFailed(Provider::Facebook, SocialActionType::UploadImage, "oops", "p");
         },
         "SWProfile: Social action UPLOAD_IMAGE on facebook has FAILED: oops (p)"},
    };
    for (const auto& c : cases) {
        // Without this, the lines of the earlier rows would still be in the capture and the
        // comparison with a single line would fail from the second row on.
        log.Clear();
        package.RaiseProfile(c.raise);
        EXPECT_EQ(WrapperLines(), Lines({c.line}));
    }
}

TEST_F(ProfileTest, TheRatingPageIsThePackages) {
    profile->openAppRatingPage();
    EXPECT_EQ(package.Take(), Lines({"OpenAppRatingPage"}));
}

// --- SWCore and SWHighway ---

TEST_F(WrappersTest, CoreInitPassesTheSecretAndStoresTheReferrer) {
    sk::SWCore::shared()->init("AbcdefghijklmnopqrS", "Varnoth");
    // The handler is registered first, then the secret is passed and the referrer stored. The key
    // of the stored value is the one the package's ReferrerKey returns, and the second argument of
    // init becomes part of the value.
    EXPECT_EQ(package.Take(), Lines({"AddCoreHandler", "SetCommonParams(customSecret=AbcdefghijklmnopqrS)",
                                     "SetValue(referrer-key, Morvick - Varnoth [Android])"}));
    package.RaiseCore([](sk::CoreEventHandler& h) {
        h.onRewardGiven("gem");
        h.onRewardTaken("gem");
        h.onCustomEvent("party");
    });
    EXPECT_EQ(WrapperLines(), Lines({"SWCore: Reward gem was given", "SWCore: Reward gem was taken",
                                     "SWCore: Custom event arrived party"}));
    sk::SWCore::releaseShared();
    EXPECT_TRUE(package.coreHandlers.empty());
}

TEST_F(WrappersTest, HighwayStartsTheCloudServiceWithTheKeysInOrder) {
    // Both keys are plain strings and could be swapped without a compile error; the two different
    // values make such a swap visible. The empty braces in the expected call mean that no extra
    // parameters are passed.
    sk::SWHighway::shared()->init("game-key", "environment-key");
    EXPECT_EQ(package.Take(), Lines({"StartCloud(game-key, environment-key, {})"}));
}

// --- SWLevelUp ---

class LevelUpTest : public WrappersTest {
protected:
    // Unlike the profile fixture, this one keeps the calls of init, because the first test below
    // checks them. The other tests start with Take to drop them.
    void SetUp() override {
        WrappersTest::SetUp();
        levels = sk::SWLevelUp::shared();
        levels->init(20);
    }
    sk::SWLevelUp* levels = nullptr;
};

TEST_F(LevelUpTest, InitBuildsTheWorldAndItsLevelsFromTheTemplates) {
    // The world and the level template print the same score definition, and the count of 20
    // reaches the package unchanged.
    EXPECT_EQ(
        package.Take(),
        Lines({"StartLevelStatistics(GlobalWorld, Score \"Score (name)\" higher, rewards 0)",
               "AddLevels(GlobalWorld, 20, Score \"Score (name)\" higher, LevelGate any time unlimited)"}));
    EXPECT_EQ(levels->levelCount(), 20u);
    levels->forceOpenAllLevels();
    Lines calls = package.Take();
    // The count with the first and last entries pins the range: 20 gates, indices 0 to 19. It has
    // to be an ASSERT, as front and back on an empty vector are undefined.
    ASSERT_EQ(calls.size(), 20u);
    EXPECT_EQ(calls.front(), "ForceOpenGate(GlobalWorld/0/gate)");
    EXPECT_EQ(calls.back(), "ForceOpenGate(GlobalWorld/19/gate)");
    EXPECT_EQ(WrapperLines(), Lines({"SWLevelUp: All levels are force opened."}));
}

// The fake is loaded with 9 for each score and time and with a running level, so a call that got
// through would return 9 or 1 instead of the expected 0. With 20 levels the last valid index is
// 19, which makes 20 the nearest wrong one.
TEST_F(LevelUpTest, AnIncorrectIndexIsLoggedAndNothingElseHappens) {
    package.Take();
    package.record = package.latest = 9.0;
    package.fastest = package.slowest = package.current = 9;
    package.state = sk::LevelState::Running;
    struct Case {
        // Every call is brought to a double so that one table can hold them all; a bool becomes 1
        // or 0 and a play time is cast.
        std::function<double()> call;  // the result, 0 for the calls without one
        const char* line;
    } cases[] = {
        {[&] {
             levels->openLevel(20);
             return 0.0;
         },
         "SWLevelUp: openLevel call with incorrect level index."},
        {[&] {
             levels->onLevelStarted(20);
             return 0.0;
         },
         "SWLevelUp: onLevelStarted call with incorrect level index."},
        {[&] {
             levels->onLevelEnded(20, true);
             return 0.0;
         },
         "SWLevelUp: onLevelEnded call with incorrect level index."},
        {[&] { return levels->isLevelRunning(20) ? 1.0 : 0.0; },
         "SWLevelUp: isLevelRunning call with incorrect level index."},
        {[&] { return levels->getLevelBestScore(20); },
         "SWLevelUp: getLevelBestScore call with incorrect level index."},
        {[&] { return levels->getLevelLastScore(20); },
         "SWLevelUp: getLevelLastScore call with incorrect level index."},
        {[&] {
             levels->setLevelLastScore(20, 5.0, true);
             return 0.0;
         },
         "SWLevelUp: setLevelLastScore call with incorrect level index."},
        {[&] { return static_cast<double>(levels->getFastestPlayTime(20)); },
         "SWLevelUp: getFastestTime call with incorrect level index."},
        {[&] { return static_cast<double>(levels->getCurrentPlayTime(20)); },
         "SWLevelUp: getLastTime call with incorrect level index."},
        {[&] { return static_cast<double>(levels->getSlowestPlayTime(4000000000u)); },
         "SWLevelUp: getSlowestTime call with incorrect level index."},
    };
    for (const auto& c : cases) {
        log.Clear();
        // The call itself happens inside this check, so it has to stay ahead of the two that look
        // at the log and the package.
        EXPECT_EQ(c.call(), 0.0) << c.line;
        EXPECT_EQ(WrapperLines(), Lines({c.line}));
        EXPECT_TRUE(package.Take().empty()) << c.line;
    }
}

TEST_F(LevelUpTest, StartsAndEndsAreReportedWithTheirLines) {
    package.Take();
    levels->onLevelStarted(0);
    package.startSucceeds = false;
    levels->onLevelStarted(19);
    // The end of level 19 is passed on although its start was refused: the wrapper does not pair
    // ends with starts. The completed flag reaches the package but not the log line.
    levels->onLevelEnded(19, false);
    levels->onLevelEnded(0, true);
    EXPECT_EQ(package.Take(),
              Lines({"StartLevel(GlobalWorld/0)", "StartLevel(GlobalWorld/19)",
                     "EndLevel(GlobalWorld/19, not completed)", "EndLevel(GlobalWorld/0, completed)"}));
    EXPECT_EQ(
        WrapperLines(),
        Lines({"SWLevelUp: Started level with index: 0.", "SWLevelUp: Failed to start level with index: 19.",
               "SWLevelUp: Ended level with index: 19.", "SWLevelUp: Ended level with index: 0."}));
}

TEST_F(LevelUpTest, ScoresAndTimesComeFromThePackage) {
    package.Take();
    // record is still an empty optional here, and the wrapper turns that into 0.
    EXPECT_EQ(levels->getGlobalBestScore(), 0.0) << "a missing score reads 0";
    package.record = 700.0;
    package.latest = 300.0;
    EXPECT_EQ(levels->getGlobalBestScore(), 700.0);
    EXPECT_EQ(levels->getGlobalLastScore(), 300.0);
    EXPECT_EQ(levels->getLevelBestScore(3), 700.0);
    EXPECT_EQ(levels->getLevelLastScore(3), 300.0);
    package.state = sk::LevelState::Running;
    // Only Running counts as running; a Completed level, checked next, does not.
    EXPECT_TRUE(levels->isLevelRunning(3));
    package.state = sk::LevelState::Completed;
    EXPECT_FALSE(levels->isLevelRunning(3));
    package.fastest = 1200;
    package.current = 3400;
    package.slowest = 5600;
    // The three times differ, so a getter that asked the package for the wrong one would be
    // noticed.
    EXPECT_EQ(levels->getFastestPlayTime(3), 1200);
    EXPECT_EQ(levels->getCurrentPlayTime(3), 3400);
    EXPECT_EQ(levels->getSlowestPlayTime(3), 5600);
    package.Take();

    // A score is first set as pending and is committed only when the last argument is true: 42
    // leaves one call, 43 leaves two. Level scores follow the same path with the level's own score
    // id.
    levels->setGlobalLastScore(42.0, false);
    levels->setGlobalLastScore(43.0, true);
    levels->setLevelLastScore(2, 7.0, true);
    levels->openLevel(2);
    EXPECT_EQ(package.Take(),
              Lines({"SetScorePending(Score, 42.000000)", "SetScorePending(Score, 43.000000)",
                     "CommitScore(Score)", "SetScorePending(GlobalWorld/2/score, 7.000000)",
                     "CommitScore(GlobalWorld/2/score)", "ForceOpenGate(GlobalWorld/2/gate)"}));
    // The log has not been cleared since SetUp, so this also covers init and the getters:
    // successful calls of these kinds write no line.
    EXPECT_TRUE(WrapperLines().empty());
}

// Without init the wrapper has no levels, so even index 0 lies outside the range and the package
// is not asked.
TEST_F(WrappersTest, BeforeInitEveryIndexIsIncorrect) {
    sk::SWLevelUp::shared()->onLevelStarted(0);
    EXPECT_EQ(WrapperLines(), Lines({"SWLevelUp: onLevelStarted call with incorrect level index."}));
    EXPECT_TRUE(package.Take().empty());
}

}  // namespace
