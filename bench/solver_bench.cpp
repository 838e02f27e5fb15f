// The level solver on the shipped levels.
//
// - SolveAllShippedLevels: the time to solve all twenty levels in one run, with the
//   search's own peak memory (the largest of its tables over the levels; the process's
//   peak would count whatever ran before in the same program) as a counter;
//   LoadAllShippedLevels, loading the same files through the game's loader, is the
//   baseline measured in the same run.
// - SolveTheLastLevel: level 20 alone, with "boards_per_s", the boards expanded a second.
// Every search is checked: each level solved, in the moves its par table says.
// - ExpansionsOnTheHardestLevel: boards expanded to solve the level whose proof takes
//   the most expansions, by A* with the solver's bound, by breadth-first search (the
//   same search without the bound) and by plain breadth-first search (no bound, every
//   cell told apart). Counts, not times: *_expanded, *_finished (0 when the search ran
//   out of its budget of boards, so that its count is a floor), *_over_astar, and the
//   peak memory of each search.
// Run with --benchmark_repetitions=3 (the default here) for medians.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "bench_check.h"
#include "puzzle/Solver.h"

namespace {

constexpr int kLevels = 20;
constexpr std::uint64_t kBreadthFirstBudget = 2'000'000;  // stored boards

std::vector<LevelInfo> LoadShippedLevels() {
    std::vector<LevelInfo> levels(kLevels);
    for (int n = 1; n <= kLevels; ++n) {
        const std::string name = "level" + std::to_string(n) + ".lvl";
        if (!levels[static_cast<size_t>(n - 1)].LoadFromPath(
                std::string(VARNOTH_SOURCE_DIR) + "/assets/levels/" + name, name, n - 1))
            return {};
    }
    return levels;
}

SolveResult Solve(const LevelInfo& level, const SolveOptions& options) {
    return SolveLevel(level.startGrid, level.targetGrid, level.maxLayerCount, level.sideSize, options);
}

// The shortest solutions of the shipped levels (the par table the build writes holds the
// same).
constexpr size_t kOptimum[kLevels] = {3,  4,  8,  10, 13, 15, 16, 18, 21, 23,
                                      24, 23, 25, 25, 29, 32, 33, 34, 34, 40};

bool SolvedInItsPar(benchmark::State& state, const SolveResult& r, size_t level) {
    return benchcheck::Require(state, r.status == SolveStatus::Solved && r.moves.size() == kOptimum[level],
                               "level " + std::to_string(level + 1) + " is not solved in " +
                                   std::to_string(kOptimum[level]) + " moves");
}

void SolveAllShippedLevels(benchmark::State& state) {
    const std::vector<LevelInfo> levels = LoadShippedLevels();
    if (!benchcheck::Require(state, !levels.empty(), "the shipped levels do not load")) return;
    size_t peakBytes = 0;
    std::uint64_t expanded = 0;
    for (auto _ : state) {
        expanded = 0;
        for (size_t i = 0; i < levels.size(); ++i) {
            const SolveResult r = Solve(levels[i], {});
            if (!SolvedInItsPar(state, r, i)) return;
            peakBytes = std::max(peakBytes, r.peakBytes);
            expanded += r.expanded;
        }
    }
    state.counters["expanded"] = static_cast<double>(expanded);
    state.counters["search_peak_MiB"] = static_cast<double>(peakBytes) / (1024.0 * 1024.0);
}
BENCHMARK(SolveAllShippedLevels)->Repetitions(3)->Unit(benchmark::kMillisecond);

void SolveTheLastLevel(benchmark::State& state) {
    const std::vector<LevelInfo> levels = LoadShippedLevels();
    if (!benchcheck::Require(state, !levels.empty(), "the shipped levels do not load")) return;
    std::uint64_t expanded = 0;
    for (auto _ : state) {
        const SolveResult r = Solve(levels.back(), {});
        if (!SolvedInItsPar(state, r, levels.size() - 1)) return;
        expanded += r.expanded;
    }
    state.counters["boards_per_s"] =
        benchmark::Counter(static_cast<double>(expanded), benchmark::Counter::kIsRate);
}
BENCHMARK(SolveTheLastLevel)->Repetitions(3)->Unit(benchmark::kMillisecond);

void LoadAllShippedLevels(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LoadShippedLevels());
}
BENCHMARK(LoadAllShippedLevels)->Repetitions(3)->Unit(benchmark::kMillisecond);

void ExpansionsOnTheHardestLevel(benchmark::State& state) {
    const std::vector<LevelInfo> levels = LoadShippedLevels();
    if (!benchcheck::Require(state, !levels.empty(), "the shipped levels do not load")) return;
    // The hardest level: the one whose A* search expands the most boards.
    size_t hardest = 0;
    std::uint64_t most = 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::uint64_t expanded = Solve(levels[i], {}).expanded;
        if (expanded > most) {
            most = expanded;
            hardest = i;
        }
    }
    SolveResult astar;
    SolveResult bfs;
    SolveResult plain;
    for (auto _ : state) {
        astar = Solve(levels[hardest], {});
        SolveOptions options;
        options.maxStates = kBreadthFirstBudget;
        options.method = SearchMethod::BreadthFirst;
        bfs = Solve(levels[hardest], options);
        options.method = SearchMethod::PlainBreadthFirst;
        plain = Solve(levels[hardest], options);
    }
    if (!SolvedInItsPar(state, astar, hardest)) return;
    for (const SolveResult* r : {&bfs, &plain})
        if (!benchcheck::Require(state, r->status == SolveStatus::Solved || r->status == SolveStatus::Unknown,
                                 "a breadth-first search found no answer and did not run out of its budget"))
            return;
    state.SetLabel("level" + std::to_string(hardest + 1) + ", " + std::to_string(astar.moves.size()) +
                   " moves");
    const double mib = 1024.0 * 1024.0;
    state.counters["astar_expanded"] = static_cast<double>(astar.expanded);
    state.counters["astar_peak_MiB"] = static_cast<double>(astar.peakBytes) / mib;
    for (const auto& [name, r] : {std::pair{"bfs", &bfs}, std::pair{"plain_bfs", &plain}}) {
        const std::string n = name;
        state.counters[n + "_expanded"] = static_cast<double>(r->expanded);
        state.counters[n + "_finished"] = r->status == SolveStatus::Solved ? 1 : 0;
        state.counters[n + "_over_astar"] =
            static_cast<double>(r->expanded) / static_cast<double>(astar.expanded);
        state.counters[n + "_peak_MiB"] = static_cast<double>(r->peakBytes) / mib;
    }
}
BENCHMARK(ExpansionsOnTheHardestLevel)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
