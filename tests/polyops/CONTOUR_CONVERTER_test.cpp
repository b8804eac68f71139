// Contours: a table of loops (circle, square, gap with and without tolerance, junctions, a trace
// drawn twice, F apertures of different Y words) through contours_to_polygons; the smallest open
// gap reported without touching the tolerance (a run after an open loop still bridges nothing);
// flashing circles, squares, a rectangle at 45.3 degrees and two equal rectangles; user aborts at
// every loop; and the real boards: the tracespace outlines against GEOS polygonize, an opened
// outline, and the pads of gerbv's orcad solder mask turned into loops and flashed back.

#include "database/APERTURE.h"
#include "database/DBP.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_visits.h"
#include "database/element_walks.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "polyops/CONTOUR_CONVERTER.h"
#include "polyops/EDGE.h"
#include "support/database_test_dcode.h"
#include "support/foundation_test_folder.h"
#include "support/imported_test_copy.h"
#include "support/nc_import_env.h"
#include "support/trace_edge_lines.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// What one walk over a layer found, taken as a snapshot so that a test can compare it after the
// elements have changed. The tests use it to see which strokes were replaced and by what.
struct LAYER_CONTENT {
    int traces = 0, arcs = 0, pads = 0, polygons = 0;
    double polygon_area = 0;                        // outlines less holes
    // The slot leads to the pad's aperture through aperture_of_slot, which is how the flashing
    // tests check shape and size.
    std::vector<std::pair<lPOINT, int>> pad_places; // position, D-code slot
};

// Walk callback: the element arrives through the global g_walk_cursor, and `context` carries
// nothing but the totals. It returns true for every kind, counted or not, so that no element cuts
// the walk short.
bool count_item(void* context) {
    auto* c = static_cast<LAYER_CONTENT*>(context);
    switch (g_walk_cursor.kind()) {
    case KIND_TRACE:
        ++c->traces;
        break;
    case KIND_ARC:
        ++c->arcs;
        break;
    case KIND_PAD:
        ++c->pads;
        c->pad_places.emplace_back(static_cast<PAD_ITEM*>(g_walk_cursor.item)->pos,
                                   g_walk_cursor.region->slot);
        break;
    case KIND_POLYGON: {
        ++c->polygons;
        const lPOLYGROUP& g = static_cast<POLY_ITEM*>(g_walk_cursor.item)->group;
        // The first polygon of a group is the outline and the rest are its holes. fabs drops the
        // sign that comes from the drawing direction; the position in the list decides whether to
        // add or subtract. An outline of side 3000 with a hole of side 1000 gives 9e6 - 1e6 = 8e6.
        for (const lPOLY* p = g.polygons; p; p = p->next)
            c->polygon_area += p == g.polygons ? std::fabs(p->area()) : -std::fabs(p->area());
        break;
    }
    default:
        break;
    }
    return true;
}

LAYER_CONTENT content(int table, int layer) {
    LAYER_CONTENT c;
    layer_walk_items(ELEMENT_TABLES[table].layers[layer], count_item, &c);
    return c;
}

// Fixture for drawing strokes straight into table 1, layer 1, and running the converter over them.
// It supplies one circle D code of zero size and two fill D codes that differ in their last word
// alone, 0 against 1, to test whether strokes of different D codes may join.
class ContourEnv : public NcImportEnv {
protected:
    void SetUp() override {
        NcImportEnv::SetUp();
        zero_ = define_test_dcode(10, k_shape_circle, 0, 0);
        f0_ = define_test_dcode(11, k_shape_fill, 1, 0);
        f1_ = define_test_dcode(12, k_shape_fill, 1, 1);
        // The global converter keeps its options and callbacks between runs, so it is set back to
        // defaults both before and after each test.
        g_contour_converter = CONTOUR_CONVERTER{};
    }
    void TearDown() override {
        g_contour_converter = CONTOUR_CONVERTER{};
        NcImportEnv::TearDown();
    }
    // Elements go to the selected table, layer 1, sublayer 1.
    void trace(int slot, lPOINT a, lPOINT b) {
        // The region for this kind and D code has to come first: add_trace_item is given just the
        // end points, so place and D code come from here.
        EL_PLACE{1, 1, 1}.add_region(KIND_TRACE, slot);
        ASSERT_TRUE(add_trace_item(END_PTS(a, b)));
        // Raised after the item is added, so that the table's highest layer takes in layer 1.
        ELEMENT_TABLES[1].raise_highest(1);
    }
    void loop(int slot, const std::vector<lPOINT>& pts) {
        // The modulo closes the loop: with four points, k = 3 draws from the last point back to
        // the first. The corners are joined exactly, with no gap.
        for (size_t k = 0; k < pts.size(); ++k)
            trace(slot, pts[k], pts[(k + 1) % pts.size()]);
    }
    // A full circle is one arc element and so a closed loop by itself.
    void circle(int slot, lPOINT c, int32_t r) {
        EL_PLACE{1, 1, 1}.add_region(KIND_ARC, slot);
        ASSERT_TRUE(add_arc_item(lARC::make_circle(c, r)));
        ELEMENT_TABLES[1].raise_highest(1);
    }
    // F To Polygons with the polygons added as elements; committed selected.
    int to_polygons(CONTOUR_CONVERTER& c) {
        // Replaces whatever callback the converter had. It refers to the converter itself, so it
        // stays valid as long as `c` does, even after this function returns.
        c.per_sublayer = [&c](SUBLAYER& s) { add_contour_polygons(c, s); };
        UndoStepScope undo;
        const int n = c.contours_to_polygons();
        // The changes are pending until this commit; content() called afterwards sees the finished
        // layer.
        commit_pending_to(true, true, false);
        return n;
    }
    int zero_ = 0, f0_ = 0, f1_ = 0;
};

