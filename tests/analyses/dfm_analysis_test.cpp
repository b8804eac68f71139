// The DFM runner and its checks on small fixtures of known geometry: the report text and the
// scripted result file (golden texts), the feature-size and spacing thresholds, width modes,
// acid-trap sizes, hole spacing (large holes included) and the drill rules.
#include "analyses/dfm/DFM_ANALYSIS.h"
#include "analyses/dfm/DFM_PARAMETERS.h"
#include "analyses/dfm/dfm_checks.h"
#include "analyses/dfm/drill_rules.h"
#include "analyses/dfm/width_spacing.h"
#include "automation/CScriptServer.h"
#include "automation/dfm_members.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/REGION.h"
#include "database/element_insert.h"
#include "database/element_walks.h"
#include "database/layer_types.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/nc_import.h"
#include "polyops/set_operations.h"
#include "support/boolean_engine_guard.h"
#include "support/database_test_dcode.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/imported_test_copy.h"
#include "support/nc_import_env.h"
#include "view/markers.h"

#include "database/selection_moves.h"

#include <gtest/gtest.h>

#include "support/checkout_paths.h"
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

class DfmAnalysisTest : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        set_display_unit(1); // mil
        g_marker_list.clear();
        round_ = define_test_dcode(10, k_shape_circle, 1000, 0);
        layer_desc(1).type = k_lt_sig;
    }
    void TearDown() override {
        g_marker_list.clear();
        NcImportEnv::TearDown();
    }
    // Gives back the display unit SetUp changes, so that later tests in the same process read
    // their reports in their own units.
    UnitsSnapshot units_;
    void polygon(int layer, lPOLYGROUP* g) {
        g->orient(true);
        EL_PLACE{0, layer, 1}.add_region(KIND_POLYGON, NO_SLOT);
        add_polygon_item(g);
        ELEMENT_TABLES[0].raise_highest(layer);
    }
    void square(int layer, lRECT r, const lRECT* hole = nullptr) {
        auto* g = new lPOLYGROUP(lPOLY(r));
        if (hole)
            g->add_hole(new lPOLY(*hole));
        polygon(layer, g);
    }
    // One group made of rectangles united.
    void united(int layer, std::vector<lRECT> parts) {
        lPOLYGROUP_CHAIN chain;
        for (const lRECT& r : parts)
            chain.push_front(new lPOLYGROUP(lPOLY(r)));
        lPOLYGROUP* u = combine_groups(chain.head, nullptr, SET_CLEAN_OUTLINE);
        ASSERT_NE(u, nullptr);
        ASSERT_EQ(u->next, nullptr);
        polygon(layer, u);
    }
    void drill(int layer, int slot, lPOINT p) {
        EL_PLACE{0, layer, 1}.add_region(KIND_PAD, slot);
        add_pad_item(p);
        ELEMENT_TABLES[0].raise_highest(layer);
    }
    static LAYER_CHOOSER_BASE layers(std::vector<int> numbers) {
        LAYER_CHOOSER_BASE set;
        for (int n : numbers)
            set.set(n, true);
        return set;
    }
    // The lengths of the segment markers, sorted.
    static std::vector<int64_t> segment_lengths() {
        std::vector<int64_t> out;
        for (const GX_MARKER& m : g_marker_list.markers)
            if (m.kind == 2) {
                const lRECT b = m.int_box();
                out.push_back(std::llround(std::hypot(double(b.xmax) - b.xmin, double(b.ymax) - b.ymin)));
            }
        std::sort(out.begin(), out.end());
        return out;
    }
    int run_spacing(int32_t spacing) {
        DFM_ANALYSIS a(0, 0, layers({1}));
        a.spacing_between_areas = 1;
        a.spacing = spacing;
        run_spacing_violations(a);
        return int(count_dfm_markers());
    }
    // The markers of the minimum-drill rule alone on layer 2.
    size_t min_drill_markers(int32_t rule) {
        g_marker_list.clear();
        DFM_ANALYSIS a(0, 0, layers({2}));
        a.min_drill_size_on = 1;
        a.min_drill_size = rule;
        a.hole_spacing_on = 0;
        a.double_hits = 0;
        run_drill_violations(a);
        return count_dfm_markers();
    }
    EngineGuard engine;
    int round_ = 0;
};

GX_MARKER* point_marker(DFM_ANALYSIS& a, int layer, int other, int32_t x, int32_t y,
                        const char* text) {
    a.current_layer = layer;
    a.other_layer = other;
    return a.add_point_violation_text(x, y, text);
}

