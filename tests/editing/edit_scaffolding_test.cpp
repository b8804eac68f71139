/*
 * Checks the helpers that editing operations are built on: running a job on a layer, storing and
 * committing traces, asking about composites, toggling XOR lines and deleting an element by its
 * value. The tests build a small job, call a helper, and then compare element counts, undo state
 * and message boxes with what is expected. Tables 0 and 1 hold the unselected and selected
 * elements of the job, while 2 and 3 hold their pending counterparts until commit_with_undo brings
 * them in. Much of the state is global, so the fixture sets it up before each test and puts it
 * back afterwards.
 */
#include "editing/edit_scaffolding.h"

#include "database/ELEMENT_VALUE.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "database/layer_sets.h"
#include "database/selection_frame.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "support/database_undo_env.h"
#include "view/VIEW_OVERLAYS.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

class EditScaffolding : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        reset_all_layer_descs();
        g_view_overlays.clear_xor_lines();
        // store_polyline_traces is given no layer and uses the current one, so this fixed answer
        // is why the tests count on layer 2.
        g_db_services.current_layer = [] { return 2; };
    }
    void TearDown() override {
        g_view_overlays.clear_xor_lines();
        // The flag is global: left on, it would confine the layer jobs of later tests to a frame.
        set_layer_job_hidden(false);
        g_element_value.reset();
        UndoTestEnv::TearDown();
    }
};

// A job is passed as a plain function pointer, so its lambda can capture nothing and reports the
// layer it was given through this global.
int g_job_layer = 0;

struct JobCase {
    const char* name;
    void (*job)(int);
    int expected_code;
    // The text is searched for inside the box, so a part of it is enough; null demands that no box
    // appears at all.
    const char* box; // a text of the error box shown, or null for none
};

class LayerJobEnding : public EditScaffolding, public ::testing::WithParamInterface<JobCase> {};

