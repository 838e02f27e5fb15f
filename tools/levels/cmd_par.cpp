// varnoth-levels par FILE... [--out FILE] [--max-states N]: the par table of the given
// levels (Par.h), each level's par the length of its shortest solution and beside it the
// most moves that earn two stars, from the level's median greedy game. The build runs
// it over the shipped levels to make the asset levels/par.txt. Every level must be
// solved: a level refused, without a solution or beyond the search's budget fails the
// command, and --out then leaves the file it names as it was. --out replaces only a
// regular file, in a folder that exists.
#include <cstdio>
#include <filesystem>

#include "commands.h"
#include "eng/files.h"
#include "level_solving.h"
#include "puzzle/Difficulty.h"
#include "puzzle/Par.h"

namespace {

int RunPar(const CommandArgs& args) {
    SolveOptions options;
    std::string out;
    std::vector<std::string> files;
    const std::string problem = ParseArguments(
        args,
        {{"--max-states", &options.maxStates, 1, 4'000'000'000u}, {"--out", nullptr, 0, 0, nullptr, &out}},
        files);
    if (!problem.empty()) return BadArguments("par: " + problem);
    if (files.empty()) return BadArguments("par: no FILE given");

    std::vector<ParEntry> entries;
    bool failed = false;
    bool unknown = false;
    for (const std::string& file : files) {
        const std::string name = std::filesystem::path(file).filename().string();
        SolvableLevel loaded = LoadSolvableLevel(file);
        if (!loaded.ok) {
            std::fprintf(stderr, "varnoth-levels par: %s: refused: %s\n", Printable(file).c_str(),
                         loaded.reason.c_str());
            failed = true;
            continue;
        }
        const LevelInfo& level = loaded.level;
        const SolveResult result = SolveLoadedLevel(level, options);
        if (result.status != SolveStatus::Solved) {
            std::fprintf(stderr, "varnoth-levels par: %s: %s\n", Printable(file).c_str(),
                         SolveStatusName(result.status));
            (result.status == SolveStatus::Unknown ? unknown : failed) = true;
            continue;
        }
        const int par = static_cast<int>(result.moves.size());
        const ColumnBoard board(level.startGrid, level.targetGrid, level.maxLayerCount, level.sideSize);
        entries.push_back(
            {name, par,
             LevelFingerprint(level.startGrid, level.targetGrid, level.maxLayerCount, level.sideSize),
             StarLimitsFor(par, MedianGreedy(board, par)).two});
    }
    if (failed) return kExitFailed;
    if (unknown) return kExitUnknown;

    std::string error;
    const std::string text = ParTable::Format(entries, error);
    if (text.empty()) {
        std::fprintf(stderr, "varnoth-levels par: %s\n", error.c_str());
        return kExitFailed;
    }
    if (out.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return kExitOk;
    }
    // Only a regular file, or nothing, is replaced, in a folder that exists (WriteAtomic).
    if (!eng::Files::WriteAtomic(out, text, &error)) {
        std::fprintf(stderr, "varnoth-levels par: cannot write %s: %s\n", Printable(out).c_str(),
                     Printable(error).c_str());
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

extern const Command kParCommand = {
    "par", "par FILE... [--out FILE] [--max-states N]",
    "print (or write to --out) the par table of the levels, each level's par its shortest solution and its "
    "two-star limit the median greedy game (at least par + 2); exit 0 "
    "when every level is solved, 3 when one is unknown, 1 otherwise (nothing is written then)",
    RunPar};
