/*
 * Turns one line of UTF-8 into an 8-bit coverage bitmap through FreeType. Render asks Face for an
 * open font, measures the glyphs in a first pass to size the bitmap, then draws them in a second.
 * Face starts the library on first need and resolves a name through two caches: one from names to
 * entries, one from files to entries, so names that lead to one file share a face. Sharing means
 * the pixel size is set again on each Render.
 */
#include "text_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "eng/files.h"
#include "eng/log.h"
#include "eng/utf8.h"

namespace eng::sdl {

const char* const kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct TextRaster::FaceEntry {
    std::string file;
    FT_Face face = nullptr;
};

namespace {
FT_Library Lib(void* library) {
    return static_cast<FT_Library>(library);
}
}  // namespace

TextRaster::TextRaster() : fallback_(kFallbackFont) {}

// The entries belong to byFile_; byName_ only borrows them, perhaps several times. Faces go before
// the library that holds them.
TextRaster::~TextRaster() {
    for (auto& [file, entry] : byFile_) {
        if (entry->face) FT_Done_Face(entry->face);
        delete entry;
    }
    if (library_) FT_Done_FreeType(Lib(library_));
}

TextRaster::FaceEntry* TextRaster::Face(const std::string& font) {
    auto known = byName_.find(font);
    // A null entry counts as known, so a name that failed is not searched for or logged again.
    if (known != byName_.end()) return known->second;

    if (!library_ && !libraryFailed_) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) {
            log::Console("TextRaster: FreeType cannot start; text fields show no text", log::Priority::Warn);
            libraryFailed_ = true;
        } else {
            library_ = library;
        }
    }
    if (!library_) return nullptr;

    auto open = [&](const std::string& file) -> FaceEntry* {
        auto found = byFile_.find(file);
        if (found != byFile_.end()) return found->second->face ? found->second : nullptr;
        auto* entry = new FaceEntry{file, nullptr};
        byFile_[file] = entry;  // failures are remembered too: each file is tried once
        if (FT_New_Face(Lib(library_), file.c_str(), 0, &entry->face) != 0) {
            entry->face = nullptr;
            return nullptr;
        }
        return entry;
    };

    Files& files = Files::Inst();
    std::string found;
    // The first candidate that exists ends the search; if it cannot be read, the fallback is next,
    // not the other candidates.
    for (const std::string& candidate :
         {font, font + ".ttf", font + ".otf", "fonts/" + font + ".ttf", "fonts/" + font + ".otf"}) {
        std::string path = files.FullPath(candidate);
        if (files.Exists(path)) {
            found = path;
            break;
        }
    }
    FaceEntry* entry = nullptr;
    if (!found.empty()) entry = open(found);
    if (!entry) {
        FaceEntry* fallback = open(fallback_);
        std::string why = found.empty() ? "not found" : found + " cannot be read";
        if (fallback) {
            log::Console("TextRaster: font " + font + " " + why + "; using " + fallback_,
                         log::Priority::Warn);
        } else {
            log::Console("TextRaster: font " + font + " " + why + " and the fallback " + fallback_ +
                             " cannot be read; text fields show no text",
                         log::Priority::Warn);
        }
        entry = fallback;
    }
    byName_[font] = entry;
    return entry;
}

std::string TextRaster::FontFile(const std::string& font) {
    FaceEntry* entry = Face(font);
    return entry ? entry->file : std::string();
}

bool TextRaster::Render(const std::string& font, int pixels, const std::string& utf8, Coverage& out) {
    FaceEntry* entry = Face(font);
    if (!entry) return false;
    FT_Face face = entry->face;
    // Zero or a negative size becomes 1, so the unsigned cast below cannot wrap.
    pixels = std::clamp(pixels, 1, 1024);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) != 0) {
        log::Console("TextRaster: " + entry->file + " has no size " + std::to_string(pixels),
                     log::Priority::Warn);
        return false;
    }
    // 26.6 fixed point: metrics are in 64ths of a pixel.
    int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    // FreeType's descender is negative below the baseline. Both parts round up to whole pixels:
    // -150 gives (150 + 63) >> 6 = 3 rows.
    int descender = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    int height = std::max(1, ascender + descender);

    // First pass: the pen's advance gives the width; glyphs that reach left of the pen
    // start or right of its end widen the bitmap.
    struct Placed {
        FT_UInt index;
        int penX;
    };
    std::vector<Placed> placed;
    int pen = 0, minX = 0, maxX = 0;
    FT_UInt previous = 0;
    bool kerning = FT_HAS_KERNING(face);
    // The loop has no step of its own; utf8::Next has to move `at` on.
    for (std::size_t at = 0; at < utf8.size();) {
        uint32_t code = utf8::Next(utf8, at);
        FT_UInt index = FT_Get_Char_Index(face, code);
        // Index 0 is the font's missing glyph: it is drawn but never kerned, and 0 also marks the
        // line's start.
        if (kerning && previous && index) {
            FT_Vector delta;
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta) == 0)
                pen += static_cast<int>(delta.x >> 6);
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) continue;
        int left = pen + static_cast<int>(face->glyph->metrics.horiBearingX >> 6);
        int right = left + static_cast<int>((face->glyph->metrics.width + 63) >> 6);
        minX = std::min(minX, left);
        maxX = std::max(maxX, right);
        placed.push_back({index, pen});
        pen += static_cast<int>((face->glyph->advance.x + 63) >> 6);
        previous = index;
    }
    // Trailing spaces have no ink, so the pen's end must count as well.
    maxX = std::max(maxX, pen);

    Coverage coverage;
    // minX is never above 0. With minX -2 and maxX 10 the width is 12, and each glyph shifts right
    // by 2 when drawn.
    coverage.width = placed.empty() ? 0 : maxX - minX;
    coverage.height = height;
    coverage.baseline = ascender;
    coverage.alpha.assign(static_cast<std::size_t>(coverage.width) * static_cast<std::size_t>(height), 0);
    for (const Placed& glyph : placed) {
        // A face has a single glyph slot that each load overwrites, so glyphs are loaded again
        // here rather than kept from the first pass.
        if (FT_Load_Glyph(face, glyph.index, FT_LOAD_RENDER) != 0) continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
        int originX = glyph.penX + face->glyph->bitmap_left - minX;
        // bitmap_top counts up from the baseline: with ascender 15 and top 11 the glyph starts at
        // row 4.
        int originY = ascender - face->glyph->bitmap_top;
        for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
            int y = originY + row;
            if (y < 0 || y >= height) continue;
            const uint8_t* src = bitmap.buffer + row * bitmap.pitch;
            for (int col = 0; col < static_cast<int>(bitmap.width); ++col) {
                int x = originX + col;
                if (x < 0 || x >= coverage.width) continue;
                uint8_t& dst =
                    coverage.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(coverage.width) +
                                   static_cast<std::size_t>(x)];
                // Neighbouring glyph boxes may overlap; the larger value wins, so one glyph's
                // empty corner does not erase another's ink.
                dst = std::max(dst, src[col]);
            }
        }
    }
    // `out` is written only here, so a false return leaves it untouched.
    out = std::move(coverage);
    return true;
}

}  // namespace eng::sdl
