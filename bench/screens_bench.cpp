// The player's screens on the headless engine with the built assets, one steady frame
// at a time (the fixed 1/60 s step), each against a baseline measured in the same run:
//   - level selection with only the previews around the current page drawn (the
//     screen's visibility rule) against the same screen with all twenty drawn;
//   - the gameplay screen with its floating play board (re-projected every frame)
//     against the same screen holding still (its per-frame update stopped).
// Counters: quads drawn per frame and previews shown.
#include <benchmark/benchmark.h>

#include <string>

#include "CommonClasses/CorePlatform/ScreenViewHelper.h"
#include "CommonClasses/Ferrox/GlobalUpdater.h"
#include "CommonClasses/Ferrox/effects/CEffectManager.h"
#include "ZorbelGame/Gameplay/IconsHolder.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/Progress/CurrentGameState.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/SceneBaseWithToucheableLayers.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"
#include "eng/audio.h"
#include "eng/files.h"
#include "eng/headless.h"
#include "eng/runtime.h"
#include "eng/store.h"
#include "temp_dir.h"
#include "world.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

struct Game {
    testsupport::TempDir dir;
    eng::RecordingAudio audio;

    Game() { Build(); }
    // A fresh world (world.h): the game's services brought up as start-up does.
    void Build() {
        testsupport::DropWorld();
        eng::Files::Inst().SetResourceRoot(VARNOTH_BINARY_DIR);
        eng::Files::Inst().SetSearchPaths({"assets"});
        eng::Files::Inst().SetWritablePath(dir.path());
        eng::Store::Inst().Open(dir / "store.db");
        eng::Runtime::Inst().SetFrameSize({1136, 640});
        ScreenViewHelper::SetupScreenSizesOnAllPlatforms(false);
        eng::Audio::Inst().SetDevice(&audio);
        SceneManager::StartServices();
        CurrentGameState::Inst()->SetIsSoundOn(false);  // no effects recorded for ever
    }

    // A fresh first screen, run until any start-up work has settled.
    template <class Layer>
    Layer* Run(SceneBase* scene) {
        Build();
        SceneManager::Inst()->RunFirstScene(scene);
        for (int i = 0; i < 30; ++i) eng::Runtime::Inst().RunFrame(kStep);
        auto* holder = dynamic_cast<SceneBaseWithToucheableLayers*>(SceneManager::Inst()->GetCurrentScene());
        return holder ? dynamic_cast<Layer*>(holder->GetLayers().front()) : nullptr;
    }
};

Game& TheGame() {
    static Game game;
    return game;
}

void SelectionFrames(benchmark::State& state, bool allPreviews) {
    ZorbelSelectLevelLayer* select =
        TheGame().Run<ZorbelSelectLevelLayer>(ZorbelSelectLevelLayer::GetScene());
    if (!select) {
        state.SkipWithError("level selection did not start");
        return;
    }
    int shown = 0;
    for (auto _ : state) {
        if (allPreviews) {
            for (const auto& preview : select->GetPreviews()) preview.first->SetVisible(true);
        }
        eng::Runtime::Inst().RunFrame(kStep);
    }
    for (const auto& preview : select->GetPreviews()) shown += preview.first->Visible() ? 1 : 0;
    state.counters["quads"] = eng::Runtime::Inst().QuadsLastFrame();
    state.counters["previews"] = shown;
}

void BM_LevelSelectionFrame_NearbyPreviews(benchmark::State& state) {
    SelectionFrames(state, false);
}
void BM_LevelSelectionFrame_AllPreviews(benchmark::State& state) {
    SelectionFrames(state, true);
}

void GameplayFrames(benchmark::State& state, bool floating) {
    std::vector<std::string> names;
    LevelInfo::GetLevelNames(names);
    MemoryManagement::shared_ptr<LevelInfo> level(new LevelInfo);
    // The largest board of the shipped levels: the last one.
    level->LoadFrom(names.back(), static_cast<int>(names.size()) - 1);
    ZorbelGameplayLayer* game = TheGame().Run<ZorbelGameplayLayer>(ZorbelGameplayLayer::GetScene(level));
    if (!game) {
        state.SkipWithError("the gameplay screen did not start");
        return;
    }
    if (!floating) game->UnscheduleUpdate();
    for (auto _ : state) eng::Runtime::Inst().RunFrame(kStep);
    state.counters["quads"] = eng::Runtime::Inst().QuadsLastFrame();
    state.counters["gems"] = static_cast<double>(game->GetPlayBoard()->GetAllGems().size());
}

void BM_GameplayFrame_Floating(benchmark::State& state) {
    GameplayFrames(state, true);
}
void BM_GameplayFrame_Still(benchmark::State& state) {
    GameplayFrames(state, false);
}

BENCHMARK(BM_LevelSelectionFrame_AllPreviews);
BENCHMARK(BM_LevelSelectionFrame_NearbyPreviews);
BENCHMARK(BM_GameplayFrame_Still);
BENCHMARK(BM_GameplayFrame_Floating);

}  // namespace
