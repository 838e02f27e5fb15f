#include "ZorbelGame/Progress/LevelProgress.h"

#include "CommonClasses/CorePlatform/ProcessHome.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/Ferrox/EventLocator.h"
#include "CommonClasses/Ferrox/Events.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "eng/store.h"
#include "eng/trace.h"
#include "puzzle/Par.h"

namespace {

// A store that takes no commit said so once, at its open; a change lost to it is not
// said again at every win.
bool StoreSaidItKeepsNothing() {
    return !eng::Store::Inst().CanSave();
}

}  // namespace

LevelResult BetterResult(const LevelResult& best, const LevelResult& result) {
    LevelResult better = best;
    if (result.moves > 0 && (better.moves == 0 || result.moves < better.moves)) better.moves = result.moves;
    if (result.stars > better.stars) better.stars = std::min(result.stars, kMaxStars);
    return better;
}

bool IsNewBest(const LevelResult& before, const LevelResult& result) {
    return before.moves > 0 && BetterResult(before, result) != before;
}

LevelProgress* LevelProgress::Inst() {
    return &ProcessHome::Current().Get<LevelProgress>();
}

LevelProgress::LevelProgress() {
    // First of all, so that no reward can arrive unheard.
    sk::Ads::shared()->addObserver(this);
    Reload();
}

LevelProgress::~LevelProgress() {
    sk::Ads::shared()->removeObserver(this);
}

template <class Get>
void LevelProgress::ReadValues(Get get, bool warn) {
    const int levelCount = LevelInfo::GetLevelCount();

    int index = get(kUnlockedLevelIndexKey);
    if (index < 0 || index > levelCount) {
        if (warn)
            MY_LOG_WARNING("Stored unlocked level index %d is outside 0..%d; using %d", index, levelCount,
                           index < 0 ? 0 : levelCount);
        index = index < 0 ? 0 : levelCount;
    }
    unlockedLevelIndex_ = index;
    unlockPoints_ = get(kUnlockPointsKey);  // any balance is a possible one
    totalScore_ = get(kTotalScoreKey);

    best_.assign(static_cast<size_t>(std::max(0, levelCount)), LevelResult{});
    hintUsed_.assign(best_.size(), false);
    for (int level = 0; level < levelCount; ++level) {
        LevelResult& best = best_[static_cast<size_t>(level)];
        best.moves = get(BestMovesKey(level));
        best.stars = get(BestStarsKey(level));
        hintUsed_[static_cast<size_t>(level)] = get(HintUsedKey(level)) != 0;
        if (best.moves < 0) {
            if (warn)
                MY_LOG_WARNING("Stored best moves %d of level %d is below 0; the level has no best yet",
                               best.moves, level + 1);
            best.moves = 0;
        }
        if (best.stars < 0 || best.stars > kMaxStars) {
            const int kept = best.stars < 0 ? 0 : kMaxStars;
            if (warn)
                MY_LOG_WARNING("Stored best stars %d of level %d is outside 0..%d; using %d", best.stars,
                               level + 1, kMaxStars, kept);
            best.stars = kept;
        }
    }
}

void LevelProgress::Reload() {
    eng::Store& store = eng::Store::Inst();
    ReadValues([&store](const std::string& key) { return store.GetInt(key, 0); }, true);
}

bool LevelProgress::Change(const std::function<bool(Writer& write)>& change) {
    eng::Store& store = eng::Store::Inst();
    if (!store.CanSave()) {
        // A file that takes no commit holds nothing newer than this object: a change
        // that writes nothing (a replay, a spend without the points) still succeeds,
        // and one that would write is refused with nothing changed.
        const int points = unlockPoints_, index = unlockedLevelIndex_, score = totalScore_;
        const std::vector<LevelResult> best = best_;
        const std::vector<bool> hints = hintUsed_;
        Writer ignore = [](const std::string&, int) {};
        const bool wouldWrite = change(ignore);
        unlockPoints_ = points;
        unlockedLevelIndex_ = index;
        totalScore_ = score;
        best_ = best;
        hintUsed_ = hints;
        return !wouldWrite;
    }
    const auto result = store.Transact([&](eng::Store::Transaction& transaction) {
        // Whatever another copy of the game committed since is read first; the change
        // is then made on top of it, never on what this copy read earlier.
        ReadValues([&transaction](const std::string& key) { return transaction.GetInt(key, 0); }, false);
        Writer write = [&transaction](const std::string& key, int value) { transaction.SetInt(key, value); };
        return change(write);
    });
    if (result == eng::Store::TransactResult::Failed) {
        // Memory may have taken in the file's values half way: back to what the store holds.
        Reload();
        return false;
    }
    return true;
}

