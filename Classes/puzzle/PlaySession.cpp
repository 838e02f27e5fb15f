/*
 * Keeps a game's record in step with a grid that it only points to. Moves forward and back both go
 * through ApplyMove, and the history changes only after that call has answered, so a refused move
 * is never recorded. Until Begin supplies a grid, no move succeeds.
 */
#include "puzzle/PlaySession.h"

void PlaySession::Begin(LevelArray3D* grid, int maxLayerCount) {
    grid_ = grid;
    maxLayerCount_ = maxLayerCount < 0 ? 0 : maxLayerCount;
    history_.clear();
}

TapDecision PlaySession::DecideTap(const std::optional<GridCell>& selected,
                                   const std::optional<GridCell>& hit) const {
    if (!grid_) return {};
    return ::DecideTap(*grid_, maxLayerCount_, selected, hit);
}

bool PlaySession::IsLegal(const Move& move) const {
    return grid_ && IsLegalMove(*grid_, maxLayerCount_, move);
}

bool PlaySession::Apply(const Move& move) {
    if (!grid_ || !ApplyMove(*grid_, maxLayerCount_, move)) return false;
    history_.push_back(move);
    return true;
}

bool PlaySession::CanUndo() const {
    return !history_.empty() && IsLegal(Reversed(history_.back()));
}

PlaySession::UndoOutcome PlaySession::Undo(Move* undone) {
    if (history_.empty()) return UndoOutcome::NoMove;
    const Move last = history_.back();
    // The reverse is applied before the entry is popped. A refusal drops all entries, because the
    // older ones build on the same lost state.
    if (!grid_ || !ApplyMove(*grid_, maxLayerCount_, Reversed(last))) {
        history_.clear();
        return UndoOutcome::OutOfStep;
    }
    history_.pop_back();
    if (undone) *undone = last;
    return UndoOutcome::Undone;
}

bool PlaySession::IsSolved(const LevelArray3D& target) const {
    return grid_ && IsWinSituation(*grid_, target);
}
