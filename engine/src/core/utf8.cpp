#include "eng/utf8.h"

namespace eng::utf8 {
namespace {
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}
}  // namespace

uint32_t Next(const std::string& text, std::size_t& at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    int extra;
    uint32_t code;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        code = lead & 0x07;
    } else {
        ++at;
        return kReplacement;
    }
    if (at + static_cast<std::size_t>(extra) >= text.size()) {  // cut short
        ++at;
        return kReplacement;
    }
    for (int i = 1; i <= extra; ++i) {
        unsigned char c = byte(at + static_cast<std::size_t>(i));
        if (!IsContinuation(c)) {
            ++at;
            return kReplacement;
        }
        code = (code << 6) | (c & 0x3F);
    }
    at += static_cast<std::size_t>(extra) + 1;
    return code;
}

void PopBack(std::string& text) {
    if (text.empty()) return;
    std::size_t end = text.size() - 1;
    // Step back over continuation bytes to the lead byte, at most three of them.
    std::size_t start = end;
    int steps = 0;
    while (start > 0 && IsContinuation(static_cast<unsigned char>(text[start])) && steps < 3) {
        --start;
        ++steps;
    }
    unsigned char lead = static_cast<unsigned char>(text[start]);
    std::size_t expected = lead < 0x80             ? 1
                           : (lead & 0xE0) == 0xC0 ? 2
                           : (lead & 0xF0) == 0xE0 ? 3
                           : (lead & 0xF8) == 0xF0 ? 4
                                                   : 0;
    // A whole character goes at once; a stray byte goes alone.
    if (expected != end - start + 1) start = end;
    text.erase(start);
}

}  // namespace eng::utf8
