// A clean engine for each test (engine_reset.h, before and after): the runtime, caches,
// trace and audio start empty, the design resolution equals a 960x640 frame, files
// resolve in tests/engine/data, the writable folder and the key-value store are the
// test's own, and every log line is captured. Frames advance by the fixed step of 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/engine_reset.h"
#include "../support/temp_dir.h"
#include "eng/audio.h"
#include "eng/files.h"
#include "eng/label.h"
#include "eng/log.h"
#include "eng/object.h"
#include "eng/render.h"
#include "eng/runtime.h"
#include "eng/store.h"
#include "eng/texture.h"
#include "eng/trace.h"

namespace enginetest {

constexpr float kStep = 1.0f / 60.0f;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetEngine();
        eng::log::SetSink([this](eng::log::Channel, eng::log::Priority, const std::string&,
                                 const std::string& text) { logLines.push_back(text); });
        eng::Files::Inst().SetWritablePath(writable_.path());
        eng::Store::Inst().Open(writable_ / "store.db");
        eng::Audio::Inst().Reset();
        savedPaths_ = eng::Files::Inst().SearchPaths();
        eng::Files::Inst().SetSearchPaths({std::string(VARNOTH_SOURCE_DIR) + "/tests/engine/data"});
        eng::Runtime& runtime = eng::Runtime::Inst();
        runtime.SetFrameSize({960, 640});
        runtime.SetDesignResolution({960, 640});
    }

    void TearDown() override {
        testsupport::ResetEngine();
        eng::Files::Inst().SetSearchPaths(savedPaths_);
        eng::log::SetSink(nullptr);
    }

    // Runs `count` frames of 1/60 s.
    static void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) eng::Runtime::Inst().RunFrame(kStep);
    }

    // A running scene to put nodes in; held by the runtime.
    static eng::Scene* RunScene() {
        eng::Scene* scene = eng::Scene::Create();
        eng::Runtime::Inst().RunWithScene(scene);
        return scene;
    }

    // Touches in world coordinates (bottom left, y up), id 0 unless given.
    static void Touch(eng::TouchPhase phase, eng::Vec2 world, int id = 0) {
        eng::Runtime& runtime = eng::Runtime::Inst();
        runtime.InjectTouch(phase, id, runtime.WorldToView(world));
    }
    static void Tap(eng::Vec2 world) {
        Touch(eng::TouchPhase::Began, world);
        Touch(eng::TouchPhase::Ended, world);
    }

    bool LogContains(const std::string& part) const {
        for (const auto& line : logLines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> logLines;

private:
    testsupport::TempDir writable_;
    std::vector<std::string> savedPaths_;
};

// Counts its own destruction, to see when the frame-end release lets go.
class CountedNode : public eng::Node {
public:
    explicit CountedNode(int* destroyed) : destroyed_(destroyed) {}
    ~CountedNode() override { ++*destroyed_; }

private:
    int* destroyed_;
};

}  // namespace enginetest
