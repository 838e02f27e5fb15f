// The level editor's costs a designer feels.
//
// One edit touch on the largest board: side 10, 10 layers, full of gems (1000). Each
// touch recolours the ten gems of one column in colour mode (two colours in turn, so
// that every touch changes all ten), and is measured against a rebuild of the same
// board (LevelEditorLayer::ResetWithSameRotation): the ratio says how much of a rebuild
// an edit costs now that it updates its column alone. Both include the frame-end
// release of the old sprites, as a frame would, and the touch its check of the level
// for the solver line.
//
// An undo on that board: the touch above taken back (UNDO), measured against the touch
// itself. The undo restores the whole level it kept, then brings the board in step with
// the one column that differs, as the touch did; the ratio says what taking a change back
// costs beside making it.
//
// The solver line's answer on each shipped level loaded in the editor: from choosing
// the file in the list until the answer has been shown (the load, the board fitted and
// built, the level check, the search on the worker thread and the frame that delivers
// it). Its median is the wait before "SOLVABLE IN N MOVES" appears; N is reported.
//
// Each iteration of both also does untimed work (a colour chosen, the board cleared), so
// both run a fixed number of iterations: left to find its own count from the timed part
// alone, a run would take many times its measured time. Each checks what it timed: the
// column recoloured on a full board, the column back after the undo, the line showing the
// level's shortest solution.
//
// Run with, e.g.,
//   editor_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//                --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "CommonClasses/CoreFerrox/UI/SaveLoadLevelUI.h"
#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/Ferrox/GlobalUpdater.h"
#include "CommonClasses/Ferrox/effects/CEffectManager.h"
#include "ZorbelGame/Gameplay/BoxController.h"
#include "ZorbelGame/Gameplay/BoxIsometric.h"
#include "ZorbelGame/Gameplay/MathIsometric.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/Screens/LevelEditorLayer.h"
#include "ZorbelGame/Screens/SceneBaseWithToucheableLayers.h"
#include "ZorbelGame/Screens/SceneManager.h"
#include "asset_root.h"
#include "bench_check.h"
#include "eng/dialogs.h"
#include "eng/files.h"
#include "eng/menu.h"
#include "eng/object.h"
#include "eng/runtime.h"
#include "eng/store.h"
#include "game_images.h"
#include "level_pack.h"
#include "temp_dir.h"
#include "test_font.h"
#include "world.h"

