// Picking: the point and edge an element value answers for a pick, the pick box and ends-only
// picking of the closest-element search, and selecting or deselecting by a pick, with repeated
// picks stepping through equally near elements and blocks picked whole.
#include "database/DCODE_TABLE.h"
#include "database/VIEW_WINDOW.h"
#include "database/aperture_services.h"
#include "database/element_counts.h"
#include "foundation/APP_SETTINGS.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "view/closest_search.h"
#include "view/selection_aperture_env.h"
#include "view/selection_engine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Picks read global state, the view box and the list of closest candidates, so the fixture resets
// both around each test. The cases either call the search and take a candidate themselves, or go
// through select_element_at_point, which does the search, the choice and the move between the
// tables in one call.
class PickingTest : public SelectionApertureEnv {
protected:
    void SetUp() override {
        SelectionApertureEnv::SetUp();
        saved_view_box_ = g_view_state.view_box;
        g_view_state.view_box = lRECT(); // no view: the pick box limits nothing
    }
    void TearDown() override {
        g_view_state.view_box = saved_view_box_;
        // Candidates refer to regions of this test's elements, so they are dropped before the base
        // fixture's TearDown runs.
        g_closest_candidates.clear();
        SelectionApertureEnv::TearDown();
    }
    // A square polygon of side 100 with its lower left corner at (x, y), on layer 1.
    static void square(int x, int y) {
        EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
        // The corner order fixes the edge order the polygon test relies on: left side upwards, top
        // to the right, right side downwards, then the bottom back to the first corner.
        const lPOINT corners[4] = {{x, y}, {x, y + 100}, {x + 100, y + 100}, {x + 100, y}};
        // A failing ASSERT returns from this helper only; the calling test goes on without its
        // polygon.
        ASSERT_TRUE(add_polygon_item(new lPOLYGROUP(lPOLY(corners, 4))));
    }
    static int unselected() {
        return count_elements_limited(1, LAYER_CHOOSER_BASE::range_of(1, 255), -1);
    }
    static std::string status() { return g_status_text.GetString(); }

    lRECT saved_view_box_;
};

TEST_F(PickingTest, TracePickedNearItsSecondEndSelectsThatEnd) {
    trace(0, 1, 1, NO_SLOT, END_PTS{{0, 0}, {100, 0}});
    // The cursor is 3 off the line, 90 from the first end and 10 from the second, so the pick must
    // settle on end 1.
    find_closest_element(lPOINT(90, 3), NO_DISTANCE, 4, false, 7);
    ELEMENT_VALUE v;
    ASSERT_NE(choose_closest_candidate(v, nullptr), nullptr);
    EXPECT_EQ(v.end, 1);
    EXPECT_EQ(v.selected_point(), lPOINT(100, 0));
    // With false the answer is the nearest point anywhere on the trace, here the foot of the
    // perpendicular at (90, 0); with true it is an end point.
    EXPECT_EQ(closest_point_of_value(v, false), lPOINT(90, 0));
    EXPECT_EQ(closest_point_of_value(v, true), lPOINT(100, 0));
    // This depends on the coordinates passed in and not on the end already chosen: (10, 0) is 10
    // from the first end, although v.end is still 1.
    EXPECT_EQ(v.nearest_end_point(10, 0), lPOINT(0, 0));
}

TEST_F(PickingTest, BoundingBoxIsGrownByTheFullApertureSize) {
    const int slot = dcode(10, k_shape_rectangle, 10, 20);
    pad(0, 1, 1, slot, 0, 0);
    find_closest_element(lPOINT(0, 0), NO_DISTANCE, 4, false, 7);
    ELEMENT_VALUE v;
    ASSERT_NE(choose_closest_candidate(v, nullptr), nullptr);
    // The pad's position is grown by the whole size on each side, not by half of it: 10 by 20
    // gives -10 to 10 and -20 to 20, a box twice as wide and high as the pad.
    EXPECT_EQ(v.bounding_box(), lRECT(-10, -20, 10, 20));
    EXPECT_EQ(v.length(), 0);
}

