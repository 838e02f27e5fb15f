// Undo and redo in the level editor: every kind of change to the level is taken back by
// UNDO (or Ctrl+Z) and made again by REDO (Ctrl+Shift+Z, Ctrl+Y), on the grid it was made
// on; a new change drops what could be redone; a load taken back gives back the level and
// the file it was; and an undo changes only what it takes back, as an edit does.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommonClasses/CorePlatform/InputHelper.h"
#include "level_editor_fixture.h"

namespace {

using editortest::LevelEditorTest;

class LevelEditorHistoryTest : public LevelEditorTest {
protected:
    struct Snapshot {
        LevelArray3D target, start;
        int layers = 0, side = 0;
        bool operator==(const Snapshot& other) const {
            return target.IsEqualTo(other.target) && start.IsEqualTo(other.start) && layers == other.layers &&
                   side == other.side;
        }
    };
    Snapshot Now() const {
        return {level->targetGrid, level->startGrid, level->maxLayerCount, level->sideSize};
    }
    void Undo() { TapItem(MainItem("UNDO")); }
    void Redo() { TapItem(MainItem("REDO")); }
    // The board shows the grid of the mode on show.
    void ExpectTheBoardShowsTheLevel() const {
        ExpectBoardShows(editor->GetMode() == LevelEditorLayer::kShuffleMode ? level->startGrid
                                                                             : level->targetGrid);
    }
};

class LevelEditorEveryChangeTest;

struct Change {
    const char* name;
    std::function<void(LevelEditorEveryChangeTest&)> make;
    bool shuffleMode;  // the change is made, and shown, in shuffle mode
};

class LevelEditorEveryChangeTest : public LevelEditorHistoryTest,
                                   public ::testing::WithParamInterface<Change> {
public:
    void Make() { GetParam().make(*this); }
    // What the cases reach.
    using LevelEditorHistoryTest::AnswerDialog;
    using LevelEditorHistoryTest::ColorLabel;
    using LevelEditorHistoryTest::EditItem;
    using LevelEditorHistoryTest::editor;
    using LevelEditorHistoryTest::GemItem;
    using LevelEditorHistoryTest::ItemWithText;
    using LevelEditorHistoryTest::LoadThroughPanel;
    using LevelEditorHistoryTest::PressRegulator;
    using LevelEditorHistoryTest::TapItem;
    using LevelEditorHistoryTest::TouchColumn;
    using LevelEditorHistoryTest::WriteDataFile;
};

TEST_P(LevelEditorEveryChangeTest, IsTakenBackAndMadeAgain) {
    // A level to change: a mixed column and a lone gem, and for the shuffle's changes a
    // shuffle of one move (an edit of the target after it would only ask first).
    BuildSmallLevel();
    if (GetParam().shuffleMode) {
        ShuffleOneMove(2, 5, 0, 0);
        TapItem(editor->GetShuffleToggleItem());
    }
    const Snapshot before = Now();
    const std::size_t steps = editor->GetHistory().UndoCount();
    Make();
    const Snapshot after = Now();
    ASSERT_FALSE(after == before) << "the case changed nothing";
    EXPECT_EQ(editor->GetHistory().UndoCount(), steps + 1) << "one change, one step";

    Undo();
    EXPECT_TRUE(Now() == before);
    ExpectTheBoardShowsTheLevel();
    EXPECT_EQ(editor->GetMode() == LevelEditorLayer::kShuffleMode, GetParam().shuffleMode);
    Redo();
    EXPECT_TRUE(Now() == after);
    ExpectTheBoardShowsTheLevel();
    EXPECT_NE(TraceOf("editor_history").back().find(R"("action":"redo")"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LevelEditorEveryChangeTest,
    ::testing::Values(
        Change{"HeightMode", [](auto& fixture) { fixture.TouchColumn(7, 7); }, false},
        Change{"ColourMode",
               [](auto& fixture) {
                   fixture.TapItem(fixture.ColorLabel(6));
                   fixture.TouchColumn(4, 4);
               },
               false},
        Change{"GemMode",
               [](auto& fixture) {
                   fixture.TapItem(fixture.GemItem(5));
                   fixture.TouchColumn(4, 4);
               },
               false},
        Change{"SideRegulator",
               [](auto& fixture) { fixture.PressRegulator(fixture.editor->GetSideSizeLabel(), -1, 1); },
               false},
        Change{"LayerRegulator",
               [](auto& fixture) { fixture.PressRegulator(fixture.editor->GetLayerCountLabel(), +1, 1); },
               false},
        Change{"ClearAll",
               [](auto& fixture) {
                   fixture.TapItem(fixture.EditItem("CLEAR ALL"));
                   fixture.AnswerDialog("CLEAR ALL");
               },
               false},
        Change{"ShuffleMove",
               [](auto& fixture) {
                   fixture.TouchColumn(4, 4);
                   fixture.TouchColumn(9, 9);
               },
               true},
        Change{"ClearShuffleMode",
               [](auto& fixture) {
                   fixture.TapItem(
                       fixture.ItemWithText(fixture.editor->GetShuffleMenu(), "CLEAR SHUFFLE MODE"));
               },
               true},
        Change{"MadeShuffle",
               [](auto& fixture) {
                   fixture.TapItem(fixture.ItemWithText(fixture.editor->GetShuffleMenu(), "SHUFFLE"));
               },
               true},
        Change{"Load",
               [](auto& fixture) {
                   fixture.WriteDataFile("other.lvl",
                                         "MaxLayerCount = 2\nSideSize = 4\nL0_0 = { 5, 0, 0, 0, }\n");
                   fixture.LoadThroughPanel("other.lvl");
                   fixture.AnswerDialog("DISCARD");
               },
               false}),
    [](const ::testing::TestParamInfo<Change>& param) { return std::string(param.param.name); });

TEST_F(LevelEditorHistoryTest, TheKeysUndoAndRedoAndTheButtonsShowWhatIsLeft) {
    EXPECT_FALSE(editor->GetUndoItem()->Enabled());
    ChooseHeightAndColour(2, 4);
    TouchColumn(1, 1);
    TouchColumn(2, 2);
    EXPECT_TRUE(editor->GetUndoItem()->Enabled());
    EXPECT_FALSE(editor->GetRedoItem()->Enabled());
    EXPECT_EQ(editor->GetRedoItem()->Label()->Color(), (eng::Color3{110, 110, 110}));

    PressKey({eng::Key::Z, true});
    EXPECT_EQ(TargetColumn(2, 2)[0], 0);
    EXPECT_EQ(TargetColumn(1, 1)[0], 4);
    PressKey({eng::Key::Z, true});
    EXPECT_TRUE(level->targetGrid.IsEmpty());
    EXPECT_FALSE(editor->GetUndoItem()->Enabled());
    PressKey({eng::Key::Z, true});  // nothing left: nothing happens
    EXPECT_TRUE(level->targetGrid.IsEmpty());

    PressKey({eng::Key::Z, true, true});
    EXPECT_EQ(TargetColumn(1, 1)[0], 4);
    PressKey({eng::Key::Y, true});
    EXPECT_EQ(TargetColumn(2, 2)[0], 4);
    EXPECT_FALSE(editor->GetRedoItem()->Enabled());
    // Without Control the letters do nothing here.
    PressKey(eng::Key::Z);
    EXPECT_EQ(TargetColumn(2, 2)[0], 4);
}

TEST_F(LevelEditorHistoryTest, UndoThreeAndRedoOneThenANewChangeDropsTheRest) {
    ChooseHeightAndColour(1, 2);
    for (int x = 0; x < 4; ++x) TouchColumn(x, 0);
    for (int i = 0; i < 3; ++i) Undo();
    EXPECT_EQ(TargetColumn(0, 0)[0], 2);
    EXPECT_EQ(TargetColumn(1, 0)[0], 0);
    Redo();
    EXPECT_EQ(TargetColumn(1, 0)[0], 2);
    EXPECT_EQ(TargetColumn(2, 0)[0], 0);
    TouchColumn(8, 8);
    EXPECT_FALSE(editor->GetRedoItem()->Enabled()) << "the changes taken back are gone";
    Redo();
    EXPECT_EQ(TargetColumn(2, 0)[0], 0);
}

// Taking a change back shows the grid it was made on: a move of the shuffle taken back
// while editing the target goes to shuffle mode, and a target edit taken back from
// shuffle mode goes back to editing.
TEST_F(LevelEditorHistoryTest, EachChangeIsTakenBackOnTheGridItWasMadeOn) {
    BuildSmallLevel();
    TapItem(editor->GetShuffleToggleItem());
    TouchColumn(2, 5);
    TouchColumn(9, 9);
    TapItem(editor->GetShuffleToggleItem());
    ASSERT_EQ(editor->GetMode(), LevelEditorLayer::kHeightMode);
    const LevelArray3D shuffled = level->startGrid;

    Undo();
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kShuffleMode);
    EXPECT_EQ(editor->GetShuffleToggleItem()->Text(), "SHUFFLE MODE ON");
    EXPECT_EQ(level->workingGrid, LevelInfo::WorkingGrid::Start);
    EXPECT_TRUE(level->startGrid.IsEqualTo(level->targetGrid)) << "the move is back";
    ExpectBoardShows(level->startGrid);

    Undo();  // the column (2, 5), made on the target
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kHeightMode);
    EXPECT_EQ(level->workingGrid, LevelInfo::WorkingGrid::Target);
    EXPECT_EQ(TargetColumn(2, 5)[0], 0);
    ExpectBoardShows(level->targetGrid);

    Redo();
    Redo();
    EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kShuffleMode);
    EXPECT_TRUE(level->startGrid.IsEqualTo(shuffled));
}

