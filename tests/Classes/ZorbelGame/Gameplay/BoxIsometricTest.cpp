/*
 * Checks one isometric box at a time, without a board: its extent in space, its projected faces
 * and bounds, hit tests, its sprite, and the overlap and depth order of pairs. The fixture builds
 * boxes under a plain parent node and projects each one at once, because faces, bounds and a gem's
 * sprite come from that projection. Pair tests ask first whether two projections overlap and only
 * then which box is behind, since the order is defined for overlapping boxes alone. The fixture
 * owns all boxes and drops them before their parent.
 */
#include "ZorbelGame/Gameplay/BoxIsometric.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "gameplay_fixture.h"

namespace {

using gameplaytest::GameplayTest;

// The board's layout for a cell size of 40: tiles 0.97 of a cell wide, layers 0.22 of
// a cell high.
constexpr float kCell = 40.0f;
// With a cell of 40 a tile is 38.8 wide, which leaves a gap of 1.2 to the next one, and a layer is
// 8.8 high. Several overlap results below depend on these two numbers.
constexpr float kTile = kCell * 0.97f;
constexpr float kLayer = kCell * 0.22f;
const eng::Vec2 kOrigin(568.0f, 213.5f);
constexpr float kH = 640.0f;

// The spacing between cells stays 40 whatever the side, so a side of kCell closes the gap and
// larger or smaller sides change only the box itself.
eng::Rect TileRect(int x, int y, float side = kTile) {
    return eng::Rect(x * kCell, y * kCell, side, side);
}

class BoxIsometricTest : public GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        parent = eng::Held<eng::Node>(eng::Node::Create());
    }
    void TearDown() override {
        // Boxes go first: destroying a gem takes its sprite out of the parent, so the parent must
        // still exist then.
        boxes.clear();
        parent = eng::Held<eng::Node>();
        GameplayTest::TearDown();
    }

    // A gem of `colour` in cell (x, y) on `layer`, projected with the board's rectangle.
    BoxIsometric* Gem(int x, int y, int layer, float side = kTile, int colour = 3) {
        // The vector holds pointers, so a returned box stays where it is when later calls make the
        // vector grow. It is valid until boxes is cleared.
        boxes.push_back(
            std::make_unique<BoxIsometric>(parent.get(), IntPoint(x, y), layer, kLayer, colour, false));
        boxes.back()->UpdateProjection(kH, kOrigin, TileRect(x, y, side));
        return boxes.back().get();
    }
    BoxIsometric* Floor(int x, int y) {
        // A floor tile is a box on layer -1 with no height and colour 0.
        boxes.push_back(std::make_unique<BoxIsometric>(parent.get(), IntPoint(x, y), -1, 0.0f, 0, false));
        boxes.back()->UpdateProjection(kH, kOrigin, TileRect(x, y));
        return boxes.back().get();
    }

    eng::Held<eng::Node> parent;
    std::vector<std::unique_ptr<BoxIsometric>> boxes;
};

TEST_F(BoxIsometricTest, ExtentsInTheWorld) {
    BoxIsometric* gem = Gem(2, 1, 3);
    // For cell (2, 1) on layer 3 the bottom is 3 · 8.8 = 26.4 and the top 35.2. The far corner is
    // at x = 80 + 38.8 = 118.8 and y = 40 + 38.8 = 78.8; XYz takes it at the bottom, XYZ at the
    // top.
    EXPECT_EQ(gem->Bottom(), 3 * kLayer);
    EXPECT_EQ(gem->Z(), 4 * kLayer);
    EXPECT_EQ(gem->XYz(), Point3(2 * kCell + kTile, kCell + kTile, 3 * kLayer));
    EXPECT_EQ(gem->XYZ(), Point3(2 * kCell + kTile, kCell + kTile, 4 * kLayer));
    BoxIsometric* tile = Floor(0, 0);
    // Having no height puts the tile at 0 in spite of its layer of -1.
    EXPECT_EQ(tile->Bottom(), 0.0f);
    EXPECT_EQ(tile->Z(), 0.0f);
}

