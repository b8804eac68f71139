// The quote form's measurement, query, layer, editing, net and rout verbs, headless through the
// interpreter with the quote window's neighbours as a double: thresholds and the one line-limit
// rule, the words and forms of the answers, and the faults that the verbs mend (the counted line
// written past the limit, "All" walking an empty layer, a failed insert file leaving pending
// elements, a pair never set, the undefined area of an empty rout layer).

#include "automation/quote_data.h"
#include "automation/quote_verbs.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/TOOL_TABLE.h"
#include "database/aperture_services.h"
#include "database/element_counts.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/layer_palette.h"
#include "database/layer_types.h"
#include "database/sr_blocks.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_dcode.h"
#include "support/export_batch_env.h"
#include "support/foundation_test_folder.h"
#include "support/quote_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines_of(const CString& text) {
    std::vector<std::string> out;
    std::istringstream in(std::string(text.GetString()));
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

int count_starting(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const std::string& l : lines)
        n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

class QuoteDfmVerbsTest : public BatchRunEnv {
protected:
    void SetUp() override {
        BatchRunEnv::SetUp();
        set_display_unit(0);
        g_quote_hooks = QUOTE_HOOKS();
        clear_dcode_table();
        g_tool_table.reset();
        form.open(folder);
        // The unit factor and decimals of the display unit, as each command sets them.
        run("GetUnits");
    }
    void TearDown() override {
        form.close();
        BatchRunEnv::TearDown();
    }

    COMMAND_REQUEST run(const std::string& line) { return form.run(line); }

    // A length in the display unit that reads back as exactly `db` database units.
    std::string len(int64_t db) const {
        char text[64];
        std::snprintf(text, sizeof text, "%.12f", double(db) * quote->unit_factor);
        std::string t = text;
        while (t.back() == '0')
            t.pop_back();
        if (t.back() == '.')
            t.pop_back();
        return t;
    }
    std::string shown(int32_t db) const { return format_length(db).GetString(); }

    int round_slot(int number, int32_t diameter) {
        APERTURE a;
        a.reset(k_shape_circle);
        a.x = diameter;
        EXPECT_TRUE(define_dcode(a, number));
        return dcode_slot_of(number);
    }
    void pad(int layer, int slot, lPOINT at, int sublayer = 1) {
        EL_PLACE{0, layer, sublayer}.add_region(KIND_PAD, slot);
        ASSERT_TRUE(add_pad_item(at));
        ELEMENT_TABLES[0].raise_highest(layer);
    }
    // A drill hit of a tool (made on first use) of a diameter and hole type.
    int drill_slot(int tool, int32_t diameter, int type) {
        TOOL_DESC desc;
        desc.tool = uint32_t(tool);
        desc.diameter = diameter;
        desc.type = uint32_t(type);
        EXPECT_TRUE(g_tool_table.set_tool(desc));
        int slot = k_no_dcode_slot;
        EXPECT_TRUE(get_dcode_slot_for(&slot, desc.to_aperture(), 5, 1000, true));
        return slot;
    }
    std::string file(const char* name, const std::string& text) {
        std::ofstream(folder.file(name)) << text;
        return name;
    }

    EngineGuard engine;
    TestFolder folder;
    QuoteForm form;
};

// ---- Measurements of spacing and width.

TEST_F(QuoteDfmVerbsTest, SpacingThresholdsAndWords) {
    const int d10 = round_slot(10, 1000);
    // Gaps of 27, 28 and 5 units between pads in a row (diameter 1000).
    pad(1, d10, {0, 0});
    pad(1, d10, {1027, 0});
    pad(1, d10, {1027 + 1028, 0});
    pad(1, d10, {1027 + 1028 + 1005, 0});
    struct Case {
        std::string line;
        int code;
        int errors;
    };
    const Case cases[] = {
        {"MinimumSpacing, " + len(30) + ", " + len(20) + ", 1", 5, 0},  // W below E
        {"MinimumSpacing, " + len(1) + ", " + len(30) + ", 1", 5, 0},   // E not above 1
        {"MinimumSpacing, " + len(10) + ", " + len(30) + ", 1", 0, 2},  // W 28: 27 and 5 below
        {"MinimumSpacing, " + len(10) + ", " + len(31) + ", 1", 0, 3},  // W 29: 28 as well
        {"MinimumSpacing, " + len(10) + ", " + len(30), 5, 0},          // no layers
    };
    for (const Case& c : cases) {
        const COMMAND_REQUEST r = run(c.line);
        EXPECT_EQ(r.code, c.code) << c.line;
        EXPECT_EQ(count_starting(lines_of(r.answer), "Error, 1, "), c.errors) << c.line;
    }
    // The gap of 5 units is counted (below E); a negative layer answers warnings only.
    layer_desc(1).state |= LAYER_NEGATIVE;
    g_layer_polygons_stale = 1;
    const COMMAND_REQUEST r = run("MinimumSpacing, " + len(10) + ", " + len(30) + ", 1");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(count_starting(lines_of(r.answer), "Error"), 0);
}

