// The difficulty measures: on three small levels whose every figure is worked out by
// hand or exactly (one greedy play solves at par, one with a trap, one where random
// play wanders), and the searches behind the trap and the optimal share against an
// exhaustive search of every board of many small levels.
#include "puzzle/Difficulty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "grid_columns.h"

using testsupport::GridColumn;
using testsupport::GridOfColumns;

namespace {

struct Level {
    int layers;
    int side;
    LevelArray3D start;
    LevelArray3D target;
    ColumnBoard Board() const { return ColumnBoard(start, target, layers, side); }
};

Level MakeLevel(int layers, int side, const std::vector<GridColumn>& start,
                const std::vector<GridColumn>& target) {
    return {layers, side, GridOfColumns(layers, side, start), GridOfColumns(layers, side, target)};
}

Difficulty Measure(const Level& level) {
    return MeasureDifficulty(level.start, level.target, level.layers, level.side);
}

// Two gems to stack on one cell, each straight home: nobody can go wrong.
Level StraightHome() {
    return MakeLevel(2, 4, {{1, 1, "1"}, {2, 2, "2"}}, {{0, 0, "12"}});
}

// Two layers. The lone 2 on 2 2 could go home to 0 2 at once, but the 2 under the 1 on
// 2 0 needs that slot: 2 0 must hold 1 then 2, so its 1 is parked, its 2 goes to 0 2 and
// both come back from 2 2 (4 moves). Putting the lone 2 home first costs a fifth.
Level Trap() {
    return MakeLevel(2, 3, {{2, 0, "21"}, {2, 2, "2"}}, {{0, 2, "2"}, {2, 0, "12"}});
}

// Two layers, six gems on eight places. Three moves home finish it; but the 1 on 1 1 may
// also be parked on the 2 of 1 0 and the two free places keep random play going round.
Level Wanders() {
    return MakeLevel(2, 2, {{0, 0, "1"}, {0, 1, "11"}, {1, 0, "12"}, {1, 1, "1"}},
                     {{0, 0, "11"}, {0, 1, "11"}, {1, 1, "21"}});
}

// ---- Exact figures of the random players ------------------------------------------------

std::string StateKey(const ColumnBoard& board, const std::optional<ColumnStep>& last) {
    std::string key;
    for (std::uint64_t c : board.Columns()) key += std::to_string(c) + ",";
    if (last) key += std::to_string(last->from) + ">" + std::to_string(last->to);
    return key;
}

// The chance that `player`, choosing uniformly among its choices, finishes in exactly k
// moves, for k from 0 to `cap`: every board it may reach, carried forward move by move.
std::vector<double> FinishChances(const ColumnBoard& start, Player player, int cap) {
    struct State {
        ColumnBoard board;
        std::optional<ColumnStep> last;
        double chance;
    };
    std::vector<double> finish(static_cast<size_t>(cap) + 1, 0.0);
    std::map<std::string, State> now;
    now.emplace(StateKey(start, std::nullopt), State{start, std::nullopt, 1.0});
    for (int k = 0; k <= cap && !now.empty(); ++k) {
        std::map<std::string, State> next;
        for (auto& [key, s] : now) {
            if (s.board.IsSolved()) {
                finish[static_cast<size_t>(k)] += s.chance;
                continue;
            }
            const auto choices = player == Player::RandomSensible ? SensibleChoices(s.board, s.last)
                                                                  : GreedyChoices(s.board, s.last);
            for (const ColumnStep& m : choices) {
                ColumnBoard b = s.board;
                b.Make(m);
                auto [at, fresh] = next.try_emplace(StateKey(b, m), State{b, m, 0.0});
                at->second.chance += s.chance / static_cast<double>(choices.size());
            }
        }
        now = std::move(next);
    }
    return finish;
}

double Sum(const std::vector<double>& chances, int from, int to) {
    double sum = 0;
    for (int k = from; k <= to && k < static_cast<int>(chances.size()); ++k)
        sum += chances[static_cast<size_t>(k)];
    return sum;
}

// A share measured over `runs` games agrees with its exact chance: within four and a
// half standard deviations, so that a correct sampler fails about once in 150,000 runs.
void ExpectSampled(double share, double chance, int runs, const char* what) {
    const double deviation = std::sqrt(chance * (1 - chance) / runs);
    EXPECT_NEAR(share, chance, 4.5 * deviation + 1e-9) << what;
}

TEST(Difficulty, StraightHomeIsSolvedAtParByEveryone) {
    const Difficulty d = Measure(StraightHome());
    ASSERT_EQ(d.solution.status, SolveStatus::Solved);
    EXPECT_EQ(d.par, 2);
    EXPECT_EQ(d.greedy, 2);
    EXPECT_EQ(d.GreedyGap(), 0);
    EXPECT_EQ(d.luck, 1.0);
    EXPECT_EQ(d.medianGreedy, 2);
    EXPECT_EQ(d.planning, 0.0);
    EXPECT_EQ(d.optimalShare, 1.0);          // each position offers one sensible move, home
    EXPECT_EQ(d.stars, (StarLimits{2, 4}));  // two moves of room at least
    EXPECT_EQ(d.greedyStars, 3);
    EXPECT_EQ(d.randomFinished, 1.0);
    EXPECT_EQ(d.randomTwoStars, 1.0);
    EXPECT_EQ(d.trap, TrapVerdict::None);
}

TEST(Difficulty, ATrapCostsEveryGreedyPlayerAMove) {
    const Level level = Trap();
    const Difficulty d = Measure(level);
    ASSERT_EQ(d.solution.status, SolveStatus::Solved);
    EXPECT_EQ(d.par, 4);
    // The greedy player takes the lone 2 home, then must dig out both gems of 2 0.
    EXPECT_EQ(d.greedy, 5);
    EXPECT_EQ(d.GreedyGap(), 1);
    EXPECT_EQ(d.luck, 0.0);
    EXPECT_EQ(d.medianGreedy, 5);
    EXPECT_DOUBLE_EQ(d.planning, 0.25);
    EXPECT_EQ(d.stars, (StarLimits{4, 6}));
    EXPECT_EQ(d.greedyStars, 2);
    EXPECT_EQ(d.trap, TrapVerdict::Trap);
    // Along optimal play: the 1 to an empty cell (2 of 3 sensible moves keep to par:
    // parking it on the lone 2 too), the 2 home (1 of 5: not onto the parked 1, an empty
    // cell or the lone 2, and not the lone 2 home), then the 1 and the last 2 (1 of 1
    // each): 5 of 10.
    EXPECT_DOUBLE_EQ(d.optimalShare, 0.5);

    const std::vector<double> exact = FinishChances(level.Board(), Player::RandomSensible, MoveCap(4));
    ExpectSampled(d.randomFinished, Sum(exact, 0, MoveCap(4)), 201, "finished");
    ExpectSampled(d.randomTwoStars, Sum(exact, 0, 6), 201, "two stars");
}

TEST(Difficulty, RandomPlayWandersWhereGreedyPlayDoesNot) {
    const Level level = Wanders();
    const Difficulty d = Measure(level);
    ASSERT_EQ(d.solution.status, SolveStatus::Solved);
    EXPECT_EQ(d.par, 3);
    EXPECT_EQ(d.greedy, 3);
    EXPECT_EQ(d.luck, 1.0);
    EXPECT_EQ(d.planning, 0.0);
    EXPECT_EQ(d.trap, TrapVerdict::None);

    const int cap = MoveCap(3);
    const std::vector<double> exact = FinishChances(level.Board(), Player::RandomSensible, cap);
    const double finished = Sum(exact, 0, cap);
    EXPECT_LT(finished, 0.8) << "the level should make random play wander";
    ExpectSampled(d.randomFinished, finished, 201, "finished");
    ExpectSampled(d.randomTwoStars, Sum(exact, 0, d.stars.two), 201, "two stars");
    EXPECT_LT(d.randomFinished, 0.95);
}

TEST(Difficulty, TheGamesAreSeeded) {
    const Level level = Wanders();
    DifficultyOptions options;
    const Difficulty a = MeasureDifficulty(level.start, level.target, level.layers, level.side, options);
    const Difficulty b = MeasureDifficulty(level.start, level.target, level.layers, level.side, options);
    EXPECT_EQ(a.randomFinished, b.randomFinished);
    EXPECT_EQ(a.randomTwoStars, b.randomTwoStars);
    const ColumnBoard board = level.Board();
    EXPECT_EQ(PlayGames(board, Player::RandomSensible, 50, 60, 9),
              PlayGames(board, Player::RandomSensible, 50, 60, 9));
    EXPECT_NE(PlayGames(board, Player::RandomSensible, 50, 60, 9),
              PlayGames(board, Player::RandomSensible, 50, 60, 10));
}

TEST(Difficulty, MedianCountsUnfinishedGamesAsTheLongest) {
    using R = std::vector<std::optional<int>>;
    struct Case {
        R results;
        std::optional<int> median;
    } cases[] = {
        {{}, std::nullopt},
        {{7}, 7},
        {{9, 3, 5}, 5},
        {{9, 3, 5, 4}, 4},  // the lower of the two middle ones
        {{std::nullopt, 3, std::nullopt}, std::nullopt},
        {{std::nullopt, 3, 8}, 8},
        {{std::nullopt, 3, 8, std::nullopt}, 8},
    };
    for (const Case& c : cases) EXPECT_EQ(MedianResult(c.results), c.median) << c.results.size();
}

TEST(Difficulty, MoveCapIsTwentyTimesParAndNeverZero) {
    EXPECT_EQ(MoveCap(0), 20);
    EXPECT_EQ(MoveCap(1), 20);
    EXPECT_EQ(MoveCap(13), 260);
}

TEST(Difficulty, AnUnsolvableLevelIsNotMeasured) {
    const Level level = MakeLevel(1, 2, {{0, 0, "1"}, {0, 1, "2"}, {1, 0, "3"}, {1, 1, "4"}},
                                  {{0, 0, "2"}, {0, 1, "1"}, {1, 0, "3"}, {1, 1, "4"}});
    const Difficulty d = Measure(level);
    EXPECT_EQ(d.solution.status, SolveStatus::Unsolvable);
    EXPECT_EQ(d.trap, TrapVerdict::NotMeasured);
    EXPECT_FALSE(d.greedy.has_value());
}

// ---- Against every board of small levels ----------------------------------------------

// A board as plain columns, for a search of its own that shares nothing with the code
// under test but the columns' order.
using Columns = std::vector<std::vector<int>>;

struct Exhaustive {
    Columns goal;
    int layers;
    std::unordered_map<std::string, int> distance;  // every board reachable from the target

