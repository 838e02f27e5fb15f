/*
 * Checks the drawing order of isometric gems at two levels: BoxSorter alone on hand-placed gems,
 * then whole boards built by MakeBoard. The sorter tests mostly go through the fixture's Sort,
 * which rebuilds the BoxesInFront links pair by pair with UpdateLinks and then lets VisitAll turn
 * them into a back-to-front Result. The links are stored in the gems themselves, so they outlive a
 * sort and have to be cleared before the next one. The board tests read the outcome from the
 * sprites' Z values, which count upward from 1 through the layers.
 */
#include "ZorbelGame/Gameplay/BoxSorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ZorbelGame/Gameplay/BoxIsometric.h"
#include "board_helpers.h"
#include "gameplay_fixture.h"

namespace {

using gameplaytest::Column;
using gameplaytest::GameplayTest;
using gameplaytest::MakeBoard;
using gameplaytest::MakeLevel;

constexpr float kCell = 40.0f;
// A tile is 38.8 wide on a pitch of 40, so neighbouring tiles leave a gap of 1.2 in the grid plane
// and overlap only once projected.
constexpr float kTile = kCell * 0.97f;
constexpr float kLayer = kCell * 0.22f;

class BoxSorterTest : public GameplayTest {
protected:
    BoxIsometric* Gem(int x, int y, int layer = 0) {
        // The fixture owns the gem and callers get a plain pointer. It stays valid while the
        // vector grows, because growth moves the unique_ptrs and not the gems.
        boxes.push_back(std::make_unique<BoxIsometric>(nullptr, IntPoint(x, y), layer, kLayer, 1, false));
        boxes.back()->UpdateProjection(640.0f, {568.0f, 213.5f},
                                       eng::Rect(x * kCell, y * kCell, kTile, kTile));
        return boxes.back().get();
    }

    // Links every pair as the board does (earlier list position first) and sorts.
    std::vector<BoxIsometric*> Sort(std::vector<BoxIsometric*> list) {
        // UpdateLinks appends without looking for duplicates, so links left from an earlier Sort
        // of the same gems would pile up.
        for (BoxIsometric* box : list) box->BoxesInFront().clear();
        for (size_t a = 0; a < list.size(); ++a)
            for (size_t b = a + 1; b < list.size(); ++b) BoxSorter::UpdateLinks(list[a], list[b]);
        BoxSorter sorter;
        sorter.VisitAll(list);
        return sorter.Result();
    }

