// The costs of the scene flow's per-frame pieces, each against a baseline measured in
// the same run. Compare the medians of one run:
//   scene_flow_bench --benchmark_repetitions=15 --benchmark_report_aggregates_only=true
//
// 1. CCTileScroller::Update with a 1200-wide background in a 1136-wide window (one or
//    two tiles: move, edge test, removal test) against moving one sprite by hand:
//    BM_TileScrollerUpdate / BM_MoveOneSprite is what the scroller's bookkeeping costs.
//    A tile is added about every two minutes of play; the benchmark runs through those.
// 2. A whole default fade between two screens (about 64 frames: both scenes drawn, the
//    black layer, the timeline, the screens' leave and enter) against the same number of
//    frames of one screen standing still: BM_DefaultFade / BM_IdleFrames.
// 3. One headless frame of a finger dragging a paged slider of ten pages (the layer
//    follows the finger) against the same frame with a plain touch layer that ignores
//    the finger: BM_SliderDragFrame / BM_PlainLayerDragFrame is the slider's own cost.
// "allocs_per_iteration" counts heap allocations in the measured part.
#include <benchmark/benchmark.h>

#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/Ferrox/CCTileScroller.h"
#include "CommonClasses/Ferrox/GlobalUpdater.h"
#include "CommonClasses/Ferrox/SlideScrollLayer.h"
#include "CommonClasses/Ferrox/TouchableLayerBase.h"
#include "CommonClasses/Ferrox/effects/CEffectManager.h"
#include "ZorbelGame/Screens/SceneBaseWithToucheableLayers.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "allocation_counter.h"
#include "eng/runtime.h"
#include "eng/sprite.h"
#include "eng/texture.h"
#include "world.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// A fresh world (world.h) with the per-frame handler, on the default frame.
void ResetEngine() {
    testsupport::DropWorld();
    eng::Runtime& runtime = eng::Runtime::Inst();
    runtime.SetFrameSize({1136, 640});
    runtime.SetDesignResolution({1136, 640});
    InputHelper::SetUnscaledWindowSize({1136, 640});
    GlobalUpdater::Inst();
}

eng::Sprite* Background(eng::Texture* texture) {
    eng::Sprite* sprite = eng::Sprite::Create(eng::Frame::Create(texture));
    sprite->SetPosition(568, 320);
    return sprite;
}

void ReportAllocations(benchmark::State& state, long before) {
    state.counters["allocs_per_iteration"] =
        benchmark::Counter(static_cast<double>(testsupport::AllocationCount() - before) /
                           static_cast<double>(state.iterations()));
}

void BM_MoveOneSprite(benchmark::State& state) {
    ResetEngine();
    auto* texture = new eng::Texture("bg.png", {1200, 640});
    eng::Node* root = eng::Node::Create();
    root->Retain();
    eng::Sprite* sprite = Background(texture);
    root->AddChild(sprite);
    const long before = testsupport::AllocationCount();
    for (auto _ : state) {
        sprite->SetPositionX(sprite->Position().x - 10.0f * kStep);
        if (sprite->BoundingBox().MaxX() < 0.0f) sprite->SetPositionX(568);
        benchmark::DoNotOptimize(sprite->BoundingBox());
    }
    ReportAllocations(state, before);
    root->Release();
    texture->Release();
    eng::Object::ReleasePending();
}
BENCHMARK(BM_MoveOneSprite);

void BM_TileScrollerUpdate(benchmark::State& state) {
    ResetEngine();
    auto* texture = new eng::Texture("bg.png", {1200, 640});
    CCTileScroller* scroller = CCTileScroller::Create(Background(texture), -10.0f);
    scroller->Retain();
    const long before = testsupport::AllocationCount();
    for (auto _ : state) {
        scroller->Update(kStep);
        benchmark::DoNotOptimize(scroller->GetTiles().data());
    }
    ReportAllocations(state, before);
    scroller->Release();
    texture->Release();
    eng::Object::ReleasePending();
}
BENCHMARK(BM_TileScrollerUpdate);

class StillLayer : public TouchableLayerBase {};

