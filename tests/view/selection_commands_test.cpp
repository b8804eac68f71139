// The selection commands beside frames and picks: Go > Active Element stepping over the
// filtered elements, selection by net, by predicates and by value, the NC-tool limit and the
// selection-change text of a single selected element.
#include "database/DCODE_TABLE.h"
#include "database/PATH_ITEM.h"
#include "database/aperture_services.h"
#include "database/element_counts.h"
#include "geometry/lPOLY.h"
#include "view/closest_search.h"
#include "view/selection_aperture_env.h"
#include "view/selection_engine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Adds a clean stepping state to the aperture fixture. The active index, the closest candidates
// and the tool limit are globals, so TearDown resets them to keep one test's pick or limit out of
// the next.
class SelectionCommandsTest : public SelectionApertureEnv {
protected:
    void SetUp() override {
        SelectionApertureEnv::SetUp();
        // -1 means that no element is active yet.
        g_active_index = -1;
    }
    void TearDown() override {
        g_closest_candidates.clear();
        g_active_index = -1;
        g_selection_state.tool = 0;
        SelectionApertureEnv::TearDown();
    }
    // Writes the same net word to each item of the region. The walk starts at items.next because
    // items is only the list's head. The net number sits above the low six bits: 9 << 6 is shown
    // as "Net: 9".
    static void set_net(REGION* r, int32_t word) {
        for (ITEM_LINK* i = r->items.next; i; i = i->next)
            *item_net_word(r->kind, i) = word;
    }
    static std::string status() { return g_status_text.GetString(); }
};

TEST_F(SelectionCommandsTest, ActiveElementStepsAndWrapsWithABeep) {
    pad(0, 1, 1, NO_SLOT, 0, 0);
    pad(0, 1, 1, NO_SLOT, 10, 0);
    pad(0, 2, 1, NO_SLOT, 20, 0);
    // The test records the x positions in the order visited instead of assuming one; the wrapped
    // steps are then compared with this record.
    std::vector<int> order;
    // 0 starts at the first element, 1 goes forward and -1 goes back. Three pads give the indices
    // 0 to 2.
    ASSERT_TRUE(step_active_element(0));
    order.push_back(g_picked_element.point.x);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(step_active_element(1));
        order.push_back(g_picked_element.point.x);
    }
    EXPECT_EQ(g_active_index, 2);
    EXPECT_EQ(order.size(), 3u);
    sink.beeps.clear();
    ASSERT_TRUE(step_active_element(1)); // past the last: the first again
    EXPECT_EQ(g_active_index, 0);
    EXPECT_EQ(g_picked_element.point.x, order[0]);
    EXPECT_EQ(sink.beeps.size(), 1u);
    ASSERT_TRUE(step_active_element(-1)); // before the first: the last
    EXPECT_EQ(g_active_index, 2);
    EXPECT_EQ(g_picked_element.point.x, order[2]);
    EXPECT_EQ(sink.beeps.size(), 2u);
    // A match at position 0 means that the text begins with "Pad: ".
    EXPECT_EQ(status().rfind("Pad: ", 0), 0u) << status();
}

TEST_F(SelectionCommandsTest, ActiveElementWithNothingMatchingReportsError110) {
    trace(0, 1, 1, NO_SLOT, END_PTS{{0, 0}, {10, 0}});
    // The only element is a trace, so this filter leaves nothing to step to.
    g_selection_state.set_type_filter_by_name("Pads", false);
    EXPECT_FALSE(step_active_element(0));
    ASSERT_FALSE(box_texts().empty());
    EXPECT_NE(box_texts().back().find("Nothing matches"), std::string::npos) << box_texts().back();
}

TEST_F(SelectionCommandsTest, NextAfterAPickContinuesFromThePickedElement) {
    for (int x : {0, 10, 20, 30})
        pad(0, 1, 1, NO_SLOT, x, 0);
    // The pad at x 20 is 1 away and the one at x 10 is 9 away, so the pick holds the pad at 20
    // alone.
    find_closest_element(lPOINT(19, 0), NO_DISTANCE, 4, false, 7);
    ASSERT_EQ(g_closest_candidates.size(), 1u);
    int picked_at = -1, visited = 0;
    // Finds the picked pad's place in the filtered walk by counting visits, since the walk's order
    // is not assumed.
    for_each_filtered_element(
        [&] {
            if (g_element_value.point.x == 20)
                picked_at = visited;
            ++visited;
            return true;
        },
        3, true);
    ASSERT_GE(picked_at, 0);
    ASSERT_TRUE(step_active_element(1));
    // The step starts from the pick although g_active_index was still -1. The sum holds only if
    // the picked pad is not the last one visited, as a step past the end wraps to 0.
    EXPECT_EQ(g_active_index, picked_at + 1);
}