TEST_F(QuoteDfmVerbsTest, CountedFindingsStopAtExactlyTheLimit) {
    // Five gaps of 4 units, each below E: with the limit 2 the command answers two lines, code 0
    // (never a third line written before the limit test).
    const int d10 = round_slot(10, 1000);
    for (int i = 0; i < 6; ++i)
        pad(1, d10, {i * 1006, 0});
    ASSERT_EQ(run("StopAfterXErrors, 2, False").code, 0);
    const COMMAND_REQUEST r = run("MinimumSpacing, " + len(10) + ", " + len(30) + ", 1");
    EXPECT_EQ(r.code, 0) << g_last_error_text.GetString();
    EXPECT_EQ(lines_of(r.answer).size(), 2u) << r.answer.GetString();
    EXPECT_EQ(count_starting(lines_of(r.answer), "Error, 1, "), 2);
    // Stopping silently, each layer gets its own limit and the command goes on.
    pad(2, d10, {0, 0});
    pad(2, d10, {1006, 0});
    pad(2, d10, {2012, 0});
    pad(2, d10, {3018, 0});
    ASSERT_EQ(run("StopAfterXErrors, 2, True").code, 0);
    const COMMAND_REQUEST both = run("MinimumSpacing, " + len(10) + ", " + len(30) + ", 1-2");
    EXPECT_EQ(both.code, 0);
    EXPECT_EQ(count_starting(lines_of(both.answer), "Error, 1, "), 2);
    EXPECT_EQ(count_starting(lines_of(both.answer), "Error, 2, "), 2);
}

TEST_F(QuoteDfmVerbsTest, AGapCrossedByCopperIsNoSpacing) {
    const int d10 = round_slot(10, 1000);
    const int d11 = round_slot(11, 10);
    pad(1, d10, {0, 0});
    pad(1, d10, {1020, 0});
    // A thin trace across the 20-unit gap, touching neither pad.
    EL_PLACE{0, 1, 1}.add_region(KIND_TRACE, d11);
    ASSERT_TRUE(add_trace_item(END_PTS(510, -2000, 510, 2000)));
    const COMMAND_REQUEST r = run("MinimumSpacing, " + len(5) + ", " + len(30) + ", 1");
    EXPECT_EQ(r.code, 0);
    // Each pad with the trace makes a gap of 5; the pads' own gap of 20 lies across the trace.
    for (const std::string& l : lines_of(r.answer))
        EXPECT_EQ(l.find(shown(0) + ", " + shown(500) + ", " + shown(1020 - 500)), std::string::npos)
            << l;
    EXPECT_EQ(lines_of(r.answer).size(), 2u) << r.answer.GetString();
}

