// Undo and redo of an editor's changes: each change taken back in turn restores the level
// it changed, redo makes it again, a new change drops what could be redone, only the
// newest changes are kept, and unsaved work is a difference of work, not of history.
#include "puzzle/EditHistory.h"

#include <gtest/gtest.h>

#include "grid_columns.h"

using testsupport::GridOfColumns;

namespace {

LevelDraft Draft(const std::vector<testsupport::GridColumn>& target,
                 const std::vector<testsupport::GridColumn>& start = {}, int layers = 3, int side = 4) {
    LevelDraft draft;
    draft.maxLayerCount = layers;
    draft.side = side;
    draft.target = GridOfColumns(layers, side, target);
    if (!start.empty()) draft.start = GridOfColumns(layers, side, start);
    return draft;
}

TEST(EditHistoryTest, ChangesAreTakenBackInTurnAndMadeAgain) {
    EditHistory history;
    LevelIdentity identity;
    const LevelDraft empty = Draft({});
    const LevelDraft one = Draft({{0, 0, "1"}});
    const LevelDraft two = Draft({{0, 0, "1"}, {1, 1, "22"}});
    const LevelDraft resized = Draft({{0, 0, "1"}}, {}, 3, 5);
    LevelDraft level = empty;
    history.Record(level, "column (0, 0)", EditHistory::View::Target);
    level = one;
    history.Record(level, "column (1, 1)", EditHistory::View::Target);
    level = two;
    history.Record(level, "SideSize 5", EditHistory::View::Start);
    level = resized;

    EditHistory::Step step;
    ASSERT_TRUE(history.Undo(level, identity, &step));
    EXPECT_EQ(level, two);
    EXPECT_EQ(step.what, "SideSize 5");
    EXPECT_EQ(step.view, EditHistory::View::Start);
    ASSERT_TRUE(history.Undo(level, identity, &step));
    EXPECT_EQ(level, one);
    EXPECT_EQ(step.what, "column (1, 1)");
    ASSERT_TRUE(history.Undo(level, identity));
    EXPECT_EQ(level, empty);
    EXPECT_FALSE(history.Undo(level, identity)) << "nothing older";
    EXPECT_EQ(level, empty);

    ASSERT_TRUE(history.Redo(level, identity, &step));
    EXPECT_EQ(level, one);
    EXPECT_EQ(step.what, "column (0, 0)");
    ASSERT_TRUE(history.Redo(level, identity));
    ASSERT_TRUE(history.Redo(level, identity));
    EXPECT_EQ(level, resized);
    EXPECT_FALSE(history.Redo(level, identity));
    EXPECT_EQ(history.UndoCount(), 3u);
}

TEST(EditHistoryTest, ANewChangeDropsWhatCouldBeRedone) {
    EditHistory history;
    LevelIdentity identity;
    LevelDraft level = Draft({});
    history.Record(level, "a", EditHistory::View::Target);
    level = Draft({{0, 0, "1"}});
    ASSERT_TRUE(history.Undo(level, identity));
    ASSERT_TRUE(history.CanRedo());
    history.Record(level, "b", EditHistory::View::Target);
    level = Draft({{2, 2, "3"}});
    EXPECT_FALSE(history.CanRedo());
    EXPECT_FALSE(history.Redo(level, identity));
    EXPECT_EQ(level, Draft({{2, 2, "3"}}));
}

TEST(EditHistoryTest, OnlyTheNewestChangesAreKept) {
    EditHistory history;
    LevelIdentity identity;
    LevelDraft level = Draft({});
    for (std::size_t i = 0; i < EditHistory::kMaxSteps + 10; ++i) {
        history.Record(level, std::to_string(i), EditHistory::View::Target);
        level.target.Set(0, static_cast<int>(i % 4), 0, static_cast<int>(i % 7) + 1);
    }
    EXPECT_EQ(history.UndoCount(), EditHistory::kMaxSteps);
    EditHistory::Step step;
    while (history.CanUndo()) history.Undo(level, identity, &step);
    EXPECT_EQ(step.what, "10") << "the ten oldest are gone";
}

// Loading a file makes the level that file; taking the load back makes it again the level
// it was, with its own file, proposed name and saved state, and redoing the load the file.
TEST(EditHistoryTest, TakingALoadBackGivesBackTheFileTheLevelWas) {
    EditHistory history;
    const LevelDraft mine = Draft({{0, 0, "1"}});
    const LevelDraft castle = Draft({{3, 3, "444"}});
    LevelDraft level = mine;
    LevelIdentity identity{"mine.lvl", "mine", Draft({})};
    history.Record(level, "column (3, 3)", EditHistory::View::Target);  // a change: no identity
    const LevelIdentity before = identity;
    history.Record(level, identity, "LOAD castle.lvl", EditHistory::View::Target);
    level = castle;
    identity = {"castle.lvl", "castle", castle};

    ASSERT_TRUE(history.Undo(level, identity));
    EXPECT_EQ(level, mine);
    EXPECT_EQ(identity.file, before.file);
    EXPECT_EQ(identity.name, "mine");
    EXPECT_EQ(identity.saved, before.saved);
    ASSERT_TRUE(history.Undo(level, identity));
    EXPECT_EQ(identity.file, "mine.lvl") << "an ordinary change leaves the file alone";
    ASSERT_TRUE(history.Redo(level, identity));
    ASSERT_TRUE(history.Redo(level, identity));
    EXPECT_EQ(level, castle);
    EXPECT_EQ(identity.file, "castle.lvl");
    EXPECT_EQ(identity.saved, castle);
}

TEST(EditHistoryTest, UnsavedWorkIsADifferenceOfWork) {
    const LevelDraft saved = Draft({{0, 0, "12"}});
    LevelDraft same = saved;
    EXPECT_TRUE(SameWork(saved, same));
    // A start with no gem, or one that is the target itself, is no start.
    same.start.Init(3, 4);
    EXPECT_TRUE(SameWork(saved, same));
    same.start = same.target;
    EXPECT_TRUE(SameWork(saved, same));
    EXPECT_FALSE(SameWork(saved, Draft({{0, 0, "12"}}, {{0, 0, "1"}, {1, 0, "2"}})));
    EXPECT_FALSE(SameWork(saved, Draft({{0, 0, "21"}})));
    EXPECT_FALSE(SameWork(saved, Draft({{0, 0, "12"}}, {}, 4, 4)));
    EXPECT_FALSE(SameWork(saved, Draft({{0, 0, "12"}}, {}, 3, 5)));
    const LevelDraft shuffled = Draft({{0, 0, "12"}}, {{0, 0, "1"}, {1, 0, "2"}});
    EXPECT_TRUE(SameWork(shuffled, Draft({{0, 0, "12"}}, {{0, 0, "1"}, {1, 0, "2"}})));
    EXPECT_FALSE(SameWork(shuffled, Draft({{0, 0, "12"}}, {{0, 0, "1"}, {2, 0, "2"}})));
}

}  // namespace
