// The game configuration's two start-up steps: what reaches the package and the host,
// in which order; the one line that names missing secrets (never a value); and the
// forms a secret must have.
#include "Bridges/GameMetadata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/log_capture.h"
#include "Bridges/HostSeam.h"
#include "Bridges/SWCore.h"
#include "Bridges/SWHighway.h"
#include "Bridges/SWLevelUp.h"
#include "Bridges/SWProfile.h"
#include "bridges_support.h"
#include "eng/runtime.h"
#include "eng/trace.h"
#include "fake_package.h"
#include "level_pack.h"
#include "world.h"

namespace {

using Lines = std::vector<std::string>;

// Values of the right forms, made up for the tests.
gamemetadata::ServiceSecrets KnownSecrets() {
    // The five values differ from each other, so one handed to the wrong service shows up in the
    // comparisons.
    gamemetadata::ServiceSecrets s;
    s.customSecret = "QwErTyUiOpAsDfGhJkL";
    s.highwayGameKey = "0f8e2b7a-4c1d-4e9a-b3f2-6a5d7c8e9f01";
    s.highwayEnvironmentKey = "7d3c9a1e-2b4f-4a6c-8e0d-1f2a3b4c5d6e";
    s.twitterConsumerKey = "Zx9Cv8Bn7Mq6Lw5Ke4Jr3";
    s.twitterConsumerSecret = "Hs7Ix4Wt2Ix5Vl9Qa3Ol1Jc8Sm6Zv1Ri6Kc4Si4Pf5";
    return s;
}

// Gives each test a fake services package that records its calls, a host with no methods
// registered yet, and a captured log. The package and the host are installed globally by pointer,
// so TearDown must take them out before these members are destroyed.
class GameMetadataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Whatever an earlier test left behind goes first, before the new package and host are put
        // in.
        testsupport::DropWorld();
        testsupport::UseShippedLevelPack();
        sk::ServicesPackage::Install(&package);
        sk::SetHost(&host);
        eng::Trace::SetSink([this](const std::string& line) { trace.push_back(line); });
    }
    void TearDown() override {
        // The world is dropped while the package and the host are still installed, in case its
        // teardown reaches them.
        testsupport::DropWorld();
        // The secrets are global too; emptying them keeps the next test from inheriting these.
        gamemetadata::SetServiceSecrets({});
        sk::SetHost(nullptr);
        sk::ServicesPackage::Install(nullptr);
    }
    // Keeps only the lines with the word the missing-secrets message carries, so unrelated log
    // output does not affect the comparisons.
    Lines UnconfiguredLines() const {
        Lines lines;
        for (const auto& line : log.Lines()) {
            if (line.text.find("unconfigured") != std::string::npos) lines.push_back(line.text);
        }
        return lines;
    }

    bridgestest::FakePackage package;
    sk::NativeHostSeam host;
    std::vector<std::string> trace;
    testsupport::LogCapture log;
};

TEST_F(GameMetadataTest, ServicesAreConfiguredInOrderWithTheSecretsAndTheTitle) {
    const auto s = KnownSecrets();
    gamemetadata::SetServiceSecrets(s);
    gamemetadata::initSkServices();
    Lines calls = package.Take();
    // The sum follows the groups expected below: three core calls, one for the cloud, two for the
    // profile, two for the levels, then twenty gates, 28 in all. It is an ASSERT because taking
    // the first eight from a shorter list would run past its end.
    ASSERT_EQ(calls.size(), 3u + 1u + 2u + 2u + 20u) << testing::PrintToString(calls);
    EXPECT_EQ(
        Lines(calls.begin(), calls.begin() + 8),
        Lines({"AddCoreHandler", "SetCommonParams(customSecret=" + s.customSecret + ")",
               "SetValue(referrer-key, Morvick - Varnoth [Android])",
               "StartCloud(" + s.highwayGameKey + ", " + s.highwayEnvironmentKey + ", {})",
               "AddProfileHandler",
               "InitProfile(twitter: consumerKey=" + s.twitterConsumerKey +
                   ", consumerSecret=" + s.twitterConsumerSecret + ")",
               "StartLevelStatistics(GlobalWorld, Score \"Score (name)\" higher, rewards 0)",
               "AddLevels(GlobalWorld, 20, Score \"Score (name)\" higher, LevelGate any time unlimited)"}));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The gates' arguments are left open.
    for (std::size_t i = 8; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].rfind("ForceOpenGate(", 0), 0u) << calls[i];
    EXPECT_TRUE(UnconfiguredLines().empty()) << log.All();
}

