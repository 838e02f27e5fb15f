// Tests of the desktop back end: a real SDL window with an OpenGL ES 2.0 context on
// Mesa's software GL, with no display (SDL's offscreen driver and one llvmpipe thread,
// set by test_environment.cpp). Image fixtures are written
// with libpng into a temporary folder, and frames are read back through the
// screenshot path and decoded with libpng, so the tests depend on no game art.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../../support/png_pixels.h"
#include "../../support/temp_dir.h"
#include "../engine_fixture.h"
#include "eng/sdl_backend.h"
#include "gl_renderer.h"

namespace sdltest {

using testsupport::Pixels;
using testsupport::ReadPng;

inline Pixels Solid(int width, int height, eng::Color4 color) {
    Pixels image{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        image.rgba.push_back(color.r);
        image.rgba.push_back(color.g);
        image.rgba.push_back(color.b);
        image.rgba.push_back(color.a);
    }
    return image;
}

inline void Fill(Pixels& image, int x0, int y0, int w, int h, eng::Color4 color) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                      static_cast<std::size_t>(x)) *
                                     4];
            p[0] = color.r;
            p[1] = color.g;
            p[2] = color.b;
            p[3] = color.a;
        }
}

// Writes an image with libpng; `format` picks the file's colour type (RGBA, RGB, GA, G).
inline bool WritePng(const std::string& path, const Pixels& image, png_uint_32 format = PNG_FORMAT_RGBA) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = format;
    // The simplified writer takes pixels already in the file's layout: gray keeps the
    // red channel, gray with alpha adds the alpha.
    std::size_t channels = PNG_IMAGE_PIXEL_CHANNELS(format);
    std::vector<uint8_t> data(PNG_IMAGE_SIZE(png));
    for (int i = 0; i < image.width * image.height; ++i) {
        const uint8_t* s = &image.rgba[static_cast<std::size_t>(i) * 4];
        uint8_t* d = &data[static_cast<std::size_t>(i) * channels];
        if (channels <= 2) {
            d[0] = s[0];
            if (channels == 2) d[1] = s[3];
        } else {
            std::memcpy(d, s, channels);
        }
    }
    bool ok = png_image_write_to_file(&png, path.c_str(), 0, data.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return ok;
}

// Colours compared with a small tolerance: blending rounds on the way.
inline ::testing::AssertionResult Near(eng::Color4 actual, eng::Color4 expected, int tolerance = 2) {
    auto close = [&](int a, int b) { return a - b <= tolerance && b - a <= tolerance; };
    if (close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ") want ("
           << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b) << ")";
}

constexpr eng::Color4 kBlack{0, 0, 0, 255};
constexpr eng::Color4 kRed{255, 0, 0, 255};
constexpr eng::Color4 kGreen{0, 255, 0, 255};
constexpr eng::Color4 kBlue{0, 0, 255, 255};
constexpr eng::Color4 kWhite{255, 255, 255, 255};

// A window of `frame` pixels whose design resolution is the same size unless a test
// changes it, so that one design unit is one pixel.
class SdlTest : public enginetest::EngineTest {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override {
        EngineTest::SetUp();
        // Images of the tests resolve in the temporary folder.
        eng::Files::Inst().AddSearchPath(dir.path());
        Open(kWidth, kHeight);
    }

    // (Re)opens the window at a size, with a design resolution of the same size.
    void Open(int width, int height) {
        backend.Shutdown();
        eng::SdlOptions options;
        options.frame = eng::Size(static_cast<float>(width), static_cast<float>(height));
        options.audio = false;
        ASSERT_TRUE(backend.Init(options)) << (logLines.empty() ? "" : logLines.back());
        eng::Runtime::Inst().SetDesignResolution(options.frame);
        backend.SetKeepFrames(true);
        backend.SetPaced(false);  // frames back to back with the fixed step: tests never wait
    }

    void TearDown() override {
        backend.Shutdown();
        EngineTest::TearDown();
    }

    std::string Image(const std::string& name, const Pixels& pixels, png_uint_32 format = PNG_FORMAT_RGBA) {
        std::string path = dir / name;
        EXPECT_TRUE(WritePng(path, pixels, format)) << path;
        return name;
    }

    // Runs `frames` frames on the SDL back end, takes a screenshot and reads it back.
    Pixels Render(int frames = 1) {
        backend.SetMaxFrames(frames);
        eng::Runtime::Inst().Run(backend);
        Pixels shot;
        std::string path = dir / ("frame" + std::to_string(shots_++) + ".png");
        EXPECT_TRUE(backend.Screenshot(path));
        EXPECT_TRUE(ReadPng(path, shot)) << path;
        return shot;
    }

    eng::SdlBackend backend;
    testsupport::TempDir dir;

private:
    int shots_ = 0;
};

}  // namespace sdltest
