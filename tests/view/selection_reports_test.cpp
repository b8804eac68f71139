// The D-code and tool lists of the selection and the automation texts built from them, on small
// fixtures: step-and-repeat copies counted each time, a text block once, shapes and hole types
// filtering, tool numbers as ranges, clipboard text; and the plated-hole barrel sum.
#include "view/plated_hole_sum.h"
#include "view/selection_reports.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/TOOL_TABLE.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/layer_types.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "gerber_nc_import/nc_import.h"
#include "database/selection_moves.h"
#include "foundation/units.h"
#include "support/foundation_units_scope.h"
#include "view/selection_aperture_env.h"

#include "components/COMP_ITEM.h"
#include "database/PATH_ITEM.h"
#include "geometry/ROUTING_PATH.h"
#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cstdio>
#include <map>
#include <string>

namespace {

class SelectionReportsTest : public SelectionApertureEnv {
protected:
    // These tables and counters are global and outlive a test, so each test starts from default
    // layer descriptors, no tools and zeroed hole results.
    void SetUp() override {
        SelectionApertureEnv::SetUp();
        for (int layer = 0; layer < 256; ++layer)
            reset_layer_desc(layer);
        g_tool_table.reset();
        g_padmaster_layer = 0;
        g_hole_kind_flags = 0;
        g_plated_diameter_sum = 0;
    }
    void TearDown() override {
        g_tool_table.reset();
        SelectionApertureEnv::TearDown();
    }
    static void pads(int table, int layer, int slot, std::initializer_list<lPOINT> at) {
        // add_region sets up the region that add_pad_item then adds to, so it has to come first;
        // one call gives one region with a pad for each point.
        EL_PLACE{table, layer, 1}.add_region(KIND_PAD, slot);
        for (const lPOINT& p : at)
            add_pad_item(p);
    }
};

TEST_F(SelectionReportsTest, NoSelectionGivesEmptyListsAndTexts) {
    // The pad goes to table 0, the unselected elements, so the lists must stay empty although the
    // database is not.
    pads(0, 1, dcode(10, k_shape_circle, 100, 0), {{0, 0}});
    EXPECT_TRUE(selection_code_lines(false).empty());
    EXPECT_TRUE(selection_code_lines(true).empty());
    EXPECT_EQ(GetSelectionDCodes("").str(), "");
    EXPECT_EQ(GetSelectionTools("?").str(), "");
    EXPECT_EQ(GetSelectionToolNumbers("?").str(), "");
    EXPECT_EQ(GetSelectedElementsCenters().str(), "");
}

TEST_F(SelectionReportsTest, StepAndRepeatCopiesCountEachTimeAndTextBlocksOnce) {
    const int d10 = dcode(10, k_shape_circle, 300, 0);
    const int d11 = dcode(11, k_shape_rectangle, 100, 50);
    pads(1, 1, d11, {{0, 0}, {10, 0}});
    // One pad of D10 inside a block of 3 by 2 copies.
    SR_BLOCK* block = create_sr_block(get_insert_list(1, 1, 1), 3, 2, 1000, 1000, 1);
    ASSERT_NE(block, nullptr);
    // While the override is set, new regions go into the block and not into the layer's own list.
    // It is cleared again below, or later inserts could land in the block and be multiplied by its
    // copies.
    g_insert_list_override = block;
    EL_PLACE{1, 1, 1}.add_region(KIND_PAD, d10);
    add_pad_item(lPOINT(5, 5));
    g_insert_list_override = nullptr;
    ASSERT_NE(create_text_block(get_insert_list(1, 1, 1), d11), nullptr);

    const auto counts = selection_usage_counts(false);
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts.at(10), 6);
    EXPECT_EQ(counts.at(11), 3); // two pads and the text block
    // Sorted by the larger extent: D11 (100) before D10 (300); padded columns, counts last.
    const auto lines = selection_code_lines(false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].dcode, 11);
    EXPECT_EQ(lines[1].dcode, 10);
    const std::string first = lines[0].text.str();
    EXPECT_EQ(first.substr(0, 7), "D11:   ");
    // The line is 26 characters long, with a one-digit count in the last column, index 25.
    EXPECT_EQ(first.size(), 26u) << first;
    EXPECT_EQ(first.back(), '3');
    EXPECT_EQ(lines[1].text.str().substr(25), "6");
}

TEST_F(SelectionReportsTest, ClipboardTextDropsColonsAndTabsTheColumns) {
    const std::vector<CString> lines{"D10:   C 10      4", "T3:  0.8, Plated   12"};
    // A run of spaces, one or many, becomes a single tab; the comma stays with its value, and no
    // line break follows the last line.
    EXPECT_EQ(selection_lines_clipboard_text(lines).str(), "D10\tC\t10\t4\nT3\t0.8,\tPlated\t12");
}

