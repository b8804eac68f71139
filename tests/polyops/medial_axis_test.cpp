// The Voronoi kit's diagram side: the medial axis, the largest inscribed circle (checked against
// GEOS MaximumInscribedCircle on a real board's regions and on random shapes), and the kit's
// refusals.

#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/VORONOI_KIT.h"
#include "polyops/medial_axis.h"
#include "polyops/set_operations.h"
#include "polysets/pkPOLY_PG.h"
#include "support/geometry_random_polygons.h"
#include "support/geos_polygons.h"
#include "support/gerber_region_groups.h"
#include "support/oracle_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

lPOLY square_about_origin(int32_t half) {
    lPOLY p(lRECT{-half, -half, half, half});
    p.orient(false);
    return p;
}

TEST(InscribedCircle, SquareAboutTheOrigin) {
    const INSCRIBED_CIRCLE c = largest_inscribed_circle(lPOLYGROUP(square_about_origin(500)));
    EXPECT_EQ(c.centre, (lPOINT{0, 0}));
    EXPECT_NEAR(c.radius, 500.0, 1e-6);
}

TEST(InscribedCircle, LoneCircleIsAnsweredDirectly) {
    const INSCRIBED_CIRCLE c =
        largest_inscribed_circle(lPOLYGROUP(lPOLY::from_circle(70, -30, 250)));
    EXPECT_EQ(c.centre, (lPOINT{70, -30}));
    EXPECT_NEAR(c.radius, 250.0, 0.5);
}

TEST(InscribedCircle, HoleKeepsTheCircleAway) {
    lPOLYGROUP g(square_about_origin(1000));
    lPOLY* hole = new lPOLY(square_about_origin(200));
    hole->orient(true);
    g.add_hole(hole);
    const INSCRIBED_CIRCLE c = largest_inscribed_circle(g);
    // On a diagonal, as far from the outline's sides as from the hole's corner:
    // 1000 - c = sqrt(2) (c - 200).
    const double corner = (1000 + 200 * std::sqrt(2.0)) / (1 + std::sqrt(2.0));
    EXPECT_NEAR(c.radius, 1000 - corner, 1.0);
    EXPECT_TRUE(g.contains_point(c.centre.x, c.centre.y));
    EXPECT_NEAR(inscribed_area_ratio(square_about_origin(500)), 3.14159265358979 / 4, 1e-6);
}

// The width segment runs across the polygon through its inscribed circle.
struct WIDTH_CASE {
    const char* name;
    std::vector<lPOINT> ring;
    uint32_t length;    // expected length, within `slack`
    uint32_t slack;
    double diameter;    // of the inscribed circle, within a unit
};

class WidthSegment : public ::testing::TestWithParam<WIDTH_CASE> {};

