#include "atlas.h"

namespace eng::sdl {
namespace {
// A shelf is reused for a block at most this much lower than itself, so small glyph
// pages do not sit in tall rows meant for backgrounds and waste the rest of the row.
constexpr float kMaxShelfWaste = 1.5f;
}  // namespace

bool Atlas::HasRoom(const Shelf& shelf, int width) {
    for (const Slot& slot : shelf.slots) {
        if (!slot.used && slot.width >= width) return true;
    }
    return false;
}

bool Atlas::TakeSlot(Shelf& shelf, int width, int& x) {
    // Best fit: the free slot that leaves the least width over.
    int best = -1;
    for (int i = 0; i < static_cast<int>(shelf.slots.size()); ++i) {
        const Slot& slot = shelf.slots[static_cast<std::size_t>(i)];
        if (slot.used || slot.width < width) continue;
        if (best < 0 || slot.width < shelf.slots[static_cast<std::size_t>(best)].width) best = i;
    }
    if (best < 0) return false;
    Slot& slot = shelf.slots[static_cast<std::size_t>(best)];
    x = slot.x;
    if (slot.width > width) {
        Slot rest{slot.x + width, slot.width - width, false};
        slot.width = width;
        slot.used = true;
        shelf.slots.insert(shelf.slots.begin() + best + 1, rest);
    } else {
        slot.used = true;
    }
    return true;
}

bool Atlas::PlaceOnPage(Page& page, int width, int height, int& x, int& y) {
    // The lowest shelf that is tall enough and not too tall.
    Shelf* best = nullptr;
    for (Shelf& shelf : page.shelves) {
        if (shelf.height < height ||
            static_cast<float>(shelf.height) > static_cast<float>(height) * kMaxShelfWaste)
            continue;
        if (best && shelf.height >= best->height) continue;
        if (HasRoom(shelf, width)) best = &shelf;
    }
    if (best) {
        TakeSlot(*best, width, x);
        y = best->y;
        return true;
    }
    if (page.nextY + height > pageSize_) return false;
    Shelf shelf{page.nextY, height, {{0, pageSize_, false}}};
    page.nextY += height;
    TakeSlot(shelf, width, x);
    y = shelf.y;
    page.shelves.push_back(std::move(shelf));
    return true;
}

AtlasPlace Atlas::Allocate(int width, int height) {
    AtlasPlace place;
    if (width <= 0 || height <= 0 || width > pageSize_ || height > pageSize_) return place;
    for (int i = 0; i <= static_cast<int>(pages_.size()); ++i) {
        if (i == static_cast<int>(pages_.size())) pages_.emplace_back();
        Page& page = pages_[static_cast<std::size_t>(i)];
        if (PlaceOnPage(page, width, height, place.x, place.y)) {
            ++page.used;
            place.page = i;
            place.width = width;
            place.height = height;
            return place;
        }
    }
    return place;  // not reached: an empty page always has room for a block that fits
}

void Atlas::Free(const AtlasPlace& place) {
    if (place.page < 0 || place.page >= static_cast<int>(pages_.size())) return;
    Page& page = pages_[static_cast<std::size_t>(place.page)];
    for (Shelf& shelf : page.shelves) {
        if (shelf.y != place.y) continue;
        for (std::size_t i = 0; i < shelf.slots.size(); ++i) {
            Slot& slot = shelf.slots[i];
            if (slot.x != place.x || !slot.used) continue;
            slot.used = false;
            // Merge with the free neighbours, right first so that `i` stays valid.
            if (i + 1 < shelf.slots.size() && !shelf.slots[i + 1].used) {
                slot.width += shelf.slots[i + 1].width;
                shelf.slots.erase(shelf.slots.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            }
            if (i > 0 && !shelf.slots[i - 1].used) {
                shelf.slots[i - 1].width += shelf.slots[i].width;
                shelf.slots.erase(shelf.slots.begin() + static_cast<std::ptrdiff_t>(i));
            }
            if (--page.used == 0) page = Page();
            return;
        }
    }
}

int Atlas::UsedSlots(int page) const {
    if (page < 0 || page >= static_cast<int>(pages_.size())) return 0;
    return pages_[static_cast<std::size_t>(page)].used;
}

}  // namespace eng::sdl
