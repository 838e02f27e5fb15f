// Level progress on a real store file: opening levels by winning and with points,
// the balance, the score, what survives a restart, a store that refuses commits, and
// damaged values read back.
#include "ZorbelGame/Progress/LevelProgress.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "../../../engine/raw_sqlite.h"
#include "../../../support/log_capture.h"
#include "../../../support/temp_dir.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "progress_fixture.h"

namespace {

using progresstest::ProgressTest;
using testsupport::Level;
using testsupport::LogCapture;

// Drives LevelProgress against a real store file and checks each change in three places: the
// values in memory, the trace lines and events the fixture records, and the values read back after
// a restart. A typical test seeds points, index and score, runs one operation, compares, then
// calls Restart and compares again. Failing commits are provoked by a second SQLite connection
// that holds the write lock, and damaged values by writing to the store directly. The accessor
// below fetches the shared instance on every call.
LevelProgress& Progress() {
    return *LevelProgress::Inst();
}

TEST_F(ProgressTest, FreshStoreOpensOnlyTheFirstLevel) {
    EXPECT_EQ(Progress().GetUnlockedLevelIndex(), 0);
    EXPECT_EQ(Progress().GetUnlockPoints(), 0);
    EXPECT_EQ(Progress().GetTotalScore(), 0);
    EXPECT_FALSE(Progress().IsLevelLocked(0));
    for (int level = 1; level < LevelInfo::GetLevelCount(); ++level) {
        EXPECT_TRUE(Progress().IsLevelLocked(level)) << level;
    }
    // Levels count from 0, so the level count itself is the first index past the end; it and
    // anything beyond read as locked.
    EXPECT_TRUE(Progress().IsLevelLocked(LevelInfo::GetLevelCount()));
    EXPECT_TRUE(Progress().IsLevelLocked(std::numeric_limits<int>::max()));
    // Reading wrote nothing.
    EXPECT_EQ(testsupport::RawDb(StorePath()).Text("SELECT count(*) FROM kv WHERE key LIKE 'progress.%'"),
              "0");
}

TEST_F(ProgressTest, WinningTheHighestOpenLevelOpensTheNextAndReplaysChangeNothing) {
    // The steps share one progress and build on each other: expectedIndex is the state after all
    // steps so far, so their order matters.
    struct Step {
        int won;
        int expectedIndex;
        bool changes;
    };
    const Step steps[] = {
        {0, 1, true},                                   // fresh install
        {0, 1, false},                                  // a replay
        {1, 2, true},   {0, 2, false}, {20, 2, false},  // past the last level
        {-1, 2, false}, {2, 3, true},
    };
    for (const Step& step : steps) {
        // Empties the trace and the event count, so that the checks below see this step alone.
        ClearRecords();
        // True means the call did not fail, not that a level opened: replays and indices outside
        // the levels return true as well and write no trace line.
        EXPECT_TRUE(Progress().CompleteLevel(step.won)) << step.won;
        EXPECT_EQ(Progress().GetUnlockedLevelIndex(), step.expectedIndex) << "after winning " << step.won;
        EXPECT_EQ(TraceOf("progress").size(), step.changes ? 1u : 0u) << "after winning " << step.won;
        EXPECT_EQ(events_, 0) << "winning does not touch the balance";
    }
    // Only the last step's line is left, since each step clears the records first. That step won
    // level 2, hence index 3 with no points and no score.
    ASSERT_EQ(trace_.size(), 1u);
    EXPECT_NE(trace_[0].find(ProgressFields(0, 3, 0)), std::string::npos) << trace_[0];

    Restart();
    EXPECT_EQ(Progress().GetUnlockedLevelIndex(), 3);
    EXPECT_FALSE(Progress().IsLevelLocked(3));
    EXPECT_TRUE(Progress().IsLevelLocked(4));
}

TEST_F(ProgressTest, WinningTheLastLevelGivesIndexTwenty) {
    // Index 19 is the last level, open but not yet won. Winning it moves the index to 20, one past
    // the levels, which stands for all of them being open.
    Seed(0, 19);
    EXPECT_TRUE(Progress().CompleteLevel(19));
    EXPECT_EQ(Progress().GetUnlockedLevelIndex(), 20);
    for (int level = 0; level < 20; ++level) EXPECT_FALSE(Progress().IsLevelLocked(level)) << level;
    EXPECT_TRUE(Progress().IsLevelLocked(20));

    // Winning it again is a replay; the index does not run past the levels.
    EXPECT_TRUE(Progress().CompleteLevel(19));
    EXPECT_EQ(Progress().GetUnlockedLevelIndex(), 20);
    Restart();
    EXPECT_EQ(Progress().GetUnlockedLevelIndex(), 20);
}

TEST_F(ProgressTest, SpendingPointsOpensTheNextLevelAtThreePoints) {
    struct Case {
        int points, index;
        bool opens;
        int pointsAfter, indexAfter;
    };
    // A spend needs at least 3 points and a further level to open. From index 18 it opens 19, but
    // at 19 it is refused even with 5 points: only winning the last level brings the index to 20.
    // A refusal leaves both values as they were, also for a negative balance.
    const Case cases[] = {
        {2, 0, false, 2, 0},   {3, 0, true, 0, 1},    {7, 0, true, 4, 1},    {3, 18, true, 0, 19},
        {5, 19, false, 5, 19}, {5, 20, false, 5, 20}, {-4, 5, false, -4, 5}, {100, 9, true, 97, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("balance " + std::to_string(c.points) + ", index " + std::to_string(c.index));
        // The score of 700 takes no part in a spend; it is seeded to show that the commit carries
        // it along unchanged.
        Seed(c.points, c.index, 700);
        EXPECT_EQ(Progress().SpendPointsForNextLevel(), c.opens);
        EXPECT_EQ(Progress().GetUnlockPoints(), c.pointsAfter);
        EXPECT_EQ(Progress().GetUnlockedLevelIndex(), c.indexAfter);
        EXPECT_EQ(Progress().GetTotalScore(), 700);
        // The exact count relies on the records starting empty in every case, although this loop
        // does not call ClearRecords itself.
        EXPECT_EQ(events_, c.opens ? 1 : 0);
        std::vector<std::string> lines = TraceOf("progress");
        ASSERT_EQ(lines.size(), c.opens ? 1u : 0u) << "one line for the whole spend";
        if (c.opens) {
            EXPECT_NE(lines[0].find(ProgressFields(c.pointsAfter, c.indexAfter, 700)), std::string::npos);
        }

        // Reads the result back from the file: both halves of the spend must have been stored, not
        // just held in memory.
        Restart();
        EXPECT_EQ(Progress().GetUnlockPoints(), c.pointsAfter);
        EXPECT_EQ(Progress().GetUnlockedLevelIndex(), c.indexAfter);
    }
}

TEST_F(ProgressTest, TheSpendEventSeesBothNewValues) {
    // A listener reading the progress during the notification must find the spend
    // complete, not half of it.
    struct Listener {
        // Neither value can result from the spend, so a callback that never came would show as -1.
        int points = -1, index = -1;
        void OnChanged() {
            points = LevelProgress::Inst()->GetUnlockPoints();
            index = LevelProgress::Inst()->GetUnlockedLevelIndex();
        }
    } listener;
    Seed(4, 2);
    // The locator is given a raw pointer to a local object, so the listener has to be unregistered
    // before this test returns.
    EventLocator::Inst()->RegisterCallback<Event_UnlockPointsChanged>(&listener, &Listener::OnChanged);
    EXPECT_TRUE(Progress().SpendPointsForNextLevel());
    EventLocator::Inst()->UnregisterAllCallbacks(&listener);
    // 4 points less the price of 3, and index 2 plus one.
    EXPECT_EQ(listener.points, 1);
    EXPECT_EQ(listener.index, 3);
}

TEST_F(ProgressTest, AddingPointsChangesTheBalanceWithoutBoundsAndRaisesTheEventOnce) {
    struct Step {
        int amount, balance;
    };
    const int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
    // Each balance starts from the one before: 5 - 7 = -2, then -2 + 4 = 2, and 2 plus the largest
    // int stops at the largest int. Adding the smallest int to that gives exactly -1, which does
    // not overflow; adding it once more does, and stops at the smallest.
    const Step steps[] = {
        {5, 5},      {0, 5},         {-7, -2},
        {4, 2},      {most, most},   {1, most},    // stops at the top instead of wrapping
        {least, -1}, {least, least}, {-1, least},  // and at the bottom
    };
    for (const Step& step : steps) {
        ClearRecords();
        EXPECT_TRUE(Progress().AddUnlockPoints(step.amount)) << step.amount;
        EXPECT_EQ(Progress().GetUnlockPoints(), step.balance) << "after adding " << step.amount;
        // The event and the trace line come even when the balance stays the same, as when adding 0
        // or adding 1 at the top.
        EXPECT_EQ(events_, 1) << "after adding " << step.amount;
        EXPECT_EQ(TraceOf("progress").size(), 1u) << "after adding " << step.amount;
    }
    Restart();
    EXPECT_EQ(Progress().GetUnlockPoints(), least);
}

TEST_F(ProgressTest, TheScoreIsStoredAsGiven) {
    // The score is neither limited nor compared with the old one: a lower, a zero and a negative
    // value each replace it.
    for (int score : {300, 0, 2000, -5}) {
        ClearRecords();
        EXPECT_TRUE(Progress().SetTotalScore(score));
        EXPECT_EQ(Progress().GetTotalScore(), score);
        ASSERT_EQ(TraceOf("progress").size(), 1u);
        EXPECT_NE(trace_[0].find(ProgressFields(0, 0, score)), std::string::npos) << trace_[0];
        EXPECT_EQ(events_, 0);
        Restart();
        EXPECT_EQ(Progress().GetTotalScore(), score);
    }
}

TEST_F(ProgressTest, AWinAsTheGameplayScreenReportsItKeepsLevelAndScoreInOneLine) {
    // The screen's win: the level as CompleteLevel opens it, and 100 x the unlocked
    // index that follows as the score, also for a replay.
    struct Case {
        int index, won;
        int indexAfter, scoreAfter;
    };
    const Case cases[] = {
        {0, 0, 1, 100},      // fresh install
        {4, 4, 5, 500},      // the highest open level
        {4, 1, 4, 400},      // a replay keeps the level and stores the score again
        {19, 19, 20, 2000},  // the last level
        {20, 19, 20, 2000},  // a replay of it
        {3, 20, 3, 300},     // past the last level: nothing opens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("index " + std::to_string(c.index) + ", won " + std::to_string(c.won));
        // The old score of 50 equals none of the expected ones, so every case, replays included,
        // shows that the score was written.
        Seed(2, c.index, 50);
        // The score follows from the index after the win, not from the level won: a replay of
        // level 1 at index 4 stores 100 x 4 = 400.
        EXPECT_TRUE(Progress().RecordWin(c.won));
        EXPECT_EQ(Progress().GetUnlockedLevelIndex(), c.indexAfter);
        EXPECT_EQ(Progress().GetTotalScore(), c.scoreAfter);
        std::vector<std::string> lines = TraceOf("progress");
        ASSERT_EQ(lines.size(), 1u) << "one line for the whole win";
        EXPECT_NE(lines[0].find(ProgressFields(2, c.indexAfter, c.scoreAfter)), std::string::npos)
            << lines[0];
        EXPECT_EQ(events_, 0) << "winning does not touch the balance";
        Restart();
        EXPECT_EQ(Progress().GetUnlockedLevelIndex(), c.indexAfter);
        EXPECT_EQ(Progress().GetTotalScore(), c.scoreAfter);
        EXPECT_EQ(Progress().GetUnlockPoints(), 2);
    }
    // The last case left index 3, so the list holds open and locked levels as well as indices
    // outside them. The settings object must agree on each.
    for (int level : {-1, 0, 4, 5, 6, 19, 20, 21}) {
        EXPECT_EQ(CurrentGameState::Inst()->IsLevelLocked(level), Progress().IsLevelLocked(level)) << level;
    }
}

TEST_F(ProgressTest, ALevelsBestResultIsKeptWithItsWinAcrossRestartsAndNeverLowered) {
    using Result = LevelProgress::LevelResult;
    // The third level is the highest open one. The first win below moves the index to 3 and the
    // score to 300; the later ones are replays, which is why every round expects the same trace
    // fields.
    Seed(0, 2, 200);
    // Wins of the third level in turn (moves, stars), and its best after each.
    struct Win {
        Result won, best;
    } wins[] = {
        {{20, 1}, {20, 1}}, {{25, 2}, {20, 2}},  // more stars, but not fewer moves
        {{15, 1}, {15, 2}},                      // fewer moves, but not more stars
        {{15, 3}, {15, 3}}, {{30, 1}, {15, 3}},  // worse in both: nothing is lowered
        {{0, 0}, {15, 3}},                       // a win that brings no result (par not known)
        {{12, 0}, {12, 3}},                      // fewer moves with the stars not judged
        {{40, 7}, {12, 3}},                      // never more than three stars
    };
    for (const Win& w : wins) {
        SCOPED_TRACE(std::to_string(w.won.moves) + " moves, " + std::to_string(w.won.stars) + " stars");
        ClearRecords();
        ASSERT_TRUE(Progress().RecordWin(2, w.won));
        EXPECT_EQ(Progress().GetBestResult(2), w.best);
        // The result goes with the win: still one line, its fields unchanged.
        ASSERT_EQ(TraceOf("progress").size(), 1u);
        EXPECT_NE(trace_[0].find(ProgressFields(0, 3, 300)), std::string::npos) << trace_[0];
        // The next win is compared with a best that has been through the file, not one that is
        // merely still in memory.
        Restart();
        EXPECT_EQ(Progress().GetBestResult(2), w.best);
    }
    // Under keys that name the value and the level.
    EXPECT_EQ(LevelProgress::BestMovesKey(2), "progress.best_moves.level3");
    EXPECT_EQ(LevelProgress::BestStarsKey(2), "progress.best_stars.level3");
    EXPECT_EQ(eng::Store::Inst().GetInt("progress.best_moves.level3", -1), 12);
    EXPECT_EQ(eng::Store::Inst().GetInt("progress.best_stars.level3", -1), 3);
    // Other levels have none.
    for (int level : {0, 1, 3, 19}) EXPECT_EQ(Progress().GetBestResult(level), Result{}) << level;
    // Neither does anything outside the levels, and nothing is stored for it.
    ASSERT_TRUE(Progress().RecordWin(20, {5, 3}));
    ASSERT_TRUE(Progress().RecordWin(-1, {5, 3}));
    EXPECT_EQ(Progress().GetBestResult(20), Result{});
    EXPECT_EQ(Progress().GetBestResult(-1), Result{});
    EXPECT_FALSE(eng::Store::Inst().Has("progress.best_moves.level21"));
    EXPECT_FALSE(eng::Store::Inst().Has("progress.best_moves.level0"));
}

TEST_F(ProgressTest, AStoreWithoutResultsHasNoneAndDamagedOnesAreBroughtIntoRange) {
    // A store from before results were kept: progress, but no result anywhere.
    Seed(4, 7, 700);
    for (int level = 0; level < LevelInfo::GetLevelCount(); ++level)
        EXPECT_EQ(Progress().GetBestResult(level), LevelProgress::LevelResult{}) << level;

    // Each value is limited on its own: moves below 0 become 0, and stars are brought into 0 to 3,
    // so 9 reads as 3 and -1 as 0. Each value corrected costs one warning, hence two for {-1, -1}.
    // Stars without moves are in range and pass silently.
    struct Case {
        int storedMoves, storedStars;
        LevelProgress::LevelResult read;
        int warnings;
    } cases[] = {
        {14, 2, {14, 2}, 0},  {-4, 2, {0, 2}, 1},  {14, 9, {14, 3}, 1},
        {14, -1, {14, 0}, 1}, {-1, -1, {0, 0}, 2}, {0, 3, {0, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.storedMoves) + " moves, " + std::to_string(c.storedStars) +
                     " stars stored");
        // Written past LevelProgress, straight into the store; the Restart below makes it read
        // them. Index 5 appears in the warnings as level 6.
        eng::Store::Inst().SetInt(LevelProgress::BestMovesKey(5), c.storedMoves);
        eng::Store::Inst().SetInt(LevelProgress::BestStarsKey(5), c.storedStars);
        ASSERT_TRUE(eng::Store::Inst().Flush());
        LogCapture log;
        // The capture is opened before this, so a warning is counted whether it comes during the
        // reload or with the first read.
        Restart();
        EXPECT_EQ(Progress().GetBestResult(5), c.read);
        EXPECT_EQ(log.Count(Level::Warning, "of level 6"), c.warnings) << log.All();
    }
    // Of the wrong kind: nothing stored.
    eng::Store::Inst().SetString(LevelProgress::BestStarsKey(5), "three");
    ASSERT_TRUE(eng::Store::Inst().Flush());
    LogCapture quiet;
    Restart();
    // Only the stars were replaced by text. The moves are still the 0 of the last case, so the win
    // below finds no earlier best and its {20, 2} is taken as it is.
    EXPECT_EQ(Progress().GetBestResult(5).stars, 0);
    // The next win replaces a damaged value with a proper one.
    ASSERT_TRUE(Progress().RecordWin(5, {20, 2}));
    Restart();
    EXPECT_EQ(Progress().GetBestResult(5), (LevelProgress::LevelResult{20, 2}));
}

TEST_F(ProgressTest, TheDailyLevelsBestIsKeptPerDateAndTouchesNothingElse) {
    using Result = LevelProgress::LevelResult;
    Seed(2, 4, 400);
    const CalendarDate day{2025, 3, 7};
    const CalendarDate next = NextDay(day);
    EXPECT_EQ(Progress().GetDailyBest(day), Result{});
    struct Win {
        Result won, best;
    } wins[] = {
        {{30, 1}, {30, 1}}, {{34, 2}, {30, 2}}, {{22, 3}, {22, 3}}, {{40, 1}, {22, 3}}, {{0, 0}, {22, 3}},
    };
    for (const Win& w : wins) {
        ClearRecords();
        ASSERT_TRUE(Progress().RecordDailyWin(day, w.won));
        EXPECT_EQ(Progress().GetDailyBest(day), w.best);
        ASSERT_EQ(TraceOf("daily_best").size(), 1u);
        // The line carries the best after the win, not the win itself: the second win, 34 moves
        // with 2 stars, is logged as 30 moves and 2 stars.
        EXPECT_NE(trace_[0].find("\"date\":\"2025-03-07\",\"moves\":" + std::to_string(w.best.moves) +
                                 ",\"stars\":" + std::to_string(w.best.stars)),
                  std::string::npos)
            << trace_[0];
        EXPECT_TRUE(TraceOf("progress").empty()) << "the sequence's progress is not the daily level's";
        Restart();
        EXPECT_EQ(Progress().GetDailyBest(day), w.best);
    }
    EXPECT_EQ(Progress().GetDailyBest(next), Result{}) << "each day has its own";
    ASSERT_TRUE(Progress().RecordDailyWin(next, {18, 2}));
    EXPECT_EQ(Progress().GetDailyBest(next), (Result{18, 2}));
    // The next day's win, with its 18 moves, must not lower this day's 22.
    EXPECT_EQ(Progress().GetDailyBest(day), (Result{22, 3}));
    EXPECT_EQ(LevelProgress::DailyBestMovesKey(day), "daily.best_moves.2025-03-07");
    EXPECT_EQ(LevelProgress::DailyBestStarsKey(day), "daily.best_stars.2025-03-07");
    EXPECT_EQ(eng::Store::Inst().GetInt("daily.best_moves.2025-03-07", -1), 22);
    // The sequence's values are as they were.
    EXPECT_EQ(Progress().GetUnlockPoints(), 2);
    EXPECT_EQ(Progress().GetUnlockedLevelIndex(), 4);
    EXPECT_EQ(Progress().GetTotalScore(), 400);
    // A date that is no date keeps nothing.
    EXPECT_FALSE(Progress().RecordDailyWin({2025, 2, 30}, {5, 3}));
    EXPECT_FALSE(eng::Store::Inst().Has("daily.best_moves.2025-02-30"));

    // Damaged values are none, with a warning.
    eng::Store::Inst().SetInt(LevelProgress::DailyBestMovesKey(day), -3);
    eng::Store::Inst().SetInt(LevelProgress::DailyBestStarsKey(day), 8);
    ASSERT_TRUE(eng::Store::Inst().Flush());
    LogCapture log;
    EXPECT_EQ(Progress().GetDailyBest(day), Result{});
    EXPECT_EQ(log.Count(Level::Warning, "daily level of 2025-03-07"), 2) << log.All();
}

TEST_F(ProgressTest, ADailyWinWhoseCommitFailsKeepsTheOldBest) {
    const CalendarDate day{2025, 3, 7};
    ASSERT_TRUE(Progress().RecordDailyWin(day, {30, 1}));
    testsupport::RawDb other(StorePath());
    // In SQLite, BEGIN IMMEDIATE takes the write lock at once, and a second connection cannot
    // commit until it is released.
    ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE")) << other.Error();
    {
        LogCapture log;
        // The win that set up the old best left its own daily_best line, which would make the
        // check for an empty trace fail.
        ClearRecords();
        EXPECT_FALSE(Progress().RecordDailyWin(day, {20, 3}));
        EXPECT_EQ(log.Count(Level::Error, "the progress store did not take the change"), 1) << log.All();
        EXPECT_TRUE(TraceOf("daily_best").empty());
    }
    // The lock has to go before the Restart, so that the store is reopened and read without the
    // other connection in its way.
    ASSERT_TRUE(other.Exec("ROLLBACK")) << other.Error();
    Restart();
    EXPECT_EQ(Progress().GetDailyBest(day), (LevelProgress::LevelResult{30, 1}));
}

TEST_F(ProgressTest, ARewardPlaysTheBuySoundThenAddsThePoints) {
    // The file only has to exist for the sound to be found through the asset path; the audio
    // requests are recorded here with that path.
    dir_.Write("assets/sound/win.ogg", "OggS");
    const std::string winPath = dir_ / "assets/sound/win.ogg";
    struct Case {
        unsigned amount;
        bool soundOn;
        int balanceAfter;
    };
    // The balance runs on through the cases: 5, 5 and 7. The last amount is larger than an int can
    // hold and would turn negative if simply converted; it must be limited so that the balance
    // ends at the largest int.
    const Case cases[] = {
        {5, true, 5}, {0, true, 5}, {2, false, 7}, {4000000000u, true, std::numeric_limits<int>::max()}};
    for (const Case& c : cases) {
        SCOPED_TRACE("reward " + std::to_string(c.amount));
        CurrentGameState::Inst()->SetIsSoundOn(c.soundOn);
        // Must come after the switch is set, since setting it sends a volume request that would be
        // counted with the reward's.
        ClearRecords();
        Progress().OnVideoReward(c.amount);
        EXPECT_EQ(Progress().GetUnlockPoints(), c.balanceAfter);
        // A reward of 0 still raises the event, and with the sound off the points arrive all the
        // same.
        EXPECT_EQ(events_, 1);
        if (c.soundOn) {
            ASSERT_EQ(audio_.Requests().size(), 1u);
            EXPECT_EQ(audio_.Requests()[0].kind, "effect");
            EXPECT_EQ(audio_.Requests()[0].path, winPath);
            // The sound is asked for before the balance changes.
            ASSERT_EQ(trace_.size(), 2u);
            EXPECT_NE(trace_[0].find("\"type\":\"effect\""), std::string::npos) << trace_[0];
            EXPECT_NE(trace_[1].find("\"type\":\"progress\""), std::string::npos) << trace_[1];
        } else {
            EXPECT_TRUE(audio_.Requests().empty());
        }
    }
    Restart();
    EXPECT_EQ(Progress().GetUnlockPoints(), std::numeric_limits<int>::max());
}

// Another connection holding the write lock makes every commit fail, as a full disk
// or a broken file would: each operation must then change nothing, say so once and
// report false.
TEST_F(ProgressTest, ACommitThatFailsChangesNothingInMemoryOrOnDisk) {
    // The operations are plain function pointers, so each case can be run twice: once against the
    // lock and once after it is gone.
    struct Case {
        const char* what;
        bool (*run)();
    };
    const Case cases[] = {
        {"spend", [] { return LevelProgress::Inst()->SpendPointsForNextLevel(); }},
        {"win", [] { return LevelProgress::Inst()->CompleteLevel(3); }},
        {"win with its score", [] { return LevelProgress::Inst()->RecordWin(3); }},
        {"win with its result",
         [] {
             return LevelProgress::Inst()->RecordWin(3, {12, 3});
         }},
        {"points", [] { return LevelProgress::Inst()->AddUnlockPoints(2); }},
        {"score", [] { return LevelProgress::Inst()->SetTotalScore(900); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No result for the level yet (the case before may have left one).
        eng::Store::Inst().SetInt(LevelProgress::BestMovesKey(3), 0);
        eng::Store::Inst().SetInt(LevelProgress::BestStarsKey(3), 0);
        // Chosen so that every operation would change something: 5 points pay for a spend, level 3
        // is the highest open one and so opens the next, and a score of 300 differs from both 400
        // and 900.
        Seed(5, 3, 300);
        testsupport::RawDb other(StorePath());
        ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE")) << other.Error();
        {
            LogCapture log;
            // The operation has to report the failure by its result as well as in the log, and
            // with one line even when it writes several values.
            EXPECT_FALSE(c.run());
            EXPECT_EQ(log.Count(Level::Error, "the progress store did not take the change"), 1) << log.All();
        }
        // These checks come before the Restart and so look at the values in memory; the same ones
        // after it look at the file.
        EXPECT_EQ(Progress().GetUnlockPoints(), 5);
        EXPECT_EQ(Progress().GetUnlockedLevelIndex(), 3);
        EXPECT_EQ(Progress().GetTotalScore(), 300);
        EXPECT_EQ(Progress().GetBestResult(3), LevelProgress::LevelResult{});
        EXPECT_EQ(events_, 0);
        EXPECT_TRUE(TraceOf("progress").empty());
        ASSERT_TRUE(other.Exec("ROLLBACK")) << other.Error();

        Restart();
        EXPECT_EQ(Progress().GetUnlockPoints(), 5);
        EXPECT_EQ(Progress().GetUnlockedLevelIndex(), 3);
        EXPECT_EQ(Progress().GetTotalScore(), 300);
        EXPECT_EQ(Progress().GetBestResult(3), LevelProgress::LevelResult{});
        // With the lock gone the same operation goes through.
        EXPECT_TRUE(c.run());
    }
}

TEST_F(ProgressTest, ASpendWhoseCommitFailedCanBeRetried) {
    // Exactly the price of one level. Had the failed attempt taken even one point from memory, the
    // second could not be paid.
    Seed(3, 0);
    testsupport::RawDb other(StorePath());
    ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE")) << other.Error();
    {
        LogCapture quiet;
        EXPECT_FALSE(Progress().SpendPointsForNextLevel());
    }
    ASSERT_TRUE(other.Exec("ROLLBACK"));
    EXPECT_TRUE(Progress().SpendPointsForNextLevel());
    EXPECT_EQ(Progress().GetUnlockPoints(), 0);
    EXPECT_EQ(Progress().GetUnlockedLevelIndex(), 1);
    // Only the spend that went through raised the event; the refused one stayed silent.
    EXPECT_EQ(events_, 1);
    Restart();
    EXPECT_EQ(Progress().GetUnlockPoints(), 0);
    EXPECT_EQ(Progress().GetUnlockedLevelIndex(), 1);
}

// A hint is kept per level until that level's next win, through new runs of the game;
// the win clears it in its own commit; one the store refuses is said and not kept.
TEST_F(ProgressTest, AHintIsKeptUntilTheLevelsNextWin) {
    Seed(0, 3);
    EXPECT_FALSE(Progress().HintUsed(2));
    ASSERT_TRUE(Progress().MarkHintUsed(2));
    ASSERT_TRUE(Progress().MarkHintUsed(2));  // again: nothing more to keep
    EXPECT_TRUE(Progress().HintUsed(2));
    // Hints are kept by level index, so marking level 2 must not show on its neighbour.
    EXPECT_FALSE(Progress().HintUsed(1)) << "its own level's alone";
    Restart();
    EXPECT_TRUE(Progress().HintUsed(2));
    // Read without a default: the mark is an integer 1 under a key of its own for the level.
    EXPECT_EQ(eng::Store::Inst().GetInt(LevelProgress::HintUsedKey(2)), 1);
    ASSERT_TRUE(Progress().RecordWin(1, {4, 3}));
    EXPECT_TRUE(Progress().HintUsed(2)) << "another level's win leaves it";
    ASSERT_TRUE(Progress().RecordWin(2, {6, 1}));
    EXPECT_FALSE(Progress().HintUsed(2));
    Restart();
    EXPECT_FALSE(Progress().HintUsed(2));
    // 20 is the level count, the first index past the end. Nothing can be kept for it, so the call
    // returns false, as it does for -1.
    EXPECT_FALSE(Progress().MarkHintUsed(20)) << "no such level";
    EXPECT_FALSE(Progress().MarkHintUsed(-1));

    testsupport::RawDb other(StorePath());
    ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE")) << other.Error();
    {
        LogCapture refused;
        // Index 4 is level 5 in the message, which counts from 1.
        EXPECT_FALSE(Progress().MarkHintUsed(4));
        EXPECT_TRUE(refused.Has(testsupport::Level::Error, "The hint shown on level 5 is not kept"));
    }
    ASSERT_TRUE(other.Exec("ROLLBACK"));
    // Checked before and after the restart: a mark that was refused may stay neither in memory nor
    // in the file.
    EXPECT_FALSE(Progress().HintUsed(4));
    Restart();
    EXPECT_FALSE(Progress().HintUsed(4));
}

// The daily level's hint follows the same rule, per date: kept until that day's next
// win, through a restart of the game, and the win clears it in its own commit.
TEST_F(ProgressTest, ADailyHintIsKeptUntilThatDaysNextWin) {
    const CalendarDate day{2025, 3, 7};
    const CalendarDate next = NextDay(day);
    EXPECT_FALSE(Progress().DailyHintUsed(day));
    ASSERT_TRUE(Progress().MarkDailyHintUsed(day));
    ASSERT_TRUE(Progress().MarkDailyHintUsed(day));  // again: nothing more to keep
    EXPECT_TRUE(Progress().DailyHintUsed(day));
    EXPECT_FALSE(Progress().DailyHintUsed(next)) << "its own day's alone";
    // The daily level has no index, so its mark must not land on level 0, the first of the
    // sequence.
    EXPECT_FALSE(Progress().HintUsed(0)) << "and not the sequence's";
    Restart();
    EXPECT_TRUE(Progress().DailyHintUsed(day));
    EXPECT_EQ(eng::Store::Inst().GetInt("daily.hint_used.2025-03-07"), 1);
    ASSERT_TRUE(Progress().RecordDailyWin(next, {20, 3}));
    EXPECT_TRUE(Progress().DailyHintUsed(day)) << "another day's win leaves it";
    ASSERT_TRUE(Progress().RecordDailyWin(day, {30, 1}));
    EXPECT_FALSE(Progress().DailyHintUsed(day));
    Restart();
    EXPECT_FALSE(Progress().DailyHintUsed(day));
    EXPECT_FALSE(Progress().MarkDailyHintUsed({2025, 2, 30})) << "no such day";

    // A win whose commit fails clears nothing; a hint whose commit fails keeps nothing.
    ASSERT_TRUE(Progress().MarkDailyHintUsed(day));
    testsupport::RawDb other(StorePath());
    ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE")) << other.Error();
    {
        LogCapture refused;
        // Both calls run under the same lock: the win must leave this day's mark standing, and the
        // new mark must not appear for the next day, 2025-03-08.
        EXPECT_FALSE(Progress().RecordDailyWin(day, {25, 1}));
        EXPECT_FALSE(Progress().MarkDailyHintUsed(next));
        EXPECT_TRUE(
            refused.Has(testsupport::Level::Error, "The hint shown on the daily level of 2025-03-08"));
    }
    ASSERT_TRUE(other.Exec("ROLLBACK"));
    // After this the answers come from the reopened store: the old mark is still there and the
    // refused one is not.
    Restart();
    EXPECT_TRUE(Progress().DailyHintUsed(day));
    EXPECT_FALSE(Progress().DailyHintUsed(next));
}

TEST_F(ProgressTest, DamagedValuesAreReadBackInRangeWithAWarning) {
    const int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();
    struct Case {
        int storedIndex, index;
        int storedPoints;
        bool warns;
    };
    // The index is brought into 0 to 20, so -1 reads as 0 and 21 as 20, while 20 itself is valid
    // and gives no warning. Points have no range: the smallest and the largest int come back as
    // stored.
    const Case cases[] = {
        {-1, 0, 0, true},    {least, 0, 0, true},  {21, 20, 0, true},   {most, 20, 4, true},
        {20, 20, -3, false}, {0, 0, least, false}, {7, 7, most, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored index " + std::to_string(c.storedIndex));
        // Opened before Seed so that a warning given while the seeded values are loaded is caught
        // too.
        LogCapture log;
        Seed(c.storedPoints, c.storedIndex, 100);
        EXPECT_EQ(Progress().GetUnlockedLevelIndex(), c.index);
        EXPECT_EQ(Progress().GetUnlockPoints(), c.storedPoints) << "any balance is kept as stored";
        EXPECT_EQ(Progress().GetTotalScore(), 100);
        // One warning for the damaged index, although the lines around it ask for values that
        // depend on it more than once.
        EXPECT_EQ(log.Count(Level::Warning, "Stored unlocked level index"), c.warns ? 1 : 0) << log.All();
        EXPECT_FALSE(Progress().IsLevelLocked(0)) << "the first level is always open";
    }
}

TEST_F(ProgressTest, APlayerBelowZeroCanPlayOn) {
    // The stored -6 counts as 0. So winning level 0 gives index 1, where counting on from -6 would
    // give -5, and the 3 points then pay for index 2.
    Seed(3, -6);
    EXPECT_TRUE(Progress().CompleteLevel(0));
    EXPECT_EQ(Progress().GetUnlockedLevelIndex(), 1);
    EXPECT_TRUE(Progress().SpendPointsForNextLevel());
    EXPECT_EQ(Progress().GetUnlockedLevelIndex(), 2);
    Restart();
    EXPECT_EQ(Progress().GetUnlockedLevelIndex(), 2);
}

TEST_F(ProgressTest, ValuesOfTheWrongKindReadAsNothingStored) {
    // Puts a string or a float under keys that are read as integers. None is converted, not even
    // the 2.5 points, which must not become 2.
    eng::Store::Inst().SetString(LevelProgress::kUnlockedLevelIndexKey, "nine");
    eng::Store::Inst().SetFloat(LevelProgress::kUnlockPointsKey, 2.5f);
    eng::Store::Inst().SetString(LevelProgress::kTotalScoreKey, "");
    ASSERT_TRUE(eng::Store::Inst().Flush());
    LogCapture log;
    Restart();
    EXPECT_EQ(Progress().GetUnlockedLevelIndex(), 0);
    EXPECT_EQ(Progress().GetUnlockPoints(), 0);
    EXPECT_EQ(Progress().GetTotalScore(), 0);
    // One error for each of the three keys.
    EXPECT_EQ(log.Count(Level::Error, "using the default"), 3) << log.All();
    // The next change writes a proper value over the odd one.
    EXPECT_TRUE(Progress().CompleteLevel(0));
    Restart();
    EXPECT_EQ(Progress().GetUnlockedLevelIndex(), 1);
}

TEST_F(ProgressTest, AStoreFileThatIsNotADatabaseStartsAFreshProgress) {
    // The store has to let go of the file before its content is replaced beneath it.
    eng::Store::Inst().Close();
    dir_.Write("store.db", std::string(4096, '\x5a'));
    LogCapture log;
    // Open still succeeds on such a file: the damage is reported in the log and the store goes on
    // without the old content.
    ASSERT_TRUE(eng::Store::Inst().Open(StorePath()));
    // LevelProgress holds its values in memory, so after a plain Open it has to be told to read
    // them again.
    LevelProgress::Inst()->Reload();
    EXPECT_EQ(Progress().GetUnlockedLevelIndex(), 0);
    EXPECT_EQ(Progress().GetUnlockPoints(), 0);
    EXPECT_TRUE(log.Has(Level::Error, "damaged")) << log.All();
    EXPECT_TRUE(Progress().CompleteLevel(0));
    // Proves that the store which took the damaged file's place is a working one on disk: the win
    // made in it is still there when it is opened again.
    Restart();
    EXPECT_EQ(Progress().GetUnlockedLevelIndex(), 1);
}

}  // namespace
