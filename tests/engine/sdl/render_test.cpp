// The GL renderer on the SDL back end, with no display: sprites, tint and opacity,
// blending, drawing order, the design-resolution scale, atlas pages and batching,
// bitmap-font labels, polygons, and images that cannot be decoded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "eng/label.h"
#include "eng/layer.h"
#include "eng/render.h"
#include "eng/runtime.h"
#include "eng/sprite.h"
#include "sdl_fixture.h"

namespace {

using eng::Color4;
using eng::Runtime;
using eng::Sprite;
using eng::Vec2;
using sdltest::kBlack;
using sdltest::kBlue;
using sdltest::kGreen;
using sdltest::kRed;
using sdltest::kWhite;
using sdltest::Near;
using sdltest::Pixels;
using sdltest::Solid;

class RenderTest : public sdltest::SdlTest {
protected:
    // The pixel whose square holds the world point (x, y) at one pixel per unit.
    static Color4 AtWorld(const Pixels& shot, float x, float y) {
        return shot.At(static_cast<int>(x), kHeight - 1 - static_cast<int>(y));
    }

    Sprite* Place(eng::Node* parent, const std::string& image, Vec2 at, int z = 0) {
        Sprite* sprite = Sprite::Create(image);
        EXPECT_NE(sprite, nullptr) << image;
        if (!sprite) return nullptr;
        sprite->SetPosition(at);
        parent->AddChild(sprite, z);
        return sprite;
    }
};

TEST_F(RenderTest, SpritesShowTheirImagesWhereTheSceneGraphPutsThem) {
    eng::Scene* scene = RunScene();
    Image("red.png", Solid(8, 8, kRed));
    Image("blue.png", Solid(8, 8, kBlue));
    Place(scene, "red.png", {16, 24});                   // x 12..20, y 20..28
    Place(scene, "blue.png", {44, 24})->SetScale(2.0f);  // x 36..52, y 16..32
    Pixels shot = Render();
    ASSERT_EQ(shot.width, kWidth);
    ASSERT_EQ(shot.height, kHeight);

    EXPECT_TRUE(Near(AtWorld(shot, 16, 24), kRed));
    EXPECT_TRUE(Near(AtWorld(shot, 12, 20), kRed));  // the corners are the image's
    EXPECT_TRUE(Near(AtWorld(shot, 19, 27), kRed));
    EXPECT_TRUE(Near(AtWorld(shot, 11, 24), kBlack));  // just outside
    EXPECT_TRUE(Near(AtWorld(shot, 20, 24), kBlack));
    EXPECT_TRUE(Near(AtWorld(shot, 16, 28), kBlack));
    EXPECT_TRUE(Near(AtWorld(shot, 36, 16), kBlue));
    EXPECT_TRUE(Near(AtWorld(shot, 51, 31), kBlue));
    EXPECT_TRUE(Near(AtWorld(shot, 35, 24), kBlack));
    EXPECT_TRUE(Near(AtWorld(shot, 52, 24), kBlack));
}

TEST_F(RenderTest, TintOpacityAndImageAlphaBlendOverWhatIsBehind) {
    eng::Scene* scene = RunScene();
    Image("white.png", Solid(6, 6, kWhite));
    Image("red.png", Solid(6, 6, kRed));
    Image("half_green.png", Solid(6, 6, Color4{0, 255, 0, 128}));  // straight alpha in the file
    // Behind everything: the left half blue, the right half red.
    auto* blue = eng::SolidLayer::Create(kBlue, eng::Size(kWidth / 2, kHeight));
    scene->AddChild(blue, -10);
    auto* red = eng::SolidLayer::Create(kRed, eng::Size(kWidth / 2, kHeight));
    red->SetPosition(kWidth / 2, 0);
    scene->AddChild(red, -10);

    struct Case {
        const char* image;
        eng::Color3 tint;
        uint8_t opacity;
        Vec2 at;
        Color4 expected;
    };
    const Case cases[] = {
        // The gem selection tint on a white image over blue.
        {"white.png", {255, 150, 150}, 255, {8, 8}, {255, 150, 150, 255}},
        // Half-opaque red over blue.
        {"red.png", {255, 255, 255}, 128, {8, 24}, {128, 0, 127, 255}},
        // Tint and opacity together: white tinted cyan at a quarter over blue.
        {"white.png", {0, 255, 255}, 64, {8, 40}, {0, 64, 255, 255}},
        // Half-transparent pixels of the image itself over red: no dark fringe, no
        // doubled alpha (the image is premultiplied once, on upload).
        {"half_green.png", {255, 255, 255}, 255, {40, 8}, {127, 128, 0, 255}},
        // The image's alpha and the node's opacity multiply.
        {"half_green.png", {255, 255, 255}, 128, {40, 24}, {191, 64, 0, 255}},
    };
    for (const Case& c : cases) {
        Sprite* sprite = Place(scene, c.image, c.at);
        sprite->SetColor(c.tint);
        sprite->SetOpacity(c.opacity);
    }
    Pixels shot = Render();
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(AtWorld(shot, c.at.x, c.at.y), c.expected))
            << c.image << " at " << c.at.x << "," << c.at.y;
    }
}