TEST_F(SelectionReportsTest, DcodesByShapeLetterAndToolsByHoleType) {
    const int round = dcode(10, k_shape_circle, 300, 0);
    const int rect = dcode(11, k_shape_rectangle, 200, 100);
    const int rect2 = dcode(12, k_shape_rectangle, 50, 40);
    // Tool order 1, 2, 3 differs from the order by diameter, 2, 3, 1, which tells the two sortings
    // below apart.
    const int plated1 = drill_dcode(20, 1, 400, k_tool_plated);
    const int plated2 = drill_dcode(21, 2, 300, k_tool_plated);
    const int plated3 = drill_dcode(22, 3, 350, k_tool_plated);
    const int npth = drill_dcode(23, 7, 500, k_tool_nonplated);
    for (int slot : {round, rect, rect2, plated1, plated2, plated3, npth})
        pads(1, 1, slot, {{1, 2}});
    // Sorted by extent: D12 (50), D11 (200), D10 (300), drills 300, 350, 400, 500.
    EXPECT_EQ(GetSelectionDCodes("R").str(), "12, 11");
    EXPECT_EQ(GetSelectionDCodes("").str(), "12, 11, 10, 21, 22, 20, 23");
    // Each letter admits a shape, and the drills here count as circles: C and R together give all
    // seven codes, the same as no filter.
    EXPECT_EQ(GetSelectionDCodes("CR").str(), GetSelectionDCodes("").str());
    // Listing leaves a mark on the table entry of a listed D code, a side effect beyond the
    // returned text.
    EXPECT_TRUE(g_dcode_table.entries[rect].markers & k_selected_dcode_mark);
    EXPECT_EQ(GetSelectionTools("Plated").str(), "21, 22, 20");
    EXPECT_EQ(GetSelectionTools("Unplated").str(), "23");
    EXPECT_EQ(GetSelectionTools("?").str(), "21, 22, 20, 23");
    // Tools 1, 2, 3 and 7: one range and one number.
    EXPECT_EQ(GetSelectionToolNumbers("?").str(), "1-3, 7");
    // Here the order is by tool number, so 1, 2 and 3 join into a range although their diameters
    // are not in that order.
    EXPECT_EQ(GetSelectionToolNumbers("Plated").str(), "1-3");
    const auto tool_lines = selection_code_lines(true);
    ASSERT_EQ(tool_lines.size(), 4u);
    // Tool 2 has the smallest diameter, 300, and so comes first; its line carries 0 in place of a
    // D code.
    EXPECT_EQ(tool_lines[0].text.str().substr(0, 6), "T2:   ");
    EXPECT_EQ(tool_lines[0].dcode, 0);
}

