// Fuzz target: the engine's UTF-8 stepping (labels read text with Next, text fields
// drop their last character with PopBack) on any bytes. Next always moves forward by
// one to four bytes and never past the end, and PopBack always takes one to four bytes
// off the end. On well-formed UTF-8 both agree with a strict reading: Next gives the
// same code points and PopBack takes exactly one of them each time.
#include <cstdint>
#include <string>
#include <vector>

#include "eng/utf8.h"
#include "fuzz_check.h"

namespace {

// The code points of `text` read strictly, or false for text that is not well-formed.
bool StrictCodePoints(const std::string& text, std::vector<uint32_t>& out) {
    static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80             ? 1
                                   : (lead & 0xE0) == 0xC0 ? 2
                                   : (lead & 0xF0) == 0xE0 ? 3
                                   : (lead & 0xF8) == 0xF0 ? 4
                                                           : 0;
        if (length == 0 || at + length > text.size()) return false;
        uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const unsigned char next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        out.push_back(code);
        at += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<uint32_t> stepped;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t before = at;
        stepped.push_back(eng::utf8::Next(text, at));
        FUZZ_CHECK(at > before && at - before <= 4 && at <= text.size(),
                   "Next moves one to four bytes, in bounds");
    }
    std::size_t pops = 0;
    for (std::string rest = text; !rest.empty(); ++pops) {
        const std::size_t before = rest.size();
        eng::utf8::PopBack(rest);
        FUZZ_CHECK(rest.size() < before && before - rest.size() <= 4, "PopBack takes one to four bytes");
        FUZZ_CHECK(text.compare(0, rest.size(), rest) == 0, "PopBack only takes from the end");
    }

    std::vector<uint32_t> strict;
    if (StrictCodePoints(text, strict)) {
        FUZZ_CHECK(stepped == strict, "Next reads well-formed text as it is");
        FUZZ_CHECK(pops == strict.size(), "PopBack takes one character of well-formed text at a time");
    }
    return 0;
}
