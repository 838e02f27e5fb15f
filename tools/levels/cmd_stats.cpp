// varnoth-levels stats FILE... [--max-states N] [--seed S] [--runs N]: one table row a
// level: its sizes, its gems, the places left free, the length of a shortest solution
// and the boards the search expanded to prove it; then how much the level asks for
// planning beyond its length (Difficulty.h), measured by seeded games of players who
// do not plan.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "commands.h"
#include "level_solving.h"
#include "puzzle/Difficulty.h"

// Also declared in commands.h for the help of generate, so it needs external linkage. Two worked
// values: with par 10 and a median random-tie result of 14, plan is (14 - 10) / 10 = 0.40; with
// par 10 and a median greedy result of 11, two is 12, because par + 2 is the floor. The defaults
// in the last line are typed by hand, while RunStats reads them from DifficultyOptions, so the two
// must be kept in step.
extern const char* const kMeasuresHelp =
    "The difficulty measures (stats, generate) come from seeded games of players who do not\n"
    "plan, against par, the length of a shortest solution. Words: a column's correct prefix\n"
    "is its run from the bottom that matches its target; gems above it are misplaced; a\n"
    "clean column has none; a move puts a gem home when a misplaced gem lands in the next\n"
    "slot a clean column wants, in its colour; a gem is parked when it lands where it covers\n"
    "no slot still to be filled; a column needs digging when under its misplaced top lies\n"
    "another misplaced gem or a slot still to be filled. A move is sensible when it takes a\n"
    "misplaced gem home, or parks it from a column that needs digging, and is not the\n"
    "reverse of the move just made (every legal move counts when none is sensible).\n"
    "Moves between interchangeable columns (same gems, same target) are one choice.\n"
    "  greedy player: a gem home whenever it can; else digs out the column with the fewest\n"
    "    misplaced gems onto the parking column with the fewest; the first choice in board\n"
    "    order breaks ties. Random-tie greedy: the same, ties broken at random. Random\n"
    "    sensible player: any sensible move, at random. Every game gives up after 20 x par.\n"
    "  greedy   the greedy player's moves      gap   greedy - par\n"
    "  luck     share of random-tie greedy games that finish at par\n"
    "  plan     relative planning: (median random-tie greedy result - par) / par\n"
    "  opt      along optimal play (the first sensible move that keeps to a shortest solution\n"
    "           at each step), the share of the sensible moves on offer that keep to one\n"
    "  rand2*   share of random sensible games that earn two stars or more\n"
    "  greed*   the stars the greedy player earns\n"
    "  done     share of random sensible games that finish within 20 x par moves\n"
    "  trap     yes when no shortest solution puts a gem home whenever one can go home (the\n"
    "           player must hold a gem back); unknown when the search ran out of its budget\n"
    "  two      the most moves that earn two stars: the median greedy result, at least par + 2\n"
    "Defaults: --seed 1, --runs 201 games of each random player.\n";