TEST_F(QuoteDfmVerbsTest, SmallestSpacingAndWidthPerLayer) {
    const int d10 = round_slot(10, 1000);
    pad(1, d10, {0, 0});
    pad(2, d10, {0, 0});
    pad(2, d10, {1300, 0});
    const COMMAND_REQUEST r = run("GetMinimumSpacing, 1-2");
    EXPECT_EQ(r.code, 0);
    const std::vector<std::string> lines = lines_of(r.answer);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "1, 0,0,0,0");
    EXPECT_EQ(lines[1], "2, " + shown(500) + ", " + shown(0) + ", " + shown(800) + ", " + shown(0));
    // W of 8 or less measures nothing and reads no layer list.
    EXPECT_EQ(run("MinimumTraceWidth, " + len(2) + ", " + len(8)).code, 0);
    EXPECT_EQ(run("MinimumTraceWidth, " + len(2) + ", " + len(8)).answer, "");
    // A trace of width 40 is the narrowest place of its layer.
    const int d12 = round_slot(12, 40);
    EL_PLACE{0, 3, 1}.add_region(KIND_TRACE, d12);
    ASSERT_TRUE(add_trace_item(END_PTS(0, 0, 5000, 0)));
    ELEMENT_TABLES[0].raise_highest(3);
    const COMMAND_REQUEST w = run("GetMinimumTraceWidth, " + len(5) + ", 3");
    ASSERT_EQ(w.code, 0);
    const std::vector<std::string> wl = lines_of(w.answer);
    ASSERT_EQ(wl.size(), 1u);
    // The place joins two points 40 units apart.
    double v[4] = {};
    ASSERT_EQ(std::sscanf(wl[0].c_str(), "3, %lf, %lf, %lf, %lf", &v[0], &v[1], &v[2], &v[3]), 4);
    EXPECT_NEAR(std::hypot(v[2] - v[0], v[3] - v[1]) / quote->unit_factor, 40.0, 1.5);
    // Above the narrowest width the limit answers the narrowest place as it is.
    EXPECT_EQ(run("GetMinimumTraceWidth, " + len(30) + ", 3").answer, w.answer);
}

TEST_F(QuoteDfmVerbsTest, SelectionDelimitedByALayersAreas) {
    const int d10 = round_slot(10, 1000);
    pad(1, d10, {0, 0});
    pad(1, d10, {20000, 0});
    pad(1, d10, {40000, 0});
    // The delimiter: a square area around the first pad; a second one touching the third pad.
    pad(2, define_test_dcode(20, k_shape_square, 5000, 0), {0, 0});
    pad(2, define_test_dcode(21, k_shape_square, 1000, 0), {40800, 0});
    layer_desc(1).state |= LAYER_VISIBLE; // the selection works on shown layers
    ASSERT_EQ(run("SelectElementsDelimitedBy, 2, True, Any, False, 1").code, 0);
    EXPECT_EQ(layer_kind_counts(ELEMENT_TABLES[1].layers[1], false).n[KIND_PAD], 2);
    // Outside: the middle pad, and the two that meet the delimiter's areas.
    ASSERT_EQ(run("SelectElementsDelimitedBy, 2, False, Pads, False, 1").code, 0);
    EXPECT_EQ(layer_kind_counts(ELEMENT_TABLES[1].layers[1], false).n[KIND_PAD], 3);
    ASSERT_EQ(run("SelectElementsDelimitedBy, All, False, Traces, False, 1").code, 0);
    EXPECT_EQ(layer_kind_counts(ELEMENT_TABLES[1].layers[1], false).n[KIND_PAD], 0);
    EXPECT_EQ(run("SelectElementsDelimitedBy, 2, True, Nonsense, False, 1").code, 5);
}

// ---- Drill, hole and edge measurements.

TEST_F(QuoteDfmVerbsTest, RingValuesGoInStepsOfFiveAndOnlyBelowTheLimit) {
    // Plated holes of 1000 in round pads: rings of 992 and 995 units on an outer copper layer.
    layer_desc(1).type = uint8_t(layer_type_from_abbrev("CPU"));
    const int hole = drill_slot(1, 1000, k_tool_plated);
    pad(9, hole, {0, 0});
    pad(9, hole, {100000, 0});
    pad(1, round_slot(10, 1000 + 2 * 992), {0, 0});
    pad(1, round_slot(11, 1000 + 2 * 995), {100000, 0});
    const COMMAND_REQUEST r =
        run("MinimumDrillRegions, 9, " + len(0) + ", " + len(1000) + ", 1");
    ASSERT_EQ(r.code, 0) << r.answer.GetString();
    const std::vector<std::string> lines = lines_of(r.answer);
    ASSERT_EQ(lines.size(), 1u) << r.answer.GetString();
    EXPECT_EQ(lines[0].rfind("1, PD, 1, " + shown(990) + ", " + shown(1000) + ", " + shown(0) +
                                 ", " + shown(0) + ", ",
                             0),
              0u)
        << lines[0];
    // A plated hole with no copper around it on an outer layer is a missing pad (value 0).
    pad(9, hole, {0, 100000});
    const std::vector<std::string> more =
        lines_of(run("MinimumDrillRegions, 9, " + len(0) + ", " + len(1000) + ", 1").answer);
    EXPECT_EQ(count_starting(more, "1, PD, 1, " + shown(0) + ", "), 1) << more.size();
}