TEST_F(PickingTest, PolygonPickAttachesToTheNearestEdgeAndAdvancesWithWrap) {
    square(0, 0);
    // Near the middle of the top edge, from (0, 100) to (100, 100).
    find_closest_element(lPOINT(50, 103), NO_DISTANCE, 4, false, 7);
    // The cursor at y = 103 is 3 above the top edge at y = 100; the other edges are farther away.
    ASSERT_EQ(g_nearest_distance, 3u);
    ELEMENT_VALUE v;
    ASSERT_NE(choose_closest_candidate(v, nullptr), nullptr);
    ASSERT_EQ(v.kind, KIND_POLYGON);
    EXPECT_EQ(v.edge_ends(), END_PTS({0, 100}, {100, 100}));
    EXPECT_EQ(closest_point_of_value(v, false), lPOINT(50, 100));
    // The far end with advance moves on to the next edge's start.
    EXPECT_TRUE(v.choose_end(99, 100, true));
    // (99, 100) is nearest to the top edge's second end. Advancing makes that corner the start of
    // the right side, so the end index goes back to 0.
    EXPECT_EQ(v.end, 0);
    EXPECT_EQ(v.edge_ends(), END_PTS({100, 100}, {100, 0}));
    // The last edge wraps to the first.
    v.attach_to_point(50, -1, false);
    // (50, -1) lies 1 below the bottom edge, which is the last one and runs back to the first
    // corner.
    EXPECT_EQ(v.edge_ends(), END_PTS({100, 0}, {0, 0}));
    // (1, 0) is nearest to the last edge's second end, so advancing has to go round to the left
    // side, the first edge.
    EXPECT_TRUE(v.choose_end(1, 0, true));
    EXPECT_EQ(v.edge_ends(), END_PTS({0, 0}, {0, 100}));
}

TEST_F(PickingTest, EndsOnlyIgnoresATraceWhoseEndsLieOutsideThePickBox) {
    // The trace passes only 1 from the cursor, but its ends lie at x = -1000 and 1000, well
    // outside the view box of -100 to 100 set below.
    trace(0, 1, 1, NO_SLOT, END_PTS{{-1000, 0}, {1000, 0}});
    pad(0, 1, 1, NO_SLOT, 50, 40);
    g_view_state.view_box = lRECT(-100, -100, 100, 100);
    find_closest_element(lPOINT(0, 1), NO_DISTANCE, 4, true, 7);
    ASSERT_EQ(g_closest_candidates.size(), 1u);
    // The pad is about 63 away and still wins, because a trace without an end in the box is no
    // candidate in ends-only mode.
    EXPECT_EQ(g_closest_candidates[0].element.region->kind, KIND_PAD);
    // Without ends-only the cursor on the trace picks it.
    find_closest_element(lPOINT(0, 1), NO_DISTANCE, 4, false, 7);
    ASSERT_EQ(g_closest_candidates.size(), 1u);
    EXPECT_EQ(g_closest_candidates[0].element.region->kind, KIND_TRACE);
}

TEST_F(PickingTest, EndsOnlyTieGoesToTheTraceTheCursorLiesNearer) {
    // Both traces end at (0, 0); the cursor lies on the first one's line.
    trace(0, 1, 1, NO_SLOT, END_PTS{{0, 0}, {100, 0}});
    // Both traces offer the end (0, 0), 10 from the cursor at (10, 0). The cursor is 0 from the
    // first trace's line and 10 from the second's, and that breaks the tie.
    trace(0, 2, 1, NO_SLOT, END_PTS{{0, 0}, {0, 100}});
    find_closest_element(lPOINT(10, 0), NO_DISTANCE, 4, true, 7);
    ASSERT_EQ(g_closest_candidates.size(), 1u);
    // The distance kept is the one to the end point, 10, and not the 0 to the winning trace's
    // line.
    EXPECT_EQ(g_nearest_distance, 10u);
    EXPECT_EQ(region_layer(g_closest_candidates[0].element.region), 1);
}

TEST_F(PickingTest, RepeatedPicksStepThroughEquallyNearPadsAndSelectOneAtATime) {
    pad(0, 5, 1, NO_SLOT, 10, 0);
    // This pad is added last but stands on the lower layer. It is picked first, so the stepping
    // follows the layers and not the order of insertion.
    pad(0, 2, 1, NO_SLOT, -10, 0);
    std::vector<int> layers;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(select_element_at_point(0, lPOINT(0, 0), false), 1);
        // Mode 0 replaces the selection, so the pad picked before goes back and the count stays at
        // 1.
        EXPECT_EQ(count_selected_elements(), 1);
        layers.push_back(g_picked_element.layer);
        // Each pick leaves the candidate list empty, so stepping to the next pad cannot depend on
        // what this list held.
        EXPECT_TRUE(g_closest_candidates.empty());
    }
    // The third pick comes round to layer 2 again, as only two pads are equally near.
    EXPECT_EQ(layers, (std::vector<int>{2, 5, 2}));
    EXPECT_EQ(status(), "One element selected");
}

