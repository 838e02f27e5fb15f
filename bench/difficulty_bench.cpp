// The difficulty measures and the generator that aims at them.
//
// - GenerateSide8 / GenerateSide10: the generator's time to make one level of side 8
//   (the target of level 16) and of side 10 (level 20), over kTries tries of starts on
//   the target's own cells, with the default rules and measures. Each checks that a level
//   came out and reports its par and relative planning. Baseline in the same run:
//   SearchSide8 / SearchSide10, the same tries judged by their shortest solution alone
//   (what the generator did before it measured planning).
// - StatsAllLevels: every measure `varnoth-levels stats` prints, for all twenty shipped
//   levels; checks that each level was solved and its trap decided. Baseline in the same
//   run: SolveAllLevels, the twenty shortest solutions alone.
// Run with --benchmark_repetitions=3 (the default here) for medians; compare each pair
// as a ratio of medians.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "puzzle/Difficulty.h"
#include "puzzle/LevelGenerator.h"

namespace {

constexpr int kLevels = 20;
constexpr int kTries = 10;

bool LoadLevel(int number, LevelInfo& level) {
    const std::string name = "level" + std::to_string(number) + ".lvl";
    return level.LoadFromPath(std::string(VARNOTH_SOURCE_DIR) + "/assets/levels/" + name, name, number - 1);
}

GeneratorOptions Options() {
    GeneratorOptions options;
    options.recipe.onTargetCells = true;
    options.tries = kTries;
    return options;
}

void Generate(benchmark::State& state, int number) {
    LevelInfo level;
    if (!LoadLevel(number, level)) {
        state.SkipWithError("the shipped level does not load");
        return;
    }
    GeneratedStart made;
    for (auto _ : state) {
        made = GenerateStart(level.targetGrid, level.maxLayerCount, level.sideSize, Options(), 1);
        if (!made.ok) state.SkipWithError("no level came out");
    }
    state.SetLabel("level" + std::to_string(number) + " side " + std::to_string(level.sideSize));
    state.counters["par"] = made.measures.par;
    state.counters["planning"] = made.measures.planning;
}

// The same tries, each judged by its shortest solution only.
void Search(benchmark::State& state, int number) {
    LevelInfo level;
    if (!LoadLevel(number, level)) {
        state.SkipWithError("the shipped level does not load");
        return;
    }
    const GeneratorOptions options = Options();
    int solved = 0;
    for (auto _ : state) {
        std::mt19937 random(1);
        solved = 0;
        for (int i = 0; i < kTries; ++i) {
            const auto start =
                RandomStart(level.targetGrid, level.maxLayerCount, level.sideSize, options.recipe, random);
            if (!start) continue;
            const SolveResult r = SolveLevel(*start, level.targetGrid, level.maxLayerCount, level.sideSize);
            solved += r.status == SolveStatus::Solved ? 1 : 0;
        }
        if (solved == 0) state.SkipWithError("no try was solved");
    }
    state.counters["solved"] = solved;
}

void GenerateSide8(benchmark::State& state) {
    Generate(state, 16);
}
void SearchSide8(benchmark::State& state) {
    Search(state, 16);
}
void GenerateSide10(benchmark::State& state) {
    Generate(state, 20);
}
void SearchSide10(benchmark::State& state) {
    Search(state, 20);
}
BENCHMARK(GenerateSide8)->Repetitions(3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchSide8)->Repetitions(3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(GenerateSide10)->Repetitions(3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchSide10)->Repetitions(3)->Iterations(1)->Unit(benchmark::kMillisecond);

std::vector<LevelInfo> AllLevels() {
    std::vector<LevelInfo> levels(kLevels);
    for (int n = 1; n <= kLevels; ++n)
        if (!LoadLevel(n, levels[static_cast<size_t>(n - 1)])) return {};
    return levels;
}

void StatsAllLevels(benchmark::State& state) {
    const std::vector<LevelInfo> levels = AllLevels();
    if (levels.empty()) {
        state.SkipWithError("the shipped levels do not load");
        return;
    }
    int traps = 0;
    for (auto _ : state) {
        traps = 0;
        for (const LevelInfo& level : levels) {
            const Difficulty d =
                MeasureDifficulty(level.startGrid, level.targetGrid, level.maxLayerCount, level.sideSize);
            if (d.solution.status != SolveStatus::Solved || d.trap == TrapVerdict::Unknown)
                state.SkipWithError("a level was not measured whole");
            traps += d.trap == TrapVerdict::Trap ? 1 : 0;
        }
    }
    state.counters["traps"] = traps;
}
BENCHMARK(StatsAllLevels)->Repetitions(3)->Iterations(1)->Unit(benchmark::kMillisecond);

void SolveAllLevels(benchmark::State& state) {
    const std::vector<LevelInfo> levels = AllLevels();
    if (levels.empty()) {
        state.SkipWithError("the shipped levels do not load");
        return;
    }
    for (auto _ : state) {
        for (const LevelInfo& level : levels) {
            const SolveResult r =
                SolveLevel(level.startGrid, level.targetGrid, level.maxLayerCount, level.sideSize);
            if (r.status != SolveStatus::Solved) state.SkipWithError("a level was not solved");
        }
    }
}
BENCHMARK(SolveAllLevels)->Repetitions(3)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
