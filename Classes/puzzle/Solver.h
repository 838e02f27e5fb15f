// Shortest solutions of a level under the game's move rules, for the game (par and hints),
// the level editor, the level tool and its generator, the tests and the benchmarks.
// Depends on the move rules (varnoth_rules) only: no engine, no Lua, no thread of its
// own; a caller that searches off the main thread stops it through SolveOptions::cancel.
//
// The search is A* over boards, where a board is the content of every column and a
// step is one legal move (MoveRules.h: the top gem of one column onto a different column
// holding fewer than M gems). Gems of one colour are interchangeable, so a board is just
// the colours of each column from the bottom up. Columns whose target contents are equal
// are interchangeable too (the rules never look at where a column stands), so the search
// keeps each group of such columns sorted and treats boards that differ only by an order
// inside such a group as one. The moves it answers name the real cells again.
//
// Why the answer is a shortest one. A* that expands boards in order of g + h, where g
// is the number of moves made and h never exceeds the number of moves still needed,
// returns a shortest solution when it takes the target off its queue; a board reached
// again by a shorter path goes back on the queue, so h need not be consistent. Here h
// is the sum of two counts:
//
// 1. Misplaced gems. A column's correct prefix is its longest run from the bottom that
//    equals the bottom of its target column. A gem that never moves keeps its cell, and
//    so does every gem below it (each stays covered), so all of them lie in the finished
//    target and hence on a correct prefix: every gem above its column's correct prefix
//    moves at least once. Call the target slots above the correct prefixes open: each
//    receives its final gem by a move, and for each colour there are exactly as many
//    open slots as misplaced gems.
// 2. Gems that must move twice. Call a misplaced gem direct when its first move is the
//    final arrival in an open slot; the other misplaced gems make a first move that is
//    none of the final arrivals counted in (1). A column with misplaced gems is cleared
//    when its lowest misplaced gem first moves. A direct gem from column A lands in
//    column B, never in A (no move stays in a column), and B's open slots can only be
//    filled once B is cleared; the gem moved before A was cleared, so B is either clean
//    from the start (no misplaced gems) or cleared before A. So for one colour, with the
//    columns cleared in some order, the direct gems of each column are at most the open
//    slots of that colour in clean columns and in the columns cleared before it, less
//    those already taken. For each colour the search finds the order that leaves the
//    fewest gems without a slot (a two-machine flow shop: Johnson's rule gives the best
//    order) and adds that number; the true order can only do worse, and the gems of
//    different colours are different gems.
//    (For example a column whose target is four pink gems with a green one wrongly at
//    its bottom: its three pink gems must leave and come back.)
//
// One more rule keeps large boards small without losing any shortest solution. When
// at least as many cells have an empty target as the board has gems, a gem that does
// not land in an open slot is only put on an empty such cell. Any solution can be
// changed into one that does this, move for move: a gem put down out of place must
// leave again before anything under it moves, so it may as well wait alone on an empty
// cell, and one is always free because fewer gems than such cells are waiting.
//
// What a step costs does not grow with the board's area: a board is kept as the columns
// that hold gems (the empty ones of each group implied), a child's fingerprint follows
// from its parent's and the two columns the move changes, a child is compared with the
// boards of the same fingerprint cell by cell and encoded only when it is new, and the
// bound of a new child is the parent's with the parts of those two columns replaced.
//
// The budget counts the boards the search keeps and the memory they take, so that no
// level, however large or hostile, can make the search run for long or eat the machine.
#pragma once

#include "ZorbelGame/Gameplay/MoveRules.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class SolveStatus {
    Solved,      // `moves` is a shortest solution
    Unsolvable,  // every board reachable from the start was searched, or the colours differ
    Unknown,     // the budget ran out first
    Refused,     // the level is not one the solver can search; `reason` says why
};

enum class SearchMethod {
    AStar,              // with the bound above
    BreadthFirst,       // the same search with no bound: the baseline of the benchmarks
    PlainBreadthFirst,  // no bound, and every cell told apart: no interchangeable
                        // columns and no parking rule
};

struct SolveOptions {
    std::uint64_t maxStates = 2'000'000;  // boards the search may keep before it answers Unknown
    std::uint64_t maxBytes = 256u << 20;  // and the memory its tables may take, roughly: a
                                          // large board keeps fewer boards in the same room
    SearchMethod method = SearchMethod::AStar;
    // Read now and then by the search (another thread may set it): once true the search
    // stops and answers Unknown, as if its budget had run out.
    const std::atomic<bool>* cancel = nullptr;
    // The bits of each board's fingerprint that the search keeps. Boards are told apart
    // by their cells and the fingerprint only narrows the search for them, so the answer
    // never depends on it; tests clear bits to make boards collide.
    std::uint64_t fingerprintMask = ~std::uint64_t{0};
};

struct SolveResult {
    SolveStatus status = SolveStatus::Refused;
    std::vector<Move> moves;     // Solved: the moves, in the order they are made
    std::uint64_t expanded = 0;  // boards taken off the queue and expanded
    std::uint64_t stored = 0;    // distinct boards kept
    std::size_t peakBytes = 0;   // memory of the search's own tables at their largest
    std::string reason;          // Refused: one line
};

// The limits of the solver: wider boards or taller columns are refused.
inline constexpr int kSolverMaxSide = 16;
inline constexpr int kSolverMaxColumn = 20;

// Checks that `grid` is a board the solver can search: maxLayerCount layers of `side` rows
// of `side` values, values 0 to 7, no gem above an empty cell, sizes within the limits
// above. Returns an empty string when it is, else one line naming `what` and the fault.
std::string CheckGridForSolver(const LevelArray3D& grid, int maxLayerCount, int side,
                               const std::string& what);

// A shortest sequence of moves from `start` to `target`, both of maxLayerCount layers of
// `side` by `side` cells.
SolveResult SolveLevel(const LevelArray3D& start, const LevelArray3D& target, int maxLayerCount, int side,
                       const SolveOptions& options = {});

// The lower bound described above, for the start board, and its first count alone: the
// gems above their column's correct prefix. The level generator reports both.
int SolverLowerBound(const LevelArray3D& start, const LevelArray3D& target, int maxLayerCount, int side);
int MisplacedGems(const LevelArray3D& start, const LevelArray3D& target, int maxLayerCount, int side);

const char* SolveStatusName(SolveStatus status);  // "solved", "unsolvable", "unknown", "refused"
