// The settings object: the music and sound switches as the audio's volumes, kept
// across a restart of the store and the audio, and the settings state file.
#include "ZorbelGame/Progress/CurrentGameState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../../support/log_capture.h"
#include "../../../support/temp_dir.h"
#include "CommonClasses/CorePlatform/FileHelper.h"
#include "progress_fixture.h"

namespace {

using progresstest::ProgressTest;
using testsupport::Level;
using testsupport::LogCapture;

// Checks that the settings object keeps no switch of its own: on and off are read from the audio's
// volumes, which the store carries over a restart. The tests flip switches or set volumes, call
// Restart and then Init, and compare both sides. The state file is a separate path, a Lua script
// run after the include script, whose faults are logged and leave the switches alone. Questions
// about levels are passed on to LevelProgress. The accessor below reaches the one shared instance.
CurrentGameState& Settings() {
    return *CurrentGameState::Inst();
}

class SettingsTest : public ProgressTest {
protected:
    std::string StateFile() const { return dir_ / "orlivane_state.lua"; }
};

TEST_F(SettingsTest, FirstStartHasBothSwitchesOnAndCreatesNoFile) {
    LogCapture log;
    Settings().Init();
    EXPECT_TRUE(Settings().IsMusicOn());
    EXPECT_TRUE(Settings().IsSoundOn());
    EXPECT_FALSE(std::filesystem::exists(StateFile()));
    EXPECT_TRUE(log.Lines().empty()) << "a missing state file is normal\n" << log.All();
    EXPECT_EQ(CurrentGameState::GetStateFilePath(), StateFile());
}

TEST_F(SettingsTest, EachSwitchSetsItsOwnVolumeToZeroOrOne) {
    // One row per switch, held as member pointers, so both run through the same steps. otherVolume
    // points at the opposite channel, which catches a setter wired to the wrong one.
    struct Channel {
        const char* name;
        void (CurrentGameState::*set)(bool);
        bool (CurrentGameState::*get)() const;
        float (eng::Audio::*volume)();
        void (eng::Audio::*setVolume)(float);
        float (eng::Audio::*otherVolume)();
        const char* deviceRequest;
    };
    const Channel channels[] = {
        {"music", &CurrentGameState::SetIsMusicOn, &CurrentGameState::IsMusicOn, &eng::Audio::MusicVolume,
         &eng::Audio::SetMusicVolume, &eng::Audio::EffectsVolume, "music_volume"},
        {"sound", &CurrentGameState::SetIsSoundOn, &CurrentGameState::IsSoundOn, &eng::Audio::EffectsVolume,
         &eng::Audio::SetEffectsVolume, &eng::Audio::MusicVolume, "effects_volume"},
    };
    eng::Audio& audio = eng::Audio::Inst();
    for (const Channel& c : channels) {
        SCOPED_TRACE(c.name);
        (audio.*c.setVolume)(0.4f);  // an earlier volume is not what "on" brings back
        // Drops the request made by the 0.4 volume above, so that the two requests counted below
        // are those of the switch going off and on.
        audio_.Clear();

        (Settings().*c.set)(false);
        EXPECT_FALSE((Settings().*c.get)());
        EXPECT_EQ((audio.*c.volume)(), 0.0f);
        // This holds in the second pass too, because the first pass ends with the music switched
        // back on at 1.0.
        EXPECT_EQ((audio.*c.otherVolume)(), 1.0f) << "the other channel is left alone";

        (Settings().*c.set)(true);
        EXPECT_TRUE((Settings().*c.get)());
        EXPECT_EQ((audio.*c.volume)(), 1.0f);

        ASSERT_EQ(audio_.Requests().size(), 2u);
        EXPECT_EQ(audio_.Requests()[0].kind, c.deviceRequest);
        EXPECT_EQ(audio_.Requests()[0].volume, 0.0f);
        EXPECT_EQ(audio_.Requests()[1].volume, 1.0f);
        EXPECT_FALSE(audio.MusicPlaying()) << "a switch starts nothing";
    }
}

TEST_F(SettingsTest, TheSwitchesFollowTheVolumesAcrossARestart) {
    // All four pairs are run, so a store that mixed up or shared the two values would fail on one
    // of the unequal pairs.
    const struct {
        bool music, sound;
    } cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("music ") + (c.music ? "on" : "off") + ", sound " +
                     (c.sound ? "on" : "off"));
        Settings().SetIsMusicOn(c.music);
        Settings().SetIsSoundOn(c.sound);

