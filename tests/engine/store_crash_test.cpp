// Kills a writing process at random moments and checks after each kill that the store
// file is sound and holds every value whose Flush had returned. The writer commits
// two keys at a time, so a torn commit would show as well.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../support/kill_child.h"
#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "eng/store.h"
#include "raw_sqlite.h"

using eng::Store;

namespace {

// The child: counts up from `start`, and after each Flush has returned tells the
// parent which value it made durable. It runs until it is killed.
[[noreturn]] void RunWriter(const std::string& path, int32_t start, int reportFd) {
    Store store;
    if (!store.Open(path)) _exit(2);
    for (int32_t value = start;; ++value) {
        store.SetInt("counter", value);
        store.SetString("echo", std::to_string(value));
        if (!store.Flush()) _exit(3);
        if (::write(reportFd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) _exit(4);
    }
}

TEST(StoreCrashTest, EveryReturnedFlushSurvivesAKillAtARandomMoment) {
    testsupport::TempDir dir;
    const std::string path = dir / "store.db";
    testsupport::LogCapture log;

    const int rounds = 120;
    std::mt19937 random(20240917);
    std::uniform_int_distribution<int> delayMicros(0, 10000);

    int kills = 0, losses = 0, torn = 0, ahead = 0, unsound = 0, flushesReported = 0;
    int32_t durable = -1;  // the highest value a Flush has returned for
    for (int round = 0; round < rounds; ++round) {
        // Most kills fall after the writer's first flush, however slow the disk is;
        // every fourth may fall anywhere from its start, while it opens the file.
        std::vector<int32_t> reports;
        std::string why;
        ASSERT_TRUE(testsupport::KillChildAfter([&](int fd) { RunWriter(path, durable + 1, fd); },
                                                round % 4 != 0, delayMicros(random), reports, why))
            << "round " << round << ": " << why;
        ++kills;
        flushesReported += static_cast<int>(reports.size());
        if (!reports.empty()) durable = reports.back();

        if (testsupport::RawDb(path).Text("PRAGMA integrity_check") != "ok") ++unsound;
        Store store;
        ASSERT_TRUE(store.Open(path)) << round;
        int32_t stored = store.GetInt("counter", -1);
        if (stored < durable) ++losses;
        // A Flush may have finished just before the kill, without its report: one
        // value ahead at most.
        if (stored > durable + 1) ++ahead;
        if (store.Has("counter") && store.GetString("echo") != std::to_string(stored)) ++torn;
        if (stored > durable) durable = stored;
    }
    std::printf(
        "store crash test: %d kills, %d flushes reported, %d losses, %d torn commits, %d unsound files\n",
        kills, flushesReported, losses, torn, unsound);
    RecordProperty("kills", kills);
    RecordProperty("losses", losses);
    EXPECT_EQ(kills, rounds);
    EXPECT_EQ(losses, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(ahead, 0);
    EXPECT_EQ(unsound, 0);
    EXPECT_GE(flushesReported, rounds * 3 / 4) << "most kills fall among flushes";
    EXPECT_TRUE(log.Lines().empty()) << "no open after a kill may find damage:\n" << log.All();
}

}  // namespace