TEST_F(RenderTest, LaterDrawingOrderPaintsOverEarlierAndNegativeChildrenGoBehindTheirParent) {
    eng::Scene* scene = RunScene();
    Image("red.png", Solid(10, 10, kRed));
    Image("green.png", Solid(10, 10, kGreen));
    Image("blue.png", Solid(10, 10, kBlue));
    // Added in the opposite order to the z they get.
    Place(scene, "green.png", {24, 24}, 2);
    Place(scene, "red.png", {20, 20}, 1);
    // A child at z -1 is drawn before its parent; a child at 1 after it.
    Sprite* parent = Place(scene, "blue.png", {44, 24}, 3);
    Place(parent, "red.png", {9, 5}, -1);   // to the right of the parent, under it
    Place(parent, "green.png", {1, 5}, 1);  // to the left, over it
    Pixels shot = Render();
    EXPECT_TRUE(Near(AtWorld(shot, 16, 16), kRed));    // red alone
    EXPECT_TRUE(Near(AtWorld(shot, 22, 22), kGreen));  // the overlap: green (z 2) wins
    EXPECT_TRUE(Near(AtWorld(shot, 28, 28), kGreen));
    // Parent spans x 39..49; its children are centred at parent-local 9 and 1.
    EXPECT_TRUE(Near(AtWorld(shot, 47, 24), kBlue));   // the parent over the red child
    EXPECT_TRUE(Near(AtWorld(shot, 51, 24), kRed));    // the red child where the parent is not
    EXPECT_TRUE(Near(AtWorld(shot, 40, 24), kGreen));  // the green child over the parent
}

TEST_F(RenderTest, DesignUnitsScaleUniformlyToCoverTheFrame) {
    Image("red.png", Solid(4, 4, kRed));
    struct Case {
        eng::Size design;
        Vec2 at;             // design units
        int pixelX, pixelY;  // expected centre, PNG pixels from the top left
        int halfPixels;      // half the drawn side in pixels
    };
    // The frame is 64 x 48 pixels. Design 32 x 24: scale 2. Design 64 x 24: scale 2 as
    // well (the larger ratio), with the design area 128 wide centred, so its x 16..48
    // is what shows.
    const Case cases[] = {
        {{32, 24}, {8, 8}, 16, 48 - 16, 4},
        {{64, 24}, {32, 12}, 32, 24, 4},
        {{64, 24}, {20, 12}, 8, 24, 4},
    };
    for (const Case& c : cases) {
        Runtime::Inst().Reset();
        Runtime::Inst().SetFrameSize({kWidth, kHeight});
        Runtime::Inst().SetDesignResolution(c.design);
        eng::Scene* scene = RunScene();
        Place(scene, "red.png", c.at);
        Pixels shot = Render();
        SCOPED_TRACE(testing::Message() << "design " << c.design.width << "x" << c.design.height);
        EXPECT_TRUE(Near(shot.At(c.pixelX, c.pixelY), kRed));
        EXPECT_TRUE(Near(shot.At(c.pixelX - c.halfPixels, c.pixelY - c.halfPixels), kRed));
        EXPECT_TRUE(Near(shot.At(c.pixelX + c.halfPixels - 1, c.pixelY + c.halfPixels - 1), kRed));
        EXPECT_TRUE(Near(shot.At(c.pixelX - c.halfPixels - 1, c.pixelY), kBlack));
        EXPECT_TRUE(Near(shot.At(c.pixelX + c.halfPixels, c.pixelY), kBlack));
    }
}

