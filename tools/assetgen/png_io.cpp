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
                const unsigned v = (p >> (16 - 8 * c)) & 0xff;
                o[c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (v * 255 + a / 2) / a));
            }
            o[3] = static_cast<uint8_t>(a);
        }
    }
    return out;
}

Image ToImage(const RgbaImage& rgba) {
    Image image(rgba.width, rgba.height);
    if (!image.Valid()) return image;
    unsigned char* data = image.Data();
    for (int y = 0; y < rgba.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * image.Stride());
        for (int x = 0; x < rgba.width; ++x) {
            const uint8_t* p = &rgba.pixels[(static_cast<size_t>(y) * rgba.width + x) * 4];
            const unsigned a = p[3];
            auto pre = [a](unsigned v) { return (v * a + 127) / 255; };
            row[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
        }
    }
    cairo_surface_mark_dirty(image.Surface());
    return image;
}

bool EncodePng(const RgbaImage& rgba, std::string& bytes, std::string& error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(rgba.width);
    png.height = static_cast<png_uint_32>(rgba.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgba.pixels.data(), 0, nullptr)) {
        error = std::string("PNG encoding failed: ") + png.message;
        return false;
    }
    bytes.resize(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, rgba.pixels.data(), 0, nullptr)) {
        error = std::string("PNG encoding failed: ") + png.message;
        return false;
    }
    bytes.resize(size);
    return true;
}

bool EncodePng(const Image& image, std::string& bytes, std::string& error) {
    return EncodePng(ToRgba(image), bytes, error);
}

bool DecodePng(const std::string& bytes, RgbaImage& out, std::string& error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        error = std::string("not a readable PNG: ") + png.message;
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        error = std::string("damaged PNG: ") + png.message;
        png_image_free(&png);
        return false;
    }
    out.width = static_cast<int>(png.width);
    out.height = static_cast<int>(png.height);
    out.pixels = std::move(pixels);
    return true;
}

}  // namespace assetgen
