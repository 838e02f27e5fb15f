/*
 * Reads and writes UTF-8 one code point at a time. Decode does the checking and moves `at` forward
 * on each call, by one byte on a fault, so a loop over damaged text still ends. Next drops the
 * fault and keeps the replacement code, and PopBack steps with Next to find the last character.
 */
#include "eng/utf8.h"

namespace eng::utf8 {
namespace {
bool IsContinuation(unsigned char c) {
    // Continuation bytes have 10 as their top bits: 0x80 to 0xBF.
    return (c & 0xC0) == 0x80;
}
}  // namespace

// `at` must be below text.size(), as the lead byte is read unchecked.
Fault Decode(const std::string& text, std::size_t& at, uint32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length;
    uint32_t smallest;  // below this the form is overlong
    if (lead < 0x80) {
        code = lead;
        ++at;
        return Fault::None;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, smallest = 0x10000;
    } else {
        length = 0, smallest = 0;
    }
    Fault fault = length == 0 ? Fault::BadSequence : Fault::None;
    for (std::size_t i = 1; fault == Fault::None && i < length; ++i) {
        if (at + i >= text.size()) {
            fault = Fault::CutShort;
        } else if (!IsContinuation(byte(at + i))) {
            fault = Fault::BadSequence;
        } else {
            // Each byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            code = (code << 6) | (byte(at + i) & 0x3F);
        }
    }
    // C0 80 would give 0, which is below 0x80 and so overlong.
    if (fault == Fault::None && code < smallest) fault = Fault::BadSequence;
    if (fault == Fault::None && ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF))
        fault = Fault::BadCodePoint;
    if (fault != Fault::None) {
        code = kReplacement;
        // Only one byte is skipped, so E2 41 gives a replacement and then a plain A.
        ++at;
        return fault;
    }
    at += length;
    return Fault::None;
}

uint32_t Next(const std::string& text, std::size_t& at) {
    uint32_t code = kReplacement;
    Decode(text, at, code);
    return code;
}

// The range is not checked here, so the caller passes a valid code point. 0xE9 becomes C3 A9.
void Append(uint32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void PopBack(std::string& text) {
    if (text.empty()) return;
    // Where the last character starts, as reading from the front finds it: a bad byte
    // only ever spoils itself, so the characters before it read as they are.
    std::size_t last = 0;
    // For 61 C3 A9, `last` goes 0, then 1, and the erase leaves 61. With a cut-off E2 82 at the
    // end, only the 82 goes.
    for (std::size_t at = 0; at < text.size();) {
        last = at;
        Next(text, at);
    }
    text.erase(last);
}

}  // namespace eng::utf8
