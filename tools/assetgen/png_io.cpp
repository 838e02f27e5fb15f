/*
 * Converts between Cairo's premultiplied pixel words and straight RGBA bytes, and between those
 * bytes and PNG data held in memory. An Image passes through ToRgba before it is encoded row by
 * row; decoding gives an RgbaImage, which ToImage turns back into a surface. libpng's error
 * handler leaves by a long jump, so the write calls that follow the set-up sit in WriteRows, while
 * EncodePng owns the row table and the libpng structures around it.
 */
#include "png_io.h"

#include <png.h>

#include <cstring>

namespace assetgen {

RgbaImage ToRgba(const Image& image) {
    RgbaImage out;
    out.width = image.Width();
    out.height = image.Height();
    out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
    const unsigned char* data = image.Data();
    for (int y = 0; y < out.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * image.Stride());
        for (int x = 0; x < out.width; ++x) {
            const uint32_t p = row[x];
            const unsigned a = (p >> 24) & 0xff;
            uint8_t* o = &out.pixels[(static_cast<size_t>(y) * out.width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                // The word holds alpha in its top byte, then red, green and blue: c = 0 shifts by
                // 16 for red, c = 2 by 0 for blue.
                const unsigned v = (p >> (16 - 8 * c)) & 0xff;
                // Undoes the premultiplying with rounding: v = 64 at a = 128 gives (16320 + 64) /
                // 128 = 128. Zero alpha would divide by zero, and a channel above its alpha would
                // pass 255.
                o[c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (v * 255 + a / 2) / a));
            }
            o[3] = static_cast<uint8_t>(a);
        }
    }
    return out;
}

Image ToImage(const RgbaImage& rgba) {
    Image image(rgba.width, rgba.height);
    // The caller gets the invalid image and has to test Valid() itself.
    if (!image.Valid()) return image;
    unsigned char* data = image.Data();
    for (int y = 0; y < rgba.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * image.Stride());
        for (int x = 0; x < rgba.width; ++x) {
            const uint8_t* p = &rgba.pixels[(static_cast<size_t>(y) * rgba.width + x) * 4];
            const unsigned a = p[3];
            // Rounds to nearest: 128 at alpha 128 becomes 16511 / 255 = 64, which ToRgba turns
            // back into 128.
            auto pre = [a](unsigned v) { return (v * a + 127) / 255; };
            row[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
        }
    }
    // The pixels were written directly, so Cairo must be told before it draws from the surface.
    cairo_surface_mark_dirty(image.Surface());
    return image;
}

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void Flush(png_structp) {}

void OnPngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    // libpng requires that an error handler does not return.
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Kept apart from everything with a destructor: libpng reports errors by jumping back
// to the setjmp here.
bool WriteRows(png_structp png, png_infop info, const RgbaImage& rgba, std::vector<png_bytep>& rows,
               PngPacking packing) {
    // setjmp returns a second time, with 1, when OnPngError jumps; the message is in the caller's
    // error string by then.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(rgba.width), static_cast<png_uint_32>(rgba.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (packing == PngPacking::QuickToDecode) {
        // Level 0 stores the rows uncompressed, so a filter would save no bytes and only add work
        // when decoding.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, 0);
    } else {
        // One filter and a middle compression level: the soft art compresses nearly as
        // well as with the slowest settings, in a fraction of the time.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
        png_set_compression_level(png, 4);
    }
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    return true;
}

}  // namespace

bool EncodePng(const RgbaImage& rgba, std::string& bytes, std::string& error, PngPacking packing) {
    bytes.clear();
    if (rgba.width <= 0 || rgba.height <= 0) {
        error = "PNG encoding failed: an empty image";
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "PNG encoding failed: out of memory";
        return false;
    }
    png_set_write_fn(png, &bytes, AppendBytes, Flush);
    // The rows point into rgba.pixels and copy nothing. The table is built here because a jump out
    // of WriteRows must not skip a vector's destructor.
    std::vector<png_bytep> rows(static_cast<size_t>(rgba.height));
    for (int y = 0; y < rgba.height; ++y)
        rows[y] = const_cast<png_bytep>(&rgba.pixels[static_cast<size_t>(y) * rgba.width * 4]);
    const bool ok = WriteRows(png, info, rgba, rows, packing);
    png_destroy_write_struct(&png, &info);
    if (!ok) error = "PNG encoding failed: " + error;
    return ok;
}

bool EncodePng(const Image& image, std::string& bytes, std::string& error, PngPacking packing) {
    return EncodePng(ToRgba(image), bytes, error, packing);
}

bool DecodePng(const std::string& bytes, RgbaImage& out, std::string& error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        error = std::string("not a readable PNG: ") + png.message;
        return false;
    }
    // Set between the two read calls: libpng converts whatever the file holds to 8-bit RGBA, and
    // PNG_IMAGE_SIZE depends on it.
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        error = std::string("damaged PNG: ") + png.message;
        png_image_free(&png);
        return false;
    }
    // `out` is touched only after the whole image has been read, so a failure leaves it as it was.
    out.width = static_cast<int>(png.width);
    out.height = static_cast<int>(png.height);
    out.pixels = std::move(pixels);
    return true;
}

}  // namespace assetgen
