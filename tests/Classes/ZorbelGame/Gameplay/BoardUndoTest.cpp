// Taking moves back on the board: what one undo changes and says, when it refuses, and
// a long seeded random play of taps, undos and quarter turns on boards of several sizes
// in which, after every step, the board must be exactly the board built afresh from the
// same grid: the same gems in the same layers, projected to the same places, linked and
// drawn in an order that hides nothing wrongly.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "CommonClasses/Ferrox/EventLocator.h"
#include "CommonClasses/Ferrox/Events.h"
#include "ZorbelGame/Gameplay/BoxController.h"
#include "ZorbelGame/Gameplay/MoveRules.h"
#include "board_helpers.h"
#include "gameplay_fixture.h"

namespace {

using gameplaytest::Column;
using gameplaytest::GemAt;
using gameplaytest::MakeBoard;
using gameplaytest::MakeLevel;

constexpr eng::Vec2 kCentre{0.47f * gameplaytest::kWindowWidth, 0.6f * gameplaytest::kWindowHeight};
constexpr float kBoardSize = 480.0f;

// A point on the screen where a tap hits `box` (some gems of a higher layer in front may
// cover the middle of its top), or none.
std::optional<eng::Vec2> PointHitting(const BoxController& board, const BoxIsometric& box) {
    const eng::Vec2 centre = gameplaytest::TopCentre(box);
    std::vector<eng::Vec2> candidates{centre};
    for (float share : {0.5f, 0.8f})
        for (int i = 0; i < 4; ++i) {
            const eng::Vec2 corner = box.GetTopFace()[i];
            candidates.push_back(centre + (corner - centre) * share);
        }
    if (!box.IsFloorTile()) {
        candidates.push_back(gameplaytest::FaceMaxXCentre(box));
        candidates.push_back(MathIsometric::GetMeanPoint(box.GetFaceMaxY(), 4));
    }
    for (eng::Vec2 point : candidates)
        if (board.GetBoxByTouchPointThroughProjection(point) == &box) return point;
    return std::nullopt;
}

// The top box of a column on the board: its highest gem, or its floor tile.
BoxIsometric* TopBox(const BoxController& board, const LevelArray3D& grid, int layers, int x, int y) {
    const GridCell top = TopBoxOfColumn(grid, layers, x, y);
    return top.layer == kFloorLayer ? board.GetFloorTile({x, y}) : GemAt(board, x, y, top.layer);
}

using CellKey = std::tuple<int, int, int>;  // x, y, layer
CellKey KeyOf(const BoxIsometric& box) {
    return {box.GetGridPosition().x, box.GetGridPosition().y, box.GetZLayer()};
}

// The board as it is against the board built afresh from `grid`, turned as it is.
void ExpectSameAsFresh(const BoxController& board, const LevelArray3D& grid, int layers, int side,
                       const std::string& step) {
    SCOPED_TRACE(step);
    ASSERT_TRUE(board.GetLevelInfo()->startGrid.IsEqualTo(grid));
    auto level = MakeLevel(layers, side, {}, {});
    level->startGrid = grid;
    eng::Held<BoxController> fresh = MakeBoard(level, kCentre, kBoardSize);
    fresh->RotateBoxField(board.GetRotateIndex());

    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y) {
            ASSERT_EQ(board.GetFloorTile({x, y})->GetRect(), fresh->GetFloorTile({x, y})->GetRect());
        }
    ASSERT_EQ(board.GetLayerListCount(), fresh->GetLayerListCount());
    ASSERT_EQ(board.GetAllGems().size(), fresh->GetAllGems().size());
    std::vector<int> drawingOrders;
    for (int layer = 0; layer < board.GetLayerListCount(); ++layer) {
        const auto& gems = board.GetLayerBoxes(layer);
        ASSERT_EQ(gems.size(), fresh->GetLayerBoxes(layer).size()) << "layer " << layer;
        int previousZ = 0;
        for (BoxIsometric* gem : gems) {
            const IntPoint cell = gem->GetGridPosition();
            BoxIsometric* twin = GemAt(*fresh.get(), cell.x, cell.y, layer);
            ASSERT_NE(twin, nullptr) << cell.x << "," << cell.y << " on layer " << layer;
            EXPECT_EQ(gem->GetColorIndex(), grid.Get(layer, cell.x, cell.y));
            EXPECT_EQ(gem->GetColorIndex(), twin->GetColorIndex());
            for (int i = 0; i < 4; ++i) {
                ASSERT_EQ(gem->GetTopFace()[i], twin->GetTopFace()[i])
                    << cell.x << "," << cell.y << "," << layer;
                ASSERT_EQ(gem->GetBottomFace()[i], twin->GetBottomFace()[i]);
            }
            ASSERT_NE(gem->GetSprite(), nullptr);
            EXPECT_EQ(gem->GetSprite()->Position(), twin->GetSprite()->Position());
            // The list is the drawing order.
            EXPECT_GT(gem->GetSprite()->Z(), previousZ);
            previousZ = gem->GetSprite()->Z();
            drawingOrders.push_back(gem->GetSprite()->Z());
            // The same gems lie in front of it as on the fresh board.
            std::set<CellKey> inFront, twinInFront;
            for (const BoxIsometric* other : gem->BoxesInFront()) inFront.insert(KeyOf(*other));
            for (const BoxIsometric* other : twin->BoxesInFront()) twinInFront.insert(KeyOf(*other));
            EXPECT_EQ(inFront, twinInFront) << cell.x << "," << cell.y << "," << layer;
        }
    }
    // Drawing orders 1, 2, ... N, every gem its own.
    std::vector<int> expected(drawingOrders.size());
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i) + 1;
    EXPECT_EQ(drawingOrders, expected);
    gameplaytest::ExpectConsistentDrawingOrder(board);
}

