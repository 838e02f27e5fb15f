// The text field's text in the browser: the TextRaster of the GL renderer drawn by the
// page's 2-D canvas in the browser's own sans-serif face, instead of FreeType and a font
// file (which would be a megabyte of download for one line of text). The coverage is
// the drawn text's alpha, one line high (ascent to descent) and as wide as the advance.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>

#include "eng/log.h"
// The class's fields for FreeType have no use here.
#pragma clang diagnostic ignored "-Wunused-private-field"
#include "../sdl/text_raster.h"

namespace eng::sdl {

const char* const kFallbackFont = "sans-serif";

namespace {

// Draws the line and returns a malloc'd block: width, height, baseline (three int32)
// and then the width × height alpha bytes; null when nothing could draw.
// JavaScript, not C++:
// clang-format off
EM_JS(void*, js_draw_text, (int pixels, const char* utf8), {
    const text = UTF8ToString(utf8);
    let canvas = Module["varnothTextCanvas"];
    if (!canvas) {
        canvas = typeof OffscreenCanvas !== "undefined" ? new OffscreenCanvas(1, 1)
                                                         : document.createElement("canvas");
        Module["varnothTextCanvas"] = canvas;
    }
    const ctx = canvas.getContext("2d", {willReadFrequently : true});
    if (!ctx) return 0;
    const font = pixels + "px 'DejaVu Sans', sans-serif";
    ctx.font = font;
    const metrics = ctx.measureText(text);
    const ascent = Math.ceil(metrics.fontBoundingBoxAscent || pixels * 0.8);
    const descent = Math.ceil(metrics.fontBoundingBoxDescent || pixels * 0.2);
    const width = Math.ceil(metrics.width);
    const height = Math.max(1, ascent + descent);
    const block = _malloc(12 + width * height);
    if (!block) return 0;
    HEAP32[block >> 2] = width;
    HEAP32[(block >> 2) + 1] = height;
    HEAP32[(block >> 2) + 2] = ascent;
    if (width > 0) {
        canvas.width = width;
        canvas.height = height;
        ctx.font = font;  // resizing the canvas resets its state
        ctx.clearRect(0, 0, width, height);
        ctx.fillStyle = "#fff";
        ctx.textBaseline = "alphabetic";
        ctx.fillText(text, 0, ascent);
        const rgba = ctx.getImageData(0, 0, width, height).data;
        for (let i = 0; i < width * height; i++) HEAPU8[block + 12 + i] = rgba[i * 4 + 3];
    }
    return block;
});
// clang-format on

}  // namespace

struct TextRaster::FaceEntry {};

TextRaster::TextRaster() = default;
TextRaster::~TextRaster() = default;

bool TextRaster::Render(const std::string& font, int pixels, const std::string& utf8, Coverage& out) {
    void* block = js_draw_text(pixels, utf8.c_str());
    if (!block) {
        log::Console("TextRaster: the page could not draw text");
        return false;
    }
    int32_t header[3];
    std::memcpy(header, block, sizeof header);
    out.width = header[0];
    out.height = header[1];
    out.baseline = header[2];
    const auto* alpha = static_cast<const uint8_t*>(block) + sizeof header;
    out.alpha.assign(alpha,
                     alpha + static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    std::free(block);
    return true;
}

std::string TextRaster::FontFile(const std::string& font) {
    return kFallbackFont;
}

TextRaster::FaceEntry* TextRaster::Face(const std::string& font) {
    return nullptr;
}

}  // namespace eng::sdl
