// Small string helpers shared by the whole game: printf-style formatting into a
// std::string and in-place replacement. Depends on the C++ library only.
#pragma once

#include <cstdarg>
#include <string>

class StringHelper {
public:
    // printf-style formatting. Empty when formatting yields no characters or fails.
    static std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static std::string vformat(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

    // Replaces every occurrence of `search` in `subject` with `replacement`, scanning
    // from left to right and going on after each inserted text (so a replacement that
    // contains `search` is not replaced again). An empty `search` changes nothing.
    static void Replace(std::string& subject, const std::string& search, const std::string& replacement);
};
