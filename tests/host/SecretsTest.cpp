// The secrets of the games services reach the package and nothing else: a whole
// desktop session with known secret values (from the settings file and from the
// environment) is run through every host call and service the game uses, and every
// log line, trace line and argument handed to a desktop program is searched for them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../Classes/Bridges/bridges_support.h"
#include "Bridges/Ads.h"
#include "Bridges/GameMetadata.h"
#include "Bridges/Helper.h"
#include "Bridges/SWCore.h"
#include "Bridges/SWHighway.h"
#include "Bridges/SWLevelUp.h"
#include "Bridges/SWProfile.h"
#include "host/DesktopHost.h"
#include "host/HostSettings.h"
#include "host_fixture.h"

namespace {

// Plants known secrets in a settings file and the environment, plays one long desktop session,
// then searches everything the session left behind. The fixture remembers four environment
// variables before the test changes them and puts them back afterwards, while the base fixture
// captures log and trace from before the host starts. The test itself goes in a fixed order: write
// the file and the recording programs, set the variables, read the settings, install the host,
// drive the game's wrappers. The search comes last, once the started programs have ended and their
// results have been delivered in frames.
class SecretsTest : public hosttest::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        for (const char* name :
             {"XDG_CONFIG_HOME", "VARNOTH_TWITTER_CONSUMER_SECRET", "VARNOTH_OPEN", "VARNOTH_EMAIL"}) {
            // The value is copied because the pointer from getenv may stop being valid once setenv
            // runs. An unset variable is kept as nullopt, apart from one set to an empty string,
            // so that TearDown can unset it again.
            const char* value = std::getenv(name);
            saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        }
    }
    void TearDown() override {
        // The world goes while the host it was running on still exists; the base TearDown drops it
        // once more, after the host is gone.
        testsupport::DropWorld();
        desktop.reset();
        // The fixture does not own the secrets held by gamemetadata, so they are replaced with an
        // empty set and the next test does not start with them.
        gamemetadata::SetServiceSecrets({});
        for (const auto& [name, value] : saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        HostTest::TearDown();
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    std::unique_ptr<host::DesktopHost> desktop;
};

TEST_F(SecretsTest, NoSecretAppearsInAnyLogLineTraceLineOrProgramArgument) {
    const std::vector<std::string> secrets = {
        "QwErTyUiOpAsDfGhJkL",                         // custom secret, from the file
        "0f8e2b7a-4c1d-4e9a-b3f2-6a5d7c8e9f01",        // cloud game key, from the file
        "7d3c9a1e-2b4f-4a6c-8e0d-1f2a3b4c5d6e",        // cloud environment key, from the file
        "Zx9Cv8Bn7Mq6Lw5Ke4Jr3",                       // Twitter key, from the file
        "Hs7Ix4Wt2Ix5Vl9Qa3Ol1Jc8Sm6Zv1Ri6Kc4Si4Pf5",  // Twitter secret, from the environment
        "PoIuYtReWqLkJhGfDsA",                         // a malformed line's value
    };
    // The path must match XDG_CONFIG_HOME below, which names the config folder, with
    // varnoth/services.ini under it. The fifth line is malformed on purpose: its value begins with
    // "short" and carries secrets[5], so a warning that quoted the rejected value would be caught.
    const std::string file = dir.Write("config/varnoth/services.ini", "custom_secret = " + secrets[0] +
                                                                          "\n"
                                                                          "highway_game_key = " +
                                                                          secrets[1] +
                                                                          "\n"
                                                                          "highway_environment_key = " +
                                                                          secrets[2] +
                                                                          "\n"
                                                                          "twitter_consumer_key = " +
                                                                          secrets[3] +
                                                                          "\n"
                                                                          "twitter_consumer_secret = short" +
                                                                          secrets[5] + "\n");
    ::chmod(file.c_str(), 0644);  // also the warning about who can read it
    // Both scripts exit with 0, so the host sees its programs succeed. They have to exist before
    // the environment can name them, and the environment has to be set before the settings are
    // read.
    hosttest::RecordingProgram opener(dir, "opener");
    hosttest::RecordingProgram mailer(dir, "mailer");
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("VARNOTH_TWITTER_CONSUMER_SECRET", secrets[4].c_str(), 1);
    ::setenv("VARNOTH_OPEN", opener.Path().c_str(), 1);
    ::setenv("VARNOTH_EMAIL", mailer.Path().c_str(), 1);

    // Start-up as the desktop program does it, then everything the game asks for.
    host::HostSettings settings = host::ReadHostSettings();
    // A search for secrets that were never loaded would pass without proving a thing, so this
    // check and the two after Install stop the test early. This one also shows that the
    // environment supplies the value when the file's own line is malformed.
    ASSERT_EQ(settings.secrets.twitterConsumerSecret, secrets[4]) << "the secrets were read";
    desktop = std::make_unique<host::DesktopHost>(settings);
    desktop->Install();
    gamemetadata::initSkServices();
    gamemetadata::initSkAds();
    ASSERT_TRUE(desktop->Services().HasCommonParam("customSecret")) << "the secret reached the package";
    ASSERT_TRUE(desktop->Services().CloudConfigured());

    const std::string message =
        "I discovered an awesome game called Varnoth today. You can download it right now.";
    // Each of the next four calls starts the opener once, which gives the count of 4 checked
    // below.
    sk::SWProfile::shared()->postFacebook(message, gamemetadata::kStorePageLink,
                                          gamemetadata::kIconImageLink);
    sk::SWProfile::shared()->postTwitter(message, gamemetadata::kStorePageLink, true);
    sk::SWProfile::shared()->openAppRatingPage();
    sk::Helper::shared()->openUrl(gamemetadata::kMoreGamesLink);
    if (sk::Helper::shared()->canSendEmail())
        sk::Helper::shared()->presentEmailComposer({"", "Check out Varnoth!", message, {}});
    sk::Helper::shared()->showDialogBox("", "Do you want to get unlock points?", "Yes", "No",
                                        [](sk::Helper::DialogBoxButtons) {});
    // Answers the box just shown, so that the path of a pressed button adds its lines to the log
    // and trace as well.
    eng::Runtime::Inst().GetDialogs().Press(0);
    sk::SWLevelUp::shared()->onLevelStarted(0);
    sk::Ads::shared()->showRewardedVideo(sk::RewardedVideoAdColony);
    // 302 steps of 1/60 s are about 5.03 s of game time, which lets the running level and the
    // requested video go on for a while instead of ending in the same frame.
    Frames(302);
    sk::SWLevelUp::shared()->onLevelEnded(0, true);
    // The scripts write their records while they run, so the records are complete only after this
    // wait. The two frames that follow deliver the results, and the lines those cause are searched
    // too.
    desktop->Runner().WaitAll();
    Frames(2);
    ASSERT_EQ(opener.Runs().size(), 4u) << "two share pages, the rating page, more games";
    ASSERT_FALSE(trace.empty());

    std::vector<std::string> seen;
    for (const auto& line : log.Lines()) seen.push_back(line.text);
    // The mailer's runs are added without a check on their number, since the composer is opened
    // only if canSendEmail agrees.
    seen.insert(seen.end(), trace.begin(), trace.end());
    for (const auto& run : opener.Runs()) seen.insert(seen.end(), run.begin(), run.end());
    for (const auto& run : mailer.Runs()) seen.insert(seen.end(), run.begin(), run.end());
    for (const std::string& secret : secrets) {
        // The search is for a substring, so a secret inside a longer address or message is found
        // as well.
        for (const std::string& line : seen)
            EXPECT_EQ(line.find(secret), std::string::npos) << "a secret in: " << line;
    }
    // Shows that the malformed line really was reported, so its value had the chance to appear in
    // the log and did not.
    EXPECT_TRUE(log.Has(testsupport::Level::Warning, "services.ini line 5: twitter_consumer_secret must be"))
        << log.All();
}

}  // namespace