// Corners run counter-clockwise from the lower left, in the order loop() draws them.
std::vector<lPOINT> square(int x, int y, int side) {
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

// ---- The table of loops ---------------------------------------------------------------------

struct LOOP_CASE {
    const char* name;
    // Draws the case's strokes. All the functions share one signature, so each gets all three D
    // codes and leaves unnamed those it doesn't use.
    void (*draw)(ContourEnv& env, int zero, int f0, int f1);
    bool zero_width;
    int32_t tolerance; // database units; -1 no limit
    int polygons;      // polygon elements made
    double area;       // their area
    int traces_left;   // traces and arcs left in the layer
    int32_t open_gap;  // the reported gap, -1 when every loop closed
};

// Lets gtest print the case's name in a failure instead of the struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const LOOP_CASE& c) {
    return os << c.name;
}

// The using-declarations make the fixture's protected drawing helpers public, so that the free
// draw functions can call them.
class ContourLoops : public ContourEnv, public ::testing::WithParamInterface<LOOP_CASE> {
public:
    using ContourEnv::circle;
    using ContourEnv::loop;
    using ContourEnv::trace;
};

void draw_circle(ContourEnv& env, int, int f0, int) {
    // Radius 1000 gives an area of pi times 1e6, the figure in the table.
    static_cast<ContourLoops&>(env).circle(f0, {0, 0}, 1000);
}
void draw_square(ContourEnv& env, int zero, int, int) {
    static_cast<ContourLoops&>(env).loop(zero, square(0, 0, 1000));
}
// The last side stops 5 units short of the start.
void draw_gap(ContourEnv& env, int zero, int, int) {
    auto& e = static_cast<ContourLoops&>(env);
    e.trace(zero, {0, 0}, {1000, 0});
    e.trace(zero, {1000, 0}, {1000, 1000});
    e.trace(zero, {1000, 1000}, {0, 1000});
    // Ends at (0, 5) while the loop began at (0, 0), so the two ends are 5 units apart. The table
    // runs this drawing with tolerances of 0, 10, 4 and no limit: 10 and no limit close it, 0 and
    // 4 leave all four traces.
    e.trace(zero, {0, 1000}, {0, 5});
}
// Two squares meeting at one corner: the walk through the junction separates them.
void draw_bow_tie(ContourEnv& env, int zero, int, int) {
    auto& e = static_cast<ContourLoops&>(env);
    e.loop(zero, square(0, 0, 1000));
    // The second square starts at (1000, 1000), a corner of the first, so four trace ends meet
    // there. Two polygons of 1e6 each are expected, not one figure of eight.
    e.loop(zero, square(1000, 1000, 1000));
}
// Two squares sharing a side: the walk turns most counter-clockwise at both junctions and goes
// round the outside; the shared side is left over.
void draw_side_by_side(ContourEnv& env, int zero, int, int) {
    auto& e = static_cast<ContourLoops&>(env);
    // The first square already holds the side at x = 1000, and the three traces below complete the
    // second square without drawing it again. Of seven traces, six make the outer 2000 by 1000
    // rectangle with area 2e6, and one stays.
    e.loop(zero, square(0, 0, 1000));
    e.trace(zero, {1000, 0}, {2000, 0});
    e.trace(zero, {2000, 0}, {2000, 1000});
    e.trace(zero, {2000, 1000}, {1000, 1000});
}
void draw_doubled_side(ContourEnv& env, int zero, int, int) {
    auto& e = static_cast<ContourLoops&>(env);
    e.loop(zero, square(0, 0, 1000));
    // The bottom side a second time: four of the five traces close the loop, and the copy is left
    // in the layer.
    e.trace(zero, {0, 0}, {1000, 0});
}
void draw_mixed_words(ContourEnv& env, int, int f0, int f1) {
    auto& e = static_cast<ContourLoops&>(env);
    // Each D code draws half the square, from (0, 0) to (1000, 1000) and back. The corners
    // coincide but the D codes differ, so there are two open chains, each with its ends 1000 times
    // the root of 2 apart: the 1414 in the table.
    e.trace(f0, {0, 0}, {1000, 0});
    e.trace(f0, {1000, 0}, {1000, 1000});
    e.trace(f1, {1000, 1000}, {0, 1000});
    e.trace(f1, {0, 1000}, {0, 0});
}
// A square with a smaller square inside: grouped into an outline with its hole.
void draw_with_hole(ContourEnv& env, int, int f0, int) {
    auto& e = static_cast<ContourLoops&>(env);
    e.loop(f0, square(0, 0, 3000));
    // Lies wholly inside the first loop, so one polygon element is expected with area 9e6 - 1e6 =
    // 8e6.
    e.loop(f0, square(1000, 1000, 1000));
}

