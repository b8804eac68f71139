#include "database/element_values.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

namespace {

class ElementValues : public DatabaseTestEnv {
protected:
    static void pad_value(ELEMENT_VALUE& v, int slot, int x, int y, int layer = 2) {
        v.reset();
        v.kind = KIND_PAD;
        v.slot = slot;
        v.layer = layer;
        v.sublayer = 1;
        v.point = lPOINT(x, y);
    }
};

TEST_F(ElementValues, FindsOnlyInTheValuesSlot) {
    pad(0, 2, 1, 10, 5, 5);
    ELEMENT_VALUE v;
    pad_value(v, 11, 5, 5);
    EXPECT_EQ(find_value_in_tables(v, 3), nullptr);
    pad_value(v, 10, 5, 5);
    ITEM_LINK* link = find_value_in_tables(v, 3);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->next, g_walk_cursor.item);
    EXPECT_EQ(g_source_table, 0);
}

TEST_F(ElementValues, UnlinkOnlyKeepsCountsAndBox) {
    pad(0, 2, 1, 10, 5, 5);
    REGION* g = pad(0, 2, 1, 10, 9, 9);
    ELEMENT_VALUE v;
    pad_value(v, 10, 9, 9);
    EXPECT_TRUE(remove_value_element(v, 1, true));
    EXPECT_EQ(g_layer_element_counts[2].n[KIND_PAD], 2);
    EXPECT_EQ(g->box, lRECT(5, 5, 9, 9));
    EXPECT_EQ(g->item_count(), 1);
    ITEM_LINK* loose = g_walk_cursor.item;
    EXPECT_EQ(static_cast<PAD_ITEM*>(loose)->pos, lPOINT(9, 9));
    free_item(KIND_PAD, loose);
    pad_value(v, 10, 5, 5);
    EXPECT_TRUE(remove_value_element(v, 1, false));
    free_item(KIND_PAD, g_walk_cursor.item);
    EXPECT_EQ(layer(0, 2).count, 0);
    EXPECT_EQ(g_layer_element_counts[2].n[KIND_PAD], 1); // the unlinked one was never uncounted
}

TEST_F(ElementValues, StoreRefusesInvalidGeometry) {
    ELEMENT_VALUE v;
    g_target_table = 0;
    pad_value(v, 10, 1000000001, 0);
    EXPECT_FALSE(store_value(v, true));
    v.reset();
    v.kind = KIND_TRACE;
    v.layer = 2;
    v.seg = END_PTS(1, 1, 1, 1);
    EXPECT_FALSE(store_value(v, true));
    v.seg = END_PTS(1, 1, 2, 2);
    EXPECT_TRUE(store_value(v, true));
    v.reset();
    v.kind = KIND_POLYGON;
    v.layer = 2;
    v.polygon = new_poly_group(new lPOLY(lRECT(0, 0, 4, 4)));
    EXPECT_TRUE(store_value(v, false));
    EXPECT_EQ(v.polygon, nullptr); // taken over
    EXPECT_EQ(layer(0, 2).count_elements(), 2);
}

TEST_F(ElementValues, ReplaceMovesToTheValuesPlace) {
    pad(0, 2, 1, 10, 5, 5);
    ELEMENT_VALUE v;
    pad_value(v, 10, 5, 5);
    ELEMENT_VALUE moved;
    pad_value(moved, 12, 7, 7, 4);
    g_target_table = 0;
    // The value itself is the key here: nothing found under the new geometry.
    EXPECT_FALSE(replace_element(moved, true, 1));
    g_element_value.reset();
    pad_value(g_element_value, 10, 5, 5);
    EXPECT_TRUE(replace_element(moved, false, 1));
    EXPECT_EQ(layer(0, 2).count, 0);
    ASSERT_EQ(layer(0, 4).count_elements(), 1);
    EXPECT_EQ(layer(0, 4).head->first->slot, 12);
    EXPECT_EQ(static_cast<PAD_ITEM*>(layer(0, 4).head->first->first_item())->pos, lPOINT(7, 7));
    EXPECT_EQ(g_layer_element_counts[2].n[KIND_PAD], 0);
    EXPECT_EQ(g_layer_element_counts[4].n[KIND_PAD], 1);
}

TEST_F(ElementValues, LoadItemCopiesOwnedGeometry) {
    EL_PLACE{0, 1, 0}.add_region(KIND_POLYGON, 0);
    add_polygon_item(new_poly_group(new lPOLY(lRECT(0, 0, 4, 4))));
    ELEMENT_VALUE v;
    v.load_item(KIND_POLYGON, g_walk_cursor.item);
    v.layer = 1;
    v.sublayer = 1;
    ASSERT_NE(v.polygon, nullptr);
    EXPECT_NE(v.polygon->polygons, static_cast<POLY_ITEM*>(g_walk_cursor.item)->group.polygons);
    EXPECT_NE(find_value_in_tables(v, 1), nullptr);
}

} // namespace

namespace {

class ElementCopies : public DatabaseTestEnv {};

TEST_F(ElementCopies, CopyIntoCurrentDropsNetAndKeepsGeometry) {
    REGION* src = trace(0, 1, 0, 10, END_PTS(0, 0, 5, 5));
    *item_net_word(KIND_TRACE, src->first_item()) = 7 << 6;
    EL_PLACE{2, 3, 0}.add_region(KIND_TRACE, 10);
    EXPECT_TRUE(copy_element_into_current(DBP{src, src->first_item()}));
    EXPECT_EQ(current_item_net(), NET_NONE);
    EXPECT_EQ(static_cast<TRACE_ITEM*>(g_walk_cursor.item)->seg, END_PTS(0, 0, 5, 5));
    set_net_word(g_walk_cursor, NET_NONE | 1); // carries no net: ignored
    EXPECT_EQ(current_item_net(), NET_NONE);
    set_net_word(g_walk_cursor, 9 << 6);
    EXPECT_EQ(current_item_net(), 9 << 6);
    clear_net_numbers(LAYER_CHOOSER_BASE::all_layers());
    EXPECT_EQ(*item_net_word(KIND_TRACE, src->first_item()), NET_NONE);
    clear_pending_tables();
}

TEST_F(ElementCopies, PolygonChainsIntoPending) {
    lPOLYGROUP* a = new_poly_group(new lPOLY(lRECT(0, 0, 4, 4)));
    a->next = new lPOLYGROUP(); // empty: freed, not added
    a->next->next = new_poly_group(new lPOLY(lRECT(10, 10, 14, 14)));
    EXPECT_EQ(store_polygons_pending(a, 6, 1), 2);
    EXPECT_EQ(layer(2, 6).count_elements(), 2);
    EXPECT_EQ(store_polygons_pending(new lPOLYGROUP(), 7, 1), 0);
    EXPECT_EQ(layer(2, 7).count, 0);
    clear_pending_tables();
}

} // namespace
