// Par and stars: the stars a win earns, the par table file the build writes and the
// game reads back (strictly: a table is used whole or not at all), and the fingerprint
// the table is keyed by.
#include "puzzle/Par.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "grid_columns.h"

namespace {

using testsupport::GridOfColumns;

TEST(Stars, ThreeAtParTwoWithinAQuarterOverOneOtherwiseAndAHintCapsAtOne) {
    struct Case {
        int moves, par;
        bool hint;
        int stars;
    } cases[] = {
        {3, 3, false, 3},                       // at par
        {2, 3, false, 3},                       // below a par that was wrong would still be the best there is
        {5, 3, false, 2},                       // a quarter of 3 is 1, but two moves of room at least
        {6, 3, false, 1},   {10, 8, false, 2},  // a quarter of 8 is exactly 2
        {11, 8, false, 1},  {12, 9, false, 2},  // a quarter of 9 rounded up is 3
        {13, 9, false, 1},  {50, 40, false, 2},  // 40 / 4 = 10
        {51, 40, false, 1}, {31, 24, false, 1},  // 24 / 4 = 6: seven over is one star
        {30, 24, false, 2}, {3, 3, true, 1},     // a hint: one star at most, even at par
        {5, 3, true, 1},    {90, 3, true, 1},   {0, 0, false, 3}, {2, 0, false, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StarsForWin(c.moves, c.par, c.hint), c.stars)
            << c.moves << " moves, par " << c.par << (c.hint ? ", after a hint" : "");
    }
}

TEST(Stars, TwoForAWinNoWorseThanTheMedianGreedyGameWithTwoMovesOfRoomAtLeast) {
    struct Limits {
        int par;
        std::optional<int> medianGreedy;
        StarLimits limits;
    } limits[] = {
        {20, 26, {20, 26}},            // the median greedy game
        {20, 21, {20, 22}},            // never less than two moves over par
        {20, 20, {20, 22}},            // a median at par (a level greedy play solves)
        {0, 0, {0, 2}},                // a level that starts solved
        {40, std::nullopt, {40, 50}},  // not known: a quarter of par over it
        {3, std::nullopt, {3, 5}},     // not known: and two moves at least
    };
    for (const Limits& l : limits)
        EXPECT_EQ(StarLimitsFor(l.par, l.medianGreedy), l.limits)
            << l.par << " " << l.medianGreedy.value_or(-1);

    struct Win {
        int moves;
        bool hint;
        int stars;
    } wins[] = {{19, false, 3}, {20, false, 3}, {21, false, 2}, {26, false, 2}, {27, false, 1},
                {90, false, 1}, {20, true, 1},  {26, true, 1},  {27, true, 1}};
    for (const Win& w : wins)
        EXPECT_EQ(StarsForWin(w.moves, StarLimits{20, 26}, w.hint), w.stars) << w.moves << " " << w.hint;
}

// What the panel says each star needs comes from the rule itself: the most moves that
// still earn that many stars, and any win for one.
TEST(Stars, WhatEachStarNeedsIsTheLastMoveCountTheRuleStillRewards) {
    struct Case {
        int stars;
        StarLimits limits;
        std::optional<int> most;
    } cases[] = {
        {3, StarLimitsFor(3, std::nullopt), 3},
        {2, StarLimitsFor(3, std::nullopt), 5},
        {1, StarLimitsFor(3, std::nullopt), std::nullopt},
        {3, StarLimitsFor(8, std::nullopt), 8},
        {2, StarLimitsFor(8, std::nullopt), 10},
        {2, StarLimitsFor(9, std::nullopt), 12},
        {2, StarLimitsFor(40, std::nullopt), 50},
        {3, StarLimitsFor(0, std::nullopt), 0},
        {2, StarLimitsFor(0, std::nullopt), 2},
        {3, StarLimitsFor(20, 31), 20},  // the level's median greedy game sets the two-star limit
        {2, StarLimitsFor(20, 31), 31},
        {2, StarLimitsFor(20, 21), 22},  // and never less than two moves of room
        {0, StarLimitsFor(3, std::nullopt), std::nullopt},
        {4, StarLimitsFor(3, std::nullopt), std::nullopt},
        {3, StarLimits{-1, 1}, std::nullopt},
        {3, StarLimits{5, 4}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MostMovesForStars(c.stars, c.limits), c.most)
            << c.stars << " stars, limits " << c.limits.three << " " << c.limits.two;
        if (!c.most) continue;
        // Checked against the rule: that many moves earn the stars, one more does not.
        EXPECT_GE(StarsForWin(*c.most, c.limits, false), c.stars);
        EXPECT_LT(StarsForWin(*c.most + 1, c.limits, false), c.stars);
    }
}

constexpr const char* kTable =
    "# a comment\n"
    "level1.lvl 3 5b82aca112209523\n"
    "# another\n"
    "my_level-2.lvl 9999 0000000000000000\n"
    "x 0 ffffffffffffffff\n";

TEST(ParTable, ReadsEveryLineAndFindsALevelByItsFingerprint) {
    ParTable table;
    std::string error;
    ASSERT_TRUE(table.Parse(kTable, error)) << error;
    ASSERT_EQ(table.Entries().size(), 3u);
    EXPECT_EQ(table.Entries()[1], (ParEntry{"my_level-2.lvl", 9999, 0}));
    EXPECT_EQ(table.Find(0x5b82aca112209523ull), 3);
    EXPECT_EQ(table.Find(0xffffffffffffffffull), 0);
    EXPECT_EQ(table.Find(0x5b82aca112209524ull), std::nullopt);
    // No newline after the last line is the same file.
    ParTable again;
    ASSERT_TRUE(again.Parse(std::string(kTable, std::string(kTable).size() - 1), error)) << error;
    EXPECT_EQ(again.Entries(), table.Entries());
}

TEST(ParTable, KeepsTheTwoStarLimitBesideParAndStillReadsATableWithout) {
    ParTable table;
    std::string error;
    ASSERT_TRUE(
        table.Parse("level1.lvl 3 5b82aca112209523 5\n"
                    "old.lvl 7 0000000000000001\n"
                    "level20.lvl 40 00000000000000ff 51\n",
                    error))
        << error;
    ASSERT_EQ(table.Entries().size(), 3u);
    EXPECT_EQ(table.Entries()[0], (ParEntry{"level1.lvl", 3, 0x5b82aca112209523ull, 5}));
    EXPECT_EQ(table.Entries()[1], (ParEntry{"old.lvl", 7, 1, std::nullopt}));
    ASSERT_NE(table.FindEntry(0xff), nullptr);
    EXPECT_EQ(table.FindEntry(0xff)->twoStars, 51);
    EXPECT_EQ(table.Find(0xff), 40);
    EXPECT_EQ(table.FindEntry(2), nullptr);

    const std::vector<ParEntry> entries = {{"a.lvl", 3, 1, 5}, {"b.lvl", 4, 2, std::nullopt}};
    const std::string text = ParTable::Format(entries, error);
    EXPECT_EQ(text.substr(text.find('\n') + 1), "a.lvl 3 0000000000000001 5\nb.lvl 4 0000000000000002\n");
    ParTable again;
    ASSERT_TRUE(again.Parse(text, error)) << error;
    EXPECT_EQ(again.Entries(), entries);

    for (const char* bad :
         {"a 3 0000000000000001 4\n", "a 3 0000000000000001 05\n", "a 3 0000000000000001 100000\n",
          "a 3 0000000000000001 5x\n", "a 3 0000000000000001 -5\n", "a 3 0000000000000001 5 6\n",
          "a 3 0000000000000001 5 \n"}) {
        ParTable damaged;
        EXPECT_FALSE(damaged.Parse(bad, error)) << bad;
        EXPECT_NE(error.find("line 1: "), std::string::npos) << bad << " gave: " << error;
    }
    error.clear();
    EXPECT_TRUE(ParTable::Format({{"a.lvl", 3, 1, 4}}, error).empty())
        << "two stars must leave two moves of room";
    EXPECT_FALSE(error.empty());
}

TEST(ParTable, WhatFormatWritesParseReadsBack) {
    const std::vector<ParEntry> entries = {
        {"level1.lvl", 3, 0x0123456789abcdefull}, {"b", 0, 1}, {"c.lvl", 40, ~0ull}};
    std::string error;
    const std::string text = ParTable::Format(entries, error);
    ASSERT_FALSE(text.empty()) << error;
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "level1.lvl 3 0123456789abcdef\nb 0 0000000000000001\n"
              "c.lvl 40 ffffffffffffffff\n");
    ParTable table;
    ASSERT_TRUE(table.Parse(text, error)) << error;
    EXPECT_EQ(table.Entries(), entries);

