// Unique Shapes and the selection's transcode: which D codes merge (tolerance, shape classes,
// layers), what the report records, that the merged D codes go and Undo gives back elements and
// D codes as one step; on a real board (ekf2's l1.grb, which defines equal apertures under
// several numbers) that the merge keeps every element's shape and place.
#include "layers_dcodes/dcode_transcoding.h"

#include "database/DCODE_TABLE.h"
#include "database/LYDESC.h"
#include "database/TOOL_TABLE.h"
#include "database/db_services.h"
#include "database/transcode_lines.h"
#include "foundation/messages.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "layers_dcodes/TRANSCODE_REPORT.h"
#include "support/database_undo_env.h"
#include "support/foundation_test_folder.h"

#include "view/VIEW_OVERLAYS.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Runs each D-code transcode against a small job whose elements, D-code table and undo history
// come from the base environment. Tests take text snapshots of elements and table, call one
// transcode function, then compare return value, status text, report lines and counters, and often
// undo to get the snapshots back. Subclasses add a tolerance, an imported board or a target range
// to the same scheme.
class DcodeTranscoding : public UndoTestEnv {
protected:
    // The report is a global, and merge_similar_dcodes() called directly records into whatever run
    // is open. The run is therefore opened here, after the base set-up, so that tests can compare
    // report_lines() as a whole list.
    void SetUp() override {
        UndoTestEnv::SetUp();
        g_transcode_report.begin("test");
    }
    static std::vector<std::string> report_lines() {
        std::vector<std::string> out;
        for (const CString& line : g_transcode_report.lines())
            out.push_back(line.GetString());
        return out;
    }
    // Every element with the description of its aperture instead of its D-code number, so that
    // a merge that keeps every shape keeps this.
    static std::vector<std::string> shapes_signature() {
        // The D-code number is left out on purpose: a pad on D21 that moves to D20 with an equal
        // aperture gives the same text before and after. job_signature() is the counterpart that
        // changes with the number.
        std::vector<std::string> out;
        // Table 0 holds the unselected elements and table 1 the selected ones, so both are walked;
        // layers count from 1.
        for (int t = 0; t < 2; ++t)
            for (int l = 1; l <= 255; ++l)
                for (SUBLAYER* s = ELEMENT_TABLES[t].layers[l].head; s; s = s->next)
                    for (REGION* r = s->first; r; r = r->next)
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next)
                            out.push_back(
                                "L" + std::to_string(l) + " " + item_signature(r->kind, i) + " " +
                                (r->slot < k_no_dcode_slot
                                     ? g_dcode_table.entries[r->slot].aperture.describe().str()
                                     : std::string("-")));
        // Elements are grouped in regions by D code, so a merge can change the order of the walk
        // without changing an element. Sorting takes that order out of the comparison.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Maps each defined number to its aperture text. A deleted D code is absent from the map and a
    // changed aperture has other text, so one comparison catches both.
    static std::map<int, std::string> table_image() {
        std::map<int, std::string> out;
        for_each_dcode([&](DIX_DESC& e) { out[e.number] = e.aperture.describe().str(); });
        return out;
    }
};

TEST_F(DcodeTranscoding, EqualRoundDcodesMergeIntoTheLowestAndAreDeleted) {
    for (int n : {20, 21, 22})
        ASSERT_TRUE(define_dcode(circle(500), n));
    // The third pad is selected and on layer 2, so the merge has to reach across both element
    // tables and across layers.
    pad(0, 1, 1, slot(20), 0, 0);
    pad(0, 1, 1, slot(21), 100, 0);
    pad(1, 2, 1, slot(22), 200, 0);
    const auto before_elements = job_signature();
    const auto before_table = table_image();
    const auto before_counters = counters();

    EXPECT_EQ(merge_similar_dcodes(0, 3), 2);
    EXPECT_EQ(find_dcode(21), nullptr);
    EXPECT_EQ(find_dcode(22), nullptr);
    // D20's own flash plus the one from D21 and the one from D22.
    EXPECT_EQ(find_dcode(20)->flashes, 3u);
    EXPECT_EQ(report_lines(), (std::vector<std::string>{"D21   --> D20\n", "D22   --> D20\n"}));
    expect_layer_counts_match_recount();

    // One undo must bring back the two deleted D codes and the moved pads together; a second step
    // would leave one of the comparisons below unequal.
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(table_image(), before_table);
    EXPECT_EQ(job_signature(), before_elements);
    EXPECT_EQ(counters(), before_counters);
    EXPECT_EQ(find_dcode(21)->flashes, 1u);
}

