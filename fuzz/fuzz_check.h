// What the fuzz targets share: FUZZ_CHECK, which states a property of the code under
// test and, when an input breaks it, says which and aborts, so that libFuzzer and the
// replay driver alike report the input as a finding; and a scratch folder of the
// process for targets that need files.
// Depends on the C++ library and POSIX.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#define FUZZ_CHECK(condition, what)                                                                          \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: property broken: %s (%s)\n", __FILE__, __LINE__, what, #condition); \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

namespace fuzzing {

// A folder of this process's own, in memory where the system has such a folder (a
// store target writes and flushes files at every input). Made on first use.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/varnoth-fuzz-XXXXXX";
        const char* made = ::mkdtemp(pattern.data());
        return std::string(made ? made : base);
    }();
    return folder;
}

}  // namespace fuzzing
