// varnoth-levels solve FILE [--max-states N]: a shortest sequence of moves from the
// level's start grid to its target grid, for a level the game can play (the same
// checks as check's).
#include <algorithm>
#include <cstdio>

#include "commands.h"
#include "level_solving.h"
#include "puzzle/LevelCheck.h"

namespace {

// The budget figures in this text are typed by hand. RunSolve takes its default from SolveOptions,
// so a change to that default has to be repeated here.
const char* kSolveHelp =
    "usage: varnoth-levels solve FILE [--max-states N]\n"
    "\n"
    "Prints a shortest sequence of moves from the level's start grid to its target\n"
    "grid under the game's rules (gems of one colour are interchangeable). The first\n"
    "line is 'solved N', 'unsolvable' (every board reachable from the start was\n"
    "searched) or 'unknown' (the budget ran out). After 'solved N' come N lines 'X1\n"
    "Y1 X2 Y2': move the top gem of column (X1, Y1) onto column (X2, Y2). A level\n"
    "the game cannot play (a side it does not draw, grids of different gems, a start\n"
    "that already equals the target, ...) is refused as check refuses it, before any\n"
    "search.\n"
    "\n"
    "Why the answer is a shortest one: the search is A* with a lower bound that\n"
    "never exceeds the moves still needed, so the first time it takes the target off\n"
    "its queue it has reached it by a shortest path. The bound: every gem above its\n"
    "column's correct bottom run must move at least once; and a gem can make do with\n"
    "one move only by going straight into a missing target slot of its colour in\n"
    "another column that holds no wrong gems by then. Per colour, even with the\n"
    "columns cleared of their wrong gems in the best order for that colour, some\n"
    "gems find no such slot; each of them moves at least twice. (Solver.h gives the\n"
    "whole argument.)\n"
    "\n"
    "  --max-states N   answer 'unknown' once N distinct boards are kept (default\n"
    "                   2000000), or once the kept boards fill about 256 MiB,\n"
    "                   whichever comes first\n"
    "\n"
    "Exit status: 0 solved, 1 unsolvable or a refused file, 2 bad arguments,\n"
    "3 unknown.\n";

// Refusals go to stderr, while the three answers of a search go to stdout with their own exit
// codes. A script can therefore read the first line of stdout, or just the code: 0 solved, 1
// unsolvable or refused, 3 unknown.
int RunSolve(const CommandArgs& args) {
    SolveOptions options;
    std::vector<std::string> files;
    // ParseArguments writes maxStates only when the option is given, so without it the default of
    // SolveOptions stands. The lower bound of 1 turns a budget of zero into a bad argument.
    const std::string problem =
        ParseArguments(args, {{"--max-states", &options.maxStates, 1, 4'000'000'000u}}, files);
    if (!problem.empty()) return BadArguments("solve: " + problem);
    if (files.size() != 1) return BadArguments("solve: give exactly one FILE");
    const std::string& file = files[0];

    // This first gate covers loading and what the solver can take in. Passing it does not mean
    // that the game can play the level, which is asked separately below.
    SolvableLevel loaded = LoadSolvableLevel(file);
    if (!loaded.ok) {
        std::fprintf(stderr, "%s: refused: %s\n", Printable(file).c_str(), loaded.reason.c_str());
        return kExitFailed;
    }
    // What the game cannot play has no solution to print, however short: a start equal
    // to the target is never won (the game tests for the win only after a move).
    const LevelInfo& level = loaded.level;
    // Every problem found is listed in one message, joined by "; ", so a level with two faults
    // shows both in a single run. The test has to come before the search, or a level whose start
    // equals its target could be reported as solved.
    const std::vector<std::string> problems =
        FindPlayProblems(level.startGrid, level.targetGrid, level.maxLayerCount, level.sideSize);
    if (!problems.empty()) {
        std::fprintf(stderr, "%s: not playable: %s\n", Printable(file).c_str(),
                     JoinProblems(problems).c_str());
        return kExitFailed;
    }
    const SolveResult result = SolveLoadedLevel(loaded.level, options);
    // Three cases return from inside the switch; only Refused breaks out, to the message after it.
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a status is added.
    switch (result.status) {
        case SolveStatus::Solved:
            std::printf("solved %zu\n", result.moves.size());
            // One line a move, in playing order, source column first: "0 1 2 1" takes the top gem
            // of column (0, 1) to column (2, 1). The count printed before is the length of this
            // same list, so a reader knows how many lines follow.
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
    // Reached when the solver itself turns the level down after both earlier gates let it through;
    // the reason is then the solver's own.
    std::fprintf(stderr, "%s: refused: %s\n", Printable(file).c_str(), result.reason.c_str());
    return kExitFailed;
}

}  // namespace

extern const Command kSolveCommand = {"solve", "solve FILE [--max-states N]",
                                      "print a shortest solution of a level the game can play (A* with an "
                                      "admissible bound; solve --help says why it is shortest)",
                                      RunSolve, kSolveHelp};