// One run for each row of the table, checking three things: what was made, what was left, and what
// was reported about open loops.
TEST_P(ContourLoops, GiveTheirPolygons) {
    const LOOP_CASE& c = GetParam();
    c.draw(*this, zero_, f0_, f1_);
    CONTOUR_CONVERTER conv;
    conv.zero_width = c.zero_width ? 1 : 0;
    conv.break_first = 0;
    // No limit is written as a negative value, given with its unit through the constructor; the
    // other tolerances are set in database units.
    if (c.tolerance < 0)
        conv.gap_tolerance = VALUE_WITH_UNITS(-1.0, 1);
    else
        conv.gap_tolerance.set_db(c.tolerance);
    // A copy taken before the run, so that a converter that wrote its result into the option would
    // be caught below.
    const VALUE_WITH_UNITS tolerance_before = conv.gap_tolerance;
    to_polygons(conv);
    const LAYER_CONTENT after = content(1, 1);
    EXPECT_EQ(after.polygons, c.polygons);
    // One part in a thousand, plus one unit so that rows with an expected area of 0 don't demand
    // an exact match. For 1e6 the allowance is 1001.
    EXPECT_NEAR(after.polygon_area, c.area, 1e-3 * c.area + 1.0);
    EXPECT_EQ(after.traces + after.arcs, c.traces_left);
    if (c.open_gap < 0) {
        // UINT32_MAX is the value left when no open loop was met; the location must then be
        // invalid as well. The two go together in both branches.
        EXPECT_EQ(conv.smallest_gap, UINT32_MAX);
        EXPECT_TRUE(g_open_loop_location.is_invalid());
    } else {
        EXPECT_EQ(int32_t(conv.smallest_gap), c.open_gap);
        EXPECT_FALSE(g_open_loop_location.is_invalid());
        EXPECT_EQ(conv.reported_gap.to_db(), c.open_gap);
    }
    // The tolerance is an option, never a result.
    EXPECT_EQ(conv.gap_tolerance.value, tolerance_before.value);
    EXPECT_EQ(conv.gap_tolerance.unit, tolerance_before.unit);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, ContourLoops,
    ::testing::Values(
        LOOP_CASE{"FullCircleOfAnFAperture", draw_circle, false, 0, 1, M_PI * 1e6, 0, -1},
        LOOP_CASE{"ZeroWidthSquare", draw_square, true, 0, 1, 1e6, 0, -1},
        LOOP_CASE{"GapWithoutToleranceStaysOpen", draw_gap, true, 0, 0, 0, 4, 5},
        LOOP_CASE{"GapBelowToleranceIsBridged", draw_gap, true, 10, 1, 1e6, 0, -1},
        LOOP_CASE{"GapAboveToleranceStaysOpen", draw_gap, true, 4, 0, 0, 4, 5},
        LOOP_CASE{"UnlimitedToleranceBridgesAnyGap", draw_gap, true, -1, 1, 1e6, 0, -1},
        LOOP_CASE{"BowTieSeparatesAtTheJunction", draw_bow_tie, true, 0, 2, 2e6, 0, -1},
        LOOP_CASE{"SharedSideStaysOutsideTheOuterLoop", draw_side_by_side, true, 0, 1, 2e6, 1, -1},
        LOOP_CASE{"TraceDrawnTwiceLeavesItsCopy", draw_doubled_side, true, 0, 1, 1e6, 1, -1},
        LOOP_CASE{"DifferentYWordsNeverJoin", draw_mixed_words, false, 0, 0, 0, 4, 1414},
        LOOP_CASE{"InnerLoopBecomesAHole", draw_with_hole, false, 0, 1, 8e6, 0, -1}),
    [](const ::testing::TestParamInfo<LOOP_CASE>& info) { return std::string(info.param.name); });

// ---- The gap tolerance is never overwritten ---------------------------------------------------

