// The level editor's undo and redo, as plain data. A change to a level (a touched column,
// a recoloured gem, a regulator, CLEAR ALL, a move of the shuffle, a loaded file) is
// recorded as the level it changed from; taking it back restores that level and keeps
// the one it replaces for a redo, and a new change drops whatever could be redone.
//
// Each step keeps the whole level as it was (both grids and the two sizes, a few
// kilobytes at most), so a step can never go out of step with the level, whatever the
// change was. The oldest steps go once kMaxSteps are kept.
//
// Whether the level has unsaved changes is a comparison with the level as last saved or
// loaded (SameWork), so that taking every change back leaves nothing to save. Loading a
// file also changes which file the level is; that step keeps the level's file as it was
// before (its Identity), and taking the load back gives that back too.
// Depends on LevelArray3D only: no engine, no Lua.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

#include "ZorbelGame/LuaLoader/LevelArray3D.h"

// What an editor changes of a level.
struct LevelDraft {
    LevelArray3D target;
    LevelArray3D start;
    int maxLayerCount = 0;
    int side = 0;

    bool operator==(const LevelDraft& other) const = default;
};

// Whether two drafts hold the same work: equal sizes and target, and the same start,
// where a start with no gem and a start equal to the target both count as none (the
// editor drops such a start at the next edit without asking).
bool SameWork(const LevelDraft& a, const LevelDraft& b);

// Which file a level is: where it saves without asking, the name SAVE proposes, and the
// level as that file holds it.
struct LevelIdentity {
    std::string file;  // empty for a level that has no file yet
    std::string name;
    LevelDraft saved;
};

class EditHistory {
public:
    static constexpr std::size_t kMaxSteps = 500;

    // Which grid the board showed when the change was made: undo shows it again.
    enum class View { Target, Start };

    struct Step {
        LevelDraft level;  // before the change (for an undo), or after it (for a redo)
        std::string what;  // "column (3, 4)", "CLEAR ALL", "SideSize 9", ...
        View view = View::Target;
        bool hasIdentity = false;  // a change of file: `identity` is the other side's
        LevelIdentity identity;
    };

    // Keeps `before`, the level as it was before a change, as the change `what` made in
    // `view`; drops the changes that could be redone. A change that also made the level
    // another file keeps the identity it had before.
    void Record(LevelDraft before, const std::string& what, View view);
    void Record(LevelDraft before, const LevelIdentity& identityBefore, const std::string& what, View view);
    // Takes the last change back: `level` (the level now) becomes the level before that
    // change, and `identity` the identity before it when the change made it another file;
    // the change can then be redone. False, with both untouched, when there is no change to
    // take back. `step` (when given) receives which change it was: its what and view.
    bool Undo(LevelDraft& level, LevelIdentity& identity, Step* step = nullptr);
    // Makes the change taken back last again; false when there is none.
    bool Redo(LevelDraft& level, LevelIdentity& identity, Step* step = nullptr);
    void Clear();

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    std::size_t UndoCount() const { return undo_.size(); }
    std::size_t RedoCount() const { return redo_.size(); }

private:
    std::deque<Step> undo_;  // oldest first
    std::deque<Step> redo_;  // the next redo last
};
