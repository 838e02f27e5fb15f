#include "eng/label.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>
#include <sstream>

#include "eng/files.h"
#include "eng/log.h"
#include "eng/render.h"
#include "eng/utf8.h"

namespace eng {
namespace {

// One line of the format: a tag, then key=value pairs; values may be quoted.
struct FontLine {
    std::string tag;
    std::map<std::string, std::string> values;
};

// "char id=65 x=10" gives the tag "char" and the values id "65" and x "10". Quotes let a value
// contain spaces, with no escapes inside them. A repeated key keeps its last value, and a blank
// line succeeds with an empty tag.
bool SplitLine(const std::string& line, FontLine& out, std::string& why) {
    out = FontLine{};
    std::size_t i = 0, n = line.size();
    auto skipSpace = [&] {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpace();
    while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') out.tag += line[i++];
    for (skipSpace(); i < n; skipSpace()) {
        std::string key;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t') key += line[i++];
        // The equals sign must follow the key directly: "id = 5" is refused.
        if (i >= n || line[i] != '=') {
            why = "\"" + key + "\" has no value";
            return false;
        }
        ++i;  // '='
        std::string value;
        if (i < n && line[i] == '"') {
            ++i;
            while (i < n && line[i] != '"') value += line[i++];
            if (i >= n) {
                why = "unterminated quote after " + key;
                return false;
            }
            ++i;
        } else {
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') value += line[i++];
        }
        out.values[key] = value;
    }
    return true;
}

// Accepts only half the int range, so two accepted values can be added without overflow. Text
// after the number, as in "12px", is refused, and out is then unchanged.
bool ToInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < INT_MIN / 2 || value > INT_MAX / 2) return false;
    out = static_cast<int>(value);
    return true;
}

// Keeps the slash so that a file name can be appended: "fonts/a.fnt" gives "fonts/", and a bare
// name gives an empty string.
std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::map<std::string, BitmapFont*>& FontCache() {
    // Allocated and never deleted, so the map is still there for code that runs during static
    // destruction.
    static std::map<std::string, BitmapFont*>* cache = new std::map<std::string, BitmapFont*>;
    return *cache;
}

// Fonts that failed once: asked for again, they fail quietly (one log line per font).
std::set<std::string>& FailedFonts() {
    static std::set<std::string>* failed = new std::set<std::string>;
    return *failed;
}

}  // namespace

// --- BitmapFont ---