        // A new run: the store reopened, the audio made anew, the settings read again.
        Restart();
        Settings().Init();
        EXPECT_EQ(Settings().IsMusicOn(), c.music);
        EXPECT_EQ(Settings().IsSoundOn(), c.sound);
        EXPECT_EQ(eng::Audio::Inst().MusicVolume(), c.music ? 1.0f : 0.0f);
        EXPECT_EQ(eng::Audio::Inst().EffectsVolume(), c.sound ? 1.0f : 0.0f);
    }
}

TEST_F(SettingsTest, AnyVolumeAboveZeroReadsAsOn) {
    // 0.25 is neither of the values a switch writes, so this tells "above zero" apart from "equal
    // to one".
    eng::Audio::Inst().SetMusicVolume(0.25f);
    eng::Audio::Inst().SetEffectsVolume(0.0f);
    Restart();
    Settings().Init();
    EXPECT_TRUE(Settings().IsMusicOn());
    EXPECT_FALSE(Settings().IsSoundOn());
}

TEST_F(SettingsTest, FlushWritesAnEmptyStateFileThatTheNextLoadReportsAsEmpty) {
    Settings().SetIsMusicOn(false);
    {
        // Lives only in this block, so the messages of the load further down are captured
        // separately from those of the save.
        LogCapture log;
        Settings().Flush();
        EXPECT_TRUE(log.Has(Level::Info, "'" + StateFile() + "' saved ")) << log.All();
    }
    ASSERT_TRUE(std::filesystem::exists(StateFile()));
    EXPECT_EQ(testsupport::TempDir::Read(StateFile()), "");

    // Puts the include script in place, because a load without it logs an error of its own.
    dir_.Write("assets/lua/include.lua", "Shared = 1\n");
    LogCapture log;
    Settings().LoadFromPersistent();
    EXPECT_TRUE(log.Has(Level::Error, "'" + StateFile() + "' is empty")) << log.All();
    EXPECT_FALSE(Settings().IsMusicOn()) << "the switches come from the volumes, not the file";
    EXPECT_TRUE(Settings().IsSoundOn());
}

