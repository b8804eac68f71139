// Routing paths as elements of the store: storing and refusing, counts, walks, copies into
// step-and-repeat blocks, element values, selection frames, and undo that keeps nets and
// properties.
#include "database/PATH_ITEM.h"
#include "database/TOOL_TABLE.h"
#include "database/element_counts.h"
#include "database/element_values.h"
#include "database/element_visits.h"
#include "database/element_walks.h"
#include "database/layer_operations.h"
#include "database/selection_frame.h"
#include "geometry/transform.h"
#include "support/database_undo_env.h"

#include <gtest/gtest.h>

namespace {

class PathItemTest : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        g_tool_table.reset();
        for (auto& uses : g_tool_table.uses)
            uses = 0;
        g_tool_table.set_diameter(3, 200);
    }
    void TearDown() override {
        UndoTestEnv::TearDown();
        g_tool_table.reset();
    }

    // A closed square path from (x, y) with side a, cut by tool 3.
    static ROUTING_PATH square(int32_t x, int32_t y, int32_t a, int32_t tool = 3) {
        return ROUTING_PATH(lPOLY(lRECT{x, y, x + a, y + a}), tool, 0, 0);
    }

    static PATH_ITEM* stored(int table, int layer, ROUTING_PATH&& p, int32_t net = NET_NONE) {
        p.net = net;
        EXPECT_TRUE(store_routing_path(EL_PLACE{table, layer, 1}, std::move(p)));
        return static_cast<PATH_ITEM*>(g_walk_cursor.item);
    }

    static void prop(const char* name, const char* value) {
        EL_PROP p;
        ASSERT_TRUE(p.set(name, value));
        dbp_set_property(g_walk_cursor, p);
    }
};

TEST_F(PathItemTest, StoredPathsLiveInTheirToolsGroupAndCount) {
    PATH_ITEM* item = stored(0, 2, square(0, 0, 1000), 5 << 6);
    ASSERT_NE(item, nullptr);
    REGION* group = g_walk_cursor.region;
    EXPECT_EQ(group->kind, KIND_PATH);
    EXPECT_EQ(group->slot, 3);
    EXPECT_EQ(group->box, lRECT(0, 0, 1000, 1000));
    // Grown by half the tool diameter for the extent with apertures.
    EXPECT_EQ(group->extent(true, false), lRECT(-100, -100, 1100, 1100));
    EXPECT_EQ(g_tool_table.uses[3], 1u);
    EXPECT_EQ(g_layer_element_counts[2].n[KIND_PATH], 1);
    EXPECT_EQ(*item_net_word(KIND_PATH, item), 5 << 6);
    EXPECT_EQ(item_reference_point(KIND_PATH, item), lPOINT(0, 0));
    EXPECT_GT(item_memory_size(KIND_PATH, item), 200u);

    // A second path of the same tool joins the group; another tool gets its own.
    stored(0, 2, square(2000, 0, 500));
    EXPECT_EQ(g_walk_cursor.region, group);
    stored(0, 2, square(0, 2000, 500, 7));
    EXPECT_NE(g_walk_cursor.region, group);
    EXPECT_EQ(g_tool_table.uses[3], 2u);
    EXPECT_EQ(g_tool_table.uses[7], 1u);
    EXPECT_EQ(ELEMENT_TABLES[0].count_elements(), 3);

    // The layer walk reaches every path.
    int seen = 0;
    walk_layer_set_elements(
        LAYER_CHOOSER_BASE::all_layers(),
        [](void* c) {
            *static_cast<int*>(c) += g_walk_cursor.region->kind == KIND_PATH;
            return true;
        },
        &seen);
    EXPECT_EQ(seen, 3);
    // Removing the group takes its uses back.
    delete_region_whole(group);
    EXPECT_EQ(g_tool_table.uses[3], 0u);
    EXPECT_EQ(g_layer_element_counts[2].n[KIND_PATH], 1);
}

