/*
 * Rewrites links and texts as plain string work, with no state kept between calls. WebAddressFor
 * refuses step by step, from an empty link to an unknown scheme, and sets the reason only when it
 * returns nothing. Store links are taken apart with QueryValue, decoded and encoded again by
 * UrlEncode, which the share pages use too. HtmlToPlainText makes one forward pass over
 * alternating text and tags, decoding entities in the text and in link addresses.
 */
#include "host/WebLinks.h"

#include <cctype>
#include <cstdio>

namespace host {
namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
    // A text shorter than the prefix compares unequal, so no length check is needed.
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string Lower(std::string text) {
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool HasSpaceOrControl(const std::string& text) {
    for (char c : text) {
        // Without the cast, bytes from 0x80 up could be negative and count as controls; with it,
        // UTF-8 text passes.
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) return true;
    }
    return false;
}

// The value of `name` in a query "a=1&b=2", or nothing.
std::optional<std::string> QueryValue(const std::string& query, const std::string& name) {
    std::size_t start = 0;
    // Each round moves start past the next "&". For "a=1&b=2" it goes 0, 4, 8, and 8 exceeds the
    // size of 7, which ends the search.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string pair = query.substr(start, end - start);
        // The "=" makes the whole name match: "id" does not find "idx=5". The first match wins,
        // and its value may be empty.
        if (StartsWith(pair, name + "=")) return pair.substr(name.size() + 1);
        start = end + 1;
    }
    return std::nullopt;
}

// Percent escapes decoded ("+" stays: the store reads it as a space either way).
std::string PercentDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hexadecimal digits after the "%"; others, such as "%4" at the end or
        // "%zz", are copied as they stand. The check also keeps std::stoi from throwing.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string DecodeEntities(const std::string& text) {
    static const struct {
        const char* entity;
        char decoded;
    } entities[] = {{"&amp;", '&'},  {"&lt;", '<'},   {"&gt;", '>'},
                    {"&quot;", '"'}, {"&#39;", '\''}, {"&nbsp;", ' '}};
    std::string out;
    std::size_t i = 0;
    // Decoded characters are not scanned again, so "&amp;lt;" becomes "&lt;" and not "<". An
    // unknown entity stays as written.
    while (i < text.size()) {
        bool matched = false;
        if (text[i] == '&') {
            for (const auto& e : entities) {
                const std::string entity = e.entity;
                if (text.compare(i, entity.size(), entity) == 0) {
                    out += e.decoded;
                    i += entity.size();
                    matched = true;
                    break;
                }
            }
        }
        if (!matched) out += text[i++];
    }
    return out;
}

}  // namespace

std::string UrlEncode(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            // Room for "%", two digits and the terminating zero.
            char buffer[4];
            std::snprintf(buffer, sizeof buffer, "%%%02X", u);
            out += buffer;
        }
    }
    return out;
}

std::optional<std::string> WebAddressFor(const std::string& link, std::string& why) {
    if (link.empty()) {
        why = "the link is empty";
        return std::nullopt;
    }
    if (HasSpaceOrControl(link)) {
        why = "the link holds spaces or control characters";
        return std::nullopt;
    }
    std::size_t colon = link.find(':');
    if (colon == std::string::npos || colon == 0) {
        why = "the link has no scheme";
        return std::nullopt;
    }
    // Only the scheme is lowered for comparison; the remainder keeps its case, which can matter in
    // a path or an id.
    const std::string scheme = Lower(link.substr(0, colon));
    const std::string rest = link.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        // A host must follow "//": "https:/etc/passwd" or "https://" open nothing sensible.
        if (!StartsWith(rest, "//") || rest.size() == 2 || rest[2] == '/') {
            why = "the link names no host";
            return std::nullopt;
        }
        return link;
    }
    if (scheme == "market") {
        const std::string page = rest;
        std::size_t question = page.find('?');
        // Without a "?" the position is npos, and substr then takes the whole page.
        const std::string where = page.substr(0, question);
        const std::string query = question == std::string::npos ? "" : page.substr(question + 1);
        if (where == "//details") {
            if (auto id = QueryValue(query, "id"); id && !id->empty()) {
                // Decoded first so that escapes are not doubled: "a%20b" becomes "a b" and then
                // "a%20b" again, not "a%2520b".
                return "https://play.google.com/store/apps/details?id=" + UrlEncode(PercentDecode(*id));
            }
        } else if (where == "//search") {
            if (auto q = QueryValue(query, "q"); q && !q->empty()) {
                return "https://play.google.com/store/search?q=" + UrlEncode(PercentDecode(*q)) + "&c=apps";
            }
        }
        why = "the store link is neither a details?id= nor a search?q= link";
        return std::nullopt;
    }
    why = "links with the scheme \"" + scheme + "\" are not opened";
    return std::nullopt;
}

// Takes the link first, while TwitterSharePage takes the message first; both are strings, so the
// compiler will not notice a swap.
std::string FacebookSharePage(const std::string& link, const std::string& message) {
    return "https://www.facebook.com/sharer/sharer.php?u=" + UrlEncode(link) + "&quote=" + UrlEncode(message);
}

std::string TwitterSharePage(const std::string& message, const std::string& link) {
    return "https://twitter.com/intent/tweet?text=" + UrlEncode(message) + "&url=" + UrlEncode(link);
}

std::string HtmlToPlainText(const std::string& html) {
    std::string out;
    std::string href;  // the address of the link being read
    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        std::size_t close = c == '<' ? html.find('>', i) : std::string::npos;
        if (close == std::string::npos) {  // text, a lone "<" included
            // Searching from i + 1 steps over a lone "<"; from i it would find the same one again
            // and the loop would never advance.
            std::size_t next = html.find('<', i + 1);
            if (next == std::string::npos) next = html.size();
            out += DecodeEntities(html.substr(i, next - i));
            i = next;
            continue;
        }
        const std::string inside = html.substr(i + 1, close - i - 1);
        // Lowering keeps the length, so positions found in tag also hold in inside, where the
        // address keeps its case.
        const std::string tag = Lower(inside);
        if (StartsWith(tag, "a ") || StartsWith(tag, "a\t")) {
            href.clear();
            std::size_t at = tag.find("href=");
            if (at != std::string::npos && at + 5 < inside.size()) {
                const char quote = inside[at + 5];
                std::size_t end =
                    (quote == '"' || quote == '\'') ? inside.find(quote, at + 6) : std::string::npos;
                // Only a quoted address is taken. In a href="x", at is 2, the quotes stand at 7
                // and 9, and one character is read from 8. Otherwise href stays empty and the
                // link's text appears alone.
                if (end != std::string::npos) href = DecodeEntities(inside.substr(at + 6, end - at - 6));
            }
        } else if (tag == "/a") {
            if (!href.empty()) out += " (" + href + ")";
            href.clear();
        } else if (tag == "br" || tag == "br/" || tag == "br /" || tag == "/p") {
            out += '\n';
        }
        i = close + 1;
    }
    return out;
}

}  // namespace host
