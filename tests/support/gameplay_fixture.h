// A clean engine for the puzzle-core tests (the world dropped before and after, world.h):
// the game's images (WriteGameImages) in a fresh folder that is the asset root, the game's virtual window,
// the runtime's design and frame size all 1136 x 640, the progress store and the writable folder in the same
// temporary folder, audio requests and trace lines recorded, every log line
// captured. Time, where a test needs frames, is the fixed step of 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asset_root.h"
#include "eng/audio.h"
#include "eng/files.h"
#include "eng/headless.h"
#include "eng/runtime.h"
#include "eng/store.h"
#include "eng/trace.h"
#include "game_images.h"
#include "log_capture.h"
#include "temp_dir.h"
#include "world.h"

#include "CommonClasses/CorePlatform/InputHelper.h"
#include "ZorbelGame/Progress/CurrentGameState.h"

namespace gameplaytest {

constexpr float kStep = 1.0f / 60.0f;
constexpr float kWindowWidth = 1136.0f;
constexpr float kWindowHeight = 640.0f;

class GameplayTest : public ::testing::Test {
protected:
    GameplayTest() : assets_((testsupport::WriteGameImages(dir), dir.path()), {"assets"}) {}

    void SetUp() override {
        testsupport::DropWorld();
        eng::Files::MakeDirs(dir / "data");
        eng::Files::Inst().SetWritablePath(dir / "data");
        eng::Store::Inst().Open(dir / "data/store.db");
        eng::Runtime& runtime = eng::Runtime::Inst();
        runtime.SetFrameSize({kWindowWidth, kWindowHeight});
        runtime.SetDesignResolution({kWindowWidth, kWindowHeight});
        InputHelper::SetUnscaledWindowSize({kWindowWidth, kWindowHeight});
        eng::Audio::Inst().SetDevice(&audio);
        CurrentGameState::Inst()->SetIsSoundOn(true);
        audio.Clear();
        eng::Trace::SetSink([this](const std::string& line) { trace.push_back(line); });
    }

    void TearDown() override { testsupport::DropWorld(); }

    // The paths of the sound effects requested so far, in order.
    std::vector<std::string> Effects() const {
        std::vector<std::string> paths;
        for (const auto& request : audio.Requests())
            if (request.kind == "effect") paths.push_back(request.path);
        return paths;
    }

    // Trace lines of one type.
    std::vector<std::string> TraceOf(const std::string& type) const {
        std::vector<std::string> lines;
        for (const auto& line : trace)
            if (line.find("\"type\":\"" + type + "\"") != std::string::npos) lines.push_back(line);
        return lines;
    }

    static void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) eng::Runtime::Inst().RunFrame(kStep);
    }

    testsupport::TempDir dir;
    testsupport::LogCapture log;
    eng::RecordingAudio audio;
    std::vector<std::string> trace;

private:
    testsupport::ScopedAssetRoot assets_;
};

}  // namespace gameplaytest