TEST_F(SelectionCommandsTest, NetOfThePickedPadIsSelectedAndTheAllNetsSwitchKept) {
    REGION* net_pads = pad(0, 1, 1, NO_SLOT, 0, 0);
    pad(0, 1, 1, NO_SLOT, 50, 0);
    // Must follow the second pad: both pads share this region, and set_net reaches only the items
    // already in it. With the trace on layer 2 that makes the three elements of net 7.
    set_net(net_pads, 7 << 6);
    REGION* net_trace = trace(0, 2, 1, NO_SLOT, END_PTS{{0, 100}, {50, 100}});
    set_net(net_trace, 7 << 6);
    pad(0, 2, 1, NO_SLOT, 0, 3); // no net, nearer than nothing: skipped by the net pick
    // Starting from no net shows that the value checked at the end came from the pick.
    g_selection_state.net = NET_NONE;
    g_selection_state.all_nets = 1;
    EXPECT_EQ(select_net_at_point(0, lPOINT(1, 1)), 3);
    EXPECT_EQ(count_selected_elements(), 3);
    // The picked pad's net became the current net; the all-nets switch is as it was.
    EXPECT_EQ(g_selection_state.all_nets, 1);
    EXPECT_EQ(g_selection_state.net, 7 << 6);
}

TEST_F(SelectionCommandsTest, NetPickOnElementsWithoutNetsChangesNothing) {
    pad(0, 1, 1, NO_SLOT, 0, 0);
    sink.beeps.clear();
    EXPECT_EQ(select_net_at_point(0, lPOINT(0, 0)), 0);
    EXPECT_EQ(count_selected_elements(), 0);
    EXPECT_EQ(status(), "Could not select anything");
}

TEST_F(SelectionCommandsTest, NetPickInsideAStepAndRepeatBlockSaysSo) {
    SR_BLOCK* b = sr_block(layer(0, 1).get_sublayer(1), 2, 1, 100, 0, 3);
    // The pad has a net, so it is its place inside the block that stops the selection, not a
    // missing net.
    set_net(pad_in(b, NO_SLOT, 0, 0), 4 << 6);
    EXPECT_EQ(select_net_at_point(0, lPOINT(0, 0)), 0);
    ASSERT_FALSE(box_texts().empty());
    EXPECT_EQ(box_texts().back(), "Cannot select inside a step and repeat block");
    EXPECT_EQ(count_selected_elements(), 0);
}

TEST_F(SelectionCommandsTest, PredicatesSelectTheMatchingItemsWithoutTheFilter) {
    // Pads at x 0 to 40, alternating between layers 1 and 2; those at 20, 30 and 40 pass the item
    // test below.
    for (int i = 0; i < 5; ++i)
        pad(0, 1 + i % 2, 1, NO_SLOT, i * 10, 0);
    trace(0, 1, 1, NO_SLOT, END_PTS{{0, 0}, {10, 0}});
    g_selection_state.set_type_filter_by_name("Traces", false); // not applied to predicates
    const int n = select_by_predicates(
        0, [](const REGION* r) { return r->kind == KIND_PAD; },
        [](const DBP& e) { return e.segment().p1.x >= 20; });
    EXPECT_EQ(n, 3);
    EXPECT_EQ(count_selected_elements(), 3);
    // Mode -1 removes from the selection: the pad at 40 goes, and 3 - 1 = 2 stay selected.
    EXPECT_EQ(select_by_predicates(
                  -1, [](const REGION*) { return true; },
                  [](const DBP& e) { return e.segment().p1.x == 40; }),
              1);
    EXPECT_EQ(count_selected_elements(), 2);
}

