// Scale and swell of the selection: which apertures grow in place and which move to a fresh
// D code of the range, the refusals that change nothing (a full range, a tool shared with
// unselected elements), percentages, what a scale deletes and counts, arcs under unequal
// factors, a scale and its inverse, and Undo giving back D codes and elements.
#include "editing/scale_swell.h"

#include "database/DCODE_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/TOOL_TABLE.h"
#include "database/element_insert.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/lPOLYGROUP.h"
#include "gerber_nc_import/IMPORT_OPTIONS.h"
#include "gerber_nc_import/import_dispatch.h"
#include "layers_dcodes/TRANSCODE_REPORT.h"
#include "support/database_test_dcode.h"
#include "support/database_undo_env.h"
#include "support/test_data_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// Parameters and settings live in globals that outlast a test, so the fixture puts them back to
// defaults with zero flags before each one. Tests set just what differs from that, which is why a
// lone changed field is enough to steer a case.
class ScaleSwell : public UndoTestEnv {
protected:
    void SetUp() override {
        UndoTestEnv::SetUp();
        g_scale_params = SCALE_PARAMS();
        g_swell_params = SWELL_PARAMS();
        g_app_settings.set(settings_field::scale_flags, uint8_t(0));
        g_app_settings.set(settings_field::swell_flags, uint8_t(0));
        g_last_error_code = 0;
    }
    // Keyed by D code number instead of table slot, so two images are equal when the same numbers
    // carry the same described apertures, wherever the entries sit. Comparing the maps also
    // catches a D code that was added or removed.
    static std::map<int, std::string> table_image() {
        std::map<int, std::string> out;
        for_each_dcode([&](DIX_DESC& e) { out[e.number] = e.aperture.describe().str(); });
        return out;
    }
    // Takes database units but stores mils, since the parameter carries its own unit. An amount of
    // 500 is stored as 0.5 mil, which is the figure the status texts show.
    static void swell_by(int32_t db) {
        g_swell_params.is_percent = false;
        g_swell_params.length = VALUE_WITH_UNITS(double(db) / db_units_per(k_unit_mil), k_unit_mil);
    }
    // The D code must be defined: the pointer from find_dcode is used without a check. A test
    // unsure whether the entry exists asserts that first, as the one for D200 does.
    static int32_t size_of(int number) { return find_dcode(number)->aperture.x; }
    static std::string status() { return g_status_text.GetString(); }
};

// Swell by an absolute amount over D10 (a 1000-unit circle); the range is 200-201.
struct SwellCase {
    const char* name;
    bool unselected_d10; // a third pad of D10 that is not selected
    bool range_full;     // D200 and D201 in use
    bool transcode_all;  // "Transcode all swelled D Codes"
    // Expected return of swell_selection. When false, the three fields below matter less: D10 is
    // still checked, the other two are not reached.
    bool ok;
    int32_t d10_after; // the size of D10 afterwards
    int pads_on_d200;  // selected pads moved to D200
    // Compared on success alone, so the refused row leaves it empty.
    const char* status_end;
};

class SwellCases : public ScaleSwell, public ::testing::WithParamInterface<SwellCase> {};

// Runs one swell and then takes one of two paths: a refusal must leave table, elements and undo
// history untouched, while a success must be fully reversed by a single undo.
TEST_P(SwellCases, AperturesGrowOrTranscode) {
    const SwellCase& c = GetParam();
    // The first argument of pad picks the element table: 1 holds the selected elements, 0 the
    // unselected ones. The second is the layer.
    pad(1, 1, 1, slot(10), 0, 0);
    pad(1, 1, 1, slot(10), 5000, 0);
    if (c.unselected_d10)
        pad(0, 1, 1, slot(10), 9000, 0);
    // Defining both numbers of the range and putting unselected pads on them leaves no D code to
    // transcode into. The pads sit on layer 2, apart from the ones being swelled.
    if (c.range_full) {
        define_test_dcode(200, k_shape_circle, 300, 0);
        define_test_dcode(201, k_shape_circle, 300, 0);
        pad(0, 2, 1, slot(200), 0, 0);
        pad(0, 2, 1, slot(201), 0, 0);
    }
    g_app_settings.set(settings_field::swell_flags, uint8_t(c.transcode_all ? 1 : 0));
    swell_by(500);
    // Taken after all the setup, so the later comparisons see the effect of the swell and nothing
    // else.
    const auto table_before = table_image();
    const auto elements_before = job_signature();
    EXPECT_EQ(swell_selection(200, 201), c.ok);
    EXPECT_EQ(size_of(10), c.d10_after);
    if (!c.ok) {
        EXPECT_EQ(g_last_error_code, 63);
        EXPECT_EQ(table_image(), table_before);
        EXPECT_EQ(job_signature(), elements_before);
        // A refusal may not leave an empty step behind, or the user's next Undo would appear to do
        // nothing.
        EXPECT_FALSE(undo_available());
        return;
    }
    int moved = 0;
    // Matching number and size together proves that the pad moved and that its new aperture has
    // the swelled diameter, 1000 + 500 = 1500.
    for (const std::string& s : job_signature())
        moved += s.find("D200 d1500") != std::string::npos;
    EXPECT_EQ(moved, c.pads_on_d200);
    if (c.pads_on_d200)
        EXPECT_EQ(g_transcode_report.lines(), std::vector<CString>{"D10   --> D200\n"});
    // Only the tail of the message is compared, so a row can omit the leading element count.
    const std::string text = status();
    EXPECT_EQ(text.substr(text.size() - std::string(c.status_end).size()), c.status_end) << text;
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(table_image(), table_before);
    EXPECT_EQ(job_signature(), elements_before);
}

