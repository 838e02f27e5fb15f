#include "CommonClasses/CorePlatform/StringHelper.h"

#include <gtest/gtest.h>

#include "CommonClasses/CorePlatform/MathHelper.h"

namespace {

TEST(StringHelper, FormatsLikePrintf) {
    EXPECT_EQ(StringHelper::format("level%d.lvl", 3), "level3.lvl");
    EXPECT_EQ(StringHelper::format("%s%d_%d", "L", 0, 12), "L0_12");
    EXPECT_EQ(StringHelper::format("%5.2f|%-3s|", 3.14159, "a"), " 3.14|a  |");
    // Nothing to write gives an empty string.
    EXPECT_EQ(StringHelper::format("%s", ""), "");
    // Longer than any fixed buffer a naive version might use.
    std::string longText(5000, 'z');
    EXPECT_EQ(StringHelper::format("<%s>", longText.c_str()), "<" + longText + ">");
}

TEST(StringHelper, ReplaceEveryOccurrenceLeftToRight) {
    struct Case {
        std::string subject, search, replacement, expected;
    } cases[] = {
        {"name.lvl", ".lvl", "", "name"},
        {"a.lvl.lvl", ".lvl", "", "a"},
        {"aXbXc", "X", "YY", "aYYbYYc"},
        {"aaa", "aa", "b", "ba"},   // left to right, no overlaps
        {"aa", "a", "aa", "aaaa"},  // inserted text is not searched again
        {"abc", "", "x", "abc"},    // an empty search changes nothing
        {"", "a", "b", ""},
        {"abc", "abcd", "x", "abc"},
    };
    for (auto c : cases) {
        std::string subject = c.subject;
        StringHelper::Replace(subject, c.search, c.replacement);
        EXPECT_EQ(subject, c.expected) << c.subject << " / " << c.search;
    }
}

TEST(MathHelper, ClampKeepsValuesInsideTheRange) {
    struct Case {
        int value, low, high, expected;
    } cases[] = {
        {5, 0, 10, 5},
        {-1, 0, 10, 0},
        {11, 0, 10, 10},
        {0, 0, 10, 0},
        {10, 0, 10, 10},
        {3, 3, 3, 3},
        {-2147483647 - 1, -5, 5, -5},
    };
    for (const auto& c : cases) EXPECT_EQ(Math::Clamp(c.value, c.low, c.high), c.expected) << c.value;
}

}  // namespace
