/*
 * Checks two functions on UTF-8 text: one looks for a character of the Arabic block, the other
 * reverses a string by code point. Both decode as they go and throw on malformed input. They
 * differ in how far they read, since the search may return early while the reversal needs the
 * whole string.
 */
#include "CommonClasses/Ferrox/RightToLeftText.h"

#include <gtest/gtest.h>

namespace {

// U+0627 ALEF and U+0628 BEH, two bytes each.
const std::string kAlef = "\xD8\xA7";
const std::string kBeh = "\xD8\xA8";

// The cases sit on both edges of the block, one code point inside and one outside, so an
// off-by-one in either comparison shows.
TEST(RightToLeftText, FindsArabicOnlyInsideTheBlock) {
    struct Case {
        std::string text;
        bool arabic;
    } cases[] = {
        {"", false},
        {"Level complete!", false},
        {"\xD8\x80", true},   // U+0600, first of the block
        {"\xDB\xBF", true},   // U+06FF, last of the block
        {"\xD7\xBF", false},  // U+05FF, just before
        {"\xDC\x80", false},  // U+0700, just after
        {"abc " + kAlef + kBeh, true},
        {"\xE2\x82\xAC \xF0\x9F\x98\x80", false},  // euro sign, an emoji
    };
    for (const auto& c : cases) EXPECT_EQ(isUtf8StringContainsArabicSymbols(c.text), c.arabic) << c.text;
}

// The order of the characters is turned round but the bytes within each one keep theirs; reversing
// plain bytes would yield invalid UTF-8 for anything beyond ASCII.
TEST(RightToLeftText, ReversesByCodePoint) {
    struct Case {
        std::string text, reversed;
    } cases[] = {
        {"", ""},
        {"abc", "cba"},
        {kAlef + kBeh, kBeh + kAlef},
        {"a" + kAlef + " 1", "1 " + kAlef + "a"},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80\xE2\x82\xAC"},  // three and four bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getReversedUtf8String(c.text), c.reversed) << c.text;
        // Reversal is its own inverse, which also shows that no byte was lost or added.
        EXPECT_EQ(getReversedUtf8String(getReversedUtf8String(c.text)), c.text) << "twice gives the input";
    }
}

TEST(RightToLeftText, MalformedTextRaisesItsKindOfError) {
    enum Kind { NotEnoughRoom, InvalidSequence, InvalidCodePoint };
    struct Case {
        const char* what;
        std::string text;
        Kind kind;
    } cases[] = {
        {"cut two-byte sequence", "ab\xD8", NotEnoughRoom},
        {"cut four-byte sequence", "\xF0\x9F\x98", NotEnoughRoom},
        {"stray continuation byte", "a\x80", InvalidSequence},
        {"lead byte followed by a letter",
         "\xD8"
         "a",
         InvalidSequence},
        {"overlong slash", "\xC0\xAF", InvalidSequence},
        {"overlong three-byte", "\xE0\x80\xAF", InvalidSequence},
        {"byte that is never UTF-8", "\xFF", InvalidSequence},
        {"surrogate", "\xED\xA0\x80", InvalidCodePoint},
        {"above U+10FFFF", "\xF4\x90\x80\x80", InvalidCodePoint},
    };
    for (const auto& c : cases) {
        // EXPECT_THROW takes the exception type at compile time, so the kind stored in the table
        // has to be turned into a type by hand.
        switch (c.kind) {
            case NotEnoughRoom:
                EXPECT_THROW(getReversedUtf8String(c.text), Utf8NotEnoughRoom) << c.what;
                break;
            case InvalidSequence:
                EXPECT_THROW(getReversedUtf8String(c.text), Utf8InvalidSequence) << c.what;
                break;
            case InvalidCodePoint:
                EXPECT_THROW(getReversedUtf8String(c.text), Utf8InvalidCodePoint) << c.what;
                break;
        }
        // None of these texts has an Arabic letter ahead of the bad bytes, so the search reaches
        // them too. Any Utf8Error is accepted here.
        EXPECT_THROW(isUtf8StringContainsArabicSymbols(c.text), Utf8Error) << c.what;
    }
}

TEST(RightToLeftText, TheTestStopsAtTheFirstArabicLetter) {
    // The search returns at the alef and never reads the bad byte after it; the reversal reads on
    // and throws. With the bad byte in front, the search throws as well.
    std::string badTail = kAlef + "\xFF";
    EXPECT_TRUE(isUtf8StringContainsArabicSymbols(badTail));
    EXPECT_THROW(getReversedUtf8String(badTail), Utf8InvalidSequence);
    EXPECT_THROW(isUtf8StringContainsArabicSymbols("\xFF" + kAlef), Utf8InvalidSequence);
}

}  // namespace
