#include "node_pool.h"

#include <new>

namespace eng {

NodePool::~NodePool() {
    for (char* block : blocks_) ::operator delete(block);
}

void* NodePool::Allocate(std::size_t size) {
    if (size > kLargest) return ::operator new(size);
    std::size_t sizeClass = ClassOf(size);
    if (FreeSlot* slot = free_[sizeClass]) {
        free_[sizeClass] = slot->next;
        return slot;
    }
    std::size_t bytes = sizeClass * kGranule;
    if (static_cast<std::size_t>(end_ - next_) < bytes) {
        // The rest of the old block (less than one large slot) stays unused.
        blocks_.reserve(blocks_.size() + 1);  // so that a failure below leaves the pool as it was
        char* block = static_cast<char*>(::operator new(kBlockSize));
        blocks_.push_back(block);
        next_ = block;
        end_ = block + kBlockSize;
    }
    void* slot = next_;
    next_ += bytes;
    return slot;
}

void NodePool::Free(void* slot, std::size_t size) noexcept {
    if (!slot) return;
    if (size > kLargest) {
        ::operator delete(slot);
        return;
    }
    std::size_t sizeClass = ClassOf(size);
    auto* freed = static_cast<FreeSlot*>(slot);
    freed->next = free_[sizeClass];
    free_[sizeClass] = freed;
}

NodePool& NodePool::ForNodes() {
    static NodePool* pool = new NodePool;  // never destroyed, like the runtime
    return *pool;
}

}  // namespace eng