TEST_F(LevelEditorHistoryTest, ALoadTakenBackGivesBackTheLevelAndTheFileItWas) {
    BuildSmallLevel();
    SaveThroughPanel("mine");
    const LevelArray3D mine = level->targetGrid;
    WriteDataFile("other.lvl", "MaxLayerCount = 2\nSideSize = 4\nL0_0 = { 5, 0, 0, 0, }\n");
    LoadThroughPanel("other.lvl");
    ASSERT_EQ(level->sideSize, 4);
    ASSERT_EQ(editor->GetPanel()->GetCurrentName(), "other");

    Undo();
    EXPECT_EQ(level->sideSize, 10);
    EXPECT_TRUE(level->targetGrid.IsEqualTo(mine));
    EXPECT_EQ(editor->GetPanel()->GetCurrentName(), "mine");
    EXPECT_EQ(editor->GetPanel()->GetOwnFile(), "mine.lvl");
    EXPECT_FALSE(editor->HasUnsavedChanges()) << "the level is mine.lvl as saved";
    EXPECT_EQ(editor->GetSideSizeLabel()->Text(), "SideSize = 10");

    Redo();
    EXPECT_EQ(level->sideSize, 4);
    EXPECT_EQ(editor->GetPanel()->GetOwnFile(), "other.lvl");
    EXPECT_FALSE(editor->HasUnsavedChanges());
}