TEST_F(ContourEnv, AnOpenLoopIsReportedAndTheNextRunStillBridgesNothing) {
    draw_gap(*this, zero_, f0_, f1_);
    // Uses the global converter rather than a local one, so that both runs share the same object
    // and anything the first leaves behind would reach the second.
    CONTOUR_CONVERTER& conv = g_contour_converter;
    conv.zero_width = 1;
    conv.break_first = 0;
    // The test rests on starting from a tolerance of 0, which is what a default-built converter
    // holds.
    ASSERT_EQ(conv.gap_tolerance.value, 0.0);
    EXPECT_EQ(to_polygons(conv), 0);
    EXPECT_EQ(conv.smallest_gap, 5u);
    // rfind from position 0 that returns 0 means the text begins with this phrase; what follows,
    // the place and size, isn't compared.
    EXPECT_EQ(std::string(open_contour_text(conv).GetString()).rfind(". Open found at ", 0), 0u)
        << open_contour_text(conv).GetString();
    EXPECT_EQ(conv.gap_tolerance.value, 0.0) << "the reported gap is kept apart";
    // Run again with the same options: tolerance 0 still bridges nothing.
    EXPECT_EQ(to_polygons(conv), 0);
    EXPECT_EQ(content(1, 1).polygons, 0);
    EXPECT_EQ(content(1, 1).traces, 4);
}

TEST_F(ContourEnv, WithoutACallbackTheLoopsBecomePolygonElements) {
    loop(zero_, square(0, 0, 1000));
    // per_sublayer is left unset: SetUp has just rebuilt the global converter, and this test
    // doesn't go through to_polygons, which would set it.
    CONTOUR_CONVERTER& conv = g_contour_converter;
    conv.zero_width = 1;
    {
        UndoStepScope undo;
        // The result counts the strokes replaced, here four traces, and not the one polygon they
        // became.
        EXPECT_EQ(conv.contours_to_polygons(), 4);
        commit_pending_to(true, true, false);
    }
    const LAYER_CONTENT after = content(1, 1);
    EXPECT_EQ(after.traces, 0);
    EXPECT_EQ(after.polygons, 1) << "the deleted traces' polygon is there";
    EXPECT_NEAR(after.polygon_area, 1e6, 1);
}

TEST(ContourPrompts, ReadAsWritten) {
    EXPECT_STREQ(k_f_to_polygons_prompt, "Replace F trace contours in selection with polygons");
    EXPECT_STREQ(k_flash_contours_prompt, "Replace zero-width contours in selection with pads");
}

// ---- User abort -----------------------------------------------------------------------------

TEST_F(ContourEnv, AnAbortAtEveryLoopLeavesNoTraceDeletedWithoutItsPolygon) {
    // Repeats the run with the abort asked for at the first, second, third and fourth loop. The
    // last matters as much as the first: even when all loops have been seen, nothing may be half
    // replaced.
    for (int abort_at = 1; abort_at <= 4; ++abort_at) {
        clear_database(true, true);
        // Emptied on each pass, so that an "Aborted" left by the one before can't satisfy the
        // check below.
        g_status_text = "";
        // Squares of side 1000 placed 2000 apart don't touch, so they are four separate loops made
        // of 16 traces.
        for (int k = 0; k < 4; ++k)
            loop(zero_, square(k * 2000, 0, 1000));
        CONTOUR_CONVERTER conv;
        conv.zero_width = 1;
        conv.break_first = 0;
        int seen = 0;
        // Called with each loop's polygon. It asks for the abort but still accepts the loop, so
        // the run has to end through its own polling and not through a refusal.
        conv.accept = [&](const lPOLY&) {
            if (++seen == abort_at)
                request_user_abort();
            return true;
        };
        conv.per_sublayer = [&conv](SUBLAYER& s) { add_contour_polygons(conv, s); };
        const bool ok = run_guarded([&] {
            UndoStepScope undo;
            try {
                conv.contours_to_polygons();
            } catch (const USER_CANCEL_EXCEPTION&) {
                // As the command does: what is pending is committed, the guard says "Aborted".
                commit_pending_to(true, true, false);
                // Thrown on after the commit, because run_guarded has to see the exception to
                // return false and set the status text.
                throw;
            }
        });
        // Drops any request still standing, so that the next pass starts without one.
        clear_user_abort();
        EXPECT_FALSE(ok) << abort_at;
        EXPECT_NE(std::string(g_status_text.GetString()).find("Aborted"), std::string::npos)
            << g_status_text.GetString();
        const LAYER_CONTENT after = content(1, 1);
        // Four squares of four traces: the commit above runs on the abort path, so a deletion
        // already pending would show here.
        EXPECT_EQ(after.traces, 16) << "no trace is deleted before the run ends";
        EXPECT_EQ(after.polygons, 0) << "the polygons wait in the sublayer callback";
    }
}

// ---- Flashing -------------------------------------------------------------------------------

std::vector<lPOINT> rotated_rectangle(lPOINT c, double w, double h, double degrees) {
    // The usual rotation: a corner offset (u, v) from the centre goes to (u cos a - v sin a, u sin
    // a + v cos a). Rounding to whole units moves each corner by up to half a unit on either axis,
    // so a turned rectangle is not exact and the code under test has to allow for that.
    const double a = degrees * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
    std::vector<lPOINT> out;
    for (auto [u, v] :
         {std::pair{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}})
        out.emplace_back(int32_t(std::lround(c.x + u * ca - v * sa)),
                         int32_t(std::lround(c.y + u * sa + v * ca)));
    return out;
}

