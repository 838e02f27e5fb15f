// PlaySession: one game of a level as plain data: the live grid that the moves change, the
// moves made since the game began (its history) and undo. A move is a value (Move, of
// the move rules); the session makes it only when the rules allow it, so that the grid
// changes by legal moves alone, and taking a move back is itself a legal move, checked as
// one. The board on the screen makes every move through its session; the tests play
// whole levels through a session with no engine at all.
//
// The session works on the grid it is given, in place: the grid belongs to the level
// record the board shows (its working grid), which the screens read and the level editor
// edits. A grid changed from outside may leave the history behind; undo then finds the
// move it would take back illegal and says so instead of writing a stray value.
// Depends on the move rules and the level grid only.
#pragma once

#include <optional>
#include <vector>

#include "ZorbelGame/Gameplay/MoveRules.h"
#include "ZorbelGame/LuaLoader/LevelArray3D.h"

class PlaySession {
public:
    // What taking the last move back came to.
    enum class UndoOutcome {
        Undone,     // the gem is back where it came from; the history is one move shorter
        NoMove,     // nothing to take back
        OutOfStep,  // the grid no longer holds what the history made: the history is dropped
    };

    PlaySession() = default;
    // A new game on `grid` (not owned; it must outlive the game or the next Begin) with
    // the layer limit `maxLayerCount`: no moves made yet.
    PlaySession(LevelArray3D& grid, int maxLayerCount) { Begin(&grid, maxLayerCount); }

    // Starts a new game: the history is empty. A null grid means no game: every move is
    // refused.
    void Begin(LevelArray3D* grid, int maxLayerCount);

    LevelArray3D* Grid() const { return grid_; }
    int LayerLimit() const { return maxLayerCount_; }

    // The tap rules on the live grid (DecideTap); Nothing without a grid.
    TapDecision DecideTap(const std::optional<GridCell>& selected, const std::optional<GridCell>& hit) const;
    bool IsLegal(const Move& move) const;
    // Makes `move` and remembers it; false, changing nothing, when the rules refuse it.
    bool Apply(const Move& move);

    // The moves made, oldest first, less those taken back.
    const std::vector<Move>& History() const { return history_; }
    // Whether the last move can be taken back now: there is one and its reverse is legal.
    bool CanUndo() const;
    // Takes the last move back; `undone` (when given) receives that move as it was made.
    UndoOutcome Undo(Move* undone = nullptr);

    // Whether the live grid equals `target`.
    bool IsSolved(const LevelArray3D& target) const;

private:
    LevelArray3D* grid_ = nullptr;
    int maxLayerCount_ = 0;
    std::vector<Move> history_;
};
