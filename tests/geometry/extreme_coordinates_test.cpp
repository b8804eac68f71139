// Every operation must answer (possibly with the invalid point or the empty box) on extreme and
// invalid coordinates without undefined behaviour; run under UndefinedBehaviorSanitizer.

#include "geometry/LINE_ABC.h"
#include "geometry/TWO_D_TRANSFORMATION.h"
#include "geometry/direction_angles.h"
#include "geometry/distance.h"
#include "geometry/edge_distance.h"
#include "geometry/edge_queries.h"
#include "geometry/intersection.h"
#include "geometry/orientation.h"
#include "geometry/shape_outlines.h"
#include "geometry/transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Turns a segment into the edge form used with flag 0: only the ends are set and the other fields
// keep their defaults.
lARC straight_part(const END_PTS& s) {
    lARC e;
    e.start = s.p1;
    e.end = s.p2;
    return e;
}

// Returns all 81 pairings of nine values. Those at the ends of the int32_t range are where
// negating, adding or subtracting in 32 bits would overflow.
std::vector<lPOINT> extreme_points() {
    const int32_t values[] = {INT32_MIN, INT32_MIN + 1, -1000000000,   -1,       0,
                              1,         1000000000,    INT32_MAX - 1, INT32_MAX};
    std::vector<lPOINT> pts;
    for (int32_t x : values)
        for (int32_t y : values)
            pts.emplace_back(x, y);
    return pts;
}

TEST(ExtremeCoordinates, PointsSegmentsAndBoxes) {
    const std::vector<lPOINT> pts = extreme_points();
    // Collects the results so that the calls cannot be optimised away. Signed results are cast to
    // unsigned because unsigned sums wrap instead of overflowing.
    uint64_t sink = 0;
    for (const lPOINT& a : pts) {
        sink += vector_length(a) + pseudo_angle(a.x, a.y) + uint32_t(a.quadrant());
        // The next calls change the point in place, so they work on a copy and leave a intact for
        // the inner loop.
        lPOINT s = a;
        set_vector_length(s, 100, true);
        s.snap_to_grid(7, 1000000000);
        sink += uint32_t(s.x);
        // b also takes the value of a, so zero-length segments are covered.
        for (const lPOINT& b : pts) {
            const END_PTS seg(a, b);
            sink += uint32_t(mid_point(a, b).x) + uint32_t((a - b).y) + uint32_t((a + b).x);
            sink += uint32_t(compare_vectors(a, b)) + segment_length(seg);
            sink += uint32_t(cross_sign(a, b)) + uint32_t(vector_pair_dot_sign(a, b));
            sink += uint32_t(a.is_near(b, 5)) + a.distance_rounded(b);
            END_PTS e = seg;
            e.extend(10);
            e.set_length(5);
            sink += uint32_t(e.p1.x);
            const lRECT box(seg);
            lRECT grown = box;
            grown.inflate(1000);
            grown.inflate_real(1e9);
            sink += box.distance_to_point(0, 0) + box.distance_rounded({0, 0, 1, 1});
            sink += uint32_t(box.classify_overlap(grown)) + uint32_t(box.offset_by(a).xmin);
            sink += uint32_t(box.side_point(0, 0, true).x);
            sink += seg.distance_to(1, 1) + uint32_t(closest_point_on_segment(seg, 3, 3).x);
            sink += uint32_t(seg.nearest_end(0, 0)) + uint32_t(seg.covers_point({5, 5}));
            END_PTS clipped;
            sink += uint32_t(clip_segment_to_box(clipped, seg, {-100, -100, 100, 100}));
            sink += uint32_t(seg.line_angle()) + uint32_t(seg.vector_angle());
            sink += uint32_t(rotate_lpoint_90(a).x) + uint32_t(rotate_lpoint_270(a).y);
            const int32_t v[4] = {a.x, a.y, b.x, b.y};
            sink += uint32_t(vector_angle_deg(v));
        }
    }
    // No single result is checked here. The test is that the calls finish without a sanitizer
    // report.
    EXPECT_NE(sink, 0u);
}

TEST(ExtremeCoordinates, IntersectionsDistancesAndArcs) {
    const std::vector<lPOINT> pts = extreme_points();
    uint64_t sink = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        for (size_t j = 0; j < pts.size(); j += 3) {
            // The step of 3 keeps the run short. As 7 and 81 share no factor, i * 7 + 3 modulo 81
            // reaches each point once as i runs through the list.
            const END_PTS a(pts[i], pts[j]), b(pts[j], pts[(i * 7 + 3) % pts.size()]);
            sink += uint32_t(a.intersects_segment(b)) + uint32_t(a.crosses_or_touches(b));
            sink += uint32_t(a.intersect(b).x) + uint32_t(segment_lines_intersection(a, b).x);
            sink += segment_distance(a, b);
            sink += uint32_t(a.intersect_circle(0, 0, 1e9).p1.x);
            sink += uint32_t(a.intersect_line(LINE_ABC(b)).x);
            // Around a centre at INT32_MAX this circle extends a billion units past the int32_t
            // range.
            lARC arc = lARC::make_circle(pts[i], 1000000000);
            sink += uint32_t(arc.bounding_box().xmin) + uint32_t(arc.intersects_rect(lRECT(a)));
            lARC q;
            q.centre = pts[i];
            q.start = {0, 1000};
            q.end = {1000, 0};
            // The ends are offsets from the centre, so an absolute end can also leave the int32_t
            // range. complete is called once centre and ends are set.
            q.complete(false);
            sink += uint32_t(intersect_arc_segment(q, a).p1.x) + point_to_arc(pts[j], q);
            sink += uint32_t(arc_closest_point(q, pts[j].x, pts[j].y).x);
            sink += arc_arc_closest(q, arc) + uint32_t(intersect_arcs(q, arc).p1.y);
            sink += segment_arc_closest(a, q) + segment_arc_closest(b, arc);
            sink += edge_distance(q, 0x1, arc, 0x1) + edge_distance(straight_part(a), 0, q, 0x1);
        }
    }
    EXPECT_NE(sink, 0u);
}

TEST(ExtremeCoordinates, TransformsSaturateToTheInvalidPoint) {
    // Declared before the loop changes the global rotation, and kept alive to the end of the test.
    TRANSFORM_STATE guard;
    for (double angle : {0.0, 45.0, 90.0, 33.3, -1e300, 1e300}) {
        current_rotation.set_angle_and_apply(angle);
        // Each point is taken by value because transform overwrites it.
        for (lPOINT p : extreme_points()) {
            p.transform();
            // round_to_int answers INT32_MIN for values it cannot represent. A result must
            // therefore be the invalid point as a whole, not a point with one such coordinate left
            // in it.
            EXPECT_TRUE(p.is_invalid() || (p.x > INT32_MIN && p.y > INT32_MIN));
        }
    }
    // At this scale even a coordinate of 1 becomes 1e10, far outside int32_t, so only 0 stays in
    // range.
    const TWO_D_TRANSFORMATION big = TWO_D_TRANSFORMATION::scaling(1e10, 1e10);
    for (const lPOINT& p : extreme_points())
        (void)big.apply(p);
    // The invalid point must come through a rotation unchanged and not be turned like an ordinary
    // position.
    lPOINT inv = lPOINT::invalid();
    current_rotation.set_angle_and_apply(90);
    inv.transform();
    EXPECT_EQ(inv, lPOINT::invalid());
}

} // namespace
