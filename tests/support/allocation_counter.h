// Counts every heap allocation of a test or benchmark program by replacing the global
// operator new. Include it in exactly one source file of the program, then read
// testsupport::AllocationCount() before and after the part to measure.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace testsupport {

inline std::atomic<long> g_allocationCount{0};

inline long AllocationCount() {
    return g_allocationCount.load(std::memory_order_relaxed);
}

}  // namespace testsupport

// Out of line: inlined, the compiler would pair malloc with operator delete and warn
// about a mismatch that is not there.
__attribute__((noinline)) void* operator new(std::size_t size) {
    testsupport::g_allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
