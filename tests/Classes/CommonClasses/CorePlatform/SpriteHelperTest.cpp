/*
 * Checks that SpriteHelper turns an image file into a sprite with the given parent, order and
 * anchor, and that a file it can't use gives null and a logged assertion and leaves the parent
 * without children. The scene, the log, the test images and the frame stepping come from
 * ferroxtest::SceneTest.
 */
#include "CommonClasses/CorePlatform/SpriteHelper.h"

#include <gtest/gtest.h>

#include "../Ferrox/ferrox_fixture.h"

namespace {

using SpriteHelperTest = ferroxtest::SceneTest;

TEST_F(SpriteHelperTest, MakesASpriteOfTheFileInItsParentAtItsOrder) {
    eng::Node* parent = eng::Node::Create();
    scene->AddChild(parent);
    // This child is added first but at a higher order, so finding the sprite in front shows that
    // order counts, not time of adding.
    parent->AddChild(eng::Node::Create(), 5);
    eng::Sprite* sprite = SpriteHelper::CreateSpriteWithTextureName(
        parent, 3, Image("textures/bg.png", 64, 32), eng::Vec2(0, 1));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Parent(), parent);
    EXPECT_EQ(sprite->Z(), 3);
    EXPECT_EQ(parent->Children().front(), sprite) << "drawn before the child at order 5";
    EXPECT_EQ(sprite->Anchor(), eng::Vec2(0, 1));
    EXPECT_EQ(sprite->ContentSize(), eng::Size(64, 32));
    EXPECT_EQ(sprite->GetTexture(), eng::Textures::Inst().Find("textures/bg.png")) << "through the cache";
}

TEST_F(SpriteHelperTest, WithoutParentTheSpriteIsLeftToTheFrameEndRelease) {
    eng::Sprite* sprite = SpriteHelper::CreateSpriteWithTextureName(nullptr, 0, Image("a.png", 8, 8));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Parent(), nullptr);
    EXPECT_EQ(sprite->Anchor(), eng::Vec2(0.5f, 0.5f));
    // Taken before the frame runs: otherwise the release at its end would drop the last reference
    // and RefCount() would read a destroyed object. The Release() below gives it back.
    sprite->Retain();
    Frames(1);
    EXPECT_EQ(sprite->RefCount(), 1) << "only the test's reference is left";
    sprite->Release();
}

TEST_F(SpriteHelperTest, MissingOrDamagedFileRaisesTheAssertionAndGivesNull) {
    // This file exists but can't be decoded; it must be reported with the same "No file" text as a
    // missing one.
    WriteFile("broken.png", "not an image");
    for (const char* name : {"textures/missing.png", "broken.png"}) {
        log.Clear();
        eng::Node* parent = eng::Node::Create();
        scene->AddChild(parent);
        EXPECT_EQ(SpriteHelper::CreateSpriteWithTextureName(parent, 0, name), nullptr);
        EXPECT_TRUE(parent->Children().empty());
        EXPECT_TRUE(log.Has(testsupport::Level::Error, std::string("No file ") + name)) << log.All();
        EXPECT_TRUE(log.HasConsole("Assertion failed")) << log.All();
    }
}

}  // namespace
