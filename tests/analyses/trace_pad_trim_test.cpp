// The pad-window operations of Trace/Pad Overlap (codes 1 to 6) on small layers whose answer is
// known: each operation leaves exactly the expected traces (and transfers the expected ones),
// and Undo gives back the identical elements. On arduino-uno's top copper, cutting the traces
// back to inside the pads leaves the copper as it was (shapely's union area, within a square
// mil). The trimming engine's windows: round, box and
// oblong outlines grown and shrunk.
#include "analyses/overlap/trace_pad_overlap.h"
#include "analyses/silkscreen/silkscreen_clipping.h"

#include "database/selection_moves.h"
#include "fabrication/trace_trim_engine.h"
#include "foundation/messages.h"
#include "database/database_units.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/trace_repair_env.h"
#include "support/trimmed_copper_oracle.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The path starts at the source root, so the script is found whatever directory the tests run
// from. Only the real-copper test needs it.
const std::string k_oracle =
    std::string(QUILLON_SOURCE_DIR) + "/tests/analyses/trimmed_copper_oracle.py";

// Both ends are written in their stored order, so the expected strings also pin a trace's
// direction: the same line drawn backwards gives another text. A negative second point shows as a
// double dash, as in "-2000,0--550,0".
std::string text(const END_PTS& e) {
    return std::to_string(e.p1.x) + "," + std::to_string(e.p1.y) + "-" + std::to_string(e.p2.x) +
           "," + std::to_string(e.p2.y);
}