TEST_F(PathItemTest, PathsThatCannotBeElementsAreRefused) {
    struct {
        const char* what;
        EL_PLACE place;
        ROUTING_PATH path;
    } cases[] = {
        {"tool 0", {0, 1, 1}, square(0, 0, 100, 0)},
        {"tool 256", {0, 1, 1}, square(0, 0, 100, 256)},
        {"layer 0", {0, 0, 1}, square(0, 0, 100)},
        {"layer 256", {0, 256, 1}, square(0, 0, 100)},
        {"table 4", {4, 1, 1}, square(0, 0, 100)},
        {"no vertices", {0, 1, 1}, ROUTING_PATH()},
        {"out of range", {0, 1, 1}, square(999999000, 0, 2000)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t vertices = c.path.path.count;
        EXPECT_FALSE(store_routing_path(c.place, std::move(c.path)));
        EXPECT_EQ(c.path.path.count, vertices); // left with the caller
    }
    EXPECT_EQ(ELEMENT_TABLES[0].highest_layer, 0);
    EXPECT_TRUE(job_signature().empty());
}

TEST_F(PathItemTest, CopiesKeepNetAndPropertiesAndStepAndRepeatCountsThem) {
    stored(0, 1, square(0, 0, 1000), 9 << 6);
    prop("Side", "top");
    const DBP original = g_walk_cursor;
    ITEM_LINK* copy = copy_item(KIND_PATH, original.item);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(items_equal(KIND_PATH, copy, original.item));
    EXPECT_EQ(*item_net_word(KIND_PATH, copy), 9 << 6);
    EXPECT_EQ(item_signature(KIND_PATH, copy), item_signature(KIND_PATH, original.item));
    translate_item(KIND_PATH, copy, lPOINT(10, 20));
    EXPECT_FALSE(items_equal(KIND_PATH, copy, original.item));
    EXPECT_EQ(item_extent(KIND_PATH, copy), lRECT(10, 20, 1010, 1020));
    free_item(KIND_PATH, copy);

    // A block of 2 x 3 copies counts six uses of the tool.
    SR_BLOCK* block = sr_block(layer(0, 4).get_sublayer(1), 2, 3, 5000, 5000, 1);
    ELEMENT_TABLES[0].raise_highest(4);
    g_insert_list_override = block;
    stored(0, 4, square(0, 0, 100));
    g_insert_list_override = nullptr;
    EXPECT_EQ(g_tool_table.uses[3], 7u);
    EXPECT_EQ(ELEMENT_TABLES[0].count_elements(), 7);

    // Selecting everything moves the paths whole, net and property included.
    const std::vector<std::string> before = job_signature();
    EXPECT_EQ(select_all(true), 7);
    EXPECT_EQ(ELEMENT_TABLES[0].highest_layer, 0);
    std::vector<std::string> after = job_signature();
    EXPECT_EQ(after, before);
    EXPECT_NE(std::find_if(after.begin(), after.end(),
                           [](const std::string& s) {
                               return s.find(" net 576 Side=top group T3") != std::string::npos;
                           }),
              after.end())
        << testing::PrintToString(after);
}

TEST_F(PathItemTest, UndoBringsBackDeletedAndChangedPathsWithTheirNets) {
    stored(0, 1, square(0, 0, 1000), 4 << 6);
    prop("Side", "bottom");
    stored(0, 1, square(3000, 0, 1000), 6 << 6);
    const std::vector<std::string> before = job_signature();
    const std::vector<int64_t> counts = counters();

    undo_step(true);
    // Delete one path and move the other, both recorded.
    REGION* group = g_walk_cursor.region;
    ITEM_LINK* first = group->first_item();
    ITEM_LINK* second = first->next;
    undo_record_item(1, group, second);
    translate_item(KIND_PATH, second, lPOINT(500, 500));
    group->recompute_extent();
    undo_record_item(0, group, second);
    undo_record_item(1, group, first);
    group->item_link(first)->next = first->next;
    free_item(KIND_PATH, first);
    g_el_counter.bind(group);
    delete_region(group, 1);
    undo_step(false);
    EXPECT_EQ(g_tool_table.uses[3], 1u);
    EXPECT_NE(job_signature(), before);

    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
    EXPECT_EQ(counters(), counts);
    EXPECT_EQ(g_tool_table.uses[3], 2u);
}

TEST_F(PathItemTest, ElementValuesFindRemoveWriteAndStorePaths) {
    stored(0, 1, square(0, 0, 1000), 2 << 6);
    ELEMENT_VALUE value;
    value.load_item(KIND_PATH, g_walk_cursor.item);
    value.slot = 3;
    value.layer = 1;
    value.sublayer = 1;
    ASSERT_NE(find_value_in_tables(value, 1), nullptr);
    value.slot = 4; // another tool's path is another element
    EXPECT_EQ(find_value_in_tables(value, 1), nullptr);
    value.slot = 3;

    // Writing a value into an item gives it the value's path, net included.
    ELEMENT_VALUE moved;
    moved.load_item(KIND_PATH, g_walk_cursor.item);
    translate_item(KIND_PATH, moved.record, lPOINT(100, 0));
    static_cast<PATH_ITEM*>(moved.record)->path.net = 8 << 6;
    PATH_ITEM target(square(5, 5, 10));
    write_value_to_item(moved, &target);
    EXPECT_EQ(target.path.net, 8 << 6);
    EXPECT_TRUE(items_equal(KIND_PATH, &target, moved.record));

    // Removed and stored again by value: the same element with its net.
    const std::vector<std::string> before = job_signature();
    ASSERT_TRUE(remove_value_element(value, 1, false));
    free_item(KIND_PATH, g_walk_cursor.item);
    EXPECT_TRUE(job_signature().empty());
    EXPECT_EQ(g_tool_table.uses[3], 0u);
    g_target_table = 0;
    ASSERT_TRUE(store_value(value, true));
    EXPECT_EQ(job_signature(), before);
    EXPECT_EQ(g_tool_table.uses[3], 1u);
}

TEST_F(PathItemTest, SelectionFramesLookAtThePathsEdges) {
    stored(0, 1, square(0, 0, 1000));
    struct {
        int mode;
        END_PTS frame;
        bool inside;
        bool selected;
    } cases[] = {
        {0, END_PTS(-10, -10, 1010, 1010), true, true}, // window around the whole path
        {0, END_PTS(-10, -10, 500, 1010), true, false}, // half of it
        {1, END_PTS(-10, -10, 500, 1010), true, true},  // touching: its edges cross
        {1, END_PTS(200, 200, 800, 800), true, false},  // inside the ring, no edge met
        {2, END_PTS(-50, 500, 50, 500), true, true},    // a line across the left edge
        {2, END_PTS(200, 500, 800, 500), true, false},  // a line inside the ring
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        g_select_inside = c.inside;
        FRAME_SCOPE scope(&c.frame, c.mode);
        REGION* group = layer(0, 1).head->first;
        g_walk_cursor = DBP{group, group->first_item()};
        ITEM_TEST test = item_selector(true, group);
        EXPECT_EQ(test != nullptr && test(), c.selected);
    }
    g_select_inside = 1;
}

} // namespace