// Adds the flashing run to the stroke fixture, with the same undo step and commit as to_polygons.
class FlashContours : public ContourEnv {
protected:
    // Returns the number of strokes replaced and writes the number of pads made to *pads.
    int flash(int* pads) {
        UndoStepScope undo;
        const int n = flash_contours(pads);
        commit_pending_to(true, true, false);
        return n;
    }
};

TEST_F(FlashContours, ASquareBecomesOneSquarePad) {
    loop(zero_, square(0, 0, 1000));
    int pads = 0;
    // Four traces went, and one pad came.
    EXPECT_EQ(flash(&pads), 4);
    EXPECT_EQ(pads, 1);
    const LAYER_CONTENT after = content(1, 1);
    ASSERT_EQ(after.pads, 1);
    EXPECT_EQ(after.traces, 0);
    // A pad sits at the middle of its loop: half of side 1000 on each axis. The side itself
    // becomes the aperture's x.
    EXPECT_EQ(after.pad_places[0].first, lPOINT(500, 500));
    const APERTURE* a = aperture_of_slot(after.pad_places[0].second);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->shape, k_shape_square);
    EXPECT_EQ(a->x, 1000);
}

TEST_F(FlashContours, ACircleBecomesARoundPad) {
    EL_PLACE{1, 1, 1}.add_region(KIND_ARC, zero_);
    lARC upper, lower;
    upper.centre = lower.centre = {5000, 5000};
    // Two half circles, so that the loop has to be put together from more than one arc. Start and
    // end are offsets from the centre: (-300, 0) stands for the point (4700, 5000).
    upper.radius = lower.radius = 300;
    upper.start = {-300, 0};
    upper.end = {300, 0};
    lower.start = {300, 0};
    lower.end = {-300, 0};
    // Called once centre, radius and ends are filled in, before the arcs are added.
    upper.update_quadrants();
    lower.update_quadrants();
    ASSERT_TRUE(add_arc_item(upper));
    ASSERT_TRUE(add_arc_item(lower));
    ELEMENT_TABLES[1].raise_highest(1);
    int pads = 0;
    EXPECT_EQ(flash(&pads), 2);
    const LAYER_CONTENT after = content(1, 1);
    ASSERT_EQ(after.pads, 1);
    EXPECT_EQ(after.pad_places[0].first, lPOINT(5000, 5000));
    const APERTURE* a = aperture_of_slot(after.pad_places[0].second);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->shape, k_shape_circle);
    // The aperture holds the diameter, twice the radius of 300.
    EXPECT_EQ(a->x, 600);
}

TEST_F(FlashContours, ARectangleAt45Point3DegreesGetsACustomShapeAt46) {
    // The sides lie along neither axis, so a plain rectangle aperture doesn't fit and a custom
    // shape has to carry the angle.
    loop(zero_, rotated_rectangle({0, 0}, 2000, 1000, 45.3));
    int pads = 0;
    EXPECT_EQ(flash(&pads), 4);
    const LAYER_CONTENT after = content(1, 1);
    ASSERT_EQ(after.pads, 1);
    // One unit of slack, since the centre is worked out from corners that were rounded.
    EXPECT_TRUE(after.pad_places[0].first.is_near(lPOINT(0, 0), 1));
    const APERTURE* a = aperture_of_slot(after.pad_places[0].second);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->shape, k_shape_custom);
    lPOINT size;
    double angle = 0;
    ASSERT_TRUE(a->macro_single_rectangle(size, angle));
    // 45.3 lies 0.7 below 46 and 1.3 above 44, so 46 is the nearer even number; the nearest whole
    // number would have been 45.
    EXPECT_NEAR(angle, 46.0, 0.1) << "an even whole number of degrees, not 45.3";
}

TEST_F(FlashContours, TwoEqualRectanglesShareOneDCode) {
    loop(zero_, {{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}});
    loop(zero_, {{5000, 0}, {7000, 0}, {7000, 1000}, {5000, 1000}});
    // 1000 wide and 2000 high, with its centre at (500, 6000). It equals the others turned by 90
    // degrees, but it is expected to get a D code of its own.
    loop(zero_, {{0, 5000}, {1000, 5000}, {1000, 7000}, {0, 7000}}); // turned a quarter
    int pads = 0;
    // Three loops of four traces each.
    EXPECT_EQ(flash(&pads), 12);
    EXPECT_EQ(pads, 3);
    const LAYER_CONTENT after = content(1, 1);
    ASSERT_EQ(after.pads, 3);
    // Looked up by place, so the test doesn't depend on the order in which the walk meets the
    // pads.
    std::map<lPOINT, int> slot_at;
    for (const auto& [p, slot] : after.pad_places)
        slot_at[p] = slot;
    EXPECT_EQ(slot_at[lPOINT(1000, 500)], slot_at[lPOINT(6000, 500)]);
    EXPECT_NE(slot_at[lPOINT(1000, 500)], slot_at[lPOINT(500, 6000)]);
    const APERTURE* turned = aperture_of_slot(slot_at[lPOINT(500, 6000)]);
    ASSERT_NE(turned, nullptr);
    // A quarter turn needs no custom shape: a plain rectangle with its sides exchanged describes
    // it.
    EXPECT_EQ(turned->shape, k_shape_rectangle);
    EXPECT_EQ(turned->x, 1000);
    EXPECT_EQ(turned->y, 2000);
}

