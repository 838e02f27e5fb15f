// What keeps a level from being played: the faults that show without a search and stop
// the game from drawing the level or the player from winning it. The level editor's
// live line and the level tool's `check` both ask here first and search only a level
// that passes, so the two always agree on why a level cannot be played.
// Depends on LevelArray3D and the solver's grid check (no engine, no Lua).
#pragma once

#include <string>
#include <vector>

#include "ZorbelGame/LuaLoader/LevelArray3D.h"

// The board sides the game has board images and margins for.
inline constexpr int kSmallestBoardSide = 4;
inline constexpr int kLargestBoardSide = 10;

// "pink", "green", "blue", "yellow", "orange", "cerulean", "white" for 1 to 7; "none"
// for anything else.
const char* GemColourName(int colour);

// Every fault of the level, one line each, in this order: a side the game does not draw;
// a start grid that is missing or holds no gem, a target that holds no gem; a column over
// the layer limit, a grid not of maxLayerCount layers of side by side cells, a value that
// is no gem colour, a floating gem (target first, then start); the colours whose gem
// counts differ between the two grids (counted whenever every cell can be read, a
// floating gem or not); a start that already equals the target (the game tests for the
// win only after a move). Empty when none applies: the level can be
// drawn, and only a search can still find it unwinnable.
std::vector<std::string> FindPlayProblems(const LevelArray3D& start, const LevelArray3D& target,
                                          int maxLayerCount, int side);

// Why a level without any of those faults cannot be played, when a search has proved it.
inline constexpr const char* kNoWayToTheTarget = "no sequence of moves reaches the target";