    std::vector<std::unique_ptr<BoxIsometric>> boxes;
};

TEST_F(BoxSorterTest, UpdateLinksRecordsOneDirectionForOverlappingPairsOnly) {
    BoxIsometric* back = Gem(0, 0);
    BoxIsometric* front = Gem(1, 0);
    BoxIsometric* apart = Gem(3, 0);
    BoxSorter::UpdateLinks(back, front);
    BoxSorter::UpdateLinks(front, back);  // the same pair again, the other way round
    BoxSorter::UpdateLinks(back, apart);
    // The direction comes from the positions and not from the argument order: both calls append
    // `front` to `back`, which is why it is listed twice.
    EXPECT_EQ(back->BoxesInFront(), (std::vector<BoxIsometric*>{front, front}));
    EXPECT_TRUE(front->BoxesInFront().empty());
    EXPECT_TRUE(apart->BoxesInFront().empty());
}

TEST_F(BoxSorterTest, ThreeGemsInARowSortBackToFrontFromAnyStartingOrder) {
    // (0,0) and (1,0) overlap, (1,0) and (2,0) overlap, (0,0) and (2,0) do not.
    BoxIsometric* a = Gem(0, 0);
    BoxIsometric* b = Gem(1, 0);
    BoxIsometric* c = Gem(2, 0);
    ASSERT_TRUE(a->IsProjectionOverlap(*b));
    ASSERT_TRUE(b->IsProjectionOverlap(*c));
    ASSERT_FALSE(a->IsProjectionOverlap(*c));
    std::vector<BoxIsometric*> order = {a, b, c};
    // next_permutation stops after the last arrangement in sorted order, so only a start from the
    // smallest one covers all six.
    std::sort(order.begin(), order.end());
    do {
        EXPECT_EQ(Sort(order), (std::vector<BoxIsometric*>{a, b, c}));
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(BoxSorterTest, GemsThatDoNotOverlapComeOutInReverse) {
    // Each is written when its own search ends, the first into the last slot.
    BoxIsometric* a = Gem(0, 0);
    BoxIsometric* b = Gem(2, 0);
    EXPECT_EQ(Sort({a, b}), (std::vector<BoxIsometric*>{b, a}));
}

TEST_F(BoxSorterTest, OneGemAndNoGem) {
    BoxIsometric* a = Gem(1, 1);
    EXPECT_EQ(Sort({a}), (std::vector<BoxIsometric*>{a}));
    EXPECT_TRUE(Sort({}).empty());
}

TEST_F(BoxSorterTest, SortingTheSameListTwiceGivesTheSameResult) {
    std::vector<BoxIsometric*> list;
    // Leaves one hole in each column, at (0,1), (1,2), (2,3) and (3,0), so 12 of the 16 cells hold
    // a gem.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            if ((x * 3 + y) % 4 != 1) list.push_back(Gem(x, y));
    const std::vector<BoxIsometric*> once = Sort(list);
    // VisitAll leaves gems marked as visited, so this second run also shows that old marks do not
    // cut a search short.
    EXPECT_EQ(Sort(list), once);
    // Back to front: every gem comes after the overlapping gems behind it.
    for (size_t i = 0; i < once.size(); ++i) {
        for (size_t j = i + 1; j < once.size(); ++j) {
            // Pairs that do not overlap may come out either way round, so only overlapping ones
            // are checked.
            if (once[i]->IsProjectionOverlap(*once[j])) {
                EXPECT_TRUE(once[j]->IsBehind(*once[i])) << i << " " << j;
            }
        }
    }
}

TEST_F(BoxSorterTest, ACycleIsCutWhereTheSearchFindsItVisited) {
    BoxIsometric* a = Gem(0, 0);
    BoxIsometric* b = Gem(2, 0);
    BoxIsometric* c = Gem(0, 2);
    // The links are set by hand to form the ring a, b, c, a. The search from a reaches c, finds a
    // already visited and stops there; c ends first and takes the last slot, then b, then a.
    a->BoxesInFront() = {b};
    b->BoxesInFront() = {c};
    c->BoxesInFront() = {a};
    std::vector<BoxIsometric*> list = {a, b, c};
    BoxSorter sorter;
    sorter.VisitAll(list);
    EXPECT_EQ(sorter.Result(), (std::vector<BoxIsometric*>{a, b, c}));
    for (BoxIsometric* box : list) EXPECT_TRUE(box->IsVisited());
}

// The board sorts every layer and hands out drawing orders layer by layer.
using BoardDepthOrderTest = GameplayTest;

TEST_F(BoardDepthOrderTest, ThreeGemsGetDrawingOrdersOneTwoThree) {
    // The columns are given as x = 2, 0, 1, so the expected order cannot simply be the order of
    // the level data.
    auto level = MakeLevel(2, 4, {{2, 0, {3}}, {0, 0, {1}}, {1, 0, {2}}}, {});
    eng::Held<BoxController> board = MakeBoard(level, {500, 300}, 200);
    const auto& list = board->GetLayerBoxes(0);
    ASSERT_EQ(list.size(), 3u);
    const IntPoint cells[3] = {{0, 0}, {1, 0}, {2, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i]->GetGridPosition(), cells[i]) << i;
        EXPECT_EQ(list[i]->GetSprite()->Z(), i + 1) << i;
    }
}

TEST_F(BoardDepthOrderTest, EveryGemOfAHigherLayerIsDrawnAfterAllLowerOnes) {
    // Layer 1 stands far behind layer 0 on the screen, yet is drawn after it.
    auto level = MakeLevel(3, 6, {{5, 5, {1}}, {4, 5, {2}}, {0, 0, {5, 6}}, {1, 0, {7, 1}}}, {});
    eng::Held<BoxController> board = MakeBoard(level, {500, 300}, 300);
    std::vector<int> layer0, layer1;
    for (BoxIsometric* gem : board->GetLayerBoxes(0)) layer0.push_back(gem->GetSprite()->Z());
    for (BoxIsometric* gem : board->GetLayerBoxes(1)) layer1.push_back(gem->GetSprite()->Z());
    // Only the range of numbers each layer gets matters here, so the order within a layer is
    // sorted away.
    std::sort(layer0.begin(), layer0.end());
    std::sort(layer1.begin(), layer1.end());
    EXPECT_EQ(layer0, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(layer1, (std::vector<int>{5, 6}));
    EXPECT_TRUE(board->GetLayerBoxes(2).empty());
    gameplaytest::ExpectConsistentDrawingOrder(*board.get());
    // The board image lies under every gem.
    ASSERT_NE(board->GetSpriteField(), nullptr);
    EXPECT_EQ(board->GetSpriteField()->Z(), -1);
    EXPECT_EQ(board->Children().front(), board->GetSpriteField());
}

TEST_F(BoardDepthOrderTest, DenseBoardIsOrderedInEveryRotation) {
    std::vector<Column> columns;
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 7; ++y) {
            std::vector<int> gems;
            // Column heights run from 0 to 3: cell (0,1) gives 3 % 4 = 3 gems, with colours 2, 3
            // and 4.
            for (int layer = 0; layer < (x * 5 + y * 3) % 4; ++layer) gems.push_back(1 + (x + y + layer) % 7);
            columns.push_back({x, y, gems});
        }
    eng::Held<BoxController> board = MakeBoard(MakeLevel(4, 7, columns, {}), {560, 300}, 420);
    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE(turn);
        gameplaytest::ExpectConsistentDrawingOrder(*board.get());
        // The count runs on across layers, so the Z values must be 1, 2, 3 and so on in list
        // order, with no gap or repeat.
        int count = 0;
        for (int layer = 0; layer < board->GetLayerListCount(); ++layer)
            for (BoxIsometric* gem : board->GetLayerBoxes(layer)) EXPECT_EQ(gem->GetSprite()->Z(), ++count);
        EXPECT_EQ(count, static_cast<int>(board->GetAllGems().size()));
        // Turning after the checks means that the first pass sees the board as it was built.
        board->RotateBoxField(1);
    }
    EXPECT_FALSE(board->GetLayerBoxes(2).empty()) << "the fixture fills every layer";
}

}  // namespace
