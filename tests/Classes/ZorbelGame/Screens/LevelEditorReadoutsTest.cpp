// What the level editor tells a designer about the level, and the starts it makes: the
// cell under the pointer and what it holds, every problem of the level, the stars of a
// win at each number of moves against its par, the shortest solution stepped move by move
// on the board, and in shuffle mode a shuffle and a generated start from the seed shown,
// the ones the level tool makes. The game's own levels load as copies.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ZorbelGame/Screens/HintMarks.h"
#include "level_editor_fixture.h"
#include "puzzle/Par.h"
#include "puzzle/StartMaker.h"

namespace {

using editortest::LevelEditorTest;

class LevelEditorReadoutsTest : public LevelEditorTest {
protected:
    // The pointer over a world point, as a mouse that moves with no button down.
    void Point(eng::Vec2 world) {
        eng::Runtime& runtime = eng::Runtime::Inst();
        runtime.InjectPointer(runtime.WorldToView(world));
        Frames(1);
    }
    void PointAtColumn(int x, int y) {
        BoxIsometric* box = TopBox(x, y);
        ASSERT_NE(box, nullptr);
        Point(gameplaytest::TopCentre(*box));
    }
    std::string Cell() const { return editor->GetCellLabel()->Text(); }
    // Loads a level file of this text from the data folder, and lets the solver answer.
    void LoadLevelText(const std::string& text) {
        WriteDataFile("case.lvl", text);
        LoadThroughPanel("case.lvl");
        if (Dialogs().Open()) AnswerDialog("DISCARD");
        AnswerSolver();
    }
};

// A level whose shortest solution is three moves.
const char* const kThreeMoves =
    "MaxLayerCount = 2\nSideSize = 4\nL0_0 = { 1, 2, 0, 0, }\nL1_0 = { 3, 0, 0, 0, }\n"
    "S0_0 = { 2, 0, 0, 0, }\nS0_1 = { 1, 3, 0, 0, }\n";

TEST_F(LevelEditorReadoutsTest, TheCellUnderThePointerIsNamedWithWhatItHolds) {
    BuildSmallLevel();
    PointAtColumn(4, 4);
    EXPECT_EQ(Cell(), "CELL (4, 4): pink, blue");
    PointAtColumn(7, 2);
    EXPECT_EQ(Cell(), "CELL (7, 2): empty");
    Point({5.0f, 5.0f});  // off the board
    EXPECT_EQ(Cell(), "");
    // In shuffle mode, the start's column.
    ShuffleOneMove(4, 4, 0, 0);
    TapItem(editor->GetShuffleToggleItem());
    PointAtColumn(0, 0);
    EXPECT_EQ(Cell(), "CELL (0, 0): blue");
    PointAtColumn(4, 4);
    EXPECT_EQ(Cell(), "CELL (4, 4): pink");
}

TEST_F(LevelEditorReadoutsTest, EveryProblemOfTheLevelIsListed) {
    LoadLevelText(
        "MaxLayerCount = 2\nSideSize = 4\nL0_0 = { 1, 1, 0, 0, }\nL1_1 = { 2, 0, 0, 0, }\n"
        "S0_0 = { 3, 0, 0, 0, }\nS0_1 = { 1, 0, 0, 0, }\n");
    const std::string problems = editor->GetProblemsLabel()->Text();
    for (const char* problem :
         {"PROBLEMS:", "the target grid has a floating gem at (1, 0, 1)",
          "pink gems: 1 in the start, 2 in the target", "green gems: 0 in the start, 1 in the target",
          "blue gems: 1 in the start, 0 in the target"}) {
        // Lines are broken to the corner's width: compare with the breaks as spaces.
        std::string flat = problems;
        for (char& c : flat)
            if (c == '\n') c = ' ';
        EXPECT_NE(flat.find(problem), std::string::npos) << problem << "\n" << problems;
    }
    EXPECT_EQ(problems.rfind("4 PROBLEMS:", 0), 0u) << problems;
    // The line under the board names the first.
    EXPECT_EQ(SolverLine(),
              "NOT SOLVABLE: the target grid has a floating gem at (1, 0, 1): nothing below it");

    LoadLevelText(kThreeMoves);
    EXPECT_EQ(editor->GetProblemsLabel()->Text(), "") << "a level that can be played has none";
}

TEST_F(LevelEditorReadoutsTest, TheStarsOfAWinAreShownAgainstThePar) {
    LoadLevelText(kThreeMoves);
    ASSERT_EQ(SolverLine(), "SOLVABLE IN 3 MOVES");
    int par = 0, three = 0, two = 0;
    const std::string stars = editor->GetStarsLabel()->Text();
    ASSERT_EQ(std::sscanf(stars.c_str(), "PAR %d: 3 STARS UP TO %d MOVES, 2 UP TO %d, 1 BEYOND", &par, &three,
                          &two),
              3)
        << stars;
    EXPECT_EQ(par, 3);
    // Each bound is where the game's own rule changes its stars.
    EXPECT_EQ(StarsForWin(three, par, false), 3);
    EXPECT_EQ(StarsForWin(three + 1, par, false), 2);
    EXPECT_EQ(StarsForWin(two, par, false), 2);
    EXPECT_EQ(StarsForWin(two + 1, par, false), 1);
    // A changed level has no par to show until the solver has answered again.
    PressRegulator(editor->GetLayerCountLabel(), +1, 1);
    ASSERT_EQ(SolverLine(), "SEARCHING");
    EXPECT_EQ(editor->GetStarsLabel()->Text(), "");
}

TEST_F(LevelEditorReadoutsTest, TheSolutionIsSteppedMoveByMoveOnTheBoard) {
    LoadLevelText(kThreeMoves);
    ASSERT_TRUE(editor->GetSolutionItem()->Visible());
    const LevelInfo loaded = *level;
    TapItem(editor->GetSolutionItem());
    ASSERT_EQ(editor->GetStep(), 0);
    const std::vector<Move> solution = editor->GetSolution();
    ASSERT_EQ(solution.size(), 3u);
    EXPECT_FALSE(editor->GetSolutionItem()->Visible());
    EXPECT_FALSE(editor->GetSolverLabel()->Visible()) << "the steps stand in the line's place";
    LevelArray3D expected = loaded.startGrid;
    for (int step = 0; step <= 3; ++step) {
        SCOPED_TRACE(step);
        ExpectBoardShows(expected);
        const HintMarks* marks = editor->GetStepMarks();
        ASSERT_NE(marks, nullptr);
        if (step < 3) {
            EXPECT_EQ(editor->GetStepLabel()->Text(), "MOVE " + std::to_string(step + 1) + " OF 3");
            ASSERT_TRUE(marks->Shown());
            EXPECT_EQ(marks->From(), solution[static_cast<size_t>(step)].from);
            EXPECT_EQ(marks->To(), solution[static_cast<size_t>(step)].to);
            TapItem(ItemWithText(editor->GetSolutionMenu(), "[>]"));
            ApplyMove(expected, loaded.maxLayerCount, solution[static_cast<size_t>(step)]);
        } else {
            EXPECT_EQ(editor->GetStepLabel()->Text(), "SOLVED IN 3");
            EXPECT_FALSE(marks->Shown());
            EXPECT_TRUE(expected.IsEqualTo(loaded.targetGrid));
        }
    }
    TapItem(ItemWithText(editor->GetSolutionMenu(), "[<]"));
    EXPECT_EQ(editor->GetStep(), 2);
    // While stepping nothing edits the level.
    TapItem(EditItem("CLEAR ALL"));
    TouchColumn(3, 3);
    PressKey({eng::Key::Z, true});
    EXPECT_FALSE(Dialogs().Open());
    EXPECT_TRUE(level->targetGrid.IsEqualTo(loaded.targetGrid));
    EXPECT_TRUE(level->startGrid.IsEqualTo(loaded.startGrid));

    TapItem(ItemWithText(editor->GetSolutionMenu(), "DONE"));
    EXPECT_EQ(editor->GetStep(), -1);
    EXPECT_EQ(board->GetLevelInfo().get(), level) << "the board shows the level again";
    ExpectBoardShows(level->targetGrid);
    EXPECT_TRUE(editor->GetSolverLabel()->Visible());
    EXPECT_TRUE(editor->GetSolutionItem()->Visible());
    EXPECT_FALSE(ItemWithText(editor->GetSolutionMenu(), "[>]")->Visible());
}

TEST_F(LevelEditorReadoutsTest, ShuffleMakesTheToolsStartForTheMovesAndSeedShown) {
    BuildSmallLevel();
    TapItem(editor->GetShuffleToggleItem());
    PressRegulator(editor->GetShuffleMovesLabel(), -1, 2);  // 20 to 10
    PressRegulator(editor->GetSeedLabel(), +1, 6);          // 1 to 7
    EXPECT_EQ(editor->GetShuffleMovesLabel()->Text(), "MOVES = 10");
    EXPECT_EQ(editor->GetSeedLabel()->Text(), "SEED = 7");
    TapItem(ItemWithText(editor->GetShuffleMenu(), "SHUFFLE"));
    // What `varnoth-levels shuffle FILE --moves 10 --seed 7` makes of the same target.
    LevelArray3D expected = level->targetGrid;
    std::mt19937 random(7);
    ASSERT_TRUE(RandomWalk(expected, level->maxLayerCount, 10, random));
    EXPECT_TRUE(level->startGrid.IsEqualTo(expected));
    ExpectBoardShows(level->startGrid);
    EXPECT_EQ(Message(), "SHUFFLED: 10 MOVES FROM THE TARGET, SEED 7");
    EXPECT_NE(TraceOf("editor_shuffle").back().find(R"("how":"shuffle","seed":7,"moves":10,"ok":true)"),
              std::string::npos);
    // The same seed again makes the same start; a step of the history all the same.
    const std::size_t steps = editor->GetHistory().UndoCount();
    TapItem(ItemWithText(editor->GetShuffleMenu(), "SHUFFLE"));
    EXPECT_TRUE(level->startGrid.IsEqualTo(expected));
    EXPECT_EQ(editor->GetHistory().UndoCount(), steps + 1);
}

TEST_F(LevelEditorReadoutsTest, GenerateSearchesOnItsWorkerAndMakesTheToolsStart) {
    LoadLevelText(kThreeMoves);
    TapItem(editor->GetShuffleToggleItem());
    const LevelArray3D before = level->startGrid;
    TapItem(editor->GetGenerateItem());
    EXPECT_EQ(editor->GetGenerateItem()->Text(), "STOP");
    EXPECT_EQ(SolverLine(), "GENERATING FROM SEED 1");
    TouchColumn(0, 0);  // nothing edits meanwhile
    EXPECT_TRUE(level->startGrid.IsEqualTo(before));
    AnswerSolver();
    Frames(1);
    GenerateOptions options;
    options.seed = 1;
    options.tries = LevelEditorLayer::kGenerateTries;
    const GenerateResult expected =
        GenerateStart(level->targetGrid, level->maxLayerCount, level->sideSize, options);
    ASSERT_EQ(expected.outcome, GenerateResult::Outcome::Found);
    EXPECT_TRUE(level->startGrid.IsEqualTo(expected.start));
    EXPECT_EQ(editor->GetGenerateItem()->Text(), "GENERATE");
    EXPECT_EQ(
        Message().rfind("GENERATED FROM SEED 1: SOLVED IN " + std::to_string(expected.moves) + " MOVES", 0),
        0u)
        << Message();
    TapItem(MainItem("UNDO"));
    EXPECT_TRUE(level->startGrid.IsEqualTo(before));
}

// Stopped before its answer has come, a generation changes nothing, however far its
// worker got.
TEST_F(LevelEditorReadoutsTest, AGenerationCanBeStoppedAndChangesNothing) {
    LoadLevelText(kThreeMoves);
    TapItem(editor->GetShuffleToggleItem());
    const LevelArray3D before = level->startGrid;
    const std::size_t steps = editor->GetHistory().UndoCount();
    TapItem(editor->GetGenerateItem());
    TapItem(editor->GetGenerateItem());  // STOP
    EXPECT_EQ(Message(), "NOT GENERATED: stopped");
    AnswerSolver();
    Frames(2);
    EXPECT_TRUE(level->startGrid.IsEqualTo(before));
    EXPECT_EQ(editor->GetHistory().UndoCount(), steps);
    EXPECT_EQ(editor->GetGenerateItem()->Text(), "GENERATE");
    EXPECT_EQ(SolverLine(), "SOLVABLE IN 3 MOVES");
}

TEST_F(LevelEditorReadoutsTest, AGameLevelLoadsAsACopyThatSavesIntoTheDataFolder) {
    const std::string shipped = testsupport::TempDir::Read(dir / "assets/levels/level3.lvl");
    TapItem(MainItem("LOAD"));
    TapItem(ItemWithText(editor->GetPanel()->GetFileMenu(), "level3.lvl (game)"));
    EXPECT_EQ(Message(), "LOADED level3.lvl (a copy of the game's level)");
    LevelInfo file;
    ASSERT_TRUE(file.LoadFromText(shipped, "level3.lvl", -1));
    EXPECT_TRUE(level->targetGrid.IsEqualTo(file.targetGrid));
    EXPECT_EQ(editor->GetPanel()->GetOwnFile(), "") << "a copy has no file of its own";
    EXPECT_NE(TraceOf("level_load").back().find(R"("name":"level3.lvl","ok":true,"game":true)"),
              std::string::npos);
    ChooseHeightAndColour(1, 7);
    TouchColumn(0, 3);
    SaveThroughPanel("level3");
    EXPECT_FALSE(Dialogs().Open()) << "no file of that name in the data folder";
    EXPECT_TRUE(std::filesystem::exists(dir / "data/level3.lvl"));
    EXPECT_EQ(testsupport::TempDir::Read(dir / "assets/levels/level3.lvl"), shipped)
        << "the game's file stays";
}

}  // namespace
