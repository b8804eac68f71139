// Merging collinear traces: a table of overlaps, shared ends, gaps of 2 and 3 units, deviation
// tolerances and traces that must never merge (other aperture, other layer), through the command
// with its message; and gerbv's ekf2 power layer merged with its area kept.

#include "database/DBP.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "polyops/collinear_traces.h"
#include "support/database_test_dcode.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/merged_layer_area.h"
#include "support/nc_import_env.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Places short trace lists in the element tables, runs the merge command on them and compares what
// is left, the returned count and the status text with the expected ones. Each table row goes
// through the same parameterized test: its traces are inserted, the command is run, and a walk
// with a callback gathers the remaining segments into an ordered set. The walks report items
// through the global g_walk_cursor, so the callbacks read the current item there and get their own
// results through a context pointer. A second fixture runs the command on an imported Gerber
// layer, where fewer traces must cover nearly the same area.
struct TRACE {
    END_PTS seg;
    int layer = 1;
    int dcode = 10;
};

struct MERGE_CASE {
    const char* name;
    std::vector<TRACE> traces;
    // Counts every trace that went into a merge, even one that already covers the whole result:
    // ShortInsideLong expects 2, not 1. Zero also selects the other status message.
    int deleted;
    // Holds neither layer nor aperture, and equal segments collapse into one entry, so the traces
    // left by a case need different ends.
    std::set<std::pair<lPOINT, lPOINT>> result; // every trace left, ends ordered
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MERGE_CASE; failures then print the case name instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const MERGE_CASE& c) {
    return os << c.name;
}

TRACE draw(int x1, int y1, int x2, int y2, int layer = 1, int dcode = 10) {
    return TRACE{END_PTS(x1, y1, x2, y2), layer, dcode};
}

// Puts the smaller end first so that drawing direction doesn't matter in comparisons: (2000,0) to
// (1000,0) becomes the pair (1000,0), (2000,0). Expected and collected traces both pass through
// here.
std::pair<lPOINT, lPOINT> ends(int x1, int y1, int x2, int y2) {
    lPOINT a(x1, y1), b(x2, y2);
    if (b < a)
        std::swap(a, b);
    return {a, b};
}

// Returns true for items of other kinds too, so that the walk goes on past them.
bool collect_trace(void* context) {
    if (g_walk_cursor.kind() == KIND_TRACE) {
        const END_PTS s = g_walk_cursor.segment();
        static_cast<std::set<std::pair<lPOINT, lPOINT>>*>(context)->insert(
            ends(s.p1.x, s.p1.y, s.p2.x, s.p2.y));
    }
    return true;
}

// Looks in both tables, so a merged trace is found whichever one it ends up in. Only layers 1 and
// 2 are walked; a case using a higher layer would need a wider loop.
std::set<std::pair<lPOINT, lPOINT>> traces_left() {
    std::set<std::pair<lPOINT, lPOINT>> out;
    for (int table = 0; table < 2; ++table)
        for (int l = 1; l <= 2; ++l)
            layer_walk_items(ELEMENT_TABLES[table].layers[l], collect_trace, &out);
    return out;
}

class MergeCollinear : public NcImportEnv, public ::testing::WithParamInterface<MERGE_CASE> {
protected:
    // The D-codes must exist before the test body runs, because it turns each trace's dcode into a
    // slot.
    void SetUp() override {
        NcImportEnv::SetUp();
        define_test_dcode(10, k_shape_circle, 100, 0);
        define_test_dcode(11, k_shape_circle, 200, 0);
        define_test_dcode(12, k_shape_circle, 100, 0); // the same aperture as D10
    }
};

TEST_P(MergeCollinear, ReplacesTracesThatExtendEachOther) {
    const MERGE_CASE& c = GetParam();
    for (const TRACE& tr : c.traces) {
        // add_trace_item gets only the segment; layer and aperture come from the region opened
        // here, so every trace gets its own region first.
        EL_PLACE{1, tr.layer, 1}.add_region(KIND_TRACE, dcode_slot_of(tr.dcode));
        ASSERT_TRUE(add_trace_item(tr.seg));
        ELEMENT_TABLES[1].raise_highest(tr.layer);
    }
    // Many cases expect the same text, so a message left from an earlier run must not be able to
    // satisfy the check below.
    g_status_text = "";
    EXPECT_EQ(merge_collinear_traces_command(), c.deleted);
    EXPECT_EQ(traces_left(), c.result);
    const std::string status = g_status_text.GetString();
    if (c.deleted == 0) {
        EXPECT_EQ(status, "There were no collinear, extending traces in the selection");
    } else {
        // The fixed 1 holds because each merging case joins all its traces into a single one; a
        // case with two separate merges would need another text.
        EXPECT_EQ(status, std::to_string(c.deleted) + " traces replaced with 1");
    }
}

