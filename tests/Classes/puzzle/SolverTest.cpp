// The solver against levels whose optimum is worked out by hand, against a plain
// breadth-first search over the game's own move rules on many small boards, and on the
// boards it must refuse.
#include "puzzle/Solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <unordered_map>

#include "dense_board.h"
#include "grid_columns.h"

using testsupport::GridOfColumns;

namespace {

struct Level {
    int layers;
    int side;
    LevelArray3D start;
    LevelArray3D target;
};

Level MakeLevel(int layers, int side, const std::vector<testsupport::GridColumn>& start,
                const std::vector<testsupport::GridColumn>& target) {
    return {layers, side, GridOfColumns(layers, side, start), GridOfColumns(layers, side, target)};
}

SolveResult Solve(const Level& level, SolveOptions options = {}) {
    return SolveLevel(level.start, level.target, level.layers, level.side, options);
}

// Plays the moves through the game's rules; true when every one is legal and the last
// one leaves the target.
::testing::AssertionResult ReplaysToTarget(const Level& level, const std::vector<Move>& moves) {
    LevelArray3D grid = level.start;
    for (size_t i = 0; i < moves.size(); ++i) {
        const Move& m = moves[i];
        if (!ApplyMove(grid, level.layers, m))
            return ::testing::AssertionFailure()
                   << "move " << i << " (" << m.from.x << " " << m.from.y << " " << m.from.layer << " to "
                   << m.to.x << " " << m.to.y << " " << m.to.layer << ") is refused by the rules";
    }
    if (!IsWinSituation(grid, level.target))
        return ::testing::AssertionFailure() << "the target is not reached";
    return ::testing::AssertionSuccess();
}

// The values of a grid in one string, layer by layer.
std::string GridKey(const LevelArray3D& grid) {
    std::string key;
    for (const auto& layer : grid.layers)
        for (const auto& row : layer)
            for (int v : row) key += static_cast<char>('0' + v);
    return key;
}

void SetFromKey(LevelArray3D& grid, const std::string& key) {
    size_t i = 0;
    for (auto& layer : grid.layers)
        for (auto& row : layer)
            for (int& v : row) v = key[i++] - '0';
}

// Breadth-first search over whole grids with the game's LegalMoves and ApplyMove: no
// bound, no symmetry, nothing shared with the solver. Gives the shortest length, -1
// when no path exists, or -2 when more than `cap` grids are reached.
int ReferenceShortest(const Level& level, size_t cap) {
    const std::string goal = GridKey(level.target);
    std::unordered_map<std::string, int> distance{{GridKey(level.start), 0}};
    std::deque<std::string> queue{GridKey(level.start)};
    LevelArray3D grid = level.start;
    while (!queue.empty()) {
        const std::string key = queue.front();
        queue.pop_front();
        const int d = distance[key];
        if (key == goal) return d;
        SetFromKey(grid, key);
        for (const Move& m : LegalMoves(grid, level.layers)) {
            ApplyMove(grid, level.layers, m);
            if (distance.emplace(GridKey(grid), d + 1).second) queue.push_back(GridKey(grid));
            SetFromKey(grid, key);
        }
        if (distance.size() > cap) return -2;
    }
    return -1;
}

TEST(Solver, ShortestAnswersOfHandMadeLevels) {
    struct Case {
        const char* what;
        Level level;
        size_t optimum;
    } cases[] = {
        // Already solved: nothing to do.
        {"start equals target", MakeLevel(2, 2, {{0, 0, "12"}}, {{0, 0, "12"}}), 0},
        {"a board without cells", MakeLevel(2, 0, {}, {}), 0},
        {"a board without layers", MakeLevel(0, 3, {}, {}), 0},
        // Gems of one colour are interchangeable: the two greens need not change places.
        {"same colours swapped", MakeLevel(1, 2, {{0, 0, "2"}, {1, 1, "2"}}, {{0, 0, "2"}, {1, 1, "2"}}), 0},
        // One gem onto another column: one move.
        {"one move", MakeLevel(2, 2, {{0, 0, "1"}, {1, 1, "2"}}, {{0, 0, "12"}}), 1},
        // The first level: the blue gem sits where the green one must go. Blue must leave
        // its cell, green must come in, and blue must come back on top: 3 moves.
        {"blue out, green in, blue back", MakeLevel(2, 4, {{1, 1, "3"}, {2, 2, "2"}}, {{1, 1, "23"}}), 3},
        // A column upside down. Its bottom is wrong, so both gems move; the only slots
        // they belong in are in their own column, which each must leave first, so each
        // moves twice: at least 4, and 1 out, 2 out, 1 in, 2 in makes it in 4.
        {"column upside down", MakeLevel(2, 2, {{0, 0, "21"}}, {{0, 0, "12"}}), 4},
        // Two gems on a flat board (one layer) change places. Both move; neither can go
        // straight to its cell, which the other holds, so one of them first steps aside:
        // at least 3, and 3 suffice.
        {"swap with one layer", MakeLevel(1, 2, {{0, 0, "2"}, {0, 1, "1"}}, {{0, 0, "1"}, {0, 1, "2"}}), 3},
        // A column of three reversed: every gem sits on a wrong bottom, and every slot
        // it belongs in is in its own column, so each leaves and comes back: at least 6,
        // and 1, 2, 3 out to the three other cells and back in that order makes 6.
        {"column of three reversed", MakeLevel(3, 2, {{0, 0, "321"}}, {{0, 0, "123"}}), 6},
    };
    for (const Case& c : cases) {
        const SolveResult r = Solve(c.level);
        ASSERT_EQ(r.status, SolveStatus::Solved) << c.what;
        EXPECT_EQ(r.moves.size(), c.optimum) << c.what;
        EXPECT_TRUE(ReplaysToTarget(c.level, r.moves)) << c.what;
        EXPECT_EQ(ReferenceShortest(c.level, 100000), static_cast<int>(c.optimum)) << c.what;
    }
}

TEST(Solver, UnsolvableWhenNothingCanReachTheTarget) {
    struct Case {
        const char* what;
        Level level;
        std::uint64_t expanded;
    } cases[] = {
        // Every column is full, so not a single move is legal.
        {"full board, two gems wrong",
         MakeLevel(2, 2, {{0, 0, "12"}, {0, 1, "21"}, {1, 0, "33"}, {1, 1, "44"}},
                   {{0, 0, "11"}, {0, 1, "22"}, {1, 0, "33"}, {1, 1, "44"}}),
         1},
        {"one column, no other cell", MakeLevel(2, 1, {{0, 0, "21"}}, {{0, 0, "12"}}), 1},
        // No move changes which colours lie on the board.
        {"other colours", MakeLevel(2, 2, {{0, 0, "1"}}, {{0, 0, "2"}}), 0},
        {"other gem count", MakeLevel(2, 2, {{0, 0, "11"}}, {{0, 0, "1"}}), 0},
    };
    for (const Case& c : cases) {
        const SolveResult r = Solve(c.level);
        EXPECT_EQ(r.status, SolveStatus::Unsolvable) << c.what;
        EXPECT_EQ(r.expanded, c.expanded) << c.what;
        EXPECT_TRUE(r.moves.empty()) << c.what;
    }
}

TEST(Solver, UnsolvableAfterSearchingEveryReachableBoard) {
    // Seven gems on four columns of two leave one free place: a dozen boards can be
    // reached and none is the target (the reference search agrees).
    const Level level = MakeLevel(2, 2, {{0, 0, "32"}, {0, 1, "1"}, {1, 0, "12"}, {1, 1, "21"}},
                                  {{0, 0, "2"}, {0, 1, "11"}, {1, 0, "21"}, {1, 1, "32"}});
    const SolveResult r = Solve(level);
    EXPECT_EQ(r.status, SolveStatus::Unsolvable);
    EXPECT_GT(r.expanded, 1u);
    EXPECT_EQ(ReferenceShortest(level, 100000), -1);
}

TEST(Solver, UnknownWhenTheBudgetRunsOut) {
    const Level level = MakeLevel(3, 3, {{0, 0, "321"}, {1, 1, "123"}}, {{0, 0, "123"}, {1, 1, "321"}});
    SolveOptions tiny;
    tiny.maxStates = 5;
    const SolveResult r = Solve(level, tiny);
    EXPECT_EQ(r.status, SolveStatus::Unknown);
    EXPECT_LE(r.stored, 5u);
    EXPECT_TRUE(r.moves.empty());
    // The same level with the default budget is solved.
    EXPECT_EQ(Solve(level).status, SolveStatus::Solved);
}

TEST(Solver, ACancelledSearchStopsAtOnceAndAnswersUnknown) {
    // The dense board of the test below runs for seconds; raised before the search, the
    // flag ends it at its first board.
    Level level{10, 10, {}, {}};
    testsupport::DenseBoard(level.start, level.target);
    std::atomic<bool> cancel{true};
    SolveOptions options;
    options.cancel = &cancel;
    const SolveResult r = Solve(level, options);
    EXPECT_EQ(r.status, SolveStatus::Unknown);
    EXPECT_LE(r.expanded, 1u);
    EXPECT_TRUE(r.moves.empty());

    // A flag that stays down changes nothing.
    const Level small = MakeLevel(3, 3, {{0, 0, "321"}, {1, 1, "123"}}, {{0, 0, "123"}, {1, 1, "321"}});
    cancel = false;
    EXPECT_EQ(Solve(small, options).status, SolveStatus::Solved);
}

TEST(Solver, AHugeDenseBoardStaysWithinTheMemoryBudget) {
    // The largest board a level file may hold, every place but a few filled: the search
    // space is astronomic, so the budget must end it, and the memory budget first.
    // The start holds every column turned by one gem: the same gems, every one misplaced.
    Level level{10, 10, {}, {}};
    testsupport::DenseBoard(level.start, level.target);
    SolveOptions small;
    small.maxBytes = 4u << 20;
    const SolveResult r = Solve(level, small);
    EXPECT_EQ(r.status, SolveStatus::Unknown);
    EXPECT_LE(r.peakBytes, 3 * small.maxBytes) << "the tables outgrew their budget";
    EXPECT_GT(r.stored, 100u);
}

// Random small levels of every kind (flat and stacked, roomy and tight, one to three
// colours) solved by the solver and by the reference search: the lengths agree, and
// every solution replays through the rules.
TEST(Solver, AgreesWithPlainBreadthFirstSearchOnSmallBoards) {
    std::mt19937 random(2024);
    int compared = 0;
    int roomy = 0;  // boards with at least as many empty target cells as gems
    for (int round = 0; round < 160; ++round) {
        const int side = 2 + static_cast<int>(random() % 2);
        const int layers = 1 + static_cast<int>(random() % 3);
        const int colours = 1 + static_cast<int>(random() % 3);
        const int cap = std::min(side * side * layers - 1, side == 2 ? 6 : 5);
        const int gems = 1 + static_cast<int>(random() % static_cast<unsigned>(cap));
        std::vector<int> colour(static_cast<size_t>(gems));
        for (int& c : colour) c = 1 + static_cast<int>(random() % static_cast<unsigned>(colours));
        Level level{layers, side, {}, {}};
        for (LevelArray3D* grid : {&level.start, &level.target}) {
            grid->Init(layers, side);
            std::shuffle(colour.begin(), colour.end(), random);
            std::vector<int> height(static_cast<size_t>(side * side), 0);
            for (int c : colour) {
                size_t cell;
                do cell = random() % height.size();
                while (height[cell] >= layers);
                grid->Set(height[cell]++, static_cast<int>(cell) / side, static_cast<int>(cell) % side, c);
            }
        }
        const int reference = ReferenceShortest(level, 4000);
        if (reference == -2) continue;
        ++compared;
        int emptyTargets = 0;
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y) emptyTargets += level.target.Get(0, x, y) == 0 ? 1 : 0;
        if (emptyTargets >= gems) ++roomy;

        const SolveResult r = Solve(level);
        if (reference == -1) {
            EXPECT_EQ(r.status, SolveStatus::Unsolvable) << "round " << round;
            continue;
        }
        ASSERT_EQ(r.status, SolveStatus::Solved) << "round " << round;
        EXPECT_EQ(static_cast<int>(r.moves.size()), reference) << "round " << round;
        EXPECT_TRUE(ReplaysToTarget(level, r.moves)) << "round " << round;
        EXPECT_LE(SolverLowerBound(level.start, level.target, layers, side), reference) << "round " << round;

        for (SearchMethod method : {SearchMethod::BreadthFirst, SearchMethod::PlainBreadthFirst}) {
            SolveOptions options;
            options.method = method;
            const SolveResult b = Solve(level, options);
            ASSERT_EQ(b.status, SolveStatus::Solved) << "round " << round;
            EXPECT_EQ(static_cast<int>(b.moves.size()), reference) << "round " << round;
            EXPECT_TRUE(ReplaysToTarget(level, b.moves)) << "round " << round;
        }
    }
    // The rounds must reach both kinds of board, or the comparison proves little.
    EXPECT_GT(compared, 140);
    EXPECT_GT(roomy, 40);
    EXPECT_GT(compared - roomy, 30);
}

