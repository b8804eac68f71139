// The three design-rule engines against each other and against an outside measure. Small jobs
// with known gaps: the vector engine measures them exactly (arcs as arcs), the raster engine
// within one pixel at the place of the gap. Real boards: the vector and the contour engine
// find the same pairs of areas closer than the rule; the raster engine every pair closer than
// the rule less a pixel and none farther than the rule plus a pixel; all three agree with the
// pairs that shapely (GEOS) measured on the same copper (the committed fixture written by
// scripts/drc_oracle_fixture.sh, so the test itself runs no outside program).
#include "analyses/drc/drc_settings.h"
#include "analyses/drc/drc_violations.h"
#include "analyses/engines/contour_drc.h"
#include "analyses/engines/raster_drc.h"
#include "analyses/engines/vector_drc.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/layer_types.h"
#include "database/selection_moves.h"
#include "foundation/UNION_FIND.h"
#include "foundation/units.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "polyops/layer_outline_stacks.h"
#include "polysets/POLARITY_STACK.h"
#include "support/boolean_engine_guard.h"
#include "support/checkout_paths.h"
#include "support/densified_ring.h"
#include "support/foundation_test_folder.h"
#include "support/foundation_units_scope.h"
#include "support/imported_test_copy.h"
#include "support/nc_import_env.h"
#include "view/RENDER_JOB.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <sstream>
#include <unordered_map>

namespace {

// ---- Small jobs

double exact_length_of(const END_PTS& s) {
    return std::hypot(double(s.p2.x) - s.p1.x, double(s.p2.y) - s.p1.y);
}

// The small jobs' raster pixel: 50 database units (a twentieth of the rule).
constexpr double k_pixel_units = 50;

class DrcEnginesSmall : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        clear_dcode_table();
        define_circle(10, 2000); // pad, 20 mil at resolution 100
        define_circle(11, 400);  // trace
        layer_desc(1).type = k_lt_cpu;
        layer_desc(1).bnum = 1;
        layer_desc(1).state |= LAYER_VISIBLE | LAYER_PICKED;
        rules.trace_trace = rules.trace_pad = rules.pad_pad = 1000;
        rules.options = k_drc_opt_trace_trace | k_drc_opt_trace_pad | k_drc_opt_pad_pad;
        rules.max_errors = 0;
    }
    void TearDown() override {
        clear_database(true, false);
        NcImportEnv::TearDown();
    }
    // The findings of engine 0 (vector), 1 (raster at the test pixel) or 2 (contour).
    std::vector<CDRCViolation> run_engine(int engine) const {
        std::vector<CDRCViolation> found;
        if (engine == 0)
            run_vector_engine(rules, LAYER_CHOOSER_BASE::all_layers(), found);
        else if (engine == 1)
            run_raster_engine(rules, LAYER_CHOOSER_BASE::all_layers(),
                              k_pixel_units / g_db_units_per_mil, found);
        else
            run_contour_engine(rules, LAYER_CHOOSER_BASE::all_layers(), found);
        return found;
    }
    static void define_circle(int dcode, int size) {
        APERTURE a;
        a.reset(k_shape_circle);
        a.x = size;
        define_dcode(a, dcode);
    }
    static void pad(int x, int y) {
        EL_PLACE{0, 1, 1}.add_region(KIND_PAD, dcode_slot_of(10));
        add_pad_item(lPOINT(x, y));
        ELEMENT_TABLES[0].raise_highest(1);
    }
    static void trace(int x1, int y1, int x2, int y2) {
        EL_PLACE{0, 1, 1}.add_region(KIND_TRACE, dcode_slot_of(11));
        add_trace_item(END_PTS{lPOINT(x1, y1), lPOINT(x2, y2)});
        ELEMENT_TABLES[0].raise_highest(1);
    }
    DRC_PARAMETERS rules;
    EngineGuard engine;
};

struct SmallCase {
    const char* name;
    int kind;     // 0 pad-pad, 1 trace-pad, 2 trace-trace
    int32_t gap;  // the exact gap (database units)
    int32_t code; // the code expected below the rule (0: no violation)
};

class DrcEnginesGaps : public DrcEnginesSmall, public ::testing::WithParamInterface<SmallCase> {};

