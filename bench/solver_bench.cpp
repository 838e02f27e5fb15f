// The level solver on the shipped levels.
//
// - SolveAllShippedLevels: the time to solve all twenty levels in one run, with the
//   search's own peak memory (largest over the levels) and the process's peak resident
//   size as counters; LoadAllShippedLevels, loading the same files through the game's
//   loader, is the baseline measured in the same run.
// - ExpansionsOnTheHardestLevel: boards expanded to solve the level whose proof takes
//   the most expansions, by A* with the solver's bound, by breadth-first search (the
//   same search without the bound) and by plain breadth-first search (no bound, every
//   cell told apart). Counts, not times: *_expanded, *_finished (0 when the search ran
//   out of its budget of boards, so that its count is a floor), *_over_astar, and the
//   peak memory of each search.
// Run with --benchmark_repetitions=3 (the default here) for medians.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "ZorbelGame/LuaLoader/LevelInfo.h"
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

void SolveAllShippedLevels(benchmark::State& state) {
    const std::vector<LevelInfo> levels = LoadShippedLevels();
    if (levels.empty()) {
        state.SkipWithError("the shipped levels do not load");
        return;
    }
    size_t peakBytes = 0;
    std::uint64_t expanded = 0;
    for (auto _ : state) {
        expanded = 0;
        for (const LevelInfo& level : levels) {
            const SolveResult r = Solve(level, {});
            if (r.status != SolveStatus::Solved) state.SkipWithError("a shipped level is not solved");
            peakBytes = std::max(peakBytes, r.peakBytes);
            expanded += r.expanded;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["expanded"] = static_cast<double>(expanded);
    state.counters["search_peak_MiB"] = static_cast<double>(peakBytes) / (1024.0 * 1024.0);
    state.counters["process_maxrss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(SolveAllShippedLevels)->Repetitions(3)->Unit(benchmark::kMillisecond);

void LoadAllShippedLevels(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LoadShippedLevels());
}
BENCHMARK(LoadAllShippedLevels)->Repetitions(3)->Unit(benchmark::kMillisecond);

void ExpansionsOnTheHardestLevel(benchmark::State& state) {
    const std::vector<LevelInfo> levels = LoadShippedLevels();
    if (levels.empty()) {
        state.SkipWithError("the shipped levels do not load");
        return;
    }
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
