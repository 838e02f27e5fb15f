/*
 * Checks a grid of integers indexed by layer, x and y: how Init resizes it, how two grids compare,
 * and what happens outside its bounds. Tests start from known contents, resize or write the grid,
 * then read it back through Get. Get answers 0 for a cell outside the grid as well as for a stored
 * zero, so sizes are checked apart from values.
 */
#include "ZorbelGame/LuaLoader/LevelArray3D.h"

#include <gtest/gtest.h>

namespace {

LevelArray3D Filled(int layers, int side, int value) {
    LevelArray3D g;
    g.Init(layers, side);
    for (int l = 0; l < layers; ++l)
        for (int x = 0; x < side; ++x)
            for (int y = 0; y < side; ++y) g.Set(l, x, y, value);
    return g;
}

TEST(LevelArray3D, InitGrowsWithZerosAndKeepsValuesInside) {
    LevelArray3D g = Filled(2, 3, 5);
    g.Init(3, 4);
    ASSERT_EQ(g.LayerCount(), 3);
    ASSERT_EQ(g.Side(), 4);
    EXPECT_EQ(g.Get(1, 2, 2), 5);  // inside the old bounds
    EXPECT_EQ(g.Get(1, 3, 0), 0);  // new row
    EXPECT_EQ(g.Get(0, 0, 3), 0);  // new column
    EXPECT_EQ(g.Get(2, 0, 0), 0);  // new layer
    for (const auto& layer : g.layers) {
        ASSERT_EQ(layer.size(), 4u);
        for (const auto& row : layer) EXPECT_EQ(row.size(), 4u);
    }
}

TEST(LevelArray3D, InitShrinkDropsTopLayersAndOuterCells) {
    LevelArray3D g = Filled(5, 4, 3);
    g.Set(0, 1, 1, 7);
    g.Init(2, 2);
    EXPECT_EQ(g.LayerCount(), 2);
    EXPECT_EQ(g.Side(), 2);
    EXPECT_EQ(g.Get(0, 1, 1), 7);
    EXPECT_EQ(g.Get(0, 2, 2), 0);  // outside: Get answers 0
}

TEST(LevelArray3D, NegativeSizesGiveAnEmptyGrid) {
    LevelArray3D g;
    g.Init(-3, 4);
    EXPECT_EQ(g.LayerCount(), 0);
    g.Init(2, -1);
    EXPECT_EQ(g.LayerCount(), 2);
    EXPECT_EQ(g.Side(), 0);
}

// IsEmpty looks only at values and IsEqualTo also at sizes, so a grid of zeros counts as empty yet
// differs from one without layers.
TEST(LevelArray3D, EmptinessAndEquality) {
    LevelArray3D none;
    LevelArray3D zeros;
    zeros.Init(2, 4);
    struct Case {
        const char* what;
        LevelArray3D a, b;
        bool equal;
    } cases[] = {
        {"two grids without layers", none, none, true},
        {"no layers against layers", none, zeros, false},
        {"same zeros", zeros, zeros, true},
        {"one value differs", zeros,
         [&] {
             // The changed cell is the last one of a 2-layer, side-4 grid, so the comparison has
             // to reach the end.
             auto g = zeros;
             g.Set(1, 3, 3, 2);
             return g;
         }(),
         false},
        {"different side", zeros,
         [] {
             LevelArray3D g;
             g.Init(2, 5);
             return g;
         }(),
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.IsEqualTo(c.b), c.equal) << c.what;
        EXPECT_EQ(c.b.IsEqualTo(c.a), c.equal) << c.what;
    }
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(zeros.IsEmpty());
    LevelArray3D one = zeros;
    one.Set(0, 0, 0, -1);
    EXPECT_FALSE(one.IsEmpty());
    one.SetToZero();
    EXPECT_TRUE(one.IsEmpty());
    EXPECT_EQ(one.LayerCount(), 2);
}

TEST(LevelArray3D, OutOfBoundsAccessIsHarmless) {
    LevelArray3D g = Filled(1, 2, 1);
    // Each entry takes one index past an edge of the 1-layer, side-2 grid. Only the first names
    // std::tuple, which fixes the element type for the rest.
    for (auto [l, x, y] : {std::tuple{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 2, 0}, {0, 0, 2}}) {
        EXPECT_FALSE(g.Contains(l, x, y));
        EXPECT_EQ(g.Get(l, x, y), 0);
        g.Set(l, x, y, 9);
    }
    EXPECT_EQ(g.IsEqualTo(Filled(1, 2, 1)), true);
}

}  // namespace
