#include "database/element_counts.h"
#include "database/kind_actions.h"
#include "support/database_test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class KindActions : public DatabaseTestEnv {
protected:
    static int pad_x() { return static_cast<PAD_ITEM*>(g_walk_cursor.item)->pos.x; }
    static KIND_ACTIONS pads(KIND_ACTION action) {
        KIND_ACTIONS a;
        a.action[KIND_PAD] = action;
        return a;
    }
};

TEST_F(KindActions, SkipAnswerEndsWholeOperationWithoutError) {
    for (int x = 3; x >= 1; --x)
        pad(1, 2, 0, 10, x, 0);
    pad(1, 5, 0, 10, 9, 0);
    bool ok = run_on_selected_layers(pads([] { return pad_x() == 2 ? ACT_SKIP : ACT_DISCARD; }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(g_op_count, 1);
    EXPECT_EQ(layer(1, 2).count_elements(), 2);
    EXPECT_EQ(layer(1, 5).count_elements(), 1); // later layers are not visited
}

TEST_F(KindActions, AbortAnswerReportsMinusOne) {
    pad(1, 2, 0, 10, 1, 0);
    EXPECT_FALSE(run_on_selected_layers(pads([] { return ACT_ABORT; })));
    EXPECT_EQ(g_last_error_code, -1);
}

TEST_F(KindActions, DcodeFilterAndLayerHook) {
    pad(0, 2, 0, 10, 1, 0);
    pad(0, 2, 0, 11, 2, 0);
    pad(0, 3, 0, 11, 3, 0);
    static int current_slot = 11;
    g_db_services.passes_dcode_filter = [](int, int slot) {
        return ALL_DCODES_MODE || slot == current_slot;
    };
    ALL_DCODES_MODE = false;
    g_op_layer_range = LAYER_RANGE{1, 255};
    static std::vector<std::pair<int, bool>> hook_calls;
    hook_calls.clear();
    g_element_filter = [](int layer, bool after) {
        hook_calls.emplace_back(layer, after);
        return layer != 3; // refuses layer 3
    };
    EXPECT_TRUE(
        guarded_layer_range_operation(false, pads([] { return ACT_MOVE; }), false, 3, false));
    EXPECT_EQ(g_op_count, 1);
    EXPECT_EQ(layer(2, 2).count_elements(), 1);
    EXPECT_EQ(layer(2, 2).head->first->slot, 11);
    EXPECT_EQ(hook_calls, (std::vector<std::pair<int, bool>>{{2, false}, {2, true}, {3, false}}));
    EXPECT_EQ(g_element_filter, accept_all_layers); // put back by the entry point
    commit_pending_plain();
}

TEST_F(KindActions, SelectingAndDeselectingListedElements) {
    for (int x = 1; x <= 4; ++x)
        pad(0, 1, 0, 10, x, 0);
    DBP_COLLECTION listed;
    REGION* g = layer(0, 1).head->first;
    for (ITEM_LINK* i = g->first_item(); i; i = i->next)
        if (static_cast<PAD_ITEM*>(i)->pos.x > 2)
            listed.items.push_back(DBP{g, i});
    EXPECT_EQ(select_collection(listed, false), 2);
    EXPECT_EQ(layer(1, 1).count_elements(), 2);
    EXPECT_EQ(layer(0, 1).count_elements(), 2);
    EXPECT_EQ(change_selection_of_collection(listed, -1, false), 2);
    EXPECT_EQ(layer(1, 1).count, 0);
    DBP_COLLECTION none;
    EXPECT_EQ(select_layer_except_collection(none, 1), 4);
    EXPECT_EQ(layer(1, 1).count_elements(), 4);
}

int compare_pad_x(const DBP& a, const DBP& b) {
    const int32_t x = static_cast<PAD_ITEM*>(a.item)->pos.x,
                  y = static_cast<PAD_ITEM*>(b.item)->pos.x;
    return x < y ? -1 : x > y ? 1 : 0;
}

// The first sort takes the gathered list into the array and empties it; a second sort keeps the
// array and only orders it again, by the comparator given.
TEST_F(KindActions, CollectionSortTakesTheListOnce) {
    for (int x : {3, 1, 2})
        pad(0, 1, 0, 10, x, 0);
    REGION* g = layer(0, 1).head->first;
    DBP_COLLECTION c;
    for (ITEM_LINK* i = g->first_item(); i; i = i->next)
        c.list.add_head(DBP{g, i});
    EXPECT_EQ(c.sort(compare_pad_x), 3);
    EXPECT_EQ(c.list.count(), 0);
    std::vector<int> xs;
    for (const DBP& e : c.items)
        xs.push_back(static_cast<PAD_ITEM*>(e.item)->pos.x);
    EXPECT_EQ(xs, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(c.sort(), 3);
    EXPECT_TRUE(std::is_sorted(c.items.begin(), c.items.end(), [](const DBP& a, const DBP& b) {
        return compare_dbp_by_item(a, b) < 0;
    }));
    for (ITEM_LINK* i = g->first_item(); i; i = i->next)
        EXPECT_TRUE(c.contains(DBP{g, i}));
}

// Regression: a collection sorted by position must not take another element at the same
// position for a listed one, or the list actions would act on elements never listed.
TEST_F(KindActions, CollectionSortedByAnotherOrderFindsOnlyListedElements) {
    pad(0, 1, 0, 10, 5, 0);
    pad(0, 1, 0, 10, 5, 0);
    pad(0, 1, 0, 10, 7, 0);
    REGION* g = layer(0, 1).head->first;
    ITEM_LINK* listed = g->first_item();
    DBP_COLLECTION c;
    c.items.push_back(DBP{g, listed});
    c.sort(compare_pad_x);
    EXPECT_TRUE(c.contains(DBP{g, listed}));
    EXPECT_FALSE(c.contains(DBP{g, listed->next})); // the other pad at x = 5
    EXPECT_FALSE(c.contains(DBP{g, listed->next->next}));
}

// Elements gathered in the list (not yet sorted into the array) are deleted too.
TEST_F(KindActions, DeletingListedElementsTakesTheGatheredList) {
    for (int x = 1; x <= 3; ++x)
        pad(1, 1, 0, 10, x, 0);
    REGION* g = layer(1, 1).head->first;
    DBP_COLLECTION c;
    c.list.add_head(DBP{g, g->first_item()});
    EXPECT_EQ(delete_listed_elements(c), 1);
    EXPECT_EQ(layer(1, 1).count_elements(), 2);
}

TEST_F(KindActions, InspectionChangesNothing) {
    pad(0, 1, 0, 10, 1, 0);
    pad(1, 1, 0, 10, 2, 0);
    static int seen = 0;
    seen = 0;
    g_op_layer_range = LAYER_RANGE{1, 1};
    EXPECT_TRUE(inspect_layer_range(false, pads([] {
                                        ++seen;
                                        return ACT_DISCARD;
                                    }),
                                    nullptr, nullptr));
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(layer(0, 1).count_elements() + layer(1, 1).count_elements(), 2);
}

} // namespace

namespace {

class FilteredRuns : public DatabaseTestEnv {};

TEST_F(FilteredRuns, RegionFilterAndDcodeChoice) {
    pad(0, 2, 0, 10, 1, 0);
    pad(0, 2, 0, 11, 2, 0);
    trace(1, 3, 0, 11, END_PTS(0, 0, 1, 1));
    g_op_layer_range = LAYER_RANGE{1, 255};
    EXPECT_TRUE(run_kinds_with_filter(
        false, [] { return ACT_MOVE; }, [](REGION* r) { return r->slot != 11; }, 0));
    EXPECT_EQ(g_op_count, 1);
    EXPECT_FALSE(g_op_visitor);
    commit_pending_plain();
    static int current = 0;
    g_db_services.set_current_dcode = [](int n) { current = n; };
    g_db_services.passes_dcode_filter = [](int, int slot) {
        return ALL_DCODES_MODE || slot == current;
    };
    EXPECT_TRUE(guarded_layer_operation_dcode(
        false, KIND_ACTIONS{{[] { return ACT_MOVE; }, [] { return ACT_MOVE; }}}, false, 3, false,
        11));
    EXPECT_EQ(current, 11);
    EXPECT_EQ(g_op_count, 2);
    EXPECT_TRUE(ALL_DCODES_MODE); // restored
    clear_pending_tables();
}

} // namespace