// One row of the tolerance table. The name becomes part of the test's name, so googletest needs it
// unique and made of letters, digits or underscores.
struct ToleranceCase {
    const char* name;
    int32_t first, second; // diameters of D20 and D21
    int32_t tolerance;
    bool merged;
};

class MergeTolerance : public DcodeTranscoding,
                       public ::testing::WithParamInterface<ToleranceCase> {};

TEST_P(MergeTolerance, MergesOnlyWithinTheTolerance) {
    const ToleranceCase& c = GetParam();
    ASSERT_TRUE(define_dcode(circle(c.first), 20));
    ASSERT_TRUE(define_dcode(circle(c.second), 21));
    pad(0, 1, 1, slot(20), 0, 0);
    pad(0, 1, 1, slot(21), 100, 0);
    // The return value counts D codes merged away, not elements moved, hence 1 or 0 for this pair.
    // For 500 and 504 at tolerance 5 the difference is 4 and D21 goes; for 500 and 510 it is 10
    // and D21 stays.
    EXPECT_EQ(merge_similar_dcodes(c.tolerance, k_unique_other_shapes), c.merged ? 1 : 0);
    EXPECT_EQ(find_dcode(21) == nullptr, c.merged);
}

// The last row has the smaller circle on the higher number: D21 still goes into D20, so the number
// picks the survivor, not the size.
const ToleranceCase k_tolerance_cases[] = {
    {"ExactlyEqualAtZero", 500, 500, 0, true},
    {"OneUnitApartAtZero", 500, 501, 0, false},
    {"WithinTheTolerance", 500, 504, 5, true},
    {"OutsideTheTolerance", 500, 510, 5, false},
    {"SmallerSecondWithinTheTolerance", 500, 496, 5, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, MergeTolerance, ::testing::ValuesIn(k_tolerance_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DcodeTranscoding, NoIdenticalShapesChangesNothingAndRecordsNoUndoStep) {
    // D10 to D13 are circles of four diameters.
    pad(0, 1, 1, slot(10), 0, 0);
    const auto before = job_signature();
    // Steps left by the set-up are dropped first, so that a step found after the call could only
    // come from the merge.
    clear_undo();
    EXPECT_EQ(merge_similar_dcodes(0, 3), 0);
    EXPECT_STREQ(g_status_text.GetString(), "No identical shapes found");
    EXPECT_FALSE(undo_available());
    EXPECT_EQ(job_signature(), before);
    EXPECT_TRUE(report_lines().empty());
}

// This and the previous case both return 0; the status text is what tells too few candidates from
// candidates that all differ.
TEST_F(DcodeTranscoding, TooFewCandidatesSayNoDcodesMatch) {
    // Only drill tools are candidates, and there are none.
    EXPECT_EQ(merge_similar_dcodes(0, k_unique_drill_tools), 0);
    EXPECT_STREQ(g_status_text.GetString(), "No D Codes match the criteria");
}

TEST_F(DcodeTranscoding, ShapeClassesAreChosenByTheFlags) {
    ASSERT_TRUE(define_dcode(circle(500), 20));
    ASSERT_TRUE(define_dcode(circle(500), 21));
    // D20 has no elements at all, yet it serves as the target below: a D code need not be in use
    // to receive a merge.
    pad(0, 1, 1, slot(21), 0, 0);
    // The refused class must leave D21 in place, because the second call merges the very same pair
    // under the other flag.
    EXPECT_EQ(merge_similar_dcodes(0, k_unique_drill_tools), 0);
    EXPECT_NE(find_dcode(21), nullptr);
    EXPECT_EQ(merge_similar_dcodes(0, k_unique_other_shapes), 1);
    EXPECT_EQ(find_dcode(21), nullptr);
}

TEST_F(DcodeTranscoding, InactiveLayersKeepTheirDcodesWhenOnlyActiveLayersAreChosen) {
    ASSERT_TRUE(define_dcode(circle(500), 20));
    ASSERT_TRUE(define_dcode(circle(500), 21));
    pad(0, 1, 1, slot(21), 0, 0);
    pad(0, 2, 1, slot(21), 100, 0);
    set_layer_flags(2, false, LAYER_VISIBLE);
    // The count is 1 although D21 survives: it stands for a D code whose elements were moved,
    // whether or not it could be deleted afterwards.
    EXPECT_EQ(merge_similar_dcodes(0, k_unique_other_shapes | k_unique_active_layers), 1);
    // Layer 2's pad keeps D21, which therefore stays.
    ASSERT_NE(find_dcode(21), nullptr);
    EXPECT_EQ(find_dcode(21)->flashes, 1u);
    EXPECT_EQ(find_dcode(20)->flashes, 1u);
}

// Unlike merge_similar_dcodes(), the consolidation opens and closes a report run of its own, which
// is why the status text carries the count and the run's counter is back at 0.
TEST_F(DcodeTranscoding, ConsolidationEndsTheReportRunWithItsCount) {
    for (int n : {20, 21, 22})
        ASSERT_TRUE(define_dcode(circle(500), n));
    pad(0, 1, 1, slot(21), 0, 0);
    pad(0, 1, 1, slot(22), 0, 0);
    EXPECT_EQ(consolidate_similar_dcodes(0, 3), 2);
    EXPECT_STREQ(g_status_text.GetString(), "2 D Codes transcoded");
    EXPECT_EQ(g_transcode_report.dcodes_in_run(), 0);
    // A lower bound, since the global report's total spans runs and may already hold counts from
    // earlier tests in the same process.
    EXPECT_GE(g_transcode_report.dcodes_in_all_runs(), 2);
}

TEST_F(DcodeTranscoding, TheRunGoesToTheReportFile) {
    TestFolder folder;
    g_report_file = folder.file("report.txt").c_str();
    ASSERT_TRUE(define_dcode(circle(500), 20));
    ASSERT_TRUE(define_dcode(circle(500), 21));
    pad(0, 1, 1, slot(21), 0, 0);
    EXPECT_EQ(consolidate_similar_dcodes(0, 3), 1);
    // The file name is a global setting; it is emptied before the checks so that later tests do
    // not write to this folder.
    g_report_file.Empty();
    const std::string text = folder.read("report.txt");
    EXPECT_NE(text.find("Transcoding 'Unique Shapes'"), std::string::npos) << text;
    // In the file a line ends with a carriage return and line feed, while report_lines() shows the
    // same line with a plain line feed.
    EXPECT_NE(text.find("D21   --> D20\r\n"), std::string::npos) << text;
    // rfind with position 0 tests for a prefix; the rest of the message is left open because it
    // depends on the temporary folder.
    EXPECT_EQ(
        std::string(g_status_text.GetString()).rfind("One D Code transcoded. Report added to", 0),
        0u)
        << g_status_text.GetString();
}

TEST_F(DcodeTranscoding, AutomationRefusesANegativeTolerance) {
    EXPECT_EQ(automation_transcode_similar_dcodes(-1.0), -1);
    EXPECT_EQ(g_last_error_code, 136);
}

TEST_F(DcodeTranscoding, ReportLinesAndMessages) {
    EXPECT_EQ(transcode_line(false, 10, 201).str(), "D10   --> D201\n");
    EXPECT_EQ(transcode_line(true, 3, 12).str(), "T3   --> T12\n");
    // A local report starts with totals of zero, which lets the totals below be compared exactly.
    TRANSCODE_REPORT report;
    report.begin("F5 Modify");
    report.record(TRANSCODE_REPORT::k_dcode, 10, 10); // no renumbering: nothing
    CString text;
    EXPECT_EQ(report.end(true, &text), 0);
    EXPECT_STREQ(text.GetString(), "Nothing transcoded");
    report.begin("F5 Modify");
    report.record(TRANSCODE_REPORT::k_dcode, 10, 201);
    report.record(TRANSCODE_REPORT::k_dcode, 11, 202);
    report.record(TRANSCODE_REPORT::k_tool, 3, 4);
    // Two D codes and one tool make 3. The message names the kinds separately and spells a count
    // of one as a word.
    EXPECT_EQ(report.end(true, &text), 3);
    EXPECT_STREQ(text.GetString(), "2 D Codes, one Tool transcoded");
    // The totals add up over runs: the first run gave 0 because 10 to 10 is no renumbering, the
    // second gave 2.
    EXPECT_EQ(report.dcodes_in_all_runs(), 2);
    EXPECT_EQ(report.tools_in_all_runs(), 1);
    // Without a title nothing is written and no message is made.
    report.begin(nullptr);
    report.record(TRANSCODE_REPORT::k_dcode, 12, 13);
    // A marker text: if end() touched the message of an untitled run, the marker would be gone.
    // The count is still returned.
    text = "kept";
    EXPECT_EQ(report.end(true, &text), 1);
    EXPECT_STREQ(text.GetString(), "kept");
}

TEST_F(DcodeTranscoding, SelectionMovesOntoTheTargetWhichTakesTheSourceAperture) {
    // D40 exists without a shape; the selected pads of D11 move onto it and it takes D11's.
    ASSERT_NE(get_or_create_dcode_rec(40), nullptr);
    ASSERT_EQ(find_dcode(40)->aperture.shape, k_shape_undefined);
    pad(1, 1, 1, slot(11), 0, 0);
    pad(1, 1, 1, slot(11), 50, 0);
    pad(0, 1, 1, slot(11), 90, 0); // unselected: stays on D11
    const auto before = job_signature();
    EXPECT_EQ(transcode_selection_to_dcode(slot(40)), 2);
    EXPECT_STREQ(g_status_text.GetString(), "2 elements transcoded to D40");
    EXPECT_EQ(find_dcode(40)->aperture.shape, k_shape_circle);
    // 1100 is the diameter of D11, so the shape was copied from the source and not made up for
    // D40.
    EXPECT_EQ(find_dcode(40)->aperture.x, 1100);
    EXPECT_EQ(find_dcode(40)->flashes, 2u);
    EXPECT_EQ(find_dcode(11)->flashes, 1u);
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
    // Undo must take back the aperture as well as the pads, or D40 would keep a circle it never
    // had before.
    EXPECT_EQ(find_dcode(40)->aperture.shape, k_shape_undefined);
}

// With pads from D11 and D12 there is no single source aperture to hand over, so the elements move
// but the target stays without a shape.
TEST_F(DcodeTranscoding, SelectionFromSeveralDcodesLeavesAnUndefinedTargetAlone) {
    ASSERT_NE(get_or_create_dcode_rec(40), nullptr);
    pad(1, 1, 1, slot(11), 0, 0);
    pad(1, 1, 1, slot(12), 50, 0);
    EXPECT_EQ(transcode_selection_to_dcode(slot(40)), 2);
    EXPECT_EQ(find_dcode(40)->aperture.shape, k_shape_undefined);
}

// The refusal returns -1, distinct from 0 for nothing moved, and leaves the selected pad on D11.
TEST_F(DcodeTranscoding, NoTargetIsRefused) {
    pad(1, 1, 1, slot(11), 0, 0);
    EXPECT_EQ(transcode_selection_to_dcode(k_no_dcode_slot), -1);
    EXPECT_EQ(find_dcode(11)->flashes, 1u);
}

// TranscodeSelected checks its D code first; a good one is made when missing and takes the
// selection.
TEST_F(DcodeTranscoding, AutomationTranscodeSelectedChecksTheDcodeThenMakesIt) {
    pad(1, 1, 1, slot(11), 0, 0);
    // Kept to prove that a refused number does not leave a new record in the table: the check has
    // to come before the D code is made.
    const int dcodes = g_dcode_table.count;
    for (long bad : {3L, 100000L, -10L}) {
        EXPECT_EQ(automation_transcode_selected(bad), -1) << bad;
        EXPECT_EQ(g_last_error_code, 136) << bad;
    }
    EXPECT_EQ(g_dcode_table.count, dcodes);
    EXPECT_EQ(find_dcode(11)->flashes, 1u);
    EXPECT_EQ(automation_transcode_selected(500), 1);
    ASSERT_NE(find_dcode(500), nullptr);
    EXPECT_EQ(find_dcode(500)->flashes, 1u);
    // The new D500 starts without a shape and takes the 1100 circle of D11, the one source of the
    // selection, and it also becomes the active D code.
    EXPECT_EQ(find_dcode(500)->aperture.x, 1100);
    EXPECT_EQ(g_active_dcode.number, 500);
}

// ekf2's inner layer defines several apertures under more than one number.
class UniqueShapesOnBoard : public DcodeTranscoding {
protected:
    void SetUp() override {
        DcodeTranscoding::SetUp();
        // The D codes of the base environment go first, so that the table holds what the board
        // file defines and its count can be compared. The import follows, and clear_undo() comes
        // last so that the merge is the one step to undo.
        clear_dcode_table();
        init_gerber_options(g_import_options, true);
        g_import_kind = 0;
        const std::string path = std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/ekf2/l1.grb";
        ASSERT_TRUE(import_gerber_file(path.c_str(), 1)) << path;
        clear_undo();
    }
};

TEST_F(UniqueShapesOnBoard, CutsTheDcodesKeepsEveryShapeAndIsUndoneWhole) {
    const int dcodes_before = g_dcode_table.count;
    const auto shapes_before = shapes_signature();
    const auto elements_before = job_signature();
    const auto table_before = table_image();
    const int merged = consolidate_similar_dcodes(0, 3);
    EXPECT_GT(merged, 0);
    EXPECT_LT(g_dcode_table.count, dcodes_before);
    // Numbers may change but not shapes or places, so this comparison leaves the numbers out;
    // after the undo job_signature() checks them too.
    EXPECT_EQ(shapes_signature(), shapes_before);
    expect_layer_counts_match_recount();
    // Each renumbering is named once.
    const auto lines = report_lines();
    // A set drops repeated lines, so equal sizes mean that no line occurs twice.
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(table_image(), table_before);
    EXPECT_EQ(job_signature(), elements_before);
    EXPECT_EQ(g_dcode_table.count, dcodes_before);
}

} // namespace

namespace {

// The setup table's Transcode into a range.
class TranscodeToRange : public DcodeTranscoding {
protected:
    // Sets up a range from 200 with a used number first and a defined but unused one next: D200
    // must be passed over and D201 can be taken. D10 has one unselected and one selected pad on
    // layer 1, D11 one trace on layer 2.
    void SetUp() override {
        DcodeTranscoding::SetUp();
        pad(0, 1, 1, slot(10), 0, 0);
        pad(1, 1, 1, slot(10), 100, 0);
        trace(0, 2, 1, slot(11), END_PTS{{0, 0}, {500, 0}});
        ASSERT_TRUE(define_dcode(circle(2000), 200));
        pad(0, 1, 1, slot(200), 900, 900);
        ASSERT_TRUE(define_dcode(circle(3000), 201)); // unused: free for the transcode
    }
    static TRANSCODE_TO_RANGE_PARAMS params(int first, int last, int32_t swell = 0) {
        TRANSCODE_TO_RANGE_PARAMS p;
        p.range = DC_RANGE(first, last);
        p.swell = swell;
        return p;
    }
    static DCODES_LIST list_of(std::vector<int> numbers) {
        DCODES_LIST list;
        list.from_numbers(numbers);
        return list;
    }
};

TEST_F(TranscodeToRange, UsedNumbersAreSkippedAndUnusedOnesTaken) {
    const auto elements_before = job_signature();
    const auto table_before = table_image();
    CString text;
    // D12 has no elements and uses up no number, so two are transcoded: D10 takes 201, D11 takes
    // 202, which is created.
    EXPECT_EQ(transcode_dcodes_to_range(list_of({10, 11, 12}), params(200, 250), &text), 2);
    EXPECT_EQ(report_lines(), (std::vector<std::string>{"D10   --> D201\n", "D11   --> D202\n"}));
    // The source loses its elements but stays in the table, in contrast to a merge, which deletes
    // the emptied D code.
    EXPECT_FALSE(find_dcode(10)->is_used());
    EXPECT_EQ(find_dcode(201)->flashes, 2u);
    // D201 was defined as a 3000 circle; being unused, it is overwritten with D10's 1000. The undo
    // below has to restore the 3000.
    EXPECT_EQ(find_dcode(201)->aperture.x, 1000);
    EXPECT_EQ(find_dcode(202)->traces, 1u);
    EXPECT_EQ(find_dcode(202)->aperture.x, 1100);
    EXPECT_EQ(find_dcode(200)->flashes, 1u);
    EXPECT_NE(std::string(text.GetString()).find("2 D Codes transcoded"), std::string::npos)
        << text.GetString();
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), elements_before);
    EXPECT_EQ(table_image(), table_before);
}

