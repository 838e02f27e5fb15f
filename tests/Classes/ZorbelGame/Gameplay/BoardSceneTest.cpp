// Playing on a board in a running scene on the headless back end: taps go through
// the engine's touch dispatch to a layer that hands them to the board, as the
// gameplay screen does, at points computed from the projected faces of the boxes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "CommonClasses/Ferrox/EventLocator.h"
#include "CommonClasses/Ferrox/Events.h"
#include "ZorbelGame/Gameplay/BoxController.h"
#include "board_helpers.h"
#include "eng/layer.h"
#include "gameplay_fixture.h"

namespace {

using gameplaytest::Column;
using gameplaytest::FaceMaxXCentre;
using gameplaytest::GemAt;
using gameplaytest::MakeBoard;
using gameplaytest::MakeLevel;
using gameplaytest::TopCentre;

const std::string kSelect = "sound/gem_select.ogg";
const std::string kDenied = "sound/denied.ogg";
const std::string kYellowMove = "sound/gem_move/yellow.ogg";
const std::string kWhiteMove = "sound/gem_move/white.ogg";

// Hands the first touch of every event that begins to its board, as long as it has one.
class BoardLayer : public eng::Layer {
public:
    BoxController* Board() const {
        for (eng::Node* child : Children())
            if (auto* board = dynamic_cast<BoxController*>(child)) return board;
        return nullptr;
    }
    void OnTouchesBegan(const eng::TouchList& touches) override {
        if (BoxController* board = Board()) board->OnTouchBegin(touches[0]->Location());
    }
    void OnTouchesEnded(const eng::TouchList& touches) override {
        if (BoxController* board = Board()) board->OnTouchEnd(touches[0]->Location());
    }
};

// M = 3 on a side of 5:
//   (0,0) 1 2 3   full: its top gem is on layer M - 1
//   (2,0) 4       the gem the tests move; the target has it at (4,4)
//   (4,2) 5 6
//   (2,4) 7
std::vector<Column> StartColumns() {
    return {{0, 0, {1, 2, 3}}, {2, 0, {4}}, {4, 2, {5, 6}}, {2, 4, {7}}};
}
std::vector<Column> TargetColumns() {
    return {{0, 0, {1, 2, 3}}, {4, 4, {4}}, {4, 2, {5, 6}}, {2, 4, {7}}};
}

class BoardSceneTest : public gameplaytest::GameplayTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        Build(MakeLevel(3, 5, StartColumns(), TargetColumns()));
        board->RotateBoxField(GetParam());
        EventLocator::Inst()->RegisterCallback<Event_GameplayBlockMoved>(this, &BoardSceneTest::OnBlockMoved);
        audio.Clear();
        trace.clear();
    }
    void TearDown() override {
        EventLocator::Inst()->UnregisterAllCallbacks(this);
        GameplayTest::TearDown();
    }

    void Build(const MemoryManagement::shared_ptr<LevelInfo>& level) {
        eng::Scene* scene = eng::Scene::Create();
        eng::Runtime::Inst().RunWithScene(scene);
        board = BoxController::Create(nullptr, false);
        boardLayer = new BoardLayer;
        boardLayer->ReleaseAtFrameEnd();
        boardLayer->SetTouchEnabled(true);
        scene->AddChild(boardLayer);
        boardLayer->AddChild(board);
        board->Init();
        board->SetCenterPoint({0.47f * gameplaytest::kWindowWidth, 0.6f * gameplaytest::kWindowHeight},
                              480.0f);
        board->SetLevelInfo(level);
        board->ResetWithSameRotation(true);
        Frames();
    }

    void OnBlockMoved() {
        ++moves;
        winInsideHandler = board->IsWinSituation();
        effectsAtEvent = Effects().size();
        gridAtEvent = board->GetLevelInfo()->startGrid;
    }

    // A tap as a player makes one: down, a frame, up, a frame.
    void Tap(eng::Vec2 world) {
        eng::Runtime& runtime = eng::Runtime::Inst();
        runtime.InjectTouch(eng::TouchPhase::Began, 0, runtime.WorldToView(world));
        Frames();
        runtime.InjectTouch(eng::TouchPhase::Ended, 0, runtime.WorldToView(world));
        Frames();
    }
    void TapTop(int x, int y, int layer) {
        BoxIsometric* gem = GemAt(*board, x, y, layer);
        ASSERT_NE(gem, nullptr) << x << "," << y << "," << layer;
        ASSERT_EQ(board->GetBoxByTouchPointThroughProjection(TopCentre(*gem)), gem);
        Tap(TopCentre(*gem));
    }
    // For a gem whose top is covered: the middle of its larger-x side.
    void TapSide(int x, int y, int layer) {
        BoxIsometric* gem = GemAt(*board, x, y, layer);
        ASSERT_NE(gem, nullptr) << x << "," << y << "," << layer;
        ASSERT_EQ(board->GetBoxByTouchPointThroughProjection(FaceMaxXCentre(*gem)), gem);
        Tap(FaceMaxXCentre(*gem));
    }
    void TapFloor(int x, int y) {
        BoxIsometric* tile = board->GetFloorTile({x, y});
        ASSERT_NE(tile, nullptr);
        ASSERT_EQ(board->GetBoxByTouchPointThroughProjection(TopCentre(*tile)), tile) << x << "," << y;
        Tap(TopCentre(*tile));
    }

    int Cell(int layer, int x, int y) const { return board->GetLevelInfo()->startGrid.Get(layer, x, y); }

    BoardLayer* boardLayer = nullptr;
    BoxController* board = nullptr;
    int moves = 0;
    bool winInsideHandler = false;
    size_t effectsAtEvent = 0;
    LevelArray3D gridAtEvent;
};

