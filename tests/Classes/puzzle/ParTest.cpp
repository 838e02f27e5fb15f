// Par and stars: the stars a win earns, the par table file the build writes and the
// game reads back (strictly: a table is used whole or not at all), and the fingerprint
// the table is keyed by.
#include "puzzle/Par.h"

#include <gtest/gtest.h>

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

// What the panel says each star needs comes from the rule itself: the most moves that
// still earn that many stars, and any win for one.
TEST(Stars, WhatEachStarNeedsIsTheLastMoveCountTheRuleStillRewards) {
    struct Case {
        int stars, par;
        std::optional<int> most;
    } cases[] = {
        {3, 3, 3},
        {2, 3, 5},
        {1, 3, std::nullopt},
        {3, 8, 8},
        {2, 8, 10},
        {2, 9, 12},
        {2, 40, 50},
        {3, 0, 0},
        {2, 0, 2},
        {0, 3, std::nullopt},
        {4, 3, std::nullopt},
        {3, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MostMovesForStars(c.stars, c.par), c.most) << c.stars << " stars, par " << c.par;
        if (!c.most) continue;
        // Checked against the rule: that many moves earn the stars, one more does not.
        EXPECT_GE(StarsForWin(*c.most, c.par, false), c.stars);
        EXPECT_LT(StarsForWin(*c.most + 1, c.par, false), c.stars);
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
