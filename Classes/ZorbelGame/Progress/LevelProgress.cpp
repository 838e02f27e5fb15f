#include "ZorbelGame/Progress/LevelProgress.h"

#include "CommonClasses/CorePlatform/ProcessHome.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "CommonClasses/CorePlatform/DebugLog.h"
#include "CommonClasses/Ferrox/EventLocator.h"
#include "CommonClasses/Ferrox/Events.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "eng/store.h"
#include "eng/trace.h"
#include "puzzle/Par.h"

namespace {

// One value in its own durable commit.
bool CommitInt(const char* key, int value) {
    eng::Store::Batch batch(eng::Store::Inst());
    batch.SetInt(key, value);
    return batch.Commit();
}

}  // namespace

LevelResult BetterResult(const LevelResult& best, const LevelResult& result) {
    LevelResult better = best;
    if (result.moves > 0 && (better.moves == 0 || result.moves < better.moves)) better.moves = result.moves;
    if (result.stars > better.stars) better.stars = std::min(result.stars, kMaxStars);
    return better;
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

void LevelProgress::Reload() {
    eng::Store& store = eng::Store::Inst();
    const int levelCount = LevelInfo::GetLevelCount();

    int index = store.GetInt(kUnlockedLevelIndexKey, 0);
    if (index < 0 || index > levelCount) {
        MY_LOG_WARNING("Stored unlocked level index %d is outside 0..%d; using %d", index, levelCount,
                       index < 0 ? 0 : levelCount);
        index = index < 0 ? 0 : levelCount;
    }
    unlockedLevelIndex_ = index;
    unlockPoints_ = store.GetInt(kUnlockPointsKey, 0);  // any balance is a possible one
    totalScore_ = store.GetInt(kTotalScoreKey, 0);

    best_.assign(static_cast<size_t>(std::max(0, levelCount)), LevelResult{});
    for (int level = 0; level < levelCount; ++level) {
        LevelResult& best = best_[static_cast<size_t>(level)];
        best.moves = store.GetInt(BestMovesKey(level), 0);
        best.stars = store.GetInt(BestStarsKey(level), 0);
        if (best.moves < 0) {
            MY_LOG_WARNING("Stored best moves %d of level %d is below 0; the level has no best yet",
                           best.moves, level + 1);
            best.moves = 0;
        }
        if (best.stars < 0 || best.stars > kMaxStars) {
            const int kept = best.stars < 0 ? 0 : kMaxStars;
            MY_LOG_WARNING("Stored best stars %d of level %d is outside 0..%d; using %d", best.stars,
                           level + 1, kMaxStars, kept);
            best.stars = kept;
        }
    }
}

std::string LevelProgress::BestMovesKey(int levelIndex) {
    return "progress.best_moves.level" + std::to_string(levelIndex + 1);
}

std::string LevelProgress::BestStarsKey(int levelIndex) {
    return "progress.best_stars.level" + std::to_string(levelIndex + 1);
}

std::string LevelProgress::DailyBestMovesKey(const CalendarDate& date) {
    return "daily.best_moves." + DateText(date);
}

std::string LevelProgress::DailyBestStarsKey(const CalendarDate& date) {
    return "daily.best_stars." + DateText(date);
}

LevelProgress::LevelResult LevelProgress::GetDailyBest(const CalendarDate& date) const {
    if (!IsValidDate(date)) return {};
    eng::Store& store = eng::Store::Inst();
    LevelResult best{store.GetInt(DailyBestMovesKey(date), 0), store.GetInt(DailyBestStarsKey(date), 0)};
    if (best.moves < 0) {
        MY_LOG_WARNING("Stored best moves %d of the daily level of %s is below 0; it has no best yet",
                       best.moves, DateText(date).c_str());
        best.moves = 0;
    }
    if (best.stars < 0 || best.stars > kMaxStars) {
        MY_LOG_WARNING("Stored best stars %d of the daily level of %s is outside 0..%d; it has none yet",
                       best.stars, DateText(date).c_str(), kMaxStars);
        best.stars = 0;
    }
    return best;
}

bool LevelProgress::RecordDailyWin(const CalendarDate& date, LevelResult result) {
    if (!IsValidDate(date)) return false;
    const LevelResult old = GetDailyBest(date);
    const LevelResult best = BetterResult(old, result);
    eng::Store::Batch batch(eng::Store::Inst());
    if (best.moves != old.moves) batch.SetInt(DailyBestMovesKey(date), best.moves);
    if (best.stars != old.stars) batch.SetInt(DailyBestStarsKey(date), best.stars);
    if (best != old && !batch.Commit()) {
        MY_LOG_ERROR(
            "The win of the daily level of %s is not kept: the progress store did not take the change",
            DateText(date).c_str());
        return false;
    }
    eng::Trace::Emit("daily_best", {{"date", DateText(date)}, {"moves", best.moves}, {"stars", best.stars}});
    return true;
}

LevelProgress::LevelResult LevelProgress::GetBestResult(int levelIndex) const {
    if (levelIndex < 0 || levelIndex >= static_cast<int>(best_.size())) return {};
    return best_[static_cast<size_t>(levelIndex)];
}

bool LevelProgress::IsLevelLocked(int levelIndex) const {
    if (levelIndex >= LevelInfo::GetLevelCount()) return true;
    return levelIndex > unlockedLevelIndex_;
}

bool LevelProgress::WinOpensNext(int levelIndex) const {
    // Not a replay, and not past the last level.
    return levelIndex < LevelInfo::GetLevelCount() && levelIndex >= unlockedLevelIndex_;
}

bool LevelProgress::CompleteLevel(int levelIndex) {
    if (!WinOpensNext(levelIndex)) return true;

    // The highest open level + 1, not the won level + 1: the two agree in play, and
    // this way a stray index can never skip levels.
    const int opened = unlockedLevelIndex_ + 1;
    if (!CommitInt(kUnlockedLevelIndexKey, opened)) {
        MY_LOG_ERROR("Level %d stays locked: the progress store did not take the change", opened);
        return false;
    }
    unlockedLevelIndex_ = opened;
    TraceValues();
    return true;
}

bool LevelProgress::RecordWin(int levelIndex, LevelResult result) {
    const bool opens = WinOpensNext(levelIndex);
    const int index = opens ? unlockedLevelIndex_ + 1 : unlockedLevelIndex_;
    const int score = 100 * index;
    eng::Store::Batch batch(eng::Store::Inst());
    if (opens) batch.SetInt(kUnlockedLevelIndexKey, index);
    batch.SetInt(kTotalScoreKey, score);

    const bool known = levelIndex >= 0 && levelIndex < static_cast<int>(best_.size());
    const LevelResult old = GetBestResult(levelIndex);
    LevelResult best = old;
    if (known) {
        best = BetterResult(old, result);
        if (best.moves != old.moves) batch.SetInt(BestMovesKey(levelIndex), best.moves);
        if (best.stars != old.stars) batch.SetInt(BestStarsKey(levelIndex), best.stars);
    }
    if (!batch.Commit()) {
        MY_LOG_ERROR("The win of level %d is not kept: the progress store did not take the change",
                     levelIndex + 1);
        return false;
    }
    unlockedLevelIndex_ = index;
    totalScore_ = score;
    if (known) best_[static_cast<size_t>(levelIndex)] = best;
    TraceValues();
    return true;
}

bool LevelProgress::SpendPointsForNextLevel() {
    if (unlockedLevelIndex_ + 1 >= LevelInfo::GetLevelCount()) return false;  // the last level is open
    if (unlockPoints_ < PointsToUnlockLevel) return false;

    // Both values in one commit: a process killed half way must neither lose the
    // points without the level nor open the level for free.
    const int points = unlockPoints_ - PointsToUnlockLevel;
    const int opened = unlockedLevelIndex_ + 1;
    eng::Store::Batch batch(eng::Store::Inst());
    batch.SetInt(kUnlockPointsKey, points).SetInt(kUnlockedLevelIndexKey, opened);
    if (!batch.Commit()) {
        MY_LOG_ERROR(
            "Level %d stays locked and the points are kept: the progress store did not take the change",
            opened);
        return false;
    }
    unlockPoints_ = points;
    unlockedLevelIndex_ = opened;
    TraceValues();
    EventLocator::Inst()->Notify<Event_UnlockPointsChanged>();
    return true;
}

bool LevelProgress::AddUnlockPoints(int amount) {
    // The amount may come from outside (a reward); the sum saturates rather than
    // overflowing into a nonsense balance.
    int64_t sum = static_cast<int64_t>(unlockPoints_) + amount;
    if (sum > std::numeric_limits<int>::max()) sum = std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) sum = std::numeric_limits<int>::min();
    const int points = static_cast<int>(sum);

    if (!CommitInt(kUnlockPointsKey, points)) {
        MY_LOG_ERROR("Unlock points stay at %d (%+d not kept): the progress store did not take the change",
                     unlockPoints_, amount);
        return false;
    }
    unlockPoints_ = points;
    TraceValues();
    EventLocator::Inst()->Notify<Event_UnlockPointsChanged>();
    return true;
}

bool LevelProgress::SetTotalScore(int score) {
    if (!CommitInt(kTotalScoreKey, score)) {
        MY_LOG_ERROR("Total score stays at %d (%d not kept): the progress store did not take the change",
                     totalScore_, score);
        return false;
    }
    totalScore_ = score;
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

void LevelProgress::TraceValues() const {
    eng::Trace::Emit("progress", {{"unlock_points", unlockPoints_},
                                  {"unlocked_level_index", unlockedLevelIndex_},
                                  {"total_score", totalScore_}});
}
