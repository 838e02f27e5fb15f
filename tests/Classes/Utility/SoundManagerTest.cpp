// The sound manager against the engine's audio with the headless recorder as its
// device: which files are requested, in which order, with which settings, and what
// the two switches hold back.
#include "Utility/SoundManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "../../support/log_capture.h"
#include "../../support/temp_dir.h"
#include "CommonClasses/CorePlatform/MathHelper.h"
#include "ZorbelGame/Progress/CurrentGameState.h"
#include "eng/audio.h"
#include "eng/files.h"
#include "eng/headless.h"
#include "eng/store.h"
#include "world.h"

namespace {

using Request = eng::RecordingAudio::Request;

// Every sound file the game names, so that lookups resolve to real paths in the
// test's asset folder.
const char* const kSoundFiles[] = {
    "music",
    "gem_select",
    "denied",
    "win",
    "gem_move/yellow",
    "gem_move/white",
    "gem_move/green_pink_cerulean/1",
    "gem_move/green_pink_cerulean/2",
    "gem_move/green_pink_cerulean/3",
    "gem_move/green_pink_cerulean/4",
    "gem_move/green_pink_cerulean/5",
    "gem_move/blue_orange/1",
    "gem_move/blue_orange/2",
    "gem_move/blue_orange/3",
};

// Uses the game's real sound manager, state, file lookup and store; only the audio device is
// replaced by the recorder. Each test begins with both switches on and an empty record.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The files need only exist for the lookup to find them; nothing here decodes them, so
        // four bytes are enough.
        for (const char* name : kSoundFiles) dir_.Write(std::string("assets/sound/") + name + ".ogg", "OggS");
        eng::Files::Inst().SetSearchPaths({dir_ / "assets"});
        eng::Files::Inst().SetWritablePath(dir_.path());
        testsupport::DropWorld();
        // A fatal failure in SetUp keeps the test body from running, so no test continues without
        // a store.
        ASSERT_TRUE(eng::Store::Inst().Open(dir_ / "store.db"));
        // The audio keeps working with a member of this fixture, which is still alive when
        // TearDown drops the world.
        eng::Audio::Inst().SetDevice(&device_);
        CurrentGameState::Inst()->SetIsSoundOn(true);
        CurrentGameState::Inst()->SetIsMusicOn(true);
        // Drops anything recorded while the switches were set, so that tests count only their own
        // requests.
        device_.Clear();
    }
    void TearDown() override {
        // Runs before the members are destroyed, so the temporary folder with the store's file
        // still exists at this point.
        testsupport::DropWorld();
        eng::Files::Inst().SetSearchPaths({});
    }

    // The path a sound name resolves to in this test's asset folder.
    std::string Asset(const std::string& name) const { return dir_ / ("assets/sound/" + name + ".ogg"); }

    // Fails unless the request is a one-shot effect at pitch 1, pan 0, gain 1.
    static void ExpectPlainEffect(const Request& r) {
        EXPECT_EQ(r.kind, "effect");
        EXPECT_FALSE(r.loop) << r.path;
        EXPECT_FLOAT_EQ(r.pitch, 1.0f) << r.path;
        EXPECT_FLOAT_EQ(r.pan, 0.0f) << r.path;
        EXPECT_FLOAT_EQ(r.gain, 1.0f) << r.path;
    }

    testsupport::TempDir dir_;
    eng::RecordingAudio device_;
};

TEST_F(SoundManagerTest, NamedSoundsAreRequestedInOrderAsOneShotEffects) {
    SoundManager* sound = SoundManager::Inst();
    sound->PlaySoundEffect("gem_select");
    sound->PlayButtonClick();
    sound->PlaySoundEffect("denied");
    sound->PlayBuySound();
    // Colours 4 and 7 have a single sound each, so the random choice cannot upset the fixed order
    // expected below.
    sound->PlayMoveBlock(4);
    sound->PlayMoveBlock(7);

    const std::vector<std::string> expected = {
        Asset("gem_select"),      Asset("gem_move/green_pink_cerulean/2"),
        Asset("denied"),          Asset("win"),
        Asset("gem_move/yellow"), Asset("gem_move/white"),
    };
    // Fatal, because the loop below indexes the requests by the expected size.
    ASSERT_EQ(device_.Requests().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(device_.Requests()[i].path, expected[i]) << "request " << i;
        ExpectPlainEffect(device_.Requests()[i]);
    }
}