BitmapFont* BitmapFont::Parse(const std::string& text, const std::string& path, std::string* error) {
    auto* font = new BitmapFont;
    font->path_ = path;
    std::string why;
    int lineNumber = 0;
    int pageCount = -1;
    int expectedChars = -1;
    int charLines = 0;
    std::vector<std::string> pageFiles;

    auto failAt = [&](const std::string& reason) {
        why = "line " + std::to_string(lineNumber) + ": " + reason;
        return false;
    };
    auto number = [&](const FontLine& line, const char* key, int& out, bool required, int fallback) {
        auto found = line.values.find(key);
        if (found == line.values.end()) {
            if (required) return failAt(line.tag + " without " + key);
            out = fallback;
            return true;
        }
        if (!ToInt(found->second, out))
            return failAt(std::string(key) + "=" + found->second + " is not a number");
        return true;
    };

    auto parseAll = [&]() -> bool {
        std::istringstream in(text);
        std::string raw;
        FontLine line;
        while (std::getline(in, raw)) {
            ++lineNumber;
            std::string reason;
            if (!SplitLine(raw, line, reason)) return failAt(reason);
            if (line.tag.empty() || line.tag == "info" || line.tag == "kernings") continue;
            if (line.tag == "common") {
                if (!number(line, "lineHeight", font->lineHeight_, true, 0)) return false;
                if (!number(line, "base", font->base_, false, 0)) return false;
                if (!number(line, "pages", pageCount, false, 1)) return false;
                if (font->lineHeight_ <= 0) return failAt("lineHeight must be positive");
                if (pageCount < 1 || pageCount > 64) return failAt("pages must be 1 to 64");
                pageFiles.assign(static_cast<std::size_t>(pageCount), std::string());
            } else if (line.tag == "page") {
                if (pageCount < 0) return failAt("page before common");
                int id = 0;
                if (!number(line, "id", id, true, 0)) return false;
                if (id < 0 || id >= pageCount)
                    return failAt("page id " + std::to_string(id) + " out of range");
                auto file = line.values.find("file");
                if (file == line.values.end() || file->second.empty()) return failAt("page without file");
                pageFiles[static_cast<std::size_t>(id)] = file->second;
            } else if (line.tag == "chars") {
                if (!number(line, "count", expectedChars, true, 0)) return false;
                if (expectedChars < 0) return failAt("negative chars count");
            } else if (line.tag == "char") {
                if (pageCount < 0) return failAt("char before common");
                int id = 0;
                Glyph g;
                if (!number(line, "id", id, true, 0) || !number(line, "x", g.x, true, 0) ||
                    !number(line, "y", g.y, true, 0) || !number(line, "width", g.width, true, 0) ||
                    !number(line, "height", g.height, true, 0) ||
                    !number(line, "xoffset", g.xoffset, true, 0) ||
                    !number(line, "yoffset", g.yoffset, true, 0) ||
                    !number(line, "xadvance", g.xadvance, true, 0) || !number(line, "page", g.page, false, 0))
                    return false;
                if (id < 0) return failAt("negative char id");
                if (g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0)
                    return failAt("negative glyph rectangle");
                if (g.page < 0 || g.page >= pageCount)
                    return failAt("char on page " + std::to_string(g.page) + " that does not exist");
                font->glyphs_[static_cast<uint32_t>(id)] = g;
                ++charLines;
            } else if (line.tag == "kerning") {
                int first = 0, second = 0, amount = 0;
                if (!number(line, "first", first, true, 0) || !number(line, "second", second, true, 0) ||
                    !number(line, "amount", amount, true, 0))
                    return false;
                font->kernings_[{static_cast<uint32_t>(first), static_cast<uint32_t>(second)}] = amount;
            }
        }
        if (pageCount < 0) return failAt("no common line");
        if (expectedChars >= 0 && charLines != expectedChars)
            return failAt("cut short: " + std::to_string(charLines) + " of " + std::to_string(expectedChars) +
                          " characters");
        for (std::size_t id = 0; id < pageFiles.size(); ++id) {
            if (pageFiles[id].empty()) return failAt("page " + std::to_string(id) + " has no file");
            std::string image = FolderOf(path) + pageFiles[id];
            if (!Files::Inst().Exists(Files::Inst().FullPath(image)))
                return failAt("page image " + image + " is missing");
            Texture* texture = Textures::Inst().Get(image);
            if (!texture) return failAt("page image " + image + " cannot be read");
            font->pages_.emplace_back(texture);
        }
        return true;
    };

    if (!parseAll()) {
        log::Console("BitmapFont: " + path + ": " + why, log::Priority::Warn);
        if (error) *error = why;
        font->Release();
        return nullptr;
    }
    return font;
}

BitmapFont* BitmapFont::Get(const std::string& name) {
    std::string path = Files::Inst().FullPath(name);
    auto& cache = FontCache();
    auto found = cache.find(path);
    if (found != cache.end()) return found->second;
    if (FailedFonts().count(path)) return nullptr;
    std::string text;
    if (!Files::Inst().ReadAll(path, text)) {
        log::Console("BitmapFont: cannot read font " + name, log::Priority::Warn);
        FailedFonts().insert(path);
        return nullptr;
    }
    BitmapFont* font = Parse(text, path);
    if (!font) {
        FailedFonts().insert(path);
        return nullptr;
    }
    cache[path] = font;  // the cache keeps the creation reference
    return font;
}

void BitmapFont::ClearCache() {
    for (auto& [path, font] : FontCache()) font->Release();
    FontCache().clear();
    FailedFonts().clear();
}

Texture* BitmapFont::Page(int index) const {
    if (index < 0 || index >= PageCount()) return nullptr;
    return pages_[static_cast<std::size_t>(index)].get();
}

const Glyph* BitmapFont::Find(uint32_t codePoint) const {
    auto found = glyphs_.find(codePoint);
    return found == glyphs_.end() ? nullptr : &found->second;
}

// A pair without an entry needs no adjustment and gives 0.
int BitmapFont::Kerning(uint32_t first, uint32_t second) const {
    auto found = kernings_.find({first, second});
    return found == kernings_.end() ? 0 : found->second;
}