TEST_P(BoardSceneTest, TapAFreeGemToSelectItAndAgainToLetGo) {
    TapTop(2, 0, 0);
    BoxIsometric* gem = GemAt(*board, 2, 0, 0);
    EXPECT_EQ(board->GetSelectedBox(), gem);
    EXPECT_EQ(gem->GetSprite()->Color(), (eng::Color3{255, 150, 150}));
    EXPECT_EQ(Effects(), std::vector<std::string>{kSelect});
    ASSERT_EQ(TraceOf("select").size(), 1u);
    EXPECT_NE(TraceOf("select")[0].find("\"x\":2,\"y\":0,\"layer\":0"), std::string::npos)
        << TraceOf("select")[0];

    TapTop(2, 0, 0);
    EXPECT_EQ(board->GetSelectedBox(), nullptr);
    EXPECT_EQ(gem->GetSprite()->Color(), (eng::Color3{255, 255, 255}));
    EXPECT_EQ(Effects(), std::vector<std::string>{kSelect}) << "letting go is silent";
    EXPECT_EQ(TraceOf("deselect").size(), 1u);
    EXPECT_EQ(moves, 0);
}

TEST_P(BoardSceneTest, WithNothingSelectedACoveredGemIsRefusedAndAFloorTileDoesNothing) {
    // A gem with another on top cannot be picked, and says so: the refusal's sound and a
    // "buried" line naming it and the layer of the gem on top of its column.
    TapSide(0, 0, 1);
    TapSide(0, 0, 0);
    EXPECT_EQ(Effects(), (std::vector<std::string>{kDenied, kDenied}));
    ASSERT_EQ(TraceOf("buried").size(), 2u);
    EXPECT_NE(TraceOf("buried")[0].find("\"x\":0,\"y\":0,\"layer\":1,\"top_layer\":2"), std::string::npos)
        << TraceOf("buried")[0];
    EXPECT_NE(TraceOf("buried")[1].find("\"layer\":0,\"top_layer\":2"), std::string::npos);
    TapFloor(4, 4);
    TapFloor(1, 3);
    EXPECT_EQ(Effects().size(), 2u) << "an empty cell with nothing to put there is silent";
    EXPECT_EQ(board->GetSelectedBox(), nullptr);
    EXPECT_TRUE(TraceOf("select").empty());
    EXPECT_TRUE(TraceOf("denied").empty()) << "no move was refused";
    EXPECT_EQ(moves, 0);
    // The top gem of the same column can be picked.
    TapTop(0, 0, 2);
    EXPECT_EQ(board->GetSelectedBox(), GemAt(*board, 0, 0, 2));
}

TEST_P(BoardSceneTest, ATopLayerTargetIsDeniedAndTheSelectionKept) {
    TapTop(2, 0, 0);
    TapTop(0, 0, 2);
    EXPECT_EQ(board->GetSelectedBox(), GemAt(*board, 2, 0, 0));
    EXPECT_EQ(Effects(), (std::vector<std::string>{kSelect, kDenied}));
    EXPECT_EQ(Cell(0, 2, 0), 4);
    EXPECT_EQ(moves, 0);
    ASSERT_EQ(TraceOf("denied").size(), 1u);
    EXPECT_NE(TraceOf("denied")[0].find("\"reason\":\"layer limit\""), std::string::npos);

    // The next tap on a free gem lower down moves the selected gem onto it.
    TapTop(4, 2, 1);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(Cell(0, 2, 0), 0);
    EXPECT_EQ(Cell(2, 4, 2), 4);
    EXPECT_NE(GemAt(*board, 4, 2, 2), nullptr);
    EXPECT_EQ(board->GetSelectedBox(), nullptr);
    gameplaytest::ExpectConsistentDrawingOrder(*board);
}