TEST_P(WidthSegment, CrossesThroughTheInscribedCircle) {
    const WIDTH_CASE& c = GetParam();
    lPOLY p(c.ring.data(), int(c.ring.size()));
    p.orient(false);
    const WIDTH_SEGMENT w = inscribed_width_segment(p);
    ASSERT_NE(w.length, WIDTH_SEGMENT::NO_WIDTH);
    EXPECT_NEAR(double(w.length), double(c.length), double(c.slack));
    EXPECT_NEAR(w.diameter, c.diameter, 1.0);
    // Both ends on the boundary, the middle inside, the length that of the segment.
    const lPOLYGROUP g(p);
    for (const lPOINT& e : {w.segment.p1, w.segment.p2})
        EXPECT_LE(pkPOLY_PG(p).distance_to_point(e.x, e.y), 1u)
            << e.x << "," << e.y << " length " << w.length;
    const lPOINT mid{(w.segment.p1.x + w.segment.p2.x) / 2, (w.segment.p1.y + w.segment.p2.y) / 2};
    EXPECT_TRUE(g.contains_point(mid.x, mid.y));
    EXPECT_EQ(w.length, uint32_t(std::llround(std::hypot(double(w.segment.p2.x) - w.segment.p1.x,
                                                         double(w.segment.p2.y) - w.segment.p1.y))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WidthSegment,
    ::testing::Values(
        WIDTH_CASE{"Square", {{-500, -500}, {500, -500}, {500, 500}, {-500, 500}}, 1000, 0, 1000},
        WIDTH_CASE{"LongBar", {{0, 0}, {10000, 0}, {10000, 300}, {0, 300}}, 300, 0, 300},
        // A wide end joined to a narrow neck: the segment crosses the wide end.
        WIDTH_CASE{"Dumbbell",
                   {{0, 0}, {2000, 0}, {2000, 900}, {5000, 900}, {5000, 1100}, {2000, 1100},
                    {2000, 2000}, {0, 2000}},
                   2000, 0, 2000},
        WIDTH_CASE{"Hexagon",
                   {{1155, 0}, {577, 1000}, {-577, 1000}, {-1155, 0}, {-577, -1000}, {577, -1000}},
                   2000, 1, 2000},
        // Every side of a triangle neighbours the others and meets them only at corners: the
        // segment from a side through the circle stands as found.
        WIDTH_CASE{"RightTriangle", {{0, 0}, {3000, 0}, {0, 3000}}, 2121, 2, 1757},
        // An L: the circle sits in the corner, touching both outer sides and the inner
        // corner; the segment runs from the inner corner through it to the outer corner.
        WIDTH_CASE{"LShape",
                   {{0, 0}, {4000, 0}, {4000, 1000}, {1000, 1000}, {1000, 4000}, {0, 4000}},
                   1414, 1, 2000 * std::sqrt(2.0) / (1 + std::sqrt(2.0))}),
    [](const ::testing::TestParamInfo<WIDTH_CASE>& i) { return std::string(i.param.name); });

TEST(WidthSegment, DegeneratePolygonHasNone) {
    const lPOINT pts[] = {{0, 0}, {100, 0}, {200, 0}};
    const lPOLY p(pts, 3);
    const WIDTH_SEGMENT w = inscribed_width_segment(p);
    EXPECT_EQ(w.length, WIDTH_SEGMENT::NO_WIDTH);
    EXPECT_EQ(w.segment, (END_PTS{0, 0, 0, 0x7FFFFFFF}));
}

TEST(MedialAxis, SquareGivesItsDiagonals) {
    lPOLYGROUP g(square_about_origin(500));
    WMAT::PolygonToWMAT source(g);
    double length = 0;
    int edges = 0;
    compute_medial_axis(source, 0.1, 0, [&](double x1, double y1, double x2, double y2) {
        // Every point of the axis lies on a diagonal.
        EXPECT_NEAR(std::fabs(x1), std::fabs(y1), 1e-6);
        EXPECT_NEAR(std::fabs(x2), std::fabs(y2), 1e-6);
        length += std::hypot(x2 - x1, y2 - y1);
        ++edges;
    });
    EXPECT_GE(edges, 4); // the half-diagonals, and perhaps zero-length edges where they meet
    EXPECT_NEAR(length, 4 * 500 * std::sqrt(2.0), 1e-6);
}

TEST(MedialAxis, CurvedEdgesAreSampledWithinAQuarterUnit) {
    // A rectangle with a notch: the axis bends around the notch's corner as a parabola.
    const lPOINT pts[] = {{0, 0},      {4000, 0},   {4000, 1000}, {2100, 1000},
                          {2100, 500}, {1900, 500}, {1900, 1000}, {0, 1000}};
    lPOLY p(pts, 8);
    p.orient(false);
    lPOLYGROUP g(p);
    WMAT::PolygonToWMAT source(g);
    int pieces = 0;
    compute_medial_axis(source, 0, 0, [&](double x1, double y1, double x2, double y2) {
        EXPECT_TRUE(g.contains_point(int32_t(std::lround((x1 + x2) / 2)),
                                     int32_t(std::lround((y1 + y2) / 2))));
        ++pieces;
    });
    EXPECT_GT(pieces, 10);
}

struct KitFault {
    const char* name;
    std::function<void()> run;
    const char* text;
};

void PrintTo(const KitFault& f, std::ostream* os) {
    *os << f.name;
}

class KitRefuses : public ::testing::TestWithParam<KitFault> {};

TEST_P(KitRefuses, WithItsOwnText) {
    g_voronoi_kit.reset();
    try {
        GetParam().run();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().text);
    }
    EXPECT_EQ(g_voronoi_kit.site_count(), 0u); // released before the throw
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KitRefuses,
    ::testing::Values(
        KitFault{"OpenRing",
                 [] {
                     g_voronoi_kit.AddVoronoiSegment(0, 0, 10, 0);
                     g_voronoi_kit.AddVoronoiSegment(10, 0, 10, 10);
                     g_voronoi_kit.compute_diagram(1);
                 },
                 "Voronoi kit: the sites do not close into rings"},
        KitFault{"CrossingSites",
                 [] {
                     const double bow[][2] = {{0, 0}, {100, 100}, {100, 0}, {0, 100}};
                     for (int k = 0; k < 4; ++k)
                         g_voronoi_kit.AddVoronoiSegment(bow[k][0], bow[k][1], bow[(k + 1) % 4][0],
                                                         bow[(k + 1) % 4][1]);
                     g_voronoi_kit.compute_diagram(1);
                     double x, y, r;
                     g_voronoi_kit.inscribed_circle(x, y, r);
                 },
                 "Voronoi kit: sites cross or touch other than at their ends"},
        KitFault{"OffsetBeforeCompute",
                 [] {
                     g_voronoi_kit.AddVoronoiSegment(0, 0, 10, 0);
                     g_voronoi_kit.compute_offset(5, false);
                 },
                 "Voronoi kit: an offset was asked for before the diagram was computed"},
        KitFault{"NotANumber", [] { g_voronoi_kit.AddVoronoiSegment(0, std::nan(""), 10, 0); },
                 "Voronoi kit: a segment site has a coordinate that is not a number"},
        KitFault{"BadOrientation", [] { g_voronoi_kit.AddVoronoiArc(10, 0, -10, 0, 0, 0, 2); },
                 "Voronoi kit: an arc site has an orientation other than +1 or -1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The circle of GEOS for the group: centre and radius (to within 0.25 unit).
void geos_circle(GEOSContextHandle_t ctx, const lPOLYGROUP& g, double& x, double& y,
                 double& r) {
    // Regions joined to their holes by cut-in lines are invalid for GEOS, which would take the
    // cut lines for boundaries: its own repair makes them polygons with holes first, and the
    // largest circle of the parts is the answer.
    GEOSGeometry* raw = geos_polygon(ctx, g);
    GEOSGeometry* valid = GEOSMakeValid_r(ctx, raw);
    GEOSGeom_destroy_r(ctx, raw);
    r = -1;
    for (int k = 0; k < GEOSGetNumGeometries_r(ctx, valid); ++k) {
        const GEOSGeometry* part = GEOSGetGeometryN_r(ctx, valid, k);
        if (GEOSGeomTypeId_r(ctx, part) != GEOS_POLYGON)
            continue;
        GEOSGeometry* line = GEOSMaximumInscribedCircle_r(ctx, part, 0.25);
        double len = 0;
        GEOSGeomGetLength_r(ctx, line, &len);
        if (len > r) {
            GEOSGeometry* c = GEOSGeomGetStartPoint_r(ctx, line);
            GEOSGeomGetX_r(ctx, c, &x);
            GEOSGeomGetY_r(ctx, c, &y);
            GEOSGeom_destroy_r(ctx, c);
            r = len;
        }
        GEOSGeom_destroy_r(ctx, line);
    }
    GEOSGeom_destroy_r(ctx, valid);
}

// What GEOS is given for the group (its rings as densified for it) and its version.
uint64_t geos_circle_key(const lPOLYGROUP& g) {
    ORACLE_DIGEST d;
    d.add(std::string_view(GEOSversion())).add(0.25).add(k_geos_sagitta);
    const auto add_ring = [&](const lPOLY& p) {
        const std::vector<dPOINT> pts = densified_ring(p, k_geos_sagitta);
        d.add(int64_t(pts.size()));
        for (const dPOINT& q : pts)
            d.add(q.x).add(q.y);
    };
    add_ring(*g.polygons);
    for (const lPOLY* h = g.holes(); h; h = h->next)
        add_ring(*h);
    return d.value();
}

// With a record, GEOS's circle is taken from it when it holds one for the same rings (case
// `name`), and kept there otherwise.
void expect_circle_like_geos(GEOSContextHandle_t ctx, const lPOLYGROUP& g, const std::string& what,
                             ORACLE_RECORD* record = nullptr, const std::string& name = "") {
    double gx = 0, gy = 0, gr = 0;
    const uint64_t key = record ? geos_circle_key(g) : 0;
    if (const auto v = record ? record->find(name, key) : std::nullopt; v && v->size() == 3) {
        gx = (*v)[0];
        gy = (*v)[1];
        gr = (*v)[2];
    } else {
        geos_circle(ctx, g, gx, gy, gr);
        if (record)
            record->keep(name, key, {gx, gy, gr});
    }
    const INSCRIBED_CIRCLE c = largest_inscribed_circle(g);
    EXPECT_NEAR(c.radius, gr, 0.75) << what;
    EXPECT_TRUE(g.contains_point(c.centre.x, c.centre.y)) << what;
}

// GEOS's circles of the regions (0.25 units, some seconds a region) are kept in a record
// (oracle_record.h) keyed by the rings it is given: a region that reads otherwise is measured by
// GEOS again.
TEST(InscribedCircleOracle, MentorArtworkRegionsAgreeWithGeos) {
    GeosContext geos;
    ORACLE_RECORD record("tests/polyops/fixtures/mentor_inscribed_circles.txt");
    const std::string path =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/Mentor-BoardStation/artwork_1.grb";
    const auto regions = read_regions(path);
    ASSERT_FALSE(regions.empty()) << path;
    int k = 0;
    for (const auto& g : regions) {
        lPOLYGROUP copy(*g);
        copy.orient(true);
        const std::string name = "region" + std::to_string(k++);
        expect_circle_like_geos(geos.ctx, copy, name, &record, name);
    }
}

TEST(InscribedCircleOracle, RandomShapesAgreeWithGeos) {
    GeosContext geos;
    std::mt19937 rng(1618);
    std::uniform_int_distribution<int> holes(0, 4);
    for (int run = 0; run < 60; ++run) {
        auto g = random_group_with_holes(rng, {0, 0}, holes(rng));
        g->orient(true);
        expect_circle_like_geos(geos.ctx, *g, "run " + std::to_string(run));
        if (HasFailure())
            break;
    }
}

// The coarse estimate that the width and acid-trap checks use to settle shapes far from their
// limits lies within its margin of the full computation's radius, on random groups with arcs
// and holes and on real round-ended regions, at coarse sagittas up to a sixtieth of the size.
TEST(InscribedCircle, CoarseEstimateLiesWithinItsMargin) {
    std::mt19937 rng(2718);
    std::uniform_int_distribution<int> holes(0, 3);
    std::vector<std::unique_ptr<lPOLYGROUP>> groups;
    for (int run = 0; run < 40; ++run)
        groups.push_back(random_group_with_holes(rng, {0, 0}, holes(rng)));
    lPOLYGROUP stadium(lPOLY::from_circle(0, 0, 300));
    groups.push_back(std::make_unique<lPOLYGROUP>(stadium));
    int with_arcs = 0;
    for (size_t k = 0; k < groups.size(); ++k) {
        lPOLYGROUP& g = *groups[k];
        g.orient(true);
        with_arcs += g.outline()->has_arcs();
        const double full = largest_inscribed_circle(g).radius;
        for (const double sagitta : {0.25, 2.0, 8.0, 40.0}) {
            const double coarse = coarse_inscribed_radius(g, sagitta);
            EXPECT_NEAR(coarse, full, inscribed_radius_margin(sagitta))
                << "group " << k << " at sagitta " << sagitta;
        }
        if (HasFailure())
            break;
    }
    EXPECT_GT(with_arcs, 10);
}

// The bounds of the inscribed radius hold the full computation's radius and come out settled
// against the radius asked for (wholly below it, wholly at or above it, or the full radius
// itself), for radii far from and near the circle, on random groups with arcs and holes, a
// round-ended trace and a round pad on a trace (whose centre's clearance shows it wide).
TEST(InscribedCircle, RadiusRangeHoldsTheFullRadiusAndIsSettled) {
    std::mt19937 rng(31415);
    std::uniform_int_distribution<int> holes(0, 2);
    std::vector<std::unique_ptr<lPOLYGROUP>> groups;
    for (int run = 0; run < 12; ++run)
        groups.push_back(random_group_with_holes(rng, {0, 0}, holes(rng)));
    groups.push_back(std::make_unique<lPOLYGROUP>(lPOLY(END_PTS{0, 0, 30000, 12000}, 5000, 1)));
    {
        lPOLYGROUP_CHAIN parts;
        parts.push_back(new lPOLYGROUP(lPOLY::from_circle(0, 0, 9000)));
        parts.push_back(new lPOLYGROUP(lPOLY(END_PTS{0, 0, 40000, 0}, 5000, 1)));
        lPOLYGROUP* pad = combine_groups(parts.head, nullptr, SET_CLEAN_OUTLINE);
        ASSERT_NE(pad, nullptr);
        groups.emplace_back(pad);
    }
    for (size_t k = 0; k < groups.size(); ++k) {
        lPOLYGROUP& g = *groups[k];
        g.orient(true);
        const double full = largest_inscribed_circle(g).radius;
        for (const double radius : {full / 2, full - 40, full - 3, full + 3, full + 40, 2 * full}) {
            const INSCRIBED_RADIUS_RANGE r = inscribed_radius_range(g, radius);
            SCOPED_TRACE("group " + std::to_string(k) + ", radius " + std::to_string(radius));
            EXPECT_LE(r.low, full + 1e-9);
            EXPECT_GE(r.high, full - 1e-9);
            EXPECT_TRUE(r.high < radius || r.low >= radius || r.low == r.high);
            if (r.low == r.high)
                EXPECT_EQ(r.low, full);
        }
        if (HasFailure())
            break;
    }
}

} // namespace
