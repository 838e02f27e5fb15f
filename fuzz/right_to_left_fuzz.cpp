// Fuzz target: the right-to-left text helper on any bytes. It raises nothing but its
// own UTF-8 errors; text it can reverse keeps its length, reverses back to itself, and
// holds an Arabic letter exactly when the helper says so, before and after reversing.
#include <cstdint>
#include <string>

#include "CommonClasses/Ferrox/RightToLeftText.h"
#include "eng/utf8.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string reversed;
    bool wellFormed = true;
    try {
        reversed = getReversedUtf8String(text);
    } catch (const Utf8Error&) {
        wellFormed = false;
    }
    bool arabic = false;
    bool arabicRaised = false;
    try {
        arabic = isUtf8StringContainsArabicSymbols(text);
    } catch (const Utf8Error&) {
        arabicRaised = true;
    }
    if (!wellFormed) return 0;

    FUZZ_CHECK(!arabicRaised, "well-formed text never raises");
    FUZZ_CHECK(reversed.size() == text.size(), "reversing keeps the length");
    FUZZ_CHECK(getReversedUtf8String(reversed) == text, "reversing twice gives the text back");
    bool hasArabic = false;
    for (std::size_t at = 0; at < text.size();) {
        uint32_t code = eng::utf8::Next(text, at);
        hasArabic = hasArabic || (code >= 0x600 && code <= 0x6FF);
    }
    FUZZ_CHECK(arabic == hasArabic, "Arabic exactly when a letter of U+0600..U+06FF is there");
    FUZZ_CHECK(isUtf8StringContainsArabicSymbols(reversed) == arabic, "reversing keeps the letters");
    return 0;
}
