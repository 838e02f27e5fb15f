// The player's progress through the levels: the highest open level, the balance of
// unlock points (earned by rewarded videos, spent to open the next level early) and
// the total score. Each value sits under its own key in the engine's store, and every
// change is committed to disk before the operation returns, so a killed process
// keeps whatever an operation had returned for. Opening a level with points is one
// commit of both values: it happens whole or not at all.
//
// Another copy of the game may play on the same data folder. Every change is therefore
// made on the values the file holds at that moment, read and written in one store
// transaction, and this object takes them in: the open level and a win's total score
// never go down, a best is never lowered, and unlock points are spent from (and added to) the
// balance the file holds, whatever either copy read at its start.
//
// Beside them, for each level won, the best the player has done there: the fewest
// moves of any win and the most stars of any win. A store written before these were
// kept simply has no result for any level yet. And for each level, whether a hint was
// shown since its last win: the next win earns one star at most, however the player
// left the level and came back in between (that win clears it). The daily level's best
// is kept the same way, per date, under keys of its own; a win of it changes nothing
// else.
//
// Values read back from a damaged or edited store are brought into range with a
// warning rather than trusted: a level index below 0 or above the level count would
// otherwise lock the player out or send a screen past the last level.
//
// Each change (a win with its score is one) writes one "progress" trace line with the
// three values; a balance
// change raises Event_UnlockPointsChanged once, after its commit.
// It observes the ads bridge for as long as it lives (from start-up to the end of the
// process in the game): a rewarded video's amount becomes unlock points (the bridge
// delivers on the main thread), after the reward sound that start-up hands it.
// Depends on eng::Store, eng::Trace, LevelInfo (the level count), Par (kMaxStars), EventLocator,
// QFunction, sk::Ads and the game's log. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Bridges/Ads.h"
#include "CommonClasses/Ferrox/QFunction.h"
#include "puzzle/DailyLevel.h"

// A level's best: the fewest moves of a win and the most stars of a win, possibly from
// two different wins. 0 for "none yet" in either.
struct LevelResult {
    int moves = 0;
    int stars = 0;
    bool operator==(const LevelResult&) const = default;
};

// `best` with the win `result` taken in: fewer moves or more stars (up to kMaxStars)
// replace the old; a worse result, or 0 of a kind, never does.
LevelResult BetterResult(const LevelResult& best, const LevelResult& result);
// Whether the win `result` beats an earlier best `before` (the panel's "NEW BEST!"):
// there was a win before, and this one takes fewer moves or earns more stars.
bool IsNewBest(const LevelResult& before, const LevelResult& result);

class LevelProgress : public sk::AdsObserver {
public:
    // The price in unlock points of opening the next level early.
    static constexpr int PointsToUnlockLevel = 3;

    // Store keys. They name the value only, never the number of levels, so that a
    // version with more levels reads these stores unchanged.
    static constexpr const char* kUnlockPointsKey = "progress.unlock_points";
    static constexpr const char* kUnlockedLevelIndexKey = "progress.unlocked_level_index";
    static constexpr const char* kTotalScoreKey = "progress.total_score";
    // Per level, its number (1 for the first) after the value's name:
    // "progress.best_moves.level1", "progress.best_stars.level1".
    static std::string BestMovesKey(int levelIndex);
    static std::string BestStarsKey(int levelIndex);
    // "progress.hint_used.level1": 1 from a hint until the level's next win.
    static std::string HintUsedKey(int levelIndex);
    // The daily level's best of a day, after the date: "daily.best_moves.2025-03-07",
    // "daily.best_stars.2025-03-07".
    static std::string DailyBestMovesKey(const CalendarDate& date);
    static std::string DailyBestStarsKey(const CalendarDate& date);
    // "daily.hint_used.2025-03-07": 1 from a hint on that day's level until its next win.
    static std::string DailyHintUsedKey(const CalendarDate& date);

    using LevelResult = ::LevelResult;

    // The single instance; the first call constructs it and reads the store.
    static LevelProgress* Inst();

    // True for an index at or beyond the level count, else when it lies above the
    // unlocked level index.
    bool IsLevelLocked(int levelIndex) const;

