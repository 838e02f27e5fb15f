// What the two start-up programs print once their first frame is presented: the
// monotonic clock in nanoseconds, which the start-up benchmark subtracts from the
// moment it started the process.
#pragma once

#include <cstdio>
#include <ctime>

namespace firstframe {

inline void PrintPresented() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("presented %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
}

}  // namespace firstframe
