/*
 * Turns TrueType outlines into a packed bitmap font, and separately wraps a TrueType file as a
 * Cairo font face. BuildFont rasterises each distinct character into coverage maps for the fill
 * and, if wanted, the rim, and MakeTile composites them into one RGBA tile. The tiles are then
 * placed on shelves, copied onto a single sheet and described in a BmFont whose offsets come from
 * the same pen-relative coordinates. Coverage and Tile both measure left and top from the pen with
 * top counted upwards, and this shared origin is what keeps the layers aligned. CairoFont ties the
 * lifetime of the FreeType objects to the Cairo face that uses them.
 */
#include "fonts.h"

#include "png_io.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <cairo-ft.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace assetgen {

namespace {

// An 8-bit coverage map placed relative to the pen (left, top as FreeType gives them).
struct Coverage {
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<float> alpha;
    float At(int x, int y) const {  // x, y relative to left/top
        // Zero outside the map lets MakeTile sample maps of different sizes over one tile without
        // bounds checks of its own.
        if (x < 0 || y < 0 || x >= width || y >= rows) return 0.0f;
        return alpha[static_cast<size_t>(y) * width + x];
    }
};

bool Rasterise(FT_Glyph glyph, Coverage& out) {
    FT_Glyph copy = glyph;
    // The final 0 keeps the caller's outline glyph alive; copy then points to a new bitmap glyph,
    // which is freed at the end.
    if (FT_Glyph_To_Bitmap(&copy, FT_RENDER_MODE_NORMAL, nullptr, 0) != 0) return false;
    auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(copy);
    const FT_Bitmap& b = bitmapGlyph->bitmap;
    out.left = bitmapGlyph->left;
    out.top = bitmapGlyph->top;
    out.width = static_cast<int>(b.width);
    out.rows = static_cast<int>(b.rows);
    out.alpha.assign(static_cast<size_t>(out.width) * out.rows, 0.0f);
    // Source rows are pitch bytes apart, which may differ from the width, while the stored map is
    // tightly packed. Bytes 0..255 become 0..1.
    for (int y = 0; y < out.rows; ++y)
        for (int x = 0; x < out.width; ++x)
            out.alpha[static_cast<size_t>(y) * out.width + x] = b.buffer[y * b.pitch + x] / 255.0f;
    FT_Done_Glyph(copy);
    return true;
}

struct Tile {
    int id = 0;
    int left = 0, top = 0;  // tile corner relative to the pen, y up
    int advance = 0;
    RgbaImage pixels;
    int x = 0, y = 0;  // place on the page
};

// Composites shadow, outline and the white fill into one straight-alpha RGBA tile.
Tile MakeTile(int id, int advance, const Coverage& fill, const Coverage* rim, bool shadow, int margin) {
    // The rim is the grown outline and covers the fill, so when there is one it sets the tile's
    // size.
    const Coverage& outer = rim ? *rim : fill;
    // The drop grows with the glyph: 40 rows give 40 / 16 + 1 = 3 pixels.
    const int shadowDrop = shadow ? std::max(1, fill.rows / 16 + 1) : 0;
    Tile t;
    t.id = id;
    t.advance = advance;
    t.left = outer.left - margin;
    // y points up here, so the margin is added to the top but subtracted from the left.
    t.top = outer.top + margin;
    const int w = outer.width + 2 * margin;
    // The extra rows lie at the bottom, where the lowered shadow needs them.
    const int h = outer.rows + 2 * margin + shadowDrop;
    t.pixels.width = w;
    t.pixels.height = h;
    t.pixels.pixels.assign(static_cast<size_t>(w) * h * 4, 0);
    // A character without ink, such as a space, keeps its id and advance but has no pixels, and
    // the packing gives it no room.
    if (outer.width == 0 || outer.rows == 0) {
        t.pixels.width = t.pixels.height = 0;
        t.pixels.pixels.clear();
        return t;
    }
    // Coverage of a map at tile pixel (x, y).
    auto sample = [&](const Coverage& c, int x, int y) {
        // Goes from tile pixel to pen position to map pixel. For the outer map with margin 3, tile
        // pixel (3, 3) lands on map pixel (0, 0).
        return c.At(x + t.left - c.left, y - (t.top - c.top));
    };
    std::vector<float> shade(static_cast<size_t>(w) * h, 0.0f);
    if (shadow) {
        // Reading shadowDrop rows higher moves the shape down by that much before it is blurred.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                shade[static_cast<size_t>(y) * w + x] = sample(outer, x, y - shadowDrop);
        BlurCoverage(shade, w, h, std::max(2, margin));
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Dark layers first, then white over them (straight alpha "over").
            float r = 0, a = 0;
            auto over = [&](float value, float alpha) {
                // One gray value is enough because every layer is neutral. A half-covered white
                // pixel over a full rim (gray 0.08, alpha 0.85), without shadow, gives alpha 0.5 +
                // 0.85 * 0.5 = 0.925 and gray (0.5 + 0.034) / 0.925, about 0.58.
                const float outA = alpha + a * (1 - alpha);
                if (outA > 0) r = (value * alpha + r * a * (1 - alpha)) / outA;
                a = outA;
            };
            if (shadow) over(0.04f, shade[static_cast<size_t>(y) * w + x] * 0.55f);
            if (rim) over(0.08f, sample(*rim, x, y) * 0.85f);
            over(1.0f, sample(fill, x, y));
            uint8_t* p = &t.pixels.pixels[(static_cast<size_t>(y) * w + x) * 4];
            const auto v = static_cast<uint8_t>(std::lround(std::clamp(r, 0.0f, 1.0f) * 255));
            // A slightly cool dark keeps the rim from looking muddy under tints.
            p[0] = v;
            p[1] = v;
            // The rim's gray of 20 gets a blue of 30; from 128 up the channels stay equal, so the
            // white fill takes a tint evenly.
            p[2] = static_cast<uint8_t>(std::min(255, v + (v < 128 ? 10 : 0)));
            p[3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
        }
    return t;
}

// 300 gives 512 and 256 stays 256; anything below 2 gives 1.
int NextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

}  // namespace

bool BuildFont(const FontSpec& spec, BmFont& font, Image& page, std::string& error) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "FreeType did not start";
        return false;
    }
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
    // Each return after this point goes through here. The stroker and the face belong to the
    // library, so they are released before it.
    auto done = [&](bool ok) {
        if (stroker) FT_Stroker_Done(stroker);
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(library);
        return ok;
    };
    if (FT_New_Face(library, spec.ttfPath.c_str(), 0, &face) != 0) {
        error = "cannot read the font " + spec.ttfPath + " (missing, truncated or not a font)";
        return done(false);
    }
    // A width of 0 tells FreeType to use the same size as the height.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(spec.pixelSize)) != 0) {
        error = "the font " + spec.ttfPath + " cannot be scaled to " + std::to_string(spec.pixelSize) + " px";
        return done(false);
    }
    if (spec.outline > 0) {
        FT_Stroker_New(library, &stroker);
        // FreeType measures the radius in 1/64 pixel, so an outline of 2 is passed as 128. The
        // radius counts from the glyph's edge to one side, which makes it the full rim width.
        FT_Stroker_Set(stroker, spec.outline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    }
    // Empty border around the outer coverage, beyond the rim itself: outline 2 with a shadow gives
    // 4.
    const int margin = spec.outline + (spec.shadow ? 2 : 1);

    std::vector<int> ids;
    // A character listed twice must not get two tiles. The sorted ids also set the order of the
    // descriptions and the kerning pairs.
    for (char32_t c : spec.characters)
        if (std::find(ids.begin(), ids.end(), static_cast<int>(c)) == ids.end())
            ids.push_back(static_cast<int>(c));
    std::sort(ids.begin(), ids.end());
    // A character as a message names it: itself when plain ASCII, else U+XXXX.
    auto named = [](int id) {
        if (id >= 32 && id < 127) return "'" + std::string(1, static_cast<char>(id)) + "'";
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(id));
        return std::string(name);
    };

    std::vector<Tile> tiles;
    for (int id : ids) {
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(id));
        // Index 0 is the font's placeholder for characters it lacks; it counts as an error, so no
        // placeholder reaches the page.
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0) {
            error = "the font " + spec.ttfPath + " has no usable glyph for " + named(id);
            return done(false);
        }
        FT_Glyph glyph = nullptr;
        // The face has a single glyph slot that the next load overwrites, so the glyph is copied
        // out of it.
        if (FT_Get_Glyph(face->glyph, &glyph) != 0) {
            error = "the font " + spec.ttfPath + " gives a damaged glyph for " + named(id);
            return done(false);
        }
        // The advance comes in 1/64 pixel: 1184 is 18.5, rounds to 19, and becomes 21 with an
        // outline of 2.
        const int advance = static_cast<int>(std::lround(face->glyph->advance.x / 64.0)) + spec.outline;
        Coverage fill, rim;
        bool ok = Rasterise(glyph, fill);
        bool haveRim = false;
        if (ok && stroker && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Glyph stroked = glyph;
            FT_Glyph_Copy(glyph, &stroked);
            // The 0 selects the outside border, and the 1 lets FreeType free the unstroked copy as
            // it is replaced. If stroking fails, the character is drawn without a rim and the font
            // still builds.
            if (FT_Glyph_StrokeBorder(&stroked, stroker, 0, 1) == 0) haveRim = Rasterise(stroked, rim);
            FT_Done_Glyph(stroked);
        }
        FT_Done_Glyph(glyph);
        if (!ok) {
            error = "the font " + spec.ttfPath + " cannot draw " + named(id);
            return done(false);
        }
        tiles.push_back(MakeTile(id, advance, fill, haveRim ? &rim : nullptr, spec.shadow, margin));
    }

    // Shelf packing, tallest first, two pixels apart so filtering never bleeds.
    std::vector<Tile*> order;
    // Only pointers are sorted, so tiles keeps its id order for the descriptions; it must not grow
    // while they are in use.
    for (Tile& t : tiles) order.push_back(&t);
    // Equal heights keep their id order, so the layout is the same for the same input.
    std::stable_sort(order.begin(), order.end(),
                     [](const Tile* a, const Tile* b) { return a->pixels.height > b->pixels.height; });
    const int gap = 2;
    int x = gap, y = gap, shelf = 0;
    for (Tile* t : order) {
        if (t->pixels.width == 0) {
            t->x = t->y = 0;
            continue;
        }
        // On a 512 page at x = 480, a tile 30 wide just fits (480 + 30 + 2 = 512), while one 31
        // wide starts a new shelf.
        if (x + t->pixels.width + gap > spec.pageWidth) {
            x = gap;
            y += shelf + gap;
            shelf = 0;
        }
        t->x = x;
        t->y = y;
        x += t->pixels.width + gap;
        // Tiles come tallest first, so the first tile of a shelf sets its height.
        shelf = std::max(shelf, t->pixels.height);
    }
    const int pageHeight = NextPowerOfTwo(y + shelf + gap);

    RgbaImage sheet;
    sheet.width = spec.pageWidth;
    sheet.height = pageHeight;
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 0);
    // Plain row copies suffice because the tiles do not overlap; empty tiles have height 0 and are
    // skipped.
    for (const Tile& t : tiles)
        for (int row = 0; row < t.pixels.height; ++row)
            std::copy_n(&t.pixels.pixels[static_cast<size_t>(row) * t.pixels.width * 4], t.pixels.width * 4,
                        &sheet.pixels[(static_cast<size_t>(t.y + row) * sheet.width + t.x) * 4]);
    // All failing returns lie above this line, so a failed call leaves page and font as the caller
    // passed them.
    page = ToImage(sheet);

    const FT_Size_Metrics& metrics = face->size->metrics;
    BmFont f;
    f.face = spec.face;
    f.size = spec.pixelSize;
    f.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    for (int& p : f.padding) p = margin;
    f.spacing[0] = f.spacing[1] = gap;
    f.outline = spec.outline;
    // The rim rises above the ascender, so the baseline moves down by one outline; the line height
    // grows by two, for the rim above and below.
    f.base = static_cast<int>(std::lround(metrics.ascender / 64.0)) + spec.outline;
    f.lineHeight = static_cast<int>(std::lround(metrics.height / 64.0)) + 2 * spec.outline;
    f.scaleW = sheet.width;
    f.scaleH = sheet.height;
    f.pages.push_back(spec.pageFile);
    for (const Tile& t : tiles) {
        BmChar c;
        c.id = t.id;
        c.x = t.x;
        c.y = t.y;
        c.width = t.pixels.width;
        c.height = t.pixels.height;
        c.xoffset = t.left;
        // Turns the upward distance from the baseline into a downward one from the line's top:
        // base 31 and tile top 28 give 3.
        c.yoffset = f.base - t.top;
        c.xadvance = t.advance;
        f.chars.push_back(c);
    }
    if (FT_HAS_KERNING(face)) {
        // Tries each ordered pair, a on the left and b on the right, since kerning differs by
        // order. Pairs that round to 0 pixels are left out to keep the table short.
        for (int a : ids)
            for (int b : ids) {
                FT_Vector k;
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, a), FT_Get_Char_Index(face, b),
                                   FT_KERNING_DEFAULT, &k) != 0)
                    continue;
                const int amount = static_cast<int>(std::lround(k.x / 64.0));
                if (amount != 0) f.kernings.push_back({a, b, amount});
            }
    }
    font = std::move(f);
    return done(true);
}