    // A won level: when it is the highest open one, the next one opens (the unlocked
    // level index becomes its old value + 1; after the last level that is the level
    // count). Replays and indices beyond the levels change nothing.
    // The boolean results of the operations below are false only when the store
    // refused the commit (or, for a spend, when there is nothing to spend); nothing
    // has changed then, and one line says so.
    bool CompleteLevel(int levelIndex);

    // A level won on the gameplay screen: CompleteLevel's change, the total score of
    // 100 x the unlocked level index that follows and the level's best result with
    // `result` taken in (fewer moves or more stars replace the old; a worse result
    // never does), in one commit, so that no kill can keep one without the others.
    // A result of 0 moves or 0 stars adds nothing of that kind. One "progress" line.
    bool RecordWin(int levelIndex, LevelResult result = {});
    // The best result of a level; none for an index outside the levels.
    LevelResult GetBestResult(int levelIndex) const;
    // A hint was shown on the level: kept (one commit) until its next win, which
    // RecordWin judges with it and which clears it. False when the store refused it;
    // the game then caps the win in this visit alone.
    bool MarkHintUsed(int levelIndex);
    bool HintUsed(int levelIndex) const;

    // A win of the daily level of `date`: the day's best with `result` taken in, in one
    // commit, and one "daily_best" trace line with the date and the best. False for a
    // date that is not valid, or when the commit failed; nothing has changed then.
    bool RecordDailyWin(const CalendarDate& date, LevelResult result);
    // The day's best, read from the store (a value out of range is none, with a warning).
    LevelResult GetDailyBest(const CalendarDate& date) const;
    // The hint's cap on the daily level, as on the others: a hint shown on the level of
    // `date` caps its next win at one star, however the player left and came back, and
    // that win (RecordDailyWin, in the same commit) clears it. Mark is false for a date
    // that is not valid or when the commit failed.
    bool DailyHintUsed(const CalendarDate& date) const;
    bool MarkDailyHintUsed(const CalendarDate& date);

    // Opens the next level for PointsToUnlockLevel points, in one commit. False when
    // the last level is already open, the balance is too small, or the commit failed;
    // nothing has changed then.
    bool SpendPointsForNextLevel();

    // Adds `amount` (may be negative) to the balance and raises
    // Event_UnlockPointsChanged. The balance has no bounds of its own but stops at
    // the limits of an int instead of overflowing.
    bool AddUnlockPoints(int amount);

    // Stores the score as given, lower or higher. (A win's score goes through
    // RecordWin, which never lowers it.)
    bool SetTotalScore(int score);

    int GetUnlockedLevelIndex() const { return unlockedLevelIndex_; }
    int GetUnlockPoints() const { return unlockPoints_; }
    int GetTotalScore() const { return totalScore_; }

    // A rewarded video has paid `amount`: the reward sound, then the points. The ads
    // bridge's observer callback forwards here.
    void OnVideoReward(unsigned amount);
    // What plays the reward sound (start-up hands the sound manager's buy sound); none
    // plays nothing.
    void SetRewardSound(QFunction<void()> play);

    // The ads bridge's reward notification; whichever network paid, the amount counts.
    void onVideoRewardReceived(sk::RewardedVideoNetworks network, unsigned int amount) override;

    // Reads every value from the store again. For tests that reopen the store; the
    // game only ever reads them once, at construction.
    void Reload();

private:
    friend class ProcessHome;  // makes the one instance
    LevelProgress();
    ~LevelProgress() override;

    using Writer = std::function<void(const std::string& key, int value)>;
    // Runs `change` on the values the file holds now (read into this object first) in
    // one store transaction; `change` updates this object's values, hands every value
    // it changes to the writer, and returns false to write nothing. False when the
    // store failed; this object then holds what the store held before.
    bool Change(const std::function<bool(Writer& write)>& change);
    // Reads every value through `get` (key to int, 0 when missing), bringing it into
    // range; `warn` logs what had to be brought in.
    template <class Get>
    void ReadValues(Get get, bool warn);
    void TraceValues() const;
    // A win of `levelIndex` opens the next level (CompleteLevel and RecordWin alike).
    bool WinOpensNext(int levelIndex) const;

    // In the order the game has always held them.
    int unlockPoints_ = 0;
    int unlockedLevelIndex_ = 0;
    int totalScore_ = 0;
    std::vector<LevelResult> best_;  // one per level
    std::vector<bool> hintUsed_;     // one per level
    QFunction<void()> rewardSound_;
};