// In the tolerance cases the long trace lies at height 0 and the short one beside it. From (10,1)
// to (14,1) it is absorbed and the result stays at height 0; at height 2 it remains. Of the
// six-unit traces, (10,1) to (16,2) remains because one end is 2 units off.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeCollinear,
    ::testing::Values(
        MERGE_CASE{
            "SharedEnd", {draw(0, 0, 1000, 0), draw(2000, 0, 1000, 0)}, 2, {ends(0, 0, 2000, 0)}},
        MERGE_CASE{"ShortInsideLong",
                   {draw(0, 0, 2000, 0), draw(500, 0, 1000, 0)},
                   2,
                   {ends(0, 0, 2000, 0)}},
        MERGE_CASE{
            "ThreeOverlapping",
            {draw(0, 0, 1000, 1000), draw(500, 500, 1500, 1500), draw(1200, 1200, 3000, 3000)},
            3,
            {ends(0, 0, 3000, 3000)}},
        MERGE_CASE{
            "GapOfTwoIsBridged", {draw(0, 0, 10, 0), draw(12, 0, 22, 0)}, 2, {ends(0, 0, 22, 0)}},
        MERGE_CASE{"GapOfThreeStays",
                   {draw(0, 0, 10, 0), draw(13, 0, 23, 0)},
                   0,
                   {ends(0, 0, 10, 0), ends(13, 0, 23, 0)}},
        MERGE_CASE{"FourUnitsTolerateOne",
                   {draw(0, 0, 100, 0), draw(10, 1, 14, 1)},
                   2,
                   {ends(0, 0, 100, 0)}},
        MERGE_CASE{"FourUnitsDoNotTolerateTwo",
                   {draw(0, 0, 100, 0), draw(10, 2, 14, 2)},
                   0,
                   {ends(0, 0, 100, 0), ends(10, 2, 14, 2)}},
        MERGE_CASE{"SixUnitsTolerateOne",
                   {draw(0, 0, 100, 0), draw(10, 1, 16, 1)},
                   2,
                   {ends(0, 0, 100, 0)}},
        MERGE_CASE{"SixUnitsDoNotTolerateTwo",
                   {draw(0, 0, 100, 0), draw(10, 1, 16, 2)},
                   0,
                   {ends(0, 0, 100, 0), ends(10, 1, 16, 2)}},
        MERGE_CASE{"OtherApertureNeverMerges",
                   {draw(0, 0, 1000, 0), draw(1000, 0, 2000, 0, 1, 11)},
                   0,
                   {ends(0, 0, 1000, 0), ends(1000, 0, 2000, 0)}},
        MERGE_CASE{"EqualApertureOfAnotherDCodeMerges",
                   {draw(0, 0, 1000, 0), draw(1000, 0, 2000, 0, 1, 12)},
                   2,
                   {ends(0, 0, 2000, 0)}},
        MERGE_CASE{"OtherLayerNeverMerges",
                   {draw(0, 0, 1000, 0), draw(1000, 0, 2000, 0, 2)},
                   0,
                   {ends(0, 0, 1000, 0), ends(1000, 0, 2000, 0)}},
        MERGE_CASE{"CrossingTracesStay",
                   {draw(0, 0, 1000, 0), draw(500, -500, 500, 500)},
                   0,
                   {ends(0, 0, 1000, 0), ends(500, -500, 500, 500)}}),
    [](const ::testing::TestParamInfo<MERGE_CASE>& info) { return std::string(info.param.name); });

int trace_count(int table, int layer) {
    int n = 0;
    struct COUNT {
        int* n;
    } c{&n};
    // A lambda without captures converts to the plain function pointer the walk takes, so the
    // counter travels through the context pointer.
    layer_walk_items(
        ELEMENT_TABLES[table].layers[layer],
        [](void* context) {
            if (g_walk_cursor.kind() == KIND_TRACE)
                ++*static_cast<COUNT*>(context)->n;
            return true;
        },
        &c);
    return n;
}

class MergeRealLayer : public NcImportEnv {};

TEST_F(MergeRealLayer, Ekf2PowerLayerLosesTracesAndKeepsItsArea) {
    TestFolder folder;
    // A fatal failure inside the helper returns only from the helper; this wrapper ends the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/ekf2/pow.grb", 1));
    const int before = trace_count(0, 1);
    const double area_before = merged_layer_area(1);
    select_all(true);
    const int deleted = merge_collinear_traces_command();
    // Comes before the second count, which reads table 0 just as the first one did.
    deselect_all();
    EXPECT_GT(deleted, 0);
    const int after = trace_count(0, 1);
    EXPECT_LT(after, before);
    // The allowance is relative, one part in 10,000: an area of 1,000,000 may change by 100.
    EXPECT_NEAR(merged_layer_area(1), area_before, 1e-4 * area_before);
}

} // namespace
