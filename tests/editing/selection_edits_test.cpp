// Moving, copying, replicating and transferring the selection, the absolute origin, Change
// Coordinates and Match Two Points on small jobs: the layers each mode reaches, the targets past
// layer 255 that are refused before anything moves (nothing stranded in the pending tables),
// and Undo giving back every element as it was.
#include "editing/selection_edits.h"
#include "editing/selection_reference.h"

#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "geometry/transform.h"
#include "support/database_undo_env.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/view_window_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Edits here read the global transform offset and report through global error fields, so the
// fixture resets both around each test. It also installs the undo actions that the move of the
// absolute origin relies on.
class SelectionEdits : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        install_selection_edit_undo_actions();
        g_last_error_code = 0;
        g_last_error_text.Empty();
    }
    void TearDown() override {
        // The hook and the offset are globals. Left as they are, they would reach tests of other
        // fixtures in the same program.
        g_undo_payload_actions.move_absolute_origin = nullptr;
        transform_offset = lPOINT();
        UndoTestEnv::TearDown();
    }
    // One selected pad per listed layer, at (layer * 1000, 0).
    static void select_pads_on(const std::vector<int>& layers) {
        // The x coordinate records the source layer, so a pad can be traced back after it changes
        // layers: the one from layer 3 starts at x = 3000.
        for (int l : layers)
            pad(1, l, 1, slot(10), l * 1000, 0);
        refresh_highest_layers(15);
    }
    // The layers of a table that hold elements.
    static std::vector<int> layers_of(int table) {
        // Scans upwards from layer 1, so the result is sorted and can be compared with a literal
        // list.
        std::vector<int> out;
        for (int l = 1; l <= 255; ++l)
            if (ELEMENT_TABLES[table].layers[l].has_data())
                out.push_back(l);
        return out;
    }
};

// One run of move_or_copy_selection. The result is the number of elements handled, or -1 for a
// refusal, in which case the layers afterwards equal the layers before.
struct LayerCase {
    const char* name;
    int mode;
    std::vector<int> selected;
    int first_target;
    int result;
    std::vector<int> selected_after;   // layers of the selected table afterwards
    std::vector<int> unselected_after; // layers of the unselected table afterwards
    int error;                         // error code shown (0 none)
};

class LayerCases : public SelectionEdits, public ::testing::WithParamInterface<LayerCase> {};

// A single body serves success and refusal; the sign of the expected result decides whether an
// undo step must exist. The error code is compared in both cases, so a success must also leave it
// at 0.
TEST_P(LayerCases, ReachTheirLayers) {
    const LayerCase& c = GetParam();
    select_pads_on(c.selected);
    const std::vector<std::string> before = job_signature();
    EXPECT_EQ(move_or_copy_selection(c.mode, c.first_target), c.result);
    EXPECT_EQ(layers_of(1), c.selected_after);
    EXPECT_EQ(layers_of(0), c.unselected_after);
    EXPECT_EQ(g_last_error_code, c.error);
    // Tables 2 and 3 hold elements while an edit is under way. Anything still there afterwards
    // would belong to neither the selected nor the unselected elements and be lost to the user.
    EXPECT_TRUE(ELEMENT_TABLES[2].empty() && ELEMENT_TABLES[3].empty())
        << "elements left in the pending tables";
    // Layer counts are kept beside the elements, so they are compared with a fresh count after
    // elements change tables or layers.
    expect_layer_counts_match_recount();
    if (c.result > 0) {
        ASSERT_TRUE(undo_last_step());
        EXPECT_EQ(job_signature(), before);
        EXPECT_EQ(layers_of(1), c.selected);
    } else {
        EXPECT_EQ(job_signature(), before);
        EXPECT_FALSE(undo_available());
    }
}

