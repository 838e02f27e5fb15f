/*
 * Decodes UTF-8 text into code points, either to look for an Arabic one or to write them back in
 * reverse order. Both functions read through DecodeNext, which turns each decoding fault into its
 * exception.
 */
#include "CommonClasses/Ferrox/RightToLeftText.h"

#include <cstdint>
#include <vector>

#include "eng/utf8.h"

namespace {

// The code point at `at` (moving past it), read as the engine reads UTF-8; a fault is
// raised as the exception that names it.
uint32_t DecodeNext(const std::string& text, size_t& at) {
    uint32_t codePoint = 0;
    switch (eng::utf8::Decode(text, at, codePoint)) {
        case eng::utf8::Fault::None:
            return codePoint;
        case eng::utf8::Fault::CutShort:
            throw Utf8NotEnoughRoom("UTF-8 sequence cut off by the end of the text");
        case eng::utf8::Fault::BadSequence:
            throw Utf8InvalidSequence("malformed UTF-8 sequence");
        case eng::utf8::Fault::BadCodePoint:
            break;
    }
    // Reached for a bad code point, so each way out of the switch returns or throws.
    throw Utf8InvalidCodePoint("invalid code point in UTF-8 text");
}

}  // namespace

bool isUtf8StringContainsArabicSymbols(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        uint32_t codePoint = DecodeNext(text, at);
        // The subtraction is unsigned: values below 0x600 wrap to huge numbers, so one comparison
        // tests both ends of the range.
        if (codePoint - 0x600u <= 0xFFu) return true;
    }
    return false;
}

std::string getReversedUtf8String(const std::string& text) {
    std::vector<uint32_t> codePoints;
    size_t at = 0;
    while (at < text.size()) codePoints.push_back(DecodeNext(text, at));
    std::string reversed;
    reversed.reserve(text.size());
    // Reversing code points rather than bytes keeps multi-byte sequences whole.
    for (auto it = codePoints.rbegin(); it != codePoints.rend(); ++it) eng::utf8::Append(*it, reversed);
    return reversed;
}
