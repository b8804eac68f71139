// The element distance query (`DBP::distance_to`) against CGAL's exact kernel: for random traces,
// arcs, polygons with holes and routing paths the answer is the exact distance within one unit.

#include "database/DBP.h"

#include "database/PATH_ITEM.h"
#include "database/aperture_services.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/element_visits.h"
#include "database/selection_moves.h"
#include "geometry/lARC.h"
#include "geometry/lPOLYGROUP.h"
#include "support/database_test_dcode.h"
#include "support/database_test_env.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using K = CGAL::Exact_predicates_exact_constructions_kernel;
using Point = K::Point_2;
using Segment = K::Segment_2;

Point cg(lPOINT p) {
    return Point(p.x, p.y);
}

double exact_distance(lPOINT p, lPOINT a, lPOINT b) {
    const K::FT d2 = a == b ? CGAL::squared_distance(cg(p), cg(a))
                            : CGAL::squared_distance(cg(p), Segment(cg(a), cg(b)));
    return std::sqrt(CGAL::to_double(d2));
}

// The edges of a straight-edged ring or polyline (the closing edge only when closed).
double exact_distance(lPOINT p, const std::vector<lPOINT>& v, bool closed) {
    double best = HUGE_VAL;
    const size_t edges = closed ? v.size() : v.size() - 1;
    for (size_t k = 0; k < edges; ++k)
        best = std::min(best, exact_distance(p, v[k], v[(k + 1) % v.size()]));
    return best;
}

// Whether direction d lies in the counter-clockwise sweep from direction a to direction b (both
// ends included), decided by exact orientation tests about the origin.
bool in_ccw_sweep(lPOINT a, lPOINT b, lPOINT d) {
    const Point o(0, 0);
    const auto turn = [&](lPOINT u, lPOINT w) { return CGAL::orientation(o, cg(u), cg(w)); };
    const CGAL::Orientation ab = turn(a, b);
    if (ab == CGAL::LEFT_TURN)
        return turn(a, d) != CGAL::RIGHT_TURN && turn(d, b) != CGAL::RIGHT_TURN;
    if (ab == CGAL::COLLINEAR) // a half turn: b points away from a
        return turn(a, d) != CGAL::RIGHT_TURN;
    return !(turn(b, d) == CGAL::LEFT_TURN && turn(d, a) == CGAL::LEFT_TURN);
}

// The exact distance to a clockwise arc: to its circle where the point's direction from the centre
// lies in the arc's sweep, else to the nearer end.
double exact_arc_distance(lPOINT p, const lARC& arc) {
    const lPOINT d(p.x - arc.centre.x, p.y - arc.centre.y);
    double best = std::min(exact_distance(p, arc.start_abs(), arc.start_abs()),
                           exact_distance(p, arc.end_abs(), arc.end_abs()));
    // Clockwise from start to end is counter-clockwise from end to start.
    if ((d.x != 0 || d.y != 0) && (arc.is_full_circle() || in_ccw_sweep(arc.end, arc.start, d))) {
        const double to_centre =
            std::sqrt(CGAL::to_double(CGAL::squared_distance(cg(p), cg(arc.centre))));
        best = std::min(best, std::fabs(to_centre - arc.radius));
    }
    return best;
}

class DistanceExactOracle : public DatabaseTestEnv {
public:
    void SetUp() override {
        DatabaseTestEnv::SetUp();
        clear_aperture_tables();
        install_tool_diameters();
        slot_ = define_test_dcode(10, k_shape_circle, 1000, 1000);
    }
    void TearDown() override {
        clear_database(true, true);
        clear_aperture_tables();
        DatabaseTestEnv::TearDown();
    }

    lPOINT point() { return {coord_(rng_), coord_(rng_)}; }

    // A ring of n vertices round c, its corners at random radii below r (simple, star-shaped).
    std::vector<lPOINT> star(lPOINT c, int32_t r, int n) {
        std::uniform_real_distribution<double> part(0.3, 1.0);
        std::vector<lPOINT> v;
        for (int k = 0; k < n; ++k) {
            const double t = 2 * M_PI * k / n, s = r * part(rng_);
            v.emplace_back(c.x + int32_t(std::lround(s * std::cos(t))),
                           c.y + int32_t(std::lround(s * std::sin(t))));
        }
        return v;
    }

    int slot_ = 0;
    std::mt19937 rng_{3434};
    std::uniform_int_distribution<int32_t> coord_{-2000000, 2000000};
};

