// DailyChallenge: the daily level as the game offers it. Today is the machine's local
// calendar day, or the day the program was told to take as today (--date). Today's level
// (MakeDailyLevel: the same on every machine that day) is made once, off the main thread,
// when a screen first asks for it, and kept while the process runs; a new day makes a new
// one. Its wins are kept per date by LevelProgress.
//
// Trace: "daily" when a level is made, with its date, par, two-star limit and the
// fingerprint of its grids (16 hex digits, as in the par table).
// Depends on DailyLevel, BackgroundSolver, ScreenParts (the main thread), LevelInfo,
// QFunction, ProcessHome and the engine's trace. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "CommonClasses/Ferrox/QFunction.h"
#include "CommonClasses/Ferrox/SharedPtr.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "puzzle/BackgroundSolver.h"
#include "puzzle/DailyLevel.h"

class DailyChallenge {
public:
    static DailyChallenge* Inst();

    // The day taken as today from now on; false for a date that is not valid.
    bool SetToday(const CalendarDate& date);
    CalendarDate Today() const;

    // Starts making today's level unless it is made or under way. `ready`, if any, runs
    // on the main thread when a making ends (never when the level is made already: the
    // caller sees Level()); it replaces the listener before it.
    void Prepare(QFunction<void()> ready);
    // The screen that listened is going: nothing is called any more.
    void ForgetListener();
    // Today's level once made, else null.
    const DailyLevel* Level() const;
    bool Making() const { return worker_ && worker_->Busy(); }
    // Today's level as a level record the gameplay screen plays ("daily-YYYY-MM-DD.lvl",
    // outside the sequence of levels); null until it is made.
    MemoryManagement::shared_ptr<LevelInfo> LevelRecord() const;

    // For tests that wait for the making.
    BackgroundSolver* Worker() const { return worker_.get(); }

private:
    friend class ProcessHome;  // makes the one instance
    DailyChallenge() = default;

    void Made(std::optional<DailyLevel> level);

    std::optional<CalendarDate> today_;  // as told; none: the machine's calendar
    std::optional<DailyLevel> level_;
    std::unique_ptr<BackgroundSolver> worker_;
    std::optional<CalendarDate> making_;  // the date whose level is under way
    QFunction<void()> ready_;
};
