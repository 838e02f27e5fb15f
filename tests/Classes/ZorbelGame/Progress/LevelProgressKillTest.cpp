// Kills a playing process at random moments and checks after each kill that the
// progress it left behind is one the game could have reached: the unlocked level
// never goes back, the balance never falls below what the spends took, and neither a
// spend nor a win (the level, its score, the level's best moves and its best stars) is
// ever half done: every value a win writes is checked. The player's moves follow from
// the progress alone (Next()), so the test knows after every report what the one
// operation that may have finished unreported could have done.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../../../support/kill_child.h"
#include "../../../support/level_pack.h"
#include "../../../support/log_capture.h"
#include "../../../support/temp_dir.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "eng/files.h"
#include "eng/store.h"

namespace {

constexpr int kLevels = 20;

struct State {
    int32_t points = 0, index = 0, score = 0;
    std::array<int32_t, kLevels> bestMoves{}, bestStars{};  // each level's best result
    bool operator==(const State&) const = default;
};

// The result the player wins each level with.
LevelResult WinOf(int level) {
    return {10 + level, 1 + level % 3};
}

enum class Op { Reward, Win, Spend };

// What the player does next, from the progress alone: a spend whenever one is
// possible, else a win of the highest open level (with its score, as the gameplay
// screen records it) or a reward of two points.
Op Next(const State& s) {
    if (s.index + 1 < LevelInfo::GetLevelCount() && s.points >= LevelProgress::PointsToUnlockLevel)
        return Op::Spend;
    if (s.index < LevelInfo::GetLevelCount() && s.index % 2 == 1) return Op::Win;
    return Op::Reward;
}

State After(State s, Op op) {
    switch (op) {
        case Op::Reward:
            s.points += 2;
            break;
        case Op::Win:
            s.bestMoves[static_cast<size_t>(s.index)] = WinOf(s.index).moves;
            s.bestStars[static_cast<size_t>(s.index)] = WinOf(s.index).stars;
            s.index += 1;
            s.score = s.index * 100;
            break;
        case Op::Spend:
            s.points -= LevelProgress::PointsToUnlockLevel;
            s.index += 1;
            break;
    }
    return s;
}

State Current() {
    LevelProgress& p = *LevelProgress::Inst();
    State s{p.GetUnlockPoints(), p.GetUnlockedLevelIndex(), p.GetTotalScore(), {}, {}};
    for (int level = 0; level < kLevels; ++level) {
        s.bestMoves[static_cast<size_t>(level)] = p.GetBestResult(level).moves;
        s.bestStars[static_cast<size_t>(level)] = p.GetBestResult(level).stars;
    }
    return s;
}

// The child: plays until it is killed, and after each operation has returned sends
// the progress it left.
[[noreturn]] void RunPlayer(const std::string& path, int reportFd) {
    if (!eng::Store::Inst().Open(path)) _exit(2);
    LevelProgress& progress = *LevelProgress::Inst();
    progress.Reload();
    for (;;) {
        State before = Current();
        bool ok = false;
        switch (Next(before)) {
            case Op::Reward:
                ok = progress.AddUnlockPoints(2);
                break;
            case Op::Win:
                ok = progress.RecordWin(before.index, WinOf(before.index));
                break;
            case Op::Spend:
                ok = progress.SpendPointsForNextLevel();
                break;
        }
        if (!ok) _exit(3);
        State after = Current();
        if (::write(reportFd, &after, sizeof after) != static_cast<ssize_t>(sizeof after)) _exit(4);
    }
}

// What a new run of the game reads from the file.
State ReadBack(const std::string& path) {
    State s{-1, -1, -1, {}, {}};
    if (!eng::Store::Inst().Open(path)) return s;
    LevelProgress::Inst()->Reload();
    s = Current();
    eng::Store::Inst().Close();  // a forked child must not inherit an open connection
    return s;
}

std::string Show(const State& s) {
    std::string bests;
    for (int level = 0; level < kLevels; ++level) {
        const size_t l = static_cast<size_t>(level);
        if (s.bestMoves[l] != 0 || s.bestStars[l] != 0)
            bests += " " + std::to_string(level + 1) + ":" + std::to_string(s.bestMoves[l]) + "/" +
                     std::to_string(s.bestStars[l]);
    }
    return "(points " + std::to_string(s.points) + ", index " + std::to_string(s.index) + ", score " +
           std::to_string(s.score) + ", bests" + bests + ")";
}

// For a win in flight: how many of the four values it writes (the level, the score, the
// level's best moves and best stars) the file holds as the win leaves them. 0 or 4 is
// a win not made or made whole; anything between is half a win.
int WinValuesWritten(const State& stored, const State& last) {
    const State won = After(last, Op::Win);
    const size_t level = static_cast<size_t>(last.index);
    return (stored.index == won.index) + (stored.score == won.score) +
           (stored.bestMoves[level] == won.bestMoves[level]) +
           (stored.bestStars[level] == won.bestStars[level]);
}

TEST(LevelProgressKillTest, NoKillLosesALevelOrPointsOrLeavesASpendOrAWinHalfDone) {
    testsupport::TempDir dir;
    eng::Files::Inst().SetWritablePath(dir.path());
    eng::Store::Inst().Close();
    testsupport::UseShippedLevelPack();
    testsupport::LogCapture log;

    const int rounds = 150;
    std::mt19937 random(20250311);
    std::uniform_int_distribution<int> delayMicros(0, 4000);

    int kills = 0, reported = 0, spendsReported = 0, spendInFlight = 0, winInFlight = 0,
        unreportedCommits = 0, campaigns = 1;
    int indexDown = 0, pointsShort = 0, halfSpends = 0, halfWins = 0, unexpected = 0, reportsOffModel = 0;
    std::vector<std::string> problems;

    std::string path = dir / "store-1.db";
    State last = ReadBack(path);  // a fresh store: all zero
    ASSERT_EQ(last, State{});
    ASSERT_EQ(LevelInfo::GetLevelCount(), kLevels);
    for (int round = 0; round < rounds; ++round) {
        // Most kills fall among the operations, however slow the disk; every fourth
        // may fall anywhere, while the child still opens the store.
        std::vector<State> reports;
        std::string why;
        ASSERT_TRUE(testsupport::KillChildAfter([&](int fd) { RunPlayer(path, fd); }, round % 4 != 0,
                                                delayMicros(random), reports, why))
            << "round " << round << ": " << why;
        ++kills;

        // Every report must be the model's step from the one before.
        for (const State& s : reports) {
            if (Next(last) == Op::Spend) ++spendsReported;
            if (s != After(last, Next(last))) {
                ++reportsOffModel;
                problems.push_back("round " + std::to_string(round) + ": reported " + Show(s) + " after " +
                                   Show(last));
            }
            last = s;
            ++reported;
        }

        // The file holds the last reported progress, or that of the one operation
        // that may have finished just before the kill, unreported.
        const Op inFlight = Next(last);
        const State next = After(last, inFlight);
        const State stored = ReadBack(path);
        if (inFlight == Op::Spend) ++spendInFlight;
        if (inFlight == Op::Win) ++winInFlight;
        if (stored == next) ++unreportedCommits;
        if (stored.index < last.index) ++indexDown;
        if (stored.points < next.points && stored.points < last.points) ++pointsShort;
        if (inFlight == Op::Spend && ((stored.points == next.points && stored.index == last.index) ||
                                      (stored.points == last.points && stored.index == next.index))) {
            ++halfSpends;
        }
        if (inFlight == Op::Win) {
            const int written = WinValuesWritten(stored, last);
            if (written > 0 && written < 4) {
                ++halfWins;
                problems.push_back("round " + std::to_string(round) + ": half a win, " + Show(stored) +
                                   " after " + Show(last));
            }
        }
        if (stored != last && stored != next) {
            ++unexpected;
            problems.push_back("round " + std::to_string(round) + ": stored " + Show(stored) +
                               ", last reported " + Show(last));
        }

        last = stored;
        if (last.index == LevelInfo::GetLevelCount()) {  // all levels open: a new player
            path = dir / ("store-" + std::to_string(++campaigns) + ".db");
            last = ReadBack(path);
        }
    }
    std::printf(
        "level progress kill test: %d kills, %d operations reported (%d spends), %d kills with a spend and "
        "%d "
        "with a win in flight, %d commits ahead of their report, %d players; violations: %d level index "
        "down, "
        "%d points short, %d half spends, %d half wins, %d unexpected states, %d reports off the model\n",
        kills, reported, spendsReported, spendInFlight, winInFlight, unreportedCommits, campaigns, indexDown,
        pointsShort, halfSpends, halfWins, unexpected, reportsOffModel);
    RecordProperty("kills", kills);
    RecordProperty("violations",
                   indexDown + pointsShort + halfSpends + halfWins + unexpected + reportsOffModel);
    std::string all;
    for (const auto& p : problems) all += p + "\n";
    EXPECT_EQ(indexDown, 0) << all;
    EXPECT_EQ(pointsShort, 0) << all;
    EXPECT_EQ(halfSpends, 0) << all;
    EXPECT_EQ(halfWins, 0) << all;
    EXPECT_EQ(unexpected, 0) << all;
    EXPECT_EQ(reportsOffModel, 0) << all;
    EXPECT_GT(spendInFlight, 0) << "some kills fall while a spend may be under way";
    EXPECT_GT(winInFlight, 0) << "some kills fall while a win may be under way";
    EXPECT_GT(campaigns, 1) << "the players reach the last level";
    EXPECT_TRUE(log.Lines().empty()) << "nothing after a kill may find damage:\n" << log.All();
}

}  // namespace
