// One headless frame of a scene of 1,000 sprites under 200 nodes with 50 running
// actions (tasks, handlers, actions, the transform pass, batch counting) against a flat
// loop that moves the same 50 parents and computes the same 1,000 world transforms
// from plain arrays: BM_SceneFrame / BM_FlatTransforms is the cost of the scene graph,
// target at most 3. The same frame with a renderer attached (which then gets every
// quad, though it draws nothing) is compared with a flat loop that also writes the
// quads' corners: BM_SceneFrameWithRenderer / BM_FlatQuads.
// "allocs_per_frame" counts heap allocations during the measured frames.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "eng/action.h"
#include "eng/backend.h"
#include "eng/render.h"
#include "eng/runtime.h"
#include "eng/sprite.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

// Counts every allocation. Kept out of line: inlined, the compiler would pair malloc
// with operator delete and warn about a mismatch that is not there.
__attribute__((noinline)) void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kParents = 200;
constexpr int kSpritesPerParent = 5;
constexpr int kMoving = 50;
constexpr float kStep = 1.0f / 60.0f;

void BuildScene(bool withActions) {
    eng::Runtime& runtime = eng::Runtime::Inst();
    runtime.Reset();
    runtime.SetFrameSize({1136, 640});
    runtime.SetDesignResolution({1136, 640});
    auto* texture = new eng::Texture("bench.png", {32, 32});
    eng::Scene* scene = eng::Scene::Create();
    for (int p = 0; p < kParents; ++p) {
        eng::Node* parent = eng::Node::Create();
        parent->SetPosition(static_cast<float>(p % 20) * 50.0f, static_cast<float>(p / 20) * 60.0f);
        for (int s = 0; s < kSpritesPerParent; ++s) {
            eng::Sprite* sprite = eng::Sprite::Create(texture);
            sprite->SetPosition(static_cast<float>(s) * 8.0f, 4.0f);
            sprite->SetScale(0.9f);
            parent->AddChild(sprite, s);
        }
        scene->AddChild(parent);
        // Long moves, so they run throughout the measurement.
        if (withActions && p < kMoving) parent->RunAction(eng::MoveTo::Create(1.0e6f, {500.0f, 300.0f}));
    }
    texture->Release();
    runtime.RunWithScene(scene);
    runtime.RunFrame(kStep);  // the first step of every action, the frame-end release
}

void RunFrames(benchmark::State& state, bool withActions) {
    BuildScene(withActions);
    eng::Runtime& runtime = eng::Runtime::Inst();
    long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        runtime.RunFrame(kStep);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames));
    state.counters["draw_calls"] = runtime.DrawCallsLastFrame();
    state.counters["quads"] = runtime.QuadsLastFrame();
    runtime.Reset();
}

void BM_SceneFrame(benchmark::State& state) {
    RunFrames(state, true);
}

void BM_IdleSceneFrame(benchmark::State& state) {
    RunFrames(state, false);
}

struct FlatParent {
    eng::Vec2 position, start, end;
    double elapsed;
};
struct FlatChild {
    int parent;
    eng::Vec2 position;
    float scale;
};

void BuildFlat(std::vector<FlatParent>& parents, std::vector<FlatChild>& children) {
    parents.resize(kParents);
    for (int p = 0; p < kParents; ++p) {
        FlatParent& parent = parents[static_cast<std::size_t>(p)];
        parent.position = {static_cast<float>(p % 20) * 50.0f, static_cast<float>(p / 20) * 60.0f};
        parent.start = parent.position;
        parent.end = {500.0f, 300.0f};
        parent.elapsed = 0.0;
        for (int s = 0; s < kSpritesPerParent; ++s)
            children.push_back({p, {static_cast<float>(s) * 8.0f, 4.0f}, 0.9f});
    }
}

void MoveFlatParents(std::vector<FlatParent>& parents) {
    for (int p = 0; p < kMoving; ++p) {
        FlatParent& parent = parents[static_cast<std::size_t>(p)];
        parent.elapsed += kStep;
        float t = static_cast<float>(parent.elapsed / 1.0e6);
        parent.position = parent.start + (parent.end - parent.start) * t;
    }
}