TEST_F(BoxIsometricTest, ScreenBoundsAreTheExtremesOfTheFaces) {
    BoxIsometric* gem = Gem(3, 1, 2);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const eng::Vec2* face :
         {gem->GetTopFace(), gem->GetFaceMaxX(), gem->GetFaceMaxY(), gem->GetBottomFace()})
        for (int i = 0; i < 4; ++i) {
            minX = std::min(minX, face[i].x);
            maxX = std::max(maxX, face[i].x);
            minY = std::min(minY, face[i].y);
            maxY = std::max(maxY, face[i].y);
        }
    const eng::Rect& bounds = gem->GetScreenBounds();
    EXPECT_EQ(bounds.MinX(), minX);
    EXPECT_EQ(bounds.MinY(), minY);
    // The minimum is stored as it is, but the maximum is the origin plus the size and may be off
    // by a rounding step.
    EXPECT_NEAR(bounds.MaxX(), maxX, 1e-4);
    EXPECT_NEAR(bounds.MaxY(), maxY, 1e-4);
    // The top face lies one gem height above the bottom face.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(gem->GetTopFace()[i].x, gem->GetBottomFace()[i].x);
        EXPECT_NEAR(gem->GetTopFace()[i].y - gem->GetBottomFace()[i].y, kLayer, 1e-4);
    }
}

TEST_F(BoxIsometricTest, HitTestCoversTheTopAndTheTwoFrontFaces) {
    BoxIsometric* gem = Gem(2, 2, 1);
    const eng::Rect& bounds = gem->GetScreenBounds();
    // Corners 0 and 3 of this face form its left edge on the screen, so the point halfway between
    // them lies exactly on the border of both the face and the bounds.
    const eng::Vec2* maxY = gem->GetFaceMaxY();
    struct Case {
        eng::Vec2 p;
        bool hit;
        const char* why;
    } cases[] = {
        {MathIsometric::GetMeanPoint(gem->GetTopFace(), 4), true, "centre of the top face"},
        {MathIsometric::GetMeanPoint(gem->GetFaceMaxX(), 4), true, "centre of the larger-x face"},
        {MathIsometric::GetMeanPoint(maxY, 4), true, "centre of the larger-y face"},
        {{bounds.MinX(), (maxY[0].y + maxY[3].y) * 0.5f},
         true,
         "on the bounds' left edge, on the face's edge"},
        {bounds.origin, false, "the bounds' lower left corner: on the edge, outside every face"},
        {{bounds.MinX(), bounds.MaxY()}, false, "the bounds' upper left corner"},
        {{bounds.MinX() - 0.01f, (maxY[0].y + maxY[3].y) * 0.5f}, false, "just left of the bounds"},
        {{bounds.MidX(), bounds.MaxY() + 1.0f}, false, "above the box"},
    };
    // The cases separate two conditions: a point must be within the bounds and also inside a face.
    // The bounds' lower left corner meets the first and fails the second; a point on a face's edge
    // counts as a hit.
    for (const Case& c : cases) EXPECT_EQ(gem->IsContainsPointByProjection(c.p), c.hit) << c.why;
}

TEST_F(BoxIsometricTest, FloorTileHasFacesButNoSpriteAndIgnoresTheTint) {
    const size_t children = parent->Children().size();
    BoxIsometric* tile = Floor(1, 1);
    EXPECT_EQ(tile->GetSprite(), nullptr);
    EXPECT_EQ(parent->Children().size(), children);
    EXPECT_TRUE(tile->IsContainsPointByProjection(MathIsometric::GetMeanPoint(tile->GetTopFace(), 4)));
    // Flat: its top face is its bottom face.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tile->GetTopFace()[i], tile->GetBottomFace()[i]);
    // Both calls act on the sprite, so on a tile they must do nothing, and above all not create
    // one.
    tile->SetIsSelected(true);
    tile->UpdateSpriteZPosition(5);
    EXPECT_EQ(tile->GetSprite(), nullptr);
}