SceneBase* StillScreen() {
    return SceneBaseWithToucheableLayers::GetSceneWithLayer(-1, new StillLayer);
}

// The frames one default fade takes, counted once.
int FadeFrames() {
    ResetEngine();
    SceneManager::Inst()->RunFirstScene(StillScreen());
    SceneBase* next = StillScreen();
    SceneManager::Inst()->ReplaceSceneWithDefaultTransition(next);
    int frames = 0;
    while (eng::Runtime::Inst().RunningScene() != next && frames < 1000) {
        eng::Runtime::Inst().RunFrame(kStep);
        ++frames;
    }
    return frames;
}

void BM_IdleFrames(benchmark::State& state) {
    const int frames = FadeFrames();
    ResetEngine();
    SceneManager::Inst()->RunFirstScene(StillScreen());
    const long before = testsupport::AllocationCount();
    for (auto _ : state) {
        for (int i = 0; i < frames; ++i) eng::Runtime::Inst().RunFrame(kStep);
    }
    ReportAllocations(state, before);
    state.counters["frames"] = frames;
    ResetEngine();
}
BENCHMARK(BM_IdleFrames);

void BM_DefaultFade(benchmark::State& state) {
    const int frames = FadeFrames();
    ResetEngine();
    SceneManager::Inst()->RunFirstScene(StillScreen());
    eng::Runtime& runtime = eng::Runtime::Inst();
    const long before = testsupport::AllocationCount();
    for (auto _ : state) {
        SceneBase* next = StillScreen();
        SceneManager::Inst()->ReplaceSceneWithDefaultTransition(next);
        while (runtime.RunningScene() != next) runtime.RunFrame(kStep);
    }
    ReportAllocations(state, before);
    state.counters["frames"] = frames;
    ResetEngine();
}
BENCHMARK(BM_DefaultFade);

// Ten pages with a row of 20 sprites on each, as level selection has, in `pages`.
// The engine was reset before `pages` was made.
void FillPages(eng::Layer* pages, eng::Texture* texture) {
    eng::Scene* scene = eng::Scene::Create();
    eng::Runtime::Inst().RunWithScene(scene);
    scene->AddChild(pages);
    for (int page = 0; page < 10; ++page) {
        for (int i = 0; i < 20; ++i) {
            eng::Sprite* sprite = eng::Sprite::Create(eng::Frame::Create(texture));
            sprite->SetPosition(static_cast<float>(page) * 1136.0f + 50.0f * static_cast<float>(i), 320);
            pages->AddChild(sprite);
        }
    }
    eng::Runtime::Inst().RunFrame(kStep);
}

// Frames of a finger going back and forth over the layer.
void DragFrames(benchmark::State& state) {
    eng::Runtime& runtime = eng::Runtime::Inst();
    runtime.InjectTouch(eng::TouchPhase::Began, 0, runtime.WorldToView({600, 320}));
    float x = 600.0f;
    float step = -1.0f;
    const long before = testsupport::AllocationCount();
    for (auto _ : state) {
        x += step;
        if (x < 100.0f || x > 1000.0f) step = -step;
        runtime.InjectTouch(eng::TouchPhase::Moved, 0, runtime.WorldToView({x, 320}));
        runtime.RunFrame(kStep);
    }
    ReportAllocations(state, before);
}

void BM_PlainLayerDragFrame(benchmark::State& state) {
    ResetEngine();
    auto* texture = new eng::Texture("box.png", {40, 40});
    eng::Layer* pages = eng::Layer::Create();
    pages->SetTouchEnabled(true);
    FillPages(pages, texture);
    DragFrames(state);
    ResetEngine();
    texture->Release();
}
BENCHMARK(BM_PlainLayerDragFrame);

void BM_SliderDragFrame(benchmark::State& state) {
    ResetEngine();
    auto* texture = new eng::Texture("box.png", {40, 40});
    FillPages(SlideScrollLayer::create(1136, 10), texture);
    DragFrames(state);
    ResetEngine();
    texture->Release();
}
BENCHMARK(BM_SliderDragFrame);

}  // namespace
