#include "geometry/lPOLY.h"
#include "geometry/shape_outlines.h"
#include "support/geometry_lpoly_words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each ring, listed as given and reversed, with its orientation cache cleared: the orientation
// test agrees with the sign of the exact area.
void expect_orientation_of_area(const std::vector<std::vector<int32_t>>& rings) {
    for (size_t k = 0; k < rings.size(); ++k) {
        lPOLY p = poly_from_words(rings[k]);
        for (int pass = 0; pass < 2; ++pass) {
            p.flags &= ~uint32_t(POLY_ORIENT_KNOWN | POLY_CLOCKWISE);
            EXPECT_EQ(p.is_clockwise(), p.area() < 0) << "ring " << k << " pass " << pass;
            p.reverse();
        }
    }
}

} // namespace

TEST(Orientation, SquaresBothWaysAndCache) {
    lPOLY cw = poly_from_words({0, 0, 0, 10, 10, 10, 10, 0});
    EXPECT_STREQ(cw.orientation_name(), "unknown orientation");
    EXPECT_TRUE(cw.is_clockwise());
    EXPECT_STREQ(cw.orientation_name(), "CW");
    EXPECT_TRUE(cw.flags & POLY_ORIENT_KNOWN);
    lPOLY ccw = poly_from_words({0, 0, 10, 0, 10, 10, 0, 10});
    EXPECT_FALSE(ccw.is_clockwise());
    EXPECT_STREQ(ccw.orientation_name(), "CCW");
    // The cache answers from now on.
    ccw.flags |= POLY_CLOCKWISE;
    EXPECT_TRUE(ccw.is_clockwise());
}

TEST(Orientation, VerticalLineAndOpenPolyline) {
    lPOLY line = poly_from_words({5, 0, 5, 10, 5, 3});
    EXPECT_TRUE(line.is_clockwise());
    EXPECT_EQ(line.orientation_of_points(), -1);
    lPOLY open = poly_from_words({0, 0, 10, 0, 10, 10});
    open.flags |= POLY_OPEN;
    EXPECT_FALSE(open.is_clockwise());
    EXPECT_STREQ(open.orientation_name(), "open");
}

TEST(Orientation, TouchingShapesUseOutermostEdges) {
    // Two counter-clockwise triangles touching at (10,0), their extreme corner, as one ring
    // passing that corner twice. The first pass alone would turn clockwise there.
    lPOLY p = poly_from_words({0, 0, 10, 0, 0, -1, 0, -10, 10, 0, 0, 10});
    EXPECT_EQ(p.extreme_vertex(), 2);
    EXTREME_DIRECTIONS d;
    p.extreme_point_directions(2, d);
    EXPECT_EQ(d.min_angle, 0x60000000u);
    EXPECT_EQ(d.max_angle, 0xA0000000u);
    EXPECT_FALSE(p.is_clockwise());
    lPOLY r = p;
    r.reverse();
    r.flags &= ~POLY_ORIENT_KNOWN;
    EXPECT_TRUE(r.is_clockwise());
}

namespace {

// The ring's vertex records (an arc's six words after its marker with the point it leaves)
// started at its k-th vertex: the same ring.
std::vector<int32_t> started_at(const std::vector<int32_t>& words, size_t k) {
    std::vector<std::vector<int32_t>> records;
    for (size_t i = 0; i < words.size();) {
        const size_t n = words[i] == ARC_MARKER ? 7 : 2;
        records.emplace_back(words.begin() + long(i), words.begin() + long(i + n));
        i += n;
    }
    std::vector<int32_t> out;
    for (size_t r = 0; r < records.size(); ++r) {
        const std::vector<int32_t>& rec = records[(k + r) % records.size()];
        out.insert(out.end(), rec.begin(), rec.end());
    }
    return out;
}

// The turn between the extreme point's directions: the edge arriving at the least of them and
// the edge leaving at the greatest.
int turn_of_extreme_directions(const lPOLY& p) {
    EXTREME_DIRECTIONS d;
    p.extreme_point_directions(p.extreme_vertex(), d);
    return edge_turn(p.get_edge_cw(p.prev_vertex_index(d.min_vertex)), p.get_edge_cw(d.max_vertex),
                     &p);
}

// Each ring started at every vertex and listed both ways: fn(ring, its vertex count, a note naming
// the ring, the start and the pass for the failures).
template <class FN>
void for_each_start_both_ways(const std::vector<std::vector<int32_t>>& rings, FN fn) {
    for (size_t r = 0; r < rings.size(); ++r) {
        int32_t vertices = 0;
        for (size_t i = 0; i < rings[r].size(); i += rings[r][i] == ARC_MARKER ? 7 : 2)
            ++vertices;
        for (int32_t k = 0; k < vertices; ++k) {
            lPOLY p = poly_from_words(started_at(rings[r], size_t(k)));
            for (int pass = 0; pass < 2; ++pass) {
                fn(p, vertices,
                   "ring " + std::to_string(r) + " from vertex " + std::to_string(k) + " pass " +
                       std::to_string(pass));
                p.reverse();
            }
        }
    }
}

} // namespace

