// The one UTF-8 reader: what is a fault, and the one policy for bad bytes (each is one
// fault and one replacement character, and reading goes on at the next byte).
#include "eng/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::utf8::Fault;

// The two lists run in step: codes[i] and faults[i] come from the same call of Decode.
struct Read {
    std::vector<uint32_t> codes;
    std::vector<Fault> faults;
};

Read ReadAll(const std::string& text) {
    Read read;
    // The loop has no step of its own: Decode moves at forward, by at least one byte even on a
    // fault, or the loop would not end.
    for (std::size_t at = 0; at < text.size();) {
        uint32_t code = 0;
        const std::size_t before = at;
        read.faults.push_back(eng::utf8::Decode(text, at, code));
        EXPECT_GT(at, before);
        read.codes.push_back(code);
    }
    return read;
}

TEST(Utf8, WellFormedTextReadsAsItIsAndWritesBackTheSame) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xD8\xB3";  // a é € 😀 س
    const Read read = ReadAll(text);
    // Worked for é: C3 gives the bits 3 and A9 gives 0x29, so 3 × 64 + 0x29 = 0xE9.
    EXPECT_EQ(read.codes, (std::vector<uint32_t>{'a', 0xE9, 0x20AC, 0x1F600, 0x633}));
    EXPECT_EQ(read.faults, std::vector<Fault>(5, Fault::None));
    std::string written;
    for (uint32_t code : read.codes) eng::utf8::Append(code, written);
    EXPECT_EQ(written, text);
}

TEST(Utf8, EachBadByteIsOneFaultAndOneReplacement) {
    constexpr uint32_t R = eng::utf8::kReplacement;
    // A bad lead byte costs just itself, and the bytes after it are read afresh. In E2 82 x the
    // lead lacks its third byte, so E2 and then the stray 82 are faults, while x reads normally.
    // BadCodePoint is for a well-shaped sequence with a forbidden value: ED A0 80 would be U+D800
    // and F4 90 80 80 would be U+110000.
    const struct {
        const char* what;
        std::string text;
        std::vector<uint32_t> codes;
        std::vector<Fault> faults;
    } cases[] = {
        {"a stray continuation byte", "\x80x", {R, 'x'}, {Fault::BadSequence, Fault::None}},
        {"a byte that starts nothing", "\xFFx", {R, 'x'}, {Fault::BadSequence, Fault::None}},
        {"a missing continuation byte",
         "\xE2\x82x",
         {R, R, 'x'},
         {Fault::BadSequence, Fault::BadSequence, Fault::None}},
        {"cut short by the end",
         "x\xE2\x82",
         {'x', R, R},
         {Fault::None, Fault::CutShort, Fault::BadSequence}},
        {"an overlong slash", "\xC0\xAF", {R, R}, {Fault::BadSequence, Fault::BadSequence}},
        {"an overlong three-byte form",
         "\xE0\x80\xAF",
         {R, R, R},
         {Fault::BadSequence, Fault::BadSequence, Fault::BadSequence}},
        {"a surrogate",
         "\xED\xA0\x80",
         {R, R, R},
         {Fault::BadCodePoint, Fault::BadSequence, Fault::BadSequence}},
        {"past U+10FFFF",
         "\xF4\x90\x80\x80",
         {R, R, R, R},
         {Fault::BadCodePoint, Fault::BadSequence, Fault::BadSequence, Fault::BadSequence}},
    };
    for (const auto& c : cases) {
        const Read read = ReadAll(c.text);
        EXPECT_EQ(read.codes, c.codes) << c.what;
        EXPECT_EQ(read.faults, c.faults) << c.what;
        // Next reports no fault, so the replacement character is the sign of a bad byte here.
        std::size_t at = 0;
        EXPECT_EQ(eng::utf8::Next(c.text, at), c.codes[0]) << c.what;
    }
}

TEST(Utf8, PopBackTakesTheLastCharacterAsTheReaderSeesIt) {
    // Removal must agree with reading forwards: in a E2 82 the reader sees two bad bytes after the
    // a, so only 82 goes, whereas a complete E2 82 AC goes as one. Empty text stays empty.
    const struct {
        std::string text, left;
    } cases[] = {
        {"ab", "a"},
        {"a\xE2\x82\xAC", "a"},                // a whole character at once
        {"a\xE2\x82", "a\xE2"},                // a cut-off sequence byte by byte
        {"\xE2\x82\xAC\x80", "\xE2\x82\xAC"},  // a stray byte alone
        {"a\xC0\xAF", "a\xC0"},                // an overlong form is two bad bytes
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        eng::utf8::PopBack(text);
        EXPECT_EQ(text, c.left) << c.text;
    }
}

}  // namespace
