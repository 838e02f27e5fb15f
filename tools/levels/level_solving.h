// What the commands that search a level (solve, shuffle, stats, generate) share: loading a
// file exactly as `check` does and then checking that its grids suit the solver, and
// reading the numbers of their options. Depends on the tool's loader and the solver.
#pragma once

#include <cstdint>
#include <string>

#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "puzzle/LevelGenerator.h"
#include "puzzle/Solver.h"

struct SolvableLevel {
    bool ok = false;
    LevelInfo level;
    std::string reason;  // when refused: one line
};

// Loads `path` as the game does; refuses what the game refuses and, beyond that, grids
// the solver cannot search (a gem above an empty cell, for example).
SolvableLevel LoadSolvableLevel(const std::string& path);

// One option of a command: "--name N" with N a whole number from `min` to `max` stored
// in `number`, "--name TEXT" stored in `text`, or a flag without a value when both are
// null. `given` (if not null) is set when the option appears.
struct ToolOption {
    const char* name;
    std::uint64_t* number;
    std::uint64_t min = 0;
    std::uint64_t max = 0;
    bool* given = nullptr;
    std::string* text = nullptr;
};

// Reads the options in `options` ("--name value" or "--name=value") and collects every
// other argument in `positional`, and everything after "--" whatever it looks like.
// Returns an empty string, or what is wrong ("--seed needs a number from 0 to ...").
std::string ParseArguments(const std::vector<std::string>& args, const std::vector<ToolOption>& options,
                           std::vector<std::string>& positional);

// Solves the level's start grid towards its target grid.
SolveResult SolveLoadedLevel(const LevelInfo& level, const SolveOptions& options);