TEST_F(DfmAnalysisTest, ReportNumbersTakeTheWidthOfTheMarkerCount) {
    DFM_ANALYSIS a(0, 0, layers({}));
    for (int i = 0; i < 9; ++i)
        point_marker(a, 3, 0, 1000 * i, 0, "Double hits violation");
    const std::string nine = dfm_report_text("Drill").GetString();
    EXPECT_EQ(nine.substr(0, nine.find('\n')), "   Layer Drill           At");
    EXPECT_NE(nine.find("\n9)   3   Double hits vio 8 0\n"), std::string::npos) << nine;
    point_marker(a, 4, 7, 1000, 2000, "Hole spacing");
    const std::string ten = dfm_report_text("Drill").GetString();
    EXPECT_EQ(ten.substr(0, ten.find('\n')), "    Layer Drill           At");
    EXPECT_NE(ten.find("\n 1)   3   Double hits vio 0 0\n"), std::string::npos) << ten;
    // Another layer named in the marker is shown; none is not.
    EXPECT_NE(ten.find("\n10)   4   Hole spacing    1 2 (vs #7)\n"), std::string::npos) << ten;
    EXPECT_EQ(std::count(ten.begin(), ten.end(), '\n'), 13);
}

TEST_F(DfmAnalysisTest, NoSpacingEntriesArePrintedOnceAndLeaveTheList) {
    DFM_ANALYSIS a(0, 0, layers({}));
    add_no_spacing_entry(5);
    a.current_layer = 6;
    a.add_segment_violation(END_PTS(0, 0, 3000, 4000));
    EXPECT_EQ(count_dfm_markers(), 1u);
    const std::string text = dfm_report_text("Spacing").GetString();
    EXPECT_EQ(text,
              "   Layer Spacing         At\n"
              "-------------------------------------------------------\n"
              "1)   5   No spacing. Missing data or only one connected area\n"
              "2)   6   5               (0, 0) (3, 4)\n"
              "-------------------------------------------------------\n")
        << text;
    EXPECT_EQ(g_marker_list.markers.size(), 1u);
}

TEST_F(DfmAnalysisTest, ZeroLengthSegmentIsAPointAndTheResultFileIsGolden) {
    TestFolder folder;
    DFM_ANALYSIS a(0, 0, layers({}));
    a.current_layer = 2;
    GX_MARKER* p = a.add_segment_violation(END_PTS(5000, 6000, 5000, 6000), nullptr, "Hole spacing");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, 1);
    EXPECT_EQ(p->text, CString("Hole spacing"));
    a.current_layer = 3;
    a.add_segment_violation(END_PTS(1000, 2500, 0, -1500));
    add_no_spacing_entry(4);
    g_last_error_code = 0;
    const std::string path = folder.file("result.txt");
    write_dfm_violations_file(path.c_str());
    EXPECT_EQ(folder.read("result.txt"), "2, 5, 6, 5, 6\r\n3, 1, 2.5, 0, -1.5");
    // Nothing is written after an error, nor without a path.
    g_last_error_code = 136;
    write_dfm_violations_file(folder.file("other.txt").c_str());
    EXPECT_FALSE(std::filesystem::exists(folder.file("other.txt")));
    g_last_error_code = 0;
}

TEST_F(DfmAnalysisTest, TheBudgetEndsTheRunWithTheMarkersFoundSoFar) {
    DFM_ANALYSIS a(0, 0, layers({}));
    a.violations_left = 2;
    EXPECT_NE(a.add_point_violation(0, 0), nullptr);
    EXPECT_THROW(a.add_point_violation(1, 1), TOO_MANY_ERRORS);
    EXPECT_EQ(count_dfm_markers(), 2u);
}

struct ThresholdCase {
    int32_t feature, sliver, method;
    bool runs;
    int32_t feature_used, method_used;
};

