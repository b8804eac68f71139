#include "geometry/lPOLY.h"
#include "geometry/lPOLY_COLLECTOR.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

lPOLY make(std::vector<int32_t> w, bool open = false) {
    lPOLY p;
    p.set_coords_checked(w.data(), int32_t(w.size()), "test");
    if (open)
        p.flags |= POLY_OPEN;
    return p;
}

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
        lPOLY p = make(c.words);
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
        LevelCase{"spike", {-10, -10, 0, 0, 8, 6, 1, 0, 1, -10}, {8, 6}, {0, 1, 0, 1}}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

TEST(Normalize, ClosingRepeatAndCollinearRing) {
    lPOLY p = make({0, 0, 10, 0, 10, 10, 0, 10, 0, 0});
    EXPECT_TRUE(p.normalize(0, 3));
    EXPECT_EQ(p.count, 4);
    EXPECT_EQ(p.used, 8);
    EXPECT_TRUE(p.flags & POLY_NORMALIZED);

    lPOLY line = make({0, 0, 5, 0, 10, 0, 7, 0});
    line.normalize(4, 3);
    EXPECT_TRUE(line.is_degenerate());
}

TEST(Normalize, IsIdempotentThroughTheFlag) {
    lPOLY p = make({0, 0, 10, 0, 10, 10, 10, 10, 0, 10});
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
    lPOLY p = make(bow);
    p.normalize(2 | 4, 3);
    auto pts = points(p);
    EXPECT_EQ(std::count(pts.begin(), pts.end(), lPOINT(10, 10)), 2);
    lPOLY unprotected = make(bow);
    unprotected.normalize(4, 3);
    pts = points(unprotected);
    EXPECT_EQ(std::count(pts.begin(), pts.end(), lPOINT(10, 10)), 0);
}

TEST(Normalize, ArcPiecesMergeWithinOneQuadrantOnly) {
    // Two clockwise pieces about (0,0), r 10: (0,10)->(6,8)->(10,0), then straight home.
    lPOLY merge =
        make({ARC_MARKER, 0, 0, 10, 1, 0, 10, ARC_MARKER, 0, 0, 10, 1, 6, 8, 10, 0, 0, 0});
    merge.normalize(4, 3);
    EXPECT_EQ(merge.count, 3);
    EXPECT_FALSE(has_point(merge, {6, 8}));
    // (0,10)->(10,0)->(0,-10): the combined arc would cross an axis, so both pieces stay.
    lPOLY keep = make({ARC_MARKER, 0, 0, 10, 1, 0, 10, ARC_MARKER, 0, 0, 10, 1, 10, 0, 0, -10});
    keep.normalize(4, 3);
    EXPECT_TRUE(has_point(keep, {10, 0}));
}

TEST(Normalize, ArcToAxisAlignedNeighbourBecomesStraight) {
    // The arc vertex at (0,10) ends at (0,-10): same x, so the edge becomes a chord.
    lPOLY p = make({ARC_MARKER, 5, 0, 11, 1, 0, 10, 0, -10, -10, 0});
    p.normalize(0, 3);
    EXPECT_FALSE(p.has_arcs());
    lPOLY q = make({ARC_MARKER, 5, 0, 11, 1, 0, 10, 0, -10, -10, 0});
    EXPECT_TRUE(q.remove_redundant_vertices(0));
    EXPECT_FALSE(q.coords[0] == ARC_MARKER);
    // Within 2 units the lighter pass leaves the arc alone.
    lPOLY r = make({ARC_MARKER, 0, 0, 2, 1, 0, 2, 0, 0, -5, -5});
    r.remove_redundant_vertices(0);
    EXPECT_EQ(r.coords[0], ARC_MARKER);
}

TEST(Normalize, OpenPolylineKeepsEnds) {
    lPOLY p = make({0, 0, 5, 0, 10, 0, 15, 0}, true);
    p.normalize(4, 3);
    ASSERT_GE(p.count, 2);
    EXPECT_EQ(p.vertex_point(0), lPOINT(0, 0));
    EXPECT_EQ(p.vertex_point(p.last_vertex_index()), lPOINT(15, 0));
    EXPECT_EQ(p.count, 2);
}

TEST(Normalize, ArcDirectionsFollowTheirEnds) {
    // Stored as clockwise, but the ends turn counter-clockwise about the centre.
    lPOLY p = make({ARC_MARKER, 0, 0, 10, 1, 10, 0, 0, 10, -10, -10});
    p.normalize(0, 0);
    EXPECT_EQ(p.coords[4], 3);
}

TEST(Normalize, QuarterTurns) {
    lPOLY p = make({0, 0, 10, 0, 10, 5});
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
    lPOLY p = make({ARC_MARKER, 0, 0, 10, 1, 0, 10, 10, 0, 0, 0});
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
