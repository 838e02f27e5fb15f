// PNG in and out: what the renderer decodes for upload and encodes for screenshots.
#include "png_io.h"

#include <gtest/gtest.h>

#include "sdl_fixture.h"

namespace {

using eng::sdl::DecodePng;
using eng::sdl::EncodePng;
using eng::sdl::Image;

std::string Encoded(int width, int height, const std::vector<uint8_t>& rgba) {
    std::string png, error;
    EXPECT_TRUE(EncodePng(width, height, 4, rgba.data(), png, error)) << error;
    return png;
}

TEST(Png, EncodedPixelsDecodeToTheSameRgba) {
    std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0,  255, 0,  10, 20, 30, 40,
                                 1,   2, 3, 4,   5, 6,   7, 8,   9, 10, 11,  12, 13, 14, 15, 16};
    std::string png = Encoded(4, 2, rgba);
    Image image;
    std::string error;
    ASSERT_TRUE(DecodePng(png, image, error)) << error;
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.rgba, rgba);
}

TEST(Png, ThreeChannelFramesEncodeOpaque) {
    const uint8_t rgb[] = {10, 20, 30, 40, 50, 60};
    std::string png, error;
    ASSERT_TRUE(EncodePng(2, 1, 3, rgb, png, error)) << error;
    Image image;
    ASSERT_TRUE(DecodePng(png, image, error)) << error;
    EXPECT_EQ(image.rgba, (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}));
}

TEST(Png, DamagedOrImpossibleDataIsRefusedWithAReason) {
    std::string good = Encoded(4, 4, std::vector<uint8_t>(64, 200));
    // A whole, valid image one pixel wider than any texture we make.
    const int wide = eng::sdl::kMaxImageSide + 1;
    std::string huge = Encoded(wide, 1, std::vector<uint8_t>(static_cast<std::size_t>(wide) * 4, 9));
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not a PNG", "GIF89a and then some bytes"},
        {"cut short after the header", good.substr(0, 40)},
        {"damaged image data", good.substr(0, 40) + std::string(good.size() - 40, '\x7f')},
        {"impossible size", huge},
        // libpng skips a chunk it does not know before the header; the header reader
        // of the headless back end does not, so neither may the decoder.
        {"a chunk before the header",
         good.substr(0, 8) + std::string("\0\0\0\x01tEXtx\0\0\0\0", 13) + good.substr(8)},
    };
    for (const Case& c : cases) {
        Image image;
        image.width = 99;
        std::string error;
        EXPECT_FALSE(DecodePng(c.bytes, image, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(image.width, 99) << c.name << ": the output is left alone";
    }
}

// The headless back end only reads sizes from the header; it must take exactly the
// images the decoder takes, or the two back ends lay a screen out differently.
TEST(Png, TheHeaderReaderAndTheDecoderAgreeOnSizes) {
    for (int width : {1, 640, eng::kMaxImageSide, eng::kMaxImageSide + 1}) {
        std::string png = Encoded(width, 1, std::vector<uint8_t>(static_cast<std::size_t>(width) * 4, 7));
        Image image;
        std::string error;
        bool decoded = DecodePng(png, image, error);
        eng::Size size;
        EXPECT_EQ(eng::ReadPngSize(png, size), decoded) << width;
        if (decoded) {
            EXPECT_EQ(size, eng::Size(static_cast<float>(width), 1.0f)) << width;
        }
    }
}

TEST(Png, NothingToEncodeIsAnError) {
    const uint8_t pixel[4] = {0, 0, 0, 0};
    std::string png, error;
    EXPECT_FALSE(EncodePng(0, 1, 4, pixel, png, error));
    EXPECT_FALSE(EncodePng(1, 1, 2, pixel, png, error));
    EXPECT_FALSE(EncodePng(1, 1, 4, nullptr, png, error));
    EXPECT_FALSE(error.empty());
}

TEST(Png, PremultiplyScalesColourByAlphaAndRounds) {
    struct Case {
        uint8_t in[4];
        uint8_t out[4];
    };
    const Case cases[] = {
        {{255, 128, 0, 255}, {255, 128, 0, 255}},   // opaque: unchanged
        {{255, 255, 255, 0}, {0, 0, 0, 0}},         // clear: no colour left
        {{255, 100, 51, 128}, {128, 50, 26, 128}},  // half: rounded to nearest
        {{200, 10, 1, 1}, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        Image image;
        image.width = image.height = 1;
        image.rgba.assign(c.in, c.in + 4);
        eng::sdl::Premultiply(image);
        EXPECT_EQ(image.rgba, std::vector<uint8_t>(c.out, c.out + 4)) << int(c.in[0]) << "," << int(c.in[3]);
    }
}

}  // namespace
