// Start grids made from a target: a shuffle (random legal moves away from the target), a
// random start laid out by a recipe, and the level editor's generated start (random tries,
// each solved, the one that needs the most planning beyond one move per misplaced gem
// kept). The level tool's `shuffle`, the generator that aims at the difficulty measures
// (LevelGenerator.h, the tool's `generate` and the daily level) and the level editor's
// shuffle mode make their starts here, so that one seed gives one start in all of them.
//
// Every random choice comes from std::mt19937's raw output (fixed by the standard) through
// RandomBelow, never from the library's distributions (which may differ between
// versions), so a seed gives the same level on every machine.
// Depends on the move rules and the solver only: no engine, no Lua.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "ZorbelGame/LuaLoader/LevelArray3D.h"
#include "puzzle/Solver.h"

// A uniform number below `n` (n > 0) from the generator's raw 32-bit output, by rejection.
std::uint32_t RandomBelow(std::mt19937& random, std::uint32_t n);

// Makes `moves` random legal moves on `grid`, never undoing the move just made unless
// nothing else is legal. Returns false when the grid has no legal move at all.
bool RandomWalk(LevelArray3D& grid, int maxLayerCount, std::uint64_t moves, std::mt19937& random);

// How a random start is laid out.
struct StartRecipe {
    int columns = 0;             // cells the gems are spread over; 0: as many as the target uses
    bool onTargetCells = false;  // over exactly the cells the target uses
    bool fill = false;           // each column to the layer limit before the next
    std::uint64_t walk = 0;      // > 0: the target after this many random moves instead
};

// The target's gems in a random order over the recipe's cells, each on a random one
// of them that still has room (or, to fill, each column to the limit before the next);
// or the target after a random walk. Empty when the cells cannot hold the gems, or the
// walk found no legal move.
std::optional<LevelArray3D> RandomStart(const LevelArray3D& target, int maxLayerCount, int side,
                                        const StartRecipe& recipe, std::mt19937& random);

// What the editor's generated start is searched for.
struct GenerateOptions {
    std::uint32_t seed = 0;
    std::uint64_t tries = 50;
    std::uint64_t columns = 0;  // 0: as many as the target uses
    std::uint64_t minMoves = 1;
    std::uint64_t maxMoves = 1000;
    std::uint64_t maxStates = 200'000;  // the solver's budget for each try
    bool onTargetCells = false;         // the start uses exactly the cells the target uses
    bool fill = false;                  // each start column is filled to the layer limit before the next
    std::uint64_t walk = 0;             // > 0: each try is the target after this many random moves
    // Read between tries and by each search (another thread may set it): once true the
    // search stops and keeps the best try so far.
    const std::atomic<bool>* cancel = nullptr;
};

struct GenerateResult {
    enum class Outcome {
        Found,     // `start` is the best try
        NotFound,  // no try was solved within the budget with a solution of minMoves to maxMoves
        Refused,   // the target cannot be spread as asked; `reason` says why
    };
    Outcome outcome = Outcome::NotFound;
    LevelArray3D start;
    int moves = 0;               // its shortest solution
    int beyond = 0;              // moves beyond one per misplaced gem: the planning it takes
    int tryNumber = 0;           // 1-based
    std::uint64_t expanded = 0;  // boards its search expanded
    std::string reason;
};

// Keeps `target` and searches random start grids for a good puzzle of it (the editor's
// GENERATE; the level tool aims at the difficulty measures instead). Each try spreads
// the target's gems at random over a few columns (or walks away from the target by random
// legal moves, which keeps a tight board solvable) and solves the result; the try kept is
// the one whose shortest solution needs the most moves beyond one per misplaced gem, then
// the longest solution, then the cheapest search.
GenerateResult GenerateStart(const LevelArray3D& target, int maxLayerCount, int side,
                             const GenerateOptions& options);
