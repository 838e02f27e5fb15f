// What a durable progress change costs, against one single-value store commit in the
// same run: a balance change (one commit), opening a level with points (both values in
// one commit), and, for comparison, the same two values in two commits as a spend
// would cost if it were done in two steps. All wait on the disk, so they are timed in
// wall-clock time. Run with, e.g.,
//   progress_bench --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//                  --benchmark_report_aggregates_only=true
// and compare the medians.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "ZorbelGame/Progress/LevelProgress.h"
#include "eng/files.h"
#include "eng/store.h"
#include "temp_dir.h"

namespace {

// Each benchmark gets a store of its own in a fresh folder.
class FreshStore {
public:
    FreshStore() {
        eng::Files::Inst().SetWritablePath(dir_.path());
        ok_ = eng::Store::Inst().Open(dir_ / "store.db");
        LevelProgress::Inst()->Reload();
    }
    ~FreshStore() { eng::Store::Inst().Close(); }
    bool Ok() const { return ok_; }

private:
    testsupport::TempDir dir_;
    bool ok_ = false;
};

bool CommitOne(const char* key, int32_t value) {
    eng::Store::Batch batch(eng::Store::Inst());
    batch.SetInt(key, value);
    return batch.Commit();
}

void BM_OneStoreCommit(benchmark::State& state) {
    FreshStore store;
    if (!store.Ok()) return state.SkipWithError("cannot open the store");
    int32_t value = 0;
    for (auto _ : state) {
        if (!CommitOne("bench.value", value++)) return state.SkipWithError("commit failed");
    }
}
BENCHMARK(BM_OneStoreCommit)->UseRealTime();

void BM_AddUnlockPoints(benchmark::State& state) {
    FreshStore store;
    if (!store.Ok()) return state.SkipWithError("cannot open the store");
    for (auto _ : state) {
        if (!LevelProgress::Inst()->AddUnlockPoints(1)) return state.SkipWithError("commit failed");
    }
}
BENCHMARK(BM_AddUnlockPoints)->UseRealTime();

void BM_SpendPointsForNextLevel(benchmark::State& state) {
    FreshStore store;
    if (!store.Ok()) return state.SkipWithError("cannot open the store");
    LevelProgress& progress = *LevelProgress::Inst();
    progress.AddUnlockPoints(1 << 30);
    for (auto _ : state) {
        if (progress.GetUnlockedLevelIndex() + 1 >= 20) {  // the last level is open: start over
            state.PauseTiming();
            CommitOne(LevelProgress::kUnlockedLevelIndexKey, 0);
            progress.Reload();
            state.ResumeTiming();
        }
        if (!progress.SpendPointsForNextLevel()) return state.SkipWithError("spend failed");
    }
}
BENCHMARK(BM_SpendPointsForNextLevel)->UseRealTime();

void BM_TwoValuesInTwoCommits(benchmark::State& state) {
    FreshStore store;
    if (!store.Ok()) return state.SkipWithError("cannot open the store");
    int32_t value = 0;
    for (auto _ : state) {
        ++value;
        if (!CommitOne(LevelProgress::kUnlockPointsKey, value) ||
            !CommitOne(LevelProgress::kUnlockedLevelIndexKey, value)) {
            return state.SkipWithError("commit failed");
        }
    }
}
BENCHMARK(BM_TwoValuesInTwoCommits)->UseRealTime();

}  // namespace