TEST_F(BoxIsometricTest, GemImageSizeFollowsTheBottomFaceHeight) {
    // The bottom face of a cell of side w is w high on the screen, so the image is
    // 1.16 · w high: 22.3 → 25.868 (set 25), 22.5 → 26.1 (set 50), 75.8 → 87.928
    // (set 88), 76.8 → 89.088 (set 256).
    struct Case {
        float side;
        const char* folder;
    } cases[] = {{10.0f, "gem25/"}, {22.3f, "gem25/"}, {22.5f, "gem50/"}, {43.0f, "gem50/"},
                 {44.0f, "gem88/"}, {75.8f, "gem88/"}, {76.8f, "gem256/"}};
    // Each side needs a new gem, because a gem keeps the set chosen at its first projection. The
    // middle pair works out as 43 · 1.16 = 49.88 for set 50 and 44 · 1.16 = 51.04 for set 88.
    for (const Case& c : cases) {
        BoxIsometric* gem = Gem(0, 0, 0, c.side, 2);
        ASSERT_NE(gem->GetSprite(), nullptr) << c.side;
        EXPECT_NE(
            gem->GetSprite()->GetTexture()->Path().find(std::string("textures/") + c.folder + "green.png"),
            std::string::npos)
            << c.side << " gave " << gem->GetSprite()->GetTexture()->Path();
    }
}

TEST_F(BoxIsometricTest, SpriteStandsOnTheLowestCornerOfTheBottomFace) {
    BoxIsometric* gem = Gem(1, 2, 1);
    eng::Sprite* sprite = gem->GetSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Parent(), parent.get());
    EXPECT_EQ(sprite->Z(), 10);
    const eng::Vec2* bottom = gem->GetBottomFace();
    float yMin = bottom[0].y, yMax = bottom[0].y;
    for (int i = 0; i < 4; ++i) {
        yMin = std::min(yMin, bottom[i].y);
        yMax = std::max(yMax, bottom[i].y);
    }
    EXPECT_NEAR(yMax - yMin, kTile, 1e-3);
    const eng::Rect drawn = sprite->BoundingBox();
    // The sprite's lower edge meets the face's lowest corner. Its height is 1.16 · 38.8 = 45.01,
    // more than the face's 38.8, which leaves room for the gem's body above it.
    EXPECT_NEAR(drawn.MinY(), yMin, 1e-3);
    EXPECT_NEAR(drawn.size.height, 1.16f * kTile, 1e-3);
    EXPECT_NEAR(drawn.MidX(), MathIsometric::GetMeanPoint(bottom, 4).x, 1e-3);
    // The width follows from the picture's own proportions and is not fitted to the box.
    EXPECT_NEAR(drawn.size.width, 1.16f * kTile * testsupport::kGemImageWidth / testsupport::kGemImageHeight,
                1e-3);
}

TEST_F(BoxIsometricTest, ImageSetIsChosenOnceAndTheSpriteReused) {
    BoxIsometric* gem = Gem(0, 0, 0, kTile, 5);
    eng::Sprite* first = gem->GetSprite();
    ASSERT_NE(first, nullptr);
    gem->UpdateGridPositionAndZ({4, 4}, 0);
    // At side 100 the image is 116 high, for which a new gem would take set 256. This one keeps
    // the gem50 picture chosen at 38.8 and only scales it up.
    gem->UpdateProjection(kH, kOrigin, eng::Rect(4 * kCell, 4 * kCell, 100.0f, 100.0f));
    EXPECT_EQ(gem->GetSprite(), first);
    EXPECT_NE(first->GetTexture()->Path().find("textures/gem50/orange.png"), std::string::npos);
    EXPECT_NEAR(first->BoundingBox().size.height, 116.0f, 1e-3);
    EXPECT_EQ(gem->GetGridPosition(), IntPoint(4, 4));
}

