// A PNG file read into 8-bit RGBA pixels with libpng's simplified reader, for tests that
// look at what was drawn (screenshots of the desktop program, the back end's frames).
// The test links libpng.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "eng/geometry.h"

namespace testsupport {

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // top row first

    // Pixel (x, y) counted from the top left, as in the PNG.
    eng::Color4 At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return eng::Color4{0, 0, 0, 0};
        const uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(x)) *
                                 4];
        return eng::Color4{p[0], p[1], p[2], p[3]};
    }
};

inline bool ReadPng(const std::string& path, Pixels& out) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(png.width);
    out.height = static_cast<int>(png.height);
    out.rgba.assign(PNG_IMAGE_SIZE(png), 0);
    bool ok = png_image_finish_read(&png, nullptr, out.rgba.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

}  // namespace testsupport
