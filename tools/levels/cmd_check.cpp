// varnoth-levels check FILE... [--max-states N]: loads every file as the game does and says, one line a
// file, whether the game can play it: OK only for a level the game can draw and win
// (with its sizes, its gems and the length of a shortest solution), else why not. The
// faults found without a search are the ones the level editor's live line names.
#include <cstdio>

#include "commands.h"
#include "level_solving.h"
#include "puzzle/LevelCheck.h"

namespace {

// Every line of the command goes out here: "FILE: VERDICT", one line a file whatever
// its name holds (what the file itself says is Printable already).
void Report(const std::string& file, const std::string& verdict) {
    std::printf("%s: %s\n", Printable(file).c_str(), verdict.c_str());
}

// The worst outcome so far: a failed file outweighs a search that ran out of budget.
struct Outcome {
    bool failed = false;
    bool unknown = false;
    int Status() const { return failed ? kExitFailed : unknown ? kExitUnknown : kExitOk; }
};

void CheckFile(const std::string& file, const SolveOptions& options, Outcome& outcome) {
    LoadedLevel loaded = LoadLevelFile(file);
    if (!loaded.ok) {
        outcome.failed = true;
        Report(file, "refused: " + JoinProblems(loaded.problems));
        return;
    }
    // What the loader read otherwise than written (rows cut or padded) goes with
    // whatever the verdict is: it may be why the level is not playable.
    const std::string warnings =
        loaded.problems.empty() ? "" : " (warning: " + JoinProblems(loaded.problems) + ")";
    const LevelInfo& level = loaded.level;
    const std::vector<std::string> problems =
        FindPlayProblems(level.startGrid, level.targetGrid, level.maxLayerCount, level.sideSize);
    if (!problems.empty()) {
        outcome.failed = true;
        Report(file, "not playable: " + JoinProblems(problems) + warnings);
        return;
    }
    const SolveResult result = SolveLoadedLevel(level, options);
    switch (result.status) {
        case SolveStatus::Solved:
            break;
        case SolveStatus::Unsolvable:
            outcome.failed = true;
            Report(file, std::string("not playable: ") + kNoWayToTheTarget + warnings);
            return;
        case SolveStatus::Unknown:
            outcome.unknown = true;
            Report(file, "unknown: the search ran out of its budget before it found a solution" + warnings);
            return;
        case SolveStatus::Refused:
            outcome.failed = true;
            Report(file, "not playable: " + result.reason + warnings);
            return;
    }
    Report(file, "OK side " + std::to_string(level.sideSize) + ", layers " +
                     std::to_string(level.maxLayerCount) + ", target " +
                     std::to_string(CountGems(level.targetGrid)) + " gems, start " +
                     std::to_string(CountGems(level.startGrid)) + " gems, solved in " +
                     std::to_string(result.moves.size()) + " moves" + warnings);
}

int RunCheck(const CommandArgs& args) {
    SolveOptions options;
    std::vector<std::string> files;
    const std::string problem =
        ParseArguments(args, {{"--max-states", &options.maxStates, 1, 4'000'000'000u}}, files);
    if (!problem.empty()) return BadArguments("check: " + problem);
    if (files.empty()) return BadArguments("check: no FILE given");
    Outcome outcome;
    for (const auto& file : files) CheckFile(file, options, outcome);
    return outcome.Status();
}

}  // namespace

extern const Command kCheckCommand = {
    "check", "check FILE... [--max-states N]",
    "load each level file as the game does and solve it; print OK with its sizes, gems and shortest solution "
    "only "
    "when the game can draw and win it, else why not (exit 1; 3 when a search ran out of its budget)",
    RunCheck};