eng::Affine FlatWorld(const FlatParent& parent, const FlatChild& c) {
    const float size = 32.0f, anchor = 0.5f;
    eng::Affine parentWorld{1, 0, 0, 1, parent.position.x, parent.position.y};
    eng::Affine local{c.scale,
                      0,
                      0,
                      c.scale,
                      c.position.x - c.scale * anchor * size,
                      c.position.y - c.scale * anchor * size};
    return parentWorld * local;
}

// One flat frame is a function of its own, as a scene frame is one call of RunFrame,
// so that an instruction count (callgrind) can divide either by its number of calls.
__attribute__((noinline)) void FlatTransformsFrame(std::vector<FlatParent>& parents,
                                                   const std::vector<FlatChild>& children,
                                                   std::vector<eng::Affine>& worlds) {
    MoveFlatParents(parents);
    for (std::size_t i = 0; i < children.size(); ++i)
        worlds[i] = FlatWorld(parents[static_cast<std::size_t>(children[i].parent)], children[i]);
}

// The baseline of the headless frame: move 50 parents, compose 1,000 transforms.
void BM_FlatTransforms(benchmark::State& state) {
    std::vector<FlatParent> parents;
    std::vector<FlatChild> children;
    BuildFlat(parents, children);
    std::vector<eng::Affine> worlds(children.size());
    for (auto _ : state) {
        FlatTransformsFrame(parents, children, worlds);
        benchmark::DoNotOptimize(worlds.data());
        benchmark::ClobberMemory();
    }
}

__attribute__((noinline)) void FlatQuadsFrame(std::vector<FlatParent>& parents,
                                              const std::vector<FlatChild>& children,
                                              std::vector<eng::Quad>& quads) {
    const float size = 32.0f;
    MoveFlatParents(parents);
    for (std::size_t i = 0; i < children.size(); ++i) {
        eng::Affine world = FlatWorld(parents[static_cast<std::size_t>(children[i].parent)], children[i]);
        eng::SetCorners(quads[i], world, eng::Rect(0, 0, size, size));
    }
}

// The baseline of the frame with a renderer: the same, plus 1,000 quads of four corners.
void BM_FlatQuads(benchmark::State& state) {
    std::vector<FlatParent> parents;
    std::vector<FlatChild> children;
    BuildFlat(parents, children);
    std::vector<eng::Quad> quads(children.size());
    for (auto _ : state) {
        FlatQuadsFrame(parents, children, quads);
        benchmark::DoNotOptimize(quads.data());
        benchmark::ClobberMemory();
    }
}

// A renderer that takes every quad and draws nothing.
class NullRenderer : public eng::Renderer {
public:
    void BeginFrame(const eng::View&) override {}
    void DrawQuads(const eng::Quad* quads, int count) override { benchmark::DoNotOptimize(quads + count); }
    void DrawLineLoop(const eng::Vec2*, int) override {}
    void DrawTriangleFan(const eng::Vec2*, int) override {}
    void EndFrame() override {}
    bool LoadPixels(eng::Texture&) override { return true; }
    void FreePixels(eng::Texture&) override {}
    eng::Program* MakeProgram(int) override { return nullptr; }
    bool Screenshot(const std::string&) override { return false; }
};

// Runs one frame per benchmark iteration through Runtime::Run.
class BenchBackend : public eng::Backend {
public:
    explicit BenchBackend(benchmark::State& state) : state_(state) {}
    bool NextFrame(eng::Runtime&, float& dt) override {
        dt = kStep;
        return state_.KeepRunning();
    }
    void PollInput(eng::Runtime&) override {}
    eng::Renderer* GetRenderer() override { return &renderer_; }

private:
    benchmark::State& state_;
    NullRenderer renderer_;
};

void BM_SceneFrameWithRenderer(benchmark::State& state) {
    BuildScene(true);
    eng::Runtime& runtime = eng::Runtime::Inst();
    BenchBackend backend(state);
    long before = g_allocations.load();
    runtime.Run(backend);
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
    state.counters["draw_calls"] = runtime.DrawCallsLastFrame();
    runtime.Reset();
}

BENCHMARK(BM_FlatQuads);
BENCHMARK(BM_SceneFrameWithRenderer);
BENCHMARK(BM_FlatTransforms);
BENCHMARK(BM_SceneFrame);
BENCHMARK(BM_IdleSceneFrame);

}  // namespace