    for (const ParEntry& bad : {ParEntry{"", 1, 1}, ParEntry{"a b", 1, 1}, ParEntry{"a", -1, 1},
                                ParEntry{"a", kMaxPar + 1, 1}, ParEntry{std::string(65, 'a'), 1, 1}}) {
        error.clear();
        EXPECT_TRUE(ParTable::Format({bad}, error).empty()) << bad.name << " " << bad.par;
        EXPECT_FALSE(error.empty());
    }
    // Two files of the same level: a table Parse would refuse whole is never written.
    error.clear();
    EXPECT_TRUE(ParTable::Format({{"a.lvl", 3, 7}, {"b.lvl", 3, 7}}, error).empty());
    EXPECT_EQ(error, "a.lvl and b.lvl are the same level");
}

TEST(ParTable, ADamagedFileIsRefusedWholeWithTheLineThatIsWrong) {
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {"level1.lvl 3\n", "line 1: want NAME PAR FINGERPRINT"},
        {"level1.lvl  3 5b82aca112209523\n", "line 1: want NAME PAR FINGERPRINT"},
        {"level1.lvl 3 5b82aca112209523 \n", "line 1: want NAME PAR FINGERPRINT"},
        {"level1.lvl 3 5b82aca112209523\r\n", "line 1: the fingerprint"},
        {"\n", "line 1: want NAME PAR FINGERPRINT"},
        {" level1.lvl 3 5b82aca112209523\n", "line 1: want NAME PAR FINGERPRINT"},
        {"#ok\nlevel/1.lvl 3 5b82aca112209523\n", "line 2: the name"},
        {"../x 3 5b82aca112209523\n", "line 1: the name"},
        {std::string(65, 'a') + " 3 5b82aca112209523\n", "line 1: the name"},
        {"a -3 5b82aca112209523\n", "line 1: par"},
        {"a +3 5b82aca112209523\n", "line 1: par"},
        {"a 03 5b82aca112209523\n", "line 1: par"},
        {"a 10000 5b82aca112209523\n", "line 1: par"},
        {"a 3.0 5b82aca112209523\n", "line 1: par"},
        {"a 99999999999999999999 5b82aca112209523\n", "line 1: par"},
        {"a 3 5B82ACA112209523\n", "line 1: the fingerprint"},
        {"a 3 5b82aca11220952\n", "line 1: the fingerprint"},
        {"a 3 5b82aca1122095231\n", "line 1: the fingerprint"},
        {"a 3 0x82aca112209523\n", "line 1: the fingerprint"},
        {"a 3 5b82aca112209523\nb 4 5b82aca112209523\n", "line 2: the fingerprint of a again"},
        {std::string("a 3 5b82aca1\0"
                     "12209523\n",
                     22),
         "line 1: the fingerprint"},
        {std::string(kMaxParFileBytes + 1, '#'), "larger than"},
    };
    for (const Case& c : cases) {
        ParTable table;
        std::string error;
        ASSERT_TRUE(table.Parse("kept 7 0000000000000007\n", error));
        EXPECT_FALSE(table.Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
        ASSERT_EQ(table.Entries().size(), 1u) << c.text;
        EXPECT_EQ(table.Find(7), 7) << "the table read before is kept";
    }
    std::string many;
    for (int i = 0; i <= kMaxParLines; ++i) many += "#\n";
    ParTable table;
    std::string error;
    EXPECT_FALSE(table.Parse(many, error));
    EXPECT_NE(error.find("more than"), std::string::npos) << error;
}