TEST_F(GameMetadataTest, MissingSecretsAreNamedInOneLineAndTheServicesStillStart) {
    using S = gamemetadata::ServiceSecrets;
    struct Case {
        const char* what;
        // Pointers to members let a row name the fields to clear, whatever values they hold.
        std::vector<std::string S::*> cleared;
        const char* line;  // empty: no line
    } cases[] = {
        {"none missing", {}, ""},
        {"all missing",
         {&S::customSecret, &S::highwayGameKey, &S::highwayEnvironmentKey, &S::twitterConsumerKey,
          &S::twitterConsumerSecret},
         "gamemetadata: games services run unconfigured; not set: custom_secret (VARNOTH_CUSTOM_SECRET), "
         "highway_game_key (VARNOTH_HIGHWAY_GAME_KEY), highway_environment_key "
         "(VARNOTH_HIGHWAY_ENVIRONMENT_KEY), "
         "twitter_consumer_key (VARNOTH_TWITTER_CONSUMER_KEY), twitter_consumer_secret "
         "(VARNOTH_TWITTER_CONSUMER_SECRET)"},
        {"the Twitter secret only",
         {&S::twitterConsumerSecret},
         "gamemetadata: games services run unconfigured; not set: twitter_consumer_secret "
         "(VARNOTH_TWITTER_CONSUMER_SECRET)"},
        {"the cloud keys",
         {&S::highwayGameKey, &S::highwayEnvironmentKey},
         "gamemetadata: games services run unconfigured; not set: highway_game_key "
         "(VARNOTH_HIGHWAY_GAME_KEY), "
         "highway_environment_key (VARNOTH_HIGHWAY_ENVIRONMENT_KEY)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases run within one fixture, so the wrappers, the log and the recorded calls of the
        // round before are dropped first; otherwise its lines and calls would count in this round
        // as well.
        bridgestest::ReleaseServiceWrappers();
        log.Clear();
        package.Take();
        S secrets = KnownSecrets();
        // Works on a fresh copy, so a field cleared for one case is set again in the next.
        for (auto field : c.cleared) secrets.*field = "";
        gamemetadata::SetServiceSecrets(secrets);
        gamemetadata::initSkServices();
        // Comparing the whole list checks the number of lines as well as the text: two missing
        // keys must share one line, in the order given.
        EXPECT_EQ(UnconfiguredLines(), *c.line ? Lines({c.line}) : Lines()) << log.All();
        // The same 28 as with every secret given: a missing secret changes what a call carries,
        // not whether it is made.
        EXPECT_EQ(package.Take().size(), 28u) << "every service is still set up";
        // What remains given is still handed on; nothing given appears in a line.
        for (const auto& line : log.Lines()) {
            for (const std::string& value :
                 {secrets.customSecret, secrets.highwayGameKey, secrets.highwayEnvironmentKey,
                  secrets.twitterConsumerKey, secrets.twitterConsumerSecret}) {
                // An empty string is found at position 0 of any line, so a cleared field would
                // fail the check without this test.
                if (!value.empty()) {
                    EXPECT_EQ(line.text.find(value), std::string::npos) << line.text;
                }
            }
        }
    }
}

TEST_F(GameMetadataTest, AdsAreConfiguredWithTheNetworksTwoIds) {
    std::vector<std::string> got;
    // The descriptor means two strings in and no result, which is why the handler reads two
    // arguments. It writes to a local by reference, so it must not be called after this test's
    // body ends.
    host.Register("com/morvickllc/skads/Ads", "sharedInitAdColony", "(Ljava/lang/String;Ljava/lang/String;)V",
                  [&](const std::vector<sk::HostArg>& args) {
                      got = {args[0].text, args[1].text};
                      return false;
                  });
    gamemetadata::initSkAds();
    // The order counts: the application's id comes first, then the zone's. Comparing with the
    // constants themselves lets the ids change without touching this test.
    EXPECT_EQ(got, Lines({gamemetadata::kAdColonyAppId, gamemetadata::kAdColonyZoneId}));
}

TEST_F(GameMetadataTest, SecretsMustHaveTheirServicesForms) {
    const auto& settings = gamemetadata::SecretSettings();
    // An ASSERT, because the lines below index up to 4.
    ASSERT_EQ(settings.size(), 5u);
    // The settings are picked by position, so reordering SecretSettings() would judge these values
    // by the wrong rules.
    const auto& custom = settings[0];
    const auto& gameKey = settings[1];
    const auto& key = settings[3];
    const auto& secret = settings[4];
    // Pairs a setting with a value and the expected verdict. Most bad values miss by one detail:
    // the misplaced dashes still make 36 characters with four dashes, and the short consumer
    // secret has 41 characters where the good one has 42.
    struct Case {
        const gamemetadata::SecretSetting* setting;
        std::string value;
        bool good;
    } cases[] = {
        {&custom, "QwErTyUiOpAsDfGhJkL", true},
        {&custom, "QwErTyUiOpAsDfGhJk", false},    // 18
        {&custom, "QwErTyUiOpAsDfGhJk1", false},   // a digit
        {&custom, "QwErTyUiOpAsDfGhJkLz", false},  // 20
        {&gameKey, "0f8e2b7a-4c1d-4e9a-b3f2-6a5d7c8e9f01", true},
        {&gameKey, "0F8E2B7A-4C1D-4E9A-B3F2-6A5D7C8E9F01", false},  // upper case
        {&gameKey, "0f8e2b7a4c1d-4e9a-b3f2-6a5d7c8e9f01-", false},  // dashes misplaced
        {&gameKey, "0f8e2b7a-4c1d-4e9a-b3f2-6a5d7c8e9f0g", false},  // not hexadecimal
        {&gameKey, "", false},
        {&key, "Zx9Cv8Bn7Mq6Lw5Ke4Jr3", true},
        {&key, "Zx9Cv8Bn7Mq6Lw5Ke4Jr-", false},
        {&secret, "Hs7Ix4Wt2Ix5Vl9Qa3Ol1Jc8Sm6Zv1Ri6Kc4Si4Pf5", true},
        {&secret, "Hs3Ul3Qe7Tp1Ck0Ad8Ag4Zp9Mh1Rn7Ng4El7Zl2Im", false},
    };
    for (const auto& c : cases) {
        // The message names the setting and the value, since the loop sets no trace to tell which
        // row failed.
        EXPECT_EQ(gamemetadata::HasSecretForm(*c.setting, c.value), c.good)
            << c.setting->key << " " << c.value;
    }
}

}  // namespace