// Boards are found again by a fingerprint, but only their cells tell them apart. With
// the fingerprint cut to one bit or to none, every board shares it with half or all of
// the others: the search must still keep them apart and make exactly the same search,
// board for board, as with the whole fingerprint. (Searches of a few thousand boards:
// with one fingerprint for all, each look-up passes every board kept.)
TEST(Solver, BoardsWithEqualFingerprintsAreKeptApart) {
    const Level reversed = MakeLevel(3, 3, {{0, 0, "321"}, {1, 1, "123"}}, {{0, 0, "123"}, {1, 1, "321"}});
    const Level twins = MakeLevel(2, 3, {{0, 0, "21"}, {0, 1, "21"}}, {{0, 0, "12"}, {0, 1, "12"}});
    const Level four = MakeLevel(3, 4, {{1, 1, "342"}, {1, 2, "1"}, {2, 1, "24"}, {2, 2, "213"}},
                                 {{1, 1, "234"}, {1, 2, "12"}, {2, 1, "4"}, {2, 2, "321"}});
    // Too full for the parking rule: every move goes through the table.
    const Level tight =
        MakeLevel(2, 2, {{0, 0, "12"}, {0, 1, "3"}, {1, 0, "21"}}, {{0, 0, "21"}, {0, 1, "3"}, {1, 0, "12"}});
    struct Case {
        const char* what;
        const Level& level;
        SearchMethod method;
    } cases[] = {
        {"reversed, A*", reversed, SearchMethod::AStar},
        {"reversed, breadth-first", reversed, SearchMethod::BreadthFirst},
        {"twins, A*", twins, SearchMethod::AStar},
        {"twins, plain breadth-first", twins, SearchMethod::PlainBreadthFirst},
        {"four columns, A*", four, SearchMethod::AStar},
        {"four columns, breadth-first", four, SearchMethod::BreadthFirst},
        {"tight, A*", tight, SearchMethod::AStar},
        {"tight, plain breadth-first", tight, SearchMethod::PlainBreadthFirst},
    };
    for (const Case& c : cases) {
        SolveOptions whole;
        whole.method = c.method;
        const SolveResult expected = Solve(c.level, whole);
        ASSERT_EQ(expected.status, SolveStatus::Solved) << c.what;
        ASSERT_EQ(expected.moves.size(), Solve(c.level).moves.size()) << c.what;
        ASSERT_GT(expected.stored, 10u) << c.what << ": too small a search to collide in";
        for (std::uint64_t mask : {std::uint64_t{0}, std::uint64_t{1}}) {
            SolveOptions colliding = whole;
            colliding.fingerprintMask = mask;
            const SolveResult r = Solve(c.level, colliding);
            ASSERT_EQ(r.status, SolveStatus::Solved) << c.what << ", mask " << mask;
            EXPECT_EQ(r.moves.size(), expected.moves.size()) << c.what << ", mask " << mask;
            EXPECT_TRUE(ReplaysToTarget(c.level, r.moves)) << c.what << ", mask " << mask;
            EXPECT_EQ(r.expanded, expected.expanded) << c.what << ", mask " << mask;
            EXPECT_EQ(r.stored, expected.stored) << c.what << ", mask " << mask;
        }
    }
}

