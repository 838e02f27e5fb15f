// Fuzz target: what the desktop host does with links and texts before it hands them to
// another program. The input is split at its first zero byte into a link and a text.
// An address the link check lets through is an http or https address without spaces or
// control characters; URL encoding leaves only unreserved characters and escapes and
// decodes back to the text; the share pages built from any link and text pass the
// link check unchanged; the plain text of an HTML body is never more than twice as
// long as the body.
#include <cctype>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "host/WebLinks.h"

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

bool SafeToHandOver(const std::string& address) {
    for (char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) return false;
    }
    return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://");
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;  // encoding writes upper-case escapes only
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    const std::string link = input.substr(0, zero);
    const std::string text = zero == std::string::npos ? input : input.substr(zero + 1);

    std::string why;
    if (auto address = host::WebAddressFor(link, why)) {
        FUZZ_CHECK(SafeToHandOver(*address), "only http and https addresses without spaces or controls");
    } else {
        FUZZ_CHECK(!why.empty(), "a refused link says why");
    }

    const std::string encoded = host::UrlEncode(text);
    std::string decoded;
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '%') {
            FUZZ_CHECK(i + 2 < encoded.size(), "an escape is whole");
            const int high = HexValue(encoded[i + 1]);
            const int low = HexValue(encoded[i + 2]);
            FUZZ_CHECK(high >= 0 && low >= 0, "an escape is two upper-case hex digits");
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            const auto u = static_cast<unsigned char>(c);
            FUZZ_CHECK(std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~',
                       "only unreserved characters");
            decoded += c;
        }
    }
    FUZZ_CHECK(decoded == text, "URL encoding decodes back to the text");

    for (const std::string& page :
         {host::FacebookSharePage(link, text), host::TwitterSharePage(text, link)}) {
        auto address = host::WebAddressFor(page, why);
        FUZZ_CHECK(address && *address == page, "a share page passes the link check unchanged");
    }

    const std::string plain = host::HtmlToPlainText(text);
    FUZZ_CHECK(plain.size() <= 2 * text.size(), "plain text no more than twice the body");
    return 0;
}