// Rings whose rightmost (then lowest) point they pass once, and rings passing it twice, each
// started at every vertex and listed both ways: the points' orientation is the turn between
// that point's extreme directions, and agrees with the sign of the exact area. A ring passing
// the point once turns there; one passing it twice may turn the other way at either pass.
TEST(Orientation, ExtremePointPassedOnceOrTwiceTurnsAsItsExtremeDirections) {
    const int32_t M = ARC_MARKER;
    const std::vector<std::vector<int32_t>> rings = {
        {0, 0, 10, -3, 14, 5, 2, 9},
        {0, 0, 30, 1, 31, -2, 33, 40, -5, 12},
        // Two triangles touching at their rightmost corner (10, 0), as one ring passing it twice.
        {0, 0, 10, 0, 0, -1, 0, -10, 10, 0, 0, 10},
        {0, 0, 10, 0, 2, 3, 3, 9, 10, 0, 1, 12},
        // Arcs leaving and reaching the rightmost point.
        {M, 0, -1000, 1000, 3, 0, 0, -600, -200, M, 0, 500, 500, 3, -300, 100},
        {M, -25000, -50000, 25000, 3, -25000, -25000, //
         M, -19608, -37596, 17997, 1, -33878, -26629, //
         M, -25000, -12500, 12500, 3, -30853, -23545},
    };
    for_each_start_both_ways(rings, [](lPOLY& p, int32_t, const std::string& where) {
        p.flags &= ~uint32_t(POLY_ORIENT_KNOWN | POLY_CLOCKWISE);
        EXPECT_EQ(p.orientation_of_points(), turn_of_extreme_directions(p)) << where;
        EXPECT_EQ(p.is_clockwise(), p.area() < 0) << where;
    });
}

// The array's check that finds the extreme vertex in the same pass answers as the check, the
// extreme vertex and the orientation do apart: rings started at every vertex and listed both ways
// (points passed two and three times, ties on x, arcs leaving and reaching the point, all on one
// vertical line), and malformed arrays, refused alike.
TEST(Orientation, CheckedCountFindsTheExtremeVertexOfTheOrientation) {
    const int32_t M = ARC_MARKER;
    const std::vector<std::vector<int32_t>> rings = {
        {0, 0, 10, -3, 14, 5, 2, 9},
        {14, 0, 14, -3, 14, 5, 2, 9},
        {0, 0, 10, 0, 0, -1, 0, -10, 10, 0, 0, 10},
        {0, 0, 10, 0, 2, 3, 10, 0, 3, 9, 10, 0, 1, 12},
        // A point passed twice before the extreme one.
        {5, 5, 0, 10, -5, 5, 5, 5, 20, 0, 5, -5},
        {5, 0, 5, 10, 5, 3},
        {M, 0, -1000, 1000, 3, 0, 0, -600, -200, M, 0, 500, 500, 3, -300, 100},
        {M, -25000, -50000, 25000, 3, -25000, -25000, //
         M, -19608, -37596, 17997, 1, -33878, -26629, //
         M, -25000, -12500, 12500, 3, -30853, -23545},
    };
    for_each_start_both_ways(rings, [](lPOLY& p, int32_t vertices, const std::string& where) {
        int32_t extreme = -1;
        bool again = false;
        ASSERT_EQ(lPOLY::count_vertices_checked_with_extreme(p.coords, p.used, extreme, again),
                  vertices)
            << where;
        const int32_t e = p.extreme_vertex();
        bool later = false;
        for (int32_t i = e + p.vertex_size(e); i < p.used; i += p.vertex_size(i))
            later = later || p.vertex_point(i) == p.vertex_point(e);
        EXPECT_EQ(extreme, e) << where;
        EXPECT_EQ(again, later) << where;
        EXPECT_EQ(p.orientation_at_extreme(extreme, again), p.orientation_of_points()) << where;
    });
    const std::vector<std::vector<int32_t>> malformed = {
        {0, 0, 10, 0, 10},
        {0, 0, 10, 0, 1000000001, 10},
        {0, 0, M, 0, 0, 5, 3, 5},
        {0, 0, M, 0, 0, 5, 2, 5, 0, 0, 5},
        {0, 0, M, 0, 0, -5, 3, 5, 0, 0, 5},
        {M, 0, 0, 5, 3, 5, -1000000001, 0, 5},
    };
    for (size_t m = 0; m < malformed.size(); ++m) {
        int32_t extreme = -1;
        bool again = false;
        const int32_t n = int32_t(malformed[m].size());
        EXPECT_EQ(lPOLY::count_vertices_checked(malformed[m].data(), n), -1) << "array " << m;
        EXPECT_EQ(
            lPOLY::count_vertices_checked_with_extreme(malformed[m].data(), n, extreme, again), -1)
            << "array " << m;
    }
}

