/*
 * Checks the integer outline builders against corners worked out by hand, then the angle functions
 * and the matrix transform. The walkers hand points one by one to a callback, which gathers them
 * in a vector for comparison with the expected walk. MatrixTransform writes process-wide state: it
 * sets g_matrix_transform, installs it, moves shapes through it and puts the saved matrix back in
 * its last line.
 */
#include "geometry/direction_angles.h"
#include "geometry/lPOLY.h"
#include "geometry/shape_outlines.h"
#include "geometry/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Returns the count so far, non-zero from the first point on, so a walker that took non-zero as a
// request to stop would fail BoxOutlines.
int collect(const lPOINT& p, void* context) {
    static_cast<std::vector<lPOINT>*>(context)->push_back(p);
    return int(static_cast<std::vector<lPOINT>*>(context)->size());
}

TEST(ShapeOutlines, WideSegments) {
    WIDE_SEG w;
    w.set_obround(10, 4);
    EXPECT_EQ(w.width, 4);
    EXPECT_EQ(w.centre_line, END_PTS(-3, 0, 3, 0));
    w.set_obround(4, 10);
    EXPECT_EQ(w.centre_line, END_PTS(0, -3, 0, 3));
    // The centre line is the length less the width, 5 - 2 = 3. An odd length has no even halves,
    // so the extra unit goes to the positive end: -1 to 2.
    w.set_obround(5, 2);
    EXPECT_EQ(w.centre_line, END_PTS(-1, 0, 2, 0));
    w.set_rectangle(7, 3);
    EXPECT_EQ(w.width, 3);
    EXPECT_EQ(w.centre_line, END_PTS(-3, 0, 4, 0));
}