TEST(Solver, MovesNameTheRealColumnsOfInterchangeableOnes) {
    // Seven columns share an empty target and two share the target "12"; the search
    // treats each group as one, yet the printed moves must name real cells.
    const Level level = MakeLevel(2, 3, {{0, 0, "21"}, {0, 1, "21"}}, {{0, 0, "12"}, {0, 1, "12"}});
    const SolveResult r = Solve(level);
    ASSERT_EQ(r.status, SolveStatus::Solved);
    EXPECT_TRUE(ReplaysToTarget(level, r.moves));
    EXPECT_EQ(static_cast<int>(r.moves.size()), ReferenceShortest(level, 100000));
}

TEST(Solver, TheBoundLetsAStarExpandFarFewerBoardsThanBreadthFirst) {
    const Level level = MakeLevel(3, 4, {{1, 1, "342"}, {1, 2, "1"}, {2, 1, "24"}, {2, 2, "213"}},
                                  {{1, 1, "234"}, {1, 2, "12"}, {2, 1, "4"}, {2, 2, "321"}});
    SolveOptions breadthFirst;
    breadthFirst.method = SearchMethod::BreadthFirst;
    const SolveResult a = Solve(level);
    const SolveResult b = Solve(level, breadthFirst);
    ASSERT_EQ(a.status, SolveStatus::Solved);
    ASSERT_EQ(b.status, SolveStatus::Solved);
    EXPECT_EQ(a.moves.size(), b.moves.size());
    EXPECT_LT(a.expanded * 10, b.expanded);
}

