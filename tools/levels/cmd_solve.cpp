// varnoth-levels solve FILE [--max-states N]: a shortest sequence of moves from the
// level's start grid to its target grid.
#include <algorithm>
#include <cstdio>

#include "commands.h"
#include "level_solving.h"

namespace {

const char* kSolveHelp =
    "usage: varnoth-levels solve FILE [--max-states N]\n"
    "\n"
    "Prints a shortest sequence of moves from the level's start grid to its target grid\n"
    "under the game's rules (gems of one colour are interchangeable). The first line is\n"
    "'solved N', 'unsolvable' (every board reachable from the start was searched, or the\n"
    "two grids hold different gems) or 'unknown' (the budget ran out). After 'solved N'\n"
    "come N lines 'X1 Y1 X2 Y2': move the top gem of column (X1, Y1) onto column (X2, Y2).\n"
    "\n"
    "Why the answer is a shortest one: the search is A* with a lower bound that never\n"
    "exceeds the moves still needed, so the first time it takes the target off its queue\n"
    "it has reached it by a shortest path. The bound: every gem above its column's correct\n"
    "bottom run must move at least once; and a gem can make do with one move only by going\n"
    "straight into a missing target slot of its colour in another column that holds no\n"
    "wrong gems by then. Per colour, even with the columns cleared of their wrong gems in\n"
    "the best order for that colour, some gems find no such slot; each of them moves at\n"
    "least twice. (Solver.h gives the whole argument.)\n"
    "\n"
    "  --max-states N   answer 'unknown' once N distinct boards are kept (default 2000000),\n"
    "                   or once the kept boards fill about 256 MiB, whichever comes first\n"
    "\n"
    "Exit status: 0 solved, 1 unsolvable or a refused file, 2 bad arguments, 3 unknown.\n";

int RunSolve(const CommandArgs& args) {
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::fputs(kSolveHelp, stdout);
        return kExitOk;
    }
    SolveOptions options;
    std::vector<std::string> files;
    const std::string problem =
        ParseArguments(args, {{"--max-states", &options.maxStates, 1, 4'000'000'000u}}, files);
    if (!problem.empty()) return BadArguments("solve: " + problem);
    if (files.size() != 1) return BadArguments("solve: give exactly one FILE");
    const std::string& file = files[0];

    SolvableLevel loaded = LoadSolvableLevel(file);
    if (!loaded.ok) {
        std::fprintf(stderr, "%s: refused: %s\n", file.c_str(), loaded.reason.c_str());
        return kExitFailed;
    }
    const SolveResult result = SolveLoadedLevel(loaded.level, options);
    switch (result.status) {
        case SolveStatus::Solved:
            std::printf("solved %zu\n", result.moves.size());
            for (const Move& m : result.moves)
                std::printf("%d %d %d %d\n", m.from.x, m.from.y, m.to.x, m.to.y);
            return kExitOk;
        case SolveStatus::Unsolvable:
            std::printf("unsolvable\n");
            return kExitFailed;
        case SolveStatus::Unknown:
            std::printf("unknown\n");
            return kExitUnknown;
        case SolveStatus::Refused:
            break;
    }
    std::fprintf(stderr, "%s: refused: %s\n", file.c_str(), result.reason.c_str());
    return kExitFailed;
}

}  // namespace

extern const Command kSolveCommand = {"solve", "solve FILE [--max-states N]",
                                      "print a shortest solution of the level (A* with an admissible bound; "
                                      "solve --help says why it is shortest)",
                                      RunSolve};