    static std::string Key(const Columns& columns) {
        std::string key;
        for (const auto& c : columns) {
            for (int v : c) key += static_cast<char>('0' + v);
            key += '|';
        }
        return key;
    }

    std::vector<std::pair<int, int>> Moves(const Columns& c) const {
        std::vector<std::pair<int, int>> moves;
        for (size_t a = 0; a < c.size(); ++a)
            for (size_t b = 0; b < c.size(); ++b)
                if (a != b && !c[a].empty() && static_cast<int>(c[b].size()) < layers)
                    moves.emplace_back(static_cast<int>(a), static_cast<int>(b));
        return moves;
    }

    static Columns After(Columns c, std::pair<int, int> m) {
        c[static_cast<size_t>(m.second)].push_back(c[static_cast<size_t>(m.first)].back());
        c[static_cast<size_t>(m.first)].pop_back();
        return c;
    }

    size_t Prefix(const Columns& c, size_t i) const {
        size_t k = 0;
        while (k < c[i].size() && k < goal[i].size() && c[i][k] == goal[i][k]) ++k;
        return k;
    }

    bool Home(const Columns& c, std::pair<int, int> m) const {
        const auto a = static_cast<size_t>(m.first);
        const auto b = static_cast<size_t>(m.second);
        return Prefix(c, a) < c[a].size() && Prefix(c, b) == c[b].size() && c[b].size() < goal[b].size() &&
               goal[b][c[b].size()] == c[a].back();
    }

