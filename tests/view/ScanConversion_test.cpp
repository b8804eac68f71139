/*
 * Checks how polygons become horizontal spans and how the spans fill the element raster.
 * ScanFillSpans() hands raw spans to a callback that can stop it, for_each_span() passes on only
 * spans with a width, and the fill functions draw into the global raster. The fill tests therefore
 * set the window size, the raster size and the draw style before filling, and release the raster
 * at the end. The last test compares the row-by-row scanner with a fresh scan of each row.
 */
#include "view/ScanConversion.h"

#include "geometry/lPOLYGROUP.h"
#include "geometry/transform.h"

#include "view/DrawStyles.h"
#include "view/MonoBitmap.h"
#include "view/RenderState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {

using SpanList = std::vector<std::tuple<int32_t, int32_t, int32_t>>;

// Collects the raw spans, empty ones included. The callback returns false to go on; true would end
// the scan.
SpanList spans_of(const lPOLY* chain, int32_t step = 1) {
    SpanList out;
    ScanFillSpans(chain, step, [&](int32_t y, int32_t a, int32_t b) {
        out.emplace_back(y, a, b);
        return false;
    });
    return out;
}

lPOLY square(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const lPOINT p[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    return lPOLY(p, 4);
}

} // namespace

TEST(SegmentOutline, CornersOfDiagonalAndHorizontalSegments) {
    SegmentOutline o;
    // Half the width is 5, and at 45 degrees 5 / sqrt(2) = 3.54 rounds to 4 on each axis. The
    // corners run left of the start, left of the end, right of the end, right of the start.
    o.build(END_PTS(0, 0, 100, 100), 10);
    EXPECT_EQ(o.corner[0], lPOINT(-4, 4));
    EXPECT_EQ(o.corner[1], lPOINT(96, 104));
    EXPECT_EQ(o.corner[2], lPOINT(104, 96));
    EXPECT_EQ(o.corner[3], lPOINT(4, -4));
    // build() leaves the box inverted; map_corners() is what fills it, from the corners after the
    // mapping.
    EXPECT_TRUE(o.box.is_inverted());
    o.build(END_PTS(0, 0, 100, 0), 10);
    EXPECT_EQ(o.corner[0], lPOINT(0, 5));
    EXPECT_EQ(o.corner[1], lPOINT(100, 5));
    EXPECT_EQ(o.corner[2], lPOINT(100, -5));
    EXPECT_EQ(o.corner[3], lPOINT(0, -5));
    o.map_corners([](lPOINT& p) { p.x *= 2; });
    EXPECT_EQ(o.box, lRECT(0, -5, 200, 5));
    EXPECT_EQ(o.to_polygon().count, 4);
}

TEST(ScanConversion, SquareGivesItsSidesOnEveryRow) {
    lPOLY sq = square(0, 0, 10, 10);
    // The rows are half open: y = 0 to 9 give a span and the far side y = 10 gives none, hence 10
    // spans. In steps of 3 the rows are 0, 3, 6 and 9.
    const SpanList s = spans_of(&sq);
    ASSERT_EQ(s.size(), 10u);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(s[y], std::make_tuple(y, 0, 10));
    EXPECT_EQ(spans_of(&sq, 3).size(), 4u);
}

TEST(ScanConversion, HolesAreEvenOddAndTheCallbackCanStop) {
    lPOLY outer = square(0, 0, 30, 30);
    lPOLY hole = square(10, 10, 20, 20);
    outer.next = &hole;
    const SpanList s = spans_of(&outer);
    int split_rows = 0;
    for (const auto& [y, a, b] : s)
        if (y >= 10 && y < 20) {
            ++split_rows;
            EXPECT_TRUE((a == 0 && b == 10) || (a == 20 && b == 30));
        }
    // Ten rows cross the hole, each with one span on either side of it.
    EXPECT_EQ(split_rows, 20);
    int calls = 0;
    EXPECT_TRUE(ScanFillSpans(&outer, 1, [&](int32_t, int32_t, int32_t) { return ++calls == 3; }));
    EXPECT_EQ(calls, 3);
    // hole is destroyed before outer, so the link is cut to keep outer from holding a dangling
    // pointer.
    outer.next = nullptr;
}

TEST(ScanConversion, CircleWithArcEdgesHasTheCircleArea) {
    // The third argument is the diameter.
    lPOLY circle(0, 0, 2000); // radius 1000
    ASSERT_TRUE(circle.has_arcs());
    double area = 0;
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    for_each_span(&circle, 1, [&](int32_t y, int32_t a, int32_t b) {
        area += b - a;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        EXPECT_EQ(a, -b) << "symmetric about the centre at row " << y;
    });
    EXPECT_NEAR(area, M_PI * 1000 * 1000, M_PI * 1000 * 1000 * 0.002);
    // 2000 rows for a diameter of 2000: the bottom limit is half open here as well, so row 1000
    // has no span.
    EXPECT_EQ(top, -1000);
    EXPECT_EQ(bottom, 999);
}

