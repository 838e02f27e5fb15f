// The drifting background: how the row of tiles moves, grows and shrinks in an
// 800-wide window, with the fixed clock of 1/60 s.
#include "CommonClasses/Ferrox/CCTileScroller.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "CommonClasses/CorePlatform/InputHelper.h"
#include "eng/sprite.h"
#include "ferrox_fixture.h"

namespace {

using ferroxtest::kStep;

class CCTileScrollerTest : public ferroxtest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        InputHelper::SetUnscaledWindowSize({800.0f, 480.0f});
    }
    void TearDown() override {
        InputHelper::SetUnscaledWindowSize({960.0f, 640.0f});
        SceneTest::TearDown();
    }

    // A tile `width` wide: an image of half that width drawn at scale 2, so a copy that
    // lost the scale would show at the wrong size and the wrong place.
    eng::Sprite* Tile(float width, float x) {
        eng::Sprite* sprite = eng::Sprite::Create(Image("bg.png", static_cast<uint32_t>(width / 2), 240));
        sprite->SetScale(2.0f);
        sprite->SetPosition(x, 240.0f);
        return sprite;
    }

    CCTileScroller* Scroller(eng::Sprite* tile, float speed) {
        CCTileScroller* scroller = CCTileScroller::Create(tile, speed);
        scene->AddChild(scroller, -1);
        return scroller;
    }

    static bool IsChild(const eng::Node* parent, const eng::Node* node) {
        const auto& children = parent->Children();
        return std::find(children.begin(), children.end(), node) != children.end();
    }
};

TEST_F(CCTileScrollerTest, AWideTileIsJoinedWhenItsRightEdgeReachesTheWindowAndDroppedWhenItLeaves) {
    eng::Sprite* first = Tile(1200, 400);
    CCTileScroller* scroller = Scroller(first, -10.0f);

    // 10 points a second to the left: after 20 s the first tile is centred at 200 and
    // its right edge reaches 800, so the second tile comes in at 200 + 1200 - 1.
    int updates = 0;
    while (scroller->GetTiles().size() == 1 && updates < 2000) {
        scroller->Update(kStep);
        ++updates;
    }
    ASSERT_EQ(scroller->GetTiles().size(), 2u);
    EXPECT_NEAR(updates, 1200, 1);  // float steps of 1/60 s may land one frame either side
    EXPECT_NEAR(first->Position().x, 200.0f, 0.2f);
    eng::Sprite* second = scroller->GetTiles()[1];
    EXPECT_NEAR(second->Position().x, first->Position().x + 1199.0f, 0.001f);
    EXPECT_NEAR(second->Position().x, 1399.0f, 0.2f);
    EXPECT_FLOAT_EQ(second->Position().y, 240.0f);
    EXPECT_FLOAT_EQ(second->ScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(second->ScaleY(), 2.0f);
    EXPECT_EQ(second->GetFrame(), first->GetFrame());  // the same picture, not loaded again
    EXPECT_TRUE(IsChild(scroller, second));

    // Both move on together until the first has wholly left on the left.
    first->Retain();  // to look at it after the scroller let go
    while (scroller->GetTiles().size() == 2 && updates < 8000) {
        // Each tile adds up its own float steps, so the gap drifts, by well under a
        // tenth of a point in the 80 s they share.
        ASSERT_NEAR(second->Position().x - first->Position().x, 1199.0f, 0.1f);
        scroller->Update(kStep);
        ++updates;
    }
    ASSERT_EQ(scroller->GetTiles().size(), 1u);
    EXPECT_EQ(scroller->GetTiles()[0], second);
    EXPECT_LT(first->BoundingBox().MaxX(), 0.0f);
    EXPECT_GE(first->BoundingBox().MaxX(), -1.0f);  // gone at once, not a while later
    EXPECT_FALSE(IsChild(scroller, first));
    EXPECT_EQ(first->Parent(), nullptr);
    first->Release();
    EXPECT_EQ(scroller->Children().size(), 1u);
}

TEST_F(CCTileScrollerTest, WithSpeedZeroNothingMovesAndNothingIsAdded) {
    eng::Sprite* tile = Tile(1200, 400);
    CCTileScroller* scroller = Scroller(tile, 0.0f);
    for (int i = 0; i < 600; ++i) scroller->Update(kStep);
    ASSERT_EQ(scroller->GetTiles().size(), 1u);
    EXPECT_EQ(scroller->GetTiles()[0], tile);
    EXPECT_FLOAT_EQ(tile->Position().x, 400.0f);
    EXPECT_EQ(scroller->Children().size(), 1u);
}

TEST_F(CCTileScrollerTest, ATileThatStartsOutsideTheWindowIsRemovedByTheFirstUpdate) {
    struct Case {
        const char* name;
        float x;                 // centre of the 1200-wide tile
        std::size_t tilesAfter;  // a copy joined next to it may still reach into the window
    };
    const Case cases[] = {
        {"far left: its copy is outside too", -2000.0f, 0},
        {"just left: its copy covers the window", -700.0f, 1},
        {"right of the window", 1500.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Sprite* tile = Tile(1200, c.x);
        tile->Retain();
        CCTileScroller* scroller = Scroller(tile, -10.0f);
        scroller->Update(kStep);
        EXPECT_EQ(tile->Parent(), nullptr);
        EXPECT_EQ(std::count(scroller->GetTiles().begin(), scroller->GetTiles().end(), tile), 0);
        EXPECT_EQ(scroller->GetTiles().size(), c.tilesAfter);
        EXPECT_EQ(scroller->Children().size(), c.tilesAfter);
        tile->Release();
        scroller->RemoveFromParent();
    }
}

TEST_F(CCTileScrollerTest, ATileNarrowerThanTheWindowStillClosesTheRow) {
    // 300 wide in an 800-wide window: each update adds one copy after the last one
    // until the row reaches past the right edge, and the row then stays closed.
    CCTileScroller* scroller = Scroller(Tile(300, 150), -10.0f);
    std::size_t most = 0;
    for (int i = 0; i < 3000; ++i) {
        scroller->Update(kStep);
        const auto& tiles = scroller->GetTiles();
        most = std::max(most, tiles.size());
        if (i < 5) continue;  // filling in, one tile per update
        ASSERT_FALSE(tiles.empty());
        EXPECT_LE(tiles.front()->BoundingBox().MinX(), 0.0f) << "update " << i;
        EXPECT_GT(tiles.back()->BoundingBox().MaxX(), 800.0f) << "update " << i;
        for (std::size_t k = 1; k < tiles.size(); ++k) {
            ASSERT_NEAR(tiles[k]->Position().x - tiles[k - 1]->Position().x, 299.0f, 0.1f) << "update " << i;
        }
    }
    EXPECT_LE(most, 5u);
}

TEST_F(CCTileScrollerTest, CreateRefusesAMissingSpriteOrOneThatHasAParent) {
    EXPECT_EQ(CCTileScroller::Create(nullptr, -10.0f), nullptr);
    EXPECT_TRUE(log.Has(testsupport::Level::Error, "no sprite")) << log.All();

    eng::Sprite* owned = Tile(1200, 400);
    scene->AddChild(owned);
    EXPECT_EQ(CCTileScroller::Create(owned, -10.0f), nullptr);
    EXPECT_TRUE(log.Has(testsupport::Level::Error, "already has a parent")) << log.All();
    EXPECT_EQ(owned->Parent(), scene);
}

}  // namespace