TEST_F(SelectionReportsTest, CentresInTheUserUnit) {
    UnitsScope units{1000, 0};
    const int32_t u = int32_t(g_user_unit_factor); // one user unit
    const int d10 = dcode(10, k_shape_circle, 300, 0);
    pads(1, 2, d10, {{3 * u / 2, -u / 4}});
    EL_PLACE{1, 2, 1}.add_region(KIND_TRACE, d10);
    // A trace is reported at its midpoint: (0, 0) to (2 u, u) gives 1 and 0.5, after the layer
    // number 2.
    add_trace_item(END_PTS{lPOINT(0, 0), lPOINT(2 * u, u)});
    const std::string text = GetSelectedElementsCenters().str();
    EXPECT_NE(text.find("2 1.5 -0.25"), std::string::npos) << text;
    EXPECT_NE(text.find("2 1 0.5"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n"), std::string::npos) << text;

    // A routing path's centre is the point halfway along it (an open L of legs 3 and 1: one
    // unit before the corner), a component's its position, whatever its footprint's box.
    clear_database(true, true);
    const lPOINT corner[] = {{0, 0}, {3 * u, 0}, {3 * u, u}};
    lPOLY open(corner, 3);
    // The flag has to be set before the path is built from the polygon. An open path ends at its
    // last corner, while the closed rectangle below also counts its closing edge: 4 + 2 + 4 + 2 =
    // 12.
    open.flags |= POLY_OPEN;
    ASSERT_TRUE(store_routing_path(EL_PLACE{1, 3, 1}, ROUTING_PATH(open, 3, 0, 0)));
    ASSERT_TRUE(store_routing_path(EL_PLACE{1, 4, 1},
                                   ROUTING_PATH(lPOLY(lRECT(0, 0, 4 * u, 2 * u)), 3, 0, 0)));
    EL_PLACE{1, 5, 1}.add_region(KIND_COMPONENT, NO_SLOT);
    cursor_insert_item(
        new COMP_ITEM(std::make_shared<KRV::ComponentInfo>(0u, lPOINT(7 * u, -2 * u))));
    const std::string more = GetSelectedElementsCenters().str();
    EXPECT_NE(more.find("3 2 0"), std::string::npos) << more;
    // The ring of 12 units from its first corner (0, 0): six units on is the opposite corner.
    EXPECT_NE(more.find("4 4 2"), std::string::npos) << more;
    EXPECT_NE(more.find("5 7 -2"), std::string::npos) << more;
}

TEST_F(SelectionReportsTest, BarrelSumAddsPlatedHolesAndFlagsOtherTools) {
    const int d1 = drill_dcode(20, 1, 400, k_tool_plated);
    const int d2 = drill_dcode(21, 2, 300, k_tool_plated);
    const int nonplated = drill_dcode(22, 3, 1000, k_tool_nonplated);
    const int round = dcode(10, k_shape_circle, 5000, 0);
    // Three holes of 400 and two of 300 give 1200 + 600 = 1800; the round D code has no drill tool
    // and adds nothing, in spite of its size.
    pads(0, 3, d1, {{0, 0}, {10, 0}, {20, 0}});
    pads(0, 3, d2, {{0, 50}, {10, 50}});
    pads(0, 3, round, {{0, 90}});
    // find_padmaster_layer goes by the layer type: with the drill type it finds layer 3, and once
    // the type changes below it returns 0.
    layer_desc(3).type = k_lt_dri;
    EXPECT_EQ(find_padmaster_layer(), 3);
    EXPECT_EQ(g_padmaster_layer, 3);
    EXPECT_DOUBLE_EQ(plated_barrel_sum_of_layer(3), 3 * 400.0 + 2 * 300.0);
    // Bit 1 stands for plated holes met, bit 2 for other drill tools: the non-plated hole below
    // turns 1 into 3 while the sum stays 1800.
    EXPECT_EQ(g_hole_kind_flags, 1);
    pads(0, 3, nonplated, {{0, 70}});
    EXPECT_DOUBLE_EQ(plated_barrel_sum_of_layer(3), 3 * 400.0 + 2 * 300.0);
    EXPECT_EQ(g_hole_kind_flags, 3);
    layer_desc(3).type = k_lt_oth;
    EXPECT_EQ(find_padmaster_layer(), 0);
}

// The D-code list of a selected real layer against a test-only count of the file's flashes and
// draws per D code.
TEST_F(SelectionReportsTest, DcodeCountsOfARealLayerMatchTheFile) {
    g_verbosity = 0;
    for (const char* name : {"arduino-uno.cmp", "arduino-uno.sol"}) {
        // Both files load into layer 1, so elements and D codes of the first must go before the
        // second is counted.
        clear_database(true, true);
        clear_aperture_tables();
        const std::string file =
            std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/arduino-uno/" + name;
        init_gerber_options(g_import_options, true);
        g_import_kind = 0;
        ASSERT_TRUE(import_gerber_file(file.c_str(), 1)) << name;
        // Imported elements start unselected, and the usage counts look at the selection.
        select_all(true);
        const std::string command = "/usr/bin/python3 " + std::string(QUILLON_SOURCE_DIR) +
                                    "/tests/view/gerber_dcode_uses.py " + file;
        FILE* pipe = popen(command.c_str(), "r");
        // popen gives a valid pipe even when the command cannot be run, because the shell itself
        // starts; a failing script shows up as too few entries in the size check below.
        ASSERT_NE(pipe, nullptr);
        std::map<int, int64_t> expected;
        int dcode = 0;
        long long n = 0;
        while (fscanf(pipe, "%d %lld", &dcode, &n) == 2)
            expected[dcode] = n;
        pclose(pipe);
        ASSERT_GT(expected.size(), 5u) << name;
        EXPECT_EQ(selection_usage_counts(false), expected) << name;
    }
}

// The barrel sum of a real plated drill file against a test-only count of its hits.
TEST_F(SelectionReportsTest, BarrelSumOfARealDrillFileCountsEveryHit) {
    UnitsScope units{1000, 0};
    g_verbosity = 0;
    const std::string file =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/hellboard/hellboard.plated-drill.cnc";
    ASSERT_TRUE(import_nc_file(file.c_str(), 4));
    // One inch is 1000 mils; the script gets this factor so that its sum comes out in database
    // units, like the engine's.
    const double per_inch = 1000.0 * g_db_units_per_mil;
    const std::string command = "/usr/bin/python3 " + std::string(QUILLON_SOURCE_DIR) +
                                "/tests/view/drill_hits_count.py " + file + " " +
                                std::to_string(int64_t(per_inch));
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    double expected = 0;
    // One number is expected; with no output fscanf returns EOF, and the test ends here instead of
    // comparing with the initial 0.
    ASSERT_EQ(fscanf(pipe, "%lf", &expected), 1);
    pclose(pipe);
    ASSERT_GT(expected, 0);
    EXPECT_DOUBLE_EQ(plated_barrel_sum_of_layer(4), expected);
    EXPECT_EQ(g_hole_kind_flags, 1);
}

} // namespace