namespace {

TEST_F(PathItemTest, MirroringALayerTurnsThePathAndKeepsTheToolOnItsSide) {
    stored(0, 1, ROUTING_PATH(lPOLY(lRECT{0, 0, 1000, 500}), 3, 0, k_rout_compensated), 3 << 6);
    {
        TRANSFORM_STATE saved;
        set_transform_function(mirror_dpoint_x);
        transform_layer(layer(0, 1));
    }
    REGION* group = layer(0, 1).head->first;
    auto* item = static_cast<PATH_ITEM*>(group->first_item());
    EXPECT_EQ(item->path.path.box, lRECT(-1000, 0, 0, 500));
    // The mirror reverses the direction of travel: the side flag turns with it.
    EXPECT_EQ(item->path.compensation_flags, k_rout_compensated | k_rout_positive_side);
    EXPECT_EQ(item->path.net, 3 << 6);
    EXPECT_EQ(group->box, item->path.bounding_box(false));
}

} // namespace

namespace {

TEST_F(PathItemTest, ACompensatedPathFollowsItsToolsNewDiameter) {
    PATH_ITEM* ring = stored(0, 1,
                             ROUTING_PATH(lPOLY(lRECT{0, 0, 10000, 10000}), 3, 0,
                                          k_rout_compensated | k_rout_positive_side));
    PATH_ITEM* plain = stored(0, 1, square(20000, 0, 1000)); // not compensated
    REGION* group = g_walk_cursor.region;
    const lRECT ring_before = item_extent(KIND_PATH, ring);
    const lRECT plain_before = item_extent(KIND_PATH, plain);
    // The tool's radius (100) lies between the ring and its compensated path.
    EXPECT_EQ(std::abs(ring_before.xmin), 100);
    g_tool_table.modified = 0;
    EXPECT_FALSE(refresh_compensated_paths());
    ASSERT_TRUE(g_tool_table.set_diameter(3, 1000)); // radius 500 now
    g_view_dirty = 0;
    EXPECT_TRUE(refresh_compensated_paths());
    EXPECT_EQ(g_view_dirty, 1);
    EXPECT_FALSE(refresh_compensated_paths()); // once per change
    const lRECT ring_after = item_extent(KIND_PATH, ring);
    EXPECT_EQ(std::abs(ring_after.xmin), 500);
    EXPECT_EQ(ring_after.xmin < 0, ring_before.xmin < 0);
    EXPECT_EQ(item_extent(KIND_PATH, plain), plain_before);
    lRECT both = ring_after;
    both.include(plain_before);
    EXPECT_EQ(group->box, both);
}

} // namespace