TEST_F(BoxIsometricTest, GrayGemsUseTheGraySet) {
    // Built by hand because the fixture's helper always makes coloured gems; the last argument
    // selects the gray set.
    boxes.push_back(std::make_unique<BoxIsometric>(parent.get(), IntPoint(0, 0), 0, kLayer, 7, true));
    boxes.back()->UpdateProjection(kH, kOrigin, TileRect(0, 0));
    ASSERT_NE(boxes.back()->GetSprite(), nullptr);
    EXPECT_NE(boxes.back()->GetSprite()->GetTexture()->Path().find("textures/gem50/gray/white.png"),
              std::string::npos);
}

TEST_F(BoxIsometricTest, SelectionOnlyTintsTheSprite) {
    BoxIsometric* gem = Gem(0, 0, 0);
    const eng::Vec2 placed = gem->GetSprite()->Position();
    gem->SetIsSelected(true);
    EXPECT_EQ(gem->GetSprite()->Color(), (eng::Color3{255, 150, 150}));
    EXPECT_EQ(gem->GetSprite()->Position(), placed);
    gem->SetIsSelected(false);
    // White is the neutral tint and shows the picture in its own colours.
    EXPECT_EQ(gem->GetSprite()->Color(), (eng::Color3{255, 255, 255}));
}

TEST_F(BoxIsometricTest, DestroyingAGemTakesItsSpriteOutOfTheScene) {
    BoxIsometric* gem = Gem(0, 0, 0);
    // This second hold keeps the sprite alive after its gem is gone, so that its parent can still
    // be asked for.
    eng::Held<eng::Sprite> watch(gem->GetSprite());
    ASSERT_EQ(watch->Parent(), parent.get());
    boxes.clear();
    EXPECT_EQ(watch->Parent(), nullptr);
    EXPECT_TRUE(parent->Children().empty());
}

TEST_F(BoxIsometricTest, NoSpriteForAColourWithoutImage) {
    // Colours run from 1 to 7, so 8 is the first without a picture. The gem logs an error and adds
    // nothing to the scene.
    boxes.push_back(std::make_unique<BoxIsometric>(parent.get(), IntPoint(0, 0), 0, kLayer, 8, false));
    boxes.back()->UpdateProjection(kH, kOrigin, TileRect(0, 0));
    EXPECT_EQ(boxes.back()->GetSprite(), nullptr);
    EXPECT_TRUE(parent->Children().empty());
    EXPECT_TRUE(log.Has(testsupport::Level::Error, "colour 8 has no gem image")) << log.All();
}

TEST_F(BoxIsometricTest, OverlapAndOrderOnOneLayer) {
    // Height decides the diagonal case: on the screen the bottom faces of (0, 0) and (1, 1) are
    // 1.2 apart, but a gem is 8.8 high and rises across that gap.
    struct Case {
        IntPoint a, b;
        bool overlap;
        bool aInFront;  // when they overlap: b is behind a
        const char* why;
    } cases[] = {
        {{1, 0}, {0, 0}, true, true, "neighbours along x: the larger x is in front"},
        {{0, 0}, {1, 0}, true, false, "the same pair the other way"},
        {{0, 1}, {0, 0}, true, true, "neighbours along y"},
        {{1, 1}, {0, 0}, true, true, "diagonal neighbours, the larger x + y in front"},
        {{0, 0}, {2, 0}, false, false, "two cells apart along x"},
        {{1, 0}, {0, 1}, false, false, "side by side on the screen, kept apart by the gap"},
        {{3, 3}, {0, 0}, false, false, "far apart"},
    };
    for (const Case& c : cases) {
        BoxIsometric* a = Gem(c.a.x, c.a.y, 0);
        BoxIsometric* b = Gem(c.b.x, c.b.y, 0);
        ASSERT_EQ(a->IsProjectionOverlap(*b), c.overlap) << c.why;
        EXPECT_EQ(b->IsProjectionOverlap(*a), c.overlap) << c.why;
        // The order is asked for only where the boxes overlap, because IsBehind logs an error for
        // any other pair, and the check after the loop expects none.
        if (c.overlap) {
            EXPECT_EQ(a->IsBehind(*b), c.aInFront) << c.why;
            EXPECT_EQ(b->IsBehind(*a), !c.aInFront) << c.why;
        }
    }
    EXPECT_FALSE(log.Has(testsupport::Level::Error, "IsBehind")) << log.All();
}