namespace {

struct FaceHolder {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// Cairo calls this when the font face's last reference goes. The face is closed before the library
// that made it.
void ReleaseHolder(void* data) {
    auto* holder = static_cast<FaceHolder*>(data);
    FT_Done_Face(holder->face);
    FT_Done_FreeType(holder->library);
    delete holder;
}

// Cairo identifies the user data by this object's address; its contents do not matter.
const cairo_user_data_key_t kHolderKey = {};

}  // namespace

CairoFont::~CairoFont() {
    // Drops only this object's reference; a context still using the face keeps it and the FreeType
    // objects alive.
    if (face_) cairo_font_face_destroy(face_);
}

bool CairoFont::Load(const std::string& ttfPath, std::string& error) {
    auto* holder = new FaceHolder;
    if (FT_Init_FreeType(&holder->library) != 0 ||
        FT_New_Face(holder->library, ttfPath.c_str(), 0, &holder->face) != 0) {
        error = "cannot read the font " + ttfPath + " (missing, truncated or not a font)";
        // When FT_New_Face fails there is no face to close, so only a library that did start is
        // released.
        if (holder->library) FT_Done_FreeType(holder->library);
        delete holder;
        return false;
    }
    // Cairo uses the FreeType face without owning it, so closing it early would leave the font
    // face with a dangling pointer.
    face_ = cairo_ft_font_face_create_for_ft_face(holder->face, 0);
    // On success the holder belongs to Cairo. On failure Cairo does not call the release function,
    // so it is called here by hand.
    if (cairo_font_face_set_user_data(face_, &kHolderKey, holder, ReleaseHolder) != CAIRO_STATUS_SUCCESS) {
        error = "Cairo cannot use the font " + ttfPath;
        ReleaseHolder(holder);
        cairo_font_face_destroy(face_);
        face_ = nullptr;
        return false;
    }
    return true;
}

}  // namespace assetgen