// Indices start at 0 and the names in the keys at 1: index 0 gives "progress.best_moves.level1".
std::string LevelProgress::BestMovesKey(int levelIndex) {
    return "progress.best_moves.level" + std::to_string(levelIndex + 1);
}

std::string LevelProgress::BestStarsKey(int levelIndex) {
    return "progress.best_stars.level" + std::to_string(levelIndex + 1);
}

std::string LevelProgress::HintUsedKey(int levelIndex) {
    return "progress.hint_used.level" + std::to_string(levelIndex + 1);
}

bool LevelProgress::HintUsed(int levelIndex) const {
    return levelIndex >= 0 && levelIndex < static_cast<int>(hintUsed_.size()) &&
           hintUsed_[static_cast<size_t>(levelIndex)];
}

bool LevelProgress::MarkHintUsed(int levelIndex) {
    if (levelIndex < 0 || levelIndex >= static_cast<int>(hintUsed_.size())) return false;
    const bool kept = Change([&](Writer& write) {
        if (hintUsed_[static_cast<size_t>(levelIndex)]) return false;  // kept already
        hintUsed_[static_cast<size_t>(levelIndex)] = true;
        write(HintUsedKey(levelIndex), 1);
        return true;
    });
    if (!kept && !StoreSaidItKeepsNothing())
        MY_LOG_ERROR("The hint shown on level %d is not kept: the progress store did not take the change",
                     levelIndex + 1);
    return kept;
}

std::string LevelProgress::DailyBestMovesKey(const CalendarDate& date) {
    return "daily.best_moves." + DateText(date);
}

std::string LevelProgress::DailyBestStarsKey(const CalendarDate& date) {
    return "daily.best_stars." + DateText(date);
}

std::string LevelProgress::DailyHintUsedKey(const CalendarDate& date) {
    return "daily.hint_used." + DateText(date);
}

namespace {

// A day's best as stored, brought into range (with a warning when `warn`).
template <class Get>
LevelResult ReadDailyBest(const CalendarDate& date, Get get, bool warn) {
    LevelResult best{get(LevelProgress::DailyBestMovesKey(date)),
                     get(LevelProgress::DailyBestStarsKey(date))};
    if (best.moves < 0) {
        if (warn)
            MY_LOG_WARNING("Stored best moves %d of the daily level of %s is below 0; it has no best yet",
                           best.moves, DateText(date).c_str());
        best.moves = 0;
    }
    if (best.stars < 0 || best.stars > kMaxStars) {
        if (warn)
            MY_LOG_WARNING("Stored best stars %d of the daily level of %s is outside 0..%d; it has none yet",
                           best.stars, DateText(date).c_str(), kMaxStars);
        best.stars = 0;
    }
    return best;
}

}  // namespace

LevelProgress::LevelResult LevelProgress::GetDailyBest(const CalendarDate& date) const {
    if (!IsValidDate(date)) return {};
    eng::Store& store = eng::Store::Inst();
    return ReadDailyBest(
        date, [&store](const std::string& key) { return store.GetInt(key, 0); }, true);
}

bool LevelProgress::RecordDailyWin(const CalendarDate& date, LevelResult result) {
    if (!IsValidDate(date)) return false;
    eng::Store& store = eng::Store::Inst();
    LevelResult best;
    if (!store.CanSave()) {
        // Nothing can be kept: a win that would change nothing still succeeds.
        const LevelResult old = GetDailyBest(date);
        best = BetterResult(old, result);
        if (best != old) return false;
    } else {
        const auto outcome = store.Transact([&](eng::Store::Transaction& transaction) {
            // Another copy of the game may have kept a better one since.
            const LevelResult old = ReadDailyBest(
                date, [&transaction](const std::string& key) { return transaction.GetInt(key, 0); }, false);
            best = BetterResult(old, result);
            if (best.moves != old.moves) transaction.SetInt(DailyBestMovesKey(date), best.moves);
            if (best.stars != old.stars) transaction.SetInt(DailyBestStarsKey(date), best.stars);
            // This win was the one a hint capped: the next one starts clean.
            if (transaction.GetInt(DailyHintUsedKey(date), 0) != 0)
                transaction.SetInt(DailyHintUsedKey(date), 0);
            return true;
        });
        if (outcome == eng::Store::TransactResult::Failed) {
            if (!StoreSaidItKeepsNothing())
                MY_LOG_ERROR(
                    "The win of the daily level of %s is not kept: the progress store did not take the "
                    "change",
                    DateText(date).c_str());
            return false;
        }
    }
    eng::Trace::Emit("daily_best", {{"date", DateText(date)}, {"moves", best.moves}, {"stars", best.stars}});
    return true;
}

