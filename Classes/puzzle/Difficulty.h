// How much a level asks for planning, measured with the players of Players.h against
// the solver's par: figures a level designer can act on, which the level tool prints
// (stats), aims at (generate) and writes into the par table (the two-star limit).
//
// The measures of one level, with par the length of a shortest solution:
// - greedy gap: the greedy player's moves less par;
// - luck: the share of random-tie greedy games that finish in par moves;
// - median greedy: the middle result of the random-tie greedy games (sorted, the lower
//   of the two middle ones for an even count; a game that did not finish counts as
//   longer than any that did);
// - relative planning: (median greedy - par) / par;
// - optimal share: along optimal play, of all the sensible moves on offer at its
//   positions, the share that keep to a shortest solution. Optimal play takes at each
//   step the first sensible move in board order that keeps to a shortest solution (the
//   first legal one where no sensible move does);
// - the stars the greedy player earns, and the share of random sensible games that
//   earn two stars or more (a game that did not finish earns none), by the level's
//   star limits (Par.h);
// - finished share: the share of random sensible games that reach the target;
// - trap: no shortest solution puts a gem home whenever one can be put home, so the
//   player must hold a gem back at least once.
// Every game stops unfinished after kMovesPerPar x par moves (at least kMovesPerPar). The
// games are seeded: the same options give the same figures on every machine.
//
// Depends on Players, the solver and Par (StarLimits) only: no engine.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "ZorbelGame/LuaLoader/LevelArray3D.h"
#include "puzzle/Par.h"
#include "puzzle/Players.h"
#include "puzzle/Solver.h"

inline constexpr int kMovesPerPar = 20;

struct DifficultyOptions {
    std::uint32_t seed = 1;
    int runs = 201;  // games of each random player
    SolveOptions solve;
    bool optimalShare = true;
    bool trap = true;
    // The boards the searches behind the optimal share and the trap may each look at
    // (the solver's expanded boards count) before they answer that they do not know.
    std::uint64_t trapStates = 5'000'000;
};

enum class TrapVerdict { NotMeasured, None, Trap, Unknown };
const char* TrapVerdictName(TrapVerdict verdict);  // "-", "no", "yes", "unknown"

struct Difficulty {
    SolveResult solution;  // par is solution.moves.size() when Solved; nothing else is measured otherwise
    int par = 0;
    std::optional<int> greedy;        // the greedy player's moves, when it finished
    std::optional<int> medianGreedy;  // when at least half of the random-tie greedy games finished
    double luck = 0.0;
    double planning = 0.0;      // 0 when par is 0; NaN when the median is not known
    double optimalShare = 0.0;  // NaN when not measured or a search ran out of its budget
    StarLimits stars;
    int greedyStars = 0;  // 0 when the greedy player did not finish
    double randomTwoStars = 0.0;
    double randomFinished = 0.0;
    TrapVerdict trap = TrapVerdict::NotMeasured;

    int GreedyGap() const { return greedy ? *greedy - par : -1; }
};

// The moves after which a game on a level of par `par` stops unfinished.
int MoveCap(int par);

// The results of `runs` games of `player` from `board`, each allowed `maxMoves` moves,
// with one generator seeded by `seed` for all of them, in the order played; a game that
// did not finish is std::nullopt.
std::vector<std::optional<int>> PlayGames(const ColumnBoard& board, Player player, int runs, int maxMoves,
                                          std::uint32_t seed);
// The median as defined above.
std::optional<int> MedianResult(const std::vector<std::optional<int>>& results);
// The median greedy result of a level (the star limits' input), with the default games.
std::optional<int> MedianGreedy(const ColumnBoard& board, int par, const DifficultyOptions& options = {});

// Whether a level of par `par` has a trap: a search of the solutions of at most par
// moves that take a move home whenever one is on offer (any move when none is).
TrapVerdict FindTrap(const ColumnBoard& board, int par, const DifficultyOptions& options = {});

// Every measure above; the solver's answer first.
Difficulty MeasureDifficulty(const LevelArray3D& start, const LevelArray3D& target, int maxLayerCount,
                             int side, const DifficultyOptions& options = {});
