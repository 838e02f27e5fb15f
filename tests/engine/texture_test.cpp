/*
 * Checks image header parsing, the shared texture cache, sprites built on textures or frames, and
 * the registry of named frames. Header cases feed bytes straight to the parser; the other tests go
 * through the singletons and compare pointers and counts. Lifetimes rest on reference counts: a
 * new object must be retained before pending releases run if the test is to keep using it, and
 * cleanup then drops entries that nothing else holds.
 */
#include "eng/texture.h"

#include <gtest/gtest.h>

#include "../support/png_header.h"
#include "../support/temp_dir.h"
#include "eng/sprite.h"
#include "engine_fixture.h"

namespace {

using eng::Size;
using eng::Textures;
using enginetest::EngineTest;
using testsupport::PngHeader;

class TextureTest : public EngineTest {};

// The size matters only when ok is true; refused cases are checked for a non-empty reason instead.
struct PngCase {
    const char* name;
    std::string bytes;
    bool ok;
    Size size;
};

TEST_F(TextureTest, PngSizesAreReadFromTheHeaderAndDamageIsRefused) {
    std::string wrongChunk = PngHeader(4, 4);
    // Offset 12 lies past the 8-byte signature and the 4-byte chunk length, so only the chunk type
    // changes and the dimensions stay valid.
    wrongChunk.replace(12, 4, "IDAT");
    const PngCase cases[] = {
        {"good", PngHeader(640, 384), true, {640, 384}},
        {"one pixel", PngHeader(1, 1), true, {1, 1}},
        {"empty", "", false, {}},
        {"not a PNG", "GIF89a........................", false, {}},
        {"cut inside the header", PngHeader(64, 64).substr(0, 20), false, {}},
        {"first chunk not IHDR", wrongChunk, false, {}},
        {"zero width", PngHeader(0, 10), false, {}},
        {"absurd height", PngHeader(10, 0x7FFFFFFF), false, {}},
        // The desktop decoder's limit is the header reader's too.
        {"largest side", PngHeader(eng::kMaxImageSide, 2), true, {8192, 2}},
        {"one past the largest width", PngHeader(eng::kMaxImageSide + 1, 2), false, {}},
        {"one past the largest height", PngHeader(3, eng::kMaxImageSide + 1), false, {}},
        {"65,536 a side", PngHeader(65536, 65536), false, {}},
    };
    for (const PngCase& c : cases) {
        Size size;
        std::string why;
        EXPECT_EQ(eng::ReadPngSize(c.bytes, size, &why), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(size, c.size) << c.name;
        } else {
            EXPECT_FALSE(why.empty()) << c.name;
        }
    }
}

TEST_F(TextureTest, TheCacheLoadsOnceAndDropsWhatOnlyItHolds) {
    Textures& textures = Textures::Inst();
    eng::Texture* box = textures.Get("box.png");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->PixelSize(), Size(40, 20));
    EXPECT_EQ(textures.Get("box.png"), box);
    eng::Texture* sheet = textures.Get("sheet.png");
    ASSERT_NE(sheet, nullptr);
    EXPECT_NE(box->Page(), sheet->Page());

    eng::Sprite* sprite = eng::Sprite::Create(sheet);
    // This must come before ReleasePending, or the sprite would lose its only reference and the
    // sheet its last outside user.
    sprite->Retain();
    eng::Object::ReleasePending();
    // Nothing but the cache holds box, so this call drops it and the box pointer must not be used
    // afterwards.
    textures.RemoveUnused();
    EXPECT_EQ(textures.Count(), 1u);  // the sheet lives on through the sprite's frame
    EXPECT_EQ(textures.Find("box.png"), nullptr);
    EXPECT_EQ(textures.Find("sheet.png"), sheet);
    sprite->Release();
    textures.RemoveUnused();
    EXPECT_EQ(textures.Count(), 0u);
}

TEST_F(TextureTest, MissingAndCorruptImagesGiveNullAndOneLogLine) {
    testsupport::TempDir dir;
    // The signature is whole but the width and height are absent, so the loader has to fail after
    // recognising the format.
    dir.Write("corrupt.png", "\x89PNG\r\n\x1a\n\x00\x00");
    EXPECT_EQ(Textures::Inst().Get("no/such.png"), nullptr);
    // The log count is cumulative: one line after the first failure, two after the second.
    EXPECT_EQ(logLines.size(), 1u);
    EXPECT_EQ(Textures::Inst().Get(dir / "corrupt.png"), nullptr);
    EXPECT_EQ(logLines.size(), 2u);
    EXPECT_TRUE(LogContains("corrupt.png"));
    EXPECT_EQ(eng::Sprite::Create("no/such.png"), nullptr);
    // Failed loads must leave no entry behind in the cache.
    EXPECT_EQ(Textures::Inst().Count(), 0u);
}

TEST_F(TextureTest, SpritesTakeTheirSizeFromTheFrameTheyShow) {
    eng::Texture* sheet = Textures::Inst().Get("sheet.png");
    eng::Frame* cell = eng::Frame::Create(sheet, eng::Rect(64, 0, 32, 16));
    eng::Sprite* sprite = eng::Sprite::Create("box.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->ContentSize(), Size(40, 20));
    EXPECT_EQ(sprite->Anchor(), eng::Vec2(0.5f, 0.5f));
    sprite->SetFrame(cell);
    EXPECT_EQ(sprite->GetFrame(), cell);
    EXPECT_EQ(sprite->GetTexture(), sheet);
    EXPECT_EQ(sprite->ContentSize(), Size(32, 16));
    sprite->SetPosition(100, 100);
    // The centre anchor puts the corner half a size back from the position: 100 - 32 / 2 = 84 and
    // 100 - 16 / 2 = 92.
    EXPECT_EQ(sprite->BoundingBox(), eng::Rect(84, 92, 32, 16));
}

TEST_F(TextureTest, NamedFramesAndRemovingTheUnusedOnes) {
    eng::Texture* sheet = Textures::Inst().Get("sheet.png");
    eng::Frames& frames = eng::Frames::Inst();
    frames.Add("a", eng::Frame::Create(sheet, eng::Rect(0, 0, 8, 8)));
    eng::Frame* kept = eng::Frame::Create(sheet, eng::Rect(8, 0, 8, 8));
    kept->Retain();
    frames.Add("b", kept);
    // Once the creation references are gone, a is held by the registry alone, while b also has the
    // test's Retain.
    eng::Object::ReleasePending();
    EXPECT_EQ(frames.Get("b"), kept);
    EXPECT_EQ(frames.Get("nothing"), nullptr);
    frames.RemoveUnused();
    EXPECT_EQ(frames.Get("a"), nullptr);
    EXPECT_EQ(frames.Get("b"), kept);
    frames.Clear();
    // Clear gave up the registry's reference, leaving just the one that the Release below
    // balances.
    EXPECT_EQ(kept->RefCount(), 1);
    kept->Release();
}

}  // namespace
