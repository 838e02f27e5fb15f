// NodePool: the memory scene-graph nodes live in. Slots are carved one after the other
// out of large blocks, so a tree built in one go (a screen: a parent, its children, the
// next parent) lies in memory in the order the draw pass walks it, and the walk reads
// memory front to back instead of hopping over the heap. A freed slot is kept for the
// next object of the same size; blocks are never given back while the pool lives.
// Objects larger than kLargest go to the global heap. Internal to the engine; main
// thread only, like the nodes themselves. Depends on nothing.
#pragma once

#include <cstddef>
#include <vector>

namespace eng {

class NodePool {
public:
    static constexpr std::size_t kGranule =
        16;  // slot sizes are multiples of this, and so is their alignment
    static constexpr std::size_t kLargest = 1024;
    static constexpr std::size_t kBlockSize = 64 * 1024;

    NodePool() = default;
    ~NodePool();  // gives the blocks back; every slot must have been freed
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    // Throws std::bad_alloc when the heap has no room for a new block.
    void* Allocate(std::size_t size);
    // `size` is the size given to Allocate.
    void Free(void* slot, std::size_t size) noexcept;

    std::size_t BlockCount() const { return blocks_.size(); }

    // The pool of the engine's nodes, for the life of the process (nodes released while
    // the process exits still give their slots back to it).
    static NodePool& ForNodes();

private:
    struct FreeSlot {
        FreeSlot* next;
    };
    static std::size_t ClassOf(std::size_t size) {
        return (size == 0 ? 1 : (size + kGranule - 1) / kGranule);
    }

    FreeSlot* free_[kLargest / kGranule + 1] = {};
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::vector<char*> blocks_;
};

}  // namespace eng
