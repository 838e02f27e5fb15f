// Images for the desktop benchmarks, drawn in code and written with libpng: gem-like
// diamonds in seven colours (straight alpha, soft edges), a gradient background and
// round buttons. Sizes are those of the game's mid-size art.
#pragma once

#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace benchimages {

// Makes test pictures as tightly packed RGBA bytes, top row first, and saves them as PNG files.
// Gem, Background and Button each return a buffer of width * height * 4 bytes, which Write takes
// with the same dimensions. Rgba carries no alpha, because the drawing functions work it out from
// a pixel's distance to the shape's edge or leave it opaque.
struct Rgba {
    uint8_t r, g, b;
};

// Indices run from 0 to 6.
inline const Rgba kGemColours[7] = {{236, 110, 170}, {90, 200, 90},  {70, 120, 230}, {240, 210, 60},
                                    {245, 150, 50},  {60, 200, 220}, {235, 235, 235}};

// Returns false when libpng cannot write the file; an existing file at the path is replaced.
inline bool Write(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    png_image png;
    // libpng requires the structure to be zeroed and its version set before use.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGBA;
    // The row stride of 0 tells libpng that rows follow each other without padding, so rgba must
    // hold exactly width * height pixels.
    bool ok = png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

// A diamond (a gem seen from the side) with a lighter top half; coverage fades over a
// pixel at the edge, as anti-aliased art does.
inline std::vector<uint8_t> Gem(int width, int height, Rgba colour) {
    std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // dx and dy are measured from the pixel's centre, 0 in the middle of the image and
            // nearly 1 at its border. The diamond is where their sum is below 1.
            float dx = std::fabs((static_cast<float>(x) + 0.5f) / static_cast<float>(width) - 0.5f) * 2.0f;
            float dy = std::fabs((static_cast<float>(y) + 0.5f) / static_cast<float>(height) - 0.5f) * 2.0f;
            float inside = (1.0f - (dx + dy)) * static_cast<float>(width) * 0.5f;  // pixels from the edge
            // In a 5 by 5 gem the middle pixel of the top row has dx 0 and dy 0.8, so inside is
            // 0.2 * 2.5 = 0.5 and the alpha byte is 127.
            float alpha = std::fmin(1.0f, std::fmax(0.0f, inside));
            float light = y < height / 2 ? 1.15f : 0.85f;
            uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x)) *
                               4];
            // The limit is needed because lightening can pass 255: 236 * 1.15 is about 271, which
            // does not fit a byte. Colour is not multiplied by alpha.
            p[0] = static_cast<uint8_t>(std::fmin(255.0f, colour.r * light));
            p[1] = static_cast<uint8_t>(std::fmin(255.0f, colour.g * light));
            p[2] = static_cast<uint8_t>(std::fmin(255.0f, colour.b * light));
            p[3] = static_cast<uint8_t>(alpha * 255.0f);
        }
    }
    return rgba;
}

inline std::vector<uint8_t> Background(int width, int height) {
    // Filling with 255 makes the picture opaque, since the loop sets only the three colour bytes.
    std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x)) *
                               4];
            // Multiplying before dividing keeps the integer gradient; y / height alone would be 0
            // on every row. At height 640, row 320 gives red 30 + 20 = 50.
            p[0] = static_cast<uint8_t>(30 + 40 * y / height);
            p[1] = static_cast<uint8_t>(40 + 30 * x / width);
            p[2] = static_cast<uint8_t>(70 + 60 * y / height);
        }
    }
    return rgba;
}

inline std::vector<uint8_t> Button(int side) {
    std::vector<uint8_t> rgba(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4, 0);
    float r = static_cast<float>(side) * 0.5f;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            float d = std::hypot(static_cast<float>(x) + 0.5f - r, static_cast<float>(y) + 0.5f - r);
            // r - d is the distance inside the circle in pixels, so the rim fades over one pixel
            // and the corners stay transparent. With side 100, pixel (0, 50) has d of about 49.5,
            // giving an alpha near one half.
            float alpha = std::fmin(1.0f, std::fmax(0.0f, r - d));
            uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
                                static_cast<std::size_t>(x)) *
                               4];
            p[0] = 250;
            p[1] = static_cast<uint8_t>(180 + 60 * y / side);
            p[2] = 60;
            p[3] = static_cast<uint8_t>(alpha * 255.0f);
        }
    }
    return rgba;
}

}  // namespace benchimages
