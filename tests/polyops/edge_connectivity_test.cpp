// Linking loose edges into closed polygons: the tracer's edge cases and the outline layers of
// the tracespace boards checked against GEOS polygonize of the same edges.

#include "geometry/EDGE_CHAIN.h"
#include "geometry/lPOLY.h"
#include "polyops/edge_connectivity.h"
#include "polyops/set_operations.h"
#include "support/geos_polygons.h"
#include "support/gerber_region_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// The comma expression runs the installation while this namespace-scope constant is initialised,
// which is before the tests start; the constant itself is never read.
[[maybe_unused]] const bool engine_ready = (install_boolean_engine(), true);

lPOLY_EDGE segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    lPOLY_EDGE e;
    e.start = {x1, y1};
    e.end = {x2, y2};
    return e;
}

// Owns the polygons that the tracer puts in the list. Copying is deleted because two copies would
// delete the same pointers twice.
struct TRACED {
    std::list<lPOLY*> polys;
    TRACED() = default;
    TRACED(const TRACED&) = delete;
    ~TRACED() {
        for (lPOLY* p : polys)
            delete p;
    }
    // A ring's signed area depends on the direction in which it was traced, so absolute values are
    // summed; otherwise rings of opposite direction would cancel out.
    double total_area() const {
        double a = 0;
        for (const lPOLY* p : polys)
            a += std::fabs(p->area());
        return a;
    }
};

EDGE_CHAIN chain_of(const std::vector<lPOLY_EDGE>& edges) {
    EDGE_CHAIN c;
    for (const lPOLY_EDGE& e : edges)
        c.push_back(e);
    return c;
}

// The sides of the square (0, 0) to (100, 100) and one more edge.
EDGE_CHAIN square_with(const lPOLY_EDGE& extra) {
    return chain_of({segment(0, 0, 100, 0), segment(100, 0, 100, 100), segment(100, 100, 0, 100),
                     segment(0, 100, 0, 0), extra});
}

TEST(ConnectEdgeChain, EmptyChainGivesNothing) {
    TRACED t;
    connect_edge_chain(t.polys, EDGE_CHAIN(), 0, 0, 0);
    EXPECT_TRUE(t.polys.empty());
}

TEST(ConnectEdgeChain, SquareInRandomOrderAndDirections) {
    std::vector<lPOLY_EDGE> edges{segment(0, 0, 100, 0), segment(100, 0, 100, 100),
                                  segment(100, 100, 0, 100), segment(0, 100, 0, 0)};
    for (uint64_t seed = 0; seed < 20; ++seed) {
        // The edges are not put back between rounds, so each seed shuffles the order and
        // directions left by the one before. To reproduce a failing seed, run the earlier ones
        // too.
        std::mt19937_64 rng(seed);
        std::shuffle(edges.begin(), edges.end(), rng);
        for (lPOLY_EDGE& e : edges)
            if (rng() % 2)
                std::swap(e.start, e.end);
        TRACED t;
        connect_edge_chain(t.polys, chain_of(edges), 0, 0, 0);
        ASSERT_EQ(t.polys.size(), 1u) << seed;
        // Exact comparison is fine here: the corners are whole numbers and 100 * 100 has an exact
        // double value.
        EXPECT_EQ(t.total_area(), 10000.0) << seed;
    }
}

// The square is traced; the dangling segment at its corner is used up by a later trace.
TEST(ConnectEdgeChain, DanglingSegmentDoesNotPreventTheSquare) {
    TRACED t;
    connect_edge_chain(t.polys, square_with(segment(100, 100, 200, 200)), 0, 0, 0);
    ASSERT_EQ(t.polys.size(), 1u);
    EXPECT_EQ(t.total_area(), 10000.0);
}

// A collinear segment lying over the square's side is set aside; the square is traced.
TEST(ConnectEdgeChain, OverlappingCollinearCandidateIsSetAside) {
    TRACED t;
    // The extra edge runs from (100, 0) back to (40, 0), on top of the bottom side, so two
    // candidates lie in the same direction at that corner. Only the first polygon is checked, as
    // the count may exceed one.
    connect_edge_chain(t.polys, square_with(segment(100, 0, 40, 0)), 0, 0, 0);
    ASSERT_GE(t.polys.size(), 1u);
    EXPECT_EQ(std::fabs(t.polys.front()->area()), 10000.0);
}

// The name becomes the test's suffix, so it must be unique within the suite and made of letters
// and digits.
struct GAP_CASE {
    std::string name;
    uint32_t tolerance;
    size_t polygons;
};

