// The players who do not plan: what each word of their definition says of a column,
// the choices each player has on small boards worked out by hand, and their games.
#include "puzzle/Players.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid_columns.h"

using testsupport::GridColumn;
using testsupport::GridOfColumns;

namespace {

ColumnBoard Board(int layers, int side, const std::vector<GridColumn>& now,
                  const std::vector<GridColumn>& goal) {
    return ColumnBoard(GridOfColumns(layers, side, now), GridOfColumns(layers, side, goal), layers, side);
}

std::string Text(const std::vector<ColumnStep>& moves) {
    std::string text;
    for (const ColumnStep& m : moves) text += std::to_string(m.from) + ">" + std::to_string(m.to) + " ";
    return text;
}

// Side 3, three layers; cells are numbered x * 3 + y.
//   0 (0,0): 1 2 under target 1 3   its top covers the slot its 3 goes into
//   1 (0,1): 1   under target 1 2   clean, waiting for a 2
//   2 (0,2): 2   under no target     a lone gem in the way of nothing
//   3 (1,0): empty, no target        (as are 6, 7 and 8)
//   4 (1,1): 3 3 3, its target       finished and full
//   5 (1,2): 2 1 1 under target 1    three misplaced gems
ColumnBoard Mixed() {
    return Board(3, 3, {{0, 0, "12"}, {0, 1, "1"}, {0, 2, "2"}, {1, 1, "333"}, {1, 2, "211"}},
                 {{0, 0, "13"}, {0, 1, "12"}, {1, 1, "333"}, {1, 2, "1"}});
}

TEST(ColumnBoard, SaysWhatEachColumnIs) {
    const ColumnBoard board = Mixed();
    struct Case {
        int cell, height, targetHeight, prefix;
        bool clean, needsDigging, canParkOn;
    } cases[] = {
        {0, 2, 2, 1, false, true, true},   // the 2 covers the slot of the 3
        {1, 1, 2, 1, true, false, false},  // a gem put there would cover its open slot
        {2, 1, 0, 0, false, false, true},  // lone and over no slot: moves only to go home
        {3, 0, 0, 0, true, false, true},   // an empty cell without target: a parking place
        {4, 3, 3, 3, true, false, false},  // finished, but no room
        {5, 3, 1, 0, false, true, false},  // full
    };
    for (const Case& c : cases) {
        EXPECT_EQ(board.Height(c.cell), c.height) << c.cell;
        EXPECT_EQ(board.TargetHeight(c.cell), c.targetHeight) << c.cell;
        EXPECT_EQ(board.CorrectPrefix(c.cell), c.prefix) << c.cell;
        EXPECT_EQ(board.Misplaced(c.cell), c.height - c.prefix) << c.cell;
        EXPECT_EQ(board.IsClean(c.cell), c.clean) << c.cell;
        EXPECT_EQ(board.NeedsDigging(c.cell), c.needsDigging) << c.cell;
        EXPECT_EQ(board.CanParkOn(c.cell), c.canParkOn) << c.cell;
    }
    EXPECT_FALSE(board.IsSolved());
    EXPECT_TRUE(board.IsHome({0, 1}));  // a misplaced 2 onto the clean column that wants a 2
    EXPECT_TRUE(board.IsHome({2, 1}));
    EXPECT_FALSE(board.IsHome({5, 1}));  // a 1 where a 2 is wanted
    EXPECT_FALSE(board.IsHome({1, 0}));  // 1 0 is not clean, and the 1 is already home
    EXPECT_FALSE(board.IsHome({0, 5}));  // no room, and not clean
    // A grid back out of the columns is the grid they were read from.
    EXPECT_TRUE(board.Grid().IsEqualTo(
        GridOfColumns(3, 3, {{0, 0, "12"}, {0, 1, "1"}, {0, 2, "2"}, {1, 1, "333"}, {1, 2, "211"}})));
}

TEST(Players, ChoicesOnAMixedBoard) {
    const ColumnBoard board = Mixed();
    // Two gems can go home; the empty cells 3, 6, 7 and 8 are one place to park, named 3.
    EXPECT_EQ(Text(HomeChoices(board)), "0>1 2>1 ");
    // Home, or parked from a column that needs digging where no slot is covered; the
    // lone 2 only goes home; nothing leaves the clean columns.
    EXPECT_EQ(Text(SensibleChoices(board, std::nullopt)), "0>1 0>2 0>3 2>1 5>0 5>2 5>3 ");
    // A move home is on offer, so the greedy player takes one of those.
    EXPECT_EQ(Text(GreedyChoices(board, std::nullopt)), "0>1 2>1 ");
    // Every source with a gem onto every other column with room: 3 + 3 + 3 + 4 + 4.
    EXPECT_EQ(LegalChoices(board).size(), 17u);
}

TEST(Players, TheReverseOfTheLastMoveIsNotSensible) {
    ColumnBoard board = Mixed();
    board.Make({5, 2});  // the 1 from 5 onto the lone 2
    const std::string after = Text(SensibleChoices(board, ColumnStep{5, 2}));
    EXPECT_EQ(after.find("2>5 "), std::string::npos) << after;
    EXPECT_NE(after.find("2>3 "), std::string::npos) << after;  // still dug out, to elsewhere
    EXPECT_NE(Text(SensibleChoices(board, std::nullopt)).find("2>5 "), std::string::npos);
}

TEST(Players, GreedyDigsTheColumnWithFewestMisplacedOntoTheLeastCluttered) {
    // No move home (only 1 1 waits, for a 3): 0 0 has one misplaced gem, 1 2 three; of
    // the places to park, 0 2 holds a misplaced gem and the empty cells none.
    const ColumnBoard board =
        Board(3, 3, {{0, 0, "12"}, {0, 2, "2"}, {1, 2, "211"}}, {{0, 0, "13"}, {1, 1, "3"}, {1, 2, "1"}});
    ASSERT_TRUE(HomeChoices(board).empty());
    EXPECT_EQ(Text(GreedyChoices(board, std::nullopt)), "0>1 ");
}

TEST(Players, WithNothingSensibleEveryLegalMoveCounts) {
    // Two layers; both dug-out columns and the finished one are full, and the only room
    // is the open slot of 1 1.
    const ColumnBoard board = Board(2, 2, {{0, 0, "12"}, {0, 1, "21"}, {1, 0, "33"}, {1, 1, "4"}},
                                    {{0, 0, "21"}, {0, 1, "12"}, {1, 0, "33"}, {1, 1, "44"}});
    EXPECT_EQ(Text(SensibleChoices(board, std::nullopt)), "0>3 1>3 2>3 ");
    EXPECT_EQ(Text(GreedyChoices(board, std::nullopt)), "0>3 1>3 2>3 ");
    // A board without a legal move has no choice at all.
    const ColumnBoard stuck = Board(2, 1, {{0, 0, "1"}}, {{0, 0, "2"}});
    EXPECT_TRUE(SensibleChoices(stuck, std::nullopt).empty());
}

TEST(Players, GamesAreTheSameForTheSameSeedAndStopAtTheCap) {
    // Target: 1 2 on cell 0; start: the 2 on cell 0 and the 1 on cell 5.
    const ColumnBoard board = Board(2, 4, {{0, 0, "2"}, {1, 1, "1"}}, {{0, 0, "12"}});
    std::mt19937 unused(0);
    const PlayedGame greedy = PlayLevel(board, Player::Greedy, 100, unused);
    ASSERT_TRUE(greedy.finished);
    // The 2 is parked on the first empty cell, then both go home.
    EXPECT_EQ(Text(greedy.made), "0>1 5>0 1>0 ");
    EXPECT_EQ(greedy.moves, 3);

    for (Player player : {Player::RandomTieGreedy, Player::RandomSensible}) {
        std::mt19937 a(11), b(11);
        const PlayedGame first = PlayLevel(board, player, 100, a);
        const PlayedGame second = PlayLevel(board, player, 100, b);
        EXPECT_EQ(first.made, second.made);
        EXPECT_TRUE(first.finished);
        std::mt19937 c(11);
        const PlayedGame cut = PlayLevel(board, player, 1, c);
        EXPECT_FALSE(cut.finished);
        EXPECT_EQ(cut.moves, 1);
    }
}

TEST(Players, RandomBelowIsFixedBySeedAndCoversItsRange) {
    std::mt19937 random(5);
    std::vector<int> seen(7, 0);
    for (int i = 0; i < 700; ++i) ++seen[RandomBelow(random, 7)];
    for (int n : seen) EXPECT_GT(n, 60);
    std::mt19937 again(5);
    std::mt19937 other(5);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(RandomBelow(again, 1000), RandomBelow(other, 1000));
}

}  // namespace