TEST_F(RenderTest, AFrameOfAnotherShapeFitsTheWholeDesignBetweenBlackBars) {
    // Frame 64 x 48, design 32 x 32. Fitted: scale 1.5, the design area 48 x 48 pixels
    // from x = 8; what lies outside it (here a sprite hanging off the left edge) must not
    // paint the bars. Covered, the same scene fills the frame.
    Image("red.png", Solid(16, 16, kRed));
    struct Case {
        Runtime::ScalePolicy policy;
        Color4 leftBar, rightBar;
    } cases[] = {
        {Runtime::ScalePolicy::Fit, kBlack, kBlack},
        {Runtime::ScalePolicy::Cover, kRed, kRed},
    };
    for (const Case& c : cases) {
        Runtime::Inst().Reset();
        Runtime::Inst().SetFrameSize({kWidth, kHeight});
        Runtime::Inst().SetDesignResolution({32, 32});
        Runtime::Inst().SetScalePolicy(c.policy);
        eng::Scene* scene = RunScene();
        auto* background = eng::SolidLayer::Create(kRed, eng::Size(32, 32));
        scene->AddChild(background, -10);
        Place(scene, "red.png", {-4, 16});  // mostly left of the design area
        Place(scene, "red.png", {36, 16});  // mostly right of it
        Pixels shot = Render();
        SCOPED_TRACE(c.policy == Runtime::ScalePolicy::Fit ? "fit" : "cover");
        EXPECT_TRUE(Near(shot.At(32, 24), kRed));
        EXPECT_TRUE(Near(shot.At(9, 24), kRed));  // just inside the fitted area
        EXPECT_TRUE(Near(shot.At(3, 24), c.leftBar));
        EXPECT_TRUE(Near(shot.At(60, 24), c.rightBar));
    }
    Runtime::Inst().SetScalePolicy(Runtime::ScalePolicy::Cover);
}

TEST_F(RenderTest, SmallImagesShareAnAtlasPageAndBatchWhileABigOneBreaksTheRun) {
    eng::Scene* scene = RunScene();
    Image("a.png", Solid(4, 4, kRed));
    Image("b.png", Solid(4, 4, kGreen));
    // Too wide for an atlas page slot: a texture of its own.
    Image("wide.png", Solid(eng::sdl::GlRenderer::kMaxAtlasImage + 8, 4, kBlue));
    Pixels ignored = Render();  // loads nothing yet; the scene is empty
    (void)ignored;

    struct Case {
        const char* name;
        std::vector<const char*> images;
        int drawCalls;
    };
    const Case cases[] = {
        {"two files interleaved", {"a.png", "b.png", "a.png", "b.png", "a.png"}, 1},
        {"a big image between them", {"a.png", "wide.png", "b.png", "wide.png"}, 4},
        {"the big one in a run of its own", {"a.png", "b.png", "wide.png", "wide.png"}, 2},
    };
    for (const Case& c : cases) {
        scene->RemoveAllChildren();
        float x = 2;
        for (const char* image : c.images) {
            // The wide image spans the frame: it goes on a row of its own.
            float y = std::string(image) == "wide.png" ? 30 : 10;
            Place(scene, image, {x, y}, static_cast<int>(x));
            x += 5;
        }
        Pixels shot = Render();
        EXPECT_EQ(Runtime::Inst().DrawCallsLastFrame(), c.drawCalls) << c.name;
        // Every sprite drew its own image, wherever it sits in the pages.
        EXPECT_TRUE(Near(AtWorld(shot, 2, 10), kRed)) << c.name;
    }
    eng::Texture* a = eng::Textures::Inst().Get("a.png");
    eng::Texture* b = eng::Textures::Inst().Get("b.png");
    eng::Texture* wide = eng::Textures::Inst().Get("wide.png");
    Render();  // pixels are loaded while the renderer is attached, as in every run
    EXPECT_EQ(a->Page(), b->Page());
    EXPECT_NE(a->Page(), wide->Page());
}