TEST_P(LayerJobEnding, ReportsTheCodeAndLeavesNothingOpen) {
    const JobCase& c = GetParam();
    // Puts data on the target layer, without which the last check, that the layer keeps its data,
    // could not hold.
    pad(0, 3, 1, slot(10), 0, 0);
    const int busy = g_busy_count;
    EXPECT_EQ(run_layer_job(c.job, false, 3), c.expected_code);
    EXPECT_EQ(g_job_layer, 3) << "the job gets the target layer";
    EXPECT_EQ(g_busy_count, busy) << "the busy guard is released";
    // Two of the jobs open a step and then leave by an exception before closing it, so
    // run_layer_job has to close it for them.
    EXPECT_EQ(g_undo.step_open, 0) << "no undo step is left open";
    const std::vector<std::string> boxes = box_texts();
    if (c.box) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(c.box), std::string::npos) << boxes[0];
    } else {
        EXPECT_TRUE(boxes.empty());
    }
    EXPECT_TRUE(layer_has_data(3)) << "without clear_target the layer keeps its data";
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, LayerJobEnding,
    ::testing::Values(
        JobCase{"RunsToItsEnd",
                [](int layer) {
                    g_job_layer = layer;
                    g_job_result_count += 4;
                },
                0, nullptr},
        JobCase{"MemoryFailureIsError43",
                [](int layer) {
                    g_job_layer = layer;
                    // Opened on purpose and never closed by the job, as the throw on the next line
                    // skips the rest.
                    undo_step(true);
                    throw std::bad_alloc();
                },
                43, "Insufficient memory"},
        JobCase{"AbortPointReportsItsCode",
                [](int layer) {
                    g_job_layer = layer;
                    undo_step(true);
                    abort_operation(10);
                },
                10, "Layer number higher than 255"},
        JobCase{"UserAbortShowsNoError",
                [](int layer) {
                    g_job_layer = layer;
                    // Code -1 still comes back as the result of run_layer_job, but unlike 10 it
                    // brings up no box.
                    abort_operation(-1);
                },
                -1, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditScaffolding, ALayerJobClearsItsTargetFirstWhenAsked) {
    pad(0, 5, 1, slot(10), 0, 0);
    // A stale count: if run_layer_job did not reset it, the job's single increment would give 10
    // instead of 1.
    g_job_result_count = 9;
    EXPECT_EQ(run_layer_job(
                  [](int layer) {
                      // The sign carries the finding out of the job: with data still on the layer
                      // this would be -5, and the comparison with 5 would fail.
                      g_job_layer = layer_has_data(layer) ? -layer : layer;
                      g_job_result_count += 1;
                  },
                  true, 5),
              0);
    EXPECT_EQ(g_job_layer, 5) << "the target layer is empty when the job starts";
    EXPECT_EQ(g_job_result_count, 1) << "the result count starts at 0";
}

struct PolylineCase {
    const char* name;
    std::vector<lPOINT> points;
    int traces;
};

class PolylineTraces : public EditScaffolding,
                       public ::testing::WithParamInterface<PolylineCase> {};

TEST_P(PolylineTraces, EachNonZeroSegmentBecomesATrace) {
    const auto& pts = GetParam().points;
    const lPOINT* first = pts.data();
    // The end pointer is inclusive, so it addresses the final point and not one past it, and it is
    // passed ahead of the first. With a single point both are equal and no trace results.
    const lPOINT* last = pts.empty() ? nullptr : pts.data() + pts.size() - 1;
    EXPECT_EQ(store_polyline_traces(slot(11), false, last, first, false, false),
              GetParam().traces);
    EXPECT_EQ(ELEMENT_TABLES[0].layers[2].count_elements(), GetParam().traces);
    expect_layer_counts_match_recount();
    // The second pass counts from zero again, this time with the flag that sends the traces to the
    // pending tables.
    clear_database(true, true);
    EXPECT_EQ(store_polyline_traces(slot(11), false, last, first, true, false), GetParam().traces);
    // For ThreeSegments one trace lands in table 3 and the other two in table 2. When nothing is
    // stored, nothing is selected either.
    const int selected = ELEMENT_TABLES[3].layers[2].count_elements();
    EXPECT_EQ(selected, GetParam().traces ? 1 : 0) << "the first segment is stored selected";
    EXPECT_EQ(ELEMENT_TABLES[2].layers[2].count_elements() + selected, GetParam().traces);
    // This test never commits its pending traces, so they are given back before it ends.
    return_pending_elements();
}

// RepeatedPointStoresOneFewer has four points and so three segments; the middle one runs from
// (100,0) to (100,0), has no length and is skipped, which leaves 2.
INSTANTIATE_TEST_SUITE_P(
    Lines, PolylineTraces,
    ::testing::Values(PolylineCase{"ThreeSegments", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 3},
                      PolylineCase{"RepeatedPointStoresOneFewer",
                                   {{0, 0}, {100, 0}, {100, 0}, {0, 100}},
                                   2},
                      PolylineCase{"OnePoint", {{5, 5}}, 0},
                      PolylineCase{"AllEqual", {{5, 5}, {5, 5}, {5, 5}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditScaffolding, CommitWithUndoIsOneStepThatUndoes) {
    pad(0, 2, 1, slot(10), 0, 0);
    const auto before = job_signature();
    const std::vector<lPOINT> pts = {{0, 0}, {10, 0}, {10, 10}};
    ASSERT_EQ(store_polyline_traces(slot(11), false, &pts.back(), &pts.front(), true, false), 2);
    EXPECT_EQ(commit_with_undo(false), 2);
    EXPECT_EQ(g_undo.step_open, 0);
    // The pad and the two committed traces make 3. Both tables are summed because a trace stored
    // as selected need not end up in table 0.
    EXPECT_EQ(ELEMENT_TABLES[0].layers[2].count_elements() +
                  ELEMENT_TABLES[1].layers[2].count_elements(),
              3);
    expect_layer_counts_match_recount();
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
}

TEST_F(EditScaffolding, CompositesInTheSelectionAreNamedBlocksFirst) {
    SUBLAYER* s = layer(1, 2).get_sublayer(1);
    // Two by three steps make six copies, so the one pad put into the block counts as 6 below.
    SR_BLOCK* sr = sr_block(s, 2, 3, 100, 100);
    pad_in(sr, slot(10), 0, 0);
    TEXT_BLOCK* text = text_block(s);
    pad_in(text, slot(10), 5, 5);
    pad(1, 2, 1, slot(10), 50, 50);
    ELEMENT_COUNTS counts;
    // The answer has to be set before the call that shows the box. No makes the function return
    // false, Yes makes it return true.
    sink.next_answer = IDNO;
    EXPECT_FALSE(confirm_no_composites(nullptr, &counts));
    EXPECT_EQ(counts.n[KIND_PAD], 6 + 1 + 1) << "pads in the block count once per copy";
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_EQ(box_texts()[0],
              "Selection contains composites ( Step-and-Repeat blocks, text blocks ).\n"
              "They will be ignored?");
    sink.next_answer = IDYES;
    EXPECT_TRUE(confirm_no_composites("They stay as they are"));
    // The texts of the boxes accumulate over the test, so the newest is the last one. The caller's
    // sentence replaces the default one, and the question mark is added to either.
    EXPECT_EQ(box_texts().back(),
              "Selection contains composites ( Step-and-Repeat blocks, text blocks ).\n"
              "They stay as they are?");
}

TEST_F(EditScaffolding, PlainSelectionAsksNothing) {
    pad(1, 2, 1, slot(10), 50, 50);
    EXPECT_TRUE(confirm_no_composites(nullptr));
    EXPECT_TRUE(box_texts().empty());
}

TEST_F(EditScaffolding, XorLinesComeAndGoAndABoxDrawsItsOutline) {
    xor_draw_line(0, 0, 0, 0);
    EXPECT_TRUE(g_view_overlays.xor_lines.empty()) << "equal points draw nothing";
    xor_draw_line(0, 0, 10, 10);
    EXPECT_EQ(g_view_overlays.xor_lines.size(), 1u);
    // The ends are swapped here, so a line is matched whichever way it was drawn.
    xor_draw_line(10, 10, 0, 0);
    EXPECT_TRUE(g_view_overlays.xor_lines.empty()) << "drawing the line again takes it away";
    xor_draw_box(END_PTS(0, 0, 100, 50));
    EXPECT_EQ(g_view_overlays.xor_lines.size(), 4u);
    xor_draw_box(END_PTS(0, 0, 100, 50));
    EXPECT_TRUE(g_view_overlays.xor_lines.empty());
    // Top and bottom coincide in a box without height, and drawn as two XOR lines they would
    // cancel each other, so such a box must give one line only.
    xor_draw_box(END_PTS(0, 0, 100, 0));
    EXPECT_EQ(g_view_overlays.xor_lines.size(), 1u) << "a flat box is one line";
    g_view_overlays.clear_xor_lines();
    xor_draw_box(END_PTS(7, 7, 7, 7));
    EXPECT_TRUE(g_view_overlays.xor_lines.empty()) << "a point box draws nothing";
}

// The frame-only choice of the operations that offer it reaches the walks of the layer job that
// follows: with it on, only the pads inside the installed frame are deleted.
TEST_F(EditScaffolding, HiddenLayerJobsKeepToTheFrame) {
    // Takes in the pad at (0,0) and leaves out the one at (1000,1000).
    const END_PTS frame(-10, -10, 10, 10);
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "frame only" : "whole layer");
        clear_database(true, true);
        pad(0, 3, 1, slot(10), 0, 0);
        pad(0, 3, 1, slot(10), 1000, 1000);
        // The frame is installed in both passes, so any difference in what gets deleted comes from
        // the hidden flag alone.
        FRAME_SCOPE scope(&frame, 0);
        g_select_inside = 1;
        // Cleared first, so that a 1 afterwards can only come from the call that switches the flag
        // on.
        g_view_dirty = 0;
        set_layer_job_hidden(hidden);
        EXPECT_EQ(layer_job_hidden(), hidden);
        EXPECT_EQ(g_view_dirty, hidden ? 1 : 0) << "switching it on asks for a redraw";
        EXPECT_EQ(run_layer_job(
                      [](int layer) {
                          KIND_ACTIONS actions;
                          // Only pads get an action here; the walk calls it for each pad it
                          // reaches, and the returned code has that pad deleted.
                          actions.action[KIND_PAD] = [] { return ACT_DISCARD; };
                          process_layer_or_abort(actions, layer, 0);
                      },
                      false, 3),
                  0);
        EXPECT_EQ(ELEMENT_TABLES[0].layers[3].count_elements(), hidden ? 1 : 0);
        expect_layer_counts_match_recount();
    }
}

// An element found by its value is deleted inside the caller's undo step, which gives it back;
// a value that matches nothing, or one looked for in the other table, changes nothing.
TEST_F(EditScaffolding, UndoAndDeleteCurrentDeletesTheElementOfTheValueInOneStep) {
    pad(0, 2, 1, slot(10), 0, 0);
    trace(0, 2, 1, slot(11), END_PTS(0, 0, 500, 0));
    trace(1, 2, 1, slot(11), END_PTS(0, 100, 500, 100));
    const auto before = job_signature();

    ELEMENT_VALUE value;
    value.kind = KIND_TRACE;
    value.slot = slot(11);
    value.layer = 2;
    value.sublayer = 1;
    value.seg = END_PTS(0, 0, 500, 0);
    value.table = 1; // the trace lies in table 0
    // The caller opens and closes the step, since undo_and_delete_current records into a step that
    // is already open. Both failed attempts share this one.
    undo_step(true);
    EXPECT_FALSE(undo_and_delete_current(value));
    // One unit too long at the far end: the value has to match the stored trace exactly, a near
    // miss finds nothing.
    value.seg = END_PTS(0, 0, 501, 0);
    value.table = 0;
    EXPECT_FALSE(undo_and_delete_current(value));
    undo_step(false);
    EXPECT_EQ(job_signature(), before);

    value.seg = END_PTS(0, 0, 500, 0);
    undo_step(true);
    EXPECT_TRUE(undo_and_delete_current(value));
    undo_step(false);
    EXPECT_EQ(g_element_value.kind, KIND_TRACE) << "the value becomes the current element";
    EXPECT_EQ(ELEMENT_TABLES[0].layers[2].count_elements(), 1) << "the pad stays";
    EXPECT_EQ(ELEMENT_TABLES[1].layers[2].count_elements(), 1) << "the selected trace stays";
    expect_layer_counts_match_recount();
    ASSERT_TRUE(undo_last_step());
    // The signatures agree although the trace has come back selected, so this comparison does not
    // tell table 0 from table 1.
    EXPECT_EQ(job_signature(), before);

    // The selected one, by the table bit (Undo brings elements back selected, so the table
    // holds the first trace again as well).
    value.seg = END_PTS(0, 100, 500, 100);
    value.table = 1;
    // Read at this point and not assumed to be 1, because the undo above has added the first trace
    // to the selected ones.
    const int selected = ELEMENT_TABLES[1].layers[2].count_elements();
    undo_step(true);
    EXPECT_TRUE(undo_and_delete_current(value));
    undo_step(false);
    EXPECT_EQ(ELEMENT_TABLES[1].layers[2].count_elements(), selected - 1);
    expect_layer_counts_match_recount();
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
}

} // namespace
