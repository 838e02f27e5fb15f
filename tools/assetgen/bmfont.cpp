/*
 * Turns a BmFont into text and back, and looks up glyphs and kerning in it. Reading goes line by
 * line: Split breaks a line into a tag and its pairs, Int converts single values, and ParseBmFont
 * dispatches on the tag and checks the values against what earlier lines declared. Totals can be
 * compared only after the last line, so those checks follow the loop. The result is built in a
 * local font and handed over at the end, which leaves the caller's font untouched on failure.
 */
#include "bmfont.h"

#include <charconv>
#include <map>
#include <sstream>

namespace assetgen {

// A linear search in which the first match wins. The pointer refers into chars, so it lasts only
// until that vector is changed; an unknown id gives null.
const BmChar* BmFont::Find(int id) const {
    for (const BmChar& c : chars)
        if (c.id == id) return &c;
    return nullptr;
}

// The order of the pair matters: an entry for (65, 86) does not answer for (86, 65). A pair
// without an entry gives 0.
int BmFont::Kerning(int first, int second) const {
    for (const BmKerning& k : kernings)
        if (k.first == first && k.second == second) return k.amount;
    return 0;
}

// Counts come from the vector sizes and page ids from the index, which is what ParseBmFont checks
// them against. The kernings line is written even when its count is 0.
std::string WriteBmFont(const BmFont& f) {
    std::ostringstream out;
    out << "info face=\"" << f.face << "\" size=" << f.size << " bold=" << (f.bold ? 1 : 0)
        << " italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=" << f.padding[0] << ","
        << f.padding[1] << "," << f.padding[2] << "," << f.padding[3] << " spacing=" << f.spacing[0] << ","
        << f.spacing[1] << " outline=" << f.outline << "\n";
    out << "common lineHeight=" << f.lineHeight << " base=" << f.base << " scaleW=" << f.scaleW
        << " scaleH=" << f.scaleH << " pages=" << f.pages.size()
        << " packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n";
    for (size_t i = 0; i < f.pages.size(); ++i) out << "page id=" << i << " file=\"" << f.pages[i] << "\"\n";
    out << "chars count=" << f.chars.size() << "\n";
    for (const BmChar& c : f.chars)
        out << "char id=" << c.id << " x=" << c.x << " y=" << c.y << " width=" << c.width
            << " height=" << c.height << " xoffset=" << c.xoffset << " yoffset=" << c.yoffset
            << " xadvance=" << c.xadvance << " page=" << c.page << " chnl=" << c.chnl << "\n";
    out << "kernings count=" << f.kernings.size() << "\n";
    for (const BmKerning& k : f.kernings)
        out << "kerning first=" << k.first << " second=" << k.second << " amount=" << k.amount << "\n";
    return out.str();
}

namespace {

// One line: its tag and its key=value pairs (quotes removed from quoted values).
struct Line {
    std::string tag;
    std::map<std::string, std::string> values;
};

// Splits `char id=65 x=0` into the tag "char" and the pairs id and x. A blank line gives an empty
// tag and succeeds; a key without '=' or an unclosed quote fails. Treating '\r' as space lets
// files with Windows line ends through.
bool Split(const std::string& text, Line& line) {
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
    };
    skipSpace();
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') line.tag += text[i++];
    while (true) {
        skipSpace();
        if (i >= text.size()) return true;
        std::string key;
        while (i < text.size() && text[i] != '=' && text[i] != ' ') key += text[i++];
        if (i >= text.size() || text[i] != '=') return false;
        ++i;
        std::string value;
        if (i < text.size() && text[i] == '"') {
            const size_t end = text.find('"', i + 1);
            if (end == std::string::npos) return false;
            // Quoted values are cut out whole, so a face name may contain spaces, and an empty
            // pair of quotes gives an empty value.
            value = text.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
                value += text[i++];
        }
        line.values[key] = value;
    }
}

// The whole value must be a number: "-3" passes, while "12px", an empty value or one too large for
// an int fails. A missing key leaves out as it was, so defaults survive.
bool Int(const Line& line, const char* key, int& out) {
    auto it = line.values.find(key);
    if (it == line.values.end()) return false;
    const std::string& v = it->second;
    const auto result = std::from_chars(v.data(), v.data() + v.size(), out);
    return result.ec == std::errc() && result.ptr == v.data() + v.size();
}

}  // namespace

