#include "geometry/lPOLY.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "geometry/lpEDGE_PTR.h"
#include "support/geometry_lpoly_words.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t M = ARC_MARKER;

std::vector<int32_t> words_of(const lPOLY& p) {
    return std::vector<int32_t>(p.coords, p.coords + p.used);
}

lPOLY_EDGE straight(lPOINT a, lPOINT b) {
    lPOLY_EDGE e;
    e.start = a;
    e.end = b;
    return e;
}

} // namespace

TEST(PolyCollector, ChainedStraightEdgesLoseTheRepeatedVertex) {
    lPOLY_COLLECTOR c;
    c.start();
    c.add_edge(straight({0, 0}, {10, 0}));
    c.add_edge(straight({10, 0}, {10, 10}));
    c.add_edge(straight({10, 10}, {10, 10})); // zero length: nothing
    lPOLY p;
    ASSERT_TRUE(c.make_polygon(p));
    EXPECT_EQ(words_of(p), (std::vector<int32_t>{0, 0, 10, 0, 10, 10}));
}

TEST(PolyCollector, CounterClockwiseQuarterArcEdge) {
    lPOLY_EDGE q;
    q.set_arc_3_points({10, 0}, {7, 7}, {0, 10});
    ASSERT_TRUE(q.is_ccw());
    lPOLY_COLLECTOR c;
    c.start();
    c.add_edge(q);
    lPOLY p;
    ASSERT_TRUE(c.get(p));
    EXPECT_EQ(words_of(p), (std::vector<int32_t>{M, 0, 0, 10, 3, 10, 0, 0, 10}));
}

TEST(PolyCollector, HalfCircleLeavesThePenAtItsEnd) {
    lPOLY_COLLECTOR c;
    c.start();
    c.line_to(0, 10);
    lARC half; // clockwise from (0, 10) to (0, -10) about the origin
    half.start = {0, 10};
    half.end = {0, -10};
    half.radius = 10;
    half.update_quadrants();
    c.add_arc(half, -1, false);
    EXPECT_EQ(c.vertex_count(), 2);
    EXPECT_EQ(c.last_point(), (lPOINT{0, -10}));
    lPOLY p;
    ASSERT_TRUE(c.get(p));
    EXPECT_EQ(words_of(p), (std::vector<int32_t>{M, 0, 0, 10, 1, 0, 10, M, 0, 0, 10, 1, 10, 0}));
}

TEST(PolyCollector, ObroundsAreClockwiseRings) {
    lPOLY_COLLECTOR c;
    c.start();
    c.add_obround_x(100, 40);
    lPOLY p;
    ASSERT_TRUE(c.get(p));
    p.recount();
    EXPECT_EQ(words_of(p), (std::vector<int32_t>{
                               -50, 20,  M, 50,  0, 20, 1, 50,  20,  M, 50,  0, 20, 1, 70,  0, //
                               50,  -20, M, -50, 0, 20, 1, -50, -20, M, -50, 0, 20, 1, -70, 0}));
    EXPECT_TRUE(p.is_clockwise());
    EXPECT_NEAR(p.area(), -(100.0 * 40 + 3.14159265358979 * 400), 1.0);
    c.start();
    c.add_obround_y(100, 40);
    lPOLY q;
    ASSERT_TRUE(c.get(q));
    q.recount();
    EXPECT_TRUE(q.is_clockwise());
    EXPECT_EQ(q.box, (lRECT{-20, -70, 20, 70}));
    EXPECT_NEAR(q.area(), p.area(), 1.0);
}

TEST(PolyCollector, EmptyCollector) {
    lPOLY_COLLECTOR c;
    c.start();
    EXPECT_EQ(c.last_point(), lPOINT::invalid());
    lPOLY p = poly_from_words({0, 0, 10, 0, 10, 10});
    EXPECT_FALSE(c.get(p));
    EXPECT_EQ(c.polygon(0).count, 0);
    EXPECT_TRUE(c.start_at_vertex(3, 3));
}

TEST(PolyCollector, StartAtVertexReverseAndCopiedVertices) {
    lPOLY_COLLECTOR c;
    c.start();
    for (lPOINT p : {lPOINT{0, 0}, lPOINT{10, 0}, lPOINT{10, 10}})
        c.add_point(p);
    EXPECT_FALSE(c.start_at_vertex(5, 5));
    ASSERT_TRUE(c.start_at_vertex(10, 0));
    EXPECT_EQ(c.first_point(), (lPOINT{10, 0}));
    c.reverse();
    lPOLY p = c.polygon(0);
    EXPECT_EQ(words_of(p), (std::vector<int32_t>{0, 0, 10, 10, 10, 0}));
    const lPOLY arcs = poly_from_words({M, 0, 0, 10, 3, 10, 0, 0, 10});
    lPOLY_COLLECTOR d;
    d.start();
    d.add_vertex_of(lpEDGE_PTR{&arcs, 0});
    d.add_point_with_arc_of(0, 10, lpEDGE_PTR{&arcs, 7});
    lPOLY view;
    d.view_as_polygon(view);
    EXPECT_EQ(view.count, 2);
    EXPECT_FALSE(view.owns_coords());
    lPOLY q;
    ASSERT_TRUE(d.get(q));
    EXPECT_EQ(words_of(q), (std::vector<int32_t>{M, 0, 0, 10, 3, 10, 0, 0, 10}));
}

