#include "database/element_visits.h"

#include "geometry/lARC.h"
#include "support/database_test_env.h"
#include "support/layer_states_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class ElementVisits : public DatabaseTestEnv {
protected:
    static int pad_x() { return static_cast<PAD_ITEM*>(g_walk_cursor.item)->pos.x; }
};

TEST_F(ElementVisits, DeletingAVisibleGroupCountsAndMarksDirty) {
    for (int x = 1; x <= 3; ++x)
        pad(0, 2, 0, 10, x, 0);
    pad(0, 5, 0, 10, 9, 0);
    const LayerStatesScope states([](int l) { return l == 5 ? 0u : LAYER_VISIBLE; });
    EXPECT_TRUE(table_visit(
        ELEMENT_TABLES[0], [] { return 4; }, 2));
    EXPECT_EQ(g_op_count, 3);
    EXPECT_EQ(g_view_dirty, 1);
    EXPECT_EQ(layer(0, 2).count, 0);
    EXPECT_EQ(layer(0, 5).count_elements(), 1); // not visible, not visited
}

TEST_F(ElementVisits, MoveStopAndThrowCodes) {
    for (int x = 1; x <= 4; ++x)
        pad(0, 1, 0, 10, x, 0);
    EXPECT_FALSE(table_visit(
        ELEMENT_TABLES[0], [] { return pad_x() == 2 ? 1 : 2; }, 2));
    EXPECT_EQ(layer(2, 1).count_elements(), 2); // 4 and 3 moved before the stop
    EXPECT_EQ(g_op_count, 2);
    EXPECT_THROW(table_visit(
                     ELEMENT_TABLES[0], [] { return 5; }, 2),
                 KRV_EXCEPTION);
    EXPECT_THROW(table_visit(
                     ELEMENT_TABLES[0], [] { return 6; }, 2),
                 USER_CANCEL_EXCEPTION);
    commit_pending_plain();
    EXPECT_EQ(layer(0, 1).count_elements(), 4);
}

TEST_F(ElementVisits, FilteredVisitSkipsRefusedGroups) {
    pad(0, 1, 0, 10, 1, 0);
    pad(0, 1, 0, 11, 2, 0);
    pad(1, 1, 0, 11, 3, 0);
    int items = 0;
    EXPECT_TRUE(
        visit_layer_set_both_tables(LAYER_CHOOSER_BASE::all_layers(), [&](int&, const DBP& e) {
            if (!e.item)
                return e.region->slot == 10 ? 1 : 0;
            ++items;
            return 2; // paired walk: unlink and free
        }));
    EXPECT_EQ(items, 2);
    EXPECT_EQ(g_op_count, 2);
    EXPECT_EQ(layer(0, 1).count_elements(), 1);
    EXPECT_EQ(layer(1, 1).count, 0);
}

TEST_F(ElementVisits, SelectLayerDirections) {
    pad(0, 2, 0, 10, 0, 0);
    pad(0, 3, 0, 10, 0, 0);
    pad(1, 4, 0, 10, 0, 0);
    EXPECT_EQ(select_layer(1, 2), 1);
    EXPECT_EQ(layer(1, 2).count_elements(), 1);
    EXPECT_EQ(layer(1, 4).count_elements(), 1);
    EXPECT_EQ(select_layer(0, 3), 1); // exactly layer 3
    EXPECT_EQ(layer(1, 3).count_elements(), 1);
    EXPECT_EQ(layer(1, 2).count, 0);
    EXPECT_EQ(layer(1, 4).count, 0);
    EXPECT_EQ(select_layer(-1, 3), 1);
    EXPECT_EQ(ELEMENT_TABLES[1].highest_layer, 0);
}

TEST_F(ElementVisits, MarkBitAndSharedProperties) {
    REGION* r = pad(0, 1, 0, 10, 0, 0);
    DBP e{r, r->first_item()};
    dbp_set_mark(e, true);
    EXPECT_EQ(*item_net_word(KIND_PAD, e.item), -63);
    dbp_set_mark(e, false);
    EXPECT_EQ(*item_net_word(KIND_PAD, e.item), NET_NONE);
    EXPECT_EQ(dbp_shared_props(e), &static_cast<PAD_ITEM*>(e.item)->props);
    TEXT_BLOCK* t = text_block(layer(0, 1).head);
    REGION* nested = pad_in(t, 10, 0, 0);
    EXPECT_EQ(dbp_shared_props(DBP{nested, nested->first_item()}), &t->props);
    DBP_LIST list;
    list.add_region_items(r);
    list.add_head(DBP{nested, nested->first_item()});
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.items.front().region, nested);
}

// Only traces and arcs of visible groups in paint sublayers (odd numbers) are collected; pads,
// scratch sublayers, hidden layers and other tables are not. Elements inside a step-and-repeat
// block are collected once.
TEST_F(ElementVisits, CollectsVisiblePaintTracesAndArcs) {
    trace(0, 1, 1, 10, END_PTS(0, 0, 10, 0)); // collected
    trace(0, 1, 3, 10, END_PTS(0, 1, 10, 1)); // collected
    trace(0, 1, 2, 10, END_PTS(0, 2, 10, 2)); // scratch sublayer
    pad(0, 1, 1, 10, 5, 5);                   // a pad
    trace(0, 4, 1, 10, END_PTS(0, 4, 10, 4)); // hidden layer
    trace(1, 1, 1, 10, END_PTS(0, 5, 10, 5)); // other table
    EL_PLACE{0, 2, 1}.add_region(KIND_ARC, 10);
    lARC a;
    a.start = {1000, 0};
    a.end = {0, -1000};
    a.radius = 1000;
    a.update_quadrants();
    add_arc_item(a); // collected
    SR_BLOCK* block = sr_block(layer(0, 2).head, 3, 2, 100, 100);
    g_insert_list_override = block;
    trace(0, 2, 1, 10, END_PTS(0, 9, 10, 9)); // collected once
    g_insert_list_override = nullptr;
    const LayerStatesScope states([](int l) { return l == 4 ? 0u : LAYER_VISIBLE; });
    DBP_LIST list;
    collect_visible_paint_traces(ELEMENT_TABLES[0], list);
    std::vector<int32_t> ys;
    int arcs = 0;
    for (const DBP& e : list.items) {
        if (e.region->kind == KIND_ARC)
            ++arcs;
        else
            ys.push_back(static_cast<TRACE_ITEM*>(e.item)->seg.p1.y);
    }
    std::sort(ys.begin(), ys.end());
    EXPECT_EQ(ys, (std::vector<int32_t>{0, 1, 9}));
    EXPECT_EQ(arcs, 1);
    DBP_LIST one_layer;
    collect_visible_paint_traces(layer(0, 1), one_layer);
    EXPECT_EQ(one_layer.count(), 2);
}

} // namespace