class DfmWidthThresholds : public DfmAnalysisTest,
                           public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(DfmWidthThresholds, FeatureSizeIsPreparedAsTheCheckUsesIt) {
    const ThresholdCase& c = GetParam();
    square(1, lRECT(0, 0, 100000, 100000));
    DFM_ANALYSIS a(0, 0, layers({1}));
    a.feature_size = c.feature;
    a.sliver_size = c.sliver;
    a.width_method = c.method;
    run_width_violations(a);
    EXPECT_EQ(a.check_width != 0, c.runs);
    if (c.runs) {
        EXPECT_EQ(a.feature_size, c.feature_used);
        EXPECT_EQ(a.width_method, c.method_used);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DfmWidthThresholds,
                         ::testing::Values(ThresholdCase{1003, 0, 0, true, 1000, 0},
                                           ThresholdCase{104, 0, 0, true, 100, 0},
                                           ThresholdCase{103, 0, 2, true, 100, 2},
                                           ThresholdCase{3, 0, 0, false, 0, 0},
                                           ThresholdCase{3, 50, 2, true, 0, 1},
                                           ThresholdCase{500, 0, 1, false, 0, 0}));

TEST_F(DfmAnalysisTest, SpacingRuleAbove20IsSearchedTwoUnitsShorter) {
    // Gaps of 19 and 18 between three squares; each gap is reported at both of its ends.
    square(1, lRECT(0, 0, 10000, 10000));
    square(1, lRECT(10019, 0, 20000, 10000));
    square(1, lRECT(0, 10018, 10000, 20000));
    run_spacing(21);
    EXPECT_EQ(segment_lengths(), (std::vector<int64_t>{18, 18})) << "limit 19: only the gap of 18";
    g_marker_list.clear();
    run_spacing(20);
    EXPECT_EQ(segment_lengths(), (std::vector<int64_t>{18, 18, 19, 19})) << "limit 20: both";
    g_marker_list.clear();
    // Edges closer than 4 units touch.
    clear_database(true, true);
    square(1, lRECT(0, 0, 10000, 10000));
    square(1, lRECT(10003, 0, 20000, 10000));
    EXPECT_EQ(run_spacing(1000), 0);
}

// Selecting a layer's elements does not hide them from a check: the same gaps are found with
// the elements all selected, and with half of them selected.
TEST_F(DfmAnalysisTest, SelectedElementsAreCheckedAsTheOthers) {
    square(1, lRECT(0, 0, 10000, 10000));
    square(1, lRECT(10500, 0, 20000, 10000));
    run_spacing(1000);
    const std::vector<int64_t> unselected = segment_lengths();
    ASSERT_EQ(unselected, (std::vector<int64_t>{500, 500}));
    g_marker_list.clear();
    ASSERT_GT(select_all(true), 0);
    ASSERT_FALSE(ELEMENT_TABLES[0].layers[1].count);
    run_spacing(1000);
    EXPECT_EQ(segment_lengths(), unselected) << "all selected";
    g_marker_list.clear();
    square(1, lRECT(0, 10400, 10000, 20000)); // unselected, 400 above the first
    run_spacing(1000);
    EXPECT_EQ(segment_lengths(), (std::vector<int64_t>{400, 400, 500, 500})) << "mixed";
}

TEST_F(DfmAnalysisTest, AGapFilledByAThirdAreaIsNotReported) {
    square(1, lRECT(0, 0, 10000, 10000));
    square(1, lRECT(10500, 0, 20000, 10000));
    run_spacing(1000);
    EXPECT_EQ(segment_lengths(), (std::vector<int64_t>{500, 500}));
    g_marker_list.clear();
    // A thin strip in the middle of the gap, longer than it, apart from both: the gap is now two
    // smaller ones and the 500 across it is blocked.
    square(1, lRECT(10100, -1000, 10400, 11000));
    run_spacing(250);
    EXPECT_FALSE(segment_lengths().empty());
    for (int64_t len : segment_lengths())
        EXPECT_EQ(len, 100);
    g_marker_list.clear();
    run_spacing(1000);
    for (int64_t len : segment_lengths())
        EXPECT_NE(len, 500) << "the island blocks the gap between the two squares";
}

TEST_F(DfmAnalysisTest, WidthModesSeparateNecksFromSliverTips) {
    // A dumbbell: two squares joined by a neck 500 wide and 4000 long.
    united(1, {lRECT(0, 0, 10000, 10000), lRECT(14000, 0, 24000, 10000),
               lRECT(9000, 4750, 15000, 5250)});
    const auto run = [&](int method) {
        g_marker_list.clear();
        DFM_ANALYSIS a(0, 0, layers({1}));
        a.feature_size = 1003;
        a.sliver_size = 1003;
        a.width_method = method;
        run_width_violations(a);
        return segment_lengths();
    };
    const std::vector<int64_t> necks = run(0);
    ASSERT_FALSE(necks.empty());
    for (int64_t len : necks)
        EXPECT_EQ(len, 500);
    EXPECT_EQ(run(2).size(), necks.size());
    EXPECT_TRUE(run(1).empty()) << "a neck is no sliver";
    // A thin polygon everywhere narrower than the limit: one finding in modes 1 and 2.
    clear_database(true, true);
    square(1, lRECT(0, 0, 20000, 400));
    EXPECT_TRUE(run(0).empty());
    EXPECT_EQ(run(1), std::vector<int64_t>{400});
    EXPECT_EQ(run(2), std::vector<int64_t>{400});
}

// A bent trace 400 wide: its largest inscribed circle, in the bend, is 469 across, and the
// segment through that circle runs from the inner corner to the outer one, 566 long. Under a
// limit between the two the trace is thinner than the limit everywhere and has no neck, as a
// straight one of the same width has none; both modes that report slivers still measure it.
TEST_F(DfmAnalysisTest, ABentTraceThinnerThanTheLimitHasNoNeck) {
    const auto run = [&](int method) {
        g_marker_list.clear();
        DFM_ANALYSIS a(0, 0, layers({1}));
        a.feature_size = 506; // the check's limit is 503
        a.sliver_size = 506;
        a.width_method = method;
        run_width_violations(a);
        return segment_lengths();
    };
    united(1, {lRECT(0, 0, 20000, 400), lRECT(0, 0, 400, 20000)});
    EXPECT_TRUE(run(0).empty()) << "the bent trace's own width is no neck";
    const std::vector<int64_t> both = run(2);
    ASSERT_FALSE(both.empty());
    for (int64_t len : both)
        EXPECT_LT(len, 503);
    clear_database(true, true);
    square(1, lRECT(0, 0, 20000, 400));
    EXPECT_TRUE(run(0).empty());
    EXPECT_EQ(run(2), std::vector<int64_t>{400});
}

TEST_F(DfmAnalysisTest, OpenAcidTrapSizeBelow50IsRefused) {
    square(1, lRECT(0, 0, 10000, 10000));
    const auto run = [&](int32_t open) {
        g_marker_list.clear();
        g_last_error_text.Empty();
        DFM_ANALYSIS a(0, 0, layers({1}));
        a.spacing_within_area = a.open_acid_traps = 1;
        a.open_acid_trap = open;
        a.acid_trap_aspect_ratio = 0.35;
        run_spacing_violations(a);
        return std::string(g_last_error_text.GetString());
    };
    EXPECT_NE(run(49).find("Open acid trap value is too small"), std::string::npos);
    EXPECT_EQ(run(50), "");
}

TEST_F(DfmAnalysisTest, ClosedTrapsAreSmallHolesAndOpenTrapsNarrowNotches) {
    // A hole 500 square (closed trap at 500, not at 499) ...
    const lRECT hole(20000, 20000, 20500, 20500);
    const auto closed = [&](int32_t size) {
        g_marker_list.clear();
        DFM_ANALYSIS a(0, 0, layers({1}));
        a.spacing_within_area = a.closed_acid_traps = 1;
        a.closed_acid_trap = size;
        a.acid_trap_aspect_ratio = 0.35;
        run_spacing_violations(a);
        return count_dfm_markers();
    };
    square(1, lRECT(0, 0, 40000, 40000), &hole);
    EXPECT_EQ(closed(500), 1u) << "the inscribed diameter equals the size";
    EXPECT_EQ(closed(499), 0u);
    // ... and a notch 600 wide and 5000 deep cut into an edge: an open trap for a size of 1000,
    // none when it is only 700 deep.
    const auto open_traps = [&]() {
        g_marker_list.clear();
        DFM_ANALYSIS a(0, 0, layers({1}));
        a.spacing_within_area = a.open_acid_traps = 1;
        a.open_acid_trap = 1000;
        a.acid_trap_aspect_ratio = 0.35;
        run_spacing_violations(a);
        return count_dfm_markers();
    };
    clear_database(true, true);
    united(1, {lRECT(0, 0, 10000, 40000), lRECT(10600, 0, 40000, 40000),
               lRECT(9000, 5000, 12000, 40000)});
    EXPECT_EQ(open_traps(), 1u);
    clear_database(true, true);
    united(1, {lRECT(0, 0, 10000, 40000), lRECT(10600, 0, 40000, 40000),
               lRECT(9000, 700, 12000, 40000)});
    EXPECT_EQ(open_traps(), 0u) << "a shallow notch: its mouth is wider than a third of its sides";
}

// The open-trap search takes arcs that bulge at most 5 units from their chord as straight edges:
// a chord of 1000 with radius 25003 bulges 4.9999, with radius 24990 5.002.
TEST(DfmAcidTrapArcs, ArcsBulgingAtMostFiveUnitsBecomeStraight) {
    const struct {
        int32_t radius;
        bool straight;
    } cases[] = {{25003, true}, {24990, false}, {500, false}, {1000000, true}};
    for (const auto& c : cases) {
        const int32_t cx = 10000 - int32_t(std::lround(std::sqrt(double(c.radius) * c.radius - 250000.0)));
        const int32_t words[] = {0,     0, ARC_MARKER, cx, 500, c.radius, 1, 10000, 0,
                                 10000, 1000, 0,       1000};
        lPOLY poly;
        poly.set_coords(words, 13, 4);
        poly.recount();
        ASSERT_TRUE(poly.has_arcs());
        EXPECT_EQ(straighten_shallow_arcs(poly, 5), c.straight) << c.radius;
        EXPECT_EQ(poly.has_arcs(), !c.straight) << c.radius;
        EXPECT_EQ(poly.count, 4);
        EXPECT_EQ(poly.vertex_point(poly.next_vertex_index(0)), lPOINT(10000, 0));
        EXPECT_EQ(poly.used, c.straight ? 8 : 13);
    }
}

TEST_F(DfmAnalysisTest, HoleSpacingComparesLargeHolesFarApart) {
    const int small = define_test_dcode(11, k_shape_drill, 3000, 1);
    const int large = define_test_dcode(12, k_shape_drill, 100000, 2);
    layer_desc(2).type = k_lt_dri;
    drill(2, small, {0, 0});
    drill(2, small, {4000, 0}); // gap 1000
    drill(2, large, {0, 300000});
    drill(2, large, {150000, 300000}); // gap 50000
    DFM_ANALYSIS a(0, 0, layers({2}));
    a.hole_spacing = 2000;
    a.hole_spacing_large = 60000;
    a.hs_diam_large = 90000;
    a.current_layer = 2;
    check_hole_spacing(a);
    EXPECT_EQ(segment_lengths(), (std::vector<int64_t>{1000, 50000}));
    for (const GX_MARKER& m : g_marker_list.markers)
        EXPECT_EQ(m.text, CString("Hole spacing"));
}

TEST_F(DfmAnalysisTest, DoubleHitsOfOneToolAreOneViolation) {
    const int t1 = define_test_dcode(11, k_shape_drill, 3000, 1); // tool 1
    layer_desc(2).type = k_lt_dri;
    drill(2, t1, {0, 0});
    drill(2, t1, {0, 0});
    drill(2, t1, {9000, 0});
    DFM_ANALYSIS a(0, 0, layers({2}));
    a.double_hits = 1;
    a.hole_spacing_on = 0;
    run_drill_violations(a);
    ASSERT_EQ(count_dfm_markers(), 1u);
    EXPECT_EQ(g_marker_list.markers.front().text, CString("Double hits violation"));
}

TEST_F(DfmAnalysisTest, MembersCheckTheirArgumentsAndLeaveTheMarkerCount) {
    square(1, lRECT(0, 0, 10000, 10000));
    square(1, lRECT(10500, 0, 20000, 10000));
    CScriptServer server;
    server.last_item_count = 7;
    // No rule at all: nothing runs.
    dfm_spacing_violations(server, "All", 0, 0, 0, 0, 0, 0.35, "");
    EXPECT_EQ(server.last_item_count, 0);
    EXPECT_TRUE(g_marker_list.markers.empty());
    // A ratio outside 0..1 is refused with error 136.
    dfm_spacing_violations(server, "All", 0, 1.0, 0, 0, 0, 1.5, "");
    EXPECT_EQ(g_last_error_code, 136);
    EXPECT_EQ(server.last_item_count, 0);
    // A width method outside 0..2 likewise.
    dfm_width_violations(server, "1", 0, 1.0, 1.0, 3, "");
    EXPECT_EQ(g_last_error_code, 136);
    // The spacing of 0.5 mil (500 units) is below a rule of 1 mil.
    const double rule = 1000.0 / g_user_unit_factor;
    dfm_spacing_violations(server, "All", 0, rule, 0, 0, 0, 0.35, "");
    EXPECT_EQ(g_last_error_code, 0);
    EXPECT_EQ(server.last_item_count, 2) << "the gap at both its ends";
    EXPECT_EQ(segment_lengths(), (std::vector<int64_t>{500, 500}));
    // A report in a folder that does not exist is refused before the check runs (which may take
    // many seconds on a board): the markers of the run before stay as they were, though each of
    // these checks would have found none (a rule below the gap) or others (a width rule above
    // the squares' width).
    TestFolder folder;
    const std::string missing = folder.file("nowhere/report.txt");
    const std::vector<int64_t> before = segment_lengths();
    dfm_spacing_violations(server, "All", 0, rule / 4, 0, 0, 0, 0.35, missing.c_str());
    EXPECT_EQ(segment_lengths(), before);
    dfm_width_violations(server, "1", 0, 30 * rule, 30 * rule, 0, missing.c_str());
    EXPECT_EQ(segment_lengths(), before);
    dfm_find_minimum(server, "1", 0, 1, missing.c_str());
    EXPECT_EQ(segment_lengths(), before);
    EXPECT_FALSE(std::filesystem::exists(folder.file("nowhere")));
}

TEST_F(DfmAnalysisTest, RealDrillFileWithOneHitDuplicated) {
    // hellboard's drill program with its first hit given twice.
    TestFolder folder;
    std::ifstream in(std::string(QUILLON_TESTDATA_DIR) +
                     "/gerbv/example/hellboard/hellboard.plated-drill.cnc");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    std::string line;
    bool doubled = false;
    std::map<std::string, double> tool_inches;
    const std::regex tool_def("^T([0-9]+)C([0-9.]+)");
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, tool_def))
            tool_inches[m[1]] = std::stod(m[2]);
        text << line << "\n";
        if (!doubled && line.size() > 1 && line[0] == 'X') {
            text << line << "\n";
            doubled = true;
        }
    }
    ASSERT_TRUE(doubled);
    folder.write("board.cnc", text.str());
    ASSERT_TRUE(import_nc_file(folder.file("board.cnc").c_str(), 2));
    layer_desc(2).type = k_lt_dri;
    {
        DFM_ANALYSIS a(0, 0, layers({2}));
        a.double_hits = 1;
        a.hole_spacing_on = 0;
        run_drill_violations(a);
    }
    ASSERT_EQ(count_dfm_markers(), 1u);
    EXPECT_EQ(g_marker_list.markers.front().text, CString("Double hits violation"));
    // The smallest drill of the file's tool list: a rule one unit above it flags exactly its
    // hits (the doubled one included), a rule at it flags nothing.
    ASSERT_FALSE(tool_inches.empty());
    double smallest = 1e9;
    for (const auto& [tool, inches] : tool_inches)
        smallest = std::min(smallest, inches);
    const int32_t smallest_db = VALUE_WITH_UNITS(smallest, 0).to_db();
    EXPECT_EQ(min_drill_markers(smallest_db), 0u);
    size_t expected = 0;
    for (int table : {0, 1})
        for (const SUBLAYER* sl = ELEMENT_TABLES[table].layers[2].head; sl; sl = sl->next)
            for (const REGION* r = sl->first; r; r = r->next)
                if (r->kind == KIND_PAD) {
                    const APERTURE* ap = aperture_of_slot(r->slot);
                    if (ap && ap->get_size(false).x == smallest_db)
                        expected += size_t(r->item_count());
                }
    EXPECT_GT(expected, 1u);
    EXPECT_EQ(min_drill_markers(smallest_db + 1), expected);
}

