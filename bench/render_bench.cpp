// One frame of a board-like scene on the desktop back end (Mesa's software GL; no
// display needed): a background, 500 gem sprites cut from 7 image files in interleaved
// drawing order (as the colours fall on a board), and four buttons. Compared with bare
// GL ES 2.0 drawing the same 500 quads from one texture in one call in the same
// context (bare_quads.cpp). Both clear, draw, swap and wait for the GL to finish.
// Targets: "draw_calls" at most 8 a frame; the median of BM_EngineBoardFrame at most
// 1.5 times that of BM_BareQuadsFrame. BM_EngineGemsOnlyFrame draws only the gems,
// the bare program's very pixels. Run with --benchmark_repetitions=N and compare
// the medians (--benchmark_enable_random_interleaving=true spreads the machine's noise
// over both). Wall time is what counts: llvmpipe rasterises on a thread of its own.
// RENDER_BENCH_SCREENSHOT=FILE writes the engine's last frame as a PNG.
//
// The gameplay screen on level 20 with the game's own art: BM_GameplayStillFrame (the
// floating board at rest), BM_GameplayFlightFrame (a gem always in flight: a move every
// 14 frames, back and forth) and BM_GameplayTurnFrame (the boards always turning: a
// quarter turn every 14 frames). Target: a frame in motion at most 1.5 times the still
// frame, both in the same run as the bare baseline. Each checks what it times: most of
// the flight frames show a gem in flight, most of the turn frames a turn under way, and
// the still frames neither ("flight_frames" and "turn_frames" count them).
// BM_GameplayDenseFrame is the same screen with both boards full (490 gems each, the
// play board floating): the frame where pixel fill counts; it checks the 980 gems.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/support/temp_dir.h"
#include "bare_quads.h"
#include "bench_check.h"
#include "bench_images.h"
#include "eng/files.h"
#include "eng/layer.h"
#include "eng/runtime.h"
#include "eng/sdl_backend.h"
#include "eng/sprite.h"
#include "eng/texture.h"
#include "png_io.h"

#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/Ferrox/GlobalUpdater.h"
#include "ZorbelGame/Gameplay/BoxController.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/Progress/CurrentGameState.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/SceneBaseWithToucheableLayers.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "board_helpers.h"
#include "eng/store.h"
#include "world.h"

namespace {

constexpr int kWidth = 1136;
constexpr int kHeight = 640;
constexpr int kGemImageWidth = 88;
constexpr int kGemImageHeight = 100;
constexpr float kGemScale = 0.6f;  // 53 x 60 on the screen, like a gem of a 10-cell board

// Where the 500 gems go: a 10 x 10 board of 5 layers, drawn layer by layer, back to
// front, each gem's colour from its cell so that neighbours in drawing order differ.
struct GemSpot {
    float x, y;
    int colour;
};

std::vector<GemSpot> Board() {
    std::vector<GemSpot> spots;
    for (int layer = 0; layer < 5; ++layer)
        for (int y = 9; y >= 0; --y)
            for (int x = 0; x < 10; ++x)
                spots.push_back(
                    {568.0f + static_cast<float>(x - y) * 30.0f,
                     130.0f + static_cast<float>(x + y) * 17.0f + static_cast<float>(layer) * 24.0f,
                     (x * 3 + y * 5 + layer) % 7});
    return spots;
}

// One window and the image files for every benchmark of the run.
struct Desktop {
    testsupport::TempDir dir;
    eng::SdlBackend backend;
    bool ready = false;

