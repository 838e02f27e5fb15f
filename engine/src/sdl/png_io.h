// PNG in and out with libpng: decoding an image file to 8-bit RGBA for upload, and
// encoding a frame read back from GL for screenshots. Decoding accepts every PNG colour
// type (palette, gray, 16-bit, with or without alpha) and refuses damaged data and
// images too big to be real art, with the reason in `error`.
// Depends on libpng and eng/texture.h (the size limit and the header reader).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "eng/texture.h"

namespace eng::sdl {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // top row first, straight (not premultiplied) alpha
};

// The largest image side that is decoded at all (the one both back ends share); GL
// pages and textures stay below it.
using eng::kMaxImageSide;

bool DecodePng(const std::string& bytes, Image& out, std::string& error);

// `pixels`: `channels` (3 or 4) bytes a pixel, rows top to bottom.
bool EncodePng(int width, int height, int channels, const uint8_t* pixels, std::string& out,
               std::string& error);

// Colour times alpha, the form the renderer blends in.
void Premultiply(Image& image);

}  // namespace eng::sdl