// Hole spacing on a real drill program (ekf2's drill0: 2,702 holes of 12 tools, 0.012 to 0.134
// inch) against a brute force over all pairs: the holes at the ends of the markers are exactly
// those with a neighbour closer than their rule, large holes (and their own, wider rule)
// included.
TEST_F(DfmAnalysisTest, HoleSpacingOnARealDrillProgramEqualsABruteForceOverAllPairs) {
    ASSERT_TRUE(import_nc_file(
        (std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/ekf2/drill0.exc").c_str(), 2));
    layer_desc(2).type = k_lt_dri;
    struct H {
        lPOINT c;
        int64_t d;
    };
    std::vector<H> holes;
    for (int table : {0, 1})
        for (const SUBLAYER* sl = ELEMENT_TABLES[table].layers[2].head; sl; sl = sl->next)
            for (const REGION* r = sl->first; r; r = r->next) {
                const APERTURE* ap = r->kind == KIND_PAD ? aperture_of_slot(r->slot) : nullptr;
                if (ap && ap->shape == k_shape_drill && ap->get_size(false).x > 0)
                    for (const lPOINT& p : point_list_of_region(r))
                        holes.push_back({p, ap->get_size(false).x});
            }
    ASSERT_GT(holes.size(), 2000u);
    const int64_t mil = std::llround(g_db_units_per_mil);
    const int64_t small_rule = 30 * mil, large_rule = 200 * mil, large_from = 50 * mil;
    const auto gap = [](const H& a, const H& b) {
        const double d = std::hypot(double(a.c.x) - b.c.x, double(a.c.y) - b.c.y);
        return std::llround(d) - b.d / 2 - a.d / 2;
    };
    std::set<size_t> violating;
    std::map<size_t, int64_t> nearest; // each violating hole's smallest gap
    size_t large_pairs = 0;
    for (size_t i = 0; i < holes.size(); ++i)
        for (size_t j = i + 1; j < holes.size(); ++j) {
            const bool large = std::max(holes[i].d, holes[j].d) >= large_from;
            const int64_t g = std::max<int64_t>(0, gap(holes[i], holes[j]));
            if (g < (large ? large_rule : small_rule)) {
                violating.insert(i);
                violating.insert(j);
                for (size_t k : {i, j})
                    if (!nearest.count(k) || g < nearest[k])
                        nearest[k] = g;
                large_pairs += large ? 1 : 0;
            }
        }
    ASSERT_GT(violating.size(), 10u);
    ASSERT_GT(large_pairs, 0u) << "the rule of large holes is exercised";
    {
        DFM_ANALYSIS a(0, 0, layers({2}));
        a.hole_spacing_on = 1;
        a.double_hits = 0;
        a.hole_spacing = int32_t(small_rule);
        a.hole_spacing_large = int32_t(large_rule);
        a.hs_diam_large = int32_t(large_from);
        run_drill_violations(a);
    }
    ASSERT_GT(count_dfm_markers(), 0u);
    // A marker's end is a hole's centre (overlapping holes) or the point where the line between
    // the centres leaves the hole.
    std::set<size_t> touched;
    std::map<size_t, double> shortest; // the shortest marker at each hole
    for (const GX_MARKER& m : g_marker_list.markers) {
        const double length = std::hypot(m.box[2] - m.box[0], m.box[3] - m.box[1]);
        for (int end : {0, 2}) {
            const double x = m.box[end], y = m.box[end + 1];
            bool found = false;
            for (size_t i = 0; i < holes.size(); ++i) {
                const double d = std::hypot(holes[i].c.x - x, holes[i].c.y - y);
                if (d <= 1.0 || std::fabs(d - double(holes[i].d) / 2) <= 1.5) {
                    if (violating.count(i)) {
                        touched.insert(i);
                        found = true;
                        if (!shortest.count(i) || length < shortest[i])
                            shortest[i] = length;
                    }
                }
            }
            EXPECT_TRUE(found) << "marker end " << x << ", " << y << " is on no violating hole";
        }
    }
    // A hole's own marker joins it to its nearest violating neighbour: where they do not
    // overlap, the shortest marker at the hole is that gap.
    size_t compared = 0;
    for (const auto& [i, g] : nearest)
        if (g > 2 && shortest.count(i)) {
            ++compared;
            EXPECT_NEAR(shortest[i], double(g), 2.0) << "hole at " << holes[i].c.x << ", "
                                                     << holes[i].c.y;
        }
    EXPECT_GT(compared, 10u);
    std::vector<size_t> missed;
    for (size_t i : violating)
        if (!touched.count(i))
            missed.push_back(i);
    EXPECT_TRUE(missed.empty()) << missed.size() << " violating holes without a marker, first at "
                                << holes[missed.empty() ? 0 : missed[0]].c.x << ", "
                                << holes[missed.empty() ? 0 : missed[0]].c.y;
}

// On a layer drawn with round apertures only (hellboard's fabrication drawing: strokes and flashes
// of three round apertures, no regions), the minimum width is the narrowest aperture's diameter.
TEST_F(DfmAnalysisTest, MinimumWidthOfARoundApertureLayerIsItsNarrowestAperture) {
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(
        import_gerber_test_copy(folder, "gerbv/example/hellboard/hellboard.fab.gbr", 1));
    layer_desc(1).type = k_lt_sig;
    layer_desc(1).state |= LAYER_VISIBLE;
    int32_t narrowest = INT32_MAX;
    for (int table : {0, 1})
        for (const SUBLAYER* sl = ELEMENT_TABLES[table].layers[1].head; sl; sl = sl->next)
            for (const REGION* r = sl->first; r; r = r->next) {
                const APERTURE* ap = aperture_of_slot(r->slot);
                ASSERT_TRUE(r->kind != KIND_POLYGON && ap && ap->shape == k_shape_circle);
                narrowest = std::min(narrowest, ap->get_size(false).x);
            }
    ASSERT_LT(narrowest, INT32_MAX);
    {
        DFM_ANALYSIS a(0, 0, layers({1}));
        g_verbosity = 0;
        find_minimum_values(a, 1);
    }
    ASSERT_EQ(g_marker_list.markers.size(), 1u);
    const GX_MARKER& m = g_marker_list.markers.front();
    ASSERT_EQ(m.kind, 2);
    const double width = std::hypot(m.box[2] - m.box[0], m.box[3] - m.box[1]);
    EXPECT_NEAR(width, double(narrowest), 1.5);
}

// The smallest drill of real drill programs against @tracespace/parser, a reader apart from ours
// (tests/analyses/data/drill_tools.txt, written once by scripts/make_drill_tools_fixture.sh): a
// minimum-drill rule at its diameter flags nothing; one unit above it flags exactly the hits
// drilled with it.
struct TracespaceDrill {
    std::string path;
    int unit = k_unit_inch;
    double smallest = 0;
    size_t hits = 0;
};

std::vector<TracespaceDrill> tracespace_drills() {
    std::vector<TracespaceDrill> out;
    std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/tests/analyses/data/drill_tools.txt");
    std::string path, unit;
    double smallest = 0;
    size_t hits = 0;
    while (in >> path >> unit >> smallest >> hits)
        out.push_back({path, unit == "mm" ? int(k_unit_mm) : int(k_unit_inch), smallest, hits});
    return out;
}

class DfmSmallestDrill : public DfmAnalysisTest,
                         public ::testing::WithParamInterface<TracespaceDrill> {};

TEST_P(DfmSmallestDrill, RuleAtTheParsersSmallestDrillFlagsExactlyItsHits) {
    const TracespaceDrill& d = GetParam();
    ASSERT_TRUE(import_nc_file((std::string(QUILLON_TESTDATA_DIR) + "/" + d.path).c_str(), 2));
    layer_desc(2).type = k_lt_dri;
    const int32_t smallest_db = VALUE_WITH_UNITS(d.smallest, d.unit).to_db();
    EXPECT_EQ(min_drill_markers(smallest_db), 0u);
    EXPECT_EQ(min_drill_markers(smallest_db + 1), d.hits);
}

INSTANTIATE_TEST_SUITE_P(RealDrillPrograms, DfmSmallestDrill, ::testing::ValuesIn(tracespace_drills()),
                         [](const ::testing::TestParamInfo<TracespaceDrill>& info) {
                             std::string name = info.param.path.substr(info.param.path.rfind('/') + 1);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(DfmSmallestDrillFixture, ListsEveryProgram) {
    EXPECT_EQ(tracespace_drills().size(), 9u);
}

} // namespace

// The clean-up of spacing findings: two findings that cross, each joining a different pair of
// groups. The DFM spacing check keeps one mark where gaps cross (the shorter); the design-rule
// check keeps both, since each pair is a violation of its own. Two crossing findings of one
// pair of groups are one in both.
TEST(SpacingFindingsCleanUp, CrossingFindingsOfOtherPairsStandOnlyWhenAsked) {
    struct COUNT : DIM_VIOLATION_COLLECTOR {
        void callback(const END_PTS& s, uint32_t, const lPOLY*) override {
            lengths.push_back(
                std::llround(std::hypot(double(s.p2.x) - s.p1.x, double(s.p2.y) - s.p1.y)));
        }
        std::vector<int64_t> lengths;
    };
    lPOLY pa, pb, pc, pd;
    lPOLYGROUP ga, gb, gc, gd;
    const END_PTS long_gap{lPOINT(-450, 0), lPOINT(450, 0)};
    const END_PTS short_gap{lPOINT(0, -420), lPOINT(0, 420)};
    struct CASE {
        CROSSING_FINDINGS crossing;
        bool one_pair;
        std::vector<int64_t> kept;
    };
    const CASE cases[] = {{CROSSING_FINDINGS::drop_longer, false, {840}},
                          {CROSSING_FINDINGS::drop_longer_of_one_pair, false, {900, 840}},
                          {CROSSING_FINDINGS::drop_longer, true, {840}},
                          {CROSSING_FINDINGS::drop_longer_of_one_pair, true, {840}}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.crossing) << " " << c.one_pair);
        COUNT count;
        {
            FILTERED_DIM_VIOLATION_COLLECTOR filter(2000, &count, c.crossing);
            filter.add(long_gap, 900, &pa, &pc, &ga, &gc);
            // Other polygons either way (an outline and a hole of one group are two), so that
            // only the crossing can drop one.
            if (c.one_pair)
                filter.add(short_gap, 840, &pb, &pd, &gc, &ga);
            else
                filter.add(short_gap, 840, &pb, &pd, &gb, &gd);
        }
        EXPECT_EQ(count.lengths, c.kept);
    }
}
