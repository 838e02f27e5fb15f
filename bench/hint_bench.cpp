// The hint's search, as the gameplay screen runs it (its budget of boards and memory),
// from the positions a player reaches: levels 11 to 20, each after 0 to 10 random legal
// moves from its start (one seeded walk a level), 110 positions in all.
//
// - HintFromPlayedPositions: every position once per iteration, each search timed on
//   its own. Counters: median_ms and worst_ms over the searches, budget_outs (searches
//   that gave up), expanded_per_second (boards taken off the queue and expanded, over
//   the time of all searches) and peak_MiB (the largest search's own tables).
// - HintFromLevelStarts: the same searches from the ten starts alone (the par the
//   build works out), the baseline measured in the same run.
// Run with --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true and
// quote the medians; one core is what a phone gives the search.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "ZorbelGame/Gameplay/MoveRules.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "puzzle/Solver.h"

namespace {

constexpr int kFirstLevel = 11;
constexpr int kLastLevel = 20;
constexpr int kLongestWalk = 10;

struct Position {
    const LevelInfo* level;
    LevelArray3D grid;
};

const std::vector<LevelInfo>& Levels() {
    static const std::vector<LevelInfo> levels = [] {
        std::vector<LevelInfo> loaded;
        for (int n = kFirstLevel; n <= kLastLevel; ++n) {
            const std::string name = "level" + std::to_string(n) + ".lvl";
            LevelInfo level;
            if (!level.LoadFromPath(std::string(VARNOTH_SOURCE_DIR) + "/assets/levels/" + name, name, n - 1))
                return std::vector<LevelInfo>{};
            loaded.push_back(level);
        }
        return loaded;
    }();
    return levels;
}

// Each level's start and the boards after 1 to kLongestWalk random legal moves.
std::vector<Position> Positions(int longestWalk) {
    std::vector<Position> positions;
    for (const LevelInfo& level : Levels()) {
        std::mt19937 random(static_cast<unsigned>(level.levelIndex + 1));
        LevelArray3D grid = level.startGrid;
        for (int walk = 0; walk <= longestWalk; ++walk) {
            if (walk > 0) {
                const std::vector<Move> moves = LegalMoves(grid, level.maxLayerCount);
                if (moves.empty()) break;
                ApplyMove(grid, level.maxLayerCount, moves[random() % moves.size()]);
            }
            positions.push_back({&level, grid});
        }
    }
    return positions;
}

SolveOptions HintOptions() {
    SolveOptions options;
    options.maxStates = ZorbelGameplayLayer::kHintStates;
    options.maxBytes = ZorbelGameplayLayer::kHintBytes;
    return options;
}

void RunHints(benchmark::State& state, int longestWalk) {
    const std::vector<Position> positions = Positions(longestWalk);
    if (positions.empty()) {
        state.SkipWithError("the shipped levels do not load");
        return;
    }
    std::vector<double> millis;
    double seconds = 0;
    std::uint64_t expanded = 0, budgetOuts = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        for (const Position& p : positions) {
            const auto start = std::chrono::steady_clock::now();
            const SolveResult r = SolveLevel(p.grid, p.level->targetGrid, p.level->maxLayerCount,
                                             p.level->sideSize, HintOptions());
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            benchmark::DoNotOptimize(r.moves.data());
            millis.push_back(took * 1000.0);
            seconds += took;
            expanded += r.expanded;
            peak = std::max(peak, r.peakBytes);
            if (r.status == SolveStatus::Unknown) ++budgetOuts;
            if (r.status == SolveStatus::Refused || r.status == SolveStatus::Unsolvable)
                state.SkipWithError("a played position has no hint");
        }
    }
    std::sort(millis.begin(), millis.end());
    state.counters["searches"] = static_cast<double>(positions.size());
    state.counters["median_ms"] = millis[millis.size() / 2];
    state.counters["worst_ms"] = millis.back();
    state.counters["budget_outs"] = static_cast<double>(budgetOuts);
    state.counters["expanded_per_second"] = seconds > 0 ? static_cast<double>(expanded) / seconds : 0;
    state.counters["peak_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}

void HintFromPlayedPositions(benchmark::State& state) {
    RunHints(state, kLongestWalk);
}
BENCHMARK(HintFromPlayedPositions)->Iterations(1)->Unit(benchmark::kMillisecond);

void HintFromLevelStarts(benchmark::State& state) {
    RunHints(state, 0);
}
BENCHMARK(HintFromLevelStarts)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
