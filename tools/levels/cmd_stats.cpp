// varnoth-levels stats FILE... [--max-states N]: one table row a level: its sizes, its
// gems, the places left free, the length of a shortest solution and the boards the
// search expanded to prove it.
#include <algorithm>
#include <cstdio>

#include "commands.h"
#include "level_solving.h"

namespace {

int RunStats(const CommandArgs& args) {
    SolveOptions options;
    std::vector<std::string> files;
    const std::string problem =
        ParseArguments(args, {{"--max-states", &options.maxStates, 1, 4'000'000'000u}}, files);
    if (!problem.empty()) return BadArguments("stats: " + problem);
    if (files.empty()) return BadArguments("stats: no FILE given");

    size_t width = 4;
    for (const auto& file : files) width = std::max(width, file.size());
    const int w = static_cast<int>(width);
    std::printf("%-*s %5s %7s %5s %5s %10s %9s\n", w, "file", "side", "layers", "gems", "free", "moves",
                "expanded");
    bool refusedOrUnsolvable = false;
    bool unknown = false;
    for (const auto& file : files) {
        SolvableLevel loaded = LoadSolvableLevel(file);
        if (!loaded.ok) {
            std::printf("%-*s refused: %s\n", w, file.c_str(), loaded.reason.c_str());
            refusedOrUnsolvable = true;
            continue;
        }
        const LevelInfo& level = loaded.level;
        const int gems = CountGems(level.startGrid);
        const int free = level.sideSize * level.sideSize * level.maxLayerCount - gems;
        const SolveResult result = SolveLoadedLevel(level, options);
        std::string moves = SolveStatusName(result.status);
        if (result.status == SolveStatus::Solved) moves = std::to_string(result.moves.size());
        if (result.status == SolveStatus::Unknown) unknown = true;
        if (result.status == SolveStatus::Unsolvable || result.status == SolveStatus::Refused)
            refusedOrUnsolvable = true;
        std::printf("%-*s %5d %7d %5d %5d %10s %9llu\n", w, file.c_str(), level.sideSize, level.maxLayerCount,
                    gems, free, moves.c_str(), static_cast<unsigned long long>(result.expanded));
    }
    if (refusedOrUnsolvable) return kExitFailed;
    return unknown ? kExitUnknown : kExitOk;
}

}  // namespace

extern const Command kStatsCommand = {
    "stats", "stats FILE... [--max-states N]",
    "solve each level and print a table: side, layers, gems, free places (side x side x layers - gems), "
    "shortest solution, boards expanded; exit 0 when all are solved, 3 when one is unknown, 1 otherwise",
    RunStats};