TEST_F(FlashContours, ATriangleIsNeitherAndStays) {
    // A closed loop, so it isn't refused for being open; it just matches no pad shape, and its
    // three traces have to survive.
    loop(zero_, {{0, 0}, {1000, 0}, {0, 1000}});
    int pads = 0;
    EXPECT_EQ(flash(&pads), 0);
    EXPECT_EQ(pads, 0);
    EXPECT_EQ(content(1, 1).traces, 3);
}

// ---- Real boards ----------------------------------------------------------------------------

// The areas of the faces GEOS polygonize makes of the layer's strokes (noded first), each
// face's outer ring.
std::vector<double> polygonize_areas(const std::vector<EDGE>& edges) {
    // The reference result comes from a library that shares no code with the converter. Each call
    // takes this context, which is finished last, after all the geometries made with it are
    // destroyed.
    GEOSContextHandle_t ctx = GEOS_init_r();
    std::vector<GEOSGeometry*> lines;
    for (const EDGE& e : edges) {
        if (e.is_invalid())
            continue;
        lines.push_back(geos_edge_line(ctx, e));
    }
    // The collection takes over the lines, so destroying it frees them and they aren't destroyed
    // one by one.
    GEOSGeometry* all = GEOSGeom_createCollection_r(ctx, GEOS_MULTILINESTRING, lines.data(),
                                                    unsigned(lines.size()));
    // A union of lines splits them where they cross and merges the parts that coincide. Polygonize
    // needs this: it joins lines at their end points alone and would miss a loop closed by a
    // crossing.
    GEOSGeometry* noded = GEOSUnaryUnion_r(ctx, all);
    const GEOSGeometry* parts[] = {noded};
    GEOSGeometry* faces = GEOSPolygonize_r(ctx, parts, 1);
    std::vector<double> areas;
    for (int k = 0; k < GEOSGetNumGeometries_r(ctx, faces); ++k) {
        // Borrowed from the collection, so it is not destroyed here.
        const GEOSGeometry* face = GEOSGetGeometryN_r(ctx, faces, k);
        // The ring belongs to the face while a new polygon takes over the ring it's given, hence
        // the clone. Leaving out the holes gives the area within the outer ring, to match loops
        // traced without grouping.
        GEOSGeometry* shell = GEOSGeom_createPolygon_r(
            ctx, GEOSGeom_clone_r(ctx, GEOSGetExteriorRing_r(ctx, face)), nullptr, 0);
        double a = 0;
        GEOSArea_r(ctx, shell, &a);
        areas.push_back(a);
        GEOSGeom_destroy_r(ctx, shell);
    }
    GEOSGeom_destroy_r(ctx, faces);
    GEOSGeom_destroy_r(ctx, noded);
    GEOSGeom_destroy_r(ctx, all);
    GEOS_finish_r(ctx);
    // Ascending, so that back() is the largest face and can be compared with the largest traced
    // loop.
    std::sort(areas.begin(), areas.end());
    return areas;
}

// Every trace and arc of the layer made zero width: the D codes they use get zero sizes.
void make_layer_zero_width(int table, int layer) {
    // Slots are gathered first, as a set, so that a D code shared by many strokes is redefined
    // once and not while the strokes are being read.
    std::set<int> slots;
    for (const EDGE& e : layer_edges(table, layer))
        slots.insert(e.region->slot);
    for (int slot : slots) {
        APERTURE a;
        a.reset(k_shape_circle);
        a.x = 0;
        a.y = 0;
        // Defined again under its existing number, so the strokes go on referring to it and merely
        // their width becomes zero.
        ASSERT_TRUE(define_dcode(a, g_dcode_table.entries[slot].number));
    }
}

// The common box of all the strokes, grown one stroke at a time.
lRECT strokes_box(const std::vector<EDGE>& edges) {
    lRECT box;
    for (const EDGE& e : edges)
        box.include(e.box());
    return box;
}

// The strokes whose boxes reach a side of the box (of all the strokes when none is given).
int strokes_on_box(const std::vector<EDGE>& edges, lRECT box = lRECT::empty()) {
    // The default argument is an inverted box, which serves as the sign for "none given". A caller
    // comparing before and after passes the box itself, since strokes taken away could shrink the
    // one worked out here.
    if (box.is_inverted())
        box = strokes_box(edges);
    int n = 0;
    for (const EDGE& e : edges) {
        const lRECT b = e.box();
        // Adds 1 for a stroke that touches one side or more, so a stroke in a corner still counts
        // once. The comparison is exact, in whole units.
        n += b.xmin == box.xmin || b.ymin == box.ymin || b.xmax == box.xmax || b.ymax == box.ymax;
    }
    return n;
}

