// The pool nodes live in: slots are reused by size, never shared between live objects,
// aligned for any node, and large objects bypass it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "node_pool.h"

namespace {

using eng::NodePool;

bool Aligned(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % NodePool::kGranule == 0;
}

TEST(NodePoolTest, AFreedSlotGoesToTheNextObjectOfItsSizeClassOnly) {
    NodePool pool;
    void* a = pool.Allocate(200);
    void* b = pool.Allocate(200);
    pool.Free(a, 200);
    // Another class does not take it...
    void* other = pool.Allocate(48);
    EXPECT_NE(other, a);
    // ...a size that rounds to the same class does.
    void* again = pool.Allocate(193);
    EXPECT_EQ(again, a);
    pool.Free(again, 193);
    pool.Free(b, 200);
    pool.Free(other, 48);
}

TEST(NodePoolTest, LiveSlotsNeverOverlapAndStayAlignedAcrossBlocks) {
    NodePool pool;
    struct Live {
        char* p;
        std::size_t size;
    };
    std::vector<Live> live;
    // Sizes from 1 byte to the largest pooled size, enough of them to need several blocks.
    for (std::size_t i = 0; live.size() < 600; ++i) {
        std::size_t size = 1 + (i * 37) % NodePool::kLargest;
        char* p = static_cast<char*>(pool.Allocate(size));
        ASSERT_TRUE(Aligned(p)) << "size " << size;
        std::memset(p, static_cast<int>(live.size() & 0xff), size);
        live.push_back({p, size});
    }
    EXPECT_GT(pool.BlockCount(), 1u);
    // Every object still holds what was written into it: no later slot overlapped it.
    for (std::size_t i = 0; i < live.size(); ++i) {
        for (std::size_t k = 0; k < live[i].size; ++k) {
            ASSERT_EQ(static_cast<unsigned char>(live[i].p[k]), i & 0xff) << "object " << i << " byte " << k;
        }
    }
    for (const Live& l : live) pool.Free(l.p, l.size);
}

TEST(NodePoolTest, ObjectsLargerThanTheLargestSlotUseTheHeapAndAddNoBlock) {
    NodePool pool;
    void* small = pool.Allocate(64);
    std::size_t blocks = pool.BlockCount();
    std::vector<void*> big;
    for (int i = 0; i < 100; ++i)
        big.push_back(pool.Allocate(NodePool::kLargest + 1 + static_cast<std::size_t>(i)));
    EXPECT_EQ(pool.BlockCount(), blocks);
    std::set<void*> distinct(big.begin(), big.end());
    EXPECT_EQ(distinct.size(), big.size());
    for (int i = 0; i < 100; ++i)
        pool.Free(big[static_cast<std::size_t>(i)], NodePool::kLargest + 1 + static_cast<std::size_t>(i));
    pool.Free(small, 64);
}

TEST(NodePoolTest, ATreeBuiltAndFreedOverAndOverDoesNotGrowThePool) {
    NodePool pool;
    const std::size_t sizes[] = {240, 480, 96, 512, 240};
    auto build = [&] {
        std::vector<void*> tree;
        for (int n = 0; n < 300; ++n) tree.push_back(pool.Allocate(sizes[n % 5]));
        return tree;
    };
    auto release = [&](std::vector<void*>& tree) {
        for (std::size_t n = 0; n < tree.size(); ++n) pool.Free(tree[n], sizes[n % 5]);
    };
    std::vector<void*> first = build();
    std::size_t blocks = pool.BlockCount();
    release(first);
    for (int round = 0; round < 20; ++round) {
        std::vector<void*> tree = build();
        release(tree);
    }
    EXPECT_EQ(pool.BlockCount(), blocks);
}

}  // namespace