TEST(Orientation, TurnsAndConvexity) {
    lPOLY ccw = poly_from_words({0, 0, 10, 0, 10, 10, 0, 10});
    EXPECT_TRUE(ccw.is_convex());
    EXPECT_FALSE(ccw.turns_clockwise_at(2));
    // A collinear vertex: undecided turn, which counts as clockwise and breaks convexity.
    lPOLY col = poly_from_words({0, 0, 5, 0, 10, 0, 10, 10, 0, 10});
    EXPECT_EQ(col.turn_at(2), -1);
    EXPECT_TRUE(col.turns_clockwise_at(2));
    EXPECT_FALSE(col.is_convex());
    lPOLY l_shape = poly_from_words({0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20});
    EXPECT_FALSE(l_shape.is_convex());
    EXPECT_TRUE(l_shape.concave_turns_below(91));
    EXPECT_FALSE(l_shape.concave_turns_below(89));
}

TEST(Orientation, ReverseKeepsArcsAndFlipsTheirSense) {
    // Counter-clockwise half disc: straight (-10,0)->(10,0), then arc back over the top.
    lPOLY p =
        poly_from_words({-10, 0, ARC_MARKER, 0, 0, 10, 3, 10, 0, ARC_MARKER, 0, 0, 10, 3, 0, 10});
    EXPECT_FALSE(p.is_clockwise());
    lPOLY r = p;
    r.reverse();
    EXPECT_TRUE(r.is_clockwise());
    r.flags &= ~POLY_ORIENT_KNOWN;
    EXPECT_TRUE(r.is_clockwise());
    EXPECT_NEAR(r.area(), -p.area(), 1e-9);
    EXPECT_EQ(r.vertex_point(0), lPOINT(-10, 0));
    // Every arc of the reversed ring is clockwise now.
    for (int32_t i = 0; i < r.used; i += r.vertex_size(i)) {
        if (r.is_arc_vertex(i)) {
            EXPECT_EQ(r.coords[i + 4], 1);
        }
    }
    lPOLY back = r;
    back.reverse();
    EXPECT_TRUE(back == p);
}

// Rings whose rightmost vertex is a cusp where two arcs meet head-on, each listed both ways:
// the orientation test agrees with the sign of the exact area. Two arcs of one sense there (the
// gap between two circles touching from outside) turn against that sense.
TEST(Orientation, ArcsMeetingHeadOnAtTheRightmostVertex) {
    const int32_t M = ARC_MARKER;
    const std::vector<std::vector<int32_t>> rings = {
        // The gap between circles of radius 25,000 and 12,500 touching at (-25000, -25000),
        // closed on the left by an arc of a third circle (a hole of a united set).
        {M, -25000, -50000, 25000, 3, -25000, -25000, //
         M, -19608, -37596, 17997, 1, -33878, -26629, //
         M, -25000, -12500, 12500, 3, -30853, -23545},
        // The gap between circles of radius 1,000 and 500 touching at (0, 0), closed by an edge.
        {M, 0, -1000, 1000, 3, 0, 0, -600, -200, M, 0, 500, 500, 3, -300, 100},
        // Inside a circle of radius 1,000 and outside one of 500 touching it at (0, 0): arcs of
        // opposite senses.
        {M, 0, -1000, 1000, 3, 0, 0, -600, -200, M, 0, -500, 500, 1, -300, -100},
    };
    expect_orientation_of_area(rings);
}

// Rings whose rightmost vertex J, where a straight edge meets an arc, is a whole point 0.7 unit
// inside the arc's circle, the straight edge's other end just inside that circle but farther
// from its centre than J: the edge runs inward to J and the ring turns against the arc's sense
// there. Each is listed both ways; the orientation test agrees with the sign of the exact area.
TEST(Orientation, StraightEdgeRunningInToAnArcEndRoundedInsideItsCircle) {
    const int32_t M = ARC_MARKER;
    const std::vector<std::vector<int32_t>> rings = {
        // A hole of a united set: a circle of radius 29 less the circle of radius 125 that cuts
        // it, J = (-221, 0) 124.3 from that circle's centre, (-221, 1) 124.96 from it.
        {-221, 1, M, -125, -79, 125, 3, -221, 0, M, -250, 0, 29, 1, -238, -27, M, -250, 0, 29,
         1, -250, -29, M, -250, 0, 29, 1, -279, 0, M, -250, 0, 29, 1, -250, 29},
        // The same corner closed by two straight edges.
        {-221, 1, M, -125, -79, 125, 3, -221, 0, -238, -27, -260, 0},
    };
    expect_orientation_of_area(rings);
}