TEST_F(RenderTest, ABatchTooBigForOneDrawIsSplitAndCountedAsTheDrawsItTakes) {
    eng::Scene* scene = RunScene();
    Image("red.png", Solid(2, 2, kRed));
    Image("blue.png", Solid(2, 2, kBlue));
    // One run of a single page, past what 16-bit indices address in one draw: the
    // quads after the first 16384 go in a second draw, and the last one is on top.
    const int count = eng::sdl::GlRenderer::kMaxQuadsPerDraw + 100;
    for (int i = 0; i < count; ++i) {
        bool last = i == count - 1;
        Place(scene, last ? "blue.png" : "red.png", {static_cast<float>(8 + i % 48), 24}, i);
    }
    Pixels shot = Render();
    EXPECT_EQ(Runtime::Inst().QuadsLastFrame(), count);
    EXPECT_EQ(Runtime::Inst().DrawCallsLastFrame(), 2);
    const float lastX = static_cast<float>(8 + (count - 1) % 48);
    EXPECT_TRUE(Near(AtWorld(shot, lastX, 24), kBlue));
    EXPECT_TRUE(Near(AtWorld(shot, lastX - 2, 24), kRed));
}

TEST_F(RenderTest, ImagesOnAPageDoNotBleedIntoTheirNeighboursWhenScaled) {
    eng::Scene* scene = RunScene();
    // Loaded one after the other, they sit side by side on the same shelf.
    Image("red.png", Solid(4, 4, kRed));
    Image("green.png", Solid(4, 4, kGreen));
    Image("white.png", Solid(4, 4, kWhite));
    Sprite* red = Place(scene, "red.png", {16, 24});
    red->SetScale(7.0f);  // 28 pixels of 4 texels: filtering reads past every edge
    Sprite* green = Place(scene, "green.png", {46, 24});
    green->SetScale(7.0f);
    Place(scene, "white.png", {100, 100});  // off screen, but on the page beside them
    Pixels shot = Render();
    ASSERT_EQ(red->GetTexture()->Page(), green->GetTexture()->Page());
    for (int x = 2; x < 30; ++x) {
        for (int y = 10; y < 38; ++y) {
            Color4 c = AtWorld(shot, static_cast<float>(x), static_cast<float>(y));
            ASSERT_TRUE(Near(c, kRed, 1)) << "red sprite at " << x << "," << y;
        }
    }
    for (int x = 32; x < 60; ++x) {
        Color4 c = AtWorld(shot, static_cast<float>(x), 24);
        ASSERT_TRUE(Near(c, kGreen, 1)) << "green sprite at " << x;
    }
}

