// The generator of start grids that tries many random starts (StartMaker.h) and keeps
// the one that asks most for planning (Difficulty.h). The level tool's generate command
// and the game's daily level use it.
//
// A try is kept only when it is solved within the moves asked for, its random-tie
// greedy games reach par at most `maxLuck` of the time, its random sensible games
// finish at least `minFinished` of the time, and, when asked, it has a trap; of those,
// the one whose median greedy game is the most moves over par wins, then the longer
// par, then the earlier try. Only the winner's every measure is worked out in full.
//
// Depends on StartMaker, Difficulty, the solver and the move rules: no engine.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "ZorbelGame/LuaLoader/LevelArray3D.h"
#include "puzzle/Difficulty.h"
#include "puzzle/StartMaker.h"

struct GeneratorOptions {
    StartRecipe recipe;
    int tries = 50;
    int minMoves = 1;
    int maxMoves = 1000;
    bool wantTrap = false;
    double maxLuck = 0.01;
    double minFinished = 0.95;
    // A designer's bounds beyond the rules above: the greedy player's least gap over
    // par and the span of relative planning a level should have.
    int minGreedyGap = 0;
    double minPlanning = 0.0;
    double maxPlanning = 1e9;
    DifficultyOptions measures;  // its solve options also serve each try's search
};

struct GeneratedStart {
    bool ok = false;
    LevelArray3D start;
    int tryNumber = 0;    // 1-based
    Difficulty measures;  // in full, of the start kept
    std::string failure;  // when not ok: what no try did, after "no try "
};

// Tries `options.tries` starts from the seed and keeps the best as above.
GeneratedStart GenerateStart(const LevelArray3D& target, int maxLayerCount, int side,
                             const GeneratorOptions& options, std::uint32_t seed);