// Targets are handed out upwards from the first one. Layers 1, 2, 3 from 2 land on 2, 3, 4. Layers
// 2, 3 from 2 leave layer 2 alone and put layer 3 on it, so one element moved. Three layers from
// 254 would need 254, 255 and 256, and the last does not exist, so the whole transfer is refused.
// Transfers stay selected; replicated copies arrive unselected.
const LayerCase k_layer_cases[] = {
    {"TransferOneTwoThreeFromTwo", k_transfer_to_layers, {1, 2, 3}, 2, 3, {2, 3, 4}, {}, 0},
    {"TransferSkipsTheTargetLayer", k_transfer_to_layers, {2, 3}, 2, 1, {2}, {}, 0},
    {"ReplicateTwoLayersFrom255", k_replicate_to_layers, {1, 2}, 255, -1, {1, 2}, {}, 98},
    {"TransferPastTheLastLayerMovesNothing",
     k_transfer_to_layers,
     {1, 2, 3},
     254,
     -1,
     {1, 2, 3},
     {},
     98},
    {"ReplicateOntoFreeLayers", k_replicate_to_layers, {1, 2}, 10, 2, {1, 2}, {10, 11}, 0},
    {"ReplicateFromLayerZeroIsRefused", k_replicate_to_layers, {1}, 0, -1, {1}, {}, 98},
};

