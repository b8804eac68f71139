// Trace/pad overlap: on gerbv's orcad top copper with every track plotted twice, the duplicate
// transfer finds exactly the track count; each built operation and then Undo gives back the
// identical elements; chains of collinear touching traces become one trace (a bend, another D code
// or a gap stops the chain); the radio table maps both ways; a radio index outside 0 to 10 or a bad
// margin is refused with error 136 and runs nothing.
#include "analyses/overlap/trace_pad_overlap.h"

#include "database/LYDESC.h"
#include "database/selection_moves.h"
#include "editing/tool_layers.h"
#include "foundation/messages.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/trace_repair_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TracePadOverlapTest : public TraceRepairEnv {
protected:
    void SetUp() override {
        TraceRepairEnv::SetUp();
        g_overlap = OVERLAP_SETTINGS{};
        slot_ = define_test_dcode(10, k_shape_circle, 100, 0);
        other_ = define_test_dcode(11, k_shape_circle, 200, 0);
    }
    static int run(int code, int destination = 0) {
        g_overlap.code = uint8_t(code);
        return run_trace_pad_overlap(LAYER_CHOOSER_BASE::range_of(1, 1), destination);
    }
    static std::vector<END_PTS> traces(int layer) {
        std::vector<END_PTS> out;
        for (int t = 0; t < 2; ++t)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_TRACE)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            out.push_back(static_cast<TRACE_ITEM*>(i)->seg);
        return out;
    }
    int slot_ = 0, other_ = 0;
};

TEST_F(TracePadOverlapTest, RadioIndexesMapToCodesAndBack) {
    for (int radio = 0; radio < k_overlap_radio_count; ++radio) {
        uint8_t flags = OVERLAP_OUTSIDE | OVERLAP_FROM_INSIDE | OVERLAP_IN_FRAME;
        const int code = overlap_code_of_radio(radio, &flags);
        ASSERT_GE(code, 0) << radio;
        EXPECT_LE(code, 7);
        EXPECT_TRUE(flags & OVERLAP_IN_FRAME) << "other bits stay";
        EXPECT_EQ(overlap_radio_of_code(code, flags), radio) << radio;
    }
    for (int bad : {-1, 11, 1000}) {
        uint8_t flags = 0;
        EXPECT_EQ(overlap_code_of_radio(bad, &flags), -1) << bad;
    }
    EXPECT_EQ(overlap_radio_of_code(6, 0), 1);
    EXPECT_EQ(overlap_radio_of_code(9, 0), 1);
}

TEST_F(TracePadOverlapTest, EveryTrackPlottedTwiceGivesTheTrackCountAndUndoGivesItBack) {
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/orcad/rs232_cm.top", 1));
    // The layer's own duplicates first, so that only the copies remain to find.
    run(0, 5);
    clear_undo();
    std::vector<std::pair<int, END_PTS>> tracks;
    for (SUBLAYER* s = ELEMENT_TABLES[0].layers[1].head; s; s = s->next)
        for (REGION* r = s->first; r; r = r->next)
            if (r->kind == KIND_TRACE)
                for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                    tracks.push_back({r->slot, static_cast<TRACE_ITEM*>(i)->seg});
    ASSERT_GT(tracks.size(), 50u);
    for (const auto& [slot, seg] : tracks)
        trace(0, 1, slot, seg);
    const auto doubled = elements(false);
    EXPECT_EQ(run(0, 7), int(tracks.size()));
    EXPECT_EQ(g_status_text, std::to_string(tracks.size()) + " found");
    EXPECT_EQ(traces(7).size(), tracks.size());
    EXPECT_EQ(traces(1).size(), tracks.size());
    undo_all();
    EXPECT_EQ(elements(false), doubled);
    // With the destination Same the copies are selected on their layer (Undo gave its elements
    // back selected).
    deselect_all();
    EXPECT_EQ(run(0, 0), int(tracks.size()));
    EXPECT_EQ(count_kind(1, KIND_TRACE), int(tracks.size()));
    undo_all();
    EXPECT_EQ(elements(false), doubled);
    // The chain merge changes the real layer and Undo gives it back.
    run(7);
    undo_all();
    EXPECT_EQ(elements(false), doubled);
}

