// PNG encoding and decoding with libpng's simplified API. Encoding writes no time or
// text chunks, so the same image always gives the same bytes.
// Depends on libpng and canvas.h.
#pragma once

#include "canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

// Straight (not premultiplied) 8-bit RGBA, rows top to bottom.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

RgbaImage ToRgba(const Image& image);
Image ToImage(const RgbaImage& rgba);

// How an image is packed: small (one filter, a middle compression level), or quick to
// decode (no filter, the pixels stored as they are: several times the bytes, but
// decoding is little more than a copy), for what the first screen shows.
enum class PngPacking { Small, QuickToDecode };

bool EncodePng(const RgbaImage& rgba, std::string& bytes, std::string& error,
               PngPacking packing = PngPacking::Small);
bool EncodePng(const Image& image, std::string& bytes, std::string& error,
               PngPacking packing = PngPacking::Small);
bool DecodePng(const std::string& bytes, RgbaImage& out, std::string& error);

}  // namespace assetgen
