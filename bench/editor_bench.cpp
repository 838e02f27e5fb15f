// One edit touch in the level editor on the largest board: side 10, 10 layers, full of
// gems (1000). A touch re-stacks one column and rebuilds the whole board, so it is
// measured against that rebuild alone (LevelEditorLayer::ResetWithSameRotation) on the
// same board: the ratio is what the editor adds to it (picking the box under the point
// and writing the column). Both include the frame-end release of the old sprites, as
// a frame would. The absolute median is the pause a designer feels per touch, to be
// read against a frame of 16.7 ms. Run with, e.g.,
//   editor_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//                --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include "BoxController.h"
#include "BoxIsometric.h"
#include "CEffectManager.h"
#include "GlobalUpdater.h"
#include "InputHelper.h"
#include "LevelEditorLayer.h"
#include "LevelInfo.h"
#include "MathIsometric.h"
#include "SceneBaseWithToucheableLayers.h"
#include "SceneManager.h"
#include "asset_root.h"
#include "eng/files.h"
#include "eng/menu.h"
#include "eng/object.h"
#include "eng/runtime.h"
#include "eng/store.h"
#include "game_images.h"
#include "temp_dir.h"
#include "test_font.h"

namespace {

constexpr int kSide = 10;
constexpr int kLayers = 10;

struct Environment {
    Environment()
        : assets((testsupport::WriteGameImages(dir), testsupport::WriteTestFont(dir, "assets/fonts/font.fnt"), dir.path()),
                 {"assets"}) {
        eng::Files::MakeDirs(dir / "data");
        eng::Files::Inst().SetWritablePath(dir / "data");
        eng::Store::Inst().Open(dir / "data/store.db");
        eng::Runtime::Inst().SetFrameSize({1136, 640});
        eng::Runtime::Inst().SetDesignResolution({1136, 640});
        InputHelper::SetUnscaledWindowSize({1136, 640});
        GlobalUpdater::Inst();
    }
    testsupport::TempDir dir;
    testsupport::ScopedAssetRoot assets;
};

// The editor on screen with the full board, turned once so the rebuild turns it back.
LevelEditorLayer* FullBoardEditor() {
    static Environment environment;
    SceneManager::Inst()->Destroy();
    eng::Runtime::Inst().Reset();
    GlobalUpdater::Inst()->Reinstall();
    SceneManager::Inst()->RunFirstScene(LevelEditorLayer::GetScene());
    eng::Runtime::Inst().RunFrame(1.0f / 60.0f);
    auto* scene = dynamic_cast<SceneBaseWithToucheableLayers*>(SceneManager::Inst()->GetCurrentScene());
    auto* editor = dynamic_cast<LevelEditorLayer*>(scene->GetLayers().front());

    eng::MenuItem* more = eng::MenuItem::Create({1, 1}, nullptr);
    more->SetTag(1);
    for (int i = 0; i < kLayers; ++i) editor->ButAddZLevelClick(more);
    LevelInfo* level = editor->GetLevel();
    for (int layer = 0; layer < kLayers; ++layer)
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < kSide; ++y) level->targetGrid.Set(layer, x, y, 1 + (layer + 3 * x + 5 * y) % 7);
    editor->ButRotateClick(nullptr);
    editor->ResetWithSameRotation(true);
    eng::Object::ReleasePending();
    return editor;
}

// The top face of the top gem of cell (x, y).
eng::Vec2 ColumnTop(const BoxController& board, int x, int y) {
    for (int layer = board.GetLayerListCount() - 1; layer >= 0; --layer)
        for (BoxIsometric* gem : board.GetLayerBoxes(layer))
            if (gem->GetGridPosition() == IntPoint(x, y)) return MathIsometric::GetMeanPoint(gem->GetTopFace(), 4);
    return {};
}

void BM_EditorTouchOnAFullBoard(benchmark::State& state) {
    LevelEditorLayer* editor = FullBoardEditor();
    // Height 10 on a full column keeps the board full: every touch does the same work.
    eng::MenuItem* height = eng::MenuItem::Create({1, 1}, nullptr);
    height->SetTag(kLayers);
    editor->ButSelectBlockHeightClick(height);
    const eng::Vec2 point = ColumnTop(*editor->GetBoard(), 5, 5);
    for (auto _ : state) {
        editor->TouchLevelEditor(point);
        eng::Object::ReleasePending();
    }
    if (editor->GetBoard()->GetAllGems().size() != static_cast<std::size_t>(kSide * kSide * kLayers))
        state.SkipWithError("the touch did not keep the board full");
}
BENCHMARK(BM_EditorTouchOnAFullBoard)->Unit(benchmark::kMillisecond);

void BM_RebuildOfTheSameBoard(benchmark::State& state) {
    LevelEditorLayer* editor = FullBoardEditor();
    for (auto _ : state) {
        editor->ResetWithSameRotation(true);
        eng::Object::ReleasePending();
    }
}
BENCHMARK(BM_RebuildOfTheSameBoard)->Unit(benchmark::kMillisecond);

}  // namespace