bool LevelProgress::DailyHintUsed(const CalendarDate& date) const {
    return IsValidDate(date) && eng::Store::Inst().GetInt(DailyHintUsedKey(date), 0) != 0;
}

bool LevelProgress::MarkDailyHintUsed(const CalendarDate& date) {
    if (!IsValidDate(date)) return false;
    eng::Store& store = eng::Store::Inst();
    if (!store.CanSave()) return DailyHintUsed(date);
    const auto outcome = store.Transact([&](eng::Store::Transaction& transaction) {
        if (transaction.GetInt(DailyHintUsedKey(date), 0) != 0) return false;  // kept already
        transaction.SetInt(DailyHintUsedKey(date), 1);
        return true;
    });
    if (outcome == eng::Store::TransactResult::Failed) {
        if (!StoreSaidItKeepsNothing())
            MY_LOG_ERROR(
                "The hint shown on the daily level of %s is not kept: the progress store did not take "
                "the change",
                DateText(date).c_str());
        return false;
    }
    return true;
}

LevelProgress::LevelResult LevelProgress::GetBestResult(int levelIndex) const {
    if (levelIndex < 0 || levelIndex >= static_cast<int>(best_.size())) return {};
    return best_[static_cast<size_t>(levelIndex)];
}

bool LevelProgress::IsLevelLocked(int levelIndex) const {
    // Needed once all levels are won: the unlocked index is then 20, and the comparison below
    // alone would call index 20 open although there is no such level.
    if (levelIndex >= LevelInfo::GetLevelCount()) return true;
    return levelIndex > unlockedLevelIndex_;
}

bool LevelProgress::WinOpensNext(int levelIndex) const {
    // Not a replay, and not past the last level.
    return levelIndex < LevelInfo::GetLevelCount() && levelIndex >= unlockedLevelIndex_;
}

bool LevelProgress::CompleteLevel(int levelIndex) {
    const int pointsBefore = unlockPoints_;
    bool opened = false;
    const bool kept = Change([&](Writer& write) {
        if (!WinOpensNext(levelIndex)) return false;
        // The highest open level + 1, not the won level + 1: the two agree in play, and
        // this way a stray index can never skip levels.
        ++unlockedLevelIndex_;
        write(kUnlockedLevelIndexKey, unlockedLevelIndex_);
        opened = true;
        return true;
    });
    if (!kept) {
        if (!StoreSaidItKeepsNothing())
            MY_LOG_ERROR("Level %d stays locked: the progress store did not take the change",
                         unlockedLevelIndex_ + 1);
        return false;
    }
    if (opened) TraceValues();
    if (unlockPoints_ != pointsBefore) EventLocator::Inst()->Notify<Event_UnlockPointsChanged>();
    return true;
}