bool ParseBmFont(const std::string& text, BmFont& font, std::string& error) {
    BmFont f;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    // -1 means the line was not seen. No vector size equals it, so a chars line is required,
    // whereas the kernings count is compared only if one was given.
    int charsExpected = -1, kerningsExpected = -1, pagesExpected = -1;
    bool haveInfo = false, haveCommon = false;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, raw)) {
        ++number;
        Line line;
        if (!Split(raw, line)) return fail("not a list of key=value pairs");
        if (line.tag.empty()) continue;
        if (line.tag == "info") {
            haveInfo = true;
            f.face = line.values["face"];
            if (!Int(line, "size", f.size)) return fail("info without a size");
        } else if (line.tag == "common") {
            haveCommon = true;
            if (!Int(line, "lineHeight", f.lineHeight) || !Int(line, "base", f.base) ||
                !Int(line, "scaleW", f.scaleW) || !Int(line, "scaleH", f.scaleH) ||
                !Int(line, "pages", pagesExpected))
                return fail("common needs lineHeight, base, scaleW, scaleH and pages");
            if (f.lineHeight <= 0 || f.scaleW <= 0 || f.scaleH <= 0 || pagesExpected < 1)
                return fail("common has a size of zero or no pages");
        } else if (line.tag == "page") {
            int id = -1;
            // Ids must run 0, 1, 2 and so on, because a page's id is its index in pages.
            if (!Int(line, "id", id) || id != static_cast<int>(f.pages.size()))
                return fail("pages out of order");
            // Indexing the map yields an empty string for a missing key, so this catches both an
            // absent and an empty name.
            if (line.values["file"].empty()) return fail("page without a file");
            f.pages.push_back(line.values["file"]);
        } else if (line.tag == "chars") {
            if (!Int(line, "count", charsExpected)) return fail("chars without a count");
        } else if (line.tag == "char") {
            BmChar c;
            if (!Int(line, "id", c.id) || !Int(line, "x", c.x) || !Int(line, "y", c.y) ||
                !Int(line, "width", c.width) || !Int(line, "height", c.height) ||
                !Int(line, "xoffset", c.xoffset) || !Int(line, "yoffset", c.yoffset) ||
                !Int(line, "xadvance", c.xadvance) || !Int(line, "page", c.page))
                return fail("char line missing a field");
            // Optional, so the result is ignored; without the key, chnl keeps its default of 15.
            Int(line, "chnl", c.chnl);
            // The checks below need the page size and page count from the common line.
            if (!haveCommon) return fail("char before common");
            // The right and bottom edges may touch the border: on a page 256 wide, x = 250 with
            // width 6 fits and width 7 is refused.
            if (c.x < 0 || c.y < 0 || c.width < 0 || c.height < 0 || c.x + c.width > f.scaleW ||
                c.y + c.height > f.scaleH)
                return fail("char " + std::to_string(c.id) + " lies outside the page");
            if (c.page < 0 || c.page >= pagesExpected)
                return fail("char " + std::to_string(c.id) + " on no page");
            f.chars.push_back(c);
        } else if (line.tag == "kernings") {
            if (!Int(line, "count", kerningsExpected)) return fail("kernings without a count");
        } else if (line.tag == "kerning") {
            BmKerning k;
            if (!Int(line, "first", k.first) || !Int(line, "second", k.second) ||
                !Int(line, "amount", k.amount))
                return fail("kerning line missing a field");
            f.kernings.push_back(k);
        } else {
            return fail("unknown line '" + line.tag + "'");
        }
    }
    if (!haveInfo || !haveCommon) return fail("no info or no common line");
    if (static_cast<int>(f.pages.size()) != pagesExpected) return fail("fewer page lines than pages");
    if (charsExpected != static_cast<int>(f.chars.size()))
        return fail("chars count disagrees with the char lines");
    if (kerningsExpected >= 0 && kerningsExpected != static_cast<int>(f.kernings.size()))
        return fail("kernings count disagrees with the kerning lines");
    font = std::move(f);
    return true;
}

}  // namespace assetgen