class CornerGap : public ::testing::TestWithParam<GAP_CASE> {};

// A square with one corner gap of 3 units: bridged by a straight edge when the tolerance allows
// it; otherwise the edges are used up and the open point is published.
TEST_P(CornerGap, BridgedOnlyWithinTheTolerance) {
    const GAP_CASE& c = GetParam();
    // The open point is a global that keeps its last value; without this reset, a point left by an
    // earlier trace could satisfy the check below.
    g_trace_open_point = lPOINT::invalid();
    TRACED t;
    // The last side stops at (0, 3), 3 units short of the start (0, 0). Tolerance 0 cannot bridge
    // that and yields no polygon; tolerance 5 can and yields one.
    connect_edge_chain(t.polys,
                       chain_of({segment(0, 0, 100, 0), segment(100, 0, 100, 100),
                                 segment(100, 100, 0, 100), segment(0, 100, 0, 3)}),
                       c.tolerance, 0, 0);
    EXPECT_EQ(t.polys.size(), c.polygons);
    if (c.polygons == 0) {
        // Either end of the gap is a correct answer, since it depends on the direction in which
        // the trace ran.
        EXPECT_TRUE(g_trace_open_point == lPOINT(0, 3) || g_trace_open_point == lPOINT(0, 0))
            << g_trace_open_point.x << "," << g_trace_open_point.y;
    } else {
        EXPECT_NEAR(t.total_area(), 10000.0, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CornerGap,
                         ::testing::Values(GAP_CASE{"ToleranceZero", 0, 0},
                                           GAP_CASE{"ToleranceFive", 5, 1}),
                         [](const ::testing::TestParamInfo<GAP_CASE>& info) {
                             return info.param.name;
                         });

struct TURN_CASE {
    std::string name;
    lPOINT v, d;
    double degrees;
};

class SignedTurn : public ::testing::TestWithParam<TURN_CASE> {};

TEST_P(SignedTurn, LeftIsPositive) {
    const TURN_CASE& c = GetParam();
    // The sign follows the cross product of the two vectors: (10, 0) and (0, 10) give +100, a left
    // turn of 90 degrees. Lengths do not matter, as (5, 0) shows, and an exact reversal is
    // reported as -180, not +180.
    EXPECT_NEAR(signed_turn_angle(c.v, c.d), c.degrees, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, SignedTurn,
                         ::testing::Values(TURN_CASE{"Left", {10, 0}, {0, 10}, 90.0},
                                           TURN_CASE{"Right", {10, 0}, {0, -10}, -90.0},
                                           TURN_CASE{"Straight", {10, 0}, {5, 0}, 0.0},
                                           TURN_CASE{"Reversal", {10, 0}, {-10, 0}, -180.0}),
                         [](const ::testing::TestParamInfo<TURN_CASE>& info) {
                             return info.param.name;
                         });

TEST(EdgeEndTree, EdgeIsFoundAtBothEndsAndGoneFromBoth) {
    EDGE_CHAIN c = chain_of({segment(0, 0, 100, 0), segment(100, 0, 100, 100)});
    CONNECTED_lPOLY_EDGES_TREE tree(c, 0, 0);
    // Each edge is entered once per end, so two edges make four entries, two of them at the shared
    // corner (100, 0).
    EXPECT_EQ(tree.size(), 4u);
    EXPECT_TRUE(tree.find_at_query_point({0, 0}));
    EXPECT_EQ(tree.collect_at({100, 0}).size(), 2u);
    // The entry is copied out of the tree, so it stays usable while remove_edge takes out the
    // edge's entries at both ends.
    const EDGE_AT_POINT first = *tree.find_at({0, 0});
    tree.remove_edge(first);
    EXPECT_FALSE(tree.find_at_query_point({0, 0}));
    EXPECT_EQ(tree.collect_at({100, 0}).size(), 1u);
    int in_box = 0;
    // The entries left are the second edge's ends, (100, 0) and (100, 100); only the first lies in
    // the box.
    tree.find_in_box(lRECT(50, -10, 150, 10), [&](const EDGE_AT_POINT&) {
        ++in_box;
        return false;
    });
    EXPECT_EQ(in_box, 1);
    // The closest end is (100, 0), at a distance of sqrt(5 * 5 + 3 * 3) = 5.83, which comes back
    // as the whole number 6.
    EXPECT_EQ(tree.nearest({95, 3}, UINT32_MAX, nullptr), 6u);
}

// The outline layers of the tracespace boards, their draws and arcs taken as loose edges.
EDGE_CHAIN outline_edges(const std::string& path) {
    CollectingSink sink;
    read_gerber_objects(path, sink);
    EDGE_CHAIN c;
    for (const CollectedObject& o : sink.objects) {
        // Kind 1 is a straight draw and kind 2 an arc; other objects are ignored. Draws of zero
        // length are skipped, as they have no direction to trace along.
        if (o.kind == 1 && o.p1 != o.p2) {
            c.push_back(segment(o.p1.x, o.p1.y, o.p2.x, o.p2.y));
        } else if (o.kind == 2) {
            std::list<lARC> pieces;
            o.arc.split_at_quadrants(pieces);
            for (const lARC& piece : pieces) {
                lPOLY_EDGE e;
                // Only the arc part of the edge is assigned, so the flags have to be set
                // separately, and before from_clockwise_form converts the edge from the form they
                // declare.
                static_cast<lARC&>(e) = piece;
                e.flags = EDGE_ARC | EDGE_CW_FORM;
                e.from_clockwise_form();
                if (!e.is_degenerate())
                    c.push_back(e);
            }
        }
    }
    return c;
}

// The summed areas of the outer rings of GEOS's polygonize of the same edges (arcs densified).
double geos_face_ring_area(GEOSContextHandle_t ctx, const EDGE_CHAIN& c, size_t& faces) {
    std::vector<GEOSGeometry*> lines;
    for (const lPOLY_EDGE& e : c.edges) {
        const lPOLY one(e);
        // Arcs become chains of chords, because GEOS knows straight segments only. An edge that
        // yields fewer than two points cannot form a line string and is skipped.
        std::vector<dPOINT> pts = densified_ring(one, k_geos_sagitta);
        if (pts.size() < 2)
            continue;
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, unsigned(pts.size()), 2);
        for (size_t k = 0; k < pts.size(); ++k)
            GEOSCoordSeq_setXY_r(ctx, seq, unsigned(k), pts[k].x, pts[k].y);
        // The line string takes over the coordinate sequence, so the sequence is not destroyed
        // separately.
        lines.push_back(GEOSGeom_createLineString_r(ctx, seq));
    }
    GEOSGeometry* faces_geom = GEOSPolygonize_r(ctx, lines.data(), unsigned(lines.size()));
    // Polygonize does not take ownership of its input lines, so they are destroyed here.
    for (GEOSGeometry* g : lines)
        GEOSGeom_destroy_r(ctx, g);
    double total = 0;
    faces = size_t(GEOSGetNumGeometries_r(ctx, faces_geom));
    for (size_t k = 0; k < faces; ++k) {
        const GEOSGeometry* face = GEOSGetGeometryN_r(ctx, faces_geom, int(k));
        // The face is rebuilt from its outer ring without holes, because the tracer returns plain
        // rings. A 100 by 100 outline with a 10 by 10 cutout gives 10000 + 100 here, not 9900 +
        // 100. The ring belongs to the face and the new polygon takes ownership of what it is
        // given, hence the clone.
        GEOSGeometry* outer = GEOSGeom_createPolygon_r(
            ctx, GEOSGeom_clone_r(ctx, GEOSGetExteriorRing_r(ctx, face)), nullptr, 0);
        double a = 0;
        GEOSArea_r(ctx, outer, &a);
        total += a;
        GEOSGeom_destroy_r(ctx, outer);
    }
    GEOSGeom_destroy_r(ctx, faces_geom);
    return total;
}

struct BOARD_CASE {
    std::string name;
    std::string file;
};

// The parameter interface is added on its own because GeosTestEnv is already a test fixture;
// TestWithParam would bring in a second Test base.
class TracespaceOutlines : public GeosTestEnv, public ::testing::WithParamInterface<BOARD_CASE> {};

TEST_P(TracespaceOutlines, TraceIntoThePolygonsOfGeosPolygonize) {
    const std::string path =
        std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/" + GetParam().file;
    const EDGE_CHAIN edges = outline_edges(path);
    // Stops the test when the file gave no usable outline, where zero polygons on both sides would
    // otherwise agree.
    ASSERT_GT(edges.size(), 3u) << path;
    size_t faces = 0;
    const double expected = geos_face_ring_area(ctx, edges, faces);
    ASSERT_GT(faces, 0u);
    TRACED t;
    connect_edge_chain(t.polys, edges, 0, 1, 0);
    EXPECT_EQ(t.polys.size(), faces);
    double perimeter = 0;
    for (const lPOLY* p : t.polys)
        perimeter += p->perimeter();
    // The allowance grows with the perimeter because the chords on the GEOS side cut slightly
    // inside the true arcs.
    EXPECT_NEAR(t.total_area(), expected, 1e-6 * expected + 0.1 * perimeter);
}

// A suite of its own, so that it can be instantiated with fewer boards than its parent.
class ClosedTracespaceOutlines : public TracespaceOutlines {};

// A gap wider than the tolerance: its ends are reported, and every other polygon is kept.
TEST_P(ClosedTracespaceOutlines, GapReportsItsOpenPointAndLosesNothingElse) {
    const std::string path =
        std::string(QUILLON_TESTDATA_DIR) + "/tracespace/boards/" + GetParam().file;
    EDGE_CHAIN edges = outline_edges(path);
    ASSERT_GT(edges.size(), 3u);
    const uint32_t tolerance = 5;
    TRACED whole;
    // The uncut outline is traced with the same arguments as the cut one, so the cut is the only
    // cause of a difference between the two results.
    connect_edge_chain(whole.polys, edges, tolerance, 1, 0);
    // Cut 200 units out of the longest straight edge.
    auto longest = edges.edges.end();
    double best = 0;
    for (auto it = edges.edges.begin(); it != edges.edges.end(); ++it)
        if (!it->is_arc() && it->length() > best) {
            best = it->length();
            longest = it;
        }
    ASSERT_NE(longest, edges.edges.end());
    ASSERT_GT(best, 1000.0);
    // The original ends are kept because move_end below changes the edge, while the search for
    // copies and the final check still need them.
    const lPOINT s = longest->start_point(), e = longest->end_point();
    // An outline may draw a side twice: the copies go, so that the side really opens.
    for (auto it = edges.edges.begin(); it != edges.edges.end();) {
        const bool copy = it != longest && !it->is_arc() &&
                          ((it->start_point() == s && it->end_point() == e) ||
                           (it->start_point() == e && it->end_point() == s));
        // The iterator to the longest edge is used after these erasures, so the container must
        // keep iterators to other elements valid, as std::list does.
        it = copy ? edges.edges.erase(it) : std::next(it);
    }
    const double f = 200.0 / best;
    // The cut point lies 200 units back from the end towards the start. For a side from (0, 0) to
    // (2000, 0), f is 0.1 and the cut is at (1800, 0), a gap far wider than the tolerance of 5.
    const lPOINT cut{int32_t(std::lround(e.x + (s.x - e.x) * f)),
                     int32_t(std::lround(e.y + (s.y - e.y) * f))};
    longest->move_end(1, cut);
    g_trace_open_point = lPOINT::invalid();
    TRACED gapped;
    connect_edge_chain(gapped.polys, edges, tolerance, 1, 0);
    // The 1 is added to the smaller count because the sizes are unsigned and a subtraction could
    // wrap around.
    EXPECT_EQ(gapped.polys.size() + 1, whole.polys.size());
    EXPECT_TRUE(g_trace_open_point == cut || g_trace_open_point == e)
        << g_trace_open_point.x << "," << g_trace_open_point.y;
    // What is left is what the whole outline gave, less the one polygon that lost an edge.
    const double lost = whole.total_area() - gapped.total_area();
    // The missing area must match a single polygon of the uncut result to within 1; a loss spread
    // over several polygons would match none.
    EXPECT_TRUE(std::any_of(whole.polys.begin(), whole.polys.end(), [&](const lPOLY* p) {
        return std::fabs(std::fabs(p->area()) - lost) <= 1.0;
    })) << lost;
}

INSTANTIATE_TEST_SUITE_P(Boards, TracespaceOutlines,
                         ::testing::Values(BOARD_CASE{"Mixtape", "8bit-mixtape/mixtape.gml"},
                                           BOARD_CASE{"ArduinoUno", "arduino-uno/arduino-uno.gko"},
                                           BOARD_CASE{"Core", "core/core.MIL"}),
                         [](const ::testing::TestParamInfo<BOARD_CASE>& info) {
                             return info.param.name;
                         });

// The mixtape outline's pieces leave gaps of thousands of units of their own, so only the
// closed outlines are opened on purpose.
INSTANTIATE_TEST_SUITE_P(Boards, ClosedTracespaceOutlines,
                         ::testing::Values(BOARD_CASE{"ArduinoUno", "arduino-uno/arduino-uno.gko"},
                                           BOARD_CASE{"Core", "core/core.MIL"}),
                         [](const ::testing::TestParamInfo<BOARD_CASE>& info) {
                             return info.param.name;
                         });

} // namespace