// The edge acts as half a circle around (x0, y0) with dy as its radius, read at the middle of the
// row, t = y + 0.5 - y0. Row 20 gives t = 20.5, beyond the radius of 10, where the root would be
// of a negative number; the result must stay within x_low and x_high.
TEST(ScanConversion, ArcBeyondItsRadiusClampsToItsRange) {
    ACTIVE_EDGE e;
    e.side = 1;
    e.x0 = 100;
    e.y0 = 0;
    e.dy = 10;
    e.slope = 1;
    e.x_low = 100;
    e.x_high = 110;
    EXPECT_EQ(ScanEdgeXAt(e, 20), 100);
    EXPECT_EQ(ScanEdgeXAt(e, -1), 110) << "t = -0.5: sqrt(99.75) rounds to 10";
    e.side = -1;
    e.x_low = 90;
    // On the left side the root is taken off: at t = 0.5 it rounds to 10, and 100 - 10 = 90.
    e.x_high = 100;
    EXPECT_EQ(ScanEdgeXAt(e, 0), 90);
}

TEST(ScanConversion, ForEachSpanSkipsEmptySpans) {
    // Near the tip the sides are less than a pixel apart (9.75 and 10.25 at y = 19.5), so the raw
    // scan may give spans with a == b. This is why the two counts are compared with >= and not for
    // equality.
    const lPOINT tri[3] = {{0, 0}, {20, 0}, {10, 20}};
    lPOLY t(tri, 3);
    int spans = 0;
    for_each_span(&t, 1, [&](int32_t, int32_t a, int32_t b) {
        EXPECT_NE(a, b);
        ++spans;
    });
    EXPECT_GT(spans, 15);
    const SpanList all = spans_of(&t);
    EXPECT_GE(all.size(), size_t(spans));
}

TEST(ScanConversion, RemoveShortEdgesCutsANotch) {
    // The last points form a step of 1 x 1 in the corner at (0, 100); its two edges of length 1
    // are the only short ones.
    const lPOINT pts[6] = {{0, 0}, {100, 0}, {100, 100}, {1, 100}, {1, 99}, {0, 99}};
    lPOLY p(pts, 6);
    // The result counts the cuts, not the points: one cut takes the polygon from 6 points to 4.
    EXPECT_EQ(RemoveShortEdges(p, 2), 1);
    EXPECT_EQ(p.count, 4);
    lPOLY q(pts, 6);
    EXPECT_EQ(RemoveShortEdges(q, 0), 0) << "edges longer than the limit stay";
    EXPECT_EQ(q.count, 6);
    lPOLY tri(pts, 3);
    // All three sides are under the limit, but a triangle is left whole.
    EXPECT_EQ(RemoveShortEdges(tri, 1000), 0);
}

TEST(ScanConversion, FillPolygonInPixels) {
    // The window size is one less than the raster each way, as the raster also holds the pixels on
    // the far edge.
    set_window_size(31, 15);
    g_element_raster.set_size(32, 16);
    g_element_raster.clear();
    set_draw_style(g_draw_callbacks, 0);
    lPOLY sq = square(2, 2, 10, 10);
    fill_polygon(sq);
    // The fill covers 72 pixels, one line more than the 8 x 8 that half-open spans and rows would
    // give.
    EXPECT_EQ(g_element_raster.count_pixels(), 8 * 9);
    g_element_raster.clear();
    lPOLY big = square(-100, -100, 100, 100);
    fill_polygon(big);
    // The polygon reaches past every side, so the fill must be clipped to the 32 x 16 raster.
    EXPECT_EQ(g_element_raster.count_pixels(), 32 * 16);
    g_element_raster.release();
}