struct BOARD_OUTLINE {
    const char* name;
    const char* file;
};

std::ostream& operator<<(std::ostream& os, const BOARD_OUTLINE& b) {
    return os << b.name;
}

class BoardOutlines : public ContourEnv, public ::testing::WithParamInterface<BOARD_OUTLINE> {};

TEST_P(BoardOutlines, TraceToTheFacesOfGeosPolygonize) {
    TestFolder folder;
    // The helper's fatal assertions would return from the helper alone; the wrapper makes a failed
    // import stop this test too.
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, GetParam().file, 1));
    ASSERT_NO_FATAL_FAILURE(make_layer_zero_width(0, 1));
    // Worked out from table 0, after the widths were zeroed and before the converter has changed
    // anything.
    const std::vector<double> expected = polygonize_areas(layer_edges(0, 1));
    ASSERT_FALSE(expected.empty());
    // Brings the import's elements from table 0 to the selection in table 1, where the converter's
    // result is read below.
    select_all(true);
    CONTOUR_CONVERTER conv;
    conv.zero_width = 1;
    conv.group = 0; // every loop a polygon of its own, as polygonize gives faces
    to_polygons(conv);
    std::vector<double> areas;
    // The walk takes a plain function pointer, which a lambda with captures can't become, so the
    // vector travels through the context pointer.
    struct COLLECT {
        std::vector<double>* areas;
    } collect{&areas};
    layer_walk_items(
        ELEMENT_TABLES[1].layers[1],
        [](void* context) {
            if (g_walk_cursor.kind() == KIND_POLYGON) {
                const lPOLYGROUP& g = static_cast<POLY_ITEM*>(g_walk_cursor.item)->group;
                // Takes every polygon of a group, not just the first, so a loop filed as a hole
                // would still be compared as an area of its own.
                for (const lPOLY* p = g.polygons; p; p = p->next)
                    static_cast<COLLECT*>(context)->areas->push_back(std::fabs(p->area()));
            }
            return true;
        },
        &collect);
    std::sort(areas.begin(), areas.end());
    double sum_expected = 0, sum = 0;
    for (double a : expected)
        sum_expected += a;
    for (double a : areas)
        sum += a;
    EXPECT_EQ(areas.size(), expected.size());
    EXPECT_NEAR(sum, sum_expected, 1e-4 * sum_expected);
    // The size check above doesn't stop the test, and back() on an empty vector is undefined, so
    // both are checked first.
    if (!areas.empty() && !expected.empty()) {
        EXPECT_NEAR(areas.back(), expected.back(), 1e-4 * expected.back());
    }
}

TEST_P(BoardOutlines, AnOpenedOutlineReportsItsGapAndKeepsItsTraces) {
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, GetParam().file, 1));
    ASSERT_NO_FATAL_FAILURE(make_layer_zero_width(0, 1));
    // The longest straight trace taken out opens the outline.
    std::vector<EDGE> edges = layer_edges(0, 1);
    // Points into `edges`, which therefore must not change while this is in use. Arcs are passed
    // over, and of equal lengths the first one wins.
    const EDGE* longest = nullptr;
    for (const EDGE& e : edges)
        if (!e.is_arc() && (!longest || e.length() > longest->length()))
            longest = &e;
    ASSERT_NE(longest, nullptr);
    // Read now, while the trace still exists.
    const double gap = longest->length();
    {
        DBP_COLLECTION one;
        // The element is noted down before the selection is made, and the next lines select
        // everything and delete this one from it.
        one.items.push_back(longest->element());
        select_all(true);
        ASSERT_EQ(delete_listed_elements(one), 1);
        commit_pending_to(true, false, false);
    }
    // Measured after the trace is gone, so box and count describe the opened outline just before
    // the run.
    const lRECT before_box = strokes_box(layer_edges(1, 1));
    const int strokes_before = strokes_on_box(layer_edges(1, 1), before_box);
    // With no strokes on the box, the comparison at the end would hold for an empty layer as well.
    ASSERT_GT(strokes_before, 0);
    CONTOUR_CONVERTER conv;
    conv.zero_width = 1;
    to_polygons(conv);
    // Fatal, because the comparison below makes no sense when no gap was found.
    ASSERT_NE(conv.smallest_gap, UINT32_MAX) << "the open outline is reported";
    // An upper limit and not an equality: the smallest gap of all open loops is reported, and
    // another may be smaller than the one made here. The extra unit covers rounding to whole
    // units.
    EXPECT_LE(double(conv.smallest_gap), gap + 1);
    EXPECT_FALSE(g_open_loop_location.is_invalid());
    // The strokes along the board's box belong to the open outline: all of them stay.
    EXPECT_EQ(strokes_on_box(layer_edges(1, 1), before_box), strokes_before);
    EXPECT_TRUE(open_contour_text(conv).GetLength() > 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tracespace, BoardOutlines,
    ::testing::Values(BOARD_OUTLINE{"ArduinoUno", "tracespace/boards/arduino-uno/arduino-uno.gko"},
                      BOARD_OUTLINE{"Core", "tracespace/boards/core/core.MIL"},
                      BOARD_OUTLINE{"Mixtape", "tracespace/boards/8bit-mixtape/mixtape.gml"}),
    [](const ::testing::TestParamInfo<BOARD_OUTLINE>& info) {
        return std::string(info.param.name);
    });