// --- TextLabel ---

TextLabel* TextLabel::Create(const std::string& text, const std::string& font, TextAlign align) {
    return MakeAtFrameEnd<TextLabel>(text, font, align);
}

TextLabel::TextLabel(const std::string& text, const std::string& font, TextAlign align)
    : text_(text), fontName_(font), align_(align), font_(BitmapFont::Get(font)) {
    SetAnchor({0.5f, 0.5f});
    Layout();
}

void TextLabel::SetText(const std::string& text) {
    // Spares a new layout when nothing changed; FrameStats::Draw sets its text on every call.
    if (text == text_) return;
    text_ = text;
    Layout();
}

void TextLabel::SetAlign(TextAlign align) {
    if (align == align_) return;
    align_ = align;
    Layout();
}

void TextLabel::Layout() {
    glyphs_.clear();
    lineCount_ = 0;
    if (!font_ || text_.empty()) {
        SetContentSize(Size());
        return;
    }
    const BitmapFont& font = *font_.get();
    const float lineHeight = static_cast<float>(font.LineHeight());
    std::vector<int> lineOf;    // line of each glyph quad
    std::vector<float> widths;  // width of each line
    float pen = 0.0f, lineRight = 0.0f;
    int line = 0;
    uint32_t previous = 0;
    for (std::size_t at = 0; at < text_.size();) {
        uint32_t code = utf8::Next(text_, at);
        if (code == '\n') {
            widths.push_back(lineRight);
            ++line;
            pen = lineRight = 0.0f;
            previous = 0;
            continue;
        }
        const Glyph* glyph = font.Find(code);
        if (!glyph) continue;  // the font does not have it: skipped
        if (previous) pen += static_cast<float>(font.Kerning(previous, code));
        float left = pen + static_cast<float>(glyph->xoffset);
        if (glyph->width > 0 && glyph->height > 0) {
            GlyphQuad quad;
            // Top of the glyph measured down from the top of the text, for now.
            // In floating point: a line height near the int limit times a few lines
            // would overflow an int.
            quad.rect = Rect(left, static_cast<float>(line) * lineHeight + static_cast<float>(glyph->yoffset),
                             static_cast<float>(glyph->width), static_cast<float>(glyph->height));
            quad.source = Rect(static_cast<float>(glyph->x), static_cast<float>(glyph->y),
                               static_cast<float>(glyph->width), static_cast<float>(glyph->height));
            quad.page = glyph->page;
            glyphs_.push_back(quad);
            lineOf.push_back(line);
            lineRight = std::max(lineRight, left + static_cast<float>(glyph->width));
        }
        pen += static_cast<float>(glyph->xadvance);
        lineRight = std::max(lineRight, pen);
        previous = code;
    }
    widths.push_back(lineRight);
    lineCount_ = line + 1;

    float width = *std::max_element(widths.begin(), widths.end());
    float height = static_cast<float>(lineCount_) * lineHeight;
    for (std::size_t i = 0; i < glyphs_.size(); ++i) {
        Rect& r = glyphs_[i].rect;
        float shift =
            align_ == TextAlign::Center ? (width - widths[static_cast<std::size_t>(lineOf[i])]) * 0.5f : 0.0f;
        // To the label's space: origin at the bottom left, y up.
        r = Rect(r.origin.x + shift, height - r.origin.y - r.size.height, r.size.width, r.size.height);
    }
    SetContentSize(Size(width, height));
}

void TextLabel::Draw(DrawContext& context) {
    if (!font_ || glyphs_.empty()) return;
    const Affine& world = WorldTransform();
    Color4 color{Color().r, Color().g, Color().b, Opacity()};
    for (const GlyphQuad& glyph : glyphs_) {
        // A context that only counts gets the page of each quad, without the work of computing
        // corners.
        if (!context.WantsQuads()) {
            context.CountQuad(font_->Page(glyph.page));
            continue;
        }
        // Parse has checked every glyph's page number against the page count, so the index is in
        // range.
        Quad& quad = context.NewQuad(font_->Page(glyph.page));
        SetCorners(quad, world, glyph.rect);
        quad.source = glyph.source;
        quad.color = color;
    }
}

}  // namespace eng