TEST_F(SelectionCommandsTest, ReplacingTheSelectionByAValueSelectsThatElementAlone) {
    pad(0, 1, 1, NO_SLOT, 0, 0);
    pad(0, 1, 1, NO_SLOT, 10, 0);
    ASSERT_EQ(select_element_at_point(0, lPOINT(0, 0), false), 1);
    // The value describes the element by kind, aperture slot, layer, sublayer and position; only
    // the position tells the two pads apart.
    ELEMENT_VALUE v;
    v.kind = KIND_PAD;
    v.slot = NO_SLOT;
    v.layer = 1;
    v.sublayer = 1;
    v.point = lPOINT(10, 0);
    EXPECT_EQ(replace_selection_by_value(v), 1);
    EXPECT_EQ(count_selected_elements(), 1);
    ASSERT_NE(layer(1, 1).head, nullptr);
    // With one element selected, the first item of the first region in table 1 must be the pad at
    // x 10.
    EXPECT_EQ(static_cast<PAD_ITEM*>(layer(1, 1).head->first->items.next)->pos, lPOINT(10, 0));
}

TEST_F(SelectionCommandsTest, ToolLimitReplacesTheDcodeLimit) {
    APERTURE drill;
    drill.reset(k_shape_drill);
    drill.x = 100;
    drill.y = 5; // tool 5
    ASSERT_TRUE(define_dcode(drill, 20));
    const int drill_slot = dcode_slot_of(20);
    const int round_slot = dcode(11, k_shape_circle, 100, 100);
    pad(0, 1, 1, drill_slot, 0, 0);
    pad(0, 1, 1, drill_slot, 10, 0);
    pad(0, 1, 1, round_slot, 20, 0);
    // For a pad the tool number comes from its drill aperture's y, and a round aperture gives 0.
    // For a path the slot argument is itself the tool number.
    EXPECT_EQ(item_tool_number(KIND_PAD, drill_slot), 5);
    EXPECT_EQ(item_tool_number(KIND_PAD, round_slot), 0);
    EXPECT_EQ(item_tool_number(KIND_PATH, 9), 9);
    // A tool other than 0 limits the selection: the two drill pads match 5, the round pad does
    // not, and nothing matches 6.
    g_selection_state.tool = 5;
    EXPECT_EQ(select_global(0), 2);
    g_selection_state.tool = 6;
    EXPECT_EQ(select_global(0), 0);
}

TEST_F(SelectionCommandsTest, OneSelectedElementIsDescribedByItsApertureAndNet) {
    const int slot = dcode(11, k_shape_circle, 100, 100);
    REGION* r = pad(0, 1, 1, slot, 0, 0);
    set_net(r, 9 << 6);
    ASSERT_EQ(select_global(0), 1);
    const std::string aperture = aperture_of_slot(slot)->describe().GetString();
    EXPECT_EQ(status(), "One element selected (" + aperture + ") Net: 9");
    EXPECT_EQ(g_element_value.kind, KIND_PAD); // the one selected element is current
}

} // namespace

namespace {

// Routing paths by their outline: open ones, closed ones, and closed ones without a lead-in.
TEST_F(SelectionCommandsTest, PathCriteriaJudgeTheOutlineAndTheLead) {
    const lPOINT ring[4] = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    const lPOINT line[2] = {{0, 200}, {100, 200}};
    // Adds a path to table 0, layer 1. The region comes first because cursor_insert_item is given
    // no place of its own and works at the cursor.
    auto add_path = [](const lPOLY& outline, int lead_mode) {
        EL_PLACE{0, 1, 1}.add_region(KIND_PATH, 3);
        auto* item = new PATH_ITEM(ROUTING_PATH(outline, 3, 0, 0));
        item->path.lead.mode = lead_mode;
        cursor_insert_item(item);
    };
    lPOLY open(line, 2);
    // An outline built from points counts as closed until this flag is set.
    open.flags |= POLY_OPEN;
    add_path(open, 0);
    add_path(lPOLY(ring, 4), 0);
    add_path(lPOLY(ring, 4), 1);
    // "No Lead-In" gives 1 although two paths have lead mode 0: the open path is left out because
    // that criterion asks for a closed outline too.
    const std::pair<const char*, int> rows[] = {
        {"Open Paths", 1}, {"Closed Paths", 2}, {"No Lead-In", 1}, {"Routing Paths", 3}};
    for (const auto& [name, count] : rows) {
        ASSERT_TRUE(g_selection_state.set_type_filter_by_name(name, false)) << name;
        // Mode 0 starts a new selection, so each row's count is independent of the rows before it.
        EXPECT_EQ(select_global(0), count) << name;
    }
}

} // namespace
