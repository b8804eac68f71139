#include "database/item_pool.h"

#include "database/element_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

struct PoolCase {
    const char* name;
    size_t bytes;
};

const PoolCase k_pool_cases[] = {
    {"OneByte", 1},
    {"Granule", 16},
    {"TraceSized", 40},
    {"OddSize", 77},
    {"Largest", k_item_pool_max_bytes},
    {"AboveThePool", k_item_pool_max_bytes + 1},
    {"Large", 100000},
};

class ItemPool : public ::testing::TestWithParam<PoolCase> {};

} // namespace

// Many blocks of a size (more than one chunk's worth) are distinct, aligned, writable to their
// full size without touching each other, and come back for reuse once freed.
TEST_P(ItemPool, BlocksAreDistinctAlignedAndReused) {
    const size_t bytes = GetParam().bytes;
    const int n = bytes > 1000 ? 20 : 5000;
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < n; ++i) {
        auto* p = static_cast<unsigned char*>(item_pool_allocate(bytes));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
        std::memset(p, i & 0xFF, bytes);
        blocks.push_back(p);
    }
    for (int i = 0; i < n; ++i)
        for (size_t k = 0; k < bytes; k += 7)
            ASSERT_EQ(blocks[i][k], i & 0xFF) << "block " << i << " was overwritten";
    const std::set<unsigned char*> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), blocks.size());
    for (unsigned char* p : blocks)
        item_pool_free(p);
    if (bytes <= k_item_pool_max_bytes) {
        // Freed blocks are handed out again before new memory is carved.
        std::set<unsigned char*> again;
        for (int i = 0; i < n; ++i)
            again.insert(static_cast<unsigned char*>(item_pool_allocate(bytes)));
        EXPECT_EQ(again, distinct);
        for (unsigned char* p : again)
            item_pool_free(p);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ItemPool, ::testing::ValuesIn(k_pool_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Items are pool storage: a deleted trace's place is the next trace's.
TEST(ItemPoolItems, ADeletedItemsPlaceIsReused) {
    auto* trace = new TRACE_ITEM;
    trace->seg = {{1, 2}, {3, 4}};
    void* const place = trace;
    delete trace;
    auto* again = new TRACE_ITEM;
    EXPECT_EQ(static_cast<void*>(again), place);
    EXPECT_EQ(again->next, nullptr);
    delete again;
    item_pool_free(nullptr);
}

// Items need 8-byte alignment only: a 40-byte trace record takes 40 bytes of its chunk, while
// blocks asked without that promise keep the alignment of any standard type.
TEST(ItemPoolItems, ItemBlocksArePackedToEightBytes) {
    // More blocks than earlier frees can have left on the list: most are carved afresh.
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 5000; ++i) {
        auto* p = static_cast<unsigned char*>(item_pool_allocate_item(40));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        std::memset(p, i & 0xFF, 40);
        blocks.push_back(p);
    }
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(blocks[i][39], i & 0xFF) << "block " << i << " was overwritten";
    std::vector<unsigned char*> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    int packed = 0;
    for (size_t i = 1; i < sorted.size(); ++i) {
        ASSERT_GE(sorted[i] - sorted[i - 1], 40);
        packed += sorted[i] - sorted[i - 1] == 40;
    }
    EXPECT_GE(packed, 4000);
    void* aligned = item_pool_allocate(40);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % alignof(std::max_align_t), 0u);
    item_pool_free(aligned);
    for (unsigned char* p : blocks)
        item_pool_free(p);
}