class BoardUndoTest : public gameplaytest::GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        EventLocator::Inst()->RegisterCallback<Event_GameplayBlockMoved>(this, &BoardUndoTest::OnBlockMoved);
    }
    void OnBlockMoved() { ++events; }

    // Select the top gem of one column and tap the top box of the other.
    void TapMove(BoxController& board, int x1, int y1, int x2, int y2) {
        const LevelArray3D& grid = board.GetLevelInfo()->startGrid;
        const int layers = board.GetLevelInfo()->maxLayerCount;
        BoxIsometric* from = TopBox(board, grid, layers, x1, y1);
        BoxIsometric* to = TopBox(board, grid, layers, x2, y2);
        ASSERT_TRUE(from && to);
        const auto pick = PointHitting(board, *from);
        const auto put = PointHitting(board, *to);
        ASSERT_TRUE(pick && put);
        board.OnTouchBegin(*pick);
        board.OnTouchBegin(*put);
    }

    int events = 0;
};

// M = 3, side 4: (0,0) 1 2, (3,0) 4, (1,3) 5.
MemoryManagement::shared_ptr<LevelInfo> SmallLevel() {
    return MakeLevel(3, 4, {{0, 0, {1, 2}}, {3, 0, {4}}, {1, 3, {5}}},
                     {{0, 0, {1}}, {3, 0, {4, 2}}, {1, 3, {5}}});
}