    // Moves are reversible, so the distance to the target is a search from it.
    Exhaustive(Columns target, int layerCount) : goal(std::move(target)), layers(layerCount) {
        std::deque<Columns> queue{goal};
        distance[Key(goal)] = 0;
        while (!queue.empty()) {
            const Columns c = queue.front();
            queue.pop_front();
            const int d = distance[Key(c)];
            for (const auto& m : Moves(c)) {
                const Columns n = After(c, m);
                if (distance.try_emplace(Key(n), d + 1).second) queue.push_back(n);
            }
        }
    }

    int Distance(const Columns& c) const { return distance.at(Key(c)); }

    // A shortest solution from `c` that takes a move home whenever one is on offer.
    bool HomeFirst(const Columns& c, std::unordered_map<std::string, bool>& memo) const {
        const int d = Distance(c);
        if (d == 0) return true;
        if (const auto at = memo.find(Key(c)); at != memo.end()) return at->second;
        std::vector<std::pair<int, int>> allowed;
        for (const auto& m : Moves(c))
            if (Home(c, m)) allowed.push_back(m);
        if (allowed.empty()) allowed = Moves(c);
        bool found = false;
        for (const auto& m : allowed) {
            const Columns n = After(c, m);
            if (Distance(n) == d - 1 && HomeFirst(n, memo)) {
                found = true;
                break;
            }
        }
        memo[Key(c)] = found;
        return found;
    }
};

Columns ColumnsOf(const LevelArray3D& grid, int layers, int side) {
    Columns columns(static_cast<size_t>(side * side));
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
            for (int l = 0; l < layers; ++l)
                if (const int v = grid.Get(l, x, y); v != 0)
                    columns[static_cast<size_t>(x * side + y)].push_back(v);
    return columns;
}

// Random small levels: four cells of two or three layers, a few columns of a few colours,
// the start the same gems dealt at random over the cells, with few places left free
// (which makes traps).
std::vector<Level> SmallLevels(int count) {
    std::mt19937 random(31);
    std::vector<Level> levels;
    while (static_cast<int>(levels.size()) < count) {
        const int side = 2;
        const int layers = 2 + static_cast<int>(random() % 2);
        const int cells = side * side;
        LevelArray3D target, start;
        target.Init(layers, side);
        start.Init(layers, side);
        std::vector<int> gems;
        for (int c = 0; c < 3; ++c) {
            const int cell = static_cast<int>(random() % static_cast<unsigned>(cells));
            if (target.Get(0, cell / side, cell % side) != 0) continue;
            for (int l = 0; l < 1 + static_cast<int>(random() % static_cast<unsigned>(layers)); ++l) {
                const int colour = 1 + static_cast<int>(random() % 3);
                target.Set(l, cell / side, cell % side, colour);
                gems.push_back(colour);
            }
        }
        if (gems.size() < 3 || static_cast<int>(gems.size()) + 2 > cells * layers) continue;
        std::vector<int> height(static_cast<size_t>(cells), 0);
        for (int gem : gems) {
            int cell = 0;
            do cell = static_cast<int>(random() % static_cast<unsigned>(cells));
            while (height[static_cast<size_t>(cell)] >= layers);
            start.Set(height[static_cast<size_t>(cell)]++, cell / side, cell % side, gem);
        }
        if (start.IsEqualTo(target)) continue;
        levels.push_back({layers, side, start, target});
    }
    return levels;
}

TEST(Difficulty, TrapsAndOptimalShareAgreeWithAnExhaustiveSearch) {
    int traps = 0;
    int levels = 0;
    for (const Level& level : SmallLevels(800)) {
        const Exhaustive all(ColumnsOf(level.target, level.layers, level.side), level.layers);
        const Columns start = ColumnsOf(level.start, level.layers, level.side);
        if (all.distance.count(Exhaustive::Key(start)) == 0) continue;  // unreachable: not a level
        ++levels;
        const Difficulty d = Measure(level);
        ASSERT_EQ(d.solution.status, SolveStatus::Solved);
        ASSERT_EQ(d.par, all.Distance(start));
        std::unordered_map<std::string, bool> memo;
        const bool homeFirst = all.HomeFirst(start, memo);
        EXPECT_EQ(d.trap, homeFirst ? TrapVerdict::None : TrapVerdict::Trap) << level.target.layers.size();
        traps += homeFirst ? 0 : 1;

        // Optimal play as defined, with the exhaustive distances.
        ColumnBoard board = level.Board();
        std::optional<ColumnStep> last;
        int offered = 0, optimal = 0;
        for (int left = d.par - 1; left >= 0; --left) {
            auto keeps = [&](const ColumnStep& m) {
                ColumnBoard next = board;
                next.Make(m);
                return all.Distance(ColumnsOf(next.Grid(), level.layers, level.side)) == left;
            };
            std::optional<ColumnStep> step;
            for (const ColumnStep& m : SensibleChoices(board, last)) {
                ++offered;
                if (!keeps(m)) continue;
                ++optimal;
                if (!step) step = m;
            }
            for (const ColumnStep& m : LegalChoices(board))
                if (!step && keeps(m)) step = m;
            ASSERT_TRUE(step.has_value());
            board.Make(*step);
            last = step;
        }
        EXPECT_DOUBLE_EQ(d.optimalShare, offered > 0 ? static_cast<double>(optimal) / offered : 0.0);
    }
    // The levels must hold both kinds for the comparison to say anything.
    EXPECT_GE(levels, 700);
    EXPECT_GE(traps, 10);
    EXPECT_LE(traps, levels - 10);
}

}  // namespace