TEST_F(QuoteDfmVerbsTest, HolePairsAndTheClosestPair) {
    const int hole = drill_slot(1, 500, k_tool_plated);
    pad(9, hole, {0, 0});
    // GetHoleSpacing with a single hole has no pair: nothing is answered.
    COMMAND_REQUEST one = run("GetHoleSpacing, 9");
    EXPECT_EQ(one.code, 0);
    EXPECT_EQ(one.answer, "");
    pad(9, hole, {500, 0});
    pad(8, hole, {0, 0});
    pad(8, hole, {501, 0});
    struct Case {
        std::string line;
        size_t pairs;
    };
    const Case cases[] = {
        {"HoleSpacing, 9, " + len(1000) + ", " + len(0), 1},
        {"HoleSpacing, 8, " + len(1000) + ", " + len(0), 0},
        {"HoleSpacing, 9, " + len(500) + ", " + len(0), 0},
        {"IntersectingHoles, 9", 1},
        {"IntersectingHoles, 8", 0},
        {"IntersectingHoles, 7", 0},
    };
    for (const Case& c : cases) {
        const COMMAND_REQUEST r = run(c.line);
        EXPECT_EQ(r.code, 0) << c.line;
        EXPECT_EQ(lines_of(r.answer).size(), c.pairs) << c.line;
    }
    const COMMAND_REQUEST best = run("GetHoleSpacing, 8");
    // The later hole of the walk (the newer element) first.
    EXPECT_EQ(std::string(best.answer.GetString()),
              shown(500) + ", " + shown(0) + ", " + shown(0) + ", " + shown(500) + ", " +
                  shown(501) + ", " + shown(0) + "\n");
}

TEST_F(QuoteDfmVerbsTest, EdgeClearanceNeedsOneClosedOutline) {
    const int d10 = round_slot(10, 1000);
    const int thin = round_slot(11, 10);
    pad(1, d10, {5000, 5000});
    pad(1, d10, {900, 5000});      // 400 from the left edge
    pad(1, d10, {50000, 50000});   // outside the outline
    EL_PLACE{0, 5, 1}.add_region(KIND_TRACE, thin);
    const lPOINT c[5] = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(add_trace_item(END_PTS(c[i], c[i + 1])));
    ELEMENT_TABLES[0].raise_highest(5);
    const COMMAND_REQUEST r = run("MinimumEdgeClearance, 5, " + len(300) + ", 1");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(lines_of(r.answer).size(), 1u) << r.answer.GetString(); // only the far pad
    const COMMAND_REQUEST all = run("MinimumEdgeClearance, 5, " + len(500) + ", 1");
    EXPECT_EQ(lines_of(all.answer).size(), 2u) << all.answer.GetString();
    EXPECT_EQ(std::string(run("GetMinimumEdgeClearance, 5, 1").answer.GetString()),
              "1, " + shown(0) + ", " + shown(5000) + ", " + shown(400) + ", " + shown(5000) +
                  "\n");
    EXPECT_EQ(std::string(run("OutlineIsUnbrokenPath, 5").answer.GetString()), "Closed\n");
    // Without the last side there is no closed path.
    EL_PLACE{0, 6, 1}.add_region(KIND_TRACE, thin);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(add_trace_item(END_PTS(c[i], c[i + 1])));
    ELEMENT_TABLES[0].raise_highest(6);
    EXPECT_EQ(std::string(run("MinimumEdgeClearance, 6, " + len(300) + ", 1").answer.GetString()),
              "No path\n");
    EXPECT_EQ(run("OutlineIsUnbrokenPath, 6").answer.Left(6), "Open, ");
    EXPECT_EQ(std::string(run("OutlineIsUnbrokenPath, 7").answer.GetString()), "None\n");
}