// The swell amount is added once to the diameter, not once per side: 1000 becomes 1500. In the
// shared rows D10 has to stay at 1000 because the unselected pad still uses it. With the transcode
// flag set, D10 stays at 1000 even though no unselected pad needs it.
const SwellCase k_swell_cases[] = {
    {"SharedDcodeMovesToTheRange", true, false, false, true, 1000, 2,
     "swelled by 0.5 mil. One D Code transcoded"},
    {"OwnDcodeGrowsInPlace", false, false, false, true, 1500, 0, "2 elements swelled by 0.5 mil"},
    {"TranscodeAllMovesEvenOwnDcodes", false, false, true, true, 1000, 2, "One D Code transcoded"},
    {"FullRangeChangesNothing", true, true, false, false, 1000, 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Edges, SwellCases, ::testing::ValuesIn(k_swell_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A 1000-unit square polygon swelled: a length moves every edge by half of it, a percentage is
// of the diameter of the largest inscribed circle (the square's side), and a polygon a negative
// swell empties is deleted and counted.
struct PolygonSwellCase {
    const char* name;
    bool percent;
    // Cast to a whole number of database units when it is a length; used as it is when it is a
    // percentage.
    double amount;      // database units, or percent
    int32_t side_after; // 0: the polygon vanished
};

class PolygonSwellCases : public ScaleSwell,
                          public ::testing::WithParamInterface<PolygonSwellCase> {};

// Measures the result by the bounding box of the selected table, which for an axis-parallel square
// gives the side directly.
TEST_P(PolygonSwellCases, PolygonsGrowByHalfTheAmountOnEachSide) {
    const PolygonSwellCase& c = GetParam();
    // A polygon has no aperture, hence the slot value for "no D code". The region comes first
    // because add_polygon_item is given no layer or table of its own.
    EL_PLACE{1, 1, 1}.add_region(KIND_POLYGON, k_no_dcode_slot);
    ASSERT_TRUE(add_polygon_item(new lPOLYGROUP(lPOLY(lRECT(0, 0, 1000, 1000)))));
    g_swell_params.is_percent = c.percent;
    if (c.percent)
        g_swell_params.percent = c.amount;
    else
        swell_by(static_cast<int32_t>(c.amount));
    g_app_settings.set(settings_field::swell_flags, k_swell_sharp_corners);
    const auto before = job_signature();
    ASSERT_TRUE(swell_selection(200, 250));
    const lRECT box = ELEMENT_TABLES[1].extent(false, false, true);
    if (c.side_after == 0) {
        // With its one polygon deleted the table has no extent, and that is reported as an
        // inverted box. Width and height would mean nothing here.
        EXPECT_TRUE(box.is_inverted());
        EXPECT_NE(status().find("One polygon vanished"), std::string::npos) << status();
    } else {
        // Two units of slack allow for rounding on the two opposite edges.
        EXPECT_NEAR(box.width(), c.side_after, 2);
        EXPECT_NEAR(box.height(), c.side_after, 2);
    }
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature(), before);
}

// A length of 200 moves each edge by 100, so the side is 1000 + 2 * 100 = 1200. Ten percent of the
// inscribed diameter 1000 is 100, or 50 an edge, giving 1100. A length of -2000 asks for 1000
// inward on each edge, but the centre is just 500 away, so nothing remains.
const PolygonSwellCase k_polygon_swell_cases[] = {
    {"GrowByALength", false, 200, 1200},
    {"ShrinkByALength", false, -200, 800},
    {"GrowByTenPercentOfTheInscribedCircle", true, 10, 1100},
    {"ShrinkUntilItVanishes", false, -2000, 0},
};

INSTANTIATE_TEST_SUITE_P(Edges, PolygonSwellCases, ::testing::ValuesIn(k_polygon_swell_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Ten percent of 1000 is 100, so the diameter becomes 1100. No unselected element uses D10, so it
// grows in place and the range stays untouched.
TEST_F(ScaleSwell, PercentGrowsARoundPadByItsShareOfTheDiameter) {
    pad(1, 1, 1, slot(10), 0, 0);
    g_swell_params.is_percent = true;
    g_swell_params.percent = 10;
    ASSERT_TRUE(swell_selection(200, 250));
    EXPECT_EQ(size_of(10), 1100);
    EXPECT_EQ(status(), "One element swelled by 10%");
}

// The unselected pad makes D30 shared, which for an ordinary aperture would mean a transcode. An
// unchanged table shows that neither growth nor transcoding took place. The call still returns
// true: having nothing to swell is a success with a count of zero.
TEST_F(ScaleSwell, TextAperturePadIsNeitherSwelledNorTranscoded) {
    APERTURE f;
    f.reset(k_shape_fill);
    f.x = 700;
    ASSERT_TRUE(define_dcode(f, 30));
    pad(1, 1, 1, slot(30), 0, 0);
    pad(0, 1, 1, slot(30), 10, 0);
    const auto table_before = table_image();
    swell_by(500);
    ASSERT_TRUE(swell_selection(200, 250));
    EXPECT_EQ(table_image(), table_before);
    EXPECT_EQ(status(), "No elements swelled by 0.5 mil");
}

TEST_F(ScaleSwell, DrillToolSharedWithUnselectedPadIsRefused) {
    ASSERT_TRUE(g_tool_table.set_diameter(3, 800));
    APERTURE drill;
    drill.reset(k_shape_drill);
    // The aperture repeats the tool's data: x is the diameter of tool 3 and y is the tool number.
    // It has to agree with the diameter set in the tool table above.
    drill.x = 800;
    drill.y = 3;
    ASSERT_TRUE(define_dcode(drill, 40));
    pad(1, 1, 1, slot(40), 0, 0);
    pad(0, 1, 1, slot(40), 100, 0);
    const auto elements_before = job_signature();
    swell_by(500);
    // The range 200-250 is free, so the refusal comes from the shared tool and not from a lack of
    // D codes. The diameter in the tool table must survive as well as the elements.
    EXPECT_FALSE(swell_selection(200, 250));
    EXPECT_EQ(g_last_error_code, 108);
    EXPECT_EQ(g_tool_table.diameters[3], 800);
    EXPECT_EQ(job_signature(), elements_before);
}

// The factors are the defaults that SetUp restored, so the test sets none. The call returns 0 and
// explains itself in the status line.
TEST_F(ScaleSwell, ScaleByOneIsANullOperation) {
    pad(1, 1, 1, slot(10), 100, 0);
    const auto before = job_signature();
    EXPECT_EQ(scale_selection(200, 250), 0);
    EXPECT_EQ(status(), "Scale by 1.0 is a null operation");
    EXPECT_EQ(job_signature(), before);
}

// The second trace is one unit long. Halved, its ends lie at 500.5 and 501, which round to the
// same point, so it is deleted. The returned 2 still includes it. D11 keeps its size because the
// flag that scales D codes is off.
TEST_F(ScaleSwell, HalfScaleHalvesATraceAndDropsOneWhoseEndsMeet) {
    trace(1, 1, 1, slot(11), END_PTS{{0, 0}, {4000, 0}});
    trace(1, 1, 1, slot(11), END_PTS{{1001, 1000}, {1002, 1000}});
    g_scale_params.x_factor = g_scale_params.y_factor = 0.5;
    // Mode 2 keeps the point (0, 0) fixed, so the expected coordinates are simply the old ones
    // times the factor.
    g_scale_params.origin_mode = 2;
    EXPECT_EQ(scale_selection(200, 250), 2);
    EXPECT_EQ(job_signature(), std::vector<std::string>{"L1.1 trace 0,0,2000,0 net -64 D11 d1100"});
    EXPECT_NE(status().find("One degenerate element deleted"), std::string::npos) << status();
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(job_signature().size(), 2u);
}

// Mode 0 uses the middle of the selection, here (2000, 1000). The pads lie 1000 to either side of
// it, and doubling that distance puts them at x = 0 and x = 4000. Their y is that of the centre
// and does not change.
TEST_F(ScaleSwell, ScaleAboutTheCentreOfTheSelection) {
    pad(1, 1, 1, slot(10), 1000, 1000);
    pad(1, 1, 1, slot(10), 3000, 1000);
    g_scale_params.x_factor = g_scale_params.y_factor = 2;
    g_scale_params.origin_mode = 0;
    EXPECT_EQ(scale_selection(200, 250), 2);
    const std::vector<std::string> expected = {"L1.1 pad 0,1000 net -64 D10 d1000",
                                               "L1.1 pad 4000,1000 net -64 D10 d1000"};
    EXPECT_EQ(job_signature(), expected);
}

// The order matters: doubling yields even numbers that halve without loss. Halving first would
// turn 12345 into 6172.5, and the lost half could not be recovered.
TEST_F(ScaleSwell, ScaleByTwoThenHalfReturnsEveryCoordinate) {
    pad(1, 1, 1, slot(10), 12345, -6789);
    trace(1, 1, 1, slot(11), END_PTS{{-333, 777}, {4441, 9}});
    const auto before = job_signature();
    g_scale_params.origin_mode = 2;
    g_scale_params.x_factor = g_scale_params.y_factor = 2;
    ASSERT_EQ(scale_selection(200, 250), 2);
    g_scale_params.x_factor = g_scale_params.y_factor = 0.5;
    ASSERT_EQ(scale_selection(200, 250), 2);
    EXPECT_EQ(job_signature(), before);
}

// The doubled x of 1200000000 still fits in 32 bits but lies outside the valid coordinates. Such a
// pad is dropped and reported while the rest of the scale goes on, and the returned count includes
// it.
TEST_F(ScaleSwell, PadsPushedOutOfRangeAreDeletedAndCounted) {
    pad(1, 1, 1, slot(10), 600000000, 0);
    pad(1, 1, 1, slot(10), 1000, 0);
    g_scale_params.origin_mode = 2;
    g_scale_params.x_factor = g_scale_params.y_factor = 2;
    EXPECT_EQ(scale_selection(200, 250), 2);
    EXPECT_EQ(job_signature(), std::vector<std::string>{"L1.1 pad 2000,0 net -64 D10 d1000"});
    EXPECT_NE(status().find("One element deleted (out of range)"), std::string::npos) << status();
}

// A circle scaled by 2 and 1 is an ellipse, which an arc element cannot hold, so the group must
// come back as traces.
TEST_F(ScaleSwell, UnequalFactorsTurnArcsIntoChordsWithAWarning) {
    EL_PLACE{1, 1, 1}.add_region(KIND_ARC, slot(10));
    ASSERT_TRUE(add_arc_item(lARC::make_circle(lPOINT(0, 0), 50000)));
    g_scale_params.origin_mode = 2;
    g_scale_params.x_factor = 2;
    g_scale_params.y_factor = 1;
    // Counts the source arc, not the chords it became.
    EXPECT_EQ(scale_selection(200, 250), 1);
    int traces = 0;
    int32_t widest = 0;
    for (REGION* r = ELEMENT_TABLES[1].layers[1].head->first; r; r = r->next) {
        EXPECT_EQ(r->kind, KIND_TRACE);
        for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
            ++traces;
            // The radius 50000 doubled in x reaches 100000. The check allows 10 units because
            // chord ends are rounded and need not hit the extreme point exactly.
            widest = std::max(widest, static_cast<TRACE_ITEM*>(i)->seg.p1.x);
        }
    }
    EXPECT_GT(traces, 8);
    EXPECT_NEAR(widest, 100000, 10);
    EXPECT_NE(status().find("One arc replaced by chords"), std::string::npos) << status();
    ASSERT_TRUE(undo_last_step());
    // The signature of an arc shows its kind and D code but no coordinates, so this proves that
    // the arc group is back, not its exact geometry.
    EXPECT_EQ(job_signature(), std::vector<std::string>{"L1.1 kind 2 net -64 D10 d1000"});
}

// The unselected pad keeps D10 at 1000, so the scaled aperture of 1000 * 3 = 3000 goes to D200,
// the start of the range. Undo must take D200 away again, which the table comparison covers.
TEST_F(ScaleSwell, ScaleWithDcodesTranscodesASharedOne) {
    pad(1, 1, 1, slot(10), 1000, 0);
    pad(0, 1, 1, slot(10), 0, 0);
    g_app_settings.set(settings_field::scale_flags, k_scale_dcodes_flag);
    g_scale_params.origin_mode = 2;
    g_scale_params.x_factor = g_scale_params.y_factor = 3;
    const auto table_before = table_image();
    EXPECT_EQ(scale_selection(200, 250), 1);
    EXPECT_EQ(size_of(10), 1000);
    ASSERT_NE(find_dcode(200), nullptr);
    EXPECT_EQ(size_of(200), 3000);
    EXPECT_EQ(status(), "One element scaled by 3. One D Code transcoded");
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(table_image(), table_before);
}

TEST_F(ScaleSwell, AutomationChecksItsArgumentsFirst) {
    pad(1, 1, 1, slot(10), 0, 0);
    const auto before = job_signature();
    EXPECT_FALSE(automation_swell_selected(1.0, 3, 250, 0)) << "D3 is no D-code number";
    EXPECT_FALSE(automation_swell_selected(1e12, 200, 250, 0));
    // One bad factor is enough for a refusal, even beside a valid one. No result is checked here;
    // the unchanged elements and the empty undo history are the evidence.
    automation_scale_selected(0.0, 2.0, 0, 2);
    automation_scale_selected(-1.0, 2.0, 0, 2);
    EXPECT_EQ(job_signature(), before);
    EXPECT_FALSE(undo_available());
}

// The solder mask of a real board on layers 1 and 2: every D code of the selected layer 1 is
// shared with layer 2, so a swell by 2 mil moves layer 1 onto new D codes of the range, one
// "D%-4d --> D%d" line each, and leaves layer 2's apertures alone; Undo gives all of it back.
TEST_F(ScaleSwell, SwellOfASharedRealLayerTranscodesIntoTheRange) {
    keep_reports_out_of_test_data();
    // Drops the D codes the fixture defined, so the table images hold just what the imports bring
    // in.
    clear_dcode_table();
    init_gerber_options(g_import_options, true);
    g_import_kind = 0;
    const std::string path =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/orcad/rs232_cm.smt";
    ASSERT_TRUE(import_gerber_file(path.c_str(), 1)) << path;
    // The same file on a second layer makes every D code of layer 1 shared.
    ASSERT_TRUE(import_gerber_file(path.c_str(), 2)) << path;
    select_all(true);
    deselect_layer(2);
    // Clears the history after import and selection, so the single undo at the end can refer to
    // nothing but the swell.
    clear_undo();
    const auto table_before = table_image();
    const auto elements_before = job_signature();
    // The map is sorted by D code number, and the numbering check below depends on that order.
    std::map<int, int> used; // D code -> elements of layer 1
    for (SUBLAYER* sub = ELEMENT_TABLES[1].layers[1].head; sub; sub = sub->next)
        for (REGION* r = sub->first; r; r = r->next)
            if (r->kind <= KIND_ARC)
                used[g_dcode_table.entries[r->slot].number] += r->item_count();
    // With one D code the order in which new numbers are handed out would go untested.
    ASSERT_GT(used.size(), 1u);
    swell_by(static_cast<int32_t>(std::lround(2 * db_units_per(k_unit_mil))));
    ASSERT_TRUE(swell_selection(200, 1000));
    const std::vector<CString>& lines = g_transcode_report.lines();
    ASSERT_EQ(lines.size(), used.size());
    // New numbers are expected in ascending order of the old ones: the lowest old number gets 200,
    // the next 201, and so on.
    int next = 200;
    for (const auto& [number, n] : used) {
        CString line;
        line.Format("D%-4d --> D%d\n", number, next);
        // The line may stand anywhere in the report; the pairing of old and new number is what
        // counts.
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line.GetString();
        const DIX_DESC* made = find_dcode(next);
        ASSERT_NE(made, nullptr);
        // The use counts of the new entry must equal the elements counted on layer 1 beforehand,
        // so no element was left on its old D code or counted twice.
        EXPECT_EQ(made->flashes + made->traces + made->arcs, static_cast<uint32_t>(n));
        ++next;
    }
    // The old entries must still exist with the same description, because layer 2 goes on using
    // them.
    for (const auto& [number, text] : table_before)
        EXPECT_EQ(find_dcode(number)->aperture.describe().str(), text) << "D" << number;
    ASSERT_TRUE(undo_last_step());
    EXPECT_EQ(table_image(), table_before);
    EXPECT_EQ(job_signature(), elements_before);
}

} // namespace