TEST_F(SettingsTest, AStateFileIsReadAfterTheIncludeScript) {
    // The state file uses a value that only the include script defines: it runs
    // cleanly only when the include script has run first, in the same state.
    dir_.Write("orlivane_state.lua", "Volume = Base + 1\n");
    struct Case {
        const char* include;  // null: no include script in the assets
        bool clean;
    };
    // The first case defines Base and the next two expect it to be missing, so the order also
    // shows that globals of one load do not reach the next. With Base = 2 the file computes Volume
    // = 3.
    const Case cases[] = {{"Base = 2\n", true}, {nullptr, false}, {"Other = 2\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.include ? c.include : "no include script");
        // Takes away the script of the case before. On the first pass there is nothing to remove,
        // which std::filesystem::remove reports by returning false and not by throwing.
        std::filesystem::remove(dir_ / "assets/lua/include.lua");
        if (c.include) dir_.Write("assets/lua/include.lua", c.include);
        LogCapture log;
        Settings().LoadFromPersistent();
        // Without Base the addition works on nil, and Lua's message for that speaks of arithmetic.
        // Finding that word shows the state file did run and failed at this very line.
        EXPECT_EQ(log.Has(Level::Info, "arithmetic"), !c.clean) << log.All();
        if (c.clean) {
            EXPECT_TRUE(log.Lines().empty()) << log.All();
        }
        if (!c.include) {
            EXPECT_TRUE(log.Has(Level::Error, "Can't find 'lua/include.lua'")) << log.All();
        }
        EXPECT_TRUE(Settings().IsMusicOn());
        EXPECT_TRUE(Settings().IsSoundOn());
    }
    EXPECT_EQ(testsupport::TempDir::Read(StateFile()), "Volume = Base + 1\n") << "reading never writes";
}

TEST_F(SettingsTest, ABrokenStateFileIsReportedAndChangesNothing) {
    dir_.Write("assets/lua/include.lua", "Base = 2\n");
    Settings().SetIsSoundOn(false);
    // The last script loops for ever, so this test ends only if the load cuts a running script
    // short.
    const char* const broken[] = {
        "Volume = = 3\n",                           // does not parse
        "error('stop')\n",                          // fails while running
        "\x1bLua\x51\x00\x01\x04\x08\x04\x08\x00",  // a precompiled chunk
        "while true do end\n",                      // never ends
    };
    for (const char* content : broken) {
        SCOPED_TRACE(content);
        // The chunk holds zero bytes, so its 12 bytes are counted by hand; measuring it as a C
        // string would stop after the first five.
        std::string text(content, content[0] == '\x1b' ? 12 : std::char_traits<char>::length(content));
        dir_.Write("orlivane_state.lua", text);
        LogCapture log;
        Settings().LoadFromPersistent();
        EXPECT_FALSE(log.Lines().empty()) << "a broken file is reported";
        // Sound was switched off before the loop and music was not. The unequal pair shows that a
        // failed load neither resets the switches to on nor turns them off.
        EXPECT_TRUE(Settings().IsMusicOn());
        EXPECT_FALSE(Settings().IsSoundOn());
        EXPECT_EQ(testsupport::TempDir::Read(StateFile()), text) << "the file is left as it was";
    }
}

TEST_F(SettingsTest, AFailedWriteIsReportedAndLeavesNoFile) {
    FileHelper::SetWritablePath(dir_ / "missing-folder/");
    LogCapture log;
    Settings().Flush();
    EXPECT_TRUE(
        log.Has(Level::Error, "Error saved at '" + (dir_ / "missing-folder/orlivane_state.lua") + "'"))
        << log.All();
    // The save must not create the folder it lacks; otherwise a mistyped path would look like a
    // success.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing-folder"));
    FileHelper::SetWritablePath("");
}

TEST_F(SettingsTest, LevelQuestionsAreTheProgressKeepersAnswers) {
    // Zero points and unlocked index 2: levels 0 to 2 are open and 3 is the first locked one.
    Seed(0, 2);
    // Includes indices below and past the levels. The loop asks only that both objects agree; the
    // two lines after it pin the actual answers at the border.
    for (int level : {-1, 0, 2, 3, 19, 20, 50}) {
        EXPECT_EQ(Settings().IsLevelLocked(level), LevelProgress::Inst()->IsLevelLocked(level)) << level;
    }
    EXPECT_FALSE(Settings().IsLevelLocked(2));
    EXPECT_TRUE(Settings().IsLevelLocked(3));

    EXPECT_TRUE(Settings().CompleteLevel(1));  // a replay
    EXPECT_EQ(LevelProgress::Inst()->GetUnlockedLevelIndex(), 2);
    // Level 2 is the highest open one, so unlike the replay above this win moves the index from 2
    // to 3.
    EXPECT_TRUE(Settings().CompleteLevel(2));
    EXPECT_EQ(LevelProgress::Inst()->GetUnlockedLevelIndex(), 3);
    EXPECT_FALSE(Settings().IsLevelLocked(3));
}

}  // namespace