TEST_F(BoardUndoTest, AnUndoPutsTheGemBackSaysSoAndRaisesNoEvent) {
    auto level = SmallLevel();
    const LevelArray3D start = level->startGrid;
    eng::Held<BoxController> board = MakeBoard(level, kCentre, kBoardSize);
    TapMove(*board.get(), 0, 0, 3, 0);  // 2 from (0,0,1) onto 4
    TapMove(*board.get(), 1, 3, 2, 2);  // 5 from (1,3,0) to the floor of (2,2)
    ASSERT_EQ(events, 2);
    ASSERT_EQ(board->GetMoveHistory(), (std::vector<Move>{{{0, 0, 1}, {3, 0, 1}}, {{1, 3, 0}, {2, 2, 0}}}));
    audio.Clear();
    trace.clear();

    ASSERT_TRUE(board->UndoLastMove());
    EXPECT_EQ(board->GetLevelInfo()->startGrid.Get(0, 1, 3), 5);
    EXPECT_EQ(board->GetLevelInfo()->startGrid.Get(0, 2, 2), 0);
    EXPECT_NE(GemAt(*board.get(), 1, 3, 0), nullptr);
    EXPECT_EQ(board->GetMoveHistory().size(), 1u);
    ASSERT_EQ(TraceOf("undo").size(), 1u);
    EXPECT_NE(TraceOf("undo")[0].find(
                  R"("type":"undo","from_x":1,"from_y":3,"from_layer":0,"to_x":2,"to_y":2,"to_layer":0})"),
              std::string::npos)
        << TraceOf("undo")[0];
    // The move sound of the gem's colour (orange), as when it moved.
    ASSERT_EQ(Effects().size(), 1u);
    EXPECT_EQ(Effects()[0].rfind("sound/gem_move/", 0), 0u) << Effects()[0];
    EXPECT_NE(Effects()[0].find("orange"), std::string::npos) << Effects()[0];
    EXPECT_TRUE(TraceOf("move").empty());

    ASSERT_TRUE(board->UndoLastMove());
    EXPECT_TRUE(board->GetLevelInfo()->startGrid.IsEqualTo(start)) << "back to the start";
    EXPECT_NE(
        TraceOf("undo")[1].find(R"("from_x":0,"from_y":0,"from_layer":1,"to_x":3,"to_y":0,"to_layer":1)"),
        std::string::npos);
    EXPECT_FALSE(board->UndoLastMove()) << "nothing more to take back";
    EXPECT_EQ(TraceOf("undo").size(), 2u);
    EXPECT_EQ(events, 2) << "taking a move back is no move";
    EXPECT_EQ(board->GetSelectedBox(), nullptr);
}

TEST_F(BoardUndoTest, WithAGemSelectedUndoTakesNothingBackAndClearingTheSelectionSaysDeselect) {
    eng::Held<BoxController> board = MakeBoard(SmallLevel(), kCentre, kBoardSize);
    TapMove(*board.get(), 0, 0, 3, 0);
    BoxIsometric* five = GemAt(*board.get(), 1, 3, 0);
    board->OnTouchBegin(*PointHitting(*board.get(), *five));
    ASSERT_EQ(board->GetSelectedBox(), five);
    trace.clear();

    EXPECT_FALSE(board->UndoLastMove());
    EXPECT_EQ(board->GetSelectedBox(), five);
    EXPECT_EQ(board->GetMoveHistory().size(), 1u);
    EXPECT_TRUE(board->ClearSelection());
    EXPECT_EQ(board->GetSelectedBox(), nullptr);
    EXPECT_FALSE(board->ClearSelection());
    ASSERT_EQ(TraceOf("deselect").size(), 1u);
    EXPECT_NE(TraceOf("deselect")[0].find(R"("x":1,"y":3,"layer":0)"), std::string::npos);
    EXPECT_TRUE(board->UndoLastMove());
}

TEST_F(BoardUndoTest, ARebuildForgetsTheMovesAndAHistoryTheGridNoLongerMatchesIsDropped) {
    auto level = SmallLevel();
    eng::Held<BoxController> board = MakeBoard(level, kCentre, kBoardSize);
    TapMove(*board.get(), 0, 0, 3, 0);
    board->ResetWithSameRotation(true);
    EXPECT_TRUE(board->GetMoveHistory().empty());
    EXPECT_FALSE(board->UndoLastMove());

    // Someone writes the grid behind the board's back: the landing cell is emptied.
    TapMove(*board.get(), 1, 3, 2, 2);
    TapMove(*board.get(), 0, 0, 2, 2);
    board->GetLevelInfo()->startGrid.Set(1, 2, 2, 0);
    const LevelArray3D changed = board->GetLevelInfo()->startGrid;
    trace.clear();
    EXPECT_FALSE(board->UndoLastMove());
    EXPECT_TRUE(board->GetMoveHistory().empty());
    EXPECT_TRUE(board->GetLevelInfo()->startGrid.IsEqualTo(changed));
    EXPECT_TRUE(TraceOf("undo").empty());
    EXPECT_TRUE(log.Has(testsupport::Level::Error, "no longer holds the moves it made"));
}

