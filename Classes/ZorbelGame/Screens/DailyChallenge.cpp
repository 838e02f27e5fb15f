/*
 * Keeps one daily level for the date that counts as today and has it built on a background worker.
 * Prepare records the listener and starts a job only when one is needed; the job fills a shared
 * result, and Made, on the main thread, stores it, traces it and then calls the listener. Level
 * compares the stored date with Today on each call, so a level kept past midnight is no longer
 * handed out.
 */
#include "ZorbelGame/Screens/DailyChallenge.h"

#include <ctime>
#include <utility>

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/CorePlatform/ProcessHome.h"
#include "ZorbelGame/Screens/ScreenParts.h"
#include "eng/trace.h"
#include "puzzle/Par.h"

DailyChallenge* DailyChallenge::Inst() {
    return &ProcessHome::Current().Get<DailyChallenge>();
}

// A date that is refused leaves the earlier choice in force.
bool DailyChallenge::SetToday(const CalendarDate& date) {
    if (!IsValidDate(date)) return false;
    today_ = date;
    return true;
}

// Read afresh on each call, so without a told date the answer can change between two calls.
// tm_year counts from 1900 and tm_mon from 0: 124 and 1 give February 2024.
CalendarDate DailyChallenge::Today() const {
    if (today_) return *today_;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return {1970, 1, 1};
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

const DailyLevel* DailyChallenge::Level() const {
    return level_ && level_->date == Today() ? &*level_ : nullptr;
}

void DailyChallenge::Prepare(QFunction<void()> ready) {
    ready_ = std::move(ready);
    const CalendarDate today = Today();
    if (Level() || (making_ && *making_ == today && Making())) return;
    if (!worker_) worker_ = std::make_unique<BackgroundSolver>(ScreenParts::SolverMainThread());
    making_ = today;
    // Owned by both lambdas, so the result lives until the second has taken it.
    auto made = std::make_shared<std::optional<DailyLevel>>();
    worker_->StartWork(
        [made, today](const std::atomic<bool>& cancel) { *made = MakeDailyLevel(today, &cancel); },
        [this, made] { Made(std::move(*made)); });
}

void DailyChallenge::ForgetListener() {
    ready_ = QFunction<void()>();
}

void DailyChallenge::Made(std::optional<DailyLevel> level) {
    making_.reset();
    if (!level) {
        MY_LOG_ERROR("The daily level could not be made");
    } else {
        level_ = std::move(level);
        eng::Trace::Emit("daily", {{"date", DateText(level_->date)},
                                   {"par", level_->par},
                                   {"two", level_->stars.two},
                                   {"fingerprint",
                                    FingerprintText(LevelFingerprint(level_->start, level_->target,
                                                                     level_->maxLayerCount, level_->side))}});
    }
    // The listener may start another screen: called last, and only once.
    QFunction<void()> ready = std::move(ready_);
    // Emptied before the call, so that a listener which calls Prepare again keeps the new listener
    // it sets.
    ready_ = QFunction<void()>();
    if (!ready.IsEmpty()) ready();
}

MemoryManagement::shared_ptr<LevelInfo> DailyChallenge::LevelRecord() const {
    const DailyLevel* daily = Level();
    if (!daily) return MemoryManagement::shared_ptr<LevelInfo>();
    MemoryManagement::shared_ptr<LevelInfo> level(new LevelInfo);
    level->maxLayerCount = daily->maxLayerCount;
    level->sideSize = daily->side;
    level->targetGrid = daily->target;
    level->startGrid = daily->start;
    level->fileName = "daily-" + DateText(daily->date) + ".lvl";
    level->levelIndex = -1;
    return level;
}