TEST(LevelFingerprint, EveryCellOfBothGridsAndTheSizesCount) {
    const int layers = 3, side = 4;
    const LevelArray3D start = GridOfColumns(layers, side, {{1, 1, "342"}, {2, 2, "1"}});
    const LevelArray3D target = GridOfColumns(layers, side, {{1, 1, "234"}, {3, 3, "1"}});
    const std::uint64_t base = LevelFingerprint(start, target, layers, side);
    EXPECT_EQ(base, LevelFingerprint(LevelArray3D(start), LevelArray3D(target), layers, side));

    // The grids swapped, one cell changed anywhere in either, or other sizes: another level.
    EXPECT_NE(base, LevelFingerprint(target, start, layers, side));
    EXPECT_NE(base, LevelFingerprint(start, target, layers + 1, side));
    EXPECT_NE(base, LevelFingerprint(start, target, layers, side + 1));
    for (int l = 0; l < layers; ++l)
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y) {
                for (bool inStart : {true, false}) {
                    LevelArray3D changed = inStart ? start : target;
                    changed.Set(l, x, y, changed.Get(l, x, y) == 5 ? 6 : 5);
                    const std::uint64_t other = inStart ? LevelFingerprint(changed, target, layers, side)
                                                        : LevelFingerprint(start, changed, layers, side);
                    EXPECT_NE(base, other)
                        << (inStart ? "start" : "target") << " " << l << "," << x << "," << y;
                }
            }
    // What lies beyond the level's sizes is not the level.
    LevelArray3D wider = start;
    wider.Init(layers + 1, side + 1);
    wider.Set(layers, side, side, 7);
    EXPECT_EQ(base, LevelFingerprint(wider, target, layers, side));
}

}  // namespace
