// Two copies of the game on one data folder, each a process with its own store
// connection and its own LevelProgress, win levels, earn points and spend them. First
// they take turns, so that every operation of one runs on values the other has changed
// since it last looked; then they run at once, their commits contending for the file.
// Whatever the order, the file never loses what either committed: the open level and
// the score never go back, every level's best is the best of all wins of it, and the
// balance is every reward less every spend.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "../../../support/level_pack.h"
#include "../../../support/temp_dir.h"
#include "ZorbelGame/LuaLoader/LevelInfo.h"
#include "ZorbelGame/Progress/LevelProgress.h"
#include "eng/files.h"
#include "eng/log.h"
#include "eng/store.h"

namespace {

constexpr int kLevels = 20;
constexpr int kTurns = 24;    // operations of each copy while they take turns
constexpr int kFreeRun = 30;  // operations of each copy while they run at once

enum class Op : int32_t { Reward, Win, Spend };

// What a copy reports after each operation: what it did, whether the store took it,
// and the progress it holds afterwards.
struct Report {
    int32_t copy = 0, step = 0;
    Op op = Op::Reward;
    int32_t amount = 0;                       // points rewarded
    int32_t level = 0, moves = 0, stars = 0;  // the win
    int32_t done = 0;                         // the operation returned true (a spend: the points were spent)
    int32_t failures = 0;                     // lines of the store or the progress saying a change was lost
    int32_t points = 0, index = 0, score = 0;
    std::array<int32_t, kLevels> bestMoves{}, bestStars{};
};

struct Progress {
    int32_t points = 0, index = 0, score = 0;
    std::array<int32_t, kLevels> bestMoves{}, bestStars{};
};

Progress Held() {
    LevelProgress& p = *LevelProgress::Inst();
    Progress held{p.GetUnlockPoints(), p.GetUnlockedLevelIndex(), p.GetTotalScore(), {}, {}};
    for (int level = 0; level < kLevels; ++level) {
        held.bestMoves[static_cast<size_t>(level)] = p.GetBestResult(level).moves;
        held.bestStars[static_cast<size_t>(level)] = p.GetBestResult(level).stars;
    }
    return held;
}

// Copy 0 wins in few moves with few stars (a hint), copy 1 in more moves with three,
// so that each level's best moves and best stars come from different copies.
Report Play(int copy, int step) {
    Report report;
    report.copy = copy;
    report.step = step;
    report.op = static_cast<Op>(step % 3);
    LevelProgress& progress = *LevelProgress::Inst();
    switch (report.op) {
        case Op::Reward:
            report.amount = copy == 0 ? 2 : 1;
            report.done = progress.AddUnlockPoints(report.amount);
            break;
        case Op::Win:
            // The highest level this copy believes open: the other copy may have won it
            // or opened the next since.
            report.level = std::min(progress.GetUnlockedLevelIndex(), kLevels - 1);
            report.moves = copy == 0 ? 6 + step % 5 : 9 + step % 4;
            report.stars = copy == 0 ? 1 : 3 - step % 2;
            report.done = progress.RecordWin(report.level, {report.moves, report.stars});
            break;
        case Op::Spend:
            report.done = progress.SpendPointsForNextLevel();
            break;
    }
    const Progress held = Held();
    report.points = held.points;
    report.index = held.index;
    report.score = held.score;
    report.bestMoves = held.bestMoves;
    report.bestStars = held.bestStars;
    return report;
}

int g_failures = 0;

// One copy of the game: waits for its turn (a byte on `turns`) for the first kTurns
// operations, then for the word to run free; reports after each operation.
[[noreturn]] void RunCopy(int copy, const std::string& path, int turns, int reports) {
    eng::log::SetSink(
        [](eng::log::Channel channel, eng::log::Priority priority, const std::string&, const std::string&) {
            if (channel == eng::log::Channel::Device && priority == eng::log::Priority::Error) ++g_failures;
        });
    if (!eng::Store::Inst().Open(path)) _exit(2);
    LevelProgress::Inst()->Reload();
    for (int step = 0; step < kTurns + kFreeRun; ++step) {
        char go = 0;
        if (step <= kTurns && ::read(turns, &go, 1) != 1) _exit(3);
        Report report = Play(copy, step);
        report.failures = g_failures;
        if (::write(reports, &report, sizeof report) != static_cast<ssize_t>(sizeof report)) _exit(4);
    }
    eng::Store::Inst().Close();
    _exit(0);
}

struct Copy {
    pid_t pid = -1;
    int turns = -1;    // parent writes
    int reports = -1;  // parent reads
};

bool StartCopy(int copy, const std::string& path, Copy& started) {
    int turns[2], reports[2];
    if (::pipe(turns) != 0) return false;
    if (::pipe(reports) != 0) return false;
    pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::close(turns[1]);
        ::close(reports[0]);
        RunCopy(copy, path, turns[0], reports[1]);
    }
    ::close(turns[0]);
    ::close(reports[1]);
    started = {pid, turns[1], reports[0]};
    return true;
}

