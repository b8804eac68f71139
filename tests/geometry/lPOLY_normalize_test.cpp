#include "geometry/lPOLY.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "geometry/transform.h"
#include "support/geometry_lpoly_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

std::vector<lPOINT> points(const lPOLY& p) {
    std::vector<lPOINT> out;
    for (int32_t i = 0; i < p.used; i += p.vertex_size(i))
        out.push_back(p.vertex_point(i));
    return out;
}

bool has_point(const lPOLY& p, lPOINT q) {
    return p.find_vertex(q.x, q.y) >= 0;
}

// A vertex at a given distance off its neighbours' line, and which normalisation levels remove
// it.
struct LevelCase {
    const char* name;
    std::vector<int32_t> words;
    lPOINT tested;
    bool removed_at[4]; // levels 0..3
};

class NormalizeLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(NormalizeLevels, RemovesByLevel) {
    const LevelCase& c = GetParam();
    for (int level = 0; level < 4; ++level) {
        lPOLY p = poly_from_words(c.words);
        p.normalize(0, level);
        EXPECT_EQ(!has_point(p, c.tested), c.removed_at[level]) << c.name << " level " << level;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeLevels,
    ::testing::Values(
        // (2,1) lies 0.316 off the line (0,0)-(3,1).
        LevelCase{"near collinear", {0, 0, 2, 1, 3, 1, 3, 10, 0, 10}, {2, 1}, {0, 0, 1, 1}},
        // (999999,1) lies 1e-6 off the line (0,0)-(1000000,1).
        LevelCase{"exactly collinear",
                  {0, 0, 999999, 1, 1000000, 1, 1000000, 100, 0, 100},
                  {999999, 1},
                  {0, 1, 1, 1}},
        // The path doubles back at (8,6); its shorter leg ends 0.6 from the longer one.
        LevelCase{"spike", {-10, -10, 0, 0, 8, 6, 1, 0, 1, -10}, {8, 6}, {0, 1, 0, 1}},
        // Far from the origin, where the real distance rounds most: 0.3, 0.45 and 0.5 off the
        // line from (5e8, -3e8) to 100,000 units right and 1 up (the last two decided without
        // it), and the spike moved out there.
        LevelCase{"far out 3 tenths",
                  {500000000, -300000000, 500030000, -300000000, 500100000, -299999999, 500100000,
                   -299900000, 500000000, -299900000},
                  {500030000, -300000000},
                  {0, 0, 1, 1}},
        LevelCase{"far out 45 hundredths",
                  {500000000, -300000000, 500045000, -300000000, 500100000, -299999999, 500100000,
                   -299900000, 500000000, -299900000},
                  {500045000, -300000000},
                  {0, 0, 0, 0}},
        LevelCase{"far out half",
                  {500000000, -300000000, 500050000, -300000000, 500100000, -299999999, 500100000,
                   -299900000, 500000000, -299900000},
                  {500050000, -300000000},
                  {0, 0, 0, 0}},
        LevelCase{"spike far out",
                  {499999990, -300000010, 500000000, -300000000, 500000008, -299999994, 500000001,
                   -300000000, 500000001, -300000010},
                  {500000008, -299999994},
                  {0, 1, 0, 1}}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

TEST(Normalize, ClosingRepeatAndCollinearRing) {
    lPOLY p = poly_from_words({0, 0, 10, 0, 10, 10, 0, 10, 0, 0});
    EXPECT_TRUE(p.normalize(0, 3));
    EXPECT_EQ(p.count, 4);
    EXPECT_EQ(p.used, 8);
    EXPECT_TRUE(p.flags & POLY_NORMALIZED);

    lPOLY line = poly_from_words({0, 0, 5, 0, 10, 0, 7, 0});
    line.normalize(4, 3);
    EXPECT_TRUE(line.is_degenerate());
}

TEST(Normalize, IsIdempotentThroughTheFlag) {
    lPOLY p = poly_from_words({0, 0, 10, 0, 10, 10, 10, 10, 0, 10});
    EXPECT_TRUE(p.normalize(4, 3));
    lPOLY copy = p;
    EXPECT_FALSE(p.normalize(4, 3));
    EXPECT_TRUE(p == copy);
    // Clearing the flag and running again finds nothing more to do.
    EXPECT_FALSE(p.renormalize(3));
    EXPECT_TRUE(p == copy);
}

TEST(Normalize, ProtectedTouchPointSurvives) {
    // A bow tie passing (10,10) twice, each time on the straight line between its neighbours.
    const std::vector<int32_t> bow = {0, 0, 10, 10, 20, 20, 20, 0, 10, 10, 0, 20};
    lPOLY p = poly_from_words(bow);
    p.normalize(2 | 4, 3);
    auto pts = points(p);
    EXPECT_EQ(std::count(pts.begin(), pts.end(), lPOINT(10, 10)), 2);
    lPOLY unprotected = poly_from_words(bow);
    unprotected.normalize(4, 3);
    pts = points(unprotected);
    EXPECT_EQ(std::count(pts.begin(), pts.end(), lPOINT(10, 10)), 0);
}

TEST(Normalize, ArcPiecesMergeWithinOneQuadrantOnly) {
    // Two clockwise pieces about (0,0), r 10: (0,10)->(6,8)->(10,0), then straight home.
    lPOLY merge = poly_from_words(
        {ARC_MARKER, 0, 0, 10, 1, 0, 10, ARC_MARKER, 0, 0, 10, 1, 6, 8, 10, 0, 0, 0});
    merge.normalize(4, 3);
    EXPECT_EQ(merge.count, 3);
    EXPECT_FALSE(has_point(merge, {6, 8}));
    // (0,10)->(10,0)->(0,-10): the combined arc would cross an axis, so both pieces stay.
    lPOLY keep =
        poly_from_words({ARC_MARKER, 0, 0, 10, 1, 0, 10, ARC_MARKER, 0, 0, 10, 1, 10, 0, 0, -10});
    keep.normalize(4, 3);
    EXPECT_TRUE(has_point(keep, {10, 0}));
}

TEST(Normalize, ArcToAxisAlignedNeighbourBecomesStraight) {
    // The arc vertex at (0,10) ends at (0,-10): same x, so the edge becomes a chord.
    lPOLY p = poly_from_words({ARC_MARKER, 5, 0, 11, 1, 0, 10, 0, -10, -10, 0});
    p.normalize(0, 3);
    EXPECT_FALSE(p.has_arcs());
    lPOLY q = poly_from_words({ARC_MARKER, 5, 0, 11, 1, 0, 10, 0, -10, -10, 0});
    EXPECT_TRUE(q.remove_redundant_vertices(0));
    EXPECT_FALSE(q.coords[0] == ARC_MARKER);
    // Within 2 units the lighter pass leaves the arc alone.
    lPOLY r = poly_from_words({ARC_MARKER, 0, 0, 2, 1, 0, 2, 0, 0, -5, -5});
    r.remove_redundant_vertices(0);
    EXPECT_EQ(r.coords[0], ARC_MARKER);
}

TEST(Normalize, OpenPolylineKeepsEnds) {
    lPOLY p = poly_from_words({0, 0, 5, 0, 10, 0, 15, 0}, true);
    p.normalize(4, 3);
    ASSERT_GE(p.count, 2);
    EXPECT_EQ(p.vertex_point(0), lPOINT(0, 0));
    EXPECT_EQ(p.vertex_point(p.last_vertex_index()), lPOINT(15, 0));
    EXPECT_EQ(p.count, 2);
}

TEST(Normalize, ArcDirectionsFollowTheirEnds) {
    // Stored as clockwise, but the ends turn counter-clockwise about the centre.
    lPOLY p = poly_from_words({ARC_MARKER, 0, 0, 10, 1, 10, 0, 0, 10, -10, -10});
    p.normalize(0, 0);
    EXPECT_EQ(p.coords[4], 3);
}

TEST(Normalize, QuarterTurns) {
    lPOLY p = poly_from_words({0, 0, 10, 0, 10, 5});
    lPOLY same = p;
    p.rotate_quarter_turns(0);
    EXPECT_TRUE(p == same);
    p.rotate_quarter_turns(4);
    EXPECT_TRUE(p == same);
    p.rotate_quarter_turns(1);
    EXPECT_EQ(p.vertex_point(4), lPOINT(-5, 10));
    p.rotate_quarter_turns(-1);
    EXPECT_TRUE(p == same);
}

TEST(Normalize, ScaleRecomputesRadiiAndCleans) {
    lPOLY p = poly_from_words({ARC_MARKER, 0, 0, 10, 1, 0, 10, 10, 0, 0, 0});
    p.scale(2.0);
    EXPECT_EQ(p.coords[3], 20);
    EXPECT_EQ(p.box, lRECT(0, 0, 20, 20));
}

TEST(Collector, DropsRepeatsAndBuildsArcs) {
    lPOLY_COLLECTOR c;
    c.start();
    c.add_point(0, 0);
    c.add_point(0, 0);
    c.add_point(10, 0);
    EXPECT_EQ(c.vertex_count(), 2);
    // A half circle from (10,0) counter-clockwise to (-10,0) about (0,0), in two pieces.
    lARC half;
    half.start = {-10, 0};
    half.end = {10, 0};
    half.radius = 10;
    half.update_quadrants();
    c.add_arc(half, 1);
    lPOLY p;
    EXPECT_TRUE(c.make_polygon(p));
    EXPECT_EQ(p.count, 3);
    EXPECT_TRUE(p.has_arcs());
    EXPECT_EQ(p.vertex_point(p.next_vertex_index(0)), lPOINT(10, 0));
}

} // namespace

TEST(ArcRepair, ArcAcrossSeveralAxesIsSplitNotStraightened) {
    // A clockwise arc about the origin from (-6,8) over the top to (8,-6): it crosses the +y and
    // +x axes.
    std::vector<int32_t> w = {ARC_MARKER, 0, 0, 10, 1, -6, 8, 8, -6, -10, -10};
    lPOLY p;
    p.set_coords_checked(w.data(), int32_t(w.size()), "test");
    const double area = p.area();
    p.fix_arc_records();
    EXPECT_EQ(p.count, 5);
    EXPECT_GE(p.find_vertex(0, 10), 0);
    EXPECT_GE(p.find_vertex(10, 0), 0);
    for (int32_t i = 0; i < p.used; i += p.vertex_size(i)) {
        if (!p.is_arc_vertex(i))
            continue;
        lPOLY_EDGE e = p.get_edge_cw(i);
        EXPECT_TRUE(signs_compatible(e.start.x, e.start.y, e.end.x, e.end.y)) << i;
    }
    EXPECT_NEAR(p.area(), area, 1e-9 * std::fabs(area));
}

TEST(ArcRepair, StraightenAndRadii) {
    // Arc ends sharing an x coordinate become a chord.
    std::vector<int32_t> w = {ARC_MARKER, 5, 0, 11, 1, 0, 10, 0, -10, -10, 0};
    lPOLY p;
    p.set_coords_checked(w.data(), int32_t(w.size()), "test");
    EXPECT_TRUE(p.straighten_axis_arcs());
    EXPECT_FALSE(p.has_arcs());
    // An arc whose ends lie at radii 10 and 12 gets a centre that fits both.
    std::vector<int32_t> r = {ARC_MARKER, 0, 0, 10, 1, 0, 10, 12, 0, 0, -20, -20, 0};
    lPOLY q;
    q.set_coords_checked(r.data(), int32_t(r.size()), "test");
    EXPECT_TRUE(q.repair_arc_radii());
    ASSERT_TRUE(q.is_arc_vertex(0));
    lPOLY_EDGE e = q.get_edge(0);
    EXPECT_LE(std::abs(int32_t(vector_length(e.start)) - int32_t(vector_length(e.end))), 1);
}

TEST(WholePolygonEdits, RotationThroughTheCurrentTransformKeepsArcsValid) {
    lPOLY c(1000, 0, 4000);
    const double area = c.area();
    c.rotate(30.0);
    EXPECT_TRUE(is_identity_transform());
    EXPECT_NEAR(c.area(), area, 1e-4 * std::fabs(area));
    EXPECT_TRUE(c.has_arcs());
    for (int32_t i = 0; i < c.used; i += c.vertex_size(i)) {
        if (!c.is_arc_vertex(i))
            continue;
        lPOLY_EDGE e = c.get_edge_cw(i);
        EXPECT_TRUE(signs_compatible(e.start.x, e.start.y, e.end.x, e.end.y));
    }
    lPOINT centre = c.centroid();
    EXPECT_NEAR(centre.x, 866, 1);
    EXPECT_NEAR(centre.y, 500, 1);
}

TEST(WholePolygonEdits, MirrorThroughTheCurrentTransformFlipsArcs) {
    lPOLY c(0, 0, 200);
    const double area = c.area();
    ASSERT_TRUE(c.is_clockwise());
    {
        TRANSFORM_STATE saved;
        current_rotation.set_mirror_and_apply(true);
        lPOLY edgewise = c;
        edgewise.transform(false);
        EXPECT_FALSE(edgewise.flags & POLY_ORIENT_KNOWN);
        EXPECT_NEAR(edgewise.area(), -area, 1e-9);
        c.apply_mirror_transform();
    }
    EXPECT_NEAR(c.area(), -area, 1e-9);
    EXPECT_FALSE(c.is_clockwise());
}
