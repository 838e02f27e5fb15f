/*
 * Turns a calendar date into a puzzle level, and checks, prints, parses and advances such dates.
 * MakeDailyLevel seeds a random target for each attempt, has GenerateStart find a start for it,
 * and returns the first level that passes KeepsEveryMeasure. Failing that, it returns the best
 * level seen, and if there was none, a random walk away from the last target. All randomness flows
 * from Seed, so changing the order or number of draws changes the level of every date.
 */
#include "puzzle/DailyLevel.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "puzzle/LevelGenerator.h"
#include "puzzle/Players.h"

namespace {

constexpr int kSide = 6;
// Colours that stay apart on a board this small: no pink beside orange, no blue beside
// cerulean.
constexpr int kColours[] = {1, 2, 3, 4, 7};
constexpr int kFewestGems = 12;
constexpr int kMostGems = 20;
// The generator's tries for one target, and the boards each search may keep: small
// levels need far fewer, and a budget in boards gives the same answer on every machine.
constexpr int kTriesPerTarget = 16;
constexpr std::uint64_t kSearchStates = 400'000;

bool LeapYear(int year) {
    // Centuries are leap years only when divisible by 400: 2000 is one, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

// The date's seed for attempt `attempt`: its number of the form YYYYMMDD, mixed so that
// neighbouring days share nothing.
std::uint32_t Seed(const CalendarDate& date, int attempt) {
    // The factor 16 leaves room for attempts 0 to 15 without running into the next day:
    // 2024-03-05, attempt 2, gives 20240305 * 16 + 2 = 323844882.
    std::uint64_t z = static_cast<std::uint64_t>(date.year * 10000 + date.month * 100 + date.day) * 16 +
                      static_cast<std::uint64_t>(attempt);
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return static_cast<std::uint32_t>(z ^ (z >> 31));
}

struct Target {
    int maxLayerCount = 0;
    LevelArray3D grid;
};

// A handful of columns on the inner cells of the board, of heights and colours at random.
Target RandomTarget(std::mt19937& random) {
    Target t;
    t.maxLayerCount = 3 + static_cast<int>(RandomBelow(random, 2));
    std::vector<int> cells;
    // The 16 inner cells, each packed as x * 6 + y: x 2, y 3 becomes 15, and 15 / 6 and 15 % 6
    // give them back below.
    for (int x = 1; x < kSide - 1; ++x)
        for (int y = 1; y < kSide - 1; ++y) cells.push_back(x * kSide + y);
    // A Fisher-Yates shuffle, so that the first `columns` entries are distinct cells and no column
    // is laid on another.
    for (size_t i = cells.size(); i > 1; --i)
        std::swap(cells[i - 1], cells[RandomBelow(random, static_cast<std::uint32_t>(i))]);
    const int columns = 5 + static_cast<int>(RandomBelow(random, 3));
    std::vector<int> heights(static_cast<size_t>(columns));
    int gems = 0;
    // All heights are drawn again until their sum lies within 12 to 20. This can always be met:
    // even five columns of at most three layers reach 15.
    do {
        gems = 0;
        for (int& h : heights) {
            h = 1 + static_cast<int>(RandomBelow(random, static_cast<std::uint32_t>(t.maxLayerCount)));
            gems += h;
        }
    } while (gems < kFewestGems || gems > kMostGems);
    t.grid.Init(t.maxLayerCount, kSide);
    for (int c = 0; c < columns; ++c) {
        const int cell = cells[static_cast<size_t>(c)];
        // Filled from layer 0 upwards without gaps, each gem with a colour of its own draw.
        for (int l = 0; l < heights[static_cast<size_t>(c)]; ++l)
            t.grid.Set(l, cell / kSide, cell % kSide,
                       kColours[RandomBelow(random, static_cast<std::uint32_t>(std::size(kColours)))]);
    }
    return t;
}

bool KeepsEveryMeasure(const Difficulty& d) {
    // Without a finished greedy game there is no gap to measure, and a par of 0 means start and
    // target are already equal.
    if (!d.greedy || d.par <= 0) return false;
    // Adding 7 before dividing rounds par / 8 up: par 16 gives 2, par 17 gives 3. Below that the
    // floor of 2 holds.
    const int leastGap = std::max(2, (d.par + 7) / 8);
    // An unmeasured planning is NaN, which fails this comparison, so such a level does not pass.
    return d.GreedyGap() >= leastGap && d.planning >= 0.2 && d.randomTwoStars <= 0.5;
}

bool Cancelled(const std::atomic<bool>* cancel) {
    return cancel && cancel->load();
}

}  // namespace

bool IsValidDate(const CalendarDate& date) {
    // The month is checked before the day because DaysInMonth uses it as an index into its table.
    return date.year >= 1970 && date.year <= 9999 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= DaysInMonth(date.year, date.month);
}

std::string DateText(const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::optional<CalendarDate> ParseDate(const std::string& text) {
    // The length comes first, so that every fixed position read below exists.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int parts[3] = {0, 0, 0};
    const int begin[3] = {0, 5, 8};
    const int length[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int i = begin[p]; i < begin[p] + length[p]; ++i) {
            const char c = text[static_cast<size_t>(i)];
            if (c < '0' || c > '9') return std::nullopt;
            parts[p] = parts[p] * 10 + (c - '0');
        }
    }
    const CalendarDate date{parts[0], parts[1], parts[2]};
    if (!IsValidDate(date)) return std::nullopt;
    return date;
}

CalendarDate NextDay(const CalendarDate& date) {
    CalendarDate next = date;
    // The carry runs from day to month to year: 2024-02-28 becomes 02-29, while 2023-12-31 becomes
    // 2024-01-01.
    if (++next.day > DaysInMonth(next.year, next.month)) {
        next.day = 1;
        if (++next.month > 12) {
            next.month = 1;
            ++next.year;
        }
    }
    return next;
}

std::optional<DailyLevel> MakeDailyLevel(const CalendarDate& date, const std::atomic<bool>* cancel) {
    GeneratorOptions options;
    options.recipe.onTargetCells = true;
    options.tries = kTriesPerTarget;
    // The optimal share and the trap cost further searches, and KeepsEveryMeasure does not read
    // them.
    options.measures.optimalShare = false;
    options.measures.trap = false;
    options.measures.solve.maxStates = kSearchStates;
    options.measures.solve.cancel = cancel;

    std::optional<DailyLevel> best;
    Target last;
    for (int attempt = 0; attempt < kDailyAttempts; ++attempt) {
        if (Cancelled(cancel)) return std::nullopt;
        std::mt19937 random(Seed(date, attempt));
        last = RandomTarget(random);
        // The changed seed keeps the start's random stream apart from the one that laid out the
        // target.
        const GeneratedStart made =
            GenerateStart(last.grid, last.maxLayerCount, kSide, options, Seed(date, attempt) ^ 0x5eedu);
        if (!made.ok || made.measures.solution.status != SolveStatus::Solved) continue;
        DailyLevel level;
        level.date = date;
        level.maxLayerCount = last.maxLayerCount;
        level.side = kSide;
        level.start = made.start;
        level.target = last.grid;
        level.measures = made.measures;
        level.par = made.measures.par;
        level.stars = made.measures.stars;
        level.keepsEveryMeasure = KeepsEveryMeasure(made.measures);
        if (level.keepsEveryMeasure) return level;
        // The comparison is strict, so on equal planning the earlier attempt stays.
        if (!best || level.measures.planning > best->measures.planning) best = std::move(level);
    }
    // Asked before `best` is used: a cancel during the last attempt may have cut it short, and the
    // level would then depend on timing.
    if (Cancelled(cancel)) return std::nullopt;
    if (best) return best;

    // No try of any target kept the generator's rules: the last target, shuffled by
    // random moves, which can always be undone, so it is solvable.
    DailyLevel level;
    level.date = date;
    level.maxLayerCount = last.maxLayerCount;
    level.side = kSide;
    level.target = last.grid;
    // Attempt number 8, one past the loop's 0 to 7, gives the walk a seed no target has used.
    std::mt19937 random(Seed(date, kDailyAttempts));
    // A walk can end where it began, which would leave nothing to solve. The next round draws on
    // from the same generator, so it takes another walk.
    do {
        level.start = last.grid;
        RandomWalk(level.start, level.maxLayerCount, 40, random);
    } while (level.start.IsEqualTo(level.target));
    DifficultyOptions measures = options.measures;
    // The shuffled start gets the solver's default budget instead of the smaller one per try, as
    // no further attempt follows. The copied options still carry the cancel flag.
    measures.solve.maxStates = SolveOptions().maxStates;
    level.measures = MeasureDifficulty(level.start, level.target, level.maxLayerCount, level.side, measures);
    // Any status but Solved, a cancelled search included, leaves no par to set, so no level is
    // returned.
    if (level.measures.solution.status != SolveStatus::Solved) return std::nullopt;
    level.par = level.measures.par;
    level.stars = level.measures.stars;
    level.keepsEveryMeasure = KeepsEveryMeasure(level.measures);
    return level;
}
