// UTF-8, read one way everywhere: the engine's labels and text fields, the game's
// right-to-left helper, the host seam's strings for Java, the level tool's names.
// Reading is strict: a lead byte that starts no sequence, a missing continuation byte,
// an overlong form, a sequence cut short by the end of the text, a surrogate written as
// a character or a value past U+10FFFF is a fault. The policy for such bytes is one:
// each bad byte is one fault and reading goes on at the next byte; readers that must go
// on show it as one replacement character (Next), a reader that must refuse the text
// says which fault it met (Decode).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace eng::utf8 {

constexpr uint32_t kReplacement = 0xFFFD;

enum class Fault {
    None,
    BadSequence,   // no lead byte, a missing continuation byte, or an overlong form
    CutShort,      // the text ends inside the sequence
    BadCodePoint,  // a surrogate, or a value past U+10FFFF
};

// Reads the code point starting at `at` into `code` and moves `at` past it. On a fault
// `code` is kReplacement and `at` moves on by one byte.
Fault Decode(const std::string& text, std::size_t& at, uint32_t& code);

// Decode, with a bad byte read as one replacement character.
uint32_t Next(const std::string& text, std::size_t& at);

// Appends the UTF-8 form of `code`, which must be a code point (not a surrogate, at
// most U+10FFFF).
void Append(uint32_t code, std::string& out);

// Removes the last character as Next reads it: all bytes of a whole character, or one
// bad byte; nothing when empty.
void PopBack(std::string& text);

}  // namespace eng::utf8