TEST_P(BoardSceneTest, ACoveredTargetIsDeniedAndTheSelectionCleared) {
    TapTop(2, 0, 0);
    TapSide(0, 0, 1);
    EXPECT_EQ(board->GetSelectedBox(), nullptr);
    EXPECT_EQ(GemAt(*board, 2, 0, 0)->GetSprite()->Color(), (eng::Color3{255, 255, 255}));
    EXPECT_EQ(Effects(), (std::vector<std::string>{kSelect, kDenied}));
    ASSERT_EQ(TraceOf("denied").size(), 1u);
    EXPECT_NE(TraceOf("denied")[0].find("\"reason\":\"covered\""), std::string::npos);
    // Within its own column a gem cannot move either.
    TapTop(0, 0, 2);
    TapSide(0, 0, 0);
    EXPECT_EQ(board->GetSelectedBox(), nullptr);
    EXPECT_EQ(Effects().back(), kDenied);
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(Cell(2, 0, 0), 3);
}

TEST_P(BoardSceneTest, TheWinningMoveOntoAFloorTile) {
    BoxIsometric* gem = GemAt(*board, 2, 0, 0);
    TapTop(2, 0, 0);
    EXPECT_FALSE(board->IsWinSituation());
    TapFloor(4, 4);

    EXPECT_EQ(moves, 1);
    EXPECT_TRUE(winInsideHandler) << "the grid is updated before the event";
    EXPECT_EQ(gridAtEvent.Get(0, 4, 4), 4);
    EXPECT_EQ(gridAtEvent.Get(0, 2, 0), 0);
    EXPECT_EQ(effectsAtEvent, 1u) << "the move sound plays after the event";
    EXPECT_EQ(Effects(), (std::vector<std::string>{kSelect, kYellowMove}));
    EXPECT_TRUE(board->IsWinSituation());
    EXPECT_EQ(board->GetSelectedBox(), nullptr);
    EXPECT_EQ(gem->GetSprite()->Color(), (eng::Color3{255, 255, 255}));

    // The same box now stands on the tile of (4, 4).
    EXPECT_EQ(GemAt(*board, 4, 4, 0), gem);
    EXPECT_EQ(gem->GetRect(), board->GetRectByGridPosition({4, 4}));
    const BoxIsometric* tile = board->GetFloorTile({4, 4});
    EXPECT_NEAR(gem->GetSprite()->Position().x, MathIsometric::GetMeanPoint(tile->GetBottomFace(), 4).x,
                1e-3);
    ASSERT_EQ(TraceOf("move").size(), 1u);
    EXPECT_NE(TraceOf("move")[0].find("\"from_x\":2,\"from_y\":0,\"from_layer\":0,\"to_x\":4,\"to_y\":4,"
                                      "\"to_layer\":0,\"colour\":4"),
              std::string::npos)
        << TraceOf("move")[0];
    gameplaytest::ExpectConsistentDrawingOrder(*board);
}

TEST_P(BoardSceneTest, AMoveThatEmptiesAColumnFreesItsFloorTile) {
    const eng::Vec2 tileCentre = TopCentre(*board->GetFloorTile({2, 0}));
    EXPECT_EQ(board->GetBoxByTouchPointThroughProjection(tileCentre), GemAt(*board, 2, 0, 0));
    TapTop(2, 0, 0);
    TapFloor(4, 4);
    EXPECT_EQ(board->GetBoxByTouchPointThroughProjection(tileCentre), board->GetFloorTile({2, 0}));

    // A gem moved there lands on layer 0.
    TapTop(2, 4, 0);
    TapFloor(2, 0);
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(Cell(0, 2, 0), 7);
    EXPECT_EQ(Cell(0, 2, 4), 0);
    EXPECT_FALSE(board->IsWinSituation());
    EXPECT_EQ(Effects().back(), kWhiteMove);
    gameplaytest::ExpectConsistentDrawingOrder(*board);
}

