// The query members over layers, D codes, tools and the selection, and the members that hand
// their arguments to the analyses.
#include "automation/CScriptServer.h"
#include "automation/analysis_members.h"
#include "automation/automation_members.h"
#include "automation/automation_request.h"
#include "automation/query_members.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/automation_member_call.h"
#include "support/database_test_dcode.h"
#include "support/foundation_units_scope.h"
#include "support/view_slot_apertures_env.h"

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

namespace {

using json = nlohmann::json;

class QueryAnalysisMembers : public SlotAperturesEnv {
protected:
    // The element tables and the D code table are global, so they are emptied before the test as
    // well as after it; elements left over would change the counts and extents expected below.
    void SetUp() override {
        SlotAperturesEnv::SetUp();
        clear_database(true, false);
        clear_dcode_table();
        install_query_automation_members();
        install_analysis_automation_members();
        g_last_error_code = 0;
        // No client is connected here, so the test gives its own process id as the peer's, which
        // surely belongs to a running process.
        server.peer_pid = ::getpid();
    }
    void TearDown() override {
        clear_member_handlers();
        clear_database(true, false);
        clear_dcode_table();
        SlotAperturesEnv::TearDown();
    }
    // Returns the bare result, since these members report a failure as an answer of their own,
    // such as "?" or -1.
    json call(const char* member, json args) {
        const json request = {{"id", 1}, {"member", member}, {"args", std::move(args)}};
        return run_member_request(request, server)["result"];
    }
    CScriptServer server;
    UnitsScope units{100, k_unit_inch}; // a million units to the inch
};

TEST_F(QueryAnalysisMembers, DCodeCountsPerLayerAndTheFirstFreeNumbers) {
    const int round = define_test_dcode(10, k_shape_circle, 1000, 0);
    const int square = define_test_dcode(12, k_shape_square, 1000, 0);
    pad(0, 1, 1, round, 0, 0);
    pad(1, 1, 1, round, 5000, 0);
    trace(0, 1, 1, square, END_PTS({0, 0}, {10000, 0}));
    pad(0, 2, 1, square, 0, 0);
    // Each D code gives four numbers: its own and three counts, with traces in the first and pads
    // in the last. D10 has two pads because selected and unselected elements are added together;
    // D12 has the one trace, and its pad on layer 2 is left out.
    EXPECT_EQ(call("GetDCodesElementCountsForLayer", {1}), "10, 0, 0, 2, 12, 1, 0, 0");
    EXPECT_EQ(call("GetDCodesElementCountsForLayer", {3}), "");
    // An empty layer answers with an empty text, while a layer number beyond 255 answers "?".
    EXPECT_EQ(call("GetDCodesElementCountsForLayer", {256}), "?");
    // Recounts both tables, unselected and selected, before the searches below ask which D codes
    // are in use.
    for (int t = 0; t < 2; ++t)
        ELEMENT_TABLES[t].update_use_counts(false);
    EXPECT_EQ(call("FirstUnusedDcode", {4}), 11) << "from 10 up, D10 is used";
    EXPECT_EQ(call("FirstUnusedDcode", {12}), 13);
    EXPECT_EQ(call("FirstUnusedDcode", {99999}), 99999);
    // A search from 0 starts at tool 1, and one from 300 answers 0 instead of a tool number.
    EXPECT_EQ(call("FirstUnusedToolNumber", {0}), 1);
    EXPECT_EQ(call("FirstUnusedToolNumber", {300}), 0);
}

TEST_F(QueryAnalysisMembers, ExtentsOfTheSelectionTheBoardLayerAndALayerWithOptions) {
    const int round = define_test_dcode(10, k_shape_circle, 100000, 0); // 0.1 inch
    pad(0, 1, 1, round, 0, 0);
    pad(0, 1, 2, round, 1000000, 0); // scratch, one inch to the right
    pad(1, 1, 1, round, 0, 500000);
    reset_layer_desc(1);
    // Layer 1 gets board number 3, so the query for board layer 3 has to find it by that number;
    // layer 3 itself is empty.
    layer_desc(1).bnum = 3;
    // A first argument of 1 measures centres only. With 0 the 0.1 inch pad at (0, 0.5) adds its
    // radius of 0.05 on each side.
    EXPECT_EQ(call("GetSelectionDimensions", {1, 0}), "0, 0.5, 0, 0.5");
    EXPECT_EQ(call("GetSelectionDimensions", {0, 0}), "-0.05, 0.45, 0.05, 0.55");
    EXPECT_EQ(call("GetBoardLayerDimensions", {3, 1}), "0, 0, 1, 0.5");
    EXPECT_EQ(call("GetBoardLayerDimensions", {4, 1}), "0, 0, 0, 0") << "no layer of it";
    EXPECT_EQ(call("GetBoardLayerDimensions", {256, 1}), "?");
    EXPECT_NE(g_last_error_code, 0) << "a failure answer sets LastErrorNumber";
    g_last_error_code = 0;
    EXPECT_EQ(call("GetLayerDimensionsEx", {1, ""}), call("GetLayerDimensions", {1, 0}))
        << "no options: scratch counted, aperture sizes too";
    // Without the scratch pad at x = 1, only the centres at (0, 0) and (0, 0.5) remain.
    EXPECT_EQ(call("GetLayerDimensionsEx", {1, "AtZeroWidth, ScratchAlso=No"}), "0, 0, 0, 0.5");
    EXPECT_EQ(call("GetLayerDimensionsEx", {1, "Shiny"}), "?");
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_EQ(call("GetLayerDimensionsEx", {0, ""}), "?");
    // As copper the scratch pad cuts nothing of the paint: the two paint pads' area remains.
    EXPECT_EQ(call("GetLayerDimensionsEx", {1, "CopperArea"}), "-0.05, -0.05, 0.05, 0.05")
        << "the copper of the unselected paint pad";
    // One step from paint to scratch is one change. An empty layer has 0, and -1 answers a layer
    // number out of range.
    EXPECT_EQ(call("GetLayerPolarityChanges", {1}), 1);
    EXPECT_EQ(call("GetLayerPolarityChanges", {2}), 0);
    EXPECT_EQ(call("GetLayerPolarityChanges", {0}), -1);
    // Selected elements keep their own sublayers: their switches count as the layer bar's do.
    pad(1, 2, 1, round, 0, 0);
    pad(1, 2, 2, round, 0, 0);
    EXPECT_EQ(call("GetLayerPolarityChanges", {2}), 1) << "a selected paint and scratch pad";
    pad(0, 2, 1, round, 0, 0);
    pad(0, 2, 2, round, 0, 0);
    EXPECT_EQ(call("GetLayerPolarityChanges", {2}), 2) << "and the same unselected";
}

// Four pads 0.1 inch wide with centres from 0 to 0.9 span -0.05 to 0.95. The first line lists the
// corners from the lower left; the second starts with the centre (0.45, 0), the length 1 and the
// width 0.04.
TEST_F(QueryAnalysisMembers, SmallestCoveringRectangleOfASelectedRow) {
    rectangle(1, 100000, 40000); // 0.1 x 0.04 inch
    for (int i = 0; i < 4; ++i)
        pad(1, 2, 1, 1, i * 300000, 0);
    pad(1, 3, 1, 1, 0, 0);
    const std::string text = call("SmallestCoveringRectangle", {2});
    const size_t newline = text.find('\n');
    ASSERT_NE(newline, std::string::npos) << text;
    EXPECT_EQ(text.substr(newline + 1), "0.45, 0, 1, 0.04, 0.00");
    EXPECT_EQ(text.substr(0, newline), "-0.05, -0.02, 0.95, -0.02, 0.95, 0.02, -0.05, 0.02");
    EXPECT_EQ(call("SmallestCoveringRectangle", {3}), "") << "one pad is no row";
    EXPECT_EQ(call("SmallestCoveringRectangle", {4}), "");
    EXPECT_EQ(call("SmallestCoveringRectangle", {0}), "?");
}

TEST_F(QueryAnalysisMembers, SelectionReportsAndAnalysesAnswerThroughTheInterface) {
    const int round = define_test_dcode(10, k_shape_circle, 100000, 0);
    pad(1, 2, 1, round, 250000, -500000);
    // The empty list is spelled json::array() because {} would make a null value. The answer is
    // the layer and then the centre in inches: 250000 units are 0.25.
    EXPECT_EQ(call("GetSelectedElementsCenters", json::array()), "2 0.25 -0.5");
    EXPECT_EQ(call("GetSelectionDCodes", {""}), "10");
    EXPECT_EQ(call("GetSelectionTools", {"?"}), "");
    // A circle 0.1 inch across covers pi times 0.05 squared, about 0.00785 square inch, which the
    // two bounds enclose.
    EXPECT_GT(call("CopperAreaOfSelection", json::array()).get<double>(), 0.0078);
    EXPECT_LT(call("CopperAreaOfSelection", json::array()).get<double>(), 0.0079);
    EXPECT_EQ(call("CompareTwoLayers", {0, 1, 0}), -1) << "a layer outside 1..255";
    EXPECT_EQ(call("ClipSilkscreen", {1, 256, 0.0, 0.0, 0}), -1);
    EXPECT_EQ(call("ClipSilkscreenTraces", {256, 1, 0.0, 0.0, 0, 1}), -1);
    // Both layers are in range here, unlike in the three calls above, so this -1 is not a refusal
    // of a layer number.
    EXPECT_EQ(call("SelectByIntersection", {1, 2, 0, -1.0}), -1);
}

} // namespace
