#include "database/element_counts.h"
#include "database/element_walks.h"
#include "support/database_synthetic_job.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

namespace {

struct VISIT {
    int id, x, y;
    bool operator==(const VISIT&) const = default;
};

// The expected order, from the job's description: a list walks its groups newest first, so a
// block (linked after the pads of its list) comes before them; copies run from the highest
// (i, j) down to (0, 0), x outermost.
void expect_list(const SYNTHETIC_JOB& job, int layer, int level, int ox, int oy,
                 std::vector<VISIT>& out) {
    if (level < 3) {
        const auto& lv = SYNTHETIC_JOB::levels[level];
        for (int i = lv.nx - 1; i >= 0; --i)
            for (int j = lv.ny - 1; j >= 0; --j)
                expect_list(job, layer, level + 1, ox + i * lv.dx, oy + j * lv.dy, out);
    }
    for (int id : job.ids[layer][level])
        out.push_back({id, ox, oy});
}

TEST(SyntheticJob, MillionElementsWalkedInOrderWithCopyProducts) {

    reset_db_services();
    clear_database(true, true);
    SYNTHETIC_JOB job;
    job.build(1000000);
    ASSERT_EQ(ELEMENT_TABLES[0].highest_layer, 255);

    std::vector<VISIT> expected;
    for (int l = 1; l <= SYNTHETIC_JOB::LAYERS; ++l)
        expect_list(job, l, 0, 0, 0, expected);
    ASSERT_EQ(static_cast<int64_t>(expected.size()), job.placed_per_layer() * 255);

    std::vector<VISIT> seen;
    seen.reserve(expected.size());
    auto record = [](void* c) {
        auto* out = static_cast<std::vector<VISIT>*>(c);
        out->push_back({static_cast<PAD_ITEM*>(g_walk_cursor.item)->pos.x, CURRENT_SR_OFFSET.x,
                        CURRENT_SR_OFFSET.y});
        return true;
    };
    EXPECT_TRUE(ELEMENT_TABLES[0].walk(nullptr, record, &seen, true));
    ASSERT_EQ(seen.size(), expected.size());
    EXPECT_TRUE(seen == expected);

    // Counts and use counts agree with the products of the repeat counts.
    EXPECT_EQ(ELEMENT_TABLES[0].count_elements(), job.placed_per_layer() * 255);
    EXPECT_EQ(g_layer_element_counts[17].total(), job.placed_per_layer());
    ELEMENT_COUNTS kinds = layer_kind_counts(ELEMENT_TABLES[0].layers[200], false);
    EXPECT_EQ(kinds.n[KIND_PAD], job.placed_per_layer());

    // The group walk with copies expanded reaches each nested group once per placed copy.
    int64_t groups = 0;
    auto count_group = [](REGION*, void* c) {
        ++*static_cast<int64_t*>(c);
        return true;
    };
    walk_table(ELEMENT_TABLES[0], false, true, count_group, &groups);
    EXPECT_EQ(groups, 255 * 4); // entered, not expanded: one visit per group
    groups = 0;
    for (int l = 1; l <= 255; ++l)
        walk_layer_data_safe(ELEMENT_TABLES[0].layers[l], false, true, count_group, &groups);
    EXPECT_EQ(groups, 255 * (1 + 6 + 36 + 144));

    // Selecting all moves every layer whole.
    EXPECT_EQ(select_all(true), job.placed_per_layer() * 255);
    clear_database(true, true);
    EXPECT_EQ(g_layer_element_counts[17].total(), 0);
}

} // namespace
