/*
 * Formats text in two passes, one to measure and one to write, and replaces substrings in place.
 */
#include "CommonClasses/CorePlatform/StringHelper.h"

#include <cstdarg>
#include <cstdio>

std::string StringHelper::format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string result = vformat(format, args);
    va_end(args);
    return result;
}

std::string StringHelper::vformat(const char* format, va_list args) {
    if (!format) return {};
    va_list copy;
    // The measuring pass uses up the list it walks, so it gets a copy and args stays fresh for the
    // writing pass.
    va_copy(copy, args);
    int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string result;
    if (size > 0) {
        result.resize(static_cast<size_t>(size) + 1);  // room for the terminator vsnprintf writes
        std::vsnprintf(result.data(), result.size(), format, args);
        result.resize(static_cast<size_t>(size));
    }
    return result;
}

void StringHelper::Replace(std::string& subject, const std::string& search, const std::string& replacement) {
    if (search.empty()) return;
    size_t at = subject.find(search);
    while (at != std::string::npos) {
        subject.replace(at, search.size(), replacement);
        // Replacing "a" with "aa" in "aba" resumes at 2, finds the last "a" at 3 and ends with
        // "aabaa".
        at = subject.find(search, at + replacement.size());
    }
}