TEST_F(TracePadOverlapTest, ChainsOfCollinearTracesBecomeOneTrace) {
    // A straight run of four touching pieces, one drawn backwards: one trace.
    trace(0, 1, slot_, END_PTS(0, 0, 1000, 0));
    trace(0, 1, slot_, END_PTS(2000, 0, 1000, 0));
    trace(0, 1, slot_, END_PTS(2000, 0, 3000, 0));
    trace(0, 1, slot_, END_PTS(3000, 0, 4500, 0));
    // A diagonal run of two pieces: one trace.
    trace(0, 1, slot_, END_PTS(0, 5000, 300, 5400));
    trace(0, 1, slot_, END_PTS(300, 5400, 600, 5800));
    // Kept: a bend, a gap, another D code.
    trace(0, 1, slot_, END_PTS(0, 10000, 1000, 10000));
    trace(0, 1, slot_, END_PTS(1000, 10000, 1000, 11000));
    trace(0, 1, slot_, END_PTS(0, 12000, 1000, 12000));
    trace(0, 1, slot_, END_PTS(1001, 12000, 2000, 12000));
    trace(0, 1, slot_, END_PTS(0, 14000, 1000, 14000));
    trace(0, 1, other_, END_PTS(1000, 14000, 2000, 14000));
    const auto before = elements(false);
    EXPECT_GT(run(7), 0);
    std::vector<std::string> left;
    for (const END_PTS& e : traces(1))
        left.push_back(std::to_string(e.p1.x) + "," + std::to_string(e.p1.y) + "-" +
                       std::to_string(e.p2.x) + "," + std::to_string(e.p2.y));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"0,0-4500,0", "0,10000-1000,10000",
                                              "0,12000-1000,12000", "0,14000-1000,14000",
                                              "0,5000-600,5800", "1000,10000-1000,11000",
                                              "1000,14000-2000,14000", "1001,12000-2000,12000"}));
    EXPECT_TRUE(undo_available());
    undo_all();
    EXPECT_EQ(elements(false), before);
    // Nothing left to merge: nothing found, nothing recorded.
    clear_undo();
    trace(0, 2, slot_, END_PTS(0, 0, 1000, 0));
    EXPECT_EQ(run_trace_pad_overlap(LAYER_CHOOSER_BASE::range_of(2, 2), 0), 0);
    EXPECT_FALSE(undo_available());
}

TEST_F(TracePadOverlapTest, BadAutomationArgumentsRunNothing) {
    trace(0, 1, slot_, END_PTS(0, 0, 1000, 0));
    trace(0, 1, slot_, END_PTS(1000, 0, 2000, 0));
    trace(0, 1, slot_, END_PTS(1000, 0, 2000, 0));
    LAYER_DESCRIPTORS[1].state |= LAYER_PICKED;
    g_destination_layer = 0;
    const auto before = elements();
    for (long radio : {11L, 12L, -1L}) {
        report_error(0);
        EXPECT_EQ(TracePadOverlap(0, 0, radio, 0.0), -1) << radio;
        EXPECT_EQ(g_last_error_code, 136) << radio;
        EXPECT_EQ(elements(), before) << "no chain merge for " << radio;
    }
    report_error(0);
    EXPECT_EQ(TracePadOverlap(0, 0, 10, -5.0), -1);
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_EQ(elements(), before);
    EXPECT_EQ(TracePadOverlap(0, 0, 0, 0.0), 1);
    EXPECT_EQ(count_kind(1, KIND_TRACE), 1) << "the duplicate is selected";
    EXPECT_EQ(TracePadOverlap(0, 0, 10, 0.0), 2) << "one trace deleted, one lengthened";
    // Retracting from holes on a layer without pads finds nothing and changes nothing.
    const auto merged = elements();
    EXPECT_EQ(TracePadOverlap(0, 0, 4, 0.0), 0);
    EXPECT_EQ(g_last_error_code, 0);
    EXPECT_EQ(elements(), merged);
}

} // namespace