// An atlas page is as tall as its images need: a few small ones take its first height,
// and a taller one makes it grow, the images already on it copied to the grown page and
// every one of them still drawn from its own place.
TEST_F(RenderTest, AnAtlasPageGrowsWithWhatItHoldsAndKeepsWhatItHeld) {
    using eng::sdl::GlRenderer;
    eng::Scene* scene = RunScene();
    Image("red.png", Solid(4, 4, kRed));
    Image("green.png", Solid(4, 4, kGreen));
    // Taller than the first height: a shelf below the small ones' reaches past it.
    Image("tall.png", Solid(6, GlRenderer::kFirstPageHeight + 40, kBlue));
    Sprite* red = Place(scene, "red.png", {10, 10});
    Place(scene, "green.png", {20, 10});
    Pixels before = Render();
    GlRenderer* gl = backend.Gl();
    ASSERT_NE(gl, nullptr);
    const int page = static_cast<int>(red->GetTexture()->Page() - GlRenderer::kAtlasPageBase);
    EXPECT_EQ(gl->AtlasPageHeight(page), GlRenderer::kFirstPageHeight);
    EXPECT_TRUE(Near(AtWorld(before, 10, 10), kRed));
    EXPECT_TRUE(Near(AtWorld(before, 20, 10), kGreen));

    Sprite* tall = Place(scene, "tall.png", {40, 10});
    Pixels after = Render();
    ASSERT_EQ(tall->GetTexture()->Page(), red->GetTexture()->Page());
    EXPECT_EQ(gl->AtlasPageHeight(page), 2 * GlRenderer::kFirstPageHeight);
    EXPECT_TRUE(Near(AtWorld(after, 10, 10), kRed)) << "lost in the copy";
    EXPECT_TRUE(Near(AtWorld(after, 20, 10), kGreen)) << "lost in the copy";
    EXPECT_TRUE(Near(AtWorld(after, 40, 10), kBlue));
    EXPECT_TRUE(Near(AtWorld(after, 40, 30), kBlue));
}

// The images asked for before the window opens are known with their sizes: the first
// page is made as tall as they need at once, and does not grow while they are drawn.
TEST_F(RenderTest, TheFirstPageIsMadeTallEnoughForTheImagesDecodedAhead) {
    using eng::sdl::GlRenderer;
    backend.Shutdown();
    eng::Scene* scene = RunScene();
    Image("red.png", Solid(4, 4, kRed));
    Image("tall.png", Solid(6, GlRenderer::kFirstPageHeight * 2 + 40, kBlue));
    Image("wide.png", Solid(GlRenderer::kMaxAtlasImage + 1, 4, kGreen));  // a texture of its own
    Sprite* red = Place(scene, "red.png", {10, 10});
    Place(scene, "tall.png", {40, 10});
    Place(scene, "wide.png", {40, 300});
    Open(kWidth, kHeight);
    GlRenderer* gl = backend.Gl();
    ASSERT_NE(gl, nullptr);
    Pixels shot = Render();
    const int page = static_cast<int>(red->GetTexture()->Page() - GlRenderer::kAtlasPageBase);
    EXPECT_EQ(gl->AtlasPageHeight(page), 4 * GlRenderer::kFirstPageHeight);
    EXPECT_EQ(gl->AtlasPageGrowths(), 0);
    EXPECT_TRUE(Near(AtWorld(shot, 10, 10), kRed));
    EXPECT_TRUE(Near(AtWorld(shot, 40, 30), kBlue));
}