INSTANTIATE_TEST_SUITE_P(Modes, LayerCases, ::testing::ValuesIn(k_layer_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Layer 1 would go to 255, which exists, and layer 2 to 256, which does not. The message must name
// the target that failed, not the first target given.
TEST_F(SelectionEdits, TheRefusedLayerIsNamed) {
    select_pads_on({1, 2});
    EXPECT_EQ(move_or_copy_selection(k_replicate_to_layers, 255), -1);
    EXPECT_EQ(g_last_error_code, 98);
    EXPECT_NE(std::string(g_last_error_text.GetString()).find("256"), std::string::npos)
        << g_last_error_text.GetString();
}

TEST_F(SelectionEdits, MoveTakesTheSelectionAndUndoBringsItBack) {
    select_pads_on({1, 3});
    trace(0, 1, 1, slot(11), END_PTS{{0, 0}, {500, 0}});
    const std::vector<std::string> before = job_signature();
    // The offset modes take their distance from this global, so it must be set before the call.
    // The layer argument is passed as 0.
    transform_offset = lPOINT(100, -50);
    EXPECT_EQ(move_or_copy_selection(k_move_by_offset, 0), 2);
    // The offset of the last move is kept in a global of its own.
    EXPECT_EQ(g_last_move_offset, lPOINT(100, -50));
    // The items member is the anchor of the list and not an element, so the first real one is
    // items.next. The pad from layer 3 went from (3000, 0) to (3100, -50).
    const PAD_ITEM* p = static_cast<PAD_ITEM*>(ELEMENT_TABLES[1].layers[3].head->first->items.next);
    EXPECT_EQ(p->pos, lPOINT(3100, -50));
    // The unselected trace stays.
    EXPECT_EQ(static_cast<TRACE_ITEM*>(ELEMENT_TABLES[0].layers[1].head->first->items.next)->seg,
              (END_PTS{{0, 0}, {500, 0}}));
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
}

// The copy goes to table 0 at (2000, 0) plus the offset, while the original stays selected on its
// layer. Undo therefore just has to empty table 0 again.
TEST_F(SelectionEdits, CopyAddsUnselectedCopiesAtTheOffset) {
    select_pads_on({2});
    transform_offset = lPOINT(0, 700);
    EXPECT_EQ(move_or_copy_selection(k_copy_by_offset, 0), 1);
    ASSERT_EQ(layers_of(0), std::vector<int>{2});
    const PAD_ITEM* copy =
        static_cast<PAD_ITEM*>(ELEMENT_TABLES[0].layers[2].head->first->items.next);
    EXPECT_EQ(copy->pos, lPOINT(2000, 700));
    EXPECT_EQ(layers_of(1), std::vector<int>{2});
    ASSERT_TRUE(undo_last_step());
    EXPECT_TRUE(layers_of(0).empty());
}

// The pad starts at x = 1000, so adding the full limit takes it 1000 past the valid range. Moving
// and copying both refuse the whole edit, unlike a scale, which deletes such elements and
// continues.
TEST_F(SelectionEdits, AMovePastTheCoordinateLimitsChangesNothing) {
    select_pads_on({1});
    const std::vector<std::string> before = job_signature();
    transform_offset = lPOINT(MAX_VALID_COORD, 0);
    EXPECT_EQ(move_or_copy_selection(k_move_by_offset, 0), -1);
    EXPECT_EQ(move_or_copy_selection(k_copy_by_offset, 0), -1);
    EXPECT_EQ(job_signature(), before);
    EXPECT_FALSE(undo_available());
}

// The unselected pad shows that the job is not empty; it is the missing selection that ends the
// command. The result is 0 and not -1, as this is no error.
TEST_F(SelectionEdits, CentreOnFrameWithNothingSelectedSaysNothing) {
    pad(0, 1, 1, slot(10), 0, 0);
    g_status_text.Empty();
    EXPECT_EQ(move_or_copy_selection(k_centre_on_frame, 0), 0);
    EXPECT_TRUE(g_status_text.IsEmpty()) << g_status_text.GetString();
    EXPECT_FALSE(undo_available());
}

// The new origin is subtracted from selected and unselected elements alike: (3000, 2500) becomes
// (2000, 500). The view is carried along too.
TEST_F(SelectionEdits, AbsoluteOriginMovesEverythingAndUndoMovesItBack) {
    pad(0, 1, 1, slot(10), 1000, 2000);
    pad(1, 2, 1, slot(10), 3000, 2500);
    refresh_highest_layers(15);
    // Placing the view centre on the future origin makes the expected cursor easy to state: it
    // must follow the data to (0, 0).
    g_view_window.previous_centre = lPOINT(1000, 2000);
    const std::vector<std::string> before = job_signature();
    ASSERT_TRUE(set_absolute_origin(1000, 2000, 2));
    EXPECT_EQ(static_cast<PAD_ITEM*>(ELEMENT_TABLES[0].layers[1].head->first->items.next)->pos,
              lPOINT(0, 0));
    EXPECT_EQ(static_cast<PAD_ITEM*>(ELEMENT_TABLES[1].layers[2].head->first->items.next)->pos,
              lPOINT(2000, 500));
    EXPECT_EQ(view_cursor(), lPOINT(0, 0));
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
}

// A zero offset is reported as an error instead of passing as a move that did nothing.
TEST_F(SelectionEdits, MoveLayersByZeroIsError86) {
    select_pads_on({1});
    transform_offset = lPOINT(0, 0);
    EXPECT_EQ(move_active_layers(), -1);
    EXPECT_EQ(g_last_error_code, 86);
    EXPECT_FALSE(undo_available());
}

TEST_F(SelectionEdits, MoveChosenLayersWithoutASetSaysSo) {
    g_tool_layers.reset();
    // The offset is not zero, so the refusal can come from the empty layer set and not from the
    // zero-offset check.
    transform_offset = lPOINT(5, 5);
    EXPECT_EQ(move_tool_layers(), -1);
    EXPECT_STREQ(g_last_error_text.GetString(), "There are no layers to move");
}

// Replicate of one selected layer to a set: every chosen layer gets an unselected copy, the
// source keeps its selection, the count is the source's and one Undo takes all copies back.
TEST_F(SelectionEdits, ReplicateToASetCopiesTheLayerIntoEachOneInOneStep) {
    pad(1, 2, 1, slot(10), 100, 0);
    pad(1, 2, 1, slot(10), 200, 0);
    // Layer 7 already holds an unselected element, which must be kept when the copies arrive: 1 +
    // 2 = 3.
    pad(0, 7, 1, slot(10), 5, 5);
    refresh_highest_layers(15);
    const std::vector<std::string> before = job_signature();
    LAYER_CHOOSER_BASE targets;
    for (int l : {5, 7, 9})
        targets.set(l, true);
    // The result is 2, the source elements, although six copies were made on three layers.
    EXPECT_EQ(replicate_selection_to_layers(2, targets), 2);
    EXPECT_EQ(layers_of(1), std::vector<int>({2}));
    EXPECT_EQ(layers_of(0), std::vector<int>({5, 7, 9}));
    for (int l : {5, 9})
        EXPECT_EQ(ELEMENT_TABLES[0].layers[l].count_elements(), 2) << l;
    EXPECT_EQ(ELEMENT_TABLES[0].layers[7].count_elements(), 3) << "added to what was there";
    EXPECT_TRUE(ELEMENT_TABLES[2].empty() && ELEMENT_TABLES[3].empty());
    EXPECT_NE(std::string(g_status_text.GetString()).find("replicated to layers 5, 7, 9"),
              std::string::npos)
        << g_status_text.GetString();
    expect_layer_counts_match_recount();
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
    // The first undo removed the copies from all three layers, and a second finding nothing shows
    // they were not recorded layer by layer.
    EXPECT_FALSE(undo_available()) << "one step";
}

// Three ways to have nothing to do: no targets, a source layer with no selection, and layer 0 as
// source. All return 0 and leave no undo step.
TEST_F(SelectionEdits, ReplicateToAnEmptySetOrFromAnEmptyLayerDoesNothing) {
    pad(1, 2, 1, slot(10), 100, 0);
    refresh_highest_layers(15);
    const std::vector<std::string> before = job_signature();
    EXPECT_EQ(replicate_selection_to_layers(2, LAYER_CHOOSER_BASE()), 0);
    LAYER_CHOOSER_BASE targets;
    targets.set(5, true);
    EXPECT_EQ(replicate_selection_to_layers(3, targets), 0);
    EXPECT_EQ(replicate_selection_to_layers(0, targets), 0);
    EXPECT_EQ(job_signature(), before);
    EXPECT_FALSE(undo_available());
}

TEST_F(SelectionEdits, TheSelectionReferenceIsTheSelectionsBoxOrNothing) {
    SELECTION_REFERENCE r;
    // Set beforehand so that the failing call has something to clear; starting from false would
    // prove nothing.
    r.set = true;
    EXPECT_FALSE(set_selection_reference(&r, {5, 5}));
    EXPECT_FALSE(r.set) << "nothing selected clears it";
    select_pads_on({2, 3});
    ASSERT_TRUE(set_selection_reference(&r, {5, 6}));
    // The point is stored as given, even though (5, 6) has nothing to do with the positions of the
    // pads. The box comes from the extent of the selected table.
    EXPECT_EQ(r.point, lPOINT(5, 6));
    EXPECT_EQ(r.box, ELEMENT_TABLES[1].extent(false, false, true));
    clear_selection_reference(&r);
    EXPECT_FALSE(r.set);
}

// The source vector (10, 0) becomes (0, 20), a quarter turn with factor 2, hence a = 0 and b = 2.
// The second point checks it: x = 0 * 10 + 5 = 5 and y = 2 * 10 + 5 = 25.
TEST_F(SelectionEdits, MatchTwoPointsMeetsTheWorkedExample) {
    MATCH_TRANSFORM t;
    ASSERT_TRUE(match_transform_from_points({0, 0}, {10, 0}, {5, 5}, {5, 25}, &t));
    EXPECT_DOUBLE_EQ(t.a, 0);
    EXPECT_DOUBLE_EQ(t.b, 2);
    EXPECT_DOUBLE_EQ(t.tx, 5);
    EXPECT_DOUBLE_EQ(t.ty, 5);
}

// The pair s1, s2 is mapped to d1, d2, and the expected text says which pair was rejected.
struct SamePointsCase {
    const char* name;
    lPOINT s1, s2, d1, d2;
    const char* error;
};

class SamePoints : public SelectionEdits, public ::testing::WithParamInterface<SamePointsCase> {};

// Two equal points give a vector of length zero. As the source it leaves angle and factor
// undefined; as the destination it would shrink the selection to a point. Both are caught before
// any element is touched.
TEST_P(SamePoints, AreRefusedBeforeAnythingChanges) {
    const SamePointsCase& c = GetParam();
    select_pads_on({1});
    const std::vector<std::string> before = job_signature();
    EXPECT_EQ(transform_by_points(c.s1, c.s2, c.d1, c.d2), -1);
    EXPECT_STREQ(g_last_error_text.GetString(), c.error);
    EXPECT_EQ(job_signature(), before);
    EXPECT_FALSE(undo_available());
}

// One pair coincides in each row and the other is valid, so the message cannot be right by
// accident.
const SamePointsCase k_same_points[] = {
    {"Source", {3, 3}, {3, 3}, {0, 0}, {1, 1}, "Source points are the same"},
    {"Destination", {0, 0}, {1, 1}, {7, 7}, {7, 7}, "Destination points are the same"},
};

INSTANTIATE_TEST_SUITE_P(Points, SamePoints, ::testing::ValuesIn(k_same_points),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectionEdits, TransformByPointsLandsPadsOnTheirTargets) {
    pad(1, 1, 1, slot(10), 0, 0);
    pad(1, 1, 1, slot(10), 10000, 0);
    // This pad lies off the line through the source points, so it reveals a turn in the wrong
    // direction. Doubled it is (20000, 10000), turned (-10000, 20000), and shifted by 5000 each
    // way (-5000, 25000).
    pad(1, 1, 1, slot(10), 10000, 5000);
    refresh_highest_layers(15);
    const std::vector<std::string> before = job_signature();
    // A quarter turn counter-clockwise, doubled, with (0, 0) going to (5000, 5000).
    ASSERT_EQ(transform_by_points({0, 0}, {10000, 0}, {5000, 5000}, {5000, 25000}), 3);
    std::vector<lPOINT> got;
    for (ITEM_LINK* i = ELEMENT_TABLES[1].layers[1].head->first->items.next; i; i = i->next)
        got.push_back(static_cast<PAD_ITEM*>(i)->pos);
    // Sorted by x and then y so that the test does not depend on the order in which the transform
    // puts the pads back into the list.
    std::sort(got.begin(), got.end(),
              [](lPOINT a, lPOINT b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    const std::vector<lPOINT> want = {{-5000, 25000}, {5000, 5000}, {5000, 25000}};
    EXPECT_EQ(got, want);
    // The transform is global state, and a leftover turn or factor would affect whatever uses it
    // next.
    EXPECT_TRUE(is_identity_transform());
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
}

// Two selected pads leave it open which one is meant, so both the query and the change must
// refuse. Applying is tried even after the query failed, as it has to check for itself.
TEST_F(SelectionEdits, ChangeCoordinatesNeedsExactlyOnePadOrTrace) {
    END_PTS points;
    bool trace_kind = false;
    pad(1, 1, 1, slot(10), 0, 0);
    pad(1, 1, 1, slot(10), 50, 0);
    EXPECT_FALSE(change_coordinates_points(&points, &trace_kind));
    EXPECT_FALSE(apply_changed_coordinates(END_PTS{{1, 1}, {1, 1}}));
    EXPECT_FALSE(undo_available());
}

TEST_F(SelectionEdits, ChangeCoordinatesOfATraceIsOneUndoStep) {
    trace(1, 1, 1, slot(11), END_PTS{{0, 0}, {500, 0}});
    refresh_highest_layers(15);
    const std::vector<std::string> before = job_signature();
    END_PTS points;
    bool is_trace = false;
    ASSERT_TRUE(change_coordinates_points(&points, &is_trace));
    EXPECT_TRUE(is_trace);
    EXPECT_EQ(points, (END_PTS{{0, 0}, {500, 0}}));
    // Unchanged: nothing recorded.
    EXPECT_FALSE(apply_changed_coordinates(points));
    EXPECT_FALSE(undo_available());
    ASSERT_TRUE(apply_changed_coordinates(END_PTS{{10, 20}, {30, 40}}));
    EXPECT_EQ(static_cast<TRACE_ITEM*>(ELEMENT_TABLES[1].layers[1].head->first->items.next)->seg,
              (END_PTS{{10, 20}, {30, 40}}));
    // Changing the ends must leave the stored layer counts right, although the number of elements
    // stays the same.
    expect_layer_counts_match_recount();
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
}

} // namespace
