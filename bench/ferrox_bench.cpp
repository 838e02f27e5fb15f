// The buttons' per-frame and per-touch costs, each against a baseline measured in the
// same run. Compare the medians of one run:
//   ferrox_bench --benchmark_repetitions=15 --benchmark_report_aggregates_only=true
//
// 1. The effect runner advancing N button scale effects (looping, so the work stays the
//    same every update) against a bare loop that puts the same press-curve scale on N
//    nodes: the ratio is what the runner's bookkeeping costs.
// 2. A tap (down and up) on a screen of N buttons that hits none of them, against the
//    same tap with N listeners that do nothing: the ratio is the buttons' own touch
//    handling (world-to-parent conversion and hit test).
// 3. A tap that grabs and clicks a button (two scale animations started, one finished
//    early) against the missing tap of 2.
#include <benchmark/benchmark.h>

#include <vector>

#include "CommonClasses/Ferrox/Button.h"
#include "CommonClasses/Ferrox/effects/CEffectManager.h"
#include "CommonClasses/Ferrox/effects/NodeEffectButtonScale.h"
#include "eng/files.h"
#include "eng/runtime.h"
#include "eng/texture.h"
#include "png_header.h"
#include "temp_dir.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

void BM_BareScaleLoop(benchmark::State& state) {
    std::vector<eng::Node> nodes(static_cast<std::size_t>(state.range(0)));
    float remaining = 0.25f;
    for (auto _ : state) {
        remaining -= kStep;
        if (remaining < 0.0f) remaining = 0.25f;
        float u = 1.0f - remaining / 0.25f;
        for (eng::Node& node : nodes) {
            float value = 0.8f + (0.76f - 0.8f) * NodeEffectButtonScale::PressCurve(u);
            node.SetScale(value, value);
        }
        benchmark::DoNotOptimize(nodes.data());
    }
}
BENCHMARK(BM_BareScaleLoop)->Arg(20)->Arg(200);

void BM_EffectRunnerUpdate(benchmark::State& state) {
    std::vector<eng::Node> nodes(static_cast<std::size_t>(state.range(0)));
    CEffectManager runner;
    for (eng::Node& node : nodes) {
        node.SetScale(0.8f);
        auto* effect = new NodeEffectButtonScale(&node, 0.76f, 0.76f, 0.25f);
        effect->SetLoopCount(IGameEffect::kLoopForever);
        runner.addGameEffect(&node, effect);
    }
    for (auto _ : state) runner.update(kStep);
    runner.clearAllEffects(false);
}
BENCHMARK(BM_EffectRunnerUpdate)->Arg(20)->Arg(200);

// A running scene with N nodes in a row, each a button or a node with an empty listener.
class Screen {
public:
    Screen(int count, bool buttons) {
        eng::Files::Inst().SetSearchPaths({images_.path()});
        images_.Write("b.png", testsupport::PngHeader(100, 40));
        eng::Runtime& runtime = eng::Runtime::Inst();
        runtime.Reset();
        runtime.SetFrameSize({960, 640});
        runtime.SetDesignResolution({960, 640});
        scene_ = eng::Scene::Create();
        runtime.RunWithScene(scene_);
        for (int i = 0; i < count; ++i) {
            eng::Node* node = nullptr;
            if (buttons) {
                node = ig_interface::Button::MakeButtonWithTextures("b.png", "", nullptr, "");
            } else {
                node = eng::Node::Create();
                auto* listener = eng::TouchListener::Create();
                listener->began = [](const eng::TouchList&) {};
                listener->ended = [](const eng::TouchList&) {};
                runtime.Touches().Add(listener, node);
            }
            scene_->AddChild(node);
            node->SetPosition(
                eng::Vec2(60.0f + 40.0f * static_cast<float>(i % 20), 100.0f + 60.0f * (i / 20)));
            nodes_.push_back(node);
        }
        eng::Object::ReleasePending();
    }
    ~Screen() {
        eng::Runtime::Inst().Reset();
        eng::Object::ReleasePending();
        CEffectManager::Inst()->clearAllEffects(false);
        eng::Textures::Inst().Clear();
    }
    eng::Node* At(int i) const { return nodes_[static_cast<std::size_t>(i)]; }

private:
    testsupport::TempDir images_;
    eng::Scene* scene_ = nullptr;
    std::vector<eng::Node*> nodes_;
};

void Tap(eng::Vec2 world) {
    eng::Runtime& runtime = eng::Runtime::Inst();
    runtime.InjectTouch(eng::TouchPhase::Began, 0, runtime.WorldToView(world));
    runtime.InjectTouch(eng::TouchPhase::Ended, 0, runtime.WorldToView(world));
}

void BM_TapMissingEmptyListeners(benchmark::State& state) {
    Screen screen(static_cast<int>(state.range(0)), false);
    for (auto _ : state) Tap(eng::Vec2(900, 600));
}
BENCHMARK(BM_TapMissingEmptyListeners)->Arg(20);

void BM_TapMissingButtons(benchmark::State& state) {
    Screen screen(static_cast<int>(state.range(0)), true);
    for (auto _ : state) Tap(eng::Vec2(900, 600));
}
BENCHMARK(BM_TapMissingButtons)->Arg(20);

void BM_TapClickingAButton(benchmark::State& state) {
    Screen screen(static_cast<int>(state.range(0)), true);
    auto* button = static_cast<ig_interface::Button*>(screen.At(0));
    for (auto _ : state) {
        Tap(button->Position());
        // Back to released for the next tap, as leaving a screen does.
        button->unregisterWithTouchDispatcher();
        button->registerWithTouchDispatcher();
    }
}
BENCHMARK(BM_TapClickingAButton)->Arg(20);

}  // namespace
