#include "CommonClasses/Ferrox/RightToLeftText.h"

#include <cstdint>
#include <vector>

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

void CheckCodePoint(uint32_t codePoint) {
    if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF)
        throw Utf8InvalidCodePoint("invalid code point in UTF-8 text");
}

// Decodes the code point that starts at `at` and moves `at` past it.
uint32_t DecodeNext(const std::string& text, size_t& at) {
    unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length;
    uint32_t codePoint;
    uint32_t smallest;  // below this the form is overlong
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, smallest = 0x10000;
    } else {
        throw Utf8InvalidSequence("byte that cannot start a UTF-8 sequence");
    }
    for (size_t i = 1; i < length; ++i) {
        if (at + i >= text.size()) throw Utf8NotEnoughRoom("UTF-8 sequence cut off by the end of the text");
        unsigned char next = static_cast<unsigned char>(text[at + i]);
        if (!IsContinuation(next)) throw Utf8InvalidSequence("UTF-8 sequence missing a continuation byte");
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < smallest) throw Utf8InvalidSequence("overlong UTF-8 sequence");
    CheckCodePoint(codePoint);
    at += length;
    return codePoint;
}

void Encode(uint32_t codePoint, std::string& out) {
    CheckCodePoint(codePoint);
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace

bool isUtf8StringContainsArabicSymbols(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        uint32_t codePoint = DecodeNext(text, at);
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
    for (auto it = codePoints.rbegin(); it != codePoints.rend(); ++it) Encode(*it, reversed);
    return reversed;
}