TEST_F(QuoteDfmVerbsTest, SwollenPadsAgainstTheCopper) {
    const int d10 = round_slot(10, 1000);
    pad(1, d10, {0, 0});
    pad(1, d10, {1100, 0});
    // A flag-true pad on copper swollen into its neighbour, and one whose centre lies on none.
    file("pads.txt", "Pad, True, " + len(1000) + ", " + len(0) + ", " + len(0) + "\n");
    const COMMAND_REQUEST r = run("ValidateSwollenPads, 1, " + len(150) + ", pads.txt");
    EXPECT_EQ(r.code, 0) << r.answer.GetString();
    EXPECT_EQ(count_starting(lines_of(r.answer), "ToBlob, "), 1) << r.answer.GetString();
    file("lost.txt", "Pad, True, " + len(1000) + ", " + len(5000) + ", " + len(5000) + "\n");
    EXPECT_EQ(run("ValidateSwollenPads, 1, " + len(150) + ", lost.txt").code, 5);
    file("hole.txt", "Hole, True, " + len(1000) + ", " + len(0) + ", " + len(0) + "\n");
    EXPECT_EQ(run("ValidateSwollenPads, 1, " + len(150) + ", hole.txt").code, 5);
}

// ---- Queries.

TEST_F(QuoteDfmVerbsTest, DrillInfoOfAllWalksEveryLayerWithData) {
    const int hole = drill_slot(3, 800, k_tool_nonplated);
    pad(4, hole, {0, 0});
    pad(4, hole, {5000, 0});
    pad(6, hole, {0, 0});
    const std::string expected = "T3, " + shown(800) + ", 3, Non-plated\n";
    EXPECT_EQ(std::string(run("GetDrillInfo, All").answer.GetString()), expected);
    EXPECT_EQ(std::string(run("GetDrillInfo, 6").answer.GetString()),
              "T3, " + shown(800) + ", 1, Non-plated\n");
    const COMMAND_REQUEST counts = run("GetElementCounts, False, False, 4-6");
    EXPECT_EQ(std::string(counts.answer.GetString()),
              "L4: Pads=2, Straights=0, Arcs=0, Polygons=0, Paths=0\n"
              "L6: Pads=1, Straights=0, Arcs=0, Polygons=0, Paths=0\n");
    EXPECT_EQ(run("GetElementCounts, False, True, 4-6").answer, "");
    EXPECT_EQ(std::string(run("GetDimensions, 4, All, Centerline, False").answer.GetString()),
              "4, " + shown(0) + ", " + shown(0) + ", " + shown(5000) + ", " + shown(0) + "\n");
    EXPECT_EQ(count_starting(lines_of(run("OnlyNCTools, 4, N").answer), "NTH, "), 2);
    EXPECT_EQ(run("OnlyNCTools, 4, P").answer, "");
}

// ---- Layers and colours.

TEST_F(QuoteDfmVerbsTest, LayerVerbsTable) {
    const int d10 = round_slot(10, 1000);
    pad(12, d10, {0, 0});
    layer_desc(2).set_name("Top, outer");
    struct Case {
        const char* line;
        int code;
    };
    const Case cases[] = {
        {"SetLayer, 4, All", 0},      {"SetLayer, 4, 300", 5},     {"SetLayer, 0, 3", 5},
        {"SetLayer, 5, 7, Inner, XYZ", 5}, {"MapColorIndexToRGB, 16, 0, 0, 0", 5},
        {"MapColorIndexToRGB, 3, 1, 2, 3", 0}, {"MapLayerToColorIndex, 15, 2-3", 0},
        {"SetLayerVisibility, Half, 1", 5}, {"SetLayerType, QQQ, 1", 5},
        {"MoveLayers, 0, 0", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.line).code, c.code) << c.line;
    EXPECT_EQ(layer_desc(4).bnum, 0);
    EXPECT_EQ(layer_desc(5).bnum, 7); // steps before the bad type took effect
    EXPECT_EQ(std::string(layer_desc(5).name.GetString()), "Inner");
    EXPECT_EQ(g_layer_palette[3], 1u + 256u * 2u + 65536u * 3u);
    EXPECT_EQ(std::string(run("GetLayerColors, 2-3").answer.GetString()), "2, 15\n3, 15\n");
    const std::vector<std::string> names = lines_of(run("GetF10LayerNames").answer);
    EXPECT_EQ(count_starting(names, "2, Top_ outer, "), 1);
    EXPECT_EQ(count_starting(names, "12, Layer12, "), 1);
    EXPECT_EQ(count_starting(names, "3, "), 0);
    ASSERT_EQ(run("SetLayerVisibility, Only, 1, 3").code, 0);
    EXPECT_EQ(std::string(run("GetLayerVisibility, 1-4").answer.GetString()),
              "1, On\n2, Off\n3, On\n4, Off\n");
    // Scratch on a layer that already is: nothing changes, the cache stays.
    ASSERT_EQ(run("SetLayerScratch, True, 12").code, 0);
    g_layer_polygons_stale = 0;
    ASSERT_EQ(run("SetLayerScratch, True, 12").code, 0);
    EXPECT_EQ(g_layer_polygons_stale, 0);
    file("colours.txt", "4, 1\n5, 2\nbad\n6, 3\n");
    EXPECT_EQ(run("MapLayerColorIndeces, colours.txt").code, 5);
    EXPECT_EQ(layer_desc(1).colour, 4);
    EXPECT_EQ(layer_desc(2).colour, 5);
}

