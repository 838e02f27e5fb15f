// Text that holds Arabic letters is kept in reversed code-point order, so that the
// engine's labels, which draw strictly left to right, show its first letter at the
// right. No letter shaping is done. Depends on the engine's UTF-8 reader (eng/utf8.h).
//
// UTF-8 is read strictly, as everywhere; here malformed text raises one of the
// Utf8Error exceptions below (the only exceptions the game raises).
#pragma once

#include <stdexcept>
#include <string>

class Utf8Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A sequence cut off by the end of the text.
class Utf8NotEnoughRoom : public Utf8Error {
public:
    using Utf8Error::Utf8Error;
};
// A byte that cannot start a sequence, a missing continuation byte, an overlong form.
class Utf8InvalidSequence : public Utf8Error {
public:
    using Utf8Error::Utf8Error;
};
// A surrogate (U+D800..U+DFFF) or a value above U+10FFFF.
class Utf8InvalidCodePoint : public Utf8Error {
public:
    using Utf8Error::Utf8Error;
};

// True as soon as a code point in U+0600..U+06FF is decoded; the rest is not read, so
// only a bad sequence before the first Arabic letter raises.
bool isUtf8StringContainsArabicSymbols(const std::string& text);

// The same code points in reverse order, encoded as UTF-8. Raises for any bad sequence.
std::string getReversedUtf8String(const std::string& text);
