#include "database/element_counts.h"
#include "database/element_walks.h"
#include "support/database_test_env.h"
#include "support/layer_states_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using OFFSETS = std::vector<std::pair<int, int>>;

class ElementWalks : public DatabaseTestEnv {
protected:
    static bool record_offset(void* context) {
        static_cast<OFFSETS*>(context)->emplace_back(CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y);
        return true;
    }
};

TEST_F(ElementWalks, ExpandsCopiesFromHighestIndexDownXOutermost) {
    SUBLAYER* s = layer(0, 1).get_sublayer(0);
    SR_BLOCK* sr = sr_block(s, 3, 2, 100, 50);
    pad_in(sr, 10, 0, 0);
    CURRENT_SR_OFFSET = SR_OFFSET{7, 7};
    OFFSETS seen;
    EXPECT_TRUE(walk_region_list(s, nullptr, record_offset, &seen, true));
    EXPECT_EQ(seen, (OFFSETS{{207, 57}, {207, 7}, {107, 57}, {107, 7}, {7, 57}, {7, 7}}));
    EXPECT_EQ(CURRENT_SR_OFFSET.x, 7);
    EXPECT_EQ(CURRENT_SR_OFFSET.y, 7);
    seen.clear();
    EXPECT_TRUE(walk_region_list(s, nullptr, record_offset, &seen, false));
    EXPECT_TRUE(seen.empty());
}

TEST_F(ElementWalks, NestedBlocksAddTheirSteps) {
    SUBLAYER* s = layer(0, 1).get_sublayer(0);
    SR_BLOCK* outer = sr_block(s, 2, 1, 1000, 0);
    SR_BLOCK* inner = sr_block(outer, 1, 2, 0, 10);
    pad_in(inner, 10, 0, 0);
    OFFSETS seen;
    walk_region_list(s, nullptr, record_offset, &seen, true);
    EXPECT_EQ(seen, (OFFSETS{{1000, 10}, {1000, 0}, {0, 10}, {0, 0}}));
}

struct DistinctCase {
    const char* name;
    int32_t n, step;
    double cells;
    std::vector<int32_t> expected; // empty: see `count`
    size_t count;
};

class DistinctCopies : public ::testing::TestWithParam<DistinctCase> {};