// ---- Editing.

TEST_F(QuoteDfmVerbsTest, InsertElementsIsAllOrNothing) {
    file("good.txt", "Pad, True, " + len(100) + ", X" + len(1000) + ", Y" + len(2000) + ", 3\n" +
                         "Straight, True, " + len(50) + ", X0, Y0, X" + len(1000) + ", Y0, 3-4\n");
    const COMMAND_REQUEST good = run("InsertElements, good.txt");
    EXPECT_EQ(good.code, 0);
    EXPECT_EQ(layer_kind_counts_both(3, false).n[KIND_PAD], 1);
    EXPECT_EQ(layer_kind_counts_both(3, false).n[KIND_TRACE], 1);
    EXPECT_EQ(layer_kind_counts_both(4, false).n[KIND_TRACE], 1);
    // The third line fails: the first two lines' elements do not stay pending.
    file("bad.txt", "Pad, True, " + len(100) + ", X0, Y0, 7\n" +
                        "Pad, True, " + len(100) + ", X" + len(500) + ", Y0, 7\n" +
                        "Arc, True, " + len(10) + ", X0, Y0, X1, Y1, X2, Y2, 7\n");
    EXPECT_EQ(run("InsertElements, bad.txt").code, 5);
    EXPECT_FALSE(layer_has_data(7));
    EXPECT_TRUE(ELEMENT_TABLES[2].empty());
    EXPECT_TRUE(ELEMENT_TABLES[3].empty());
    // A later command commits nothing of it.
    EXPECT_EQ(run("InsertElements, good.txt").code, 0);
    EXPECT_FALSE(layer_has_data(7));
    file("hole.txt", "Hole, True, " + len(100) + ", ?, X0, Y0, 7\n");
    EXPECT_EQ(run("InsertElements, hole.txt").code, 5);
    file("nox.txt", "Pad, True, " + len(100) + ", 1, 2, 7\n");
    EXPECT_EQ(run("InsertElements, nox.txt").code, 5);
    EXPECT_FALSE(layer_has_data(7));
}

TEST_F(QuoteDfmVerbsTest, DeleteAndTransferHoles) {
    const int plated = drill_slot(1, 500, k_tool_plated);
    const int other = drill_slot(2, 500, k_tool_nonplated);
    pad(9, plated, {0, 0});
    pad(9, plated, {1000, 0});
    pad(9, other, {2000, 0});
    file("points.txt", "X" + len(0) + ", Y" + len(0) + "\nX" + len(2000) + ", Y0\n");
    ASSERT_EQ(run("DeleteHoles, " + len(500) + ", 9, points.txt").code, 0);
    EXPECT_EQ(layer_kind_counts_both(9, false).n[KIND_PAD], 1);
    ASSERT_EQ(run("TransferHoles, P, 9, 10").code, 0);
    EXPECT_EQ(layer_kind_counts_both(9, false).n[KIND_PAD], 0);
    EXPECT_EQ(layer_kind_counts_both(10, false).n[KIND_PAD], 1);
    EXPECT_EQ(run("TransferHoles, p, 9, 10").code, 5);
    EXPECT_EQ(run("SetToolDiameter, 1, " + len(600)).code, 0);
    EXPECT_EQ(g_tool_table.diameters[1], 600);
}

