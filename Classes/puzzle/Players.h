// Players who do not plan: the yardsticks by which the level tool measures how much a
// level asks for planning beyond its length (Difficulty.h), and by which a level's two
// stars are set. Each player is a rule for choosing the next move from the board as it
// is, with nothing looked ahead.
//
// Words used below, for one column c (a cell of the board, its gems bottom up):
// - its correct prefix is its longest run from the bottom that equals the bottom of its
//   target column; the gems above it are misplaced;
// - c is clean when it has no misplaced gem; a clean column lower than its target has
//   an open slot (the next target gem it lacks), a clean column as high as its target
//   is complete;
// - c needs digging when its top gem is misplaced and, under that top, lies another
//   misplaced gem or a slot still to be filled (its correct prefix is lower than its
//   target);
// - a move takes the top gem of one column onto another column holding fewer than M
//   gems (MoveRules.h). It puts the gem home when the gem is misplaced and lands in
//   the open slot of a clean column that wants its colour. It parks the gem when the
//   landing column has no slot still to be filled (it is complete, or its top is
//   already misplaced), so that nothing is covered that must be built first.
//
// A move is sensible when it is not the reverse of the move just made, it takes a
// misplaced gem, and it either puts that gem home or parks it from a column that needs
// digging. So a player never breaks what is built, never covers an open slot, and moves
// a lone gem that covers nothing only to put it home. Should no move be sensible (a board
// too full to park on), every legal move but the reverse of the last one counts as
// sensible, and every legal move when that reverse is the only one.
//
// Moves are chosen among distinct choices, not cells: two columns with the same gems
// and the same target are interchangeable (the rules never look at where a column
// stands), so a move from or to either is the same choice, and thirty empty cells are
// one place to park, not thirty. A choice is named by its first such columns in board
// order (x, then y).
//
// The players:
// - the greedy player puts a gem home whenever it can; otherwise it digs out the
//   column that needs digging with the fewest misplaced gems, parking the top gem on
//   the parking column with the fewest misplaced gems; otherwise it makes a sensible
//   move. Among equally good choices it takes the first in board order (source, then
//   landing);
// - the random-tie greedy player is the greedy player choosing uniformly at random
//   among the equally good choices;
// - the random sensible player chooses uniformly at random among the sensible moves.
// Randomness comes from std::mt19937 through RandomBelow (StartMaker.h), whose output the standard
// fixes, so a seed gives the same games on every machine.
//
// Depends on the move rules (Move), the level grid and RandomBelow (StartMaker): no engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "ZorbelGame/Gameplay/MoveRules.h"
#include "ZorbelGame/LuaLoader/LevelArray3D.h"
#include "puzzle/StartMaker.h"

// The tallest column the players handle: a column's gems and its target pack into 64 bits.
inline constexpr int kPlayersMaxLayers = 10;

// A move between two columns, each named by its cell index x * side + y.
struct ColumnStep {
    int from = 0;
    int to = 0;
    bool operator==(const ColumnStep&) const = default;
};

// The board as its columns, with the target beside each: one 64-bit value a column,
// its gems three bits each from the bottom up in the low half and its target's in the
// high half, so that equal values are interchangeable columns. Cheap to copy.
class ColumnBoard {
public:
    // Both grids of maxLayerCount layers of side by side cells, without floating gems
    // (CheckGridForSolver) and maxLayerCount at most kPlayersMaxLayers.
    ColumnBoard(const LevelArray3D& start, const LevelArray3D& target, int maxLayerCount, int side);
    // A board of these column values (ColumnKey) on a side of `side`.
    ColumnBoard(std::vector<std::uint64_t> columns, int maxLayerCount, int side);

    int Side() const { return side_; }
    int MaxLayerCount() const { return maxLayerCount_; }
    int Cells() const { return static_cast<int>(columns_.size()); }
    bool IsSolved() const;

    int Height(int c) const;
    int TargetHeight(int c) const;
    int Top(int c) const;  // the top gem's colour; 0 for an empty column
    int CorrectPrefix(int c) const;
    int Misplaced(int c) const { return Height(c) - CorrectPrefix(c); }
    bool IsClean(int c) const { return Misplaced(c) == 0; }
    bool NeedsDigging(int c) const;
    // The move is legal and puts a misplaced gem into a matching open slot.
    bool IsHome(const ColumnStep& move) const;
    // The landing column has room and no slot still to be filled.
    bool CanParkOn(int c) const;
    bool IsLegal(const ColumnStep& move) const;

    // Makes a legal move.
    void Make(const ColumnStep& move);
    // The legal `move` as the cells it takes a gem from and to.
    Move ToMove(const ColumnStep& move) const;
    std::uint64_t ColumnKey(int c) const { return columns_[static_cast<size_t>(c)]; }
    const std::vector<std::uint64_t>& Columns() const { return columns_; }
    // The current grid and the target grid, as the level file and the solver hold them.
    LevelArray3D Grid() const;
    LevelArray3D TargetGrid() const;

private:
    int side_ = 0;
    int maxLayerCount_ = 0;
    std::vector<std::uint64_t> columns_;  // per cell x * side + y
};

// Every legal move, one per distinct choice, in board order.
std::vector<ColumnStep> LegalChoices(const ColumnBoard& board);
// The moves that put a gem home, one per distinct choice, in board order.
std::vector<ColumnStep> HomeChoices(const ColumnBoard& board);
// The sensible moves (above), one per distinct choice, in board order; `last` is the
// move just made, if any.
std::vector<ColumnStep> SensibleChoices(const ColumnBoard& board, const std::optional<ColumnStep>& last);
// The greedy player's equally good choices, in board order.
std::vector<ColumnStep> GreedyChoices(const ColumnBoard& board, const std::optional<ColumnStep>& last);

enum class Player { Greedy, RandomTieGreedy, RandomSensible };

struct PlayedGame {
    bool finished = false;  // the target was reached within the moves allowed
    int moves = 0;          // moves made (all of them when not finished)
    std::vector<ColumnStep> made;
};

// Plays from `board` until the target is reached or `maxMoves` moves are made. The
// greedy player draws nothing from `random`.
PlayedGame PlayLevel(ColumnBoard board, Player player, int maxMoves, std::mt19937& random);