// Unscaled on whole pixels an image is copied texel for pixel (the renderer samples
// the nearest texel there); scaled, or off the pixel grid, it is still filtered.
TEST_F(RenderTest, AnImageOnThePixelGridIsCopiedExactlyAndOffItIsFiltered) {
    eng::Scene* scene = RunScene();
    Pixels ramp{8, 8, {}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            auto v = [](int i) { return static_cast<uint8_t>(i * 36 + 3); };
            ramp.rgba.insert(ramp.rgba.end(), {v(x), v(y), static_cast<uint8_t>(255 - v(x)), 255});
        }
    Pixels pair = Solid(2, 2, kRed);
    sdltest::Fill(pair, 1, 0, 1, 2, kBlue);
    Image("ramp.png", ramp);
    Image("pair.png", pair);

    struct Case {
        const char* what;
        Vec2 at;
        float scale;
        int seamX;      // the first pixel at or past the line between red and blue
        bool filtered;  // whether that pixel mixes the two
    };
    const Case cases[] = {
        {"on the grid too", {40, 24}, 1.0f, 40, false},
        {"half a pixel off the grid", {40.5f, 24}, 1.0f, 40, true},
        {"scaled four times", {52, 24}, 4.0f, 52, true},
    };
    for (const Case& c : cases) {
        scene->RemoveAllChildren();
        Place(scene, "ramp.png", {16, 24});  // x 12..20, y 20..28
        Place(scene, "pair.png", c.at)->SetScale(c.scale);
        Pixels shot = Render();
        for (int ty = 0; ty < 8; ++ty)
            for (int tx = 0; tx < 8; ++tx) {
                const Color4 want = ramp.At(tx, ty);
                const Color4 got = AtWorld(shot, static_cast<float>(12 + tx), static_cast<float>(27 - ty));
                ASSERT_TRUE(Near(got, want, 0)) << c.what << ": texel " << tx << "," << ty;
            }
        Color4 seam = AtWorld(shot, static_cast<float>(c.seamX), 24);
        if (c.filtered) {
            EXPECT_GT(seam.r, 40) << c.what;
            EXPECT_GT(seam.b, 40) << c.what;
        } else {
            EXPECT_TRUE(Near(seam, kBlue, 0)) << c.what;
            EXPECT_TRUE(Near(AtWorld(shot, static_cast<float>(c.seamX - 1), 24), kRed, 0)) << c.what;
        }
    }
}

TEST_F(RenderTest, ImagesDecodeFromEveryPngColourType) {
    eng::Scene* scene = RunScene();
    Pixels gray = Solid(4, 4, Color4{100, 100, 100, 255});
    struct Case {
        const char* name;
        png_uint_32 format;
        Pixels pixels;
        Color4 expected;
    };
    const Case cases[] = {
        {"rgb.png", PNG_FORMAT_RGB, Solid(4, 4, Color4{200, 100, 50, 255}), {200, 100, 50, 255}},
        {"gray.png", PNG_FORMAT_GRAY, gray, {100, 100, 100, 255}},
        // Gray at half alpha over black: half as bright.
        {"gray_alpha.png", PNG_FORMAT_GA, Solid(4, 4, Color4{200, 200, 200, 128}), {100, 100, 100, 255}},
    };
    float x = 4;
    for (const Case& c : cases) {
        Image(c.name, c.pixels, c.format);
        Place(scene, c.name, {x, 8});
        x += 8;
    }
    Pixels shot = Render();
    x = 4;
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(AtWorld(shot, x, 8), c.expected)) << c.name;
        x += 8;
    }
}