bool LevelProgress::RecordWin(int levelIndex, LevelResult result) {
    const int pointsBefore = unlockPoints_;
    const bool kept = Change([&](Writer& write) {
        if (WinOpensNext(levelIndex)) {
            ++unlockedLevelIndex_;
            write(kUnlockedLevelIndexKey, unlockedLevelIndex_);
        }
        // The score follows the open levels and, like them, never goes down.
        totalScore_ = std::max(totalScore_, 100 * unlockedLevelIndex_);
        write(kTotalScoreKey, totalScore_);
        if (levelIndex >= 0 && levelIndex < static_cast<int>(best_.size())) {
            LevelResult& best = best_[static_cast<size_t>(levelIndex)];
            const LevelResult old = best;
            best = BetterResult(old, result);
            if (best.moves != old.moves) write(BestMovesKey(levelIndex), best.moves);
            if (best.stars != old.stars) write(BestStarsKey(levelIndex), best.stars);
            // This win was the one a hint capped: the next one starts clean.
            if (hintUsed_[static_cast<size_t>(levelIndex)]) {
                hintUsed_[static_cast<size_t>(levelIndex)] = false;
                write(HintUsedKey(levelIndex), 0);
            }
        }
        return true;
    });
    if (!kept) {
        if (!StoreSaidItKeepsNothing())
            MY_LOG_ERROR("The win of level %d is not kept: the progress store did not take the change",
                         levelIndex + 1);
        return false;
    }
    TraceValues();
    if (unlockPoints_ != pointsBefore) EventLocator::Inst()->Notify<Event_UnlockPointsChanged>();
    return true;
}

bool LevelProgress::SpendPointsForNextLevel() {
    const int pointsBefore = unlockPoints_;
    bool spent = false;
    // Both values in one commit: a process killed half way must neither lose the
    // points without the level nor open the level for free. The balance spent from is
    // the one the file holds, so that points another copy of the game spent or earned
    // meanwhile count.
    const bool kept = Change([&](Writer& write) {
        if (unlockedLevelIndex_ + 1 >= LevelInfo::GetLevelCount()) return false;  // the last level is open
        if (unlockPoints_ < PointsToUnlockLevel) return false;
        unlockPoints_ -= PointsToUnlockLevel;
        ++unlockedLevelIndex_;
        write(kUnlockPointsKey, unlockPoints_);
        write(kUnlockedLevelIndexKey, unlockedLevelIndex_);
        spent = true;
        return true;
    });
    if (!kept) {
        if (!StoreSaidItKeepsNothing())
            MY_LOG_ERROR(
                "Level %d stays locked and the points are kept: the progress store did not take the change",
                unlockedLevelIndex_ + 1);
        return false;
    }
    if (spent) TraceValues();
    if (spent || unlockPoints_ != pointsBefore) EventLocator::Inst()->Notify<Event_UnlockPointsChanged>();
    return spent;
}

bool LevelProgress::AddUnlockPoints(int amount) {
    const int pointsBefore = unlockPoints_;
    const bool kept = Change([&](Writer& write) {
        // The amount may come from outside (a reward); the sum saturates rather than
        // overflowing into a nonsense balance.
        int64_t sum = static_cast<int64_t>(unlockPoints_) + amount;
        sum = std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        unlockPoints_ = static_cast<int>(sum);
        write(kUnlockPointsKey, unlockPoints_);
        return true;
    });
    if (!kept) {
        if (!StoreSaidItKeepsNothing())
            MY_LOG_ERROR(
                "Unlock points stay at %d (%+d not kept): the progress store did not take the change",
                pointsBefore, amount);
        return false;
    }
    TraceValues();
    EventLocator::Inst()->Notify<Event_UnlockPointsChanged>();
    return true;
}

bool LevelProgress::SetTotalScore(int score) {
    const int before = totalScore_;
    const bool kept = Change([&](Writer& write) {
        totalScore_ = score;
        write(kTotalScoreKey, totalScore_);
        return true;
    });
    if (!kept) {
        if (!StoreSaidItKeepsNothing())
            MY_LOG_ERROR("Total score stays at %d (%d not kept): the progress store did not take the change",
                         before, score);
        return false;
    }
    TraceValues();
    return true;
}

void LevelProgress::SetRewardSound(QFunction<void()> play) {
    rewardSound_ = play;
}

void LevelProgress::OnVideoReward(unsigned amount) {
    rewardSound_();
    const unsigned most = static_cast<unsigned>(std::numeric_limits<int>::max());
    AddUnlockPoints(static_cast<int>(amount > most ? most : amount));
}

void LevelProgress::onVideoRewardReceived(sk::RewardedVideoNetworks /*network*/, unsigned int amount) {
    OnVideoReward(amount);
}

// To be called after the members are updated, since it reports them and not the store.
void LevelProgress::TraceValues() const {
    eng::Trace::Emit("progress", {{"unlock_points", unlockPoints_},
                                  {"unlocked_level_index", unlockedLevelIndex_},
                                  {"total_score", totalScore_}});
}