    Desktop() {
        setenv("LP_NUM_THREADS", "1", 0);  // as in CI: one llvmpipe thread beside the game's
        // Without a display the window is SDL's offscreen one, which must be asked for.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        for (int c = 0; c < 7; ++c)
            benchimages::Write(
                dir / ("gem" + std::to_string(c) + ".png"), kGemImageWidth, kGemImageHeight,
                benchimages::Gem(kGemImageWidth, kGemImageHeight, benchimages::kGemColours[c]));
        benchimages::Write(dir / "background.png", kWidth, kHeight, benchimages::Background(kWidth, kHeight));
        benchimages::Write(dir / "button.png", 96, 96, benchimages::Button(96));
        eng::Files::Inst().SetSearchPaths({dir.path()});
        eng::SdlOptions options;
        options.frame = eng::Size(kWidth, kHeight);
        options.audio = false;
        ready = backend.Init(options);
        backend.SetPaced(false);
    }
};

Desktop& TheDesktop() {
    static Desktop desktop;
    return desktop;
}

// Runs the engine's frame loop for as long as the benchmark wants frames.
class MeasuredLoop : public eng::Backend {
public:
    MeasuredLoop(eng::SdlBackend& sdl, benchmark::State& state) : sdl_(sdl), state_(state) {}
    bool Open(eng::Runtime& runtime) override { return sdl_.Open(runtime); }
    void Close(eng::Runtime& runtime) override { sdl_.Close(runtime); }
    bool NextFrame(eng::Runtime& runtime, float& dt) override {
        return state_.KeepRunning() && sdl_.NextFrame(runtime, dt);
    }
    void PollInput(eng::Runtime& runtime) override { sdl_.PollInput(runtime); }
    void Present() override {
        sdl_.Present();
        glFinish();
    }
    eng::Renderer* GetRenderer() override { return sdl_.GetRenderer(); }

private:
    eng::SdlBackend& sdl_;
    benchmark::State& state_;
};

// The board; with `frame`, also the background under it and the buttons over it.
void BuildScene(bool frame) {
    eng::Runtime& runtime = eng::Runtime::Inst();
    runtime.Reset();
    runtime.SetDesignResolution({kWidth, kHeight});
    eng::Scene* scene = eng::Scene::Create();
    runtime.RunWithScene(scene);
    if (frame) {
        eng::Sprite* background = eng::Sprite::Create("background.png");
        background->SetAnchor({0, 0});
        scene->AddChild(background, -1);
    }
    int z = 0;
    for (const GemSpot& spot : Board()) {
        eng::Sprite* gem = eng::Sprite::Create("gem" + std::to_string(spot.colour) + ".png");
        gem->SetPosition(spot.x, spot.y);
        gem->SetScale(kGemScale);
        scene->AddChild(gem, z++);
    }
    if (!frame) return;
    const eng::Vec2 buttons[4] = {{70, 570}, {1066, 570}, {70, 70}, {1066, 70}};
    for (eng::Vec2 at : buttons) {
        eng::Sprite* button = eng::Sprite::Create("button.png");
        button->SetPosition(at);
        scene->AddChild(button, z++);
    }
}

void EngineFrames(benchmark::State& state, bool frame) {
    Desktop& desktop = TheDesktop();
    if (!desktop.ready) {
        state.SkipWithError("no window with a GL ES 2.0 context");
        return;
    }
    BuildScene(frame);
    eng::Runtime& runtime = eng::Runtime::Inst();
    MeasuredLoop loop(desktop.backend, state);
    const char* shot = std::getenv("RENDER_BENCH_SCREENSHOT");
    desktop.backend.SetKeepFrames(shot != nullptr);
    runtime.Run(loop);
    state.counters["draw_calls"] = runtime.DrawCallsLastFrame();
    state.counters["quads"] = runtime.QuadsLastFrame();
    if (shot) desktop.backend.Screenshot(shot);
    runtime.Reset();
    eng::Textures::Inst().Clear();
}

void BM_EngineBoardFrame(benchmark::State& state) {
    EngineFrames(state, true);
}
BENCHMARK(BM_EngineBoardFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 500 gems alone: the same pixels as the bare program, so the ratio is the
// engine's own cost (scene walk, batching, atlas, tint) rather than the background's.
void BM_EngineGemsOnlyFrame(benchmark::State& state) {
    EngineFrames(state, false);
}
BENCHMARK(BM_EngineGemsOnlyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareQuadsFrame(benchmark::State& state) {
    Desktop& desktop = TheDesktop();
    if (!desktop.ready) {
        state.SkipWithError("no window with a GL ES 2.0 context");
        return;
    }
    std::vector<bare::QuadSpot> quads;
    const float w = kGemImageWidth * kGemScale, h = kGemImageHeight * kGemScale;
    for (const GemSpot& spot : Board()) quads.push_back({spot.x - w * 0.5f, spot.y - h * 0.5f, w, h});
    eng::sdl::Image gem;
    gem.width = kGemImageWidth;
    gem.height = kGemImageHeight;
    gem.rgba = benchimages::Gem(kGemImageWidth, kGemImageHeight, benchimages::kGemColours[0]);
    eng::sdl::Premultiply(gem);
    bare::BareQuads bare(kWidth, kHeight, gem.rgba, gem.width, gem.height);
    for (auto _ : state) {
        bare.Draw(quads);
        desktop.backend.Present();
        glFinish();
    }
    state.counters["draw_calls"] = 1;
    state.counters["quads"] = static_cast<double>(quads.size());
}
BENCHMARK(BM_BareQuadsFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- the gameplay screen ---------------------------------------------------------------

enum class Motion { Still, Flight, Turn };

// Frames per run: a fixed count, so that every run holds many moves or turns to check.
constexpr long kGameplayFrames = 140;

ZorbelGameplayLayer* TheGame() {
    auto* scene = dynamic_cast<SceneBaseWithToucheableLayers*>(SceneManager::Inst()->GetCurrentScene());
    return scene && !scene->GetLayers().empty()
               ? dynamic_cast<ZorbelGameplayLayer*>(scene->GetLayers().front())
               : nullptr;
}

BoxIsometric* TopGemAt(BoxController& board, IntPoint cell) {
    for (int layer = board.GetLayerListCount() - 1; layer >= 0; --layer)
        if (BoxIsometric* gem = gameplaytest::GemAt(board, cell.x, cell.y, layer)) return gem;
    return nullptr;
}

// Every 14 frames: nothing, a move of a top gem between two cells that level 20 leaves
// empty (the first from whichever column holds gems), or a turn.
void Provoke(Motion motion, long frame) {
    ZorbelGameplayLayer* game = TheGame();
    if (!game || motion == Motion::Still || frame % 14 != 0) return;
    if (motion == Motion::Turn) {
        game->ButRotateClick(1);
        return;
    }
    BoxController* board = game->GetPlayBoard();
    static const IntPoint corners[2] = {{0, 0}, {9, 9}};
    const int side = board->GetLevelInfo()->sideSize;
    BoxIsometric* gem = nullptr;
    IntPoint to = corners[0];
    for (int i = 0; i < 2 && !gem; ++i)
        if ((gem = TopGemAt(*board, corners[i]))) to = corners[1 - i];
    for (int x = 0; x < side && !gem; ++x)
        for (int y = 0; y < side && !gem; ++y) gem = TopGemAt(*board, {x, y});
    if (!gem) return;
    board->OnTouchBegin(gameplaytest::TopCentre(*gem));
    board->OnTouchBegin(gameplaytest::TopCentre(*board->GetFloorTile(to)));
}

// What the frames showed: how many had a gem in flight or a turn under way.
struct Seen {
    long frames = 0;
    long flying = 0;
    long turning = 0;
};

void Look(Seen& seen) {
    ZorbelGameplayLayer* game = TheGame();
    if (!game) return;
    const BoxController* board = game->GetPlayBoard();
    ++seen.frames;
    bool flying = false;
    for (const BoxIsometric* gem : board->GetAllGems()) flying = flying || gem->View().flightTime >= 0.0f;
    seen.flying += flying ? 1 : 0;
    seen.turning += board->GetMotion().IsTurning() ? 1 : 0;
}

// A big board for the drawing: 10 x 10 cells of 5 layers holding 490 gems (the ten
// columns of one diagonal a gem short), the start the target mirrored left to right.
std::string DenseLevelText() {
    auto grid = [](char name, bool mirrored) {
        std::string text;
        for (int layer = 0; layer < 5; ++layer)
            for (int y = 0; y < 10; ++y) {
                text += name + std::to_string(layer) + "_" + std::to_string(y) + " = { ";
                for (int i = 0; i < 10; ++i) {
                    const int x = mirrored ? 9 - i : i;
                    const bool shortColumn = x == y;
                    const int colour = shortColumn && layer == 4 ? 0 : (x * 3 + y * 5 + layer) % 7 + 1;
                    text += std::to_string(colour) + ", ";
                }
                text += "}\n";
            }
        return text;
    };
    return "MaxLayerCount = 5\nSideSize = 10\n" + grid('L', false) + grid('S', true);
}

enum class Boards { Level20, Dense };

void GameplayFrames(benchmark::State& state, Motion motion, Boards which = Boards::Level20) {
    Desktop& desktop = TheDesktop();
    if (!desktop.ready) {
        state.SkipWithError("no window with a GL ES 2.0 context");
        return;
    }
    testsupport::TempDir data;
    testsupport::DropWorld();
    eng::Files::Inst().SetSearchPaths({RENDER_BENCH_ASSETS});
    eng::Files::Inst().SetWritablePath(data.path() + "/");
    eng::Store::Inst().Open(data / "store.db");
    eng::Runtime& runtime = eng::Runtime::Inst();
    runtime.SetDesignResolution({kWidth, kHeight});
    runtime.SetFrameInterval(1.0 / 60.0);
    InputHelper::SetUnscaledWindowSize({kWidth, kHeight});
    SceneManager::StartServices();
    std::vector<std::string> names;
    LevelInfo::GetLevelNames(names);
    MemoryManagement::shared_ptr<LevelInfo> level(new LevelInfo);
    if (which == Boards::Dense) {
        if (!level->LoadFromText(DenseLevelText(), "dense.lvl", 19)) {
            state.SkipWithError("the dense level does not load");
            return;
        }
    } else if (names.size() < 20 || !level->LoadFrom(names[19], 19)) {
        state.SkipWithError("no level 20 in the asset folder");
        return;
    }
    SceneManager::Inst()->RunFirstScene(ZorbelGameplayLayer::GetScene(level));
    // A level the par table does not know has its par searched on a thread of its own,
    // which would take a core from the frames measured.
    if (ZorbelGameplayLayer* game = TheGame(); game && game->GetParSolver()) game->GetParSolver()->Cancel();
    long frame = 0;
    Seen seen;
    const eng::Runtime::HandlerId provoke =
        runtime.AddFrameHandler(-1000, [&](float) { Provoke(motion, ++frame); });
    // After the board's own motion has stepped: what this frame draws.
    const eng::Runtime::HandlerId look = runtime.AddFrameHandler(1000, [&](float) { Look(seen); });
    MeasuredLoop loop(desktop.backend, state);
    runtime.Run(loop);
    runtime.RemoveFrameHandler(provoke);
    runtime.RemoveFrameHandler(look);
    state.counters["draw_calls"] = runtime.DrawCallsLastFrame();
    state.counters["quads"] = runtime.QuadsLastFrame();
    state.counters["flight_frames"] = static_cast<double>(seen.flying);
    state.counters["turn_frames"] = static_cast<double>(seen.turning);
    const bool enough = seen.frames >= kGameplayFrames;
    if (which == Boards::Dense) {
        ZorbelGameplayLayer* game = TheGame();
        const size_t gems = game ? game->GetPlayBoard()->GetAllGems().size() : 0;
        const size_t targetGems = game ? game->GetTargetBoard()->GetAllGems().size() : 0;
        state.counters["gems"] = static_cast<double>(gems + targetGems);
        benchcheck::Require(state, gems == 490 && targetGems == 490, "the boards do not hold 490 gems each");
    }
    switch (motion) {
        case Motion::Still:
            benchcheck::Require(state, enough && seen.flying == 0 && seen.turning == 0,
                                "the still board moved, or no frame was drawn");
            break;
        case Motion::Flight:
            benchcheck::Require(state, enough && 2 * seen.flying > seen.frames,
                                "most frames showed no gem in flight");
            break;
        case Motion::Turn:
            benchcheck::Require(state, enough && 2 * seen.turning > seen.frames,
                                "most frames showed no turn under way");
            break;
    }
    testsupport::DropWorld();
    eng::Files::Inst().SetSearchPaths({desktop.dir.path()});
}

void BM_GameplayStillFrame(benchmark::State& state) {
    GameplayFrames(state, Motion::Still);
}
BENCHMARK(BM_GameplayStillFrame)->Iterations(kGameplayFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_GameplayFlightFrame(benchmark::State& state) {
    GameplayFrames(state, Motion::Flight);
}
BENCHMARK(BM_GameplayFlightFrame)->Iterations(kGameplayFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_GameplayTurnFrame(benchmark::State& state) {
    GameplayFrames(state, Motion::Turn);
}
BENCHMARK(BM_GameplayTurnFrame)->Iterations(kGameplayFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
// Both boards full: 980 gems drawn, the play board floating.
void BM_GameplayDenseFrame(benchmark::State& state) {
    GameplayFrames(state, Motion::Still, Boards::Dense);
}
BENCHMARK(BM_GameplayDenseFrame)->Iterations(kGameplayFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