TEST(PolyCollector, FromCollectorCleansTheRing) {
    lPOLY_COLLECTOR c;
    c.start();
    for (lPOINT p : {lPOINT{0, 0}, lPOINT{5, 0}, lPOINT{10, 0}, lPOINT{10, 10}, lPOINT{0, 0}})
        c.add_point(p);
    const lPOLY p = lPOLY::from_collector(c);
    EXPECT_EQ(p.count, 3);
    EXPECT_FALSE(c.empty()); // the collector keeps its contents
}

// A full circle drawn from a pen point elsewhere on it: the pen point is kept, the ring runs
// along the circle to the circle's first point, round the whole circle and leaves the pen there.
TEST(PolyCollector, FullCircleFromAPenPointOnItKeepsThePenPoint) {
    // Arc vertices about the origin, radius 10: flags 1 clockwise, 3 counter-clockwise.
    const auto arcs = [](int32_t flags, std::vector<lPOINT> at) {
        std::vector<int32_t> w = {-20, 10};
        for (const lPOINT& p : at)
            w.insert(w.end(), {M, 0, 0, 10, flags, p.x, p.y});
        return w;
    };
    struct Case {
        const char* name;
        int direction;
        std::vector<int32_t> words;
    };
    const lARC circle = lARC::make_circle({0, 0}, 10); // first point (10, 0)
    for (const Case& k : {
             // Clockwise from the pen (0, 10) to (10, 0), then the circle's four quadrants.
             Case{"clockwise", 0, arcs(1, {{0, 10}, {10, 0}, {0, -10}, {-10, 0}, {0, 10}})},
             // Counter-clockwise from the pen round to (10, 0), then the circle.
             Case{"counter_clockwise", 1,
                  arcs(3, {{0, 10}, {-10, 0}, {0, -10}, {10, 0}, {0, 10}, {-10, 0}, {0, -10}})},
         }) {
        lPOLY_COLLECTOR c;
        c.start();
        c.line_to(-20, 10);
        c.line_to(0, 10);
        c.add_arc(circle, k.direction, false);
        EXPECT_EQ(c.last_point(), (lPOINT{10, 0})) << k.name;
        lPOLY p;
        ASSERT_TRUE(c.get(p)) << k.name;
        EXPECT_EQ(words_of(p), k.words) << k.name;
    }
}

TEST(PolyCollector, FlatArcPiecesBecomeStraightEdges) {
    // An arc vertex whose ends share y = 0 has no room for a bulge in one quadrant; a true
    // quarter arc stays.
    const std::vector<int32_t> flat = {M, 5, -1000, 1000, 1, 0, 0, 10, 0, 10, 100, 0, 100};
    lPOLY p;
    p.set_coords(flat.data(), int32_t(flat.size()), 4);
    p.recount();
    EXPECT_TRUE(p.straighten_flat_arcs());
    EXPECT_FALSE(p.has_arcs());
    EXPECT_EQ(words_of(p), (std::vector<int32_t>{0, 0, 10, 0, 10, 100, 0, 100}));
    const std::vector<int32_t> quarter = {M, 0, 0, 100, 3, 100, 0, 0, 100, 0, 0};
    lPOLY q;
    q.set_coords(quarter.data(), int32_t(quarter.size()), 3);
    q.recount();
    EXPECT_FALSE(q.straighten_flat_arcs());
    EXPECT_TRUE(q.has_arcs());
    EXPECT_EQ(words_of(q), quarter);
}

TEST(PolyCollector, PolygonRepairsOnlyWhenAsked) {
    // A square of 10 units: kept as collected, emptied by the repair (12 units or less).
    lPOLY_COLLECTOR c;
    c.start();
    for (lPOINT p : {lPOINT{0, 0}, lPOINT{10, 0}, lPOINT{10, 10}, lPOINT{0, 10}})
        c.add_point(p);
    EXPECT_EQ(c.polygon(0).count, 4);
    EXPECT_TRUE(c.polygon(lPOLY_COLLECTOR::POLYGON_REPAIR).is_degenerate());
    EXPECT_EQ(c.vertex_count(), 4); // the collector keeps its contents
}
