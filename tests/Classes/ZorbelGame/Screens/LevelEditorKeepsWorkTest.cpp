// The level editor never loses a designer's work without being told to: every way out
// (BACK, LOAD, closing the window) asks SAVE / DISCARD / CANCEL while the level has
// changes that are not saved, and only then; CLEAR ALL and a regulator that would cut
// gems ask first; SAVE asks before it replaces another file; and while the name field or
// the file list is open, no control changes the level behind it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZorbelGame/Screens/ZorbelSelectLevelLayer.h"
#include "level_editor_fixture.h"

namespace {

using editortest::LevelEditorTest;

// The tests compare this whole vector with the dialog's buttons, so the order counts as much as
// the words: a reordered dialog fails even when all three answers are there.
const std::vector<std::string> kKeepWork{"SAVE", "DISCARD", "CANCEL"};

// GoogleTest makes a new fixture object for each TEST_F, so a test starts from its own editor and
// must build whatever level, file or dialog it needs.
class LevelEditorKeepsWorkTest : public LevelEditorTest {
protected:
    // Enough frames for a scene change through the 0.01 s delay and a fade.
    static void SceneChangeFrames() { Frames(80); }
    // Compares object identity, not just the type on show: a second LevelEditorLayer put in place
    // of the first would also count as having left, since the work lived in the first.
    bool StillEditing() const { return Showing<LevelEditorLayer>() == editor; }
    std::vector<int> Column(const LevelArray3D& grid, int x, int y) const { return ColumnOf(grid, x, y); }
};

// --- ways out ---

TEST_F(LevelEditorKeepsWorkTest, BackWithUnsavedChangesAsksAndCancelKeepsEverything) {
    BuildSmallLevel();
    const LevelArray3D built = level->targetGrid;
    TapItem(MainItem("BACK"));
    // The frames run before the check, so that a scene change begun by BACK has time to finish.
    // Without them the editor would still be on show and a departure would go unseen.
    SceneChangeFrames();
    ASSERT_TRUE(Dialogs().Open()) << "BACK left without asking";
    EXPECT_EQ(DialogButtons(), kKeepWork);
    EXPECT_EQ(Dialogs().Title(), "UNSAVED CHANGES");
    EXPECT_TRUE(StillEditing());

    AnswerDialog("CANCEL");
    SceneChangeFrames();
    EXPECT_FALSE(Dialogs().Open());
    ASSERT_TRUE(StillEditing());
    EXPECT_TRUE(level->targetGrid.IsEqualTo(built));

    // A second BACK shows that CANCEL ended only that one question: BACK asks again, and this time
    // DISCARD lets the scene change go through.
    TapItem(MainItem("BACK"));
    AnswerDialog("DISCARD");
    SceneChangeFrames();
    EXPECT_NE(Showing<ZorbelSelectLevelLayer>(), nullptr);
}

// The level has no file name yet, so answering SAVE cannot write at once. It opens the name field
// and the departure waits on it: Escape drops both the save and the leaving, while Return with a
// name saves and then leaves.
TEST_F(LevelEditorKeepsWorkTest, SaveInTheQuestionSavesUnderTheTypedNameAndThenGoes) {
    BuildSmallLevel();
    TapItem(MainItem("BACK"));
    AnswerDialog("SAVE");
    ASSERT_TRUE(editor->GetPanel()->IsMenuVisible()) << "the name field is open";
    // Escape: nothing saved, and the designer stays.
    Press(eng::Key::Escape);
    SceneChangeFrames();
    ASSERT_TRUE(StillEditing());
    EXPECT_FALSE(std::filesystem::exists(dir / "data/castle.lvl"));

    // The whole way is walked again from BACK, because Escape ended the earlier request along with
    // its question.
    TapItem(MainItem("BACK"));
    AnswerDialog("SAVE");
    Type("castle");
    Press(eng::Key::Return);
    SceneChangeFrames();
    EXPECT_NE(Showing<ZorbelSelectLevelLayer>(), nullptr);
    // Read back from the disk into a separate LevelInfo, so the check does not lean on the
    // editor's own copy. Column (4, 4) holds gem 1 with gem 3 above it, and zeros fill it up to
    // the five layers.
    LevelInfo saved;
    ASSERT_TRUE(saved.LoadFromPath(dir / "data/castle.lvl", "castle.lvl", -1));
    EXPECT_EQ(ColumnOf(saved.targetGrid, 4, 4), (std::vector<int>{1, 3, 0, 0, 0}));
}

TEST_F(LevelEditorKeepsWorkTest, BackWithNothingChangedOrEverythingSavedGoesAtOnce) {
    TapItem(MainItem("BACK"));
    SceneChangeFrames();
    EXPECT_FALSE(Dialogs().Open());
    EXPECT_NE(Showing<ZorbelSelectLevelLayer>(), nullptr);
}

TEST_F(LevelEditorKeepsWorkTest, AChangeTakenBackOrSavedIsNoLongerUnsaved) {
    BuildSmallLevel();
    // The small level takes three undo steps to empty. The assertion after the loop guards that
    // count: if BuildSmallLevel came to make more steps, the test would stop there and not blame
    // the quit.
    for (int i = 0; i < 3; ++i) TapItem(MainItem("UNDO"));
    ASSERT_TRUE(level->targetGrid.IsEmpty());
    // RequestQuit doubles as a probe for unsaved work: true means that nothing held the quit back,
    // false that the editor kept it waiting in order to ask.
    EXPECT_TRUE(eng::Runtime::Inst().RequestQuit()) << "all taken back: nothing to ask";
}

TEST_F(LevelEditorKeepsWorkTest, ASavedLevelQuitsWithoutAsking) {
    BuildSmallLevel();
    SaveThroughPanel("castle");
    EXPECT_TRUE(eng::Runtime::Inst().RequestQuit()) << "saved: nothing to ask";
}

TEST_F(LevelEditorKeepsWorkTest, ClosingTheWindowWithUnsavedChangesAsksFirst) {
    eng::Runtime& runtime = eng::Runtime::Inst();
    BuildSmallLevel();
    EXPECT_FALSE(runtime.RequestQuit()) << "the editor holds the end to ask";
    ASSERT_TRUE(Dialogs().Open());
    EXPECT_EQ(DialogButtons(), kKeepWork);
    // Closing again while it asks opens no second question.
    EXPECT_FALSE(runtime.RequestQuit());
    EXPECT_EQ(Dialogs().OpenCount(), 1u);
    AnswerDialog("CANCEL");
    // CANCEL has to withdraw the quit as well as close the dialog; a request left standing would
    // end the program after the designer chose to stay.
    EXPECT_FALSE(runtime.QuitRequested());
    EXPECT_TRUE(StillEditing());

    EXPECT_FALSE(runtime.RequestQuit());
    AnswerDialog("DISCARD");
    // DISCARD carries the held quit through by itself, with no further RequestQuit from the
    // window.
    EXPECT_TRUE(runtime.QuitRequested());
}

TEST_F(LevelEditorKeepsWorkTest, ClosingTheWindowWhileTheNameFieldIsOpenClosesItAndAsks) {
    BuildSmallLevel();
    TapItem(MainItem("SAVE"));
    ASSERT_TRUE(editor->GetPanel()->IsMenuVisible());
    // The field and the question must not be open together: the refused quit first puts the name
    // field away, and what is then on show is the usual three-way question.
    EXPECT_FALSE(eng::Runtime::Inst().RequestQuit());
    EXPECT_FALSE(editor->GetPanel()->IsMenuVisible());
    EXPECT_EQ(DialogButtons(), kKeepWork);
}

TEST_F(LevelEditorKeepsWorkTest, PickingAFileToLoadOverUnsavedChangesAsks) {
    WriteDataFile("other.lvl", "MaxLayerCount = 2\nSideSize = 4\nL0_0 = { 5, 0, 0, 0, }\n");
    BuildSmallLevel();
    const LevelArray3D built = level->targetGrid;
    // Picking the file only raises the question; the level is replaced after the answer. That is
    // why CANCEL can leave both the gems and the side of 10 untouched.
    LoadThroughPanel("other.lvl");
    ASSERT_TRUE(Dialogs().Open()) << "the file replaced the level without asking";
    EXPECT_EQ(DialogButtons(), kKeepWork);
    AnswerDialog("CANCEL");
    EXPECT_TRUE(level->targetGrid.IsEqualTo(built));
    EXPECT_EQ(level->sideSize, 10);

    LoadThroughPanel("other.lvl");
    AnswerDialog("DISCARD");
    EXPECT_EQ(level->sideSize, 4);
    // The side alone would not prove that the gems came in. The file's row L0_0 begins with 5, and
    // that gem must stand at (0, 0, 0).
    EXPECT_EQ(level->targetGrid.Get(0, 0, 0), 5);
    // Loaded and unchanged: the next file loads without a question.
    WriteDataFile("third.lvl", "MaxLayerCount = 2\nSideSize = 5\nL0_0 = { 6, 0, 0, 0, 0, }\n");
    LoadThroughPanel("third.lvl");
    EXPECT_FALSE(Dialogs().Open());
    EXPECT_EQ(level->sideSize, 5);
}

// The shuffle alert is a mode of the editor and not one of the dialogs, so the two can be pending
// together. Loading must still raise the question about unsaved work, and CANCEL there must not
// let the edit waiting behind the alert drop the shuffle.
TEST_F(LevelEditorKeepsWorkTest, LoadingWhileTheShuffleAlertIsOpenStillAsksAboutTheWork) {
    WriteDataFile("other.lvl", "MaxLayerCount = 2\nSideSize = 4\nL0_0 = { 5, 0, 0, 0, }\n");
    BuildSmallLevel();
    ShuffleOneMove(2, 5, 0, 0);
    TouchColumn(7, 7);  // an edit after the shuffle: the alert asks
    ASSERT_EQ(editor->GetMode(), LevelEditorLayer::kAlertMode);
    const LevelArray3D start = level->startGrid;
    LoadThroughPanel("other.lvl");
    ASSERT_TRUE(Dialogs().Open());
    AnswerDialog("CANCEL");
    EXPECT_TRUE(level->startGrid.IsEqualTo(start));
    EXPECT_EQ(level->sideSize, 10);
}

// --- controls that destroy ---

TEST_F(LevelEditorKeepsWorkTest, ClearAllAsksAndCanBeTakenBack) {
    BuildSmallLevel();
    ShuffleOneMove(2, 5, 0, 0);
    const LevelArray3D target = level->targetGrid;
    const LevelArray3D start = level->startGrid;
    TapItem(EditItem("CLEAR ALL"));
    ASSERT_TRUE(Dialogs().Open()) << "CLEAR ALL wiped the level without asking";
    EXPECT_EQ(DialogButtons(), (std::vector<std::string>{"CLEAR ALL", "CANCEL"}));
    // Three gems stand on the target: two in column (4, 4) and one in (2, 5). The shuffle moved a
    // gem without adding or removing one, so its grid counts three too.
    EXPECT_NE(Dialogs().Message().find("3 gems of the target and 3 of the shuffle"), std::string::npos)
        << Dialogs().Message();
    AnswerDialog("CANCEL");
    EXPECT_TRUE(level->targetGrid.IsEqualTo(target));
    EXPECT_TRUE(level->startGrid.IsEqualTo(start));

    TapItem(EditItem("CLEAR ALL"));
    AnswerDialog("CLEAR ALL");
    EXPECT_TRUE(level->targetGrid.IsEmpty());
    EXPECT_TRUE(level->startGrid.IsEmpty());
    // A single UNDO must restore both grids, so CLEAR ALL has to be recorded as one step that
    // holds target and shuffle together.
    TapItem(MainItem("UNDO"));
    EXPECT_TRUE(level->targetGrid.IsEqualTo(target));
    EXPECT_TRUE(level->startGrid.IsEqualTo(start));
    ExpectBoardShows(level->targetGrid);
}

TEST_F(LevelEditorKeepsWorkTest, ClearAllOnAnEmptyBoardHasNothingToAsk) {
    TapItem(EditItem("CLEAR ALL"));
    EXPECT_FALSE(Dialogs().Open());
}

TEST_F(LevelEditorKeepsWorkTest, ARegulatorThatWouldCutGemsAsksAndTheCutCanBeTakenBack) {
    // Height 5 puts five gems of colour 4 at x = 9, the edge that goes when the side shrinks, and
    // also fills the top layer. The single gem at (1, 1) lies clear of both cuts, so the counts in
    // the messages come from the tall column alone.
    ChooseHeightAndColour(5, 4);
    TouchColumn(9, 3);  // on the last row and up to the top layer
    ChooseHeightAndColour(1, 2);
    TouchColumn(1, 1);
    const LevelArray3D built = level->targetGrid;

    PressRegulator(editor->GetSideSizeLabel(), -1, 1);
    ASSERT_TRUE(Dialogs().Open()) << "the side regulator cut gems without asking";
    EXPECT_EQ(DialogButtons(), (std::vector<std::string>{"CUT", "CANCEL"}));
    // Going from side 10 to 9 leaves the indices 0 to 8, so the column at x = 9 is lost with all
    // five of its gems.
    EXPECT_NE(Dialogs().Message().find("5 gems of the target"), std::string::npos) << Dialogs().Message();
    AnswerDialog("CANCEL");
    EXPECT_EQ(level->sideSize, 10);
    EXPECT_TRUE(level->targetGrid.IsEqualTo(built));
    EXPECT_EQ(editor->GetSideSizeLabel()->Text(), "SideSize = 10");

    PressRegulator(editor->GetSideSizeLabel(), -1, 1);
    AnswerDialog("CUT");
    EXPECT_EQ(level->sideSize, 9);
    TapItem(MainItem("UNDO"));
    EXPECT_EQ(level->sideSize, 10);
    // The label is checked apart from the level, because an undo that restored sideSize alone
    // would leave the old number on screen.
    EXPECT_EQ(editor->GetSideSizeLabel()->Text(), "SideSize = 10");
    EXPECT_TRUE(level->targetGrid.IsEqualTo(built)) << "the cut gems are back";

    PressRegulator(editor->GetLayerCountLabel(), -1, 1);
    ASSERT_TRUE(Dialogs().Open()) << "the layer regulator cut the top gem without asking";
    // With layers going from 5 to 4 only the fifth gem of the tall column is cut, so the message
    // also has to use the singular.
    EXPECT_NE(Dialogs().Message().find("1 gem of the target"), std::string::npos) << Dialogs().Message();
    AnswerDialog("CUT");
    EXPECT_EQ(level->maxLayerCount, 4);
    TapItem(MainItem("UNDO"));
    EXPECT_EQ(level->maxLayerCount, 5);
    EXPECT_TRUE(level->targetGrid.IsEqualTo(built));
}

TEST_F(LevelEditorKeepsWorkTest, ARegulatorThatCutsNoGemAndOneThatGrowsAskNothing) {
    ChooseHeightAndColour(2, 2);
    TouchColumn(1, 1);
    // Side 10 - 3 = 7 still holds (1, 1). Layers go 5 - 2 = 3, which still holds a column two
    // high, and then 3 + 4 = 7. No step on the way touches a gem, so none may ask.
    PressRegulator(editor->GetSideSizeLabel(), -1, 3);
    PressRegulator(editor->GetLayerCountLabel(), -1, 2);
    PressRegulator(editor->GetLayerCountLabel(), +1, 4);
    EXPECT_FALSE(Dialogs().Open());
    EXPECT_EQ(level->sideSize, 7);
    EXPECT_EQ(level->maxLayerCount, 7);
    // The column is as long as the new layer count: the two gems stay at the bottom and the five
    // layers above them read as empty.
    EXPECT_EQ(TargetColumn(1, 1), (std::vector<int>{2, 2, 0, 0, 0, 0, 0}));
}

// --- controls under the name field and the file list ---

TEST_F(LevelEditorKeepsWorkTest, NoControlChangesTheLevelBehindTheNameFieldOrTheList) {
    BuildSmallLevel();
    const LevelArray3D built = level->targetGrid;
    // SAVE comes first and its pass ends with Return, which closes the name field; the LOAD pass
    // needs the panel closed before it can open the list.
    for (const char* opener : {"SAVE", "LOAD"}) {
        SCOPED_TRACE(opener);
        TapItem(MainItem(opener));
        ASSERT_TRUE(editor->GetPanel()->IsMenuVisible());
        TapItem(EditItem("CLEAR ALL"));
        PressRegulator(editor->GetSideSizeLabel(), -1, 1);
        PressRegulator(editor->GetLayerCountLabel(), +1, 1);
        TapItem(HeightLabel(4));
        TapItem(ColorLabel(5));
        TapItem(editor->GetShuffleToggleItem());
        TapItem(MainItem("BACK"));
        // The keyboard is tried as well as the menu items: Control+Z would otherwise take back the
        // last column while the field or the list covers the board.
        PressKey(eng::KeyPress(eng::Key::Z, true));
        EXPECT_FALSE(Dialogs().Open());
        EXPECT_TRUE(level->targetGrid.IsEqualTo(built));
        EXPECT_EQ(level->sideSize, 10);
        EXPECT_EQ(level->maxLayerCount, 5);
        EXPECT_EQ(editor->GetMode(), LevelEditorLayer::kHeightMode);
        // Height 1 is what was selected before the panel opened; had the tap on HeightLabel(4) got
        // through, this would read 4.
        EXPECT_EQ(editor->GetSelectedHeight(), 1);
        EXPECT_TRUE(StillEditing());
        // What was on show is saved, not an emptied level.
        if (std::string(opener) == "SAVE") {
            Type("abc");
            Press(eng::Key::Return);
            Frames(1);
            LevelInfo saved;
            ASSERT_TRUE(saved.LoadFromPath(dir / "data/abc.lvl", "abc.lvl", -1));
            EXPECT_TRUE(saved.targetGrid.IsEqualTo(built));
        } else {
            TapItem(ItemWithText(editor->GetPanel()->GetFileMenu(), "-----EXIT-----"));
        }
    }
}

// --- saving over another file ---

TEST_F(LevelEditorKeepsWorkTest, SavingUnderTheNameOfAnotherFileAsksBeforeReplacingIt) {
    const std::string theirs = "MaxLayerCount = 2\nSideSize = 4\nL0_0 = { 5, 0, 0, 0, }\n";
    WriteDataFile("castle.lvl", theirs);
    BuildSmallLevel();
    SaveThroughPanel("castle");
    ASSERT_TRUE(Dialogs().Open()) << "SAVE replaced castle.lvl without asking";
    EXPECT_EQ(Dialogs().Title(), "REPLACE castle.lvl?");
    EXPECT_EQ(DialogButtons(), (std::vector<std::string>{"REPLACE", "CANCEL"}));
    AnswerDialog("CANCEL");
    // The file is compared as text with what was first written, so even a rewrite that kept the
    // same level in another layout would show.
    EXPECT_EQ(SavedFile("castle.lvl"), theirs);
    // This probe has a side effect: the refused quit opens the question about unsaved work. The
    // CANCEL after it closes that dialog, so that the next save starts with none open.
    EXPECT_FALSE(eng::Runtime::Inst().RequestQuit()) << "still unsaved";
    AnswerDialog("CANCEL");

    SaveThroughPanel("castle");
    AnswerDialog("REPLACE");
    EXPECT_NE(SavedFile("castle.lvl"), theirs);
    EXPECT_EQ(Message(), "SAVED castle.lvl");
    // Its own file now: saving it again asks nothing.
    ChooseHeightAndColour(1, 6);
    // A new gem makes the level differ from the file again, so the quiet save that follows is a
    // real overwrite of changed work.
    TouchColumn(0, 0);
    SaveThroughPanel("castle");
    EXPECT_FALSE(Dialogs().Open());
    EXPECT_EQ(Message(), "SAVED castle.lvl");
}

// Loading makes the file the level's own, just as saving does. The edit at (1, 1) fits the loaded
// side of 4, and saving under the same name then replaces tower.lvl without a question.
TEST_F(LevelEditorKeepsWorkTest, AFileLoadedFromTheFolderIsTheLevelsOwnAndSavesWithoutAsking) {
    WriteDataFile("tower.lvl", "MaxLayerCount = 2\nSideSize = 4\nL0_0 = { 5, 0, 0, 0, }\n");
    LoadThroughPanel("tower.lvl");
    ChooseHeightAndColour(1, 6);
    TouchColumn(1, 1);
    SaveThroughPanel("tower");
    EXPECT_FALSE(Dialogs().Open());
    EXPECT_EQ(Message(), "SAVED tower.lvl");
}

}  // namespace