TEST(ScanConversion, GroupsScanTheirOutlinesAndHoles) {
    lPOLYGROUP group(square(0, 0, 30, 30));
    group.add_hole(new lPOLY(square(10, 10, 20, 20)));
    lPOLYGROUP second(square(40, 0, 50, 30));
    group.next = &second;
    // Regression: spans of later groups beyond the first outline's box were dropped.
    int64_t area = 0;
    for_each_span(&group, 1, [&](int32_t, int32_t a, int32_t b) { area += b - a; });
    // 900 for the first outline, less 100 for its hole, plus 300 for the second group: 1100.
    EXPECT_EQ(area, 30 * 30 - 10 * 10 + 10 * 30);
    int calls = 0;
    EXPECT_TRUE(ScanFillSpans(&group, 1, [&](int32_t, int32_t, int32_t) { return ++calls == 2; }));
    // Besides removing a pointer to a local that is destroyed first, this keeps the second group
    // out of the fill below.
    group.next = nullptr;

    set_window_size(63, 31);
    g_element_raster.set_size(64, 32);
    g_element_raster.clear();
    set_draw_style(g_draw_callbacks, 0);
    fill_polygon_set(group);
    EXPECT_FALSE(g_element_raster.get_pixel(15, 15));
    EXPECT_TRUE(g_element_raster.get_pixel(5, 15));
    EXPECT_TRUE(g_element_raster.get_pixel(25, 15));
    g_element_raster.release();
}

TEST(ScanConversion, DatabaseCircleMappedToPixelsFillsItsDisc) {
    // The way the drawers fill a polygon: mapped through the view's floating mapping (the
    // polygon's arcs get pixel radii), then scanned with the scale 1.
    const VIEW_STATE saved = save_view_state();
    // The centre pixel is (31, 23). The circle's centre lies 500 * 0.01 = 5 pixels to the right of
    // it, at (36, 23).
    set_window_size(63, 47);
    set_view_scale(0.01, 0.01);
    g_view_centre = {0, 0};
    g_element_raster.set_size(64, 48);
    g_element_raster.clear();
    set_draw_style(g_draw_callbacks, 0);
    lPOLY circle(500, 0, 2000); // centre (500, 0), radius 1000: (36, 23) in pixels, radius 10
    {
        // The block limits the changed transform function to this one call; the state object ends
        // with the block, before the fill.
        TRANSFORM_STATE keep;
        set_transform_function([](dPOINT* p) { db_to_screen_f(*p); });
        circle.transform(false);
    }
    const ScaleXY scan = g_scan_scale;
    // The points are pixels already, so the view's scale of 0.01 must not be applied to them in
    // the scan.
    g_scan_scale = {1.0, 1.0};
    fill_polygon(circle);
    g_scan_scale = scan;
    const double area = double(g_element_raster.count_pixels());
    EXPECT_NEAR(area, M_PI * 10 * 10, 25);
    EXPECT_TRUE(g_element_raster.get_pixel(36, 23));
    // The disc spans about 26 to 46 in x and 13 to 33 in y, so the probes lie one or two pixels
    // inside and outside its edge.
    EXPECT_TRUE(g_element_raster.get_pixel(27, 23));
    EXPECT_FALSE(g_element_raster.get_pixel(24, 23));
    EXPECT_TRUE(g_element_raster.get_pixel(36, 14));
    EXPECT_FALSE(g_element_raster.get_pixel(36, 11));
    g_element_raster.release();
    apply_view_state(saved);
}

// Rows below the next vertex whose active edges are all upright are handed back as the row
// before was: every row must be the row scanned afresh (each polygon's edges brought straight
// up to it), for upright, slanted and horizontal edges, a hole, rows on vertices and between,
// row steps of one and seven.
TEST(ScanConversion, ChainRowsAreTheRowsScannedAfresh) {
    const lPOINT stair[8] = {{0, 0},     {100, 0},  {100, 40}, {130, 70},
                             {130, 120}, {60, 120}, {60, 90},  {0, 90}};
    lPOLY outline(stair, 8);
    lPOLY hole = square(20, 20, 50, 50);
    const std::vector<const lPOLY*> polygons{&outline, &hole};
    for (const int32_t step : {1, 7}) {
        SCOPED_TRACE("step " + std::to_string(step));
        CHAIN_SCANNER scanner(polygons, true);
        // The rows start above and end below the outline (0 to 120), so rows without crossings are
        // compared too. They hold only the end mark.
        for (int32_t y = -5; y < 126; y += step) {
            std::vector<int32_t> fresh;
            for (const lPOLY* p : polygons) {
                // A new scan state for every row carries nothing over from the row before, which
                // makes it the reference for the scanner that does.
                SCAN_POLY scan;
                ScanPolyBegin(scan, *p);
                ScanRowCrossings(scan, y, fresh);
            }
            // The crossings were added polygon by polygon, while the scanner gives one sorted row
            // for all polygons, closed by INT32_MAX.
            std::sort(fresh.begin(), fresh.end());
            fresh.push_back(INT32_MAX);
            const std::span<const int32_t> row = scanner.row(y);
            EXPECT_EQ(std::vector<int32_t>(row.begin(), row.end()), fresh) << "row " << y;
        }
    }
}