TEST_F(SoundManagerTest, EachColourRequestsOnlyItsOwnVariantsAndReachesEveryOne) {
    struct Case {
        int colour;
        std::set<std::string> variants;
    };
    const std::set<std::string> greenPinkCerulean = {
        "gem_move/green_pink_cerulean/1", "gem_move/green_pink_cerulean/2", "gem_move/green_pink_cerulean/3",
        "gem_move/green_pink_cerulean/4", "gem_move/green_pink_cerulean/5"};
    const std::set<std::string> blueOrange = {"gem_move/blue_orange/1", "gem_move/blue_orange/2",
                                              "gem_move/blue_orange/3"};
    const Case cases[] = {
        {1, greenPinkCerulean}, {2, greenPinkCerulean}, {3, blueOrange},         {4, {"gem_move/yellow"}},
        {5, blueOrange},        {6, greenPinkCerulean}, {7, {"gem_move/white"}},
    };

    // The generator seeds itself on first use; seeding it again afterwards makes the
    // draws below the same in every run.
    Math::RandomRange(1, 2);
    // Seeded once for all colours, so a new case or another number of calls can shift the draws of
    // the cases after it.
    srand48(7);
    // Far more than needed: with five equally likely variants, the chance that a given one is
    // missed 300 times is 0.8 to the power of 300, about 1e-29.
    const int calls = 300;
    for (const Case& c : cases) {
        // Starts the record afresh for each colour, so its size must equal the number of calls:
        // exactly one request per move.
        device_.Clear();
        std::set<std::string> allowed, seen;
        for (const std::string& name : c.variants) allowed.insert(Asset(name));
        for (int i = 0; i < calls; ++i) SoundManager::Inst()->PlayMoveBlock(c.colour);

        ASSERT_EQ(device_.Requests().size(), static_cast<size_t>(calls)) << "colour " << c.colour;
        for (const Request& r : device_.Requests()) {
            EXPECT_EQ(allowed.count(r.path), 1u) << "colour " << c.colour << " requested " << r.path;
            ExpectPlainEffect(r);
            seen.insert(r.path);
        }
        // The check inside the loop rules out foreign sounds; this one rules out variants that are
        // never chosen, such as the last one after an off-by-one in the range.
        EXPECT_EQ(seen, allowed) << "colour " << c.colour << " did not reach every variant";
    }
}

TEST_F(SoundManagerTest, ColourWithoutASoundAssertsAndRequestsTheEmptyName) {
    // The neighbours of the valid range 1 to 7 on both sides, a negative number and one far
    // outside.
    for (int colour : {0, 8, -1, 100}) {
        // A new capture for each colour, so that the count of assertion lines below belongs to one
        // call.
        testsupport::LogCapture log;
        device_.Clear();
        SoundManager::Inst()->PlayMoveBlock(colour);

        // The expected texts, here and in the device line below, contain the assertion's position
        // in its source file, so moving it there means updating both.
        EXPECT_TRUE(log.HasConsole("Assertion failed: SoundManager, function GetMoveBlockName, line 71"))
            << "colour " << colour << "\n"
            << log.All();
        int assertLines = 0;
        for (const auto& line : log.Lines()) {
            // The same assertion is reported a second time on the device channel. The text ends
            // after the dash because the assertion carries no message.
            if (line.channel == eng::log::Channel::Device && line.priority == eng::log::Priority::Error &&
                line.tag == "JNI_DEBUGGING" && line.text == "SoundManager:71 - ")
                ++assertLines;
        }
        EXPECT_EQ(assertLines, 1) << "colour " << colour << "\n" << log.All();
        // The assertion does not stop the call: it goes on with an empty variant name, and one
        // request is still made.
        ASSERT_EQ(device_.Requests().size(), 1u) << "colour " << colour;
        // Names no asset, so the lookup hands the relative name back.
        EXPECT_EQ(device_.Requests()[0].path, "sound/gem_move/.ogg");
    }
}

TEST_F(SoundManagerTest, ColoursWithASoundLogNothing) {
    // The counterpart of the test above: for the valid colours neither the assertion nor anything
    // else may write a line.
    testsupport::LogCapture log;
    for (int colour = 1; colour <= 7; ++colour) SoundManager::Inst()->PlayMoveBlock(colour);
    EXPECT_TRUE(log.Lines().empty()) << log.All();
}

TEST_F(SoundManagerTest, SoundOffRequestsNoEffectAtAll) {
    CurrentGameState::Inst()->SetIsSoundOn(false);
    device_.Clear();
    SoundManager* sound = SoundManager::Inst();
    sound->PlaySoundEffect("gem_select");
    sound->PlayButtonClick();
    sound->PlayBuySound();
    // Goes through all the colours because the sound's name is chosen by colour, and none of the
    // choices may get past the switch.
    for (int colour = 1; colour <= 7; ++colour) sound->PlayMoveBlock(colour);
    // The streamed message is evaluated only on failure, so front() is never called on the empty
    // list.
    EXPECT_TRUE(device_.Requests().empty()) << device_.Requests().front().path;

    // The music has its own switch.
    sound->PlayBgMusic();
    ASSERT_EQ(device_.Requests().size(), 1u);
    EXPECT_EQ(device_.Requests()[0].kind, "music");

    // The same manager obeys at once, so the switch is consulted at each call and not remembered
    // from an earlier one.
    CurrentGameState::Inst()->SetIsSoundOn(true);
    device_.Clear();
    sound->PlayBuySound();
    ASSERT_EQ(device_.Requests().size(), 1u);
    EXPECT_EQ(device_.Requests()[0].path, Asset("win"));
}