// ---- Net and rout.

// TracesToPolygon groups the layer's traces into routing paths as Group To Paths does and keeps
// the largest one's area; when the largest is open the layer yields no polygon, even beside a
// smaller closed outline.
TEST_F(QuoteDfmVerbsTest, TracesToPolygonKeepsTheLargestPathOnlyWhenItIsClosed) {
    const int thin = round_slot(21, 10);
    const auto outline = [&](int layer, std::vector<lPOINT> points) {
        EL_PLACE{0, layer, 1}.add_region(KIND_TRACE, thin);
        for (size_t i = 0; i + 1 < points.size(); ++i)
            ASSERT_TRUE(add_trace_item(END_PTS(points[i], points[i + 1])));
        ELEMENT_TABLES[0].raise_highest(layer);
    };
    const std::vector<lPOINT> square = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}};
    ASSERT_NO_FATAL_FAILURE(outline(7, square));
    ASSERT_NO_FATAL_FAILURE(outline(7, {{-5000, 20000}, {45000, 20000}, {45000, 30000}}));
    EXPECT_EQ(run("TracesToPolygon, 7").code, 5);
    EXPECT_EQ(layer_kind_counts_both(7, false).n[KIND_POLYGON], 0);

    ASSERT_NO_FATAL_FAILURE(outline(8, square));
    ASSERT_EQ(run("TracesToPolygon, 8").code, 0);
    const auto counts = layer_kind_counts_both(8, false);
    EXPECT_EQ(counts.n[KIND_POLYGON], 1);
    EXPECT_EQ(counts.n[KIND_TRACE], 0);
    EXPECT_EQ(counts.n[KIND_PATH], 0);
    double area = 0;
    for (SUBLAYER* sub = ELEMENT_TABLES[0].layers[8].head; sub; sub = sub->next)
        for (REGION* r = sub->first; r; r = r->next)
            if (r->kind == KIND_POLYGON)
                for (ITEM_LINK* item = r->first_item(); item; item = item->next)
                    area += std::fabs(static_cast<POLY_ITEM*>(item)->group.outline()->area());
    EXPECT_NEAR(area, 1e8, 1.0);
}

// A closed round rout path becomes a hole of its cut diameter; when no D code can be had for the
// hole (the table is full), the paths stay and nothing is added.
TEST_F(QuoteDfmVerbsTest, PathsToHolesKeepsThePathsWhenNoDCodeCanBeHad) {
    TOOL_DESC tool;
    tool.tool = 3;
    tool.diameter = 1000;
    tool.type = k_tool_rout;
    ASSERT_TRUE(g_tool_table.set_tool(tool));
    const auto round_path = [](int layer, double radius = 5000) {
        ROUTING_PATH p(lPOLY::from_circle(0, 0, radius), 3, 0, 0);
        ASSERT_TRUE(store_routing_path(EL_PLACE{0, layer, 1}, std::move(p)));
        ELEMENT_TABLES[0].raise_highest(layer);
    };
    // Tolerance 0 still fits a true circle: the fit allows 3 units.
    ASSERT_NO_FATAL_FAILURE(round_path(4));
    ASSERT_EQ(run("PathsToHoles, 0, " + len(20000) + ", Plated, 4").code, 0)
        << g_last_error_text.GetString();
    EXPECT_EQ(layer_kind_counts_both(4, false).n[KIND_PATH], 0);
    EXPECT_EQ(layer_kind_counts_both(4, false).n[KIND_PAD], 1);
    // Larger than the maximum diameter: kept.
    ASSERT_NO_FATAL_FAILURE(round_path(6));
    ASSERT_EQ(run("PathsToHoles, 0, " + len(5000) + ", Plated, 6").code, 0);
    EXPECT_EQ(layer_kind_counts_both(6, false).n[KIND_PATH], 1);

    // Another size, so that the hole's D code made above does not serve.
    ASSERT_NO_FATAL_FAILURE(round_path(5, 4000));
    APERTURE square;
    square.reset(k_shape_square);
    for (int n = 20000; g_dcode_table.count < k_dcode_slots; ++n) {
        square.x = n;
        ASSERT_TRUE(define_dcode(square, n));
    }
    EXPECT_NE(run("PathsToHoles, " + len(10) + ", " + len(20000) + ", Plated, 5").code, 0);
    EXPECT_EQ(layer_kind_counts_both(5, false).n[KIND_PATH], 1);
    EXPECT_EQ(layer_kind_counts_both(5, false).n[KIND_PAD], 0);
}