TEST_F(DistanceExactOracle, TracesAndArcs) {
    for (int i = 0; i < 400; ++i) {
        const END_PTS s(point(), point());
        trace(0, 1, 1, slot_, s);
        const DBP t = g_walk_cursor;
        const lPOINT p = point();
        EXPECT_LE(std::fabs(t.distance_to(p, nullptr) - exact_distance(p, s.p1, s.p2)), 1.0)
            << "trace " << i;
    }
    std::uniform_int_distribution<int32_t> radius(1, 1500000);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI);
    int arcs = 0;
    for (int i = 0; i < 400; ++i) {
        lARC a;
        a.centre = point();
        const int32_t r = radius(rng_);
        const double t1 = angle(rng_), t2 = angle(rng_);
        a.start =
            lPOINT(int32_t(std::lround(r * std::cos(t1))), int32_t(std::lround(r * std::sin(t1))));
        a.end =
            lPOINT(int32_t(std::lround(r * std::cos(t2))), int32_t(std::lround(r * std::sin(t2))));
        if (a.start == a.end)
            continue;
        a.radius = r;
        a.update_quadrants();
        EL_PLACE{0, 1, 1}.add_region(KIND_ARC, slot_);
        ASSERT_TRUE(add_arc_item(a));
        const DBP e = g_walk_cursor;
        const lARC& stored = static_cast<const ARC_ITEM*>(e.item)->arc;
        // Points anywhere, near the circle and near the centre.
        for (const lPOINT p : {point(), lPOINT(a.centre.x + r * 11 / 10, a.centre.y),
                               lPOINT(a.centre.x - r / 3, a.centre.y + r / 4)}) {
            EXPECT_LE(std::fabs(e.distance_to(p, nullptr) - exact_arc_distance(p, stored)), 1.0)
                << "arc " << i << " at " << p.x << "," << p.y;
        }
        ++arcs;
    }
    EXPECT_GT(arcs, 390);
    // A full circle is at the same distance all round.
    EL_PLACE{0, 1, 1}.add_region(KIND_ARC, slot_);
    ASSERT_TRUE(add_arc_item(lARC::make_circle({0, 0}, 100000)));
    const DBP circle = g_walk_cursor;
    for (const lPOINT p : {lPOINT(0, 0), lPOINT(30000, -40000), lPOINT(-300000, 400000)})
        EXPECT_LE(std::fabs(circle.distance_to(p, nullptr) -
                            exact_arc_distance(p, static_cast<const ARC_ITEM*>(circle.item)->arc)),
                  1.0);
}

// Regression: an arc of a half turn or more was measured to its circle from every direction, so a
// point in the gap of a three-quarter arc was found nearer than either end (and its nearest point,
// an end, lay farther than the distance said).
TEST_F(DistanceExactOracle, AMajorArcIsMeasuredToItsEndsFromItsGap) {
    lARC a; // clockwise from west over north and east to south
    a.centre = {0, 0};
    a.start = {-100000, 0};
    a.end = {0, -100000};
    a.radius = 100000;
    a.update_quadrants();
    EL_PLACE{0, 1, 1}.add_region(KIND_ARC, slot_);
    ASSERT_TRUE(add_arc_item(a));
    const DBP arc = g_walk_cursor;
    lPOINT nearest;
    EXPECT_EQ(arc.distance_to({-200000, -200000}, &nearest), 223607); // not 182843, the circle
    EXPECT_EQ(nearest, lPOINT(-100000, 0));
    EXPECT_EQ(arc.distance_to({200000, 200000}, nullptr), 182843) << "on the arc's side";
    EXPECT_EQ(arc.distance_to({0, 0}, nullptr), 100000) << "the centre";
}

TEST_F(DistanceExactOracle, PolygonsWithHolesAndPaths) {
    std::uniform_int_distribution<int> vertices(3, 12);
    for (int i = 0; i < 200; ++i) {
        const lPOINT c = point();
        const std::vector<lPOINT> outer = star(c, 800000, vertices(rng_));
        // The hole: a small square about the centre, inside every star (corners at 0.3 r or more).
        const int32_t h = 100000;
        std::vector<lPOINT> hole = {
            {c.x - h, c.y - h}, {c.x - h, c.y + h}, {c.x + h, c.y + h}, {c.x + h, c.y - h}};
        lPOLYGROUP* group = new_poly_group(new lPOLY(outer.data(), int(outer.size())));
        group->polygons->next = new lPOLY(hole.data(), int(hole.size()));
        EL_PLACE{0, 1, 1}.add_region(KIND_POLYGON, NO_SLOT);
        ASSERT_TRUE(add_polygon_item(group));
        const DBP poly = g_walk_cursor;
        for (const lPOINT p : {point(), c, lPOINT(c.x + h / 2, c.y + 3 * h / 2)}) {
            const double expected =
                std::min(exact_distance(p, outer, true), exact_distance(p, hole, true));
            EXPECT_LE(std::fabs(poly.distance_to(p, nullptr) - expected), 1.0)
                << "polygon " << i << " at " << p.x << "," << p.y;
        }

        std::vector<lPOINT> v(size_t(vertices(rng_)));
        for (lPOINT& q : v)
            q = point();
        lPOLY line(v.data(), int(v.size()));
        if (line.count < 2)
            continue;
        const bool open = i % 2 == 0;
        if (open)
            line.flags |= POLY_OPEN;
        EL_PLACE{0, 1, 1}.add_region(KIND_PATH, 3);
        cursor_insert_item(new PATH_ITEM(ROUTING_PATH(line, 3, 0, 0)));
        const DBP path = g_walk_cursor;
        // The stored path's own vertices (the constructor may drop repeated points).
        const lPOLY& stored = static_cast<const PATH_ITEM*>(path.item)->path.path;
        std::vector<lPOINT> sv;
        for (int32_t k = 0; k < stored.used; k += stored.vertex_size(k))
            sv.push_back(stored.vertex_point(k));
        const lPOINT p = point();
        EXPECT_LE(std::fabs(path.distance_to(p, nullptr) - exact_distance(p, sv, !open)), 1.0)
            << "path " << i;
    }
}

} // namespace