// Rings whose rightmost vertex J = (-235, -185) closes the gap, half a unit wide, between a
// circle of radius 125 and one of radius 154 that do not meet: the ring comes down one circle
// and goes back up the other about 4.5 units past their closest points, where its tangents lean
// 3.6 degrees off head-on, to the side opposite the ring's turn. Each is listed both ways; the
// orientation test agrees with the sign of the exact area.
TEST(Orientation, ArcsDoublingBackWhereTheRoundingClosedTheGapBetweenTheirCircles) {
    const int32_t M = ARC_MARKER;
    const std::vector<std::vector<int32_t>> rings = {
        // A hole of a united set: a circle of radius 62 less the two circles.
        {M, -375, -250, 154, 3, -235, -185, M, -250, -125, 62, 1, -310, -110, -250, -63, M, -125,
         -125, 125, 3, -235, -65, M, -125, -125, 125, 3, -250, -125},
        // The two arcs closed by an edge.
        {M, -125, -125, 125, 3, -250, -125, M, -375, -250, 154, 3, -235, -185, -310, -110},
    };
    expect_orientation_of_area(rings);
}

TEST(Orientation, OrientMakesTheAskedSense) {
    lPOLY p = poly_from_words({0, 0, 0, 10, 10, 10, 10, 0});
    EXPECT_TRUE(p.orient(false));
    EXPECT_FALSE(p.is_clockwise());
    p.flags &= ~POLY_ORIENT_KNOWN;
    EXPECT_FALSE(p.is_clockwise());
}

TEST(Orientation, ShapeRecognisers) {
    lPOLY circle(0, 0, 100);
    int32_t arc[5];
    EXPECT_TRUE(circle.is_circle(arc));
    EXPECT_EQ(arc[3], 50);
    EXPECT_FALSE(circle.is_rectangle(nullptr));

    lPOLY box = poly_from_words({0, 0, 30, 0, 30, 10, 0, 10});
    EXPECT_TRUE(box.is_axis_rectangle());
    // A 100 x 40 rectangle turned by 30 degrees (rounded corners within a degree).
    const double a = 3.14159265358979323846 / 6;
    auto at = [&](double x, double y) {
        return lPOINT{int32_t(std::lround(x * std::cos(a) - y * std::sin(a))),
                      int32_t(std::lround(x * std::sin(a) + y * std::cos(a)))};
    };
    lPOINT c[4] = {at(0, 0), at(1000, 0), at(1000, 400), at(0, 400)};
    lPOLY rot = poly_from_words({c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y});
    int32_t sides[2];
    double angle = 0;
    EXPECT_TRUE(rot.is_rectangle(sides, &angle));
    EXPECT_EQ(sides[0], 1000);
    EXPECT_EQ(sides[1], 400);
    EXPECT_NEAR(angle, a, 1e-3);
    EXPECT_FALSE(rot.is_axis_rectangle());

    lPOLY diamond = poly_from_words({10, 0, 20, 10, 10, 20, 0, 10});
    EXPECT_TRUE(diamond.is_diamond());
    EXPECT_FALSE(box.is_diamond());
}

TEST(Orientation, DirectionsAndAngles) {
    lPOLY p = poly_from_words({0, 0, 10, 0, 10, 10, 0, 10});
    EXPECT_EQ(p.start_direction(0), 0u);
    EXPECT_EQ(p.end_direction(2), 0x40000000u);
    // A left turn of a quarter: |0x40000000 - 0x80000000 + 0x80000000| style measure.
    EXPECT_EQ(p.turn_angle_at(2), 0x40000000u);
    EXPECT_DOUBLE_EQ(p.longest_edge_angle(), 0.0);
    lPOLY tiny = poly_from_words({0, 0, 3, 0, 3, 3});
    EXPECT_DOUBLE_EQ(tiny.longest_edge_angle(), 180.0);
}

TEST(Orientation, RotatedRectangles) {
    std::unique_ptr<lPOLY> r(make_rotated_rectangle(1000, 400, 30.0));
    int32_t sides[2];
    double angle = 0;
    ASSERT_TRUE(r->is_rectangle(sides, &angle));
    EXPECT_NEAR(sides[0], 1000, 1);
    EXPECT_NEAR(sides[1], 400, 1);
    EXPECT_NEAR(angle, 3.14159265358979323846 / 6, 2e-3);
    EXPECT_NEAR(std::fabs(r->area()), 400000.0, 2000.0);

    ROTATED_RECT rr;
    rr.cx = 50;
    rr.cy = 60;
    rr.w = 100;
    rr.h = 20;
    lPOLY fromr(rr);
    EXPECT_EQ(fromr.count, 4);
    EXPECT_TRUE(fromr.is_axis_rectangle());
}
