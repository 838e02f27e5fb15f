// The board's heavy steps on the largest board: side 10, 10 layers, full of gems
// (1000 gems, 100 to a layer). A quarter turn (RotateBoxField(1)) is measured against
// the re-projection alone (UpdateProjectionsOnly), which it contains; the full depth
// sort (SortByLayers) is the rest of it. A move, two taps on the same board with one
// top cell left free, re-sorts only the target layer and is measured against the
// full sort. Run with, e.g.,
//   board_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//               --benchmark_report_aggregates_only=true
// and compare the medians: turn / projection, sort / turn (the share spent sorting)
// and move / sort.
#include <benchmark/benchmark.h>

#include "CommonClasses/CorePlatform/InputHelper.h"
#include "CommonClasses/Ferrox/SharedPtr.h"
#include "ZorbelGame/Gameplay/BoxController.h"
#include "ZorbelGame/Gameplay/MathIsometric.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "asset_root.h"
#include "eng/files.h"
#include "eng/object.h"
#include "eng/runtime.h"
#include "eng/store.h"
#include "game_images.h"
#include "temp_dir.h"

namespace {

constexpr int kSide = 10;
constexpr int kLayers = 10;

// Images, the window size and a store of its own, once for the whole run.
struct Environment {
    Environment() : assets((testsupport::WriteGameImages(dir), dir.path()), {"assets"}) {
        eng::Files::MakeDirs(dir / "data");
        eng::Files::Inst().SetWritablePath(dir / "data");
        eng::Store::Inst().Open(dir / "data/store.db");
        eng::Runtime::Inst().SetFrameSize({1136, 640});
        eng::Runtime::Inst().SetDesignResolution({1136, 640});
        InputHelper::SetUnscaledWindowSize({1136, 640});
    }
    testsupport::TempDir dir;
    testsupport::ScopedAssetRoot assets;
};

void EnsureEnvironment() {
    static Environment environment;
}

// The full board; with `freeTopCell` the top gem of cell (0, 0) is left out, so that
// a move is possible.
eng::Held<BoxController> FullBoard(bool freeTopCell) {
    EnsureEnvironment();
    auto level = MemoryManagement::make_shared<LevelInfo>();
    level->maxLayerCount = kLayers;
    level->sideSize = kSide;
    level->startGrid.Init(kLayers, kSide);
    for (int layer = 0; layer < kLayers; ++layer)
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < kSide; ++y)
                level->startGrid.Set(layer, x, y, 1 + (layer + 3 * x + 5 * y) % 7);
    if (freeTopCell) level->startGrid.Set(kLayers - 1, 0, 0, 0);
    level->targetGrid = level->startGrid;
    level->workingGrid = LevelInfo::WorkingGrid::Start;

    eng::Held<BoxController> board(BoxController::Create(nullptr, false));
    board->SetCenterPoint({534, 384}, 576);
    board->SetLevelInfo(level);
    board->ResetWithSameRotation(false);
    eng::Object::ReleasePending();
    return board;
}

eng::Vec2 TopOf(const BoxController& board, int x, int y, int layer) {
    for (BoxIsometric* gem : board.GetLayerBoxes(layer))
        if (gem->GetGridPosition() == IntPoint(x, y))
            return MathIsometric::GetMeanPoint(gem->GetTopFace(), 4);
    return {};
}

void BM_RotateBoxField(benchmark::State& state) {
    eng::Held<BoxController> board = FullBoard(false);
    for (auto _ : state) board->RotateBoxField(1);
    state.counters["gems"] = static_cast<double>(board->GetAllGems().size());
}
BENCHMARK(BM_RotateBoxField)->Unit(benchmark::kMicrosecond);

void BM_UpdateProjectionsOnly(benchmark::State& state) {
    eng::Held<BoxController> board = FullBoard(false);
    for (auto _ : state) board->UpdateProjectionsOnly();
}
BENCHMARK(BM_UpdateProjectionsOnly)->Unit(benchmark::kMicrosecond);

void BM_SortByLayers(benchmark::State& state) {
    eng::Held<BoxController> board = FullBoard(false);
    for (auto _ : state) board->SortByLayers();
}
BENCHMARK(BM_SortByLayers)->Unit(benchmark::kMicrosecond);

// One move per iteration, on the top layer: the top gem of (9, 9) onto (0, 0), then
// back again on the next iteration, each by two taps (select, target).
void BM_MoveOnFullBoard(benchmark::State& state) {
    eng::Held<BoxController> board = FullBoard(true);
    const int top = kLayers - 1;
    const eng::Vec2 farGem = TopOf(*board.get(), 9, 9, top);
    const eng::Vec2 nearTarget = TopOf(*board.get(), 0, 0, top - 1);
    const eng::Vec2 farTarget = TopOf(*board.get(), 9, 9, top - 1);
    board->OnTouchBegin(farGem);
    board->OnTouchBegin(nearTarget);
    const eng::Vec2 nearGem = TopOf(*board.get(), 0, 0, top);
    board->OnTouchBegin(nearGem);
    board->OnTouchBegin(farTarget);
    const LevelArray3D& grid = board->GetLevelInfo()->startGrid;
    if (grid.Get(top, 0, 0) != 0 || grid.Get(top, 9, 9) == 0) {
        state.SkipWithError("the set-up moves did not happen");
        return;
    }

    bool there = false;
    for (auto _ : state) {
        board->OnTouchBegin(there ? nearGem : farGem);
        board->OnTouchBegin(there ? farTarget : nearTarget);
        there = !there;
    }
    if (grid.Get(top, 0, 0) == 0 && grid.Get(top, 9, 9) == 0) state.SkipWithError("a move was refused");
}
BENCHMARK(BM_MoveOnFullBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
