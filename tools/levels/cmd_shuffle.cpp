// varnoth-levels shuffle FILE --moves N --seed S: a level whose start grid is the
// file's target grid after N random legal moves, the same for the same seed everywhere.
#include <cstdio>
#include <random>

#include "commands.h"
#include "level_solving.h"
#include "puzzle/StartMaker.h"

namespace {

int RunShuffle(const CommandArgs& args) {
    std::uint64_t moves = 0;
    std::uint64_t seed = 0;
    bool haveMoves = false;
    bool haveSeed = false;
    std::vector<std::string> files;
    // The upper bounds matter further down: a seed no larger than 0xffffffff fits the 32 bits the
    // generator is seeded with, so the cast there drops nothing.
    const std::string problem = ParseArguments(
        args, {{"--moves", &moves, 0, 10'000, &haveMoves}, {"--seed", &seed, 0, 0xffffffffu, &haveSeed}},
        files);
    if (!problem.empty()) return BadArguments("shuffle: " + problem);
    if (files.size() != 1) return BadArguments("shuffle: give exactly one FILE");
    // Zero is accepted for both options, so a value of 0 cannot show that one was left out; the
    // two flags can.
    if (!haveMoves || !haveSeed) return BadArguments("shuffle: give --moves N and --seed S");
    const std::string& file = files[0];

    SolvableLevel loaded = LoadSolvableLevel(file);
    if (!loaded.ok) {
        std::fprintf(stderr, "%s: refused: %s\n", file.c_str(), loaded.reason.c_str());
        return kExitFailed;
    }
    LevelInfo& level = loaded.level;
    // The file's own start grid is thrown away here, yet it still had to pass the checks in
    // LoadSolvableLevel. The walk then edits this copy in place and leaves the target alone.
    level.startGrid = level.targetGrid;
    // The C++ standard fixes the output sequence of mt19937 for a given seed, so the engine yields
    // the same numbers on every platform.
    std::mt19937 random(static_cast<std::uint32_t>(seed));
    if (!RandomWalk(level.startGrid, level.maxLayerCount, moves, random)) {
        std::fprintf(stderr, "%s: refused: no legal move: every column is empty or full\n", file.c_str());
        return kExitFailed;
    }
    const std::string text = level.ToText();
    // The level reaches stdout only after the walk has succeeded, so a refusal leaves redirected
    // output empty.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitOk;
}

}  // namespace

extern const Command kShuffleCommand = {
    "shuffle", "shuffle FILE --moves N --seed S",
    "print the level with its start grid made from the target by N random legal moves (never undoing the "
    "last one), the same for the same seed",
    RunShuffle};
