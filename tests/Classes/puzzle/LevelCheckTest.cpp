// What keeps a level from being played, found without a search: each fault of a table of
// small levels gives its line, a level with several faults gives all of them in order,
// and levels the game can draw (solvable or not) give none.
#include "puzzle/LevelCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid_columns.h"

using testsupport::GridOfColumns;

namespace {

struct ProblemCase {
    const char* name;
    int layers;
    int side;
    LevelArray3D start;
    LevelArray3D target;
    std::vector<std::string> problems;
};
void PrintTo(const ProblemCase& c, std::ostream* out) {
    *out << c.name;
}

// Two layers on a side-4 board: a target of a pink gem under a blue one at (0, 0).
LevelArray3D Grid(const std::vector<testsupport::GridColumn>& columns, int layers = 2, int side = 4) {
    return GridOfColumns(layers, side, columns);
}

LevelArray3D WithExtraRowValue(LevelArray3D grid) {
    grid[0][3].push_back(0);
    return grid;
}

LevelArray3D Floating() {
    LevelArray3D grid = Grid({{0, 0, "1"}});
    grid.Set(1, 2, 2, 3);  // nothing below it
    return grid;
}

// One layer, every cell a pink gem but one green one at `green`: no move is legal.
LevelArray3D FullBoard(int greenX, int greenY) {
    LevelArray3D grid = Grid({}, 1, 4);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) grid.Set(0, x, y, x == greenX && y == greenY ? 2 : 1);
    return grid;
}

class LevelCheckTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(LevelCheckTest, NamesEveryFaultInOrder) {
    const ProblemCase& c = GetParam();
    EXPECT_EQ(FindPlayProblems(c.start, c.target, c.layers, c.side), c.problems);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelCheckTest,
    ::testing::Values(
        ProblemCase{"Playable", 2, 4, Grid({{1, 1, "1"}, {2, 2, "3"}}), Grid({{0, 0, "13"}}), {}},
        // A level the rules cannot win passes here: only the search can tell.
        ProblemCase{"FullBoardNoMoveIsLegal", 1, 4, FullBoard(0, 0), FullBoard(3, 3), {}},
        ProblemCase{"SideThree",
                    2,
                    3,
                    Grid({{1, 1, "1"}, {2, 2, "3"}}, 2, 3),
                    Grid({{0, 0, "13"}}, 2, 3),
                    {"side 3 is outside the 4 to 10 the game draws"}},
        ProblemCase{"NoStartGrid", 2, 4, LevelArray3D(), Grid({{0, 0, "13"}}), {"no start grid"}},
        ProblemCase{"StartWithoutAGem", 2, 4, Grid({}), Grid({{0, 0, "13"}}), {"no start grid"}},
        ProblemCase{"EmptyTarget", 2, 4, Grid({{0, 0, "1"}}), Grid({}), {"the target holds no gem"}},
        ProblemCase{
            "FewerPinkMoreGreen",
            2,
            4,
            Grid({{1, 1, "2"}, {2, 2, "32"}}),
            Grid({{0, 0, "13"}, {3, 3, "2"}}),
            {"pink gems: 0 in the start, 1 in the target", "green gems: 2 in the start, 1 in the target"}},
        // The last colour is counted as much as the first.
        ProblemCase{"MoreWhite",
                    2,
                    4,
                    Grid({{1, 1, "17"}}),
                    Grid({{0, 0, "1"}, {2, 2, "77"}}),
                    {"white gems: 1 in the start, 2 in the target"}},
        ProblemCase{
            "EveryColourDiffers",
            4,
            4,
            Grid({{0, 0, "1234"}, {1, 0, "567"}}, 4, 4),
            Grid({{0, 0, "1122"}, {1, 0, "3344"}, {2, 0, "5566"}, {3, 0, "77"}}, 4, 4),
            {"pink gems: 1 in the start, 2 in the target", "green gems: 1 in the start, 2 in the target",
             "blue gems: 1 in the start, 2 in the target", "yellow gems: 1 in the start, 2 in the target",
             "orange gems: 1 in the start, 2 in the target", "cerulean gems: 1 in the start, 2 in the target",
             "white gems: 1 in the start, 2 in the target"}},
        ProblemCase{"FloatingGemInTheStart",
                    2,
                    4,
                    Floating(),
                    Grid({{0, 0, "13"}}),
                    {"the start grid has a floating gem at (2, 2, 1): nothing below it"}},
        // The gems of a grid with a floating gem are still counted: every fault shows.
        ProblemCase{
            "FloatingGemAndColoursThatDiffer",
            2,
            4,
            Floating(),
            Grid({{0, 0, "12"}}),
            {"the start grid has a floating gem at (2, 2, 1): nothing below it",
             "green gems: 0 in the start, 1 in the target", "blue gems: 1 in the start, 0 in the target"}},
        ProblemCase{"ColumnOverTheLayerLimit",
                    2,
                    4,
                    Grid({{1, 1, "113"}}, 3, 4),
                    Grid({{0, 0, "13"}, {1, 0, "1"}}),
                    {"the start has 3 gems at (1, 1), over the layer limit of 2"}},
        ProblemCase{"StartOfOtherLayerCount",
                    2,
                    4,
                    Grid({{1, 1, "13"}}, 1, 4),
                    Grid({{0, 0, "13"}}),
                    {"the start grid has 1 layers, not 2"}},
        ProblemCase{"RowLongerThanTheSide",
                    2,
                    4,
                    WithExtraRowValue(Grid({{1, 1, "13"}})),
                    Grid({{0, 0, "13"}}),
                    {"the start grid row 0_3 has 5 values, not 4"}},
        ProblemCase{"StartEqualsTarget",
                    2,
                    4,
                    Grid({{0, 0, "13"}}),
                    Grid({{0, 0, "13"}}),
                    {"the start already equals the target"}},
        ProblemCase{
            "SeveralAtOnce",
            2,
            11,
            LevelArray3D(),
            GridOfColumns(2, 11, {}),
            {"side 11 is outside the 4 to 10 the game draws", "no start grid", "the target holds no gem"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(GemColourName, NamesTheSevenColoursAndNothingElse) {
    const std::vector<std::string> names{"none",   "pink",     "green", "blue", "yellow",
                                         "orange", "cerulean", "white", "none"};
    for (int colour = 0; colour <= 8; ++colour)
        EXPECT_EQ(GemColourName(colour), names[static_cast<size_t>(colour)]);
}

}  // namespace