TEST_F(TranscodeToRange, ASwellAmountSwellsTheNewAperture) {
    EXPECT_EQ(transcode_dcodes_to_range(list_of({10}), params(300, 310, 40), nullptr), 1);
    // 1000 plus the swell of 40. The source D10 keeps its 1000, since the swell goes to the new
    // aperture.
    EXPECT_EQ(find_dcode(300)->aperture.x, 1040);
    EXPECT_EQ(find_dcode(10)->aperture.x, 1000);
}

TEST_F(TranscodeToRange, ARangeWithTooFewFreeNumbersChangesNothing) {
    const auto elements_before = job_signature();
    const auto table_before = table_image();
    // Two numbers are needed, but in 200 to 201 just 201 is free. The call fails as a whole
    // instead of moving D10 alone, so neither elements nor table may change.
    EXPECT_EQ(transcode_dcodes_to_range(list_of({10, 11}), params(200, 201), nullptr), -1);
    EXPECT_EQ(g_last_error_code, 41);
    EXPECT_EQ(job_signature(), elements_before);
    EXPECT_EQ(table_image(), table_before);
    EXPECT_FALSE(undo_available());
}

TEST_F(TranscodeToRange, NothingUsedIsNothingToTranscode) {
    EXPECT_EQ(transcode_dcodes_to_range(list_of({12, 13}), params(200, 250), nullptr), 0);
    EXPECT_FALSE(undo_available());
}

