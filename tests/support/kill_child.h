// For tests that kill a child process at random moments: the child writes a fixed-size
// record into a pipe after each operation has returned; the parent takes the records
// in while it waits for the moment of the kill, kills it with SIGKILL and reads what
// the child sent before it died.
//
//   std::vector<State> reports;
//   std::string why;
//   ASSERT_TRUE(KillChildAfter([&](int fd) { RunPlayer(path, fd); }, true, delay, reports, why)) << why;
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace testsupport {

template <class Record>
class ChildReports {
    static_assert(std::is_trivially_copyable_v<Record>, "records travel through the pipe as bytes");

public:
    explicit ChildReports(int fd) : fd_(fd) {}

    // Reads what is there; false once the child's end is closed. A read may end
    // inside a record, so bytes are kept until a whole one is there.
    bool Take() {
        char buffer[4096];
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) return n < 0 && errno == EINTR;
        pending_.append(buffer, static_cast<size_t>(n));
        while (pending_.size() >= sizeof(Record)) {
            Record record;
            std::memcpy(&record, pending_.data(), sizeof record);
            pending_.erase(0, sizeof record);
            records_.push_back(record);
        }
        return true;
    }

    const std::vector<Record>& Records() const { return records_; }

private:
    int fd_;
    std::string pending_;
    std::vector<Record> records_;
};

inline int64_t MonotonicMicros() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Lets the child run for `micros`, taking in its reports meanwhile; returns early
// when the child is gone.
template <class Record>
void WaitOnChild(int fd, ChildReports<Record>& reports, int micros) {
    const int64_t end = MonotonicMicros() + micros;
    for (int64_t left = micros; left > 0; left = end - MonotonicMicros()) {
        pollfd p{fd, POLLIN, 0};
        timespec timeout{static_cast<time_t>(left / 1000000), static_cast<long>(left % 1000000) * 1000};
        int ready = ::ppoll(&p, 1, &timeout, nullptr);
        if (ready > 0 && !reports.Take()) return;
    }
}

// Forks a child that runs `child(writeFd)`, which must never return. The child runs
// (when `afterFirstReport`, first until its first record has arrived, however slow
// the machine) for `delayMicros` more and is then killed with SIGKILL and reaped; its
// records are appended to `records`. False, with the reason in `why`, when the round
// could not be set up or the child ended before the kill.
template <class Record, class Child>
bool KillChildAfter(Child&& child, bool afterFirstReport, int delayMicros, std::vector<Record>& records,
                    std::string& why) {
    int fds[2];
    if (::pipe(fds) != 0) {
        why = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        why = std::string("fork: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        child(fds[1]);
        _exit(100);  // the child must not come back into the test
    }
    ::close(fds[1]);
    ChildReports<Record> reports(fds[0]);
    if (afterFirstReport) {
        while (reports.Records().empty() && reports.Take()) {
        }
    }
    WaitOnChild(fds[0], reports, delayMicros);
    ::kill(pid, SIGKILL);
    while (reports.Take()) {
    }
    ::close(fds[0]);
    records.insert(records.end(), reports.Records().begin(), reports.Records().end());
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
        why = std::string("waitpid: ") + std::strerror(errno);
        return false;
    }
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
        why = "the child ended by itself, status " + std::to_string(status);
        return false;
    }
    return true;
}

}  // namespace testsupport