TEST_F(RenderTest, AnImageWhosePixelsCannotBeDecodedDrawsNothingAndTheRestStill) {
    eng::Scene* scene = RunScene();
    Image("red.png", Solid(8, 8, kRed));
    // An intact header (so the size is known and the texture exists) over damaged data.
    std::string good = testsupport::TempDir::Read(dir / "red.png");
    std::string broken = good.substr(0, 33) + std::string(40, '\x5a');
    dir.Write("broken.png", broken);
    Place(scene, "broken.png", {16, 24});
    Place(scene, "red.png", {40, 24});
    logLines.clear();
    Pixels shot = Render();
    EXPECT_TRUE(Near(AtWorld(shot, 16, 24), kBlack));
    EXPECT_TRUE(Near(AtWorld(shot, 40, 24), kRed));
    int lines = 0;
    for (const std::string& line : logLines) lines += line.find("broken.png") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(RenderTest, ImagesAskedForBeforeTheWindowOpensAreDecodedWhileItOpensAndFailAsTheyWouldLater) {
    // The program builds its first screen before it opens the window; the window here
    // opens again after the scene asked for its images.
    backend.Shutdown();
    eng::Scene* scene = RunScene();
    Image("red.png", Solid(8, 8, kRed));
    Image("blue.png", Solid(8, 8, kBlue));
    Image("gone.png", Solid(8, 8, kGreen));
    std::string good = testsupport::TempDir::Read(dir / "red.png");
    dir.Write("broken.png", good.substr(0, 33) + std::string(40, '\x5a'));
    Place(scene, "red.png", {8, 24});
    Place(scene, "blue.png", {24, 24});
    Place(scene, "broken.png", {40, 24});
    Place(scene, "gone.png", {56, 24});
    std::filesystem::remove(dir / "gone.png");  // its size was read, its pixels cannot be
    logLines.clear();
    Open(kWidth, kHeight);
    ASSERT_NE(backend.Gl(), nullptr);
    EXPECT_EQ(backend.Gl()->ImagesDecodingAhead(), 4u);
    Pixels shot = Render();
    EXPECT_EQ(backend.Gl()->ImagesDecodingAhead(), 0u) << "every decode was used by the upload";
    EXPECT_TRUE(Near(AtWorld(shot, 8, 24), kRed));
    EXPECT_TRUE(Near(AtWorld(shot, 24, 24), kBlue));
    EXPECT_TRUE(Near(AtWorld(shot, 40, 24), kBlack));
    EXPECT_TRUE(Near(AtWorld(shot, 56, 24), kBlack));
    // Each failure is one line with the file and what went wrong, as without decoding ahead.
    std::vector<std::string> failures;
    for (const std::string& line : logLines) {
        if (line.find("GlRenderer:") != std::string::npos) failures.push_back(line);
    }
    ASSERT_EQ(failures.size(), 2u);
    std::sort(failures.begin(), failures.end());
    EXPECT_NE(failures[0].find("cannot decode image " + (dir / "broken.png")), std::string::npos)
        << failures[0];
    EXPECT_NE(failures[1].find("cannot read image " + (dir / "gone.png")), std::string::npos) << failures[1];
    // Another run attaches the renderer again, which then decodes on the spot: the same.
    shot = Render();
    EXPECT_TRUE(Near(AtWorld(shot, 8, 24), kRed));
    EXPECT_TRUE(Near(AtWorld(shot, 24, 24), kBlue));
}

// Bitmap-font page: glyph 'A' a white block, 'B' a half-gray one, side by side.
class LabelRenderTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        Pixels page = Solid(16, 8, Color4{0, 0, 0, 0});
        sdltest::Fill(page, 0, 0, 4, 6, kWhite);
        sdltest::Fill(page, 8, 0, 4, 6, Color4{128, 128, 128, 255});
        Image("blocks.png", page);
        dir.Write("blocks.fnt",
                  "info face=\"blocks\" size=8\n"
                  "common lineHeight=8 base=6 scaleW=16 scaleH=8 pages=1\n"
                  "page id=0 file=\"blocks.png\"\n"
                  "chars count=2\n"
                  "char id=65 x=0 y=0 width=4 height=6 xoffset=0 yoffset=1 xadvance=6 page=0\n"
                  "char id=66 x=8 y=0 width=4 height=6 xoffset=0 yoffset=1 xadvance=6 page=0\n");
    }
};