TEST_P(DrcEnginesGaps, VectorIsExactAndRasterWithinAPixel) {
    const SmallCase& c = GetParam();
    // Diagonal placements: the gap runs at 45 degrees, where a raster measure is least exact.
    const double s = std::sqrt(0.5);
    if (c.kind == 0) {
        pad(0, 0);
        const double d = 2000 + c.gap;
        pad(int32_t(std::lround(d * s)), int32_t(std::lround(d * s)));
    } else if (c.kind == 1) {
        pad(0, 0);
        const double d = 1000 + 200 + c.gap;
        trace(int32_t(std::lround(d * s)), int32_t(std::lround(d * s)), 20000, 20000);
    } else {
        trace(-20000, 0, 0, 0);
        trace(0, 400 + c.gap, -20000, 400 + c.gap);
    }
    std::vector<CDRCViolation> vector_found;
    run_vector_engine(rules, LAYER_CHOOSER_BASE::all_layers(), vector_found);
    std::vector<CDRCViolation> raster_found;
    const double pixel_mils = k_pixel_units / g_db_units_per_mil;
    run_raster_engine(rules, LAYER_CHOOSER_BASE::all_layers(), pixel_mils, raster_found);
    const double pixel = pixel_mils * g_db_units_per_mil;
    if (c.code == 0) {
        EXPECT_TRUE(vector_found.empty()) << vector_found.front().distance;
    } else {
        ASSERT_EQ(vector_found.size(), 1u);
        EXPECT_EQ(vector_found[0].code, c.code);
        // The diagonal placement rounds the centres: within 1.5 units of the gap asked.
        EXPECT_NEAR(vector_found[0].distance, c.gap, 1.5);
        const double dx = double(vector_found[0].x2) - vector_found[0].x1,
                     dy = double(vector_found[0].y2) - vector_found[0].y1;
        EXPECT_NEAR(std::hypot(dx, dy), c.gap, 2.0) << "the ends are the closest points";
    }
    // The raster: every gap below the rule less a pixel, none above the rule plus a pixel.
    // (A run longer than 20 mil may be more than one place.)
    if (c.gap < rules.pad_pad - pixel) {
        ASSERT_GE(raster_found.size(), 1u);
        int32_t closest = INT32_MAX;
        for (const CDRCViolation& v : raster_found) {
            EXPECT_EQ(v.code, c.code);
            closest = std::min(closest, v.distance);
        }
        EXPECT_NEAR(closest, c.gap, pixel);
    } else if (c.gap > rules.pad_pad + pixel) {
        EXPECT_TRUE(raster_found.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DrcEnginesGaps,
                         ::testing::Values(SmallCase{"PadPadClose", 0, 500, k_drc_pad_pad},
                                           SmallCase{"PadPadJustBelow", 0, 990, k_drc_pad_pad},
                                           SmallCase{"PadPadAtTheRule", 0, 1000, 0},
                                           SmallCase{"PadPadFar", 0, 1300, 0},
                                           SmallCase{"TracePadClose", 1, 450, k_drc_trace_pad},
                                           SmallCase{"TracePadFar", 1, 1250, 0},
                                           SmallCase{"TraceTraceClose", 2, 300, k_drc_trace_trace},
                                           SmallCase{"TraceTraceFar", 2, 2000, 0}),
                         [](const ::testing::TestParamInfo<SmallCase>& info) {
                             return std::string(info.param.name);
                         });

// A long run of too-close copper is one finding at its closest place; two separate places of
// one pair of areas are two.
TEST_F(DrcEnginesSmall, ALongParallelRunIsOneFindingPerPlace) {
    trace(0, 0, 100000, 0);
    trace(0, 1000, 100000, 1000); // 600 units apart along 1000 mil
    std::vector<CDRCViolation> v, r;
    run_vector_engine(rules, LAYER_CHOOSER_BASE::all_layers(), v);
    run_raster_engine(rules, LAYER_CHOOSER_BASE::all_layers(), k_pixel_units / g_db_units_per_mil,
                      r);
    // Findings 20 mil apart at most once each: the run is found, not once per pixel.
    EXPECT_GE(v.size(), 1u);
    EXPECT_LE(v.size(), 60u);
    EXPECT_GE(r.size(), 1u);
    EXPECT_LE(r.size(), 60u);
    for (const CDRCViolation& x : v)
        EXPECT_EQ(x.distance, 600);
    for (const CDRCViolation& x : r)
        EXPECT_NEAR(x.distance, 600, k_pixel_units);
}

// Selected elements are checked as the unselected ones are.
TEST_F(DrcEnginesSmall, SelectedElementsAreChecked) {
    pad(0, 0);
    pad(2500, 0);
    for (int engine = 0; engine < 3; ++engine) {
        SCOPED_TRACE(engine);
        const std::vector<CDRCViolation> before = run_engine(engine);
        EXPECT_EQ(before.size(), 1u);
    }
    // Everything selected (moved to the selected table).
    ASSERT_GT(select_all(true), 0);
    ASSERT_FALSE(ELEMENT_TABLES[0].layers[1].count);
    for (int engine = 0; engine < 3; ++engine) {
        SCOPED_TRACE(engine);
        const std::vector<CDRCViolation> after = run_engine(engine);
        EXPECT_EQ(after.size(), 1u);
    }
}

// Four small pads on the corners of a rhombus: the gaps across its two diagonals (900 and 840
// units) cross in the middle, and every pair of pads is closer than the rule. Each pair is a
// violation of its own, whatever other findings cross it: every engine reports all six (a
// clean-up that drops the longer of two crossing findings loses the long diagonal's pair).
TEST_F(DrcEnginesSmall, CrossingGapsOfOtherPairsEachStand) {
    define_circle(12, 400);
    const lPOINT centres[] = {{-650, 0}, {0, -620}, {650, 0}, {0, 620}};
    for (const lPOINT& c : centres) {
        EL_PLACE{0, 1, 1}.add_region(KIND_PAD, dcode_slot_of(12));
        add_pad_item(c);
        ELEMENT_TABLES[0].raise_highest(1);
    }
    const auto pad_at = [&](int32_t x, int32_t y) {
        for (int k = 0; k < 4; ++k)
            if (std::hypot(double(x) - centres[k].x, double(y) - centres[k].y) < 200 + 60)
                return k;
        return -1;
    };
    for (int engine = 0; engine < 3; ++engine) {
        SCOPED_TRACE(engine);
        const std::vector<CDRCViolation> found = run_engine(engine);
        std::map<std::pair<int, int>, int32_t> pairs;
        for (const CDRCViolation& v : found) {
            int a = pad_at(v.x1, v.y1), b = pad_at(v.x2, v.y2);
            ASSERT_TRUE(a >= 0 && b >= 0 && a != b)
                << v.x1 << " " << v.y1 << " " << v.x2 << " " << v.y2;
            auto [it, fresh] = pairs.try_emplace({std::min(a, b), std::max(a, b)}, v.distance);
            if (!fresh)
                it->second = std::min(it->second, v.distance);
        }
        ASSERT_EQ(pairs.size(), 6u);
        const double tolerance = engine == 1 ? k_pixel_units : 4;
        EXPECT_NEAR(pairs.at({0, 2}), 900, tolerance) << "the long diagonal";
        EXPECT_NEAR(pairs.at({1, 3}), 840, tolerance) << "the short diagonal";
        EXPECT_NEAR(pairs.at({0, 1}), std::hypot(650.0, 620.0) - 400, tolerance) << "a side";
    }
}

// Rules of their own per kind of gap: a pad and its trace (one area) beside another pad, the
// trace 400 units from that pad (a trace to pad gap, above its rule of 300), the two pads 600
// apart (below the pad to pad rule of 1000). The pair is a violation at the pads although its
// closest place, the trace's, is none: a closer place that breaks no rule does not stand in
// for it.
TEST_F(DrcEnginesSmall, AGapBelowItsRuleIsFoundBesideACloserOneAboveItsOwn) {
    pad(0, 0);
    trace(0, 0, 0, 3000);
    const int32_t y = int32_t(std::lround(std::sqrt(2600.0 * 2600.0 - 1600.0 * 1600.0)));
    pad(1600, y);
    rules.trace_pad = 300;
    rules.trace_trace = 300;
    for (int engine = 0; engine < 3; ++engine) {
        SCOPED_TRACE(engine);
        const std::vector<CDRCViolation> found = run_engine(engine);
        ASSERT_FALSE(found.empty());
        int32_t closest = INT32_MAX;
        for (const CDRCViolation& v : found) {
            EXPECT_EQ(v.code, k_drc_pad_pad) << v.distance;
            closest = std::min(closest, v.distance);
        }
        EXPECT_NEAR(closest, 600, engine == 1 ? k_pixel_units : 4);
    }
}

// A negative layer is the plane its data is cut from: a clearance drawn round a clear pad
// leaves the pad an island in the plane, 500 units from it all round. Every engine measures the
// ring; on the drawn data alone there would be one area and no gap.
TEST_F(DrcEnginesSmall, ANegativeLayerIsThePlaneItsDataIsCutFrom) {
    define_circle(30, 3000); // the clearance
    EL_PLACE{0, 1, 1}.add_region(KIND_PAD, dcode_slot_of(30));
    add_pad_item(lPOINT(0, 0));
    EL_PLACE{0, 1, 2}.add_region(KIND_PAD, dcode_slot_of(10)); // the island, clear
    add_pad_item(lPOINT(0, 0));
    ELEMENT_TABLES[0].raise_highest(1);
    layer_desc(1).state |= LAYER_NEGATIVE;
    for (int engine = 0; engine < 3; ++engine) {
        SCOPED_TRACE(engine);
        const std::vector<CDRCViolation> found = run_engine(engine);
        ASSERT_FALSE(found.empty());
        int32_t closest = INT32_MAX;
        for (const CDRCViolation& v : found)
            closest = std::min(closest, v.distance);
        EXPECT_NEAR(closest, 500, engine == 1 ? k_pixel_units : 4);
    }
}

// ---- Widths on small jobs: the vector measure of each element exact, the raster measure of
// the rendered copper within one pixel of it, at the same place.

struct WidthCase {
    const char* name;
    int shape;     // 0 trace, 1 diagonal trace, 2 region with a neck, 3 rectangular pad, 4 trace
                   // of a square aperture (measured on its outline), 5 arc
    int32_t width; // the exact narrowest width (database units)
    bool below;    // narrower than the rule (1000)
};

class DrcEnginesWidths : public DrcEnginesSmall, public ::testing::WithParamInterface<WidthCase> {
protected:
    static void region(lPOLYGROUP* g) {
        g->orient(true);
        EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
        add_polygon_item(g);
        ELEMENT_TABLES[0].raise_highest(1);
    }
    static void stroke(int dcode, int x1, int y1, int x2, int y2) {
        EL_PLACE{0, 1, 1}.add_region(KIND_TRACE, dcode_slot_of(dcode));
        add_trace_item(END_PTS{lPOINT(x1, y1), lPOINT(x2, y2)});
        ELEMENT_TABLES[0].raise_highest(1);
    }
};

TEST_P(DrcEnginesWidths, RasterNecksLieWithinAPixelOfTheVectorWidth) {
    const WidthCase& c = GetParam();
    constexpr int32_t rule = 1000;
    if (c.shape == 0 || c.shape == 1) {
        define_circle(20, c.width);
        const int32_t d = c.shape == 0 ? 0 : 20000;
        stroke(20, 0, 0, 20000, d);
    } else if (c.shape == 2) {
        // Two 3000 squares joined by a bridge 4000 long.
        const lPOINT pts[] = {{0, 0},
                              {3000, 0},
                              {3000, 1500 - c.width / 2},
                              {7000, 1500 - c.width / 2},
                              {7000, 0},
                              {10000, 0},
                              {10000, 3000},
                              {7000, 3000},
                              {7000, 1500 + c.width / 2},
                              {3000, 1500 + c.width / 2},
                              {3000, 3000},
                              {0, 3000}};
        region(new lPOLYGROUP(lPOLY(pts, 12)));
    } else if (c.shape == 4) {
        APERTURE a;
        a.reset(k_shape_rectangle);
        a.x = a.y = c.width;
        define_dcode(a, 22);
        stroke(22, 0, 0, 20000, 0);
    } else if (c.shape == 5) {
        define_circle(20, c.width);
        EL_PLACE{0, 1, 1}.add_region(KIND_ARC, dcode_slot_of(20));
        lARC arc;
        arc.centre = lPOINT(0, 0);
        arc.start = lPOINT(0, 10000); // a quarter clockwise from the top to the right
        arc.end = lPOINT(10000, 0);
        arc.radius = 10000;
        arc.update_quadrants();
        add_arc_item(arc);
        ELEMENT_TABLES[0].raise_highest(1);
    } else {
        APERTURE a;
        a.reset(k_shape_rectangle);
        a.x = 3000;
        a.y = c.width;
        define_dcode(a, 21);
        EL_PLACE{0, 1, 1}.add_region(KIND_PAD, dcode_slot_of(21));
        add_pad_item(lPOINT(0, 0));
        ELEMENT_TABLES[0].raise_highest(1);
    }
    const std::vector<VECTOR_WIDTH> vector =
        vector_element_widths(LAYER_CHOOSER_BASE::all_layers(), rule);
    const std::vector<RASTER_WIDTH> raster = raster_area_widths(
        LAYER_CHOOSER_BASE::all_layers(), rule, k_pixel_units / g_db_units_per_mil);
    auto middle = [](const END_PTS& s) {
        return lPOINT((s.p1.x + s.p2.x) / 2, (s.p1.y + s.p2.y) / 2);
    };
    if (!c.below) {
        EXPECT_TRUE(vector.empty()) << vector.front().distance;
        if (c.width > rule + k_pixel_units) {
            EXPECT_TRUE(raster.empty()) << raster.front().distance;
        }
        return;
    }
    ASSERT_EQ(vector.size(), 1u);
    EXPECT_NEAR(vector[0].distance, c.width, 1.0);
    EXPECT_NEAR(exact_length_of(vector[0].points), c.width, 2.0) << "the ends span the width";
    ASSERT_GE(raster.size(), 1u);
    // The raster measures the same width, within one pixel, wherever it reports the part (a
    // part 20 mil and longer is several places), and one place is near the vector's.
    double nearest_place = 1e18;
    for (const RASTER_WIDTH& r : raster) {
        EXPECT_NEAR(r.distance, c.width, k_pixel_units) << r.points.p1.x << " " << r.points.p1.y;
        EXPECT_NEAR(exact_length_of(r.points), r.distance, 2.0) << "the ends span the width";
        const lPOINT m = middle(r.points);
        if (c.shape == 2) {
            EXPECT_TRUE(m.x > 3000 && m.x < 7000) << "on the bridge: " << m.x;
        }
        nearest_place =
            std::min(nearest_place, std::hypot(double(m.x) - middle(vector[0].points).x,
                                               double(m.y) - middle(vector[0].points).y));
    }
    // The raster keeps one place per 20 mil of a part.
    EXPECT_LT(nearest_place, 20 * g_db_units_per_mil) << "at the vector's place";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrcEnginesWidths,
    ::testing::Values(WidthCase{"Trace", 0, 400, true}, WidthCase{"DiagonalTrace", 1, 650, true},
                      WidthCase{"WideTrace", 0, 1400, false}, WidthCase{"Neck", 2, 600, true},
                      WidthCase{"WideNeck", 2, 1300, false},
                      WidthCase{"NarrowRectangle", 3, 700, true},
                      WidthCase{"WideRectangle", 3, 2000, false},
                      WidthCase{"SquareApertureTrace", 4, 500, true},
                      WidthCase{"Arc", 5, 600, true}, WidthCase{"WideArc", 5, 1200, false}),
    [](const ::testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

// The raster check's gaps are within a pixel when each pixel is copper exactly when its centre
// is: a round pad's pixels are its circle's, but for centres within 0.002 pixel of the edge
// (the render's chords straddle the circle). Chords inside the circle by up to 0.05 pixel, as
// the screen draws them, lost the pixels just inside the edge, and two pads facing each other
// measured 1.05 pixel too far apart.
TEST_F(DrcEnginesSmall, ARoundPadsPixelsAreItsCircleAtThePixelCentres) {
    pad(0, 0); // radius 1000: 20 pixels
    LAYER_IMAGE im;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(render_layer_bytes({1}, layers_extent({1}), k_pixel_units / g_db_units_per_mil,
                                   nullptr, DISPLAY_PADS, im, bytes));
    int wrong = 0, near_edge = 0;
    for (int32_t r = 0; r < im.h; ++r)
        for (int32_t c = 0; c < im.w; ++c) {
            const double d = std::hypot(im.cx(c), im.cy(r)) - 1000;
            near_edge += std::abs(d) < 0.05 * im.p;
            const bool border = r == 0 || c == 0 || r + 1 == im.h || c + 1 == im.w;
            if (!border && std::abs(d) > 0.002 * im.p &&
                (bytes[size_t(r) * size_t(im.w) + size_t(c)] != 0) != (d < 0))
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(near_edge, 0) << "no pixel centre lies near the edge: the case shows nothing";
}

// Two round pads that barely overlap are each wider than the rule, yet their union has a waist:
// no element's width, so the vector measure does not see it; the raster finds it at the waist.
// The waist lies between two sharp notches (36 degrees), whose tips, narrower than a pixel,
// fill in on the raster: the raster's waist is the exact one (the chord where the circles
// cross) plus the depth at which each notch opens to a pixel, within a pixel.
TEST_F(DrcEnginesSmall, TheWaistOfTwoOverlappingPadsIsANeckOnTheRaster) {
    pad(0, 0);
    pad(1900, 0); // 2000 wide pads whose centres are 1900 apart
    const double waist = 2 * std::sqrt(1000.0 * 1000.0 - 950.0 * 950.0); // 624.5
    // The notch between the circles' tangents at the crossing, and the depth where it is a
    // pixel wide.
    const double normals = std::acos((waist * waist / 4 - 950.0 * 950.0) / (1000.0 * 1000.0));
    const double notch = M_PI - normals;
    const double fill = k_pixel_units / (2 * std::tan(notch / 2));
    EXPECT_TRUE(vector_element_widths(LAYER_CHOOSER_BASE::all_layers(), 1000).empty());
    const std::vector<RASTER_WIDTH> raster = raster_area_widths(
        LAYER_CHOOSER_BASE::all_layers(), 1000, k_pixel_units / g_db_units_per_mil);
    ASSERT_EQ(raster.size(), 1u);
    EXPECT_NEAR(raster[0].distance, waist + 2 * fill, k_pixel_units) << waist << " + 2 x " << fill;
    EXPECT_NEAR((raster[0].points.p1.x + raster[0].points.p2.x) / 2.0, 950, k_pixel_units);
}

// ---- Real boards

// A place where one area's copper is narrower than the raster's pixel (a web of plane between
// two clearances): the raster breaks it there, and its pieces face each other across the
// break. Inch.
struct NarrowWeb {
    double x, y;
};

struct BoardLayer {
    const char* file;
    double rule_mil;
    const char* fixture; // below tests/analyses/data
    double pixel_mils = 1.0; // the raster check's pixel
    // The contour engine run whole (its own merge and pad classes); otherwise its gap measure
    // on the test's merge of the same copper (the merge it makes), which the codes do not
    // matter to here.
    bool whole_contour = false;
    // The copper is one area (every pad joined to its plane by a thermal or in full): there is
    // nothing to space, and every engine must find nothing.
    bool one_area = false;
    // The raster's known limit on this board: its findings within one area of the merged copper
    // are allowed at these places only (within 8 mil), and found at each (its limit shows).
    std::span<const NarrowWeb> webs = {};
    // A second row of the same file (another rule): added to the test's name.
    const char* variant = nullptr;
};

// The area whose boundary passes nearest to the point, within `reach` units; -1 for none.
int nearest_area(const std::vector<const lPOLYGROUP*>& groups, const lPOINT& p, double reach,
                 double* distance = nullptr) {
    int best = -1;
    double best_d = reach;
    for (size_t i = 0; i < groups.size(); ++i) {
        const lRECT& b = groups[i]->outline()->box;
        if (p.x < b.xmin - reach - 1 || p.x > b.xmax + reach + 1 || p.y < b.ymin - reach - 1 ||
            p.y > b.ymax + reach + 1)
            continue;
        for (const lPOLY* poly = groups[i]->polygons; poly; poly = poly->next) {
            int32_t k = 0;
            for (int32_t n = 0; n < poly->count; ++n, k = poly->next_vertex_index(k)) {
                const double d = distance_to_edge(p, poly->get_edge(k));
                if (d < best_d) {
                    best_d = d;
                    best = int(i);
                }
            }
        }
    }
    if (distance)
        *distance = best_d;
    return best;
}

double distance_to_areas(const std::vector<const lPOLYGROUP*>& groups, const lPOINT& p) {
    double d = 0;
    nearest_area(groups, p, 1e9, &d);
    for (const lPOLYGROUP* g : groups)
        if (g->contains_point(p.x, p.y))
            d = -d; // inside an area (in its outline, in none of its holes)
    return d;
}

// The areas' edges by the cells of a uniform grid: the area whose boundary passes nearest to a
// point within a reach, as nearest_area answers it, without walking every area's edges.
class EDGE_GRID {
public:
    EDGE_GRID(const std::vector<const lPOLYGROUP*>& groups, int64_t cell) : cell_(cell) {
        for (size_t i = 0; i < groups.size(); ++i)
            for (const lPOLY* poly = groups[i]->polygons; poly; poly = poly->next) {
                int32_t k = 0;
                for (int32_t n = 0; n < poly->count; ++n, k = poly->next_vertex_index(k)) {
                    const lPOLY_EDGE e = poly->get_edge(k);
                    const lRECT b = e.bounding_box();
                    edges_.push_back({int(i), e});
                    for (int64_t x = floor_div(b.xmin); x <= floor_div(b.xmax); ++x)
                        for (int64_t y = floor_div(b.ymin); y <= floor_div(b.ymax); ++y)
                            cells_[key(x, y)].push_back(edges_.size() - 1);
                }
            }
    }
    int nearest(const lPOINT& p, double reach) const {
        int best = -1;
        double best_d = reach;
        const int64_t r = int64_t(std::ceil(reach)) + 1;
        std::set<size_t> seen;
        for (int64_t x = floor_div(p.x - r); x <= floor_div(p.x + r); ++x)
            for (int64_t y = floor_div(p.y - r); y <= floor_div(p.y + r); ++y) {
                const auto it = cells_.find(key(x, y));
                if (it == cells_.end())
                    continue;
                for (size_t e : it->second) {
                    if (!seen.insert(e).second)
                        continue;
                    const double d = distance_to_edge(p, edges_[e].second);
                    if (d < best_d) {
                        best_d = d;
                        best = edges_[e].first;
                    }
                }
            }
        return best;
    }

private:
    int64_t floor_div(int64_t v) const { return v >= 0 ? v / cell_ : -((-v + cell_ - 1) / cell_); }
    static uint64_t key(int64_t x, int64_t y) {
        return (uint64_t(uint32_t(int32_t(x))) << 32) | uint32_t(int32_t(y));
    }
    int64_t cell_;
    std::vector<std::pair<int, lPOLY_EDGE>> edges_;
    std::unordered_map<uint64_t, std::vector<size_t>> cells_;
};

using PAIRS = std::map<std::pair<int, int>, double>;

class DrcEnginesBoards : public NcImportEnv, public ::testing::WithParamInterface<BoardLayer> {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        set_display_unit(1);
        ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, GetParam().file, 1));
        layer_desc(1).type = k_lt_cpu;
        layer_desc(1).bnum = 1;
        layer_desc(1).state |= LAYER_VISIBLE | LAYER_PICKED;
        areas = drc_layer_copper(1); // the merge the contour engine makes
        for (const lPOLYGROUP* g = areas.head; g; g = g->next)
            groups.push_back(g);
        edges = std::make_unique<EDGE_GRID>(groups, int64_t(20 * g_db_units_per_mil));
        rule = int32_t(std::llround(GetParam().rule_mil * g_db_units_per_mil));
        rules.trace_trace = rules.trace_pad = rules.pad_pad = rule;
        rules.options = k_drc_opt_trace_trace | k_drc_opt_trace_pad | k_drc_opt_pad_pad;
        rules.max_errors = 0;
    }
    // The smallest distance of each pair of areas that the findings join.
    PAIRS pairs_of(const std::vector<CDRCViolation>& found, double reach, const char* engine,
                   std::vector<int>* web_hits = nullptr) {
        PAIRS out;
        for (const CDRCViolation& v : found) {
            int i = edges->nearest(lPOINT(v.x1, v.y1), reach);
            int j = edges->nearest(lPOINT(v.x2, v.y2), reach);
            if (web_hits && i >= 0 && i == j) {
                const std::span<const NarrowWeb> webs = GetParam().webs;
                const double near = 8 * g_db_units_per_mil, inch = 1000 * g_db_units_per_mil;
                auto at = [&](const NarrowWeb& w, int32_t x, int32_t y) {
                    return std::hypot(x - w.x * inch, y - w.y * inch) < near;
                };
                bool known = false;
                for (size_t k = 0; k < webs.size(); ++k)
                    if (at(webs[k], v.x1, v.y1) && at(webs[k], v.x2, v.y2)) {
                        ++(*web_hits)[k];
                        known = true;
                    }
                if (known)
                    continue;
            }
            EXPECT_GE(i, 0) << engine << ": a finding's end off the copper at " << v.x1 << " "
                            << v.y1 << ", " << distance_to_areas(groups, lPOINT(v.x1, v.y1))
                            << " away";
            EXPECT_GE(j, 0) << engine << ": a finding's end off the copper at " << v.x2 << " "
                            << v.y2 << ", " << distance_to_areas(groups, lPOINT(v.x2, v.y2))
                            << " away";
            EXPECT_NE(i, j) << engine << ": a gap within one area at " << v.x1 << " " << v.y1
                            << " to " << v.x2 << " " << v.y2 << " of " << v.distance;
            if (i < 0 || j < 0 || i == j)
                continue;
            if (i > j)
                std::swap(i, j);
            auto [it, fresh] = out.try_emplace({i, j}, v.distance);
            if (!fresh)
                it->second = std::min(it->second, double(v.distance));
        }
        return out;
    }
    // The fixture's pairs (shapely's nearest points and distance), as pairs of our areas.
    PAIRS oracle_pairs() {
        const std::string path =
            std::string(QUILLON_SOURCE_DIR) + "/tests/analyses/data/" + GetParam().fixture;
        std::ifstream in(path);
        EXPECT_TRUE(in.good()) << path << " is missing (scripts/drc_oracle_fixture.sh)";
        PAIRS out;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            double x1, y1, x2, y2, d;
            std::istringstream(line) >> x1 >> y1 >> x2 >> y2 >> d;
            int i = edges->nearest(lPOINT(int32_t(std::lround(x1)), int32_t(std::lround(y1))), 3);
            int j = edges->nearest(lPOINT(int32_t(std::lround(x2)), int32_t(std::lround(y2))), 3);
            EXPECT_GE(i, 0) << line;
            EXPECT_GE(j, 0) << line;
            if (i < 0 || j < 0 || i == j)
                continue;
            if (i > j)
                std::swap(i, j);
            out[{i, j}] = d;
        }
        return out;
    }

    UnitsSnapshot units;
    TestFolder folder;
    EngineGuard engine;
    lPOLYGROUP_CHAIN areas;
    std::vector<const lPOLYGROUP*> groups;
    std::unique_ptr<EDGE_GRID> edges;
    int32_t rule = 0;
    DRC_PARAMETERS rules;
};

TEST_P(DrcEnginesBoards, TheThreeEnginesAgreeWithEachOtherAndWithGeos) {
    const double pixel_mils = GetParam().pixel_mils;
    const double pixel = pixel_mils * g_db_units_per_mil;
    // The merged copper's arcs are chords and its polygons swelled by a unit: a few units.
    const double slack = 4;
    // The dump for scripts/drc_oracle_fixture.sh: the areas' rings for shapely.
    if (const char* dump = std::getenv("QUILLON_DRC_ORACLE_DUMP")) {
        std::ofstream out(std::string(dump) + "/" + GetParam().fixture + ".areas");
        out << std::setprecision(12);
        for (const lPOLYGROUP* group : groups) {
            out << "G";
            write_group_rings(out, *group, 0.5);
            out << "\n";
        }
        out << "LIMIT " << rule + slack + pixel << "\n";
    }
    std::vector<CDRCViolation> contour, vector, raster;
    if (GetParam().whole_contour)
        run_contour_engine(rules, LAYER_CHOOSER_BASE::all_layers(), contour);
    else
        check_area_gaps(rules, 1, areas, {}, contour);
    run_vector_engine(rules, LAYER_CHOOSER_BASE::all_layers(), vector);
    run_raster_engine(rules, LAYER_CHOOSER_BASE::all_layers(), pixel_mils, raster);
    const PAIRS c = pairs_of(contour, 3, "contour");
    // The vector ends lie on the exact arcs, the merged copper's on their chords.
    const PAIRS v = pairs_of(vector, slack + 1, "vector");
    std::vector<int> web_hits(GetParam().webs.size());
    const PAIRS r = pairs_of(raster, pixel + 2, "raster", &web_hits);
    for (size_t k = 0; k < web_hits.size(); ++k)
        EXPECT_GT(web_hits[k], 0) << "the raster resolves the web at " << GetParam().webs[k].x
                                  << " " << GetParam().webs[k].y << ": drop it from the table";
    const PAIRS g = oracle_pairs();
    // The fixture holds every pair within the rule plus the slack plus a pixel.
    auto below = [&](const PAIRS& p, double limit) {
        std::set<std::pair<int, int>> out;
        for (const auto& [pair, d] : p)
            if (d < limit)
                out.insert(pair);
        return out;
    };
    int agreed = 0;
    for (const auto& [pair, d] : g) {
        SCOPED_TRACE(testing::Message()
                     << "areas " << pair.first << ", " << pair.second << " at " << d);
        // Closer than a few units the copper touches; at the rule a pair may fall either way.
        if (d < slack || std::abs(d - rule) < slack)
            continue;
        const bool violating = d < rule;
        EXPECT_EQ(c.count(pair) != 0, violating) << "contour";
        EXPECT_EQ(v.count(pair) != 0, violating) << "vector";
        if (v.count(pair)) {
            EXPECT_NEAR(v.at(pair), d, slack) << "vector distance";
        }
        agreed += violating;
    }
    // The raster's areas: a gap under about one and a half pixels may close on the raster (a
    // diagonal one under the pixel's diagonal joins 8-connected pixels), so the areas it
    // separates are one there. The raster and the oracle compared by those areas.
    UNION_FIND joined(groups.size());
    for (const auto& [pair, d] : g)
        if (d < 1.5 * pixel)
            joined.join(pair.first, pair.second);
    auto by_raster_areas = [&](const PAIRS& pairs) {
        PAIRS out;
        for (const auto& [pair, d] : pairs) {
            int a = joined.find(pair.first), b = joined.find(pair.second);
            if (a == b)
                continue;
            auto [it, fresh] = out.try_emplace({std::min(a, b), std::max(a, b)}, d);
            if (!fresh)
                it->second = std::min(it->second, d);
        }
        return out;
    };
    const PAIRS rg = by_raster_areas(r), gg = by_raster_areas(g);
    for (const auto& [pair, d] : gg) {
        if (d < rule - pixel) {
            EXPECT_TRUE(rg.count(pair))
                << "raster misses areas " << pair.first << ", " << pair.second << " at " << d
                << ", below the rule less a pixel";
        }
        if (rg.count(pair)) {
            EXPECT_NEAR(rg.at(pair), d, pixel + slack)
                << "raster distance of areas " << pair.first << ", " << pair.second;
        }
    }
    // Nothing reported that the oracle does not know below the rule.
    for (const auto& pair : below(v, rule))
        EXPECT_TRUE(g.count(pair)) << "vector pair " << pair.first << ", " << pair.second;
    for (const auto& pair : below(c, rule))
        EXPECT_TRUE(g.count(pair)) << "contour pair " << pair.first << ", " << pair.second;
    for (const auto& [pair, d] : rg)
        EXPECT_TRUE(gg.count(pair) && gg.at(pair) <= rule + pixel + slack)
            << "raster pair " << pair.first << ", " << pair.second << " at " << d;
    RecordProperty("contour_pairs", int(below(c, rule).size()));
    RecordProperty("vector_pairs", int(below(v, rule).size()));
    RecordProperty("raster_pairs", int(r.size()));
    RecordProperty("oracle_pairs", int(below(g, rule).size()));
    std::printf("[ counts   ] %s: contour %zu (%zu pairs), vector %zu (%zu pairs), raster %zu "
                "(%zu pairs), oracle %zu pairs below the rule; %d agreed\n",
                GetParam().file, contour.size(), below(c, rule).size(), vector.size(),
                below(v, rule).size(), raster.size(), r.size(), below(g, rule).size(), agreed);
    if (GetParam().one_area) {
        EXPECT_EQ(groups.size(), 1u);
        EXPECT_TRUE(contour.empty() && vector.empty() && raster.empty() && g.empty())
            << contour.size() << " " << vector.size() << " " << raster.size() << " " << g.size();
    } else {
        EXPECT_GT(agreed, 0) << "the board has violations to agree on";
    }
}

// One copper layer of every board of the shared test data and of the KiCad boards, with a rule
// that finds violations there; of the larger boards the smaller copper side and a 2 mil raster
// pixel, so that a board costs about a second (the Mentor and Protel boards, whose one file or
// whose copper is large to import and merge, two; the first three boards of this test, which
// run the contour engine whole, as before).
//
// amacro-ref/1.grb (Mentor Expedition top copper, single-quadrant arcs) is the dearest row,
// about 7 CPU-s, 5 of them its merge (the polygon engine's crossings). Not here: ekf/l1.off,
// RS-274D read through its folder's aperture list (a folder import) and over 10,000 elements; the
// files that hold no board copper (aperture macro samples: am-test, exposure and amacro-ref's
// others, stp0.grb being a solder mask; trailing's and pick-and-place's silkscreens).
//
// Hellboard's layers are planes whose 360 vias are joined to them by thermals (crosses on the
// front, spokes on the inner layers) or in full: the copper is one area. Of the inner layers
// group1 only: group2 differs from it in four header lines alone (comments and the layer's
// name), the same copper byte for byte, and would cost the test a second plane for nothing. The
// rule, 12 mil, is above the vias' 10 mil clearance, so that a via seen apart from its plane (a
// thermal broken on the raster, or an engine that lost a spoke) would be a violation.
//
// polarity/6_vbat.gbr is a negative image (a plane cut by clearances) in which two pairs of
// clearances leave webs of plane narrower than the raster's pixel: 0.42 mil near (13.5553,
// 9.9455) inch and about 0.05 mil near (13.911, 11.450), the neck of a 4 by 1.4 mil island of
// plane (widths by shapely's erosion of the merged plane). The raster breaks both, and the
// piece behind each faces the rest of the plane across the break. No pixel a user would set
// resolves a 0.05 mil web (the raster check says that gaps and copper narrower than about a
// pixel are beyond it), so the test states the limit where it is: the contour and the vector
// engine agree with the oracle on every pair, the raster on every pair but the ones within
// the plane at those two places, and must still break there.
constexpr NarrowWeb k_6_vbat_webs[] = {{13.5553, 9.9455}, {13.911, 11.450}};

// jj/l1-orig.grb draws its copper in three runs (drawn, cut out, drawn again): two places of
// its merged copper are necks narrower than the 1 mil pixel, between 0.1 and 0.2 mil near
// (6.1378, 3.19475) inch and between 0.5 and 0.7 mil near (7.2838, 1.13975) (shapely's
// erosion of the merged copper within 3 mil of each), where the raster breaks an area in two
// as on 6_vbat.
constexpr NarrowWeb k_jj_webs[] = {{6.1378, 3.19475}, {7.2838, 1.13975}};

const BoardLayer k_boards[] = {
    {"gerbv/example/Mentor-BoardStation/artwork_1.grb", 6, "drc_oracle_mentor_artwork_1.txt", 2},
    {"gerbv/example/cslk/cslk.gbx", 8, "drc_oracle_cslk.txt"},
    {"gerbv/example/dan/top.gbx", 8, "drc_oracle_dan_top.txt"},
    {"gerbv/example/eaglecad1/top-cop.gbx", 30, "drc_oracle_eaglecad1_top_cop.txt", 2},
    {"gerbv/example/ekf2/l1.grb", 10, "drc_oracle_ekf2_l1.txt", 1, true},
    {"gerbv/example/nollezappare/EtchLayer2Bottom.gdo", 10, "drc_oracle_nollezappare_bottom.txt",
     2},
    {"gerbv/example/numpres/numpres.pcb.output_group1.grb", 16, "drc_oracle_numpres_group1.txt"},
    {"gerbv/example/orcad/rs232_cm.bot", 16, "drc_oracle_orcad_bot.txt"},
    {"gerbv/example/protel-pnp/SE_SG_IF_V2.GTL", 8, "drc_oracle_protel_pnp_gtl.txt", 2},
    {"gerbv/example/thermal/bpB.GP1", 16, "drc_oracle_thermal_bpb.txt", 2},
    {"gerbv/example/uwe/example.gbr", 40, "drc_oracle_uwe_example.txt"},
    {"tracespace/boards/arduino-uno/arduino-uno.cmp", 8, "drc_oracle_arduino_cmp.txt", 1, true},
    {"tracespace/boards/core/core.GBL", 8, "drc_oracle_core_gbl.txt"},
    {"tracespace/boards/8bit-mixtape/mixtape.gtl", 8, "drc_oracle_mixtape_gtl.txt"},
    {"kicad9/StickHub/gerber/StickHub-F_Cu.gtl", 8, "drc_oracle_stickhub_f_cu.txt", 1, true},
    {"kicad9/pic_programmer/gerber/pic_programmer-top_layer.gtl", 8,
     "drc_oracle_pic_programmer_top.txt"},
    {"gerbv/example/hellboard/hellboard.front.gbr", 12, "drc_oracle_hellboard_front.txt", 2, false,
     true},
    {"gerbv/example/hellboard/hellboard.back.gbr", 12, "drc_oracle_hellboard_back.txt", 2, false,
     true},
    {"gerbv/example/hellboard/hellboard.group1.gbr", 12, "drc_oracle_hellboard_group1.txt", 2,
     false, true},
    {"gerbv/example/polarity/6_vbat.gbr", 8, "drc_oracle_polarity_6_vbat.txt", 1, false, false,
     k_6_vbat_webs},
    {"gerbv/example/jj/l1-orig.grb", 8, "drc_oracle_jj_l1_orig.txt", 1, false, false, k_jj_webs},
    {"gerbv/example/polarity/6_vbat.gbr", 8.5, "drc_oracle_polarity_6_vbat_8_5.txt", 1, false,
     false, k_6_vbat_webs, "at_8_5_mil"},
    {"gerbv/example/amacro-ref/1.grb", 8, "drc_oracle_amacro_ref_1.txt", 1},
};

INSTANTIATE_TEST_SUITE_P(Boards, DrcEnginesBoards, ::testing::ValuesIn(k_boards),
                         [](const ::testing::TestParamInfo<BoardLayer>& info) {
                             std::string name = param_text_name(info.param.file);
                             if (info.param.variant)
                                 name += std::string("_") + info.param.variant;
                             return name;
                         });

} // namespace
