// The twenty levels the game ships (assets/levels/level1.lvl to level20.lvl): the level
// tool's stats must find every one solvable, with shortest solutions that grow across
// the set, each file must be a playable, distinct puzzle in the canonical text, levels 3
// to 20 must follow the curve of difficulty they were made to, and the par table the
// build made must give each its shortest solution and its two-star limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <sstream>

#include "../../support/tool_run.h"
#include "ZorbelGame/Gameplay/MoveRules.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "puzzle/Difficulty.h"
#include "puzzle/Par.h"
#include "puzzle/Solver.h"

using testsupport::TempDir;

namespace {

// Has to match the level files, the rows stats prints and the entries of the par table. The tests
// below also tie the last levels to long solutions and the largest board, so adding a level means
// looking at those rules too.
constexpr int kLevels = 20;

// Numbers start at 1. The path leads into the source tree, so the tests read the files as they are
// kept there.
std::string LevelPath(int number) {
    return std::string(VARNOTH_SOURCE_DIR) + "/assets/levels/level" + std::to_string(number) + ".lvl";
}

// The twenty levels as they shipped before the ones from level 3 on were remade.
std::string ReferencePath(int number) {
    return std::string(VARNOTH_SOURCE_DIR) + "/tests/tools/levels/reference_levels/level" +
           std::to_string(number) + ".lvl";
}

// One line of the stats table, in the order of its columns. moves is text because stats puts a
// word such as unsolvable or unknown there when it has no number.
struct Row {
    std::string file;
    int side = 0, layers = 0, gems = 0, free = 0;
    std::string moves;
    long long expanded = 0;
};

TEST(ShippedLevels, StatsSolvesEveryLevelAndTheSolutionsGrow) {
    TempDir dir;
    // Quick: the searches behind the optimal share and the trap are measured below.
    std::vector<std::string> args{"stats", "--quick"};
    for (int n = 1; n <= kLevels; ++n) args.push_back(LevelPath(n));
    const testsupport::ToolRun run = testsupport::RunTool(VARNOTH_LEVELS_TOOL, args, dir);
    EXPECT_EQ(run.status, 0) << run.out << run.err;

    std::istringstream in(run.out);
    std::string header;
    std::getline(in, header);
    std::vector<Row> rows;
    for (std::string line; std::getline(in, line);) {
        Row r;
        std::istringstream words(line);
        words >> r.file >> r.side >> r.layers >> r.gems >> r.free >> r.moves >> r.expanded;
        rows.push_back(r);
    }
    ASSERT_EQ(rows.size(), static_cast<size_t>(kLevels)) << run.out;

    std::vector<int> moves;
    for (int n = 1; n <= kLevels; ++n) {
        const Row& r = rows[static_cast<size_t>(n - 1)];
        EXPECT_EQ(r.file, LevelPath(n));
        ASSERT_TRUE(!r.moves.empty() && std::isdigit(static_cast<unsigned char>(r.moves[0])))
            << "level " << n << " is " << r.moves;
        moves.push_back(std::stoi(r.moves));
    }
    EXPECT_GE(moves[0], 2) << "level 1 shows the rule in two or three moves";
    EXPECT_LE(moves[0], 3) << "level 1 shows the rule in two or three moves";
    for (size_t i = 3; i < moves.size(); ++i)
        EXPECT_GE(moves[i], moves[i - 3]) << "level " << i + 1 << " is shorter than level " << i - 2;
    for (size_t i = moves.size() - 3; i < moves.size(); ++i)
        EXPECT_GE(moves[i], 30) << "level " << i + 1 << " is one of the last";
}

TEST(ShippedLevels, EachIsADistinctPlayablePuzzleInCanonicalText) {
    std::set<std::string> texts;
    std::array<bool, 8> colourUsed{};
    int previousSide = 0;
    for (int n = 1; n <= kLevels; ++n) {
        const std::string path = LevelPath(n);
        const std::string text = TempDir::Read(path);
        LevelInfo level;
        ASSERT_TRUE(level.LoadFromPath(path, "level" + std::to_string(n) + ".lvl", n - 1)) << path;
        EXPECT_EQ(level.ToText(), text) << path << " is not what `format` prints";
        EXPECT_TRUE(texts.insert(text).second) << path << " repeats an earlier level";

        // Boards from 4 to 10, never smaller than the level before.
        EXPECT_GE(level.sideSize, std::max(4, previousSide)) << path;
        EXPECT_LE(level.sideSize, 10) << path;
        previousSide = level.sideSize;

        // The gems by colour (the start holds the same ones, or stats would not solve it).
        std::array<int, 8> count{};
        for (const auto& layer : level.targetGrid.layers)
            for (const auto& row : layer)
                for (int v : row)
                    if (v > 0) ++count[static_cast<size_t>(v)];
        int gems = 0;
        for (int c = 1; c <= 7; ++c) {
            gems += count[static_cast<size_t>(c)];
            colourUsed[static_cast<size_t>(c)] =
                colourUsed[static_cast<size_t>(c)] || count[static_cast<size_t>(c)] > 0;
        }
        EXPECT_LE(gems, 40) << path << ": too many gems to play on a phone";
        // Pink beside orange and blue beside cerulean are hard to tell apart on small boards.
        if (level.sideSize <= 7) {
            EXPECT_FALSE(count[1] > 0 && count[5] > 0) << path << " puts pink with orange";
            EXPECT_FALSE(count[3] > 0 && count[6] > 0) << path << " puts blue with cerulean";
        }
        EXPECT_FALSE(level.startGrid.IsEqualTo(level.targetGrid)) << path << " starts solved";
    }
    EXPECT_EQ(previousSide, 10) << "the last levels use the largest board";
    for (int c = 1; c <= 7; ++c)
        EXPECT_TRUE(colourUsed[static_cast<size_t>(c)]) << "colour " << c << " is never used";
}

TEST(ShippedLevels, ShortestSolutionsReplayThroughTheGameRules) {
    for (int n = 1; n <= kLevels; ++n) {
        LevelInfo level;
        ASSERT_TRUE(level.LoadFromPath(LevelPath(n), "level.lvl", n - 1));
        const SolveResult r =
            SolveLevel(level.startGrid, level.targetGrid, level.maxLayerCount, level.sideSize);
        ASSERT_EQ(r.status, SolveStatus::Solved) << "level " << n;
        LevelArray3D grid = level.startGrid;
        for (const Move& m : r.moves) ASSERT_TRUE(ApplyMove(grid, level.maxLayerCount, m)) << "level " << n;
        EXPECT_TRUE(IsWinSituation(grid, level.targetGrid)) << "level " << n;
    }
}

LevelInfo LoadShipped(int number) {
    LevelInfo level;
    EXPECT_TRUE(level.LoadFromPath(LevelPath(number), "level" + std::to_string(number) + ".lvl", number - 1));
    return level;
}

// Levels 3 to 20 ask for planning, not only length: greedy play ends well over par and is
// never lucky, random sensible play finishes but rarely earns two stars, relative
// planning never falls along the sequence and ends higher than it starts, and at least
// five levels from level 8 on have a trap.
TEST(ShippedLevels, LevelsThreeToTwentyFollowTheCurveOfDifficulty) {
    DifficultyOptions options;
    options.optimalShare = false;
    options.trap = false;
    double previous = 0.0;
    double first = 0.0;
    int traps = 0;
    for (int n = 3; n <= kLevels; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        const LevelInfo level = LoadShipped(n);
        const Difficulty d = MeasureDifficulty(level.startGrid, level.targetGrid, level.maxLayerCount,
                                               level.sideSize, options);
        ASSERT_EQ(d.solution.status, SolveStatus::Solved);
        ASSERT_TRUE(d.greedy.has_value());
        EXPECT_GE(d.GreedyGap(), std::max(2, (d.par + 7) / 8));
        EXPECT_LE(d.luck, 0.01);
        if (n >= 6) {
            EXPECT_GE(d.planning, 0.2);
        }
        EXPECT_LE(d.randomTwoStars, 0.5);
        EXPECT_GE(d.randomFinished, 0.95);
        EXPECT_GE(d.planning, previous) << "relative planning falls from level " << n - 1;
        previous = d.planning;
        if (n == 3) first = d.planning;
        // The trap's search is the dearest measure: only until five are found.
        if (n >= 8 && traps < 5 &&
            FindTrap(ColumnBoard(level.startGrid, level.targetGrid, level.maxLayerCount, level.sideSize),
                     d.par) == TrapVerdict::Trap)
            ++traps;
    }
    EXPECT_GE(previous, first + 0.1) << "relative planning rises along the sequence";
    EXPECT_EQ(traps, 5) << "levels with a trap from level 8 on";
}

// The solver's optimum on each of the twenty levels as they shipped before they were
// remade to a curve of difficulty (kept as they were in reference_levels/) and the boards
// it expanded to prove it, as the search made them before its boards were kept by their
// occupied columns alone: a faster representation must find the same optimum and may
// only expand fewer boards.
TEST(ShippedLevels, TheSolverFindsTheSameOptimumWithoutExpandingMoreBoards) {
    struct Known {
        size_t moves;
        std::uint64_t expanded;
    } const known[kLevels] = {
        {3, 4},      {4, 5},     {8, 9},      {10, 13},    {13, 29},   {15, 85},    {16, 306},
        {18, 104},   {21, 352},  {23, 2499},  {24, 832},   {23, 1165}, {25, 456},   {25, 180},
        {29, 12205}, {32, 3245}, {33, 15366}, {34, 12163}, {34, 8491}, {40, 15958},
    };
    for (int n = 1; n <= kLevels; ++n) {
        LevelInfo level;
        ASSERT_TRUE(level.LoadFromPath(ReferencePath(n), "level.lvl", n - 1));
        const SolveResult r =
            SolveLevel(level.startGrid, level.targetGrid, level.maxLayerCount, level.sideSize);
        ASSERT_EQ(r.status, SolveStatus::Solved) << "level " << n;
        EXPECT_EQ(r.moves.size(), known[n - 1].moves) << "level " << n;
        EXPECT_LE(r.expanded, known[n - 1].expanded) << "level " << n;
    }
}

TEST(ShippedLevels, TheBuiltParTableGivesEachLevelTheLengthTheLevelToolSolvesItIn) {
    ParTable table;
    std::string error;
    ASSERT_TRUE(table.Parse(TempDir::Read(VARNOTH_PAR_TABLE), error)) << VARNOTH_PAR_TABLE << ": " << error;
    EXPECT_EQ(table.Entries().size(), static_cast<size_t>(kLevels));
    TempDir dir;
    for (int n = 1; n <= kLevels; ++n) {
        const testsupport::ToolRun run =
            testsupport::RunTool(VARNOTH_LEVELS_TOOL, {"solve", LevelPath(n)}, dir);
        ASSERT_EQ(run.status, 0) << "level " << n << ": " << run.err;
        std::istringstream first(run.out);
        std::string solved;
        int moves = -1;
        first >> solved >> moves;
        ASSERT_EQ(solved, "solved") << run.out;

        LevelInfo level;
        ASSERT_TRUE(level.LoadFromPath(LevelPath(n), "level" + std::to_string(n) + ".lvl", n - 1));
        EXPECT_EQ(table.Find(LevelFingerprint(level.startGrid, level.targetGrid, level.maxLayerCount,
                                              level.sideSize)),
                  moves)
            << "level " << n;
        EXPECT_EQ(table.Entries().at(static_cast<size_t>(n - 1)).name, "level" + std::to_string(n) + ".lvl");
        // Two stars up to the level's median greedy game, at least two moves over par.
        const ColumnBoard board(level.startGrid, level.targetGrid, level.maxLayerCount, level.sideSize);
        EXPECT_EQ(table.Entries().at(static_cast<size_t>(n - 1)).twoStars,
                  StarLimitsFor(moves, MedianGreedy(board, moves)).two)
            << "level " << n;
    }
}

}  // namespace