TEST(Solver, RefusesBoardsItCannotSearch) {
    const LevelArray3D good = GridOfColumns(2, 2, {{0, 0, "12"}});
    auto with = [&](auto change) {
        LevelArray3D grid = good;
        change(grid);
        return grid;
    };
    struct Case {
        const char* what;
        LevelArray3D start;
        int layers;
        int side;
        const char* reason;
    } cases[] = {
        {"floating gem", with([](LevelArray3D& g) { g.Set(1, 1, 1, 3); }), 2, 2,
         "start grid has a floating gem at (1, 1, 1)"},
        {"value above 7", with([](LevelArray3D& g) { g.Set(0, 1, 0, 8); }), 2, 2,
         "start grid value 8 at (1, 0, 0) is not a gem colour"},
        {"negative value", with([](LevelArray3D& g) { g.Set(0, 0, 1, -1); }), 2, 2,
         "start grid value -1 at (0, 1, 0)"},
        {"layers not the layer count", good, 3, 2, "start grid has 2 layers, not 3"},
        {"ragged row", with([](LevelArray3D& g) { g[0][1].push_back(0); }), 2, 2,
         "start grid row 0_1 has 3 values"},
        {"missing row", with([](LevelArray3D& g) { g[1].pop_back(); }), 2, 2,
         "start grid layer 1 has 1 rows"},
        {"side beyond the solver", good, 2, 17, "board side 17 is outside 0 to 16"},
        {"column beyond the solver", GridOfColumns(25, 2, {{0, 0, std::string(21, '3')}}), 25, 2,
         "start grid has a column of 21 gems; the solver takes at most 20"},
    };
    for (const Case& c : cases) {
        const SolveResult r = SolveLevel(c.start, good, c.layers, c.side);
        EXPECT_EQ(r.status, SolveStatus::Refused) << c.what;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.what << ": " << r.reason;
    }
    // The target grid is checked too.
    const SolveResult r = SolveLevel(good, with([](LevelArray3D& g) { g.Set(1, 0, 1, 2); }), 2, 2);
    EXPECT_EQ(r.status, SolveStatus::Refused);
    EXPECT_NE(r.reason.find("target grid has a floating gem at (0, 1, 1)"), std::string::npos) << r.reason;
}

}  // namespace
