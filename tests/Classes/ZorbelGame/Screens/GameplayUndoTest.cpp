// Playing well on the gameplay screen: undo by its button and by the keyboard, the
// counter along the top, the par from the build's table or from a search that never
// holds a frame up, and the stars a win earns, kept with the win and shown on the panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ZorbelGame/Progress/LevelProgress.h"
#include "ZorbelGame/Screens/GameplayWinLayer.h"
#include "ZorbelGame/Screens/ZorbelGameplayLayer.h"
#include "dense_board.h"
#include "gameplay_helpers.h"
#include "puzzle/Solver.h"

namespace {

using screenstest::GameplayScreenTest;

class PlayingTest : public GameplayScreenTest {
protected:
    std::string Text(eng::TextLabel* label) const { return label ? label->Text() : "<no label>"; }
    // The blue gem of level 1 from (1, 1) to the floor of (3, 0): a move no shortest
    // solution makes.
    void WrongMoveOnLevelOne() {
        TapGem(1, 1, 0);
        TapFloor(3, 0);
    }
};

enum class UndoWay { Button, CtrlZ, BackSpace };

TEST_F(PlayingTest, UndoByButtonCtrlZOrBackSpaceTakesEveryMoveBackToTheStart) {
    const struct {
        const char* name;
        UndoWay way;
    } ways[] = {{"button", UndoWay::Button}, {"ctrl+z", UndoWay::CtrlZ}, {"BackSpace", UndoWay::BackSpace}};
    auto undo = [this](UndoWay way) {
        switch (way) {
            case UndoWay::Button:
                Press(Game(), ZorbelGameplayLayer::kUndoTag);
                break;
            case UndoWay::CtrlZ:
                PressKey({eng::Key::Z, true});
                break;
            case UndoWay::BackSpace:
                PressKey(eng::Key::BackSpace);
                break;
        }
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        Open(Shipped(0));
        const LevelArray3D start = Grid();
        WrongMoveOnLevelOne();
        TapGem(2, 2, 0);
        TapFloor(2, 0);
        ASSERT_EQ(Game()->GetMoveCount(), 2);
        trace.clear();

        undo(way.way);
        EXPECT_EQ(Game()->GetMoveCount(), 1);
        EXPECT_EQ(Text(Game()->GetMovesLabel()), "MOVES 1");
        EXPECT_EQ(Grid().Get(0, 2, 2), 2) << "green is back";
        undo(way.way);
        EXPECT_TRUE(Grid().IsEqualTo(start)) << "back to the start";
        EXPECT_EQ(Text(Game()->GetMovesLabel()), "MOVES 0");
        undo(way.way);  // nothing more to take back
        EXPECT_TRUE(Grid().IsEqualTo(start));
        ASSERT_EQ(TraceOf("undo").size(), 2u);
        EXPECT_NE(
            TraceOf("undo")[0].find(R"("from_x":2,"from_y":2,"from_layer":0,"to_x":2,"to_y":0,"to_layer":0)"),
            std::string::npos)
            << TraceOf("undo")[0];
        EXPECT_NE(
            TraceOf("undo")[1].find(R"("from_x":1,"from_y":1,"from_layer":0,"to_x":3,"to_y":0,"to_layer":0)"),
            std::string::npos)
            << TraceOf("undo")[1];
        gameplaytest::ExpectConsistentDrawingOrder(*Play());
    }
}

TEST_F(PlayingTest, UndoFirstLetsGoOfASelectedGemAndTakesNothingBack) {
    Open(Shipped(0));
    WrongMoveOnLevelOne();
    TapGem(2, 2, 0);
    ASSERT_NE(Play()->GetSelectedBox(), nullptr);
    trace.clear();
    PressKey({eng::Key::Z, true});
    EXPECT_EQ(Play()->GetSelectedBox(), nullptr);
    EXPECT_EQ(Game()->GetMoveCount(), 1);
    EXPECT_EQ(TraceOf("deselect").size(), 1u);
    EXPECT_TRUE(TraceOf("undo").empty());
    PressKey({eng::Key::Z, true});
    EXPECT_EQ(Game()->GetMoveCount(), 0);
    EXPECT_EQ(TraceOf("undo").size(), 1u);
}

TEST_F(PlayingTest, TheCounterFollowsMovesUndosTurnsAndRestarts) {
    Open(Shipped(0));
    EXPECT_EQ(Text(Game()->GetLevelLabel()), "LEVEL 1");
    EXPECT_EQ(Text(Game()->GetMovesLabel()), "MOVES 0");
    // (move, undo, turn, restart) in turn, and the count after each.
    WrongMoveOnLevelOne();
    EXPECT_EQ(Text(Game()->GetMovesLabel()), "MOVES 1");
    Press(Game(), ZorbelGameplayLayer::kTurnUpTag);
    EXPECT_EQ(Text(Game()->GetMovesLabel()), "MOVES 1") << "a turn is no move";
    TapGem(3, 0, 0);
    TapFloor(0, 3);  // on a turned board too
    EXPECT_EQ(Text(Game()->GetMovesLabel()), "MOVES 2");
    PressKey(eng::Key::BackSpace);
    EXPECT_EQ(Text(Game()->GetMovesLabel()), "MOVES 1");
    EXPECT_EQ(Grid().Get(0, 3, 0), 3) << "taken back on the turned board";
    gameplaytest::ExpectConsistentDrawingOrder(*Play());
    TapGem(2, 2, 0);
    TapGem(3, 0, 0);  // green onto blue
    EXPECT_EQ(Text(Game()->GetMovesLabel()), "MOVES 2");
    TapFloor(1, 1);  // with nothing selected a floor tile does nothing: no count
    EXPECT_EQ(Text(Game()->GetMovesLabel()), "MOVES 2");
    Press(Game(), ZorbelGameplayLayer::kRestartTag);
    EXPECT_EQ(Text(Game()->GetMovesLabel()), "MOVES 0");
    PressKey(eng::Key::BackSpace);
    EXPECT_EQ(Game()->GetMoveCount(), 0) << "a restart forgets the moves";
    EXPECT_EQ(TraceOf("undo").size(), 1u);
}

TEST_F(PlayingTest, AfterAWinUndoDoesNothing) {
    Open(Shipped(0));
    WinLevelOne();
    ASSERT_NE(Game()->GetOverlay(), nullptr);
    const LevelArray3D won = Grid();
    trace.clear();
    PressKey({eng::Key::Z, true});
    PressKey(eng::Key::BackSpace);
    Game()->ButUndoClick();  // the button is inert by now; its handler too
    Frames(screenstest::kClickFrames);
    EXPECT_TRUE(Grid().IsEqualTo(won));
    EXPECT_TRUE(TraceOf("undo").empty());
    EXPECT_EQ(Game()->GetMoveCount(), 3);
}

TEST_F(PlayingTest, AShippedLevelShowsItsParFromTheBuildsTableAtOnce) {
    Open(Shipped(0));
    EXPECT_EQ(Game()->GetPar(), 3);
    EXPECT_EQ(Text(Game()->GetParLabel()), "PAR 3");
    EXPECT_TRUE(Game()->GetParLabel()->Visible());
    EXPECT_EQ(Game()->GetParSolver(), nullptr) << "no search for a level the table knows";
    const auto last = Shipped(19);
    Open(last);
    const SolveResult solved =
        SolveLevel(last->startGrid, last->targetGrid, last->maxLayerCount, last->sideSize);
    ASSERT_EQ(solved.status, SolveStatus::Solved);
    EXPECT_EQ(Game()->GetPar(), static_cast<int>(solved.moves.size()));
    EXPECT_EQ(Game()->GetParSolver(), nullptr);
    EXPECT_EQ(Text(Game()->GetLevelLabel()), "LEVEL 20");
}

TEST_F(PlayingTest, AnUnknownLevelsParIsSearchedAndShownOnceKnownWithoutHoldingAFrame) {
    // A level the table does not know whose search runs for seconds: the screen opens
    // and its frames go on while the search is under way, with no par shown. (Leaving
    // the screen stops the search.)
    MemoryManagement::shared_ptr<LevelInfo> dense(new LevelInfo);
    dense->maxLayerCount = 10;
    dense->sideSize = 10;
    testsupport::DenseBoard(dense->startGrid, dense->targetGrid);
    dense->levelIndex = 3;
    Open(dense);
    ASSERT_NE(Game()->GetParSolver(), nullptr);
    Frames(3);
    EXPECT_TRUE(Game()->GetParSolver()->Busy()) << "the frames went on with the search under way";
    EXPECT_FALSE(Game()->GetPar().has_value());
    EXPECT_FALSE(Game()->GetParLabel()->Visible()) << "no par before it is known";

    // Two gems that must swap places on top of each other: par 4 (both leave, both
    // come back), and no such level in the table. Once its search ends, the par shows.
    auto level = gameplaytest::MakeLevel(2, 4, {{1, 1, {1, 2}}}, {{1, 1, {2, 1}}});
    level->levelIndex = 3;
    Open(level);
    ASSERT_NE(Game()->GetParSolver(), nullptr);
    WaitForSearches();
    EXPECT_EQ(Game()->GetPar(), 4);
    EXPECT_EQ(Text(Game()->GetParLabel()), "PAR 4");
    EXPECT_TRUE(Game()->GetParLabel()->Visible());
}

TEST_F(PlayingTest, AMissingOrDamagedParTableIsSaidAndTheParSearchedInstead) {
    struct Case {
        const char* what;
        const char* content;  // null: no file
        testsupport::Level level;
        const char* said;
    } cases[] = {
        {"missing", nullptr, testsupport::Level::Warning, "No par table at levels/par.txt"},
        {"damaged", "level1.lvl three 5b82aca112209523\n", testsupport::Level::Error,
         "is damaged (line 1: par must be"},
        {"empty", "", testsupport::Level::Error, nullptr},
        {"for another level", "level1.lvl 99 0123456789abcdef\n", testsupport::Level::Error, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The built asset tree with the table replaced.
        testsupport::TempDir assets;
        UseAssetsWithParTable(assets, c.content);
        log.Clear();
        Open(Shipped(0));
        if (c.said) {
            EXPECT_TRUE(log.Has(c.level, c.said)) << log.All();
        }
        ASSERT_NE(Game()->GetParSolver(), nullptr) << "the par is searched";
        WaitForSearches();
        EXPECT_EQ(Game()->GetPar(), 3) << "the search gives the truth";
        eng::Files::Inst().SetSearchPaths({"assets"});
    }
}

struct WinCase {
    const char* what;
    bool wrongMoveFirst;  // blue to (3, 0) and back: two moves over par
    bool hint;
    int moves, stars;
};

TEST_F(PlayingTest, AWinRecordsItsMovesAndStarsWithTheWinAndThePanelShowsThem) {
    const WinCase cases[] = {
        {"at par", false, false, 3, 3},
        {"two over par", true, false, 5, 2},
        {"at par after a hint", false, true, 3, 1},
    };
    for (const WinCase& c : cases) {
        SCOPED_TRACE(c.what);
        SeedProgress(0, 0);
        eng::Store::Inst().SetInt(LevelProgress::BestMovesKey(0), 0);
        eng::Store::Inst().SetInt(LevelProgress::BestStarsKey(0), 0);
        ASSERT_TRUE(eng::Store::Inst().Flush());
        LevelProgress::Inst()->Reload();
        Open(Shipped(0));
        if (c.hint) {
            PressKey(eng::Key::H);
            WaitForSearches();
            ASSERT_TRUE(Game()->HintUsed());
        }
        if (c.wrongMoveFirst) {
            WrongMoveOnLevelOne();
            TapGem(3, 0, 0);
            TapFloor(1, 1);
        }
        trace.clear();
        WinLevelOne();
        ASSERT_EQ(TraceOf("win").size(), 1u);
        EXPECT_NE(TraceOf("win")[0].find("\"level\":0,\"moves\":" + std::to_string(c.moves) +
                                         ",\"par\":3,\"stars\":" + std::to_string(c.stars) + "}"),
                  std::string::npos)
            << TraceOf("win")[0];
        EXPECT_EQ(LevelProgress::Inst()->GetBestResult(0), (LevelResult{c.moves, c.stars}));
        // One progress line: the result went in the win's commit.
        EXPECT_EQ(TraceOf("progress").size(), 1u);

        Frames(kOverlayFrames);
        GameplayWinLayer* panel = Game()->GetOverlay();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetStars(), c.stars);
        const std::vector<eng::Sprite*>& stars = panel->GetStarSprites();
        ASSERT_EQ(stars.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const std::string image = stars[static_cast<size_t>(i)]->GetTexture()->Path();
            const bool earned = image.find("/star.png") != std::string::npos;
            EXPECT_EQ(earned, i < c.stars) << "star " << i << ": " << image;
            EXPECT_TRUE(earned || image.find("/star_empty.png") != std::string::npos) << image;
            EXPECT_GT(stars[static_cast<size_t>(i)]->Position().x,
                      i ? stars[static_cast<size_t>(i - 1)]->Position().x : 0)
                << "left to right";
        }
    }
}

TEST_F(PlayingTest, AWinBeforeTheParIsKnownEarnsNoStarsRatherThanMadeUpOnes) {
    // The par search of a level the table does not know is kept from answering: the
    // win comes first.
    OpenWithNoFrame(OneMoveFromTheWin(4));
    ASSERT_NE(Game()->GetParSolver(), nullptr);
    Game()->GetParSolver()->Cancel();
    Frames(1);
    WinOneMoveLevel();
    ASSERT_EQ(TraceOf("win").size(), 1u);
    EXPECT_NE(TraceOf("win")[0].find(R"("level":4,"moves":1,"par":0,"stars":0})"), std::string::npos)
        << TraceOf("win")[0];
    EXPECT_EQ(LevelProgress::Inst()->GetBestResult(4), (LevelResult{1, 0}));
    Frames(kOverlayFrames);
    ASSERT_NE(Game()->GetOverlay(), nullptr);
    EXPECT_TRUE(Game()->GetOverlay()->GetStarSprites().empty());
}

TEST_F(PlayingTest, TheScreenHearsKeysOnlyWhileItIsEntered) {
    const std::size_t before = eng::Runtime::Inst().KeyHandlerCount();
    Open(Shipped(0));
    EXPECT_EQ(eng::Runtime::Inst().KeyHandlerCount(), before + 1);
    Press(Game(), ZorbelGameplayLayer::kBackTag);
    Frames(screenstest::kSceneChangeFrames);
    ASSERT_NE(Screen<ZorbelSelectLevelLayer>(), nullptr);
    EXPECT_EQ(eng::Runtime::Inst().KeyHandlerCount(), before + 1)
        << "level selection's own, not the screen's";
    PressKey({eng::Key::Z, true});  // heard by nobody that undoes
    EXPECT_TRUE(TraceOf("undo").empty());
}

}  // namespace
