// Atlas packing: where images go on shared texture pages, so that sprites cut from
// different image files can be drawn in one call. Pure bookkeeping, no GL: the renderer
// asks for a place, uploads the pixels there, and frees the place when the texture goes.
//
// Each page is filled in shelves (rows of one height, stacked top to bottom). A shelf
// keeps its slots, used and free; a freed slot merges with free neighbours and can take
// a later image that fits, so the same images loaded again after a scene change reuse
// their old places. A page whose last image is freed starts empty again.
// Depends on nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace eng::sdl {

struct AtlasPlace {
    int page = -1;  // index of the page; -1: no place
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool Valid() const { return page >= 0; }
};

class Atlas {
public:
    explicit Atlas(int pageSize) : pageSize_(pageSize) {}

    int PageSize() const { return pageSize_; }
    // A place for a width × height block; a new page is opened when none has room.
    // Invalid when the block is bigger than a page.
    AtlasPlace Allocate(int width, int height);
    void Free(const AtlasPlace& place);

    int PageCount() const { return static_cast<int>(pages_.size()); }
    int UsedSlots(int page) const;

private:
    struct Slot {
        int x, width;
        bool used;
    };
    struct Shelf {
        int y, height;
        std::vector<Slot> slots;  // cover the shelf's whole width, sorted by x
    };
    struct Page {
        std::vector<Shelf> shelves;  // top to bottom
        int nextY = 0;               // where the next shelf goes
        int used = 0;
    };

    bool PlaceOnPage(Page& page, int width, int height, int& x, int& y);
    static bool HasRoom(const Shelf& shelf, int width);
    static bool TakeSlot(Shelf& shelf, int width, int& x);

    int pageSize_;
    std::vector<Page> pages_;
};

}  // namespace eng::sdl
