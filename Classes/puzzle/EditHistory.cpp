/*
 * Keeps two lists of steps and moves a step from one to the other by exchanging its contents with
 * the live level, so the same step serves undo and redo in turn. Record adds a step and empties
 * the redo list; Undo and Redo are one swap with the lists' roles reversed.
 */
#include "puzzle/EditHistory.h"

#include <utility>

namespace {

// The start as work: none when it holds no gem or is the target itself.
bool HasStart(const LevelDraft& draft) {
    return !draft.start.IsEmpty() && !draft.start.IsEqualTo(draft.target);
}

}  // namespace

bool SameWork(const LevelDraft& a, const LevelDraft& b) {
    if (a.maxLayerCount != b.maxLayerCount || a.side != b.side) return false;
    if (!a.target.IsEqualTo(b.target)) return false;
    const bool aStart = HasStart(a), bStart = HasStart(b);
    if (aStart != bStart) return false;
    // With no start on either side the grids may still differ, one empty and one equal to its
    // target.
    return !aStart || a.start.IsEqualTo(b.start);
}

void EditHistory::Record(LevelDraft before, const std::string& what, View view) {
    Step step;
    step.level = std::move(before);
    step.what = what;
    step.view = view;
    undo_.push_back(std::move(step));
    if (undo_.size() > kMaxSteps) undo_.pop_front();
    redo_.clear();
}

void EditHistory::Record(LevelDraft before, const LevelIdentity& identityBefore, const std::string& what,
                         View view) {
    Record(std::move(before), what, view);
    // The call above has just put its step last and trims only from the front, so back() is that
    // step.
    undo_.back().hasIdentity = true;
    undo_.back().identity = identityBefore;
}

namespace {

// Moves the step from one list to the other, swapping what it holds with what is now.
bool Swap(std::deque<EditHistory::Step>& from, std::deque<EditHistory::Step>& to, LevelDraft& level,
          LevelIdentity& identity, EditHistory::Step* step) {
    if (from.empty()) return false;
    EditHistory::Step taken = std::move(from.back());
    from.pop_back();
    std::swap(level, taken.level);
    // The flag travels with the step, so redoing a load exchanges the identity again.
    if (taken.hasIdentity) std::swap(identity, taken.identity);
    // Copied out before the move below empties it.
    if (step) *step = taken;
    to.push_back(std::move(taken));
    return true;
}

}  // namespace

bool EditHistory::Undo(LevelDraft& level, LevelIdentity& identity, Step* step) {
    return Swap(undo_, redo_, level, identity, step);
}

bool EditHistory::Redo(LevelDraft& level, LevelIdentity& identity, Step* step) {
    return Swap(redo_, undo_, level, identity, step);
}

void EditHistory::Clear() {
    undo_.clear();
    redo_.clear();
}
