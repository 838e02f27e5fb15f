// The daily level: a level made from the date alone, so that it is the same on every
// machine on that day and another the next. Its target is laid out by a seed drawn from
// the date (side 6, three or four layers, a handful of columns in five colours that are
// easy to tell apart), and its start is the generator's (LevelGenerator.h) under the
// measures the game's own levels keep: luck at most 1 %, at least 95 % of random
// sensible games finished, a greedy gap of at least max(2, par / 8 rounded up), relative
// planning at least 0.2 and at most half the random sensible games on two stars. Its par
// is the solver's, and its star limits follow from its median greedy game.
//
// Every number comes from std::mt19937 and the solver's budget in boards, never from the
// clock or the machine, so the same date gives the same level everywhere.
// Depends on LevelGenerator, Difficulty and the level grid: no engine.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "ZorbelGame/LuaLoader/LevelArray3D.h"
#include "puzzle/Difficulty.h"

struct CalendarDate {
    int year = 2000;
    int month = 1;
    int day = 1;
    bool operator==(const CalendarDate&) const = default;
};

// A day of the Gregorian calendar from 1970 to 9999.
bool IsValidDate(const CalendarDate& date);
// "YYYY-MM-DD".
std::string DateText(const CalendarDate& date);
// The date of "YYYY-MM-DD" exactly (four, two and two digits), when it is a valid one.
std::optional<CalendarDate> ParseDate(const std::string& text);
CalendarDate NextDay(const CalendarDate& date);

struct DailyLevel {
    CalendarDate date;
    int maxLayerCount = 0;
    int side = 0;
    LevelArray3D start;
    LevelArray3D target;
    int par = 0;
    StarLimits stars;
    Difficulty measures;             // without the optimal share and the trap, which the game does not need
    bool keepsEveryMeasure = false;  // false: the best the attempts found broke one of them
};

// How many targets are tried before the best level found is taken as it is.
inline constexpr int kDailyAttempts = 8;

// The level of `date` (a valid one). Nothing only when `cancel` was set on the way.
std::optional<DailyLevel> MakeDailyLevel(const CalendarDate& date, const std::atomic<bool>* cancel = nullptr);