TEST_P(BoardSceneTest, AGemMovedAmongOthersTakesItsPlaceInTheDepthOrder) {
    // (3,2) neighbours the column at (4,2) on layer 0, and (4,2,2) lies on the gem of
    // layer 1 there, next to nothing; then a move onto layer 1 beside it.
    TapTop(2, 0, 0);
    TapFloor(3, 2);
    gameplaytest::ExpectConsistentDrawingOrder(*board);
    TapTop(2, 4, 0);
    TapTop(3, 2, 0);
    ASSERT_NE(GemAt(*board, 3, 2, 1), nullptr);
    gameplaytest::ExpectConsistentDrawingOrder(*board);
    EXPECT_EQ(moves, 2);
    // Drawing orders stay 1 to 7, layer by layer.
    int z = 0;
    for (int layer = 0; layer < board->GetLayerListCount(); ++layer)
        for (BoxIsometric* gem : board->GetLayerBoxes(layer)) EXPECT_EQ(gem->GetSprite()->Z(), ++z);
    EXPECT_EQ(z, 7);
}

// A gem that leaves layer 0 and comes back on the other side of a neighbour: every link
// it had on that layer is gone with it, so it sorts by where it is now.
TEST_P(BoardSceneTest, AGemBackOnItsLayerBesideANeighbourIsDrawnByWhereItIsNow) {
    TapTop(2, 0, 0);
    TapFloor(3, 4);
    gameplaytest::ExpectConsistentDrawingOrder(*board);
    TapTop(3, 4, 0);
    TapTop(2, 4, 0);  // up onto the 7
    ASSERT_NE(GemAt(*board, 2, 4, 1), nullptr);
    gameplaytest::ExpectConsistentDrawingOrder(*board);
    TapTop(2, 4, 1);
    TapFloor(1, 4);  // down again, the 7's other side
    ASSERT_NE(GemAt(*board, 1, 4, 0), nullptr);
    EXPECT_EQ(moves, 3);
    gameplaytest::ExpectConsistentDrawingOrder(*board);
}

// Random play, seeded: taps on the tops of columns and on empty cells, now and then a
// quarter turn, on boards of several sides; the drawing order is checked after each.
TEST_P(BoardSceneTest, RandomPlayKeepsTheDrawingOrderAfterEveryTap) {
    constexpr int kLayers = 5;
    for (int side : {4, 7, 10}) {
        SCOPED_TRACE("side " + std::to_string(side));
        std::mt19937 random(static_cast<unsigned>(1000 * side + GetParam()));
        std::vector<Column> columns;
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y) {
                Column column{x, y, {}};
                // Up to three high, a quarter of the cells empty, room above for moves.
                const int height = static_cast<int>(random() % 4);
                for (int l = 0; l < height; ++l) column.gems.push_back(1 + static_cast<int>(random() % 7));
                if (!column.gems.empty()) columns.push_back(column);
            }
        board->SetLevelInfo(MakeLevel(kLayers, side, columns, columns));
        board->ResetWithSameRotation(true);
        gameplaytest::ExpectConsistentDrawingOrder(*board);
        const int movesBefore = moves;
        for (int step = 0; step < 150 && !HasFailure(); ++step) {
            const unsigned roll = random() % 20;
            if (roll == 0) {
                board->RotateBoxField(random() % 2 == 0 ? 1 : -1);
            } else {
                const int x = static_cast<int>(random() % static_cast<unsigned>(side));
                const int y = static_cast<int>(random() % static_cast<unsigned>(side));
                BoxIsometric* top = nullptr;
                for (int l = kLayers - 1; l >= 0 && !top; --l) top = GemAt(*board, x, y, l);
                Tap(TopCentre(top ? *top : *board->GetFloorTile({x, y})));
            }
            gameplaytest::ExpectConsistentDrawingOrder(*board);
            if (HasFailure()) ADD_FAILURE() << "after step " << step;
        }
        EXPECT_GT(moves - movesBefore, 20) << "the play hardly moved a gem";
    }
}

// Takes the board off the screen when a move is made, as a screen that leaves might.
struct BoardRemover {
    BoxController* board = nullptr;
    void OnBlockMoved() { board->RemoveFromParent(); }
};