TEST_P(DistinctCopies, OneCopyPerCell) {
    const DistinctCase& c = GetParam();
    const std::vector<int32_t> got = distinct_copy_indexes(c.n, c.step, c.cells);
    if (!c.expected.empty())
        EXPECT_EQ(got, c.expected);
    else
        EXPECT_EQ(got.size(), c.count);
    if (!got.empty()) {
        EXPECT_EQ(got.front(), c.n - 1);
        EXPECT_TRUE(std::is_sorted(got.rbegin(), got.rend()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DistinctCopies,
    ::testing::Values(DistinctCase{"WholeCellSteps", 4, 10, 0.1, {3, 2, 1, 0}, 0},
                      DistinctCase{"NoGridKeepsEveryCopy", 3, 1, 0.0, {2, 1, 0}, 0},
                      DistinctCase{"NoStepIsOneCopy", 1000, 0, 1.0, {999}, 0},
                      DistinctCase{"HalfCellSteps", 5, 1, 0.5, {4, 2, 0}, 0},
                      // 10^5 copies a hundred-thousandth of a cell apart span one cell and a bit.
                      DistinctCase{"CopiesWithinOneCell", 100000, 1, 1e-5, {}, 2},
                      DistinctCase{"NegativeSteps", 4, -10, 0.1, {3, 2, 1, 0}, 0},
                      DistinctCase{"NoCopies", 0, 10, 1.0, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ElementWalks, DistinctExpansionVisitsCopiesOnTheSameCellOnce) {
    SUBLAYER* s = layer(0, 1).get_sublayer(0);
    SR_BLOCK* sr = sr_block(s, 1000, 1000, 1, 1);
    pad_in(sr, 10, 0, 0);
    auto cb = [](REGION*, void* c) {
        static_cast<OFFSETS*>(c)->emplace_back(CURRENT_SR_OFFSET.x, CURRENT_SR_OFFSET.y);
        return true;
    };
    OFFSETS seen;
    g_sr_copy_cells = {0.01, 0.01};
    EXPECT_TRUE(walk_regions(s, false, true, SR_EXPAND_DISTINCT, cb, &seen));
    g_sr_copy_cells = {};
    // Offsets 0 to 999 rounded to hundreds: 11 columns and 11 rows.
    EXPECT_EQ(seen.size(), 121u);
    EXPECT_EQ(seen.front(), std::make_pair(999, 999));
    EXPECT_EQ(seen.back(), std::make_pair(0, 0));
    seen.clear();
    EXPECT_TRUE(walk_regions(s, false, true, SR_EXPAND, cb, &seen));
    EXPECT_EQ(seen.size(), 1000000u);
}

TEST_F(ElementWalks, StopInSecondCopyRestoresOffset) {
    SUBLAYER* s = layer(0, 1).get_sublayer(0);
    SR_BLOCK* sr = sr_block(s, 2, 1, 100, 0);
    pad_in(sr, 10, 0, 0);
    int calls = 0;
    auto stop_second = [](void* c) { return ++*static_cast<int*>(c) < 2; };
    EXPECT_FALSE(walk_region_list(s, nullptr, stop_second, &calls, true));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(CURRENT_SR_OFFSET.x, 0);
}

TEST_F(ElementWalks, RegionCallbackSkipsGroupItemCallbackStopsWalk) {
    pad(0, 1, 0, 10, 1, 0);
    pad(0, 1, 0, 10, 2, 0);
    pad(0, 1, 0, 11, 3, 0); // newest group: visited first
    struct CTX {
        int regions = 0;
        std::vector<int> xs;
        int stop_at = 100;
    } ctx;
    auto region_cb = [](void* c) { return ++static_cast<CTX*>(c)->regions != 1; };
    auto item_cb = [](void* c) {
        auto* x = static_cast<CTX*>(c);
        x->xs.push_back(static_cast<PAD_ITEM*>(g_walk_cursor.item)->pos.x);
        return static_cast<int>(x->xs.size()) < x->stop_at;
    };
    EXPECT_TRUE(walk_region_list(layer(0, 1).head, region_cb, item_cb, &ctx, true));
    EXPECT_EQ(ctx.xs, (std::vector<int>{2, 1}));
    ctx = CTX();
    ctx.regions = 5;
    ctx.stop_at = 1;
    EXPECT_FALSE(walk_region_list(layer(0, 1).head, region_cb, item_cb, &ctx, true));
    EXPECT_EQ(ctx.xs.size(), 1u);
}

TEST_F(ElementWalks, ItemCallbackSteersThroughCursor) {
    for (int x = 1; x <= 4; ++x)
        pad(0, 1, 0, 10, x, 0);
    // Removing the current item after pointing the cursor at its link word continues with the
    // item that followed.
    std::vector<int> seen;
    auto remove_even = [](void* c) {
        auto* out = static_cast<std::vector<int>*>(c);
        REGION* r = g_walk_cursor.region;
        ITEM_LINK* item = g_walk_cursor.item;
        int x = static_cast<PAD_ITEM*>(item)->pos.x;
        out->push_back(x);
        if (x % 2 == 0) {
            ITEM_LINK* link = r->item_link(item);
            link->next = item->next;
            free_item(KIND_PAD, item);
            g_walk_cursor.item = link;
        }
        return true;
    };
    walk_region_list(layer(0, 1).head, nullptr, remove_even, &seen, false);
    EXPECT_EQ(seen, (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(layer(0, 1).head->first->item_count(), 2);
}

TEST_F(ElementWalks, EnteredBlockIsOnStackDuringVisit) {
    SUBLAYER* s = layer(0, 1).get_sublayer(0);
    SR_BLOCK* sr = sr_block(s, 4, 4, 1, 1, 9);
    pad_in(sr, 10, 0, 0);
    std::vector<int> depth;
    auto cb = [](REGION*, void* c) {
        static_cast<std::vector<int>*>(c)->push_back(SR_STACK_ARRAY.size());
        return true;
    };
    g_walk_flags = 0;
    EXPECT_TRUE(walk_regions(s, false, true, SR_ENTER, cb, &depth));
    EXPECT_EQ(depth, (std::vector<int>{1}));
    EXPECT_TRUE(SR_STACK_ARRAY.empty());
    EXPECT_EQ(g_walk_flags & 2, 2u);
    depth.clear();
    EXPECT_TRUE(walk_regions(s, false, true, SR_EXPAND, cb, &depth));
    EXPECT_EQ(depth.size(), 16u);
    EXPECT_THROW(SR_STACK_ARRAY.pop(), std::invalid_argument);
}

TEST_F(ElementWalks, SelectedWalkDescendsAndSkipsInactiveLayers) {
    pad(1, 2, 0, 10, 0, 0);
    pad(1, 5, 0, 10, 0, 0);
    pad(1, 7, 0, 10, 0, 0);
    const LayerStatesScope states([](int l) { return l == 5 ? 0u : LAYER_VISIBLE; });
    std::vector<int> layers;
    auto cb = [](REGION* r, void* c) {
        static_cast<std::vector<int>*>(c)->push_back(r->layer());
        return true;
    };
    EXPECT_EQ(walk_selected_layers(cb, &layers) & 1, 1u);
    EXPECT_EQ(layers, (std::vector<int>{7, 2}));
    EXPECT_TRUE(confirm_selection_without_sr());
}

TEST_F(ElementWalks, SelectionWithStepAndRepeatAsksWarning36) {
    sr_block(layer(1, 3).get_sublayer(0), 2, 2, 1, 1);
    pad_in(layer(1, 3).head->first->sr_block(), 10, 0, 0);
    g_verbosity = 0; // quiet: the warning takes its default answer (No for type 2)
    EXPECT_FALSE(confirm_selection_without_sr());
}

TEST_F(ElementWalks, CopyOrderIsSerpentineByColumn) {
    SR_BLOCK b;
    b.nx = 2;
    b.ny = 3;
    b.dx = 1;
    b.dy = 1;
    std::vector<lPOINT> offsets = copy_offsets(b);
    std::vector<lPOINT> expected = {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {1, 0}};
    EXPECT_EQ(offsets, expected);
}

TEST_F(ElementWalks, PlacedCopiesOfNestedGroup) {
    SUBLAYER* s = layer(0, 1).get_sublayer(0);
    SR_BLOCK* outer = sr_block(s, 1, 3, 0, 100);
    SR_BLOCK* inner = sr_block(outer, 2, 1, 10, 0);
    REGION* r = pad_in(inner, 10, 0, 0);
    OFFSETS seen;
    for_each_placed_copy(
        r, [](void* c) { record_offset(c); }, &seen);
    // Innermost block's copies form the outer loop.
    EXPECT_EQ(seen, (OFFSETS{{0, 0}, {0, 100}, {0, 200}, {10, 0}, {10, 100}, {10, 200}}));
    EXPECT_EQ(region_element_count(s->first), 6);
    ELEMENT_COUNTS counts = layer_kind_counts(layer(0, 1), false);
    EXPECT_EQ(counts.n[KIND_PAD], 6);
}

TEST_F(ElementWalks, CountsWithLimit) {
    for (int g = 0; g < 5; ++g)
        for (int k = 0; k < 3; ++k)
            pad(0, 1, 0, 10 + g, k, 0);
    EXPECT_EQ(layer(0, 1).count_elements(), 15);
    int limited = layer(0, 1).count_elements(4);
    EXPECT_GE(limited, 4);
    EXPECT_LT(limited, 15);
}

TEST_F(ElementWalks, PointListOfLayerExpandsCopies) {
    SR_BLOCK* sr = sr_block(layer(0, 2).get_sublayer(0), 2, 1, 50, 0);
    pad_in(sr, 10, 1, 1);
    trace(1, 2, 0, 10, END_PTS(0, 0, 3, 4));
    std::vector<lPOINT> pts = layer_point_list(2);
    std::vector<lPOINT> expected = {{51, 1}, {1, 1}, {3, 4}};
    EXPECT_EQ(pts, expected);
}

} // namespace

namespace {

class LayerRuns : public DatabaseTestEnv {};

std::vector<std::pair<int, int>> g_runs;

TEST_F(LayerRuns, OutputLayersCountUpFromTheFirst) {
    for (int l : {3, 4, 7})
        pad(0, l, 0, 10, 0, 0);
    g_runs.clear();
    run_on_each_layer_no_commit(
        [] {
            g_runs.emplace_back(g_db_services.current_layer(), g_op_layer);
            return true;
        },
        20, 30, layer_has_data);
    EXPECT_EQ(g_runs, (std::vector<std::pair<int, int>>{{3, 20}, {4, 21}, {7, 22}}));
    EXPECT_EQ(g_layer_offset, 27);
    EXPECT_EQ(g_db_services.current_layer(), 1); // restored
    EXPECT_EQ(run_at_recovery_point(
                  [] { run_on_each_layer_no_commit([] { return true; }, 254, 0, layer_has_data); }),
              10);
}

TEST_F(LayerRuns, CountWalkBindsWeightsAndRestoresOverrides) {
    SR_BLOCK* sr = sr_block(layer(0, 1).get_sublayer(0), 2, 3, 1, 1);
    TEXT_BLOCK* t = text_block(sr);
    pad_in(t, 10, 0, 0);
    pad_in(t, 10, 1, 0);
    static std::vector<std::pair<int, int>> seen; // item count, weight
    seen.clear();
    CountLayerElements(
        layer(0, 1).head, false,
        [](int n, void*, REGION*) { seen.emplace_back(n, g_el_counter.weight); }, nullptr);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 6}}));
    EXPECT_EQ(g_insert_list_override, nullptr);
    EXPECT_TRUE(SR_STACK_ARRAY.empty());
}

} // namespace