// Only the current layer (1): D11's trace on layer 2 stays, and its new number goes again.
TEST_F(TranscodeToRange, ADcodeWithNothingOnTheChosenLayersKeepsItsElements) {
    TRANSCODE_TO_RANGE_PARAMS p = params(300, 310);
    p.current_layer_only = true;
    // The transcode asks for the current layer through this service hook, so the test supplies a
    // function that answers 1.
    g_db_services.current_layer = [] { return 1; };
    EXPECT_EQ(transcode_dcodes_to_range(list_of({10, 11}), p, nullptr), 1);
    EXPECT_EQ(find_dcode(300)->flashes, 2u);
    EXPECT_EQ(find_dcode(11)->traces, 1u);
    EXPECT_EQ(find_dcode(301), nullptr);
}

// Inside or outside the job's frame (a box about the origin): only the pads of D10 on that side
// move to D201, the rest of the group stays on D10; D11's trace crosses the frame's border and
// moves neither way, so its new number goes again. Undo puts the split group back.
struct FrameCase {
    const char* name;
    uint8_t frame;
    std::vector<std::string> on_d201;
};

class TranscodeToRangeFramed : public TranscodeToRange,
                               public ::testing::WithParamInterface<FrameCase> {};

TEST_P(TranscodeToRangeFramed, OnlyTheElementsOnThatSideMove) {
    const FrameCase& c = GetParam();
    const lRECT saved = job_frame();
    // The box reaches from -50 to 50 both ways: the pad at 0,0 lies inside, the one at 100,0
    // outside, and the trace from 0,0 to 500,0 crosses the border.
    ASSERT_TRUE(set_frame_rect(lRECT(-50, -50, 50, 50)));
    const auto elements_before = job_signature();
    TRANSCODE_TO_RANGE_PARAMS p = params(200, 250);
    p.frame = c.frame;
    const int n = transcode_dcodes_to_range(list_of({10, 11}), p, nullptr);
    // The frame belongs to the job and not to the call, so it is put back before any check can end
    // the test early.
    set_frame_rect(saved);
    EXPECT_EQ(n, 1);
    std::vector<std::string> moved;
    // Cuts the position out of each signature on D201: from just after "pad ", four characters
    // long, up to " net". A text with "pad 100,0 net" gives "100,0".
    for (const std::string& e : job_signature())
        if (e.find(" D201 ") != std::string::npos)
            moved.push_back(e.substr(e.find("pad ") + 4, e.find(" net") - e.find("pad ") - 4));
    EXPECT_EQ(moved, c.on_d201);
    // D10 had two flashes; one moved and one remains, so the group was split.
    EXPECT_EQ(find_dcode(10)->flashes, 1u);
    EXPECT_EQ(find_dcode(11)->traces, 1u);
    EXPECT_EQ(find_dcode(202), nullptr);
    expect_layer_counts_match_recount();
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), elements_before);
}

const FrameCase k_frame_cases[] = {
    {"InsideFrame", 1, {"0,0"}},
    {"OutsideFrame", 2, {"100,0"}},
};

INSTANTIATE_TEST_SUITE_P(Frames, TranscodeToRangeFramed, ::testing::ValuesIn(k_frame_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
