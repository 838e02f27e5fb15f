// Bitmap fonts made from TrueType files with FreeType: white glyphs with alpha (so the
// game can tint them), an optional soft dark outline and drop shadow for reading over
// pictures, packed onto one page. Also a Cairo font face for words drawn into images.
// Depends on FreeType, Cairo, canvas.h and bmfont.h.
#pragma once

#include "bmfont.h"
#include "canvas.h"

#include <cairo.h>

#include <string>

namespace assetgen {

struct FontSpec {
    std::string ttfPath;
    std::string face;      // name written into the description
    int pixelSize = 0;     // em size in pixels
    int outline = 0;       // dark rim width in pixels; 0 for none
    bool shadow = false;   // soft shadow below the glyphs
    std::string pageFile;  // page image name written into the description
    int pageWidth = 512;
    std::u32string characters;  // every character the font must hold
};

// False with a reason when the font file cannot be read or lacks a glyph.
bool BuildFont(const FontSpec& spec, BmFont& font, Image& page, std::string& error);

// A Cairo font face for a TrueType file; it keeps the FreeType face alive for as long
// as Cairo holds it.
class CairoFont {
public:
    CairoFont() = default;
    ~CairoFont();
    CairoFont(const CairoFont&) = delete;
    CairoFont& operator=(const CairoFont&) = delete;
    bool Load(const std::string& ttfPath, std::string& error);
    cairo_font_face_t* Face() const { return face_; }

private:
    cairo_font_face_t* face_ = nullptr;
};

}  // namespace assetgen