TEST_F(PickingTest, AddThenRemoveByPicking) {
    pad(0, 1, 1, NO_SLOT, 0, 0);
    pad(0, 1, 1, NO_SLOT, 100, 0);
    // Mode 1 adds to the selection and mode -1 takes away from it; the status text then also gives
    // the new total.
    ASSERT_EQ(select_element_at_point(1, lPOINT(1, 0), false), 1);
    ASSERT_EQ(select_element_at_point(1, lPOINT(99, 0), false), 1);
    EXPECT_EQ(count_selected_elements(), 2);
    EXPECT_EQ(status(), "One element added to selection. Total elements selected: 2");
    ASSERT_EQ(select_element_at_point(-1, lPOINT(99, 0), false), 1);
    EXPECT_EQ(count_selected_elements(), 1);
    EXPECT_EQ(unselected(), 1);
    EXPECT_EQ(status(), "One element removed from selection. Total elements selected: 1");
}

TEST_F(PickingTest, NothingToPickBeepsAndChangesNothing) {
    pad(0, 1, 1, NO_SLOT, 0, 0);
    ASSERT_EQ(select_global(0), 1);
    // Beeps made so far are dropped, so that the count below belongs to the failed pick alone.
    sink.beeps.clear();
    // Removing searches only the selected table; adding only the unselected one, now empty.
    EXPECT_EQ(select_element_at_point(1, lPOINT(0, 0), false), 0);
    EXPECT_EQ(status(), "Could not select anything");
    EXPECT_EQ(sink.beeps.size(), 1u);
    EXPECT_EQ(count_selected_elements(), 1);
    ASSERT_EQ(select_element_at_point(-1, lPOINT(0, 0), false), 1);
    // The pick before took the last selected pad away, so the same call now finds the selected
    // table empty and returns 0.
    EXPECT_EQ(select_element_at_point(-1, lPOINT(0, 0), false), 0);
    EXPECT_EQ(status(), "Could not deselect anything");
}

TEST_F(PickingTest, AnElementOfAStepAndRepeatBlockSelectsTheBlockOnEveryLayer) {
    for (int l : {1, 3}) {
        SR_BLOCK* b = sr_block(layer(0, l).get_sublayer(1), 2, 1, 1000, 0, 7);
        // Each pad's x equals its layer number, so the two blocks differ in content and the layer
        // 1 pad can be told from the layer 3 one.
        pad_in(b, NO_SLOT, l, 0);
    }
    pad(0, 1, 1, NO_SLOT, 500, 500);
    // The second copy of layer 1's block lies at (1001, 0).
    ASSERT_EQ(select_element_at_point(0, lPOINT(1002, 0), false), 1);
    // The picked element keeps the offset of the copy that was hit, 1000 for the second of two,
    // and not the pad's own position.
    EXPECT_EQ(g_picked_element.offset, lPOINT(1000, 0));
    // The loose pad at (500, 500) belongs to no block and stays behind, so layer 1 is not empty,
    // while layer 3 held nothing but its block.
    EXPECT_TRUE(layer(0, 1).head && layer(0, 1).head->first->kind == KIND_PAD);
    EXPECT_EQ(layer(0, 3).head, nullptr);
    ASSERT_NE(layer(1, 1).head, nullptr);
    ASSERT_NE(layer(1, 3).head, nullptr);
    EXPECT_EQ(layer(1, 3).head->first->kind, KIND_SR);
    EXPECT_EQ(unselected(), 1);
}

TEST_F(PickingTest, AnElementOfATextBlockSelectsTheWholeBlock) {
    TEXT_BLOCK* t = text_block(layer(0, 2).get_sublayer(1));
    // The origin is set apart from both pads, so the picked point (5, 5) below can only come from
    // the block and not from the pad under the cursor.
    t->origin = lPOINT(5, 5);
    pad_in(t, NO_SLOT, 0, 0);
    pad_in(t, NO_SLOT, 40, 0);
    ASSERT_EQ(select_element_at_point(0, lPOINT(1, 0), false), 1);
    EXPECT_EQ(g_picked_element.kind, KIND_TEXT);
    EXPECT_EQ(g_picked_element.point, lPOINT(5, 5));
    // Only the pad at x = 0 was hit, yet the one at x = 40 leaves as well: the block moves as a
    // single region.
    EXPECT_EQ(layer(0, 2).head, nullptr);
    ASSERT_NE(layer(1, 2).head, nullptr);
    EXPECT_EQ(layer(1, 2).head->first->kind, KIND_TEXT);
}

TEST_F(PickingTest, TheEndsOnlyOptionIsBitOneOfThePickFlags) {
    // Value 2 has only bit one set, and value 1 only bit zero, which must not switch ends-only
    // picking on.
    g_app_settings.set(settings_field::pick_flags, uint8_t(2));
    EXPECT_TRUE(pick_ends_only());
    g_app_settings.set(settings_field::pick_flags, uint8_t(1));
    EXPECT_FALSE(pick_ends_only());
}

} // namespace