bool ReadReport(int fd, Report& report) {
    char* at = reinterpret_cast<char*>(&report);
    size_t left = sizeof report;
    while (left > 0) {
        ssize_t n = ::read(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

Progress ReadBack(const std::string& path) {
    Progress read{-1, -1, -1, {}, {}};
    if (!eng::Store::Inst().Open(path)) return read;
    LevelProgress::Inst()->Reload();
    read = Held();
    eng::Store::Inst().Close();
    return read;
}

std::string Show(const Report& r) {
    static const char* const kOps[] = {"reward", "win", "spend"};
    return "copy " + std::to_string(r.copy) + " step " + std::to_string(r.step) + " " +
           kOps[static_cast<int>(r.op)] +
           (r.op == Op::Win ? " of level " + std::to_string(r.level + 1) : "") +
           (r.done ? "" : " (not done)") + ": points " + std::to_string(r.points) + ", index " +
           std::to_string(r.index) + ", score " + std::to_string(r.score);
}

TEST(LevelProgressTwoCopiesTest, TwoCopiesOnOneFolderNeverLoseWhatEitherCommitted) {
    testsupport::TempDir dir;
    const std::string path = dir / "store.db";
    eng::Store::Inst().Close();  // a forked copy must not inherit an open connection
    // A copy that ends early fails the test; the write to it must not kill the test.
    std::signal(SIGPIPE, SIG_IGN);
    testsupport::UseShippedLevelPack();
    ASSERT_EQ(LevelInfo::GetLevelCount(), kLevels);

    Copy copies[2];
    for (int copy = 0; copy < 2; ++copy) ASSERT_TRUE(StartCopy(copy, path, copies[copy])) << copy;

    // Turns: each operation of a copy sees the other's last operation committed.
    std::vector<Report> inTurns;
    for (int step = 0; step < kTurns; ++step) {
        for (Copy& copy : copies) {
            Report report;
            if (::write(copy.turns, "g", 1) != 1 || !ReadReport(copy.reports, report)) {
                int status = 0;
                ::waitpid(copy.pid, &status, 0);
                FAIL() << "step " << step << ": the copy ended, exit status "
                       << (WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status));
            }
            inTurns.push_back(report);
        }
    }
    // Then both at once.
    for (Copy& copy : copies) ASSERT_EQ(::write(copy.turns, "g", 1), 1);
    std::vector<Report> all = inTurns;
    for (Copy& copy : copies) {
        Report report;
        while (ReadReport(copy.reports, report)) all.push_back(report);
        ::close(copy.turns);
        ::close(copy.reports);
        int status = 0;
        ASSERT_EQ(::waitpid(copy.pid, &status, 0), copy.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    ASSERT_EQ(all.size(), static_cast<size_t>(2 * (kTurns + kFreeRun)));

    const Progress stored = ReadBack(path);

    // While the copies take turns every report follows from the one before it,
    // whichever copy made it: nothing the other copy committed is lost or undone.
    int staleWins = 0;
    for (size_t i = 1; i < inTurns.size(); ++i) {
        const Report& before = inTurns[i - 1];
        const Report& now = inTurns[i];
        SCOPED_TRACE(Show(before) + " then " + Show(now));
        // A win of the level this copy believed the highest open, which the other
        // copy has moved past meanwhile.
        if (now.op == Op::Win && now.level < before.index) ++staleWins;
        EXPECT_GE(now.index, before.index);
        EXPECT_GE(now.score, before.score);
        int32_t points = before.points;
        if (now.op == Op::Reward && now.done) points += now.amount;
        if (now.op == Op::Spend && now.done) points -= LevelProgress::PointsToUnlockLevel;
        EXPECT_EQ(now.points, points);
        for (int level = 0; level < kLevels; ++level) {
            const size_t l = static_cast<size_t>(level);
            int32_t moves = before.bestMoves[l], stars = before.bestStars[l];
            if (now.op == Op::Win && now.done && now.level == level) {
                if (moves == 0 || now.moves < moves) moves = now.moves;
                stars = std::max(stars, now.stars);
            }
            EXPECT_EQ(now.bestMoves[l], moves) << "level " << level + 1;
            EXPECT_EQ(now.bestStars[l], stars) << "level " << level + 1;
        }
    }

    // The file at the end holds what both copies committed, in either order.
    int32_t points = 0;
    std::array<int32_t, kLevels> bestMoves{}, bestStars{};
    int spends = 0, opened = 0;
    for (const Report& r : all) {
        SCOPED_TRACE(Show(r));
        EXPECT_EQ(r.failures, 0) << "every change was taken";
        EXPECT_TRUE(r.done || r.op == Op::Spend);
        EXPECT_LE(r.index, stored.index);
        if (r.op == Op::Reward && r.done) points += r.amount;
        if (r.op == Op::Spend && r.done) {
            points -= LevelProgress::PointsToUnlockLevel;
            ++spends;
        }
        if (r.op == Op::Win && r.done) {
            const size_t l = static_cast<size_t>(r.level);
            if (bestMoves[l] == 0 || r.moves < bestMoves[l]) bestMoves[l] = r.moves;
            bestStars[l] = std::max(bestStars[l], r.stars);
        }
    }
    for (const Report& r : inTurns) opened = std::max(opened, r.index);
    EXPECT_EQ(stored.points, points);
    EXPECT_GE(stored.points, 0);
    EXPECT_EQ(stored.score, 100 * stored.index);
    EXPECT_LE(stored.index, kLevels);
    EXPECT_GE(stored.index, opened);
    EXPECT_EQ(stored.bestMoves, bestMoves);
    EXPECT_EQ(stored.bestStars, bestStars);
    EXPECT_GT(spends, 0) << "the copies spend points";
    EXPECT_GT(staleWins, 0) << "some wins were of a level the other copy had moved past";
}

}  // namespace
