// A clean engine for the framework's scene tests: the world dropped before and after
// (world.h), so the runtime, caches and effect runner start empty, the design resolution equals a 960x640
// frame, a running scene is ready, images resolve in a temporary folder, and every log and trace line is
// captured. Frames advance by the fixed step of 1/60 s; each frame starts with the game's own per-frame
// handler (GlobalUpdater), which advances the effect runner.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../../../support/log_capture.h"
#include "../../../support/png_header.h"
#include "../../../support/temp_dir.h"
#include "../../../support/world.h"
#include "CommonClasses/Ferrox/Button.h"
#include "CommonClasses/Ferrox/EasingCurves.h"
#include "CommonClasses/Ferrox/GlobalUpdater.h"
#include "CommonClasses/Ferrox/effects/CEffectManager.h"
#include "eng/files.h"
#include "eng/label.h"
#include "eng/node.h"
#include "eng/object.h"
#include "eng/runtime.h"
#include "eng/texture.h"
#include "eng/trace.h"

namespace ferroxtest {

constexpr float kStep = 1.0f / 60.0f;

using testsupport::PngHeader;

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPaths_ = eng::Files::Inst().SearchPaths();
        eng::Files::Inst().SetSearchPaths({images_.path()});
        testsupport::DropWorld();
        eng::Runtime& runtime = eng::Runtime::Inst();
        runtime.SetFrameSize({960, 640});
        runtime.SetDesignResolution({960, 640});
        GlobalUpdater::Inst();  // the per-frame handler, as start-up brings it up
        eng::Trace::SetSink([this](const std::string& line) { trace.push_back(line); });
        scene = eng::Scene::Create();
        runtime.RunWithScene(scene);
    }

    void TearDown() override {
        testsupport::DropWorld();
        // Every button died with the scene: a survivor would leak into the next test.
        EXPECT_TRUE(ig_interface::Button::GetExistingButtons().empty());
        EXPECT_EQ(ig_interface::Button::GetActiveButton(), nullptr);
        eng::Files::Inst().SetSearchPaths(savedPaths_);
    }

    // An image file of the given size in the search path; returns its name.
    std::string Image(const std::string& name, uint32_t width, uint32_t height) {
        return WriteFile(name, PngHeader(width, height));
    }
    // Any file in the search path; returns its name.
    std::string WriteFile(const std::string& name, const std::string& content) {
        images_.Write(name, content);
        return name;
    }

    static void Frames(int count = 1) {
        for (int i = 0; i < count; ++i) eng::Runtime::Inst().RunFrame(kStep);
    }
    static uint64_t FrameNumber() { return eng::Runtime::Inst().FrameNumber(); }

    // Touches in world coordinates (bottom left, y up), delivered between frames, as a
    // back end delivers them at the start of the next frame.
    static void Touch(eng::TouchPhase phase, eng::Vec2 world, int id = 0) {
        eng::Runtime& runtime = eng::Runtime::Inst();
        runtime.InjectTouch(phase, id, runtime.WorldToView(world));
    }
    static void Down(eng::Vec2 world, int id = 0) { Touch(eng::TouchPhase::Began, world, id); }
    static void Move(eng::Vec2 world, int id = 0) { Touch(eng::TouchPhase::Moved, world, id); }
    static void Up(eng::Vec2 world, int id = 0) { Touch(eng::TouchPhase::Ended, world, id); }

    // Trace lines of one type, in order.
    std::vector<std::string> TraceOf(const std::string& type) const {
        std::vector<std::string> found;
        for (const std::string& line : trace) {
            if (line.find("\"type\":\"" + type + "\"") != std::string::npos) found.push_back(line);
        }
        return found;
    }

    testsupport::LogCapture log;
    std::vector<std::string> trace;
    eng::Scene* scene = nullptr;

private:
    testsupport::TempDir images_;
    std::vector<std::string> savedPaths_;
};

}  // namespace ferroxtest