TEST_F(FlashContours, OrcadSolderMaskPadsComeBackFromTheirLoops) {
    TestFolder folder;
    ASSERT_NO_FATAL_FAILURE(import_gerber_test_copy(folder, "gerbv/example/orcad/rs232_cm.smt", 1));
    // Every round or rectangular pad drawn as a zero-width loop in the selection (table 1).
    struct PAD {
        // The pad as imported: its place, shape and full sizes. For circles and squares y repeats
        // x, so that later code can use both without asking for the shape.
        lPOINT at;
        int shape;
        int32_t x, y;
    };
    std::vector<PAD> pads;
    layer_walk_items(
        ELEMENT_TABLES[0].layers[1],
        [](void* context) {
            if (g_walk_cursor.kind() != KIND_PAD)
                return true;
            // May be null, so it is checked before the shape is read. Pads of other shapes are
            // skipped and don't enter the count.
            const APERTURE* a = g_walk_cursor.aperture();
            if (a && (a->shape == k_shape_circle || a->shape == k_shape_rectangle ||
                      a->shape == k_shape_square))
                static_cast<std::vector<PAD>*>(context)->push_back(
                    {static_cast<PAD_ITEM*>(g_walk_cursor.item)->pos, a->shape, a->x,
                     a->shape == k_shape_rectangle ? a->y : a->x});
            return true;
        },
        &pads);
    // Guards against an import that gave little or nothing, where the loops below would prove
    // nothing.
    ASSERT_GT(pads.size(), 10u);
    // The import defined D10 again; the loops get a zero-size D code of their own.
    const int zero = define_test_dcode(900, k_shape_circle, 0, 0);
    for (const PAD& p : pads) {
        if (p.shape == k_shape_circle) {
            EL_PLACE{1, 1, 1}.add_region(KIND_ARC, zero);
            // Half of an odd size is cut down: a diameter of 601 gives radius 300 and comes back
            // as 600. That is why sizes are compared with an allowance of one unit below.
            ASSERT_TRUE(add_arc_item(lARC::make_circle(p.at, p.x / 2)));
        } else {
            // Half sizes, cut down in the same way, since the corners are placed on both sides of
            // the centre.
            const int32_t w = p.x / 2, h = p.y / 2;
            EL_PLACE{1, 1, 1}.add_region(KIND_TRACE, zero);
            const lPOINT c[4] = {{p.at.x - w, p.at.y - h},
                                 {p.at.x + w, p.at.y - h},
                                 {p.at.x + w, p.at.y + h},
                                 {p.at.x - w, p.at.y + h}};
            for (int k = 0; k < 4; ++k)
                ASSERT_TRUE(add_trace_item(END_PTS(c[k], c[(k + 1) % 4])));
        }
    }
    ELEMENT_TABLES[1].raise_highest(1);
    int made = 0;
    flash(&made);
    // One pad for each loop drawn, and with the check below no stroke may be left over.
    EXPECT_EQ(made, int(pads.size()));
    const LAYER_CONTENT after = content(1, 1);
    EXPECT_EQ(after.traces + after.arcs, 0);
    ASSERT_EQ(after.pads, int(pads.size()));
    // Each pad at its place with its size within a unit; equal shapes share one D code.
    std::map<std::tuple<int, int32_t, int32_t>, std::set<int>> slots_of_shape;
    for (const PAD& p : pads) {
        // Matched by place within one unit, because the pads need not come back in the order they
        // were imported.
        const auto it =
            std::find_if(after.pad_places.begin(), after.pad_places.end(),
                         [&](const std::pair<lPOINT, int>& q) { return q.first.is_near(p.at, 1); });
        ASSERT_NE(it, after.pad_places.end()) << p.at.x << ", " << p.at.y;
        const APERTURE* a = aperture_of_slot(it->second);
        ASSERT_NE(a, nullptr);
        const lPOINT size = a->get_size(false);
        EXPECT_NEAR(size.x, p.x, 1) << p.at.x << ", " << p.at.y;
        EXPECT_NEAR(size.y, p.shape == k_shape_circle ? p.x : p.y, 1);
        // Circles get 0 and both squares and rectangles get 1, so a square and a rectangle of
        // equal sides count as the same shape. Each key gathers the slots its pads received, and
        // the loop below wants exactly one for each.
        slots_of_shape[{p.shape == k_shape_circle ? 0 : 1, p.x, p.y}].insert(it->second);
    }
    for (const auto& [shape, slots] : slots_of_shape)
        EXPECT_EQ(slots.size(), 1u) << "one D code per shape";
}

} // namespace