namespace {

const char* const kStatsUsage =
    "stats FILE... [--quick] [--max-states N] [--seed S] [--runs N] [--trap-states N]";

// "12.5%", or "-" for a share that could not be measured.
std::string Percent(double share) {
    // NaN stands for a measure that was not taken. It has to be caught before formatting, since
    // printf would print it as "nan".
    if (std::isnan(share)) return "-";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", 100.0 * share);
    return text;
}

// Two decimals and the same dash for NaN: 0.4 becomes "0.40". Used for plan, a ratio to par that
// can exceed 1 and so is not shown as a percentage.
std::string Fraction(double value) {
    if (std::isnan(value)) return "-";
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string Count(const std::optional<int>& value) {
    // The test is for presence, not for a nonzero number, so a measured 0 would print as "0".
    return value ? std::to_string(*value) : "-";
}

int RunStats(const CommandArgs& args) {
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::printf("usage: varnoth-levels %s\n\n%s", kStatsUsage, kMeasuresHelp);
        std::printf(
            "\n  --quick           leave out opt and trap, the two measures that search (\"-\")\n"
            "  --trap-states N   the boards the searches behind opt and trap may look at (default\n"
            "                    5000000); past them they print unknown\n"
            "\nExit status: 0 all measured, 1 a refused file or no solution, 2 bad arguments, 3 a\n"
            "search ran out of its budget.\n");
        return kExitOk;
    }
    DifficultyOptions options;
    // ToolOption writes through 64-bit pointers, so the narrower seed and runs go through these
    // locals. They start from the defaults, and an option left out therefore copies its default
    // back unchanged.
    std::uint64_t seed = options.seed;
    std::uint64_t runs = static_cast<std::uint64_t>(options.runs);
    std::vector<std::string> files;
    bool quick = false;
    // The limits keep the casts below exact: a seed fits 32 bits and at most 100000 runs fit an
    // int. At least one run is required, so there is always a game to take a median or a share
    // from.
    const std::string problem = ParseArguments(args,
                                               {{"--quick", nullptr, 0, 0, &quick},
                                                {"--max-states", &options.solve.maxStates, 1, 4'000'000'000u},
                                                {"--seed", &seed, 0, 0xffffffffu},
                                                {"--runs", &runs, 1, 100'000},
                                                {"--trap-states", &options.trapStates, 1, 100'000'000}},
                                               files);
    if (!problem.empty()) return BadArguments("stats: " + problem);
    if (files.empty()) return BadArguments("stats: no FILE given");
    options.seed = static_cast<std::uint32_t>(seed);
    // Both searching measures are switched together; the games of the other measures are still
    // played under --quick.
    options.optimalShare = !quick;
    options.trap = !quick;
    options.runs = static_cast<int>(runs);

    // Starts at 4, the length of the heading "file", and grows to the longest path:
    // "levels/level1.txt" makes the column 17 wide. Length is counted in bytes, as printf counts
    // its padding.
    size_t width = 4;
    for (const auto& file : files) width = std::max(width, file.size());
    // A "*" width in printf must be an int; passing a size_t there is undefined behaviour.
    const int w = static_cast<int>(width);
    // These widths are repeated in the two row formats below, the first six numbers in one and the
    // ten measures in the other. Changing a width or adding a column means changing the heading
    // and the matching row format together.
    std::printf("%-*s %5s %7s %5s %5s %10s %9s %6s %4s %6s %5s %6s %6s %6s %6s %5s %4s\n", w, "file", "side",
                "layers", "gems", "free", "moves", "expanded", "greedy", "gap", "luck", "plan", "opt",
                "rand2*", "greed*", "done", "trap", "two");
    bool refusedOrUnsolvable = false;
    bool unknown = false;
    // A level that fails is noted and the loop goes on, so one bad file does not hide the figures
    // of the others. The exit code is settled after the last row.
    for (const auto& file : files) {
        SolvableLevel loaded = LoadSolvableLevel(file);
        if (!loaded.ok) {
            std::printf("%-*s refused: %s\n", w, file.c_str(), loaded.reason.c_str());
            refusedOrUnsolvable = true;
            continue;
        }
        const LevelInfo& level = loaded.level;
        const int gems = CountGems(level.startGrid);
        // Places in the whole board less the gems: side 3 with 4 layers has 3 x 3 x 4 = 36 places,
        // so 27 gems leave 9 free. It is counted on the start grid.
        const int free = level.sideSize * level.sideSize * level.maxLayerCount - gems;
        // This call also solves the level, and its solution supplies the moves and expanded
        // columns, so no separate search is run here.
        const Difficulty d = MeasureDifficulty(level.startGrid, level.targetGrid, level.maxLayerCount,
                                               level.sideSize, options);
        const SolveResult& result = d.solution;
        // The moves column holds the status word unless the level was solved, when the length of
        // the solution replaces it.
        std::string moves = SolveStatusName(result.status);
        if (result.status == SolveStatus::Solved) moves = std::to_string(result.moves.size());
        if (result.status == SolveStatus::Unknown) unknown = true;
        if (result.status == SolveStatus::Unsolvable || result.status == SolveStatus::Refused)
            refusedOrUnsolvable = true;
        std::printf("%-*s %5d %7d %5d %5d %10s %9llu", w, file.c_str(), level.sideSize, level.maxLayerCount,
                    gems, free, moves.c_str(), static_cast<unsigned long long>(result.expanded));
        // The measures are taken against par, which exists only for a solved level. Other rows
        // stop after the expanded column.
        if (result.status == SolveStatus::Solved) {
            // A solved level can still make the command exit with 3, when the search behind trap
            // ran out of its budget.
            if (d.trap == TrapVerdict::Unknown) unknown = true;
            // The strings built in this call are temporaries that live until the whole statement
            // ends, so their c_str() pointers stay valid while printf reads them. Moving one into
            // an earlier statement without keeping the string would leave it dangling. GreedyGap
            // is asked for only when the greedy player has a result.
            std::printf(" %6s %4s %6s %5s %6s %6s %6d %6s %5s %4d", Count(d.greedy).c_str(),
                        d.greedy ? std::to_string(d.GreedyGap()).c_str() : "-", Percent(d.luck).c_str(),
                        Fraction(d.planning).c_str(), Percent(d.optimalShare).c_str(),
                        Percent(d.randomTwoStars).c_str(), d.greedyStars, Percent(d.randomFinished).c_str(),
                        TrapVerdictName(d.trap), d.stars.two);
        }
        std::printf("\n");
    }
    // Failure outranks unknown: with one level refused and another out of budget, the exit code is
    // 1.
    if (refusedOrUnsolvable) return kExitFailed;
    return unknown ? kExitUnknown : kExitOk;
}

}  // namespace

extern const Command kStatsCommand = {
    "stats", kStatsUsage,
    "solve each level and print a table: side, layers, gems, free places (side x side x layers - gems), "
    "shortest solution (moves), boards expanded, and the difficulty measures (below); exit 0 when all are "
    "measured, 3 when a search ran out of its budget, 1 when a level is refused or has no solution",
    RunStats};
