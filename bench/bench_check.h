// What every benchmark checks before its figures count: that what it timed happened (a
// gem in flight, a turn under way, the answer found). A failed check marks the benchmark
// as an error in the report and makes the program end with status 1 once all have run,
// so that no script takes the figures of a scenario that did not happen.
// Depends on Google Benchmark only.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace benchcheck {

// True when `ok`; otherwise records `what` as the benchmark's error and returns false.
inline bool Require(benchmark::State& state, bool ok, const std::string& what) {
    if (ok) return true;
    state.SkipWithError(what.c_str());
    static const bool registered = std::atexit([] {
                                       std::fflush(nullptr);
                                       std::_Exit(1);
                                   }) == 0;
    (void)registered;
    return false;
}

}  // namespace benchcheck