TEST(ShapeOutlines, BoxOutlines) {
    struct Case {
        lRECT box;
        std::vector<lPOINT> points; // as called back
    };
    // A box shrunk to a point gives one point, a flat one goes out and back, and a full one
    // repeats its first corner to close the ring.
    const Case cases[] = {
        {{3, 4, 3, 4}, {{3, 4}}},
        {{0, 0, 10, 0}, {{0, 0}, {10, 0}, {0, 0}}},
        {{0, 0, 2, 3}, {{0, 0}, {2, 0}, {2, 3}, {0, 3}, {0, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<lPOINT> got;
        EXPECT_EQ(lRECT::for_each_outline_point(collect, c.box, &got), int(c.points.size()));
        EXPECT_EQ(got, c.points);
    }
    std::vector<lPOINT> got;
    centered_box_for_each_outline_point(collect, 5, 4, &got);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], lPOINT(-2, -2));
    EXPECT_EQ(got[2], lPOINT(3, 2));
    lPOINT c[4];
    centered_rect_corners(5, 3, c);
    EXPECT_EQ(c[0], lPOINT(-2, -1));
    EXPECT_EQ(c[2], lPOINT(3, 2));
    // The arguments here are half sizes, unlike the full sizes above: 2 and 3 give corners at x =
    // -2 and 2, y = -3 and 3.
    symmetric_corners(2, 3, c);
    EXPECT_EQ(c[1], lPOINT(2, -3));
    EXPECT_EQ(c[3], lPOINT(-2, 3));
}

TEST(ShapeOutlines, RotatedRectangles) {
    ROTATED_RECT flat;
    flat.w = 10;
    EXPECT_EQ(flat.corners().size(), 2u);
    flat.w = 0;
    EXPECT_TRUE(flat.corners().empty());
    EXPECT_EQ(flat.bbox(), lRECT::empty());

    const ROTATED_RECT r = ROTATED_RECT::from_three_points({0, 0}, {10, 0}, {10, 5});
    EXPECT_EQ(r.w, 10);
    EXPECT_EQ(r.h, 5);
    EXPECT_EQ(lPOINT(r.cx, r.cy), lPOINT(5, 2));
    EXPECT_DOUBLE_EQ(r.angle, 0);
    // Collinear points leave no height; the width is the length 14.14 as a whole number.
    const ROTATED_RECT line = ROTATED_RECT::from_three_points({0, 0}, {5, 5}, {10, 10});
    EXPECT_EQ(line.h, 0);
    EXPECT_EQ(line.w, 14);
    ROTATED_RECT turned;
    turned.w = 10;
    turned.h = 4;
    turned.angle = std::acos(-1.0) / 2;
    EXPECT_EQ(turned.bbox(), lRECT(-2, -5, 2, 5));
}

TEST(ShapeOutlines, RotationsAndStrokes) {
    lPOINT p(10, 0);
    p.rotate_degrees(90);
    EXPECT_EQ(p, lPOINT(0, 10));
    SIN_COS sc;
    sc.set_direction({0, 0});
    EXPECT_EQ(sc.cos, 1);
    sc.set_direction({3, 4});
    EXPECT_EQ(sc.rotate_lpoint({10, 0}), lPOINT(6, 8));
    const dPOINT f = END_PTS(0, 0, 10, 0).to_frame_real({3, -2});
    EXPECT_EQ(f, dPOINT(3, -2));
    // The third value is the sine: (1, 0) turns to (0, 1), and the origin (5, 5) is added after
    // the turn.
    ORIGIN_ROTATION o{5, 5, 1, 0};
    EXPECT_EQ(o.apply({1, 0}), dPOINT(5, 6));

    lPOINT out[6];
    // The outline is the hull of two boxes, 1 by 2 in half size, around the end points. The
    // corners (9, 8) and (1, 2) lie inside it and are left out.
    square_stroke_outline({10, 10, 0, 0}, 1, 2, out);
    const lPOINT expected[6] = {{9, 12}, {11, 12}, {11, 8}, {1, -2}, {-1, -2}, {-1, 2}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;

    std::vector<lPOINT> seen;
    const lPOINT ring[] = {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 0}};
    // The closing (0, 0) and the repeated (1, 0) are each passed on once, and the offset (10, 0)
    // is added.
    for_each_distinct_point_reversed(
        ring, 5, [&](const lPOINT& q) { seen.push_back(q); }, 10, 0);
    EXPECT_EQ(seen, (std::vector<lPOINT>{{11, 1}, {11, 0}, {10, 0}}));
}

TEST(DirectionAngles, PseudoAngleDegrees) {
    struct Case {
        int32_t v[4];
        double expected;
    };
    // A quarter turn is 0x40000000 in pseudo-angle units and converts to slightly more than 90,
    // too far off for EXPECT_DOUBLE_EQ against 90. Opposite vectors must still give exactly 180.
    const double quarter = 0x40000000 * PSEUDO_ANGLE_DEGREES;
    const Case cases[] = {
        {{1, 0, 0, 1}, quarter},
        {{0, 1, 1, 0}, quarter},
        {{1, 0, 1, 1}, quarter / 2},
        {{1, 0, -1, 0}, 180},
        // Parallel and pointing the same way: 0, whatever the lengths.
        {{1, 0, 2, 0}, 0},
        {{1, 0, 1, 0}, 0},
        {{0, 0, 0, 0}, 0},
        {{0, 0, 1, 0}, 180},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(vector_angle_deg(c.v), c.expected) << c.v[2] << "," << c.v[3];
    EXPECT_NEAR(quarter, 90.00000002, 1e-8);
    const int32_t a[4] = {0, 0, 10, 0}, b[4] = {10, 0, 0, 0};
    EXPECT_DOUBLE_EQ(segment_angle_deg(a, b), 180);
    // The middle point is the vertex; at either of the others the angle would be half as large.
    EXPECT_DOUBLE_EQ(vertex_angle_deg(10, 0, 0, 0, 0, 10), quarter);
    EXPECT_EQ(pseudo_angle_octant(0x3FFFFFFF), 1);
    EXPECT_EQ(pseudo_angle_octant(0x40000000), 2);
    EXPECT_EQ(pseudo_angle_octant(0xFFFFFFFF), 7);
    EXPECT_DOUBLE_EQ(signed_turn_angle_deg(1, 0, 0, 1, true), quarter);
    EXPECT_DOUBLE_EQ(signed_turn_angle_deg(1, 0, 0, 1, false), 3 * quarter);
}

TEST(DirectionAngles, MatrixTransform) {
    TRANSFORM_STATE guard;
    const TWO_D_TRANSFORMATION saved = g_matrix_transform;
    // Expects the identity matrix on entry, so a test that left another one behind would fail this
    // one.
    install_matrix_transform();
    EXPECT_TRUE(is_identity_transform());
    g_matrix_transform = TWO_D_TRANSFORMATION::translation(100, 0);
    install_matrix_transform();
    lPOINT p(5, 5);
    p.transform();
    EXPECT_EQ(p, lPOINT(105, 5));

    // A polygon through the matrix: moved, and the installed transform is left as it was.
    const TRANSFORM_FN before = current_transform_fn;
    lPOLY square(lRECT(0, 0, 10, 10));
    EXPECT_FALSE(apply_matrix_transform(square)); // nothing for the normalisation to change
    EXPECT_EQ(square.box, lRECT(100, 0, 110, 10));
    EXPECT_EQ(current_transform_fn, before);
    // A mirror keeps the polygon well formed.
    g_matrix_transform = TWO_D_TRANSFORMATION::mirror(true);
    lPOLY circle(0, 0, 20);
    apply_matrix_transform(circle);
    EXPECT_EQ(circle.box.xmin, -circle.box.xmax);
    g_matrix_transform = saved;
}

} // namespace