// Random columns of gems stacked from the floor: `gems` of them, never more than
// `layers` to a column.
LevelArray3D RandomGrid(int layers, int side, int gems, std::mt19937& random) {
    LevelArray3D grid;
    grid.Init(layers, side);
    for (int placed = 0; placed < gems;) {
        const int x = static_cast<int>(random() % static_cast<unsigned>(side));
        const int y = static_cast<int>(random() % static_cast<unsigned>(side));
        const GridCell top = TopBoxOfColumn(grid, layers, x, y);
        if (top.layer + 1 >= layers) continue;
        grid.Set(top.layer + 1, x, y, 1 + static_cast<int>(random() % 7u));
        ++placed;
    }
    return grid;
}

struct RandomPlay {
    int side, layers, gems;
    unsigned seed;
    int steps;
};

TEST_F(BoardUndoTest, ARandomPlayOfMovesUndosAndTurnsKeepsTheBoardAsIfBuiltAfresh) {
    const RandomPlay plays[] = {
        {4, 2, 6, 17u, 160},
        {6, 3, 14, 4242u, 160},
        {7, 4, 20, 99u, 160},
        {10, 5, 30, 20240611u, 120},
    };
    for (const RandomPlay& play : plays) {
        SCOPED_TRACE("side " + std::to_string(play.side) + ", seed " + std::to_string(play.seed));
        std::mt19937 random(play.seed);
        auto level = MakeLevel(play.layers, play.side, {}, {});
        level->startGrid = RandomGrid(play.layers, play.side, play.gems, random);
        eng::Held<BoxController> board = MakeBoard(level, kCentre, kBoardSize);
        const LevelArray3D initial = level->startGrid;  // the board plays on the level's own grid
        LevelArray3D model = initial;
        std::vector<LevelArray3D> before;  // the model before each move not taken back
        int made = 0, undone = 0, turns = 0;

        for (int step = 0; step < play.steps; ++step) {
            const unsigned roll = random() % 100u;
            std::string what;
            if (roll < 55) {
                // A legal move whose two boxes a tap can reach.
                std::vector<Move> moves = LegalMoves(model, play.layers);
                std::shuffle(moves.begin(), moves.end(), random);
                bool moved = false;
                for (const Move& m : moves) {
                    BoxIsometric* from = TopBox(*board.get(), model, play.layers, m.from.x, m.from.y);
                    BoxIsometric* to = TopBox(*board.get(), model, play.layers, m.to.x, m.to.y);
                    if (!PointHitting(*board.get(), *from) || !PointHitting(*board.get(), *to)) continue;
                    TapMove(*board.get(), m.from.x, m.from.y, m.to.x, m.to.y);
                    before.push_back(model);
                    ASSERT_TRUE(ApplyMove(model, play.layers, m));
                    what = "move " + std::to_string(m.from.x) + "," + std::to_string(m.from.y) + " to " +
                           std::to_string(m.to.x) + "," + std::to_string(m.to.y);
                    moved = true;
                    ++made;
                    break;
                }
                if (!moved) continue;
            } else if (roll < 85) {
                const bool any = !before.empty();
                ASSERT_EQ(board->UndoLastMove(), any);
                if (any) {
                    model = before.back();
                    before.pop_back();
                    ++undone;
                }
                what = "undo";
            } else {
                const int quarterTurns = static_cast<int>(random() % 7u) - 3;
                board->RotateBoxField(quarterTurns);
                what = "turn " + std::to_string(quarterTurns);
                ++turns;
            }
            ASSERT_EQ(board->GetMoveHistory().size(), before.size()) << what;
            ASSERT_EQ(board->GetSelectedBox(), nullptr) << what;
            ExpectSameAsFresh(*board.get(), model, play.layers, play.side,
                              "step " + std::to_string(step) + ": " + what);
            if (HasFatalFailure()) return;
        }
        // Every move taken back: the board is its start again.
        while (!before.empty()) {
            ASSERT_TRUE(board->UndoLastMove());
            model = before.back();
            before.pop_back();
        }
        EXPECT_TRUE(model.IsEqualTo(initial));
        ExpectSameAsFresh(*board.get(), initial, play.layers, play.side, "all undone");
        EXPECT_GT(made, play.steps / 3);
        EXPECT_GT(undone, play.steps / 6);
        EXPECT_GT(turns, 0);
    }
}

}  // namespace