TEST_F(LabelRenderTest, ALabelDrawsEachGlyphFromItsPlaceOnThePageTintedByTheLabel) {
    eng::Scene* scene = RunScene();
    eng::TextLabel* label = eng::TextLabel::Create("ABA", "blocks.fnt");
    ASSERT_EQ(label->Glyphs().size(), 3u);
    label->SetPosition(10, 20);
    label->SetColor({0, 255, 0});
    scene->AddChild(label);
    Pixels shot = Render();
    const Color4 expected[3] = {kGreen, {0, 128, 0, 255}, kGreen};
    for (int i = 0; i < 3; ++i) {
        const eng::Rect& r = label->Glyphs()[static_cast<std::size_t>(i)].rect;
        Vec2 centre = label->ToWorld(Vec2(r.MidX(), r.MidY()));
        EXPECT_TRUE(Near(AtWorld(shot, centre.x, centre.y), expected[i])) << "glyph " << i;
        // The glyph's edges are its own, and the gap after it is empty.
        Vec2 low = label->ToWorld(Vec2(r.MinX(), r.MinY()));
        EXPECT_TRUE(Near(AtWorld(shot, low.x, low.y), expected[i])) << "glyph " << i;
        Vec2 gap = label->ToWorld(Vec2(r.MaxX() + 1, r.MidY()));
        EXPECT_TRUE(Near(AtWorld(shot, gap.x, gap.y), kBlack)) << "after glyph " << i;
    }
    // One page, one draw call for the whole label.
    EXPECT_EQ(Runtime::Inst().DrawCallsLastFrame(), 1);
}

// A node that draws a filled, outlined polygon the way the game's debug drawer does.
class PolygonNode : public eng::Node {
public:
    std::vector<Vec2> points;
    Color4 fill, outline;

    void Draw(eng::DrawContext& context) override {
        eng::Program* program = eng::Programs::Get(eng::Programs::PositionUniformColor);
        ASSERT_NE(program, nullptr);
        int color = program->UniformLocation("u_color");
        program->Use();
        program->SetBuiltinUniforms();
        auto set = [&](Color4 c) {
            program->SetUniform4f(color, c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
        };
        set(fill);
        Runtime::Inst().DrawTriangleFan(points.data(), static_cast<int>(points.size()));
        set(outline);
        Runtime::Inst().DrawLineLoop(points.data(), static_cast<int>(points.size()));
        Runtime::Inst().AddDrawCalls(2);
    }
};

TEST_F(RenderTest, APolygonIsFilledOutlinedAndDrawnInItsPlaceAmongTheQuads) {
    eng::Scene* scene = RunScene();
    Image("red.png", Solid(8, 8, kRed));
    Image("blue.png", Solid(8, 8, kBlue));
    Place(scene, "red.png", {12, 24}, 0);  // under the polygon: x 8..16
    auto* polygon = new PolygonNode;
    // A square in world units, its edges on pixel centres so the outline is exact.
    polygon->points = {{10.5f, 10.5f}, {40.5f, 10.5f}, {40.5f, 38.5f}, {10.5f, 38.5f}};
    polygon->fill = Color4{0, 255, 0, 128};  // half green
    polygon->outline = kWhite;
    scene->AddChild(polygon, 1);
    polygon->Release();
    Place(scene, "blue.png", {36, 24}, 2);  // over the polygon: x 32..40
    Pixels shot = Render();
    EXPECT_TRUE(Near(AtWorld(shot, 24, 20), Color4{0, 128, 0, 255}));    // fill over black
    EXPECT_TRUE(Near(AtWorld(shot, 14, 20), Color4{127, 128, 0, 255}));  // fill over the red sprite
    EXPECT_TRUE(Near(AtWorld(shot, 36, 24), kBlue));                     // the later sprite on top
    EXPECT_TRUE(Near(AtWorld(shot, 24, 10), kWhite));                    // the outline, over the fill
    EXPECT_TRUE(Near(AtWorld(shot, 10, 30), kWhite));
    EXPECT_TRUE(Near(AtWorld(shot, 24, 44), kBlack));  // outside
    // The red and blue sprites share a page but are two runs: the polygon sits between.
    EXPECT_EQ(Runtime::Inst().DrawCallsLastFrame(), 4);
}

}  // namespace