// The tests share one pattern: build pads and traces on a layer, clear the undo list, snapshot the
// elements, run the operation, compare the traces as text, then undo and compare with the
// snapshot. Table 0 holds the unselected elements and table 1 the selected ones, which is how a
// test tells a transferred trace from a selected one.
class TracePadTrimTest : public TraceRepairEnv {
protected:
    void SetUp() override {
        TraceRepairEnv::SetUp();
        // The settings are global, so they are reset here to keep one test's code, flags and
        // margin out of the next.
        g_overlap = OVERLAP_SETTINGS{};
        trace_slot_ = define_test_dcode(10, k_shape_circle, 100, 0);    // half width 50
        round_slot_ = define_test_dcode(20, k_shape_circle, 1000, 0);   // radius 500
        box_slot_ = define_test_dcode(21, k_shape_rectangle, 1000, 600); // 500 by 300
    }
    // The traces of a layer in one table, as text, sorted.
    static std::vector<std::string> traces(int table, int layer) {
        std::vector<std::string> out;
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (r->kind == KIND_TRACE)
                    for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                        out.push_back(text(static_cast<TRACE_ITEM*>(i)->seg));
        // Sorting makes the result independent of the order in which an operation leaves its
        // traces. The order is that of text, not of numbers: "10450,0" comes before "450,0".
        // Duplicates stay in the list, so a trace left twice would show.
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<std::string> all_traces(int layer) {
        std::vector<std::string> out = traces(0, layer);
        const auto selected = traces(1, layer);
        out.insert(out.end(), selected.begin(), selected.end());
        // Two sorted lists joined end to end are not sorted, hence the second sort.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Takes the radio index, not the code, since several radios share a code and differ in the
    // flags: 5 and 6 are both code 2, inside and outside the pad. All three settings are written
    // on each call, so a margin left out is 0 and not that of the call before. Destination 0 means
    // Same.
    int run(int radio, int layer, int destination = 0, int32_t margin = 0) {
        uint8_t flags = 0;
        g_overlap.code = uint8_t(overlap_code_of_radio(radio, &flags));
        g_overlap.flags = flags;
        g_overlap.margin = margin;
        return run_trace_pad_overlap(LAYER_CHOOSER_BASE::range_of(layer, layer), destination);
    }
    int trace_slot_ = 0, round_slot_ = 0, box_slot_ = 0;
};

// The expected traces may be listed in any order, because the test sorts them. The count is of
// traces found, not of pieces left: one trace cut in two counts as 1.
struct TRIM_CASE {
    const char* what;
    int radio;
    int32_t margin;
    std::vector<END_PTS> traces;
    std::vector<std::string> left; // the layer's traces afterwards
    int found;
};

// A round pad (radius 500) at the origin and a 1000 by 600 rectangle at (10000, 0); traces of
// width 100.
TEST_F(TracePadTrimTest, RetractAndExtendOperationsGiveTheKnownTraces) {
    // Worked numbers: a window is the pad's half size plus or minus the trace's half width. Inside
    // the round pad it is 500 - 50 = 450, outside 500 + 50 = 550, and a margin of 100 gives 650.
    // The box centred on 10000 is cut at 9550 and 10450, or at 9450 and 10550. For code 4, the
    // ends at 480 and at (100, 480), about 490 from the centre, lie between 450 and 550 and so
    // count as on the border; an end at 200 does not. For code 5, the corner's two lines meet at
    // (100, 0).
    const std::vector<TRIM_CASE> cases = {
        {"code 1: cut back from the holes (500 + 50)", 4, 0,
         {END_PTS(-2000, 0, 2000, 0), END_PTS(0, 3000, 2000, 3000)},
         {"-2000,0--550,0", "0,3000-2000,3000", "550,0-2000,0"}, 1},
        {"code 1 with a margin of 100", 4, 100, {END_PTS(-2000, 0, 2000, 0)},
         {"-2000,0--650,0", "650,0-2000,0"}, 1},
        {"code 2: inside the round pad and the box", 5, 0,
         {END_PTS(-2000, 0, 2000, 0), END_PTS(8000, 0, 12000, 0)},
         {"-2000,0--450,0", "10450,0-12000,0", "450,0-2000,0", "8000,0-9550,0"}, 2},
        {"code 2: outside the round pad and the box", 6, 0,
         {END_PTS(-2000, 0, 2000, 0), END_PTS(8000, 0, 12000, 0)},
         {"-2000,0--550,0", "10550,0-12000,0", "550,0-2000,0", "8000,0-9450,0"}, 2},
        {"code 2: a trace wholly inside a pad goes", 5, 0, {END_PTS(-100, 0, 100, 0)}, {}, 1},
        {"code 2: a trace ending on the window's edge stays as it is", 6, 0,
         {END_PTS(550, 0, 2000, 0)}, {"550,0-2000,0"}, 0},
        {"code 4: an end on the border on the line moves to the centre; one off the line is "
         "joined by a new trace; both ends inside: deleted",
         7, 0,
         {END_PTS(2000, 0, 480, 0), END_PTS(100, 2000, 100, 480), END_PTS(-100, 0, 100, 100)},
         {"0,0-100,480", "100,2000-100,480", "2000,0-0,0"}, 3},
        {"code 4 leaves an end inside a pad unless from inside", 7, 0,
         {END_PTS(200, 0, 3000, 0)}, {"200,0-3000,0"}, 0},
        {"code 4 from inside", 8, 0, {END_PTS(200, 0, 3000, 0)}, {"0,0-3000,0"}, 1},
        {"code 5: a corner, a facing pair; ends pointing the same way stay", 9, 100,
         {END_PTS(-1000, 0, 0, 0), END_PTS(100, 100, 100, 1000), END_PTS(0, 5000, 1000, 5000),
          END_PTS(1100, 5000, 2000, 5000), END_PTS(0, 8000, 1000, 8000),
          END_PTS(1050, 8100, 0, 8100)},
         {"-1000,0-100,0", "0,5000-1000,5000", "0,8000-1000,8000", "1000,5000-2000,5000",
          "100,0-100,1000", "1050,8100-0,8100"},
         3},
    };
    int layer = 1;
    for (const TRIM_CASE& c : cases) {
        // Each case gets a layer of its own, starting at 2, so the elements of earlier cases can't
        // touch its traces.
        ++layer;
        pad(0, layer, round_slot_, {0, 0});
        pad(0, layer, box_slot_, {10000, 0});
        for (const END_PTS& e : c.traces)
            trace(0, layer, trace_slot_, e);
        // From here the undo list holds only what the run records, so undo_all must lead back to
        // the snapshot taken next.
        clear_undo();
        const auto before = elements(false);
        EXPECT_EQ(run(c.radio, layer, 200, c.margin), c.found) << c.what;
        const std::vector<std::string> left = all_traces(layer);
        std::vector<std::string> want = c.left;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(left, want) << c.what;
        EXPECT_TRUE(all_traces(200).empty()) << c.what << ": no destination for these operations";
        undo_all();
        EXPECT_EQ(elements(false), before) << c.what;
    }
}

TEST_F(TracePadTrimTest, TransferOperationsMoveTheKnownTraces) {
    // Code 3: wholly inside the round pad less the half width (covered), or only inside it
    // grown by the half width (obstructed).
    pad(0, 2, round_slot_, {0, 0});
    // The farthest ends lie 200, 480 and 2000 from the pad's centre. Against the limits of 450
    // (covered) and 550 (obstructed), the first passes both, the second only the wider one and the
    // third neither.
    trace(0, 2, trace_slot_, END_PTS(-200, 0, 200, 0));
    trace(0, 2, trace_slot_, END_PTS(-200, 0, 480, 0));
    trace(0, 2, trace_slot_, END_PTS(-2000, 0, 2000, 0));
    const auto before = elements(false);
    EXPECT_EQ(run(2, 2, 9), 1);
    EXPECT_EQ(all_traces(9), std::vector<std::string>{"-200,0-200,0"});
    // Undo must also empty layer 9, as the next run transfers to it again and its whole content is
    // compared.
    undo_all();
    EXPECT_EQ(elements(false), before);
    EXPECT_EQ(run(3, 2, 9), 2);
    EXPECT_EQ(all_traces(9), (std::vector<std::string>{"-200,0-200,0", "-200,0-480,0"}));
    undo_all();
    EXPECT_EQ(elements(false), before);

    // Code 6: two pads joined by two traces stay; a trace with one free end and one touching
    // nothing go; with the destination Same they are selected.
    pad(0, 3, round_slot_, {0, 0});
    pad(0, 3, round_slot_, {6000, 0});
    trace(0, 3, trace_slot_, END_PTS(0, 0, 3000, 0));
    trace(0, 3, trace_slot_, END_PTS(3000, 0, 6000, 0));
    // This trace starts 400 from the second pad's centre, within its radius of 500, and its other
    // end is free. The two traces above each have one end on a pad and meet at (3000, 0), so
    // neither has a free end.
    trace(0, 3, trace_slot_, END_PTS(6000, 400, 6000, 3000));
    trace(0, 3, trace_slot_, END_PTS(10000, 10000, 11000, 10000));
    clear_undo();
    const auto joined = elements(false);
    EXPECT_EQ(run(1, 3, 9), 2);
    EXPECT_EQ(traces(0, 9),
              (std::vector<std::string>{"10000,10000-11000,10000", "6000,400-6000,3000"}));
    EXPECT_EQ(traces(0, 3), (std::vector<std::string>{"0,0-3000,0", "3000,0-6000,0"}));
    undo_all();
    EXPECT_EQ(elements(false), joined);
    // Undo can give elements back selected. Without this step they would be in table 1 already and
    // mix with those the next run selects.
    deselect_all();
    EXPECT_EQ(run(1, 3, 0), 2);
    EXPECT_EQ(traces(1, 3),
              (std::vector<std::string>{"10000,10000-11000,10000", "6000,400-6000,3000"}));
    undo_all();
    deselect_all();

    // Code 6 where no end touches anything transfers nothing and records nothing.
    trace(0, 4, trace_slot_, END_PTS(0, 0, 1000, 0));
    clear_undo();
    // The lone trace on layer 3 was transferred because other ends there did touch something. Here
    // no end does, so the result is 0 although both ends are free.
    EXPECT_EQ(run(1, 4, 9), 0);
    EXPECT_FALSE(undo_available());
    EXPECT_EQ(traces(0, 4).size(), 1u);
}

// Unlike in TRIM_CASE, the expected list is compared as it stands, so it must be written in text
// order, where a minus sign comes before the digits.
struct SILK_CASE {
    const char* what;
    int32_t clearance, shorter;
    uint8_t flags;
    std::vector<std::string> left; // the silkscreen traces afterwards
    int changed;
};

// Silkscreen traces of width 100 on layers 11 and on against the round pad (radius 500) on layer 3.
TEST_F(TracePadTrimTest, SilkscreenTracesAreClippedOffThePads) {
    // The cut lies at 500 + 50 + clearance, so at 550 or 650. In the last case each piece is 2000
    // - 550 = 1450 long, under the limit of 1500, so both vanish and the count is still 1. The
    // trace at y = 3000 is clear of the pad and stays in each case.
    const std::vector<SILK_CASE> cases = {
        {"clearance 0: two pieces ending at the pad's edge", 0, 0, k_silk_delete_original,
         {"-2000,0--550,0", "0,3000-2000,3000", "550,0-2000,0"}, 1},
        {"clearance 100", 100, 0, k_silk_delete_original,
         {"-2000,0--650,0", "0,3000-2000,3000", "650,0-2000,0"}, 1},
        {"originals kept", 0, 0, 0,
         {"-2000,0--550,0", "-2000,0-2000,0", "0,3000-2000,3000", "550,0-2000,0"}, 1},
        {"pieces shorter than the length vanish", 0, 1500, k_silk_delete_original,
         {"0,3000-2000,3000"}, 1},
    };
    pad(0, 3, round_slot_, {0, 0});
    int silk = 10;
    for (const SILK_CASE& c : cases) {
        ++silk;
        trace(0, silk, trace_slot_, END_PTS(-2000, 0, 2000, 0));
        trace(0, silk, trace_slot_, END_PTS(0, 3000, 2000, 3000));
        clear_undo();
        const auto before = elements(false);
        // Every case sets the clearance, the length and the flags, so none carries over from the
        // case before.
        g_silk_clip.clearance = c.clearance;
        g_silk_clip.delete_shorter_than = c.shorter;
        g_app_settings.set(settings_field::silk_clip_flags, c.flags);
        EXPECT_EQ(clip_silkscreen_traces(3, silk), c.changed) << c.what;
        EXPECT_EQ(std::string(g_status_text.GetString()),
                  std::to_string(c.changed) + " traces changed")
            << c.what;
        EXPECT_EQ(traces(0, silk), c.left) << c.what;
        undo_all();
        EXPECT_EQ(elements(false), before) << c.what;
    }
    // Refusals change nothing.
    EXPECT_EQ(clip_silkscreen_traces(11, 11), -1);
    // Layer 11 has no pads either, yet the error names the silkscreen layer: the traces are looked
    // for before the pads.
    EXPECT_EQ(clip_silkscreen_traces(11, 3), -1) << "no traces on layer 3";
    EXPECT_EQ(std::string(g_last_error_text.GetString()), "No traces found in SILKSCREEN layer (3)");
    // Layer 11 has its traces again after the undo in the loop, so this call gets past the trace
    // check and fails on the pads.
    EXPECT_EQ(clip_silkscreen_traces(5, 11), -1) << "no pads on layer 5";
    EXPECT_EQ(std::string(g_last_error_text.GetString()), "No pads found in PADMASTER layer (5)");
    EXPECT_FALSE(undo_available());
}

// The engine keeps the shape it classified last, and window() builds on it, so classify_shape must
// come first for each case.
TEST_F(TracePadTrimTest, EngineWindowsFollowTheOutline) {
    TRACE_TRIM_ENGINE engine;
    struct WINDOW_CASE {
        int slot_shape;
        int32_t x, y, grow;
        lPOINT in, out;
    };
    // A grown rectangle has rounded corners: (535, 335) is about 49.5 from the corner (500, 300)
    // and inside, while (550, 340) is about 64 away and outside, though within 550 by 350. A
    // shrunk one keeps sharp corners, so (450, 250) is inside. The obround's end has radius 300
    // around (700, 0): (1000, 0) lies on the edge and counts as inside, (1000, 100) is about 316
    // away.
    const std::vector<WINDOW_CASE> cases = {
        {k_shape_circle, 1000, 0, 50, {550, 0}, {551, 0}},
        {k_shape_circle, 1000, 0, -50, {0, 450}, {0, 451}},
        {k_shape_rectangle, 1000, 600, 50, {535, 335}, {550, 340}},
        {k_shape_rectangle, 1000, 600, -50, {450, 250}, {451, 0}},
        {k_shape_obround, 2000, 600, 0, {1000, 0}, {1000, 100}},
    };
    // Numbers from 40 up keep clear of the fixture's D codes 10, 20 and 21 and of 60 below.
    int number = 40;
    for (const WINDOW_CASE& c : cases) {
        const int slot = define_test_dcode(number++, c.slot_shape, c.x, c.y);
        ASSERT_TRUE(engine.classify_shape(c.slot_shape, slot));
        const TRIM_WINDOW w = engine.window(c.grow);
        EXPECT_TRUE(TRACE_TRIM_ENGINE::inside(w, {0, 0}, c.in)) << c.slot_shape << " " << c.grow;
        EXPECT_FALSE(TRACE_TRIM_ENGINE::inside(w, {0, 0}, c.out)) << c.slot_shape << " " << c.grow;
    }
    const int target = define_test_dcode(60, k_shape_target, 1000, 0);
    EXPECT_FALSE(engine.classify_shape(k_shape_target, target));
    // The target shape is refused by default and accepted only with the third argument set.
    EXPECT_TRUE(engine.classify_shape(k_shape_target, target, true));
    EXPECT_FALSE(engine.classify_round(0));
}

// Cutting to inside the pads should not change the copper's area: wherever the centre line is
// removed, the trace's full width still lay within the pad, so the pad covers what was taken away.
TEST_F(TracePadTrimTest, TrimmedRealCopperEqualsTheOriginalCopper) {
    // Without shapely there is no area to compare, so the test fails here rather than passing
    // unchecked.
    ASSERT_EQ(std::system("/usr/bin/python3 -c 'import shapely' 2>/dev/null"), 0)
        << "python3-shapely is not installed (scripts/install-deps.sh)";
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(
        import_gerber_test_copy(folder, "tracespace/boards/arduino-uno/arduino-uno.cmp", 1));
    const std::string before = folder.file("before.txt"), after = folder.file("after.txt");
    write_oracle_shapes(before, 1, true, true);
    clear_undo();
    const auto original = elements(false);
    const int cut = run(5, 1);
    // Equal areas prove something only if enough traces were really cut, so the count and the
    // changed elements are checked first.
    ASSERT_GT(cut, 20);
    EXPECT_NE(elements(false), original);
    write_oracle_shapes(after, 1, true, true);
    const double a = shapely_oracle(k_oracle, before), b = shapely_oracle(k_oracle, after);
    ASSERT_GT(a, 0);
    // The areas are in square database units. Dividing by the square of the units per mil makes
    // the tolerance of 1.0 one square mil for the whole board.
    const double square_mil = g_db_units_per_mil * g_db_units_per_mil;
    EXPECT_NEAR(a / square_mil, b / square_mil, 1.0) << cut << " traces cut";
    undo_all();
    EXPECT_EQ(elements(false), original);
}

} // namespace