TEST_F(QuoteDfmVerbsTest, RoutViewOfALayerWithoutPolygonIsEmpty) {
    const COMMAND_REQUEST r = run("MakeRoutPCBView, 20, 21");
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(layer_has_data(20));
    // Contour mode on an empty layer makes nothing; path mode finds no path to make.
    EXPECT_EQ(run("ConvertDataToRoutPaths, 1, ClockWise, Right, 0, " + len(100)).code, 0);
    EXPECT_EQ(run("ConvertDataToRoutPaths, 1, ClockWise, Left, 0, " + len(100)).code, 5);
    // A square area becomes one routing path of a rout tool in contour mode.
    pad(2, define_test_dcode(20, k_shape_square, 10000, 0), {0, 0});
    ASSERT_EQ(run("ConvertDataToRoutPaths, 2, CounterClockWise, Left, 0, " + len(100)).code, 0);
    EXPECT_EQ(layer_kind_counts_both(2, false).n[KIND_PATH], 1);
    EXPECT_EQ(layer_kind_counts_both(2, false).n[KIND_PAD], 0);
    // A closed outline of traces becomes one path in path mode.
    const int thin = round_slot(21, 10);
    EL_PLACE{0, 3, 1}.add_region(KIND_TRACE, thin);
    const lPOINT c[5] = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(add_trace_item(END_PTS(c[i], c[i + 1])));
    ELEMENT_TABLES[0].raise_highest(3);
    ASSERT_EQ(run("ConvertDataToRoutPaths, 3, ClockWise, Left, 0, " + len(100)).code, 0);
    EXPECT_EQ(layer_kind_counts_both(3, false).n[KIND_PATH], 1);
    EXPECT_EQ(layer_kind_counts_both(3, false).n[KIND_TRACE], 0);
    EXPECT_EQ(std::string(run("OutlineIsUnbrokenPath, 3").answer.GetString()), "None\n");
    ASSERT_EQ(run("PathsToTraces, 3").code, 0);
    EXPECT_EQ(layer_kind_counts_both(3, false).n[KIND_TRACE], 4);
    EXPECT_EQ(std::string(run("OutlineIsUnbrokenPath, 3").answer.GetString()), "Closed\n");
    EXPECT_EQ(run("PathsToHoles, 0, 0, ?, 1").code, 5);
    EXPECT_EQ(run("PathsToHoles, 0, 0, Plated, 1").code, 0);
}

} // namespace

namespace {

// Path mode makes the layer active before grouping its traces into paths: a hidden layer's
// closed outline still becomes one routing path, and the layer is shown afterwards.
TEST_F(QuoteDfmVerbsTest, PathModeMakesAHiddenLayerActiveFirst) {
    const int thin = round_slot(21, 10);
    EL_PLACE{0, 3, 1}.add_region(KIND_TRACE, thin);
    const lPOINT c[5] = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 0}};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(add_trace_item(END_PTS(c[i], c[i + 1])));
    ELEMENT_TABLES[0].raise_highest(3);
    layer_desc(3).state &= uint8_t(~LAYER_VISIBLE);
    ASSERT_EQ(run("ConvertDataToRoutPaths, 3, ClockWise, Left, 0, " + len(100)).code, 0)
        << g_last_error_text.GetString();
    EXPECT_EQ(layer_kind_counts_both(3, false).n[KIND_PATH], 1);
    EXPECT_EQ(layer_kind_counts_both(3, false).n[KIND_TRACE], 0);
    EXPECT_TRUE(layer_desc(3).is_visible());
}

} // namespace
