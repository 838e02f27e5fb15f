// A fresh progress store, writable folder and audio for each test: the world dropped
// (world.h), the engine's store opened on a file in a temporary folder, the game's
// services brought up on it as start-up does (LevelProgress reads it; the icon sheet is
// a bare header, which is all the headless engine reads), the headless recorder as the
// audio device, and the trace lines and Event_UnlockPointsChanged
// notifications collected. Restart() does what a new run of the game does: closes
// the store, opens it again and re-reads everything from it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../support/level_pack.h"
#include "../../../support/png_header.h"
#include "../../../support/temp_dir.h"
#include "../../../support/world.h"
#include "CommonClasses/CorePlatform/FileHelper.h"
#include "CommonClasses/Ferrox/EventLocator.h"
#include "CommonClasses/Ferrox/Events.h"
#include "ZorbelGame/Progress/CurrentGameState.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "eng/audio.h"
#include "eng/files.h"
#include "eng/headless.h"
#include "eng/store.h"
#include "eng/trace.h"

namespace progresstest {

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::DropWorld();
        eng::Files::Inst().SetWritablePath(dir_.path());
        eng::Files::Inst().SetSearchPaths({dir_ / "assets"});
        FileHelper::SetWritablePath("");
        ASSERT_TRUE(eng::Store::Inst().Open(StorePath()));
        eng::Audio::Inst().SetDevice(&audio_);
        audio_.Clear();
        dir_.Write("assets/textures/gui/icons128.png", testsupport::PngHeader(768, 512));
        dir_.Write("assets/levels/pack.txt", testsupport::ShippedLevelPack());
        SceneManager::StartServices();
        EventLocator::Inst()->RegisterCallback<Event_UnlockPointsChanged>(this,
                                                                          &ProgressTest::OnPointsChanged);
        eng::Trace::SetSink([this](const std::string& line) { trace_.push_back(line); });
    }
    void TearDown() override {
        testsupport::DropWorld();
        FileHelper::SetWritablePath("");
        eng::Files::Inst().SetSearchPaths({});
    }

    std::string StorePath() const { return dir_ / "store.db"; }

    // A new run of the game on the same files.
    void Restart() {
        eng::Store::Inst().Close();
        ASSERT_TRUE(eng::Store::Inst().Open(StorePath()));
        eng::Audio::Inst().Reset();
        LevelProgress::Inst()->Reload();
        CurrentGameState::Inst()->LoadFromPersistent();
    }

    // Writes raw values under the progress keys, as an older run or an editor would,
    // and reads them back the way the game does at start-up.
    void Seed(int points, int index, int score = 0) {
        eng::Store& store = eng::Store::Inst();
        store.SetInt(LevelProgress::kUnlockPointsKey, points);
        store.SetInt(LevelProgress::kUnlockedLevelIndexKey, index);
        store.SetInt(LevelProgress::kTotalScoreKey, score);
        ASSERT_TRUE(store.Flush());
        Restart();
        ClearRecords();
    }

    void ClearRecords() {
        events_ = 0;
        trace_.clear();
        audio_.Clear();
    }

    // The trace lines of one type.
    std::vector<std::string> TraceOf(const std::string& type) const {
        std::vector<std::string> lines;
        for (const std::string& line : trace_) {
            if (line.find("\"type\":\"" + type + "\"") != std::string::npos) lines.push_back(line);
        }
        return lines;
    }

    // The "progress" line's fields as the trace writes them for these values.
    static std::string ProgressFields(int points, int index, int score) {
        return "\"type\":\"progress\",\"unlock_points\":" + std::to_string(points) +
               ",\"unlocked_level_index\":" + std::to_string(index) +
               ",\"total_score\":" + std::to_string(score) + "}";
    }

    void OnPointsChanged() { ++events_; }

    testsupport::TempDir dir_;
    eng::RecordingAudio audio_;
    int events_ = 0;
    std::vector<std::string> trace_;
};

}  // namespace progresstest
