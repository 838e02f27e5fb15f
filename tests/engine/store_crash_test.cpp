// Kills a writing process at random moments and checks after each kill that the store
// file is sound and holds every value whose Flush had returned. The writer commits
// two keys at a time, so a torn commit would show as well.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "eng/log.h"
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

// Reports arrive as 4-byte values; a read may end inside one, so bytes are kept
// until a whole value is there.
class Reports {
public:
    explicit Reports(int fd) : fd_(fd) {}
    // Reads what is there; false once the child's end is closed.
    bool Take() {
        char buffer[4096];
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) return n < 0 && errno == EINTR;
        pending_.append(buffer, static_cast<size_t>(n));
        while (pending_.size() >= sizeof(int32_t)) {
            int32_t value = 0;
            std::memcpy(&value, pending_.data(), sizeof value);
            pending_.erase(0, sizeof value);
            last_ = value;
            ++count_;
        }
        return true;
    }
    int32_t Last() const { return last_; }
    int Count() const { return count_; }

private:
    int fd_;
    std::string pending_;
    int32_t last_ = -1;
    int count_ = 0;
};

int64_t NowMicros() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Lets the child run for `micros`, taking in its reports meanwhile.
void WaitOnChild(int fd, Reports& reports, int micros) {
    const int64_t end = NowMicros() + micros;
    for (int64_t left = micros; left > 0; left = end - NowMicros()) {
        pollfd p{fd, POLLIN, 0};
        timespec timeout{static_cast<time_t>(left / 1000000), static_cast<long>(left % 1000000) * 1000};
        int ready = ::ppoll(&p, 1, &timeout, nullptr);
        if (ready > 0 && !reports.Take()) return;  // the child is gone
    }
}

TEST(StoreCrashTest, EveryReturnedFlushSurvivesAKillAtARandomMoment) {
    testsupport::TempDir dir;
    const std::string path = dir / "store.db";
    std::vector<std::string> logLines;
    eng::log::SetSink([&](eng::log::Channel, eng::log::Priority, const std::string&, const std::string& text) {
        logLines.push_back(text);
    });

    const int rounds = 120;
    std::mt19937 random(20240917);
    std::uniform_int_distribution<int> delayMicros(0, 10000);

    int kills = 0, losses = 0, torn = 0, ahead = 0, unsound = 0, flushesReported = 0;
    int32_t durable = -1;  // the highest value a Flush has returned for
    for (int round = 0; round < rounds; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            RunWriter(path, durable + 1, fds[1]);
        }
        ::close(fds[1]);
        Reports reports(fds[0]);
        // Most kills fall after the writer's first flush, however slow the disk is;
        // every fourth may fall anywhere from its start, while it opens the file.
        if (round % 4 != 0) {
            while (reports.Count() == 0 && reports.Take()) {
            }
        }
        WaitOnChild(fds[0], reports, delayMicros(random));
        ::kill(pid, SIGKILL);
        while (reports.Take()) {
        }  // what the child sent before it died
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself in round " << round << ", status " << status;
        ++kills;
        flushesReported += reports.Count();
        if (reports.Count() > 0) durable = reports.Last();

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
    eng::log::SetSink({});

    std::printf("store crash test: %d kills, %d flushes reported, %d losses, %d torn commits, %d unsound files\n",
                kills, flushesReported, losses, torn, unsound);
    RecordProperty("kills", kills);
    RecordProperty("losses", losses);
    EXPECT_EQ(kills, rounds);
    EXPECT_EQ(losses, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(ahead, 0);
    EXPECT_EQ(unsound, 0);
    EXPECT_GE(flushesReported, rounds * 3 / 4) << "most kills fall among flushes";
    std::string all;
    for (const auto& l : logLines) all += l + "\n";
    EXPECT_TRUE(logLines.empty()) << "no open after a kill may find damage:\n" << all;
}

}  // namespace
