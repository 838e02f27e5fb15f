// The daily level: the calendar it is keyed by, the same level for the same date and
// another the next day, its par the solver's, and the measures it keeps.
#include "puzzle/DailyLevel.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <set>

#include "puzzle/Par.h"

namespace {

TEST(Calendar, ValidDatesAndTheirText) {
    struct Case {
        CalendarDate date;
        bool valid;
    } cases[] = {
        {{2024, 2, 29}, true},  {{2023, 2, 29}, false},  {{2000, 2, 29}, true},  {{2100, 2, 29}, false},
        {{2025, 4, 31}, false}, {{2025, 12, 31}, true},  {{2025, 13, 1}, false}, {{2025, 0, 10}, false},
        {{2025, 1, 0}, false},  {{1969, 12, 31}, false}, {{9999, 12, 31}, true}, {{10000, 1, 1}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidDate(c.date), c.valid) << DateText(c.date);
    EXPECT_EQ(DateText({2025, 3, 7}), "2025-03-07");
}

TEST(Calendar, ParseTakesExactlyYearMonthDay) {
    EXPECT_EQ(ParseDate("2025-03-07"), (CalendarDate{2025, 3, 7}));
    EXPECT_EQ(ParseDate("2024-02-29"), (CalendarDate{2024, 2, 29}));
    for (const char* bad : {"2025-3-07", "2025-03-7", "20250307", "2025/03/07", " 2025-03-07", "2025-03-07 ",
                            "2025-02-30", "2025-13-01", "abcd-ef-gh", "", "2025-03-0x", "-025-03-07"})
        EXPECT_FALSE(ParseDate(bad).has_value()) << bad;
}

TEST(Calendar, NextDayCrossesMonthsYearsAndLeapDays) {
    struct Case {
        CalendarDate day, next;
    } cases[] = {
        {{2025, 3, 7}, {2025, 3, 8}},   {{2025, 4, 30}, {2025, 5, 1}}, {{2025, 12, 31}, {2026, 1, 1}},
        {{2024, 2, 28}, {2024, 2, 29}}, {{2024, 2, 29}, {2024, 3, 1}}, {{2025, 2, 28}, {2025, 3, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(NextDay(c.day), c.next) << DateText(c.day);
}

std::uint64_t Fingerprint(const DailyLevel& level) {
    return LevelFingerprint(level.start, level.target, level.maxLayerCount, level.side);
}

TEST(DailyLevel, TheSameDateGivesTheSameLevelAndTheNextDayAnother) {
    const CalendarDate day{2025, 3, 7};
    const auto first = MakeDailyLevel(day);
    const auto again = MakeDailyLevel(day);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(Fingerprint(*first), Fingerprint(*again));
    EXPECT_EQ(first->par, again->par);
    EXPECT_EQ(first->stars, again->stars);
    EXPECT_EQ(first->date, day);

    const auto next = MakeDailyLevel(NextDay(day));
    ASSERT_TRUE(next);
    EXPECT_NE(Fingerprint(*next), Fingerprint(*first));
}

TEST(DailyLevel, DaysOfLevelsKeepEveryMeasureWithTheSolversPar) {
    std::set<std::uint64_t> seen;
    CalendarDate day{2025, 12, 27};
    for (int n = 0; n < 4; ++n, day = NextDay(day)) {
        SCOPED_TRACE(DateText(day));
        const auto level = MakeDailyLevel(day);
        ASSERT_TRUE(level);
        EXPECT_TRUE(seen.insert(Fingerprint(*level)).second) << "the same level on two days";
        EXPECT_EQ(level->side, 6);
        EXPECT_FALSE(level->start.IsEqualTo(level->target));

        // Worked out again from the level alone, with the measures' own defaults.
        const SolveResult solved = SolveLevel(level->start, level->target, level->maxLayerCount, level->side);
        ASSERT_EQ(solved.status, SolveStatus::Solved);
        EXPECT_EQ(static_cast<int>(solved.moves.size()), level->par);
        DifficultyOptions options;
        options.optimalShare = false;
        options.trap = false;
        const Difficulty d =
            MeasureDifficulty(level->start, level->target, level->maxLayerCount, level->side, options);
        EXPECT_EQ(level->stars, d.stars);
        EXPECT_TRUE(level->keepsEveryMeasure);
        EXPECT_LE(d.luck, 0.01);
        EXPECT_GE(d.randomFinished, 0.95);
        EXPECT_GE(d.GreedyGap(), std::max(2, (d.par + 7) / 8));
        EXPECT_GE(d.planning, 0.2);
        EXPECT_LE(d.randomTwoStars, 0.5);

        // Twelve to twenty gems, in colours apart from each other on a board this small.
        std::array<int, 8> count{};
        int gems = 0;
        for (const auto& layer : level->target.layers)
            for (const auto& row : layer)
                for (int v : row)
                    if (v > 0) ++count[static_cast<size_t>(v)], ++gems;
        EXPECT_GE(gems, 12);
        EXPECT_LE(gems, 20);
        EXPECT_FALSE(count[1] > 0 && count[5] > 0);
        EXPECT_FALSE(count[3] > 0 && count[6] > 0);
    }
}

// The level of a day is part of what every copy of the game agrees on: a change to this
// fingerprint means that two versions, or two machines, give players different levels
// on the same day.
TEST(DailyLevel, TheLevelOfADayIsPinned) {
    const auto level = MakeDailyLevel({2025, 1, 1});
    ASSERT_TRUE(level);
    EXPECT_EQ(Fingerprint(*level), 0xc95c6ef919979500u) << std::hex << Fingerprint(*level);
    EXPECT_EQ(level->par, 17);
}

TEST(DailyLevel, ACancelStopsTheMaking) {
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(MakeDailyLevel({2025, 3, 7}, &cancel).has_value());
}

}  // namespace