TEST_F(BoxIsometricTest, OverlapAtTouchingEdges) {
    // Without the gap between tiles, cells two apart touch at one screen point and
    // neighbours side by side touch along an edge: neither overlaps.
    BoxIsometric* a = Gem(0, 0, 0, kCell);
    // A side of 40 lets the faces of (0, 0) and (2, 0) share one corner on the screen. Shared
    // borders without common area do not count as overlap.
    EXPECT_FALSE(a->IsProjectionOverlap(*Gem(2, 0, 0, kCell)));
    EXPECT_FALSE(Gem(1, 0, 0, kCell)->IsProjectionOverlap(*Gem(0, 1, 0, kCell)));
    EXPECT_TRUE(a->IsProjectionOverlap(*Gem(1, 0, 0, kCell)));
    // Neighbours that touch still have an order: the box whose far edge meets the
    // other's near edge is behind.
    BoxIsometric* nextY = Gem(0, 1, 0, kCell);
    BoxIsometric* nextX = Gem(1, 0, 0, kCell);
    // The far edge of a and the near edge of nextY both lie at y = 40. Equal values must count as
    // separated; otherwise the pair would be reported as intersecting.
    EXPECT_TRUE(nextY->IsBehind(*a));
    EXPECT_FALSE(a->IsBehind(*nextY));
    EXPECT_TRUE(nextX->IsBehind(*a));
    EXPECT_FALSE(a->IsBehind(*nextX));
    EXPECT_FALSE(log.Has(testsupport::Level::Error, "intersect")) << log.All();
    // Flat floor tiles of diagonal neighbours do not overlap, gems of them do.
    EXPECT_FALSE(Floor(0, 0)->IsProjectionOverlap(*Floor(1, 1)));
    EXPECT_TRUE(Gem(0, 0, 0)->IsProjectionOverlap(*Gem(1, 1, 0)));
}

TEST_F(BoxIsometricTest, GemOnTopOfAnotherIsInFrontOfIt) {
    BoxIsometric* lower = Gem(2, 2, 0);
    BoxIsometric* upper = Gem(2, 2, 1);
    ASSERT_TRUE(upper->IsProjectionOverlap(*lower));
    // The upper gem's bottom and the lower gem's top are both at 8.8, so the two touch without
    // intersecting and the height settles their order.
    EXPECT_TRUE(upper->IsBehind(*lower));
    EXPECT_FALSE(lower->IsBehind(*upper));
}

TEST_F(BoxIsometricTest, IsBehindAssertsOnBoxesThatNeedNoOrderOrHaveNone) {
    BoxIsometric* a = Gem(0, 0, 0);
    // Cells this far apart never cover each other, so there is nothing to order: the answer is
    // false and an error is logged.
    EXPECT_FALSE(a->IsBehind(*Gem(3, 3, 0)));
    EXPECT_TRUE(log.Has(testsupport::Level::Error, "do not overlap")) << log.All();
    // A second gem in the same cell and layer fills the same space. Neither is in front, and the
    // call again returns false, with a different message.
    EXPECT_FALSE(a->IsBehind(*Gem(0, 0, 0)));
    EXPECT_TRUE(log.Has(testsupport::Level::Error, "intersect in space")) << log.All();
}

}  // namespace
