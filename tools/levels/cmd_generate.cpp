// varnoth-levels generate FILE --seed S [options]: keeps the file's target grid and
// looks for a start grid that makes a good puzzle of it. Each try spreads the target's
// gems at random over a few columns (or walks away from the target by random legal
// moves, which keeps a tight board solvable) and solves the result; the try kept is the one
// whose shortest solution needs the most moves beyond one per misplaced gem (the moves
// that planning around the free space and the layer limit costs), then the longest
// solution, then the cheapest search. Prints the level in the canonical text.
#include <cstdio>

#include "commands.h"
#include "level_solving.h"
#include "puzzle/StartMaker.h"

namespace {

const char* kGenerateUsage =
    "generate FILE --seed S [--tries N] [--columns K | --on-target-cells] [--fill] "
    "[--walk N] [--min-moves A] [--max-moves B] [--max-states N]";

// Reads the options; returns an empty string or what is wrong with them.
std::string ParseOptions(const CommandArgs& args, std::string& file, GenerateOptions& o) {
    std::vector<std::string> files;
    std::uint64_t seed = 0;
    bool haveSeed = false;
    const std::string problem = ParseArguments(args,
                                               {{"--seed", &seed, 0, 0xffffffffu, &haveSeed},
                                                {"--tries", &o.tries, 1, 100'000},
                                                {"--columns", &o.columns, 1, 100},
                                                {"--on-target-cells", nullptr, 0, 0, &o.onTargetCells},
                                                {"--fill", nullptr, 0, 0, &o.fill},
                                                {"--walk", &o.walk, 1, 10'000},
                                                {"--min-moves", &o.minMoves, 0, 1000},
                                                {"--max-moves", &o.maxMoves, 0, 1000},
                                                {"--max-states", &o.maxStates, 1, 4'000'000'000u}},
                                               files);
    if (!problem.empty()) return problem;
    if (files.size() != 1) return "give exactly one FILE";
    if (!haveSeed) return "give --seed S";
    o.seed = static_cast<std::uint32_t>(seed);
    file = files[0];
    return {};
}

int RunGenerate(const CommandArgs& args) {
    std::string file;
    GenerateOptions o;
    const std::string problem = ParseOptions(args, file, o);
    if (!problem.empty()) return BadArguments("generate: " + problem);

    SolvableLevel loaded = LoadSolvableLevel(file);
    if (!loaded.ok) {
        std::fprintf(stderr, "%s: refused: %s\n", file.c_str(), loaded.reason.c_str());
        return kExitFailed;
    }
    LevelInfo& level = loaded.level;
    const GenerateResult made = GenerateStart(level.targetGrid, level.maxLayerCount, level.sideSize, o);
    switch (made.outcome) {
        case GenerateResult::Outcome::Refused:
            std::fprintf(stderr, "%s: refused: %s\n", file.c_str(), made.reason.c_str());
            return kExitFailed;
        case GenerateResult::Outcome::NotFound:
            std::fprintf(
                stderr, "%s: no try of %llu gave a solution of %llu to %llu moves within the budget\n",
                file.c_str(), static_cast<unsigned long long>(o.tries),
                static_cast<unsigned long long>(o.minMoves), static_cast<unsigned long long>(o.maxMoves));
            return kExitFailed;
        case GenerateResult::Outcome::Found:
            break;
    }
    level.startGrid = made.start;
    const std::string text = level.ToText();
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fprintf(stderr,
                 "%s: try %d: shortest solution %d moves, %d beyond one per misplaced gem, %llu expanded\n",
                 file.c_str(), made.tryNumber, made.moves, made.beyond,
                 static_cast<unsigned long long>(made.expanded));
    return kExitOk;
}

}  // namespace

extern const Command kGenerateCommand = {"generate", kGenerateUsage,
                                         "keep the file's target and search random start grids for the one "
                                         "that needs the most planning; print the "
                                         "level",
                                         RunGenerate};