TEST_P(BoardSceneTest, AMoveFinishesWhenItsEventTakesTheBoardOffTheScreen) {
    BoardRemover remover{board};
    EventLocator::Inst()->RegisterCallback<Event_GameplayBlockMoved>(&remover, &BoardRemover::OnBlockMoved);
    TapTop(2, 0, 0);
    TapFloor(4, 4);
    EventLocator::Inst()->UnregisterAllCallbacks(&remover);
    board = nullptr;  // the scene held the only reference
    EXPECT_EQ(boardLayer->Board(), nullptr);
    EXPECT_EQ(moves, 1);
    EXPECT_TRUE(winInsideHandler);
    EXPECT_EQ(Effects(), (std::vector<std::string>{kSelect, kYellowMove}));
}

TEST_P(BoardSceneTest, OnlyMadeMovesRaiseTheEvent) {
    TapFloor(3, 3);    // nothing selected
    TapSide(0, 0, 1);  // covered
    TapTop(4, 2, 1);   // select
    TapTop(0, 0, 2);   // layer limit
    TapSide(0, 0, 0);  // covered target: selection cleared
    TapTop(2, 4, 0);   // select
    TapTop(2, 4, 0);   // let go
    EXPECT_EQ(moves, 0);
    EXPECT_FALSE(winInsideHandler);
    TapTop(4, 2, 1);
    TapTop(2, 4, 0);  // a move
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(Cell(1, 2, 4), 6);
    TapTop(2, 4, 1);
    TapTop(2, 4, 1);  // selected and let go
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(TraceOf("move").size(), 1u);
    EXPECT_FALSE(board->IsWinSituation());
}

TEST_P(BoardSceneTest, AGemOnLayerTwoIsPickedOverALayerZeroGemNearerInThePicture) {
    // With layers 0.22 of a cell high, a layer-0 gem in a cell in front of a layer-2 gem
    // never shares a screen point with it; the layer-0 gem under it does, and lies
    // lower in the picture. Layer 1 between them is left empty so that only those two
    // cover the point (the editor builds such columns; the rules take them).
    board->SetLevelInfo(MakeLevel(3, 5, {{2, 2, {4, 0, 5}}, {3, 2, {1}}, {2, 3, {2}}}, {}));
    board->ResetWithSameRotation(true);
    ASSERT_EQ(board->GetRotateIndex(), GetParam());
    BoxIsometric* high = GemAt(*board, 2, 2, 2);
    BoxIsometric* low = GemAt(*board, 2, 2, 0);
    ASSERT_NE(high, nullptr);
    ASSERT_NE(low, nullptr);
    EXPECT_LT(low->GetScreenBounds().MinY(), high->GetScreenBounds().MinY());

    // A point in both, found on a grid over the high gem's screen bounds.
    std::vector<eng::Vec2> shared;
    const eng::Rect& bounds = high->GetScreenBounds();
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j) {
            const eng::Vec2 p(bounds.MinX() + bounds.size.width * i / 40,
                              bounds.MinY() + bounds.size.height * j / 40);
            if (high->IsContainsPointByProjection(p) && low->IsContainsPointByProjection(p))
                shared.push_back(p);
        }
    ASSERT_FALSE(shared.empty());
    for (const eng::Vec2& p : shared) EXPECT_EQ(board->GetBoxByTouchPointThroughProjection(p), high);
    Tap(shared[shared.size() / 2]);
    EXPECT_EQ(board->GetSelectedBox(), high);
    EXPECT_EQ(Effects(), std::vector<std::string>{kSelect});
}

INSTANTIATE_TEST_SUITE_P(AllFourRotations, BoardSceneTest, ::testing::Values(0, 1, 2, 3));

// The win test compares start and target, whatever the board works on.
using BoardWinTest = gameplaytest::GameplayTest;

TEST_F(BoardWinTest, ComparesStartAndTargetEvenWhenTheBoardShowsTheTarget) {
    auto unsolved = MakeLevel(3, 5, StartColumns(), TargetColumns(), LevelInfo::WorkingGrid::Target);
    eng::Held<BoxController> preview = MakeBoard(unsolved, {300, 300}, 200);
    EXPECT_FALSE(preview->IsWinSituation());
    EXPECT_NE(GemAt(*preview.get(), 4, 4, 0), nullptr) << "the board shows the target";

    auto solved = MakeLevel(3, 5, TargetColumns(), TargetColumns(), LevelInfo::WorkingGrid::Target);
    EXPECT_TRUE(MakeBoard(solved, {300, 300}, 200)->IsWinSituation());
    auto solvedOnStart = MakeLevel(3, 5, TargetColumns(), TargetColumns(), LevelInfo::WorkingGrid::Start);
    EXPECT_TRUE(MakeBoard(solvedOnStart, {300, 300}, 200)->IsWinSituation());
}

}  // namespace