TEST_F(SoundManagerTest, MusicPlaysLoopingOnlyWhileOnAndAlwaysStops) {
    SoundManager* sound = SoundManager::Inst();
    sound->PlayBgMusic();
    ASSERT_EQ(device_.Requests().size(), 1u);
    EXPECT_EQ(device_.Requests()[0].kind, "music");
    EXPECT_EQ(device_.Requests()[0].path, Asset("music"));
    EXPECT_TRUE(device_.Requests()[0].loop);
    EXPECT_TRUE(eng::Audio::Inst().MusicPlaying());

    CurrentGameState::Inst()->SetIsMusicOn(false);
    // Leaves out whatever turning the switch recorded, so the next check sees only the refused
    // start.
    device_.Clear();
    sound->PlayBgMusic();
    EXPECT_TRUE(device_.Requests().empty()) << device_.Requests().front().kind;

    // Stopping ignores the switch: it is off here, and the stop still reaches the device.
    sound->StopBgMusic();
    ASSERT_EQ(device_.Requests().size(), 1u);
    EXPECT_EQ(device_.Requests()[0].kind, "stop_music");
    EXPECT_TRUE(device_.Requests()[0].loop) << "the recorder keeps the release flag in `loop`";
    EXPECT_FALSE(eng::Audio::Inst().MusicPlaying());
    EXPECT_TRUE(eng::Audio::Inst().MusicPath().empty()) << "the music's data is released";

    // Effects have their own switch.
    device_.Clear();
    sound->PlayBuySound();
    ASSERT_EQ(device_.Requests().size(), 1u);
    EXPECT_EQ(device_.Requests()[0].kind, "effect");
}

// --- Math::RandomRange, the move sounds' source of variety

TEST(RandomRangeTest, EqualBoundsAndAnEmptyRangeGiveTheLowBound) {
    // The last case has its bounds reversed. Its span would be 2 + 1 - 9 = -6, and a bare
    // remainder by -6 is 0 to 5, which would give 9 to 14 and not always 9.
    const struct { int lo, hi; } cases[] = {{3, 3}, {-5, -5}, {0, 0}, {9, 2}};
    for (const auto& c : cases) {
        for (int i = 0; i < 20; ++i) EXPECT_EQ(Math::RandomRange(c.lo, c.hi), c.lo) << c.lo << ".." << c.hi;
    }
}

TEST(RandomRangeTest, FollowsTheGeneratorWithoutSeedingItAgain) {
    Math::RandomRange(0, 1);  // the first call seeds; from here on only the test does
    const struct { int lo, hi; } cases[] = {{1, 5}, {1, 3}, {-4, 4}, {10, 11}};
    for (const auto& c : cases) {
        // The same seed before both loops makes the generator repeat its sequence, so the second
        // loop can work out what the first should have drawn.
        srand48(12345);
        std::vector<int> drawn;
        for (int i = 0; i < 50; ++i) drawn.push_back(Math::RandomRange(c.lo, c.hi));
        srand48(12345);
        for (int i = 0; i < 50; ++i) {
            // For -4 to 4 the span is 9, and a remainder of 0 to 8 gives -4 to 4 with both ends
            // included. The comparison also requires exactly one draw per call: an extra one would
            // shift all later values.
            int expected = c.lo + static_cast<int>(lrand48() % (c.hi + 1 - c.lo));
            ASSERT_EQ(drawn[i], expected) << c.lo << ".." << c.hi << " draw " << i;
        }
    }
}

TEST(RandomRangeTest, RangesWiderThanAnIntSpanDoNotOverflow) {
    // hi + 1 - lo does not fit in an int here; worked in 32 bits it would wrap to 0.
    const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // From the lowest int the span is 2^32, from -1 it is 2^31 + 1; both exceed the largest int.
    const int los[] = {lo, -1};
    Math::RandomRange(0, 1);  // the first call seeds; from here on only the test does
    for (int low : los) {
        srand48(99);
        std::vector<int> drawn;
        for (int i = 0; i < 50; ++i) drawn.push_back(Math::RandomRange(low, hi));
        srand48(99);
        for (int i = 0; i < 50; ++i) {
            // Widened before the subtraction, since widening the result would come too late.
            // lrand48 stays below 2^31, so for the lowest bound the remainder changes nothing and
            // the values lie between the lowest int and -1.
            long long span = static_cast<long long>(hi) - low + 1;
            ASSERT_EQ(drawn[i], static_cast<int>(low + lrand48() % span)) << low << " draw " << i;
        }
    }
}

}  // namespace