namespace {

constexpr int kSide = 10;
constexpr int kLayers = 10;

struct Environment {
    Environment()
        : assets((testsupport::WriteGameImages(dir), testsupport::WriteTestFont(dir, "assets/fonts/font.fnt"),
                  dir.Write("assets/levels/pack.txt", testsupport::ShippedLevelPack()), dir.path()),
                 {"assets"}) {
        Build();
    }
    // A fresh world (world.h) on the environment's folders.
    void Build() {
        testsupport::DropWorld();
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
    environment.Build();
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
            for (int y = 0; y < kSide; ++y)
                level->targetGrid.Set(layer, x, y, 1 + (layer + 3 * x + 5 * y) % 7);
    editor->ButRotateClick(nullptr);
    editor->ResetWithSameRotation(true);
    eng::Object::ReleasePending();
    return editor;
}

// The top face of the top gem of cell (x, y).
eng::Vec2 ColumnTop(const BoxController& board, int x, int y) {
    for (int layer = board.GetLayerListCount() - 1; layer >= 0; --layer)
        for (BoxIsometric* gem : board.GetLayerBoxes(layer))
            if (gem->GetGridPosition() == IntPoint(x, y))
                return MathIsometric::GetMeanPoint(gem->GetTopFace(), 4);
    return {};
}

void BM_EditorTouchOnAFullBoard(benchmark::State& state) {
    LevelEditorLayer* editor = FullBoardEditor();
    // Colour mode in two colours in turn: every touch recolours all ten gems of the
    // column and keeps the board full.
    eng::MenuItem* colours[2] = {eng::MenuItem::Create({1, 1}, nullptr),
                                 eng::MenuItem::Create({1, 1}, nullptr)};
    colours[0]->SetTag(2);
    colours[1]->SetTag(3);
    const eng::Vec2 point = ColumnTop(*editor->GetBoard(), 5, 5);
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        editor->ButSelectBlockColorClick(colours[turn]);
        turn = 1 - turn;
        state.ResumeTiming();
        editor->TouchLevelEditor(point);
        eng::Object::ReleasePending();
    }
    const LevelInfo* level = editor->GetLevel();
    benchcheck::Require(
        state,
        editor->GetBoard()->GetAllGems().size() == static_cast<std::size_t>(kSide * kSide * kLayers) &&
            level->targetGrid.Get(kLayers - 1, 5, 5) == editor->GetSelectedColor(),
        "the touch did not recolour the column of a full board");
}
BENCHMARK(BM_EditorTouchOnAFullBoard)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_EditorUndoOnAFullBoard(benchmark::State& state) {
    LevelEditorLayer* editor = FullBoardEditor();
    eng::MenuItem* colour = eng::MenuItem::Create({1, 1}, nullptr);
    colour->SetTag(2);
    editor->ButSelectBlockColorClick(colour);
    const eng::Vec2 point = ColumnTop(*editor->GetBoard(), 5, 5);
    const LevelInfo* level = editor->GetLevel();
    const int before = level->targetGrid.Get(kLayers - 1, 5, 5);
    bool undone = true;
    for (auto _ : state) {
        state.PauseTiming();
        editor->TouchLevelEditor(point);  // the change to take back
        eng::Object::ReleasePending();
        state.ResumeTiming();
        editor->ButUndoClick(nullptr);
        eng::Object::ReleasePending();
        undone = undone && level->targetGrid.Get(kLayers - 1, 5, 5) == before;
    }
    benchcheck::Require(state,
                        undone && editor->GetBoard()->GetAllGems().size() ==
                                      static_cast<std::size_t>(kSide * kSide * kLayers),
                        "the undo did not bring the column of a full board back");
}
BENCHMARK(BM_EditorUndoOnAFullBoard)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_RebuildOfTheSameBoard(benchmark::State& state) {
    LevelEditorLayer* editor = FullBoardEditor();
    for (auto _ : state) {
        editor->ResetWithSameRotation(true);
        eng::Object::ReleasePending();
    }
}
BENCHMARK(BM_RebuildOfTheSameBoard)->Unit(benchmark::kMillisecond);

// The editor with the shipped levels in its data folder, as a designer who copied them.
LevelEditorLayer* EditorWithTheShippedLevels() {
    LevelEditorLayer* editor = FullBoardEditor();
    static bool copied = false;
    if (!copied) {
        const std::string folder = eng::Files::Inst().WritablePath();
        for (int n = 1; n <= LevelInfo::GetLevelCount(); ++n) {
            const std::string name = "level" + std::to_string(n) + ".lvl";
            const std::string shipped = std::string(VARNOTH_SOURCE_DIR) + "/assets/levels/" + name;
            std::filesystem::copy_file(shipped, folder + name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        copied = true;
    }
    return editor;
}

void BM_EditorSolverAnswerOnAShippedLevel(benchmark::State& state) {
    LevelEditorLayer* editor = EditorWithTheShippedLevels();
    const SaveLoadLevelUI::Entry entry{"level" + std::to_string(state.range(0)) + ".lvl", false};
    std::string line;
    for (auto _ : state) {
        editor->GetPanel()->Load(entry);
        editor->WaitForSolver();
        eng::Runtime::Inst().RunFrame(1.0f / 60.0f);
        line = editor->GetSolverLabel()->Text();
        state.PauseTiming();
        // The next load must be a change for the line to ask again: an empty target
        // (CLEAR ALL, and its question answered).
        editor->ButClearFieldClick(nullptr);
        eng::Runtime::Inst().GetDialogs().Press(0);
        eng::Object::ReleasePending();
        state.ResumeTiming();
    }
    // The shortest solutions of the shipped levels (the par table the build writes holds
    // the same).
    constexpr int kOptimum[] = {3, 4, 8, 10, 13, 15, 16, 18, 21, 23, 24, 23, 25, 25, 29, 32, 33, 34, 34, 40};
    const int optimum = kOptimum[state.range(0) - 1];
    const std::string expected = "SOLVABLE IN " + std::to_string(optimum) + " MOVES";
    if (!benchcheck::Require(state, line == expected,
                             "the line shows \"" + line + "\", not \"" + expected + "\""))
        return;
    state.counters["moves"] = optimum;
}
BENCHMARK(BM_EditorSolverAnswerOnAShippedLevel)
    ->DenseRange(1, 20)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

}  // namespace
