// The atlas packer: places never overlap and stay on their page, freed places are
// reused, empty pages start over, and blocks that cannot fit are refused.
#include "atlas.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using eng::sdl::Atlas;
using eng::sdl::AtlasPlace;

bool Overlap(const AtlasPlace& a, const AtlasPlace& b) {
    return a.page == b.page && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

TEST(Atlas, PlacesOfManyBlocksNeverOverlapAndStayOnTheirPage) {
    Atlas atlas(256);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> side(1, 90);
    std::vector<AtlasPlace> places;
    for (int i = 0; i < 300; ++i) {
        AtlasPlace place = atlas.Allocate(side(random), side(random));
        ASSERT_TRUE(place.Valid());
        EXPECT_GE(place.x, 0);
        EXPECT_GE(place.y, 0);
        EXPECT_LE(place.x + place.width, 256);
        EXPECT_LE(place.y + place.height, 256);
        places.push_back(place);
        // Free some as we go, so that freed slots are reused among new ones.
        if (i % 5 == 4) {
            atlas.Free(places[static_cast<std::size_t>(i / 2)]);
            places[static_cast<std::size_t>(i / 2)].page = -1;
        }
    }
    EXPECT_GT(atlas.PageCount(), 1);  // 300 blocks of up to 90² do not fit on one page
    for (std::size_t i = 0; i < places.size(); ++i) {
        for (std::size_t j = i + 1; j < places.size(); ++j) {
            if (places[i].Valid() && places[j].Valid()) {
                ASSERT_FALSE(Overlap(places[i], places[j])) << i << " and " << j;
            }
        }
    }
}

TEST(Atlas, AFreedPlaceTakesTheSameBlockAgainAndNeighboursMerge) {
    Atlas atlas(64);
    AtlasPlace a = atlas.Allocate(20, 10);
    AtlasPlace b = atlas.Allocate(20, 10);
    AtlasPlace c = atlas.Allocate(20, 10);
    EXPECT_EQ(a.y, b.y);  // one shelf
    EXPECT_EQ(b.x, a.x + 20);
    atlas.Free(b);
    AtlasPlace again = atlas.Allocate(20, 10);
    EXPECT_EQ(again.page, b.page);
    EXPECT_EQ(again.x, b.x);
    EXPECT_EQ(again.y, b.y);
    // Freeing a and the reused b leaves one free run of 40 at the shelf's start.
    atlas.Free(a);
    atlas.Free(again);
    AtlasPlace wide = atlas.Allocate(40, 10);
    EXPECT_EQ(wide.x, 0);
    EXPECT_EQ(wide.y, a.y);
    EXPECT_EQ(atlas.UsedSlots(0), 2);
    (void)c;
}

TEST(Atlas, APageWhoseLastBlockIsFreedStartsEmpty) {
    Atlas atlas(64);
    AtlasPlace tall = atlas.Allocate(30, 40);
    AtlasPlace low = atlas.Allocate(30, 20);
    atlas.Free(tall);
    atlas.Free(low);
    EXPECT_EQ(atlas.UsedSlots(0), 0);
    // The whole page is there again, shelves gone: a full-page block fits.
    AtlasPlace full = atlas.Allocate(64, 64);
    EXPECT_EQ(full.page, 0);
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
}

TEST(Atlas, BlocksGoToShelvesOfAboutTheirHeightAndANewPageWhenFull) {
    Atlas atlas(64);
    AtlasPlace tall = atlas.Allocate(10, 40);
    // Much lower than the tall shelf: a shelf of its own below, not beside the tall block.
    AtlasPlace low = atlas.Allocate(10, 8);
    EXPECT_EQ(low.y, 40);
    // A little lower than the tall shelf: beside the tall block.
    AtlasPlace near = atlas.Allocate(10, 32);
    EXPECT_EQ(near.y, tall.y);
    EXPECT_EQ(near.x, 10);
    // No room for another 40 high shelf: the next page.
    AtlasPlace other = atlas.Allocate(60, 40);
    EXPECT_EQ(other.page, 1);
    EXPECT_EQ(atlas.PageCount(), 2);
}

TEST(Atlas, ABlockBiggerThanAPageOrEmptyHasNoPlace) {
    Atlas atlas(64);
    const int sizes[][2] = {{65, 10}, {10, 65}, {0, 10}, {10, -1}};
    for (const auto& size : sizes)
        EXPECT_FALSE(atlas.Allocate(size[0], size[1]).Valid()) << size[0] << "x" << size[1];
    EXPECT_EQ(atlas.PageCount(), 0);
    atlas.Free(AtlasPlace());  // freeing no place does nothing
}

}  // namespace
