// The traced point ring's operations: reversal, walks, transform, relation, the point test
// against GEOS on random points, and the swell: its edge cases as a table and random rings
// against Clipper's mitred offset where no bevel applies.

#include "polyops/POINT_RING.h"

#include "geometry/transform.h"
#include "support/clipper_paths.h"
#include "support/geos_polygons.h"

#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

POINT_RING square(int32_t x, int32_t y, int32_t side, bool clockwise) {
    std::vector<lPOINT> pts{{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    if (clockwise)
        std::reverse(pts.begin(), pts.end());
    return POINT_RING(pts);
}

TEST(TracePoly, ReversingTwiceRestoresTheRingAndItsFlag) {
    POINT_RING r = square(0, 0, 100, false);
    const POINT_RING before = r;
    r.reverse();
    EXPECT_EQ(r.clockwise, 1);
    EXPECT_NE(r.points, before.points);
    r.reverse();
    EXPECT_EQ(r.points, before.points);
    EXPECT_EQ(r.clockwise, before.clockwise);
}

TEST(TracePoly, WalksForwardAndBackward) {
    const POINT_RING r = square(0, 0, 10, false);
    std::vector<lPOINT> fwd, back;
    r.for_each_point(false, [&](const lPOINT& p) { fwd.push_back(p); });
    r.for_each_point(true, [&](const lPOINT& p) { back.push_back(p); });
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(fwd, r.points);
    EXPECT_EQ(back, r.points);
}

TEST(TracePoly, TransformMovesEveryPointAndNormalizes) {
    POINT_RING r({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}});
    TRANSFORM_STATE saved;
    set_transform_function(mirror_dpoint_x);
    ASSERT_TRUE(r.transform());
    EXPECT_EQ(r.count(), 4u);
    EXPECT_EQ(r.points[1], (lPOINT{-10, 0}));
}

TEST(TracePoly, NormalizingThreeCollinearPointsFails) {
    POINT_RING r({{0, 0}, {5, 0}, {10, 0}});
    EXPECT_FALSE(r.normalize(0));
}

TEST(TracePoly, PointTestAnswers) {
    const POINT_RING r = square(0, 0, 100, false);
    EXPECT_EQ(point_in_trace_poly(0, 0, r), 2);
    EXPECT_EQ(point_in_trace_poly(50, 0, r), 1);
    EXPECT_EQ(point_in_trace_poly(50, 50, r), 1);
    EXPECT_EQ(point_in_trace_poly(150, 50, r), 0);
    EXPECT_EQ(point_in_trace_poly(-1, 0, r), 0);
}

TEST(TracePoly, RelationOfNestedAndDuplicateRings) {
    const POINT_RING outer = square(0, 0, 100, false);
    const POINT_RING inner = square(10, 10, 20, true);
    const POINT_RING twin = square(0, 0, 100, false);
    const POINT_RING apart = square(200, 0, 10, false);
    EXPECT_EQ(inner.relation(outer, true), 1);
    // Its box corners are the other's vertices (2, not 1), so the points decide: a duplicate.
    EXPECT_EQ(twin.relation(outer, false), 2);
    EXPECT_EQ(twin.relation(outer, true), 2);
    EXPECT_EQ(outer.relation(outer, true), 0);
    EXPECT_EQ(apart.relation(outer, true), 0);
    // A non-convex other polygon: the points decide; all of them are its vertices.
    POINT_RING l({{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}});
    POINT_RING same = l;
    EXPECT_EQ(same.relation(l, true), 2);
}

TEST(TracePoly, PointInTracePolyAgreesWithGeos) {
    GeosContext geos;
    std::mt19937 rng(1280);
    std::uniform_int_distribution<int> coord(-1000, 1000);
    std::uniform_int_distribution<int> small(-40, 40);
    int points = 0;
    while (points < 100000) {
        // A random star-shaped ring about the origin.
        std::vector<lPOINT> pts;
        const int n = 5 + int(rng() % 20);
        for (int k = 0; k < n; ++k) {
            const double a = 2 * M_PI * k / n;
            const double radius = 200 + rng() % 700;
            pts.push_back({int32_t(std::lround(radius * std::cos(a))),
                           int32_t(std::lround(radius * std::sin(a)))});
        }
        const POINT_RING ring(pts);
        lPOLY poly(pts.data(), int(pts.size()));
        GEOSGeometry* g = geos_polygon(geos.ctx, lPOLYGROUP(poly));
        for (int k = 0; k < 2000; ++k, ++points) {
            // Every few points a vertex or a point near the boundary.
            lPOINT p{coord(rng), coord(rng)};
            if (k % 7 == 0)
                p = pts[size_t(k) % pts.size()];
            else if (k % 7 == 1)
                p = pts[size_t(k) % pts.size()] + lPOINT{small(rng), small(rng)};
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(geos.ctx, 1, 2);
            GEOSCoordSeq_setXY_r(geos.ctx, seq, 0, p.x, p.y);
            GEOSGeometry* gp = GEOSGeom_createPoint_r(geos.ctx, seq);
            const bool covered = GEOSCovers_r(geos.ctx, g, gp) == 1;
            const int ours = point_in_trace_poly(p.x, p.y, ring);
            EXPECT_EQ(ours != 0, covered) << p.x << "," << p.y;
            if (ours == 2)
                EXPECT_TRUE(std::find(pts.begin(), pts.end(), p) != pts.end());
            GEOSGeom_destroy_r(geos.ctx, gp);
        }
        GEOSGeom_destroy_r(geos.ctx, g);
    }
}

struct SWELL_CASE {
    std::string name;
    POINT_RING ring;
    uint8_t outline;
    int d;
    std::vector<lPOINT> box; // expected box corners (min, max); empty: the swell fails
};

std::vector<SWELL_CASE> swell_cases() {
    return {
        {"OutlineShrinks", square(0, 0, 100, false), 1, 10, {{10, 10}, {90, 90}}},
        {"OutlineGrows", square(0, 0, 100, false), 1, -10, {{-10, -10}, {110, 110}}},
        {"ClockwiseOutlineShrinks", square(0, 0, 100, true), 1, 10, {{10, 10}, {90, 90}}},
        {"HoleGrows", square(0, 0, 100, true), 0, 10, {{-10, -10}, {110, 110}}},
        {"HoleShrinks", square(0, 0, 100, true), 0, -10, {{10, 10}, {90, 90}}},
        {"ThinRectangleCollapses", POINT_RING({{0, 0}, {100, 0}, {100, 4}, {0, 4}}), 1, 3, {}},
    };
}

class Swell : public ::testing::TestWithParam<SWELL_CASE> {};

TEST_P(Swell, EdgeCases) {
    SWELL_CASE c = GetParam();
    c.ring.outline = c.outline;
    const uint8_t was_clockwise = c.ring.clockwise;
    const bool ok = c.ring.swell(c.d);
    if (c.box.empty()) {
        EXPECT_FALSE(ok);
        return;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(c.ring.count(), 4u);
    EXPECT_EQ(lPOINT(c.ring.box.xmin, c.ring.box.ymin), c.box[0]);
    EXPECT_EQ(lPOINT(c.ring.box.xmax, c.ring.box.ymax), c.box[1]);
    EXPECT_NE(c.ring.clockwise, was_clockwise) << "the swollen ring runs the other way";
}

INSTANTIATE_TEST_SUITE_P(Rings, Swell, ::testing::ValuesIn(swell_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(Swell, SharpCornerGrowsABevelAndARightAngleAMitre) {
    // An outline with a corner of 30 degrees at the origin, grown by 10.
    const double a = 30 * M_PI / 180;
    POINT_RING sharp(
        {{0, 0},
         {1000, 0},
         {int32_t(std::lround(1000 * std::cos(a))), int32_t(std::lround(1000 * std::sin(a)))}});
    sharp.outline = 1;
    ASSERT_TRUE(sharp.swell(-10));
    // The 30-degree corner is bevelled (two points), the others too sharp as well: more points
    // than vertices, none farther than a mitre of 30 degrees would reach (10 / sin 15 = 38.6).
    EXPECT_GT(sharp.count(), 3u);
    for (const lPOINT& p : sharp.points)
        EXPECT_LT(std::hypot(double(p.x), double(p.y)), 1100.0);
    POINT_RING right = square(0, 0, 100, false);
    ASSERT_TRUE(right.swell(-10));
    EXPECT_EQ(right.count(), 4u);
}

TEST(Swell, DoublingBackVertexIsRemoved) {
    // A spike up from (50, 100) to (50, 150) and straight back: the ring doubles back there.
    POINT_RING r({{0, 0}, {100, 0}, {100, 100}, {50, 100}, {50, 150}, {50, 100}, {0, 100}});
    r.outline = 1;
    ASSERT_TRUE(r.swell(10));
    EXPECT_EQ(r.count(), 4u);
    EXPECT_EQ(lPOINT(r.box.xmin, r.box.ymin), (lPOINT{10, 10}));
    EXPECT_EQ(lPOINT(r.box.xmax, r.box.ymax), (lPOINT{90, 90}));
}

// The mitre vertices of a ring moved by d (a positive d to the left of every edge), each the
// meeting point of the two moved edges, in reals.
std::vector<dPOINT> exact_mitres(const std::vector<lPOINT>& pts, double d) {
    const size_t n = pts.size();
    std::vector<dPOINT> out;
    for (size_t k = 0; k < n; ++k) {
        const lPOINT& p0 = pts[(k + n - 1) % n];
        const lPOINT& p1 = pts[k];
        const lPOINT& p2 = pts[(k + 1) % n];
        const auto moved = [&](const lPOINT& a, const lPOINT& b, dPOINT& ma, dPOINT& dir) {
            const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, l = std::hypot(dx, dy);
            ma = {a.x - dy / l * d, a.y + dx / l * d};
            dir = {dx, dy};
        };
        dPOINT a1, r1, a2, r2;
        moved(p0, p1, a1, r1);
        moved(p1, p2, a2, r2);
        const double den = r1.x * r2.y - r1.y * r2.x;
        const double t = ((a2.x - a1.x) * r2.y - (a2.y - a1.y) * r2.x) / den;
        out.push_back({a1.x + t * r1.x, a1.y + t * r1.y});
    }
    return out;
}

// The largest of |dx| and |dy| from p to the nearest of the points.
template <class POINTS> double nearest_chebyshev(double x, double y, const POINTS& points) {
    double best = 1e300;
    for (const auto& q : points)
        best = std::min(best, std::max(std::fabs(double(q.x) - x), std::fabs(double(q.y) - y)));
    return best;
}

// The vertices of GEOS's mitred buffer of a straight ring (in reals, no rounding of its own).
std::vector<dPOINT> geos_mitre_buffer(GEOSContextHandle_t ctx, const std::vector<lPOINT>& pts,
                                      double distance) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, unsigned(pts.size() + 1), 2);
    for (size_t k = 0; k <= pts.size(); ++k)
        GEOSCoordSeq_setXY_r(ctx, seq, unsigned(k), pts[k % pts.size()].x, pts[k % pts.size()].y);
    GEOSGeometry* poly =
        GEOSGeom_createPolygon_r(ctx, GEOSGeom_createLinearRing_r(ctx, seq), nullptr, 0);
    GEOSGeometry* buffered =
        GEOSBufferWithStyle_r(ctx, poly, distance, 8, GEOSBUF_CAP_FLAT, GEOSBUF_JOIN_MITRE, 10.0);
    std::vector<dPOINT> out;
    if (buffered && GEOSGeomTypeId_r(ctx, buffered) == GEOS_POLYGON) {
        const GEOSCoordSequence* ring =
            GEOSGeom_getCoordSeq_r(ctx, GEOSGetExteriorRing_r(ctx, buffered));
        unsigned n = 0;
        GEOSCoordSeq_getSize_r(ctx, ring, &n);
        for (unsigned k = 0; k + 1 < n; ++k) {
            double x = 0, y = 0;
            GEOSCoordSeq_getXY_r(ctx, ring, k, &x, &y);
            out.push_back({x, y});
        }
    }
    if (buffered)
        GEOSGeom_destroy_r(ctx, buffered);
    GEOSGeom_destroy_r(ctx, poly);
    return out;
}

// Random convex-ish rings (no corner sharp enough for a bevel), distances as the largest of
// |dx| and |dy|. Every point of the swell is the exact mitre rounded (within half a unit). Where
// the ring grows, Clipper's jtMiter offset computes the same mitres and agrees within 1 unit.
// Where it shrinks, Clipper does not compute the mitre: it leaves the two rounded ends of the
// moved edges and the original vertex and lets its union pass find their crossing on its integer
// grid; at a corner turning by less than 30 degrees its point lands up to 3.5 units from the exact
// mitre (2.4 at 30 to 45 degrees, 1.5 beyond), so there the comparison is with GEOS's mitred
// buffer, which crosses the moved edges in reals, within 1 unit, and Clipper is held to its own 4.
TEST(Swell, RandomRingsMatchExactAndClipperMitres) {
    GeosContext geos;
    std::mt19937 rng(1281);
    int grown = 0, shrunk = 0;
    for (int round = 0; round < 200; ++round) {
        const int n = 6 + int(rng() % 10);
        std::vector<lPOINT> pts;
        for (int k = 0; k < n; ++k) {
            const double ang = 2 * M_PI * k / n;
            const double radius = 4000 + rng() % 300;
            pts.push_back({int32_t(std::lround(radius * std::cos(ang))),
                           int32_t(std::lround(radius * std::sin(ang)))});
        }
        POINT_RING ring(pts);
        ring.outline = 1;
        const int d = int(rng() % 200) - 100;
        if (d == 0)
            continue;
        ClipperLib::Path path;
        for (const lPOINT& p : pts)
            path.push_back({p.x, p.y});
        ClipperLib::ClipperOffset offset(10.0);
        offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        ClipperLib::Paths out;
        offset.Execute(out, -d);
        ASSERT_TRUE(ring.swell(d));
        ASSERT_EQ(out.size(), 1u);
        // The ring is counter-clockwise: shrinking by d moves every edge d to its left.
        const std::vector<dPOINT> exact = exact_mitres(pts, d);
        EXPECT_EQ(ring.count(), pts.size()) << round;
        for (const lPOINT& p : ring.points)
            EXPECT_LE(nearest_chebyshev(p.x, p.y, exact), 0.5 + 1e-6) << round;
        std::vector<lPOINT> theirs;
        for (const ClipperLib::IntPoint& q : out[0])
            theirs.push_back({int32_t(q.X), int32_t(q.Y)});
        if (d < 0) {
            EXPECT_EQ(theirs.size(), ring.count()) << round;
            for (const lPOINT& p : ring.points)
                EXPECT_LE(nearest_chebyshev(p.x, p.y, theirs), 1.0) << round;
            for (const lPOINT& q : theirs)
                EXPECT_LE(nearest_chebyshev(q.x, q.y, ring.points), 1.0) << round;
            ++grown;
            continue;
        }
        const std::vector<dPOINT> mitred = geos_mitre_buffer(geos.ctx, pts, -d);
        EXPECT_EQ(mitred.size(), ring.count()) << round;
        for (const lPOINT& p : ring.points)
            EXPECT_LE(nearest_chebyshev(p.x, p.y, mitred), 1.0) << round;
        for (const dPOINT& q : mitred)
            EXPECT_LE(nearest_chebyshev(q.x, q.y, ring.points), 1.0) << round;
        for (const lPOINT& q : theirs)
            EXPECT_LE(nearest_chebyshev(q.x, q.y, ring.points), 4.0) << round;
        ++shrunk;
    }
    EXPECT_GT(grown, 75);
    EXPECT_GT(shrunk, 75);
}

} // namespace
