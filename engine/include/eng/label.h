// Bitmap-font text: BitmapFont (a parsed font in the BMFont text format, cached by
// path) and TextLabel (a node that lays a string out in such a font).
//
// The format is line based: "info", "common" (lineHeight, base, pages), "page" (id,
// file), "chars", "char" (id, x, y, width, height, xoffset, yoffset, xadvance, page),
// "kernings", "kerning" (first, second, amount). A font that is missing, cut short or
// malformed (or whose page image is missing) fails to load with one log line naming the
// file and the line; a label with such a font is empty and keeps its text.
//
// Layout: lines are broken at "\n"; a character the font does not have is skipped. The
// content size is the widest line by the number of lines times lineHeight. Each glyph
// becomes a quad in the label's space (origin bottom left, y up) with its rectangle in
// the page image, which is all a renderer needs.
// Depends on object.h, geometry.h, node.h, texture.h, files.h, log.h.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "eng/geometry.h"
#include "eng/node.h"
#include "eng/object.h"
#include "eng/texture.h"

namespace eng {

struct Glyph {
    int x = 0, y = 0, width = 0, height = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int page = 0;
};

class BitmapFont : public Object {
public:
    // The font of a .fnt file through the search paths, parsed once and cached (the
    // cache holds one reference). Null with one log line on any failure.
    static BitmapFont* Get(const std::string& name);
    static void ClearCache();

    // Parses the text of a font; page images are looked up beside `path`. Null with
    // one log line (and the reason in `error`) when the text is not a valid font.
    static BitmapFont* Parse(const std::string& text, const std::string& path, std::string* error = nullptr);

    const std::string& Path() const { return path_; }
    int LineHeight() const { return lineHeight_; }
    int Base() const { return base_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    Texture* Page(int index) const;
    const Glyph* Find(uint32_t codePoint) const;
    int Kerning(uint32_t first, uint32_t second) const;

private:
    BitmapFont() = default;
    std::string path_;
    int lineHeight_ = 0;
    int base_ = 0;
    std::vector<Held<Texture>> pages_;
    std::map<uint32_t, Glyph> glyphs_;
    std::map<std::pair<uint32_t, uint32_t>, int> kernings_;
};

enum class TextAlign { Left, Center };

struct GlyphQuad {
    Rect rect;    // in the label's space
    Rect source;  // in the page image, pixels, origin top left
    int page = 0;
};

class TextLabel : public Node {
public:
    // Handed to the frame-end release. A font that fails to load gives an empty label.
    static TextLabel* Create(const std::string& text, const std::string& font,
                             TextAlign align = TextAlign::Left);
    TextLabel(const std::string& text, const std::string& font, TextAlign align);

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    TextAlign Align() const { return align_; }
    void SetAlign(TextAlign align);
    const std::string& FontName() const { return fontName_; }
    BitmapFont* Font() const { return font_.get(); }
    const std::vector<GlyphQuad>& Glyphs() const { return glyphs_; }
    int LineCount() const { return lineCount_; }

    void Draw(DrawContext& context) override;

private:
    void Layout();

    std::string text_;
    std::string fontName_;
    TextAlign align_;
    Held<BitmapFont> font_;
    std::vector<GlyphQuad> glyphs_;
    int lineCount_ = 0;
};

}  // namespace eng