// An undo changes the board as the edit did: only the column it takes back is made
// anew, and every other gem stays the object it was.
TEST_F(LevelEditorHistoryTest, AnUndoRebuildsOnlyTheColumnsItTakesBack) {
    SetTargetColumn(5, 4, {7, 7, 7});
    SetTargetColumn(4, 5, {1});
    ChooseHeightAndColour(4, 3);
    TouchColumn(4, 4);
    std::vector<BoxIsometric*> others;
    for (BoxIsometric* gem : board->GetAllGems())
        if (gem->GetGridPosition() != IntPoint(4, 4)) others.push_back(gem);
    Undo();
    EXPECT_TRUE(TargetColumn(4, 4) == (std::vector<int>{0, 0, 0, 0, 0}));
    ExpectBoardShows(level->targetGrid);
    for (BoxIsometric* gem : others)
        EXPECT_NE(std::find(board->GetAllGems().begin(), board->GetAllGems().end(), gem),
                  board->GetAllGems().end());
}

TEST_F(LevelEditorHistoryTest, TheAlertsYesIsAChangeToo) {
    BuildSmallLevel();
    ShuffleOneMove(2, 5, 0, 0);
    const LevelArray3D shuffled = level->startGrid;
    TouchColumn(7, 7);
    ASSERT_NE(Alert(), nullptr);
    TapItem(Alert()->GetYesItem());
    EXPECT_EQ(level->startGrid.LayerCount(), 0);
    Undo();
    EXPECT_TRUE(level->startGrid.IsEqualTo(shuffled));
    // The shuffle is back: the next edit asks again rather than drop it unseen.
    TouchColumn(7, 7);
    EXPECT_NE(Alert(), nullptr);
}

// Laid out anew for another shape of window, the editor keeps the level, its history and
// its file, and its new controls are the ones that answer: the colour marker goes to the
// swatch now on screen.
TEST_F(LevelEditorHistoryTest, ALayoutForANewWindowKeepsTheWorkAndAnswersWithItsNewControls) {
    BuildSmallLevel();
    const LevelArray3D built = level->targetGrid;
    const std::size_t steps = editor->GetHistory().UndoCount();
    ASSERT_GT(steps, 0u);
    eng::Runtime::Inst().SetFrameSize({1024, 768});
    eng::Runtime::Inst().SetDesignResolution({853, 640});
    InputHelper::SetUnscaledWindowSize({853, 640});
    editor->OnScreenResized();
    Frames(2);
    board = editor->GetBoard();
    level = editor->GetLevel();
    EXPECT_TRUE(level->targetGrid.IsEqualTo(built));
    EXPECT_EQ(editor->GetHistory().UndoCount(), steps);
    ASSERT_EQ(Swatches().size(), 7u);
    TapItem(Swatches()[4]);
    EXPECT_EQ(editor->GetSelectedColor(), 5);
    const float swatch = Swatches()[4]->BoundingBox().MidX();
    const eng::Rect marker = editor->GetSwatchMarker()->BoundingBox();
    EXPECT_NEAR(marker.MidX(), swatch, 20.0f) << "the marker stands by the swatch on screen";
    TapItem(MainItem("UNDO"));
    EXPECT_FALSE(level->targetGrid.IsEqualTo(built));
}

}  // namespace
