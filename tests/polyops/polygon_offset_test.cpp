// Polygon offsetting: the direct cases, the kit's rings, the corner rule and the mended holes,
// then random groups with arcs and holes checked against Clipper's ClipperOffset and GEOS buffer
// (tests only).

#include "geometry/EDGE_CHAIN.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "polyops/polygon_offset.h"
#include "support/boolean_engine_guard.h"
#include "support/clipper_paths.h"
#include "support/geometry_lpoly_words.h"
#include "support/geometry_random_polygons.h"
#include "support/geos_polygons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <tuple>

namespace {

constexpr double PI = 3.14159265358979323846;

lPOLY ccw_box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    lPOLY p(lRECT{x0, y0, x1, y1});
    p.orient(false);
    return p;
}

lPOLY ring_of(std::initializer_list<lPOINT> pts, bool clockwise = false) {
    const std::vector<lPOINT> v(pts);
    lPOLY p(v.data(), int(v.size()));
    p.orient(clockwise);
    return p;
}

// A regular n-gon of radius r about the origin, counter-clockwise.
lPOLY regular_polygon(int n, double r) {
    std::vector<lPOINT> v;
    for (int k = 0; k < n; ++k)
        v.push_back({int32_t(std::llround(r * std::cos(2 * PI * k / n))),
                     int32_t(std::llround(r * std::sin(2 * PI * k / n)))});
    lPOLY p(v.data(), int(v.size()));
    p.orient(false);
    return p;
}

lPOLYGROUP_CHAIN offset_chain_of(const lPOLYGROUP& g, int w, bool sharp) {
    lPOLYGROUP_CHAIN chain;
    chain.assign_group(g);
    offset_group_chain(chain, w, sharp);
    return chain;
}

int hole_count(const lPOLYGROUP_CHAIN& c) {
    int n = 0;
    for (const lPOLYGROUP* g = c.head; g; g = g->next)
        for (const lPOLY* h = g->holes(); h; h = h->next)
            ++n;
    return n;
}

struct AreaCase {
    const char* name;
    lPOLYGROUP group;
    int w;
    bool sharp;
    double area;      // expected net area; 0: nothing remains
    int groups;       // expected group count
    int holes;        // expected hole count
    double tolerance; // absolute, square units
};

void PrintTo(const AreaCase& c, std::ostream* os) {
    *os << c.name;
}

lPOLYGROUP circle_group(int32_t r) {
    return lPOLYGROUP(lPOLY::from_circle(0, 0, r));
}

lPOLYGROUP ring_group(int32_t R, int32_t r) {
    lPOLYGROUP g(lPOLY::from_circle(0, 0, R));
    lPOLY* hole = new lPOLY(lPOLY::from_circle(0, 0, r));
    hole->orient(true);
    g.add_hole(hole);
    return g;
}

lPOLYGROUP l_shape() {
    return lPOLYGROUP(
        ring_of({{0, 0}, {3000, 0}, {3000, 1000}, {1000, 1000}, {1000, 3000}, {0, 3000}}));
}

// A 2000-unit square with a 10-unit wide slot hole.
lPOLYGROUP square_with_slot() {
    lPOLYGROUP g(ccw_box(0, 0, 2000, 2000));
    lPOLY* hole = new lPOLY(ccw_box(500, 995, 1500, 1005));
    hole->orient(true);
    g.add_hole(hole);
    return g;
}

std::vector<AreaCase> area_cases() {
    const double sq = 1000.0 * 1000;
    std::vector<AreaCase> v;
    v.push_back({"SquareGrownRound", lPOLYGROUP(ccw_box(0, 0, 1000, 1000)), 200, false,
                 sq + 4 * 1000 * 100 + PI * 100 * 100, 1, 0, 2});
    v.push_back({"SquareGrownSharp", lPOLYGROUP(ccw_box(0, 0, 1000, 1000)), 200, true,
                 1200.0 * 1200, 1, 0, 0.5});
    v.push_back(
        {"RectangleShrunkAway", lPOLYGROUP(ccw_box(0, 0, 100, 40)), -40, false, 0, 0, 0, 0});
    v.push_back({"RectangleShrunkToSliver", lPOLYGROUP(ccw_box(0, 0, 100, 40)), -38, false,
                 62.0 * 2, 1, 0, 0.5});
    v.push_back({"CircleShrunkAway", circle_group(50), -100, false, 0, 0, 0, 0});
    v.push_back({"CircleShrunkToRadiusOne", circle_group(50), -98, false, PI, 1, 0, 1});
    v.push_back(
        {"RingGrown", ring_group(100, 60), 80, false, PI * (140 * 140 - 20 * 20), 1, 1, 60});
    v.push_back({"RingLosesItsHole", ring_group(100, 60), 120, false, PI * 160 * 160, 1, 0, 60});
    v.push_back({"RingShrunkAway", ring_group(100, 60), -40, false, 0, 0, 0, 0});
    v.push_back({"LGrownRound", l_shape(), 400, false,
                 // Five convex corners add quarter discs, the reflex one loses an h x h overlap.
                 5e6 + 200.0 * 12000 + (1.25 * PI - 1) * 200 * 200, 1, 0, 300});
    v.push_back({"LShrunk", l_shape(), -400, false,
                 // The arms, and the reflex corner's square outside the quarter disc about it.
                 2600.0 * 600 + 600.0 * 2000 + (200.0 * 200 - PI * 200 * 200 / 4), 1, 0, 50});
    // Shrinking widens a thin hole instead of dropping it.
    v.push_back({"ThinHoleWidensWhenShrinking", square_with_slot(), -4, false,
                 1996.0 * 1996 - (1004.0 * 14 - (4 - PI) * 4), 1, 1, 30});
    v.push_back({"ThinHoleClosesWhenGrowing", square_with_slot(), 12, false,
                 2012.0 * 2012 - (4 * 6 * 6 - PI * 6 * 6), 1, 0, 30});
    return v;
}

class OffsetAreas : public ::testing::TestWithParam<AreaCase> {
    EngineGuard engine_;
};

TEST_P(OffsetAreas, AreaAndShape) {
    const AreaCase& c = GetParam();
    const lPOLYGROUP_CHAIN out = offset_chain_of(c.group, c.w, c.sharp);
    EXPECT_EQ(out.count(), c.groups);
    EXPECT_EQ(hole_count(out), c.holes);
    EXPECT_NEAR(out.area(), c.area, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Cases, OffsetAreas, ::testing::ValuesIn(area_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PolygonOffset, WidthsBelowTwoChangeNothing) {
    const lPOLYGROUP g = l_shape();
    for (int w : {-1, 0, 1}) {
        const lPOLYGROUP_CHAIN out = offset_chain_of(g, w, false);
        ASSERT_EQ(out.count(), 1);
        EXPECT_TRUE(out.head->equals(g)) << w;
        std::unique_ptr<lPOLYGROUP> copy(offset_group(g, w, false));
        ASSERT_TRUE(copy);
        EXPECT_TRUE(copy->equals(g));
    }
}

TEST(PolygonOffset, ShrinkShortcutKeepsRingsThatKeepArea) {
    // A 64-gon shrunk by 0.9 of its radius keeps a small 64-gon: 4 h^2 exceeds its area, but it
    // still holds a disc of radius h.
    lPOLY p = regular_polygon(64, 10000);
    lPOLYGROUP_CHAIN out = offset_chain_of(lPOLYGROUP(p), -18000, false);
    ASSERT_EQ(out.count(), 1);
    EXPECT_GT(out.area(), 0.0);
    // A regular 64-gon of inradius 10000 cos(pi / 64) - 9000.
    const double r = 10000 * std::cos(PI / 64) - 9000;
    EXPECT_NEAR(out.area(), 64 * r * r * std::tan(PI / 64), 200);
}

TEST(PolygonOffset, SharpCornersFollowTheCornerRule) {
    // A triangle with a 45-degree corner: the acute corner keeps its round joint, the right
    // angles become sharp.
    const lPOLY tri = ring_of({{0, 0}, {10000, 0}, {10000, 10000}});
    lPOLYGROUP_CHAIN out = offset_chain_of(lPOLYGROUP(tri), 400, true);
    ASSERT_EQ(out.count(), 1);
    const lPOLY& o = *out.head->outline();
    EXPECT_TRUE(o.has_arcs());
    int arcs = 0;
    o.for_each_edge([&](const lPOLY_EDGE& e, int32_t) { arcs += e.is_arc() ? 1 : 0; });
    EXPECT_GE(arcs, 1);
    // The right-angle corner at (10000, 0) became the mitre point.
    EXPECT_GE(o.find_vertex(10200, -200), 0);
}

TEST(PolygonOffset, HolesAreOffsetTheOtherWay) {
    EngineGuard engine;
    lPOLYGROUP g(ccw_box(0, 0, 10000, 10000));
    lPOLY* hole = new lPOLY(ring_of({{3000, 3000}, {7000, 3000}, {5000, 6000}}, true));
    g.add_hole(hole);
    const double a0 = g.area();
    const lPOLYGROUP_CHAIN grown = offset_chain_of(g, 200, false);
    const lPOLYGROUP_CHAIN shrunk = offset_chain_of(g, -200, false);
    ASSERT_EQ(grown.count(), 1);
    ASSERT_EQ(shrunk.count(), 1);
    EXPECT_EQ(hole_count(grown), 1);
    EXPECT_GT(grown.area(), a0);
    EXPECT_LT(shrunk.area(), a0);
    EXPECT_FALSE(grown.head->outline()->is_clockwise());
    EXPECT_TRUE(grown.head->holes()->is_clockwise());
}

// A clockwise star hole of ten points about (x, y).
lPOLY star_hole(int32_t x, int32_t y) {
    std::vector<lPOINT> v;
    for (int k = 0; k < 10; ++k) {
        const double r = k % 2 ? 3500 : 8000, a = -2 * PI * k / 10;
        v.push_back({x + int32_t(std::llround(r * std::cos(a))),
                     y + int32_t(std::llround(r * std::sin(a)))});
    }
    lPOLY p(v.data(), int(v.size()));
    p.orient(true);
    return p;
}

// The words of the first hole of the chain whose box holds the point, moved so that the point
// is the origin.
std::vector<int32_t> ring_about(const lPOLYGROUP_CHAIN& c, lPOINT at) {
    for (const lPOLYGROUP* g = c.head; g; g = g->next)
        for (const lPOLY* p = g->holes(); p; p = p->next)
            if (p->box.xmin <= at.x && at.x <= p->box.xmax && p->box.ymin <= at.y &&
                at.y <= p->box.ymax) {
                lPOLY moved(*p);
                moved.translate(-at);
                return std::vector<int32_t>(moved.coords, moved.coords + moved.used);
            }
    return {};
}

// Holes of one shape are offset once and the result moved to each: every hole of a plate with
// several comes out as the one hole of a plate with it alone, wherever it lies (odd and
// negative places included), vertex for vertex within the one unit by which the kit's rounding
// of a moved ring can differ.
TEST(PolygonOffset, HolesOfOneShapeComeOutAsEachAlone) {
    EngineGuard engine;
    const std::vector<lPOINT> places{
        {20000, 20000}, {-35001, 17003}, {51237, -44441}, {-60000, -60000}};
    lPOLYGROUP plate(ccw_box(-100000, -100000, 100000, 100000));
    for (const lPOINT q : places)
        plate.add_hole(new lPOLY(star_hole(q.x, q.y)));
    for (const int w : {1500, -1500}) {
        const lPOLYGROUP_CHAIN all = offset_chain_of(plate, w, false);
        EXPECT_EQ(hole_count(all), int(places.size())) << w;
        for (const lPOINT q : places) {
            lPOLYGROUP alone(ccw_box(-100000, -100000, 100000, 100000));
            alone.add_hole(new lPOLY(star_hole(q.x, q.y)));
            const std::vector<int32_t> expected = ring_about(offset_chain_of(alone, w, false), q);
            ASSERT_FALSE(expected.empty()) << w;
            const std::vector<int32_t> got = ring_about(all, q);
            ASSERT_EQ(got.size(), expected.size()) << w << " at " << q.x << ", " << q.y;
            for (size_t k = 0; k < got.size(); ++k)
                EXPECT_LE(std::abs(int64_t(got[k]) - expected[k]), 1)
                    << w << " at " << q.x << ", " << q.y << " word " << k;
        }
    }
}

TEST(PolygonOffset, ShortOffsetArcsBecomeStraightEdges) {
    OFFSETS_TO_POLYGONS sink(false);
    sink.begin_curve();
    sink.add_arc(0, 0, 8, 6, 4, -10, true);
    sink.add_arc(8, 6, 100, 6, 54, -40, true);
    ASSERT_EQ(sink.edges().size(), 2u);
    EXPECT_EQ(sink.edges().front().direction, 0);
    EXPECT_EQ(sink.edges().back().direction, 1);
    sink.begin_curve();
}

TEST(PolygonOffset, RoundedNeedleTipKeepsTheRingsSense) {
    // A needle tip rounded to whole units: its sides cross a unit and a half below the tip, so
    // the turn at the rightmost vertex is that of a loop of a fraction of a square unit, while
    // the ring as a whole runs clockwise.
    OFFSETS_TO_POLYGONS sink(false);
    g_offset_result.clear();
    sink.begin_curve();
    const lPOINT v[] = {{-2567, -10808}, {-3085, -14423}, {-3800, -14215}, {-2567, -10809}};
    for (int k = 0; k < 4; ++k)
        sink.add_line(v[k].x, v[k].y, v[(k + 1) % 4].x, v[(k + 1) % 4].y);
    sink.end_curve();
    ASSERT_EQ(g_offset_result.count(), 1);
    lPOLY& ring = *g_offset_result.head->polygons;
    EXPECT_LT(ring.area(), 0.0);
    EXPECT_TRUE(ring.is_clockwise());
    g_offset_result.clear();
}

TEST(PolygonOffset, TwoArcsMeetingAtARoundedPointKeepTheirRadii) {
    // Circles of radius 1996 about (0, 0) and (-3295, -1728) cross at (-1983.46, -223.38),
    // whose rounded point (-1983, -223) lies 1995 from one centre and 1997 from the other. The
    // meeting point moves to an integer point on both circles, so that neither arc is completed
    // with a radius a unit too large.
    const double px = -1983.460958903127, py = -223.38000023969687;
    const double bx = -3295, by = -1728;
    const double ex = bx + 1996 * std::cos(2 * PI / 3), ey = by + 1996 * std::sin(2 * PI / 3);
    OFFSETS_TO_POLYGONS sink(false);
    g_offset_result.clear();
    sink.begin_curve();
    sink.add_arc(0, 1996, px, py, 0, 0, true);
    sink.add_arc(px, py, ex, ey, bx, by, true);
    sink.add_line(ex, ey, 0, 1996);
    sink.end_curve();
    ASSERT_EQ(g_offset_result.count(), 1);
    int arcs = 0;
    g_offset_result.head->polygons->for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
        if (!e.is_arc())
            return;
        ++arcs;
        EXPECT_EQ(e.radius, 1996) << e.centre.x << ", " << e.centre.y;
    });
    EXPECT_GE(arcs, 2);
    g_offset_result.clear();
}

// Where a straight edge meets its neighbour at a tangent, the rounded vertex slides along the
// tangent to the integer point nearest the edge's exact line, rather than turning the edge by
// up to 0.7 unit at that end (which moved a 4-degree wedge's tip 19 units); a vertex where the
// edges turn sharply is only rounded. The ring is a straight edge of slope 1/7 from A to V,
// then either an arc of radius 1003 about (-141, 991) tangent to it at V, or a straight edge
// turning by under a degree, or one turning by 90 degrees, and back to A.
struct TANGENT_CASE {
    const char* name;
    int next; // 0 tangent arc, 1 shallow turn, 2 sharp turn
    double max_off_line, max_slide;
};

void PrintTo(const TANGENT_CASE& c, std::ostream* os) {
    *os << c.name;
}

class TangentVertex : public ::testing::TestWithParam<TANGENT_CASE> {};

TEST_P(TangentVertex, StaysOnTheStraightEdgesLine) {
    // V at (0.789, -1.523), whose nearest integer point (1, -2) lies 0.5 off the line.
    const double r = 1002.6, cx = -141, cy = 991;
    const double ux = 7 / std::sqrt(50.0), uy = 1 / std::sqrt(50.0);
    // V on the circle where its radius is perpendicular to the line's direction u.
    const double vx = cx + r * uy, vy = cy - r * ux;
    const double ax = vx - 1000 * ux, ay = vy - 1000 * uy;
    OFFSETS_TO_POLYGONS sink(false);
    g_offset_result.clear();
    sink.begin_curve();
    sink.add_line(ax, ay, vx, vy);
    double wx = 0, wy = 0;
    if (GetParam().next == 0) {
        wx = cx + r * ux; // a quarter turn on, counter-clockwise
        wy = cy + r * uy;
        sink.add_arc(vx, vy, wx, wy, cx, cy, true);
    } else {
        // 0.8 degree or 90 degrees to the left of u, 800 long.
        const double a = GetParam().next == 1 ? 0.8 * PI / 180 : PI / 2;
        wx = vx + 800 * (ux * std::cos(a) - uy * std::sin(a));
        wy = vy + 800 * (ux * std::sin(a) + uy * std::cos(a));
        sink.add_line(vx, vy, wx, wy);
    }
    sink.add_line(wx, wy, ax - 200, wy);
    sink.add_line(ax - 200, wy, ax, ay);
    sink.end_curve();
    ASSERT_EQ(g_offset_result.count(), 1);
    // The ring's vertex nearest V, and its distance from the exact line through A and V.
    const lPOLY& ring = *g_offset_result.head->polygons;
    double best = 1e9, off = 0;
    ring.for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
        const lPOINT q = e.start_point();
        const double d = std::hypot(q.x - vx, q.y - vy);
        if (d < best) {
            best = d;
            off = std::fabs((q.x - vx) * uy - (q.y - vy) * ux);
        }
    });
    EXPECT_LE(best, GetParam().max_slide);
    EXPECT_LE(off, GetParam().max_off_line) << "vertex " << best << " from V";
    g_offset_result.clear();
}

INSTANTIATE_TEST_SUITE_P(Cases, TangentVertex,
                         ::testing::Values(TANGENT_CASE{"StraightIntoTangentArc", 0, 0.1, 3.0},
                                           TANGENT_CASE{"ShallowTurnBetweenStraights", 1, 0.1, 3.0},
                                           TANGENT_CASE{"SharpCornerIsOnlyRounded", 2, 0.71, 0.71}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PolygonOffset, NeedleShrunkToARoundedLineLeavesNothing) {
    // A triangle 249 units wide and 107 million long shrunk by 105: what remains rounds to three
    // vertices on one line, a ring that encloses nothing and must not come out as an outline.
    EngineGuard engine;
    const lPOINT v[] = {{-249, 66687}, {0, -16777216}, {-246, 90325120}};
    lPOLY p(v, 3);
    p.orient(false);
    for (bool sharp : {false, true}) {
        const lPOLYGROUP_CHAIN out = offset_chain_of(lPOLYGROUP(p), -210, sharp);
        for (const lPOLYGROUP* g = out.head; g; g = g->next)
            EXPECT_GT(g->polygons->area(), 0.0) << sharp;
    }
}

// Several widths at once give what each width gives alone, ring for ring: on random groups with
// holes and arcs, widths of both signs, a width of 1 (no change) among them, and a list running
// past the point where the group vanishes.
TEST(PolygonOffset, SeveralWidthsAtOnceEqualOneByOne) {
    EngineGuard engine;
    std::mt19937 rng(31);
    std::uniform_int_distribution<int> holes{0, 3};
    for (int run = 0; run < 25; ++run) {
        const auto group = random_group_with_holes(rng, {0, 0}, holes(rng));
        const std::vector<int> widths{-600, 1, -1800, 900, -5000, 3000, -40000};
        const std::vector<lPOLYGROUP_CHAIN> together = offset_group_widths(*group, widths, false);
        ASSERT_EQ(together.size(), widths.size());
        for (size_t k = 0; k < widths.size(); ++k) {
            const lPOLYGROUP_CHAIN alone(offset_group(*group, widths[k], false));
            ASSERT_EQ(together[k].count(), alone.count()) << run << " w " << widths[k];
            for (const lPOLYGROUP *a = together[k].head, *b = alone.head; a && b;
                 a = a->next, b = b->next) {
                const lPOLY *p = a->polygons, *q = b->polygons;
                for (; p && q; p = p->next, q = q->next)
                    EXPECT_TRUE(*p == *q) << run << " w " << widths[k];
                EXPECT_TRUE(!p && !q) << run << " w " << widths[k];
            }
        }
        const lPOLYGROUP_CHAIN vanished(offset_group(*group, -40000, false));
        EXPECT_TRUE(vanished.is_empty()) << run;
    }
}

// A circle, a rectangle and a concentric ring take their direct roads for every width.
TEST(PolygonOffset, SeveralWidthsOfDirectShapes) {
    lPOLYGROUP ring(lPOLY::from_circle(0, 0, 5000));
    lPOLY inner = lPOLY::from_circle(0, 0, 2000);
    ring.add_hole(new lPOLY(inner));
    for (const lPOLYGROUP& g : {lPOLYGROUP(lPOLY::from_circle(0, 0, 5000)),
                                lPOLYGROUP(ccw_box(0, 0, 8000, 3000)), ring}) {
        const std::vector<int> widths{-1000, 2000, -2000, -20000};
        const std::vector<lPOLYGROUP_CHAIN> together = offset_group_widths(g, widths, false);
        for (size_t k = 0; k < widths.size(); ++k) {
            const lPOLYGROUP_CHAIN alone(offset_group(g, widths[k], false));
            EXPECT_NEAR(together[k].area(), alone.area(), 1e-9) << widths[k];
            EXPECT_EQ(together[k].count(), alone.count()) << widths[k];
        }
        EXPECT_TRUE(together.back().is_empty());
    }
}

// The group with its arcs of height at most 40 made chords, as the offset hands it on.
lPOLYGROUP flattened(const lPOLYGROUP& g) {
    lPOLYGROUP out(g);
    for (lPOLY* p = out.polygons; p; p = p->next) {
        EDGE_CHAIN chain(*p, false);
        for (lPOLY_EDGE& e : chain.edges) {
            e.from_clockwise_form();
            if (e.is_arc() && e.height() <= 40)
                e.to_chord();
        }
        const bool cw = p->is_clockwise();
        p->assign_edge_chain(chain);
        p->orient(cw);
    }
    return out;
}

int oracle_runs() {
    const char* env = std::getenv("QUILLON_OFFSET_ORACLE_RUNS");
    return env ? std::atoi(env) : 100;
}

// QUILLON_OFFSET_ORACLE_SEED picks another sequence of groups (long runs go in chunks).
unsigned oracle_seed() {
    const char* env = std::getenv("QUILLON_OFFSET_ORACLE_SEED");
    return env ? unsigned(std::strtoul(env, nullptr, 10)) : 2718u;
}

// The vertex of the first boundary farthest from the second, as text, for a failure message.
std::string farthest_vertex(GEOSContextHandle_t ctx, const GEOSGeometry* from,
                            const GEOSGeometry* to) {
    GEOSGeometry* pts = GEOSGeom_extractUniquePoints_r(ctx, from);
    double worst = -1, wx = 0, wy = 0;
    for (int k = 0; k < GEOSGetNumGeometries_r(ctx, pts); ++k) {
        const GEOSGeometry* pt = GEOSGetGeometryN_r(ctx, pts, k);
        double d = 0, x = 0, y = 0;
        GEOSDistance_r(ctx, pt, to, &d);
        GEOSGeomGetX_r(ctx, pt, &x);
        GEOSGeomGetY_r(ctx, pt, &y);
        if (d > worst) {
            worst = d;
            wx = x;
            wy = y;
        }
    }
    GEOSGeom_destroy_r(ctx, pts);
    return "(" + std::to_string(wx) + ", " + std::to_string(wy) + ") off by " +
           std::to_string(worst);
}

// Regions and holes narrower than a unit removed (opened, then closed, by half a unit). GEOS
// keeps slivers of a fraction of a square unit, such as a shrinking hole's last sliver or a
// neck a tenth of a unit wide, that no ring of integer vertices holds; both sides of the
// comparison lose them alike.
GEOSGeometry* without_sub_unit_parts(GEOSContextHandle_t ctx, const GEOSGeometry* g) {
    GEOSGeometry* opened = GEOSBuffer_r(ctx, g, -0.5, 8);
    GEOSGeometry* grown = GEOSBuffer_r(ctx, opened, 1.0, 8);
    GEOSGeometry* out = GEOSBuffer_r(ctx, grown, -0.5, 8);
    GEOSGeom_destroy_r(ctx, opened);
    GEOSGeom_destroy_r(ctx, grown);
    return out;
}

// The largest distance from a point of `from` (sampled every half unit) to `to`.
double directed_distance(GEOSContextHandle_t ctx, const GEOSGeometry* from,
                         const GEOSGeometry* to) {
    GEOSGeometry* dense = GEOSDensify_r(ctx, from, 0.5);
    GEOSGeometry* pts = GEOSGeom_extractUniquePoints_r(ctx, dense);
    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(ctx, to);
    double worst = 0;
    for (int k = 0; k < GEOSGetNumGeometries_r(ctx, pts); ++k) {
        double d = 0;
        GEOSPreparedDistance_r(ctx, prepared, GEOSGetGeometryN_r(ctx, pts, k), &d);
        worst = std::max(worst, d);
    }
    GEOSPreparedGeom_destroy_r(ctx, prepared);
    GEOSGeom_destroy_r(ctx, pts);
    GEOSGeom_destroy_r(ctx, dense);
    return worst;
}

// The largest distance from a vertex of `from` to `to`: with the same from the other side, the
// discrete Hausdorff distance of the two, each vertex measured against `to`'s segment index
// (GEOS's own discrete Hausdorff compares every vertex with every segment, which made the
// comparison the slowest part of a long run).
double vertex_distance(GEOSContextHandle_t ctx, const GEOSGeometry* from, const GEOSGeometry* to) {
    GEOSGeometry* pts = GEOSGeom_extractUniquePoints_r(ctx, from);
    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(ctx, to);
    double worst = 0;
    for (int k = 0; pts && prepared && k < GEOSGetNumGeometries_r(ctx, pts); ++k) {
        double d = 0;
        GEOSPreparedDistance_r(ctx, prepared, GEOSGetGeometryN_r(ctx, pts, k), &d);
        worst = std::max(worst, d);
    }
    if (prepared)
        GEOSPreparedGeom_destroy_r(ctx, prepared);
    if (pts)
        GEOSGeom_destroy_r(ctx, pts);
    return worst;
}

// The allowance of the boundaries' Hausdorff distance, over `base`: what the receiver's 10-unit
// rule may cut off a joint arc of radius |h| (an arc whose ends lie within 10 units on both axes
// comes back as its chord), plus the oracles' own chords.
double hausdorff_allowance(double h, double base) {
    const double r = std::fabs(h);
    const double half_chord2 = 2 * 5.0 * 5.0; // (10 sqrt 2 / 2)^2
    const double short_arc_sagitta = r * r > half_chord2 ? r - std::sqrt(r * r - half_chord2) : r;
    return base + short_arc_sagitta + 0.1;
}

// Against Clipper, whose offset keeps every input vertex, the boundaries agree within a unit
// (integer vertices: half a unit each way). GEOS buffer first drops input vertices that lie
// within a hundredth of the distance of a straight run on the inner side of the offset, which
// moves its boundary by a few units where a short edge meets a long one at a shallow angle (a
// 3-unit kink seen from 1038 units away, seed 2718 run 209; a run of four vertices within 23
// units of a line, seen from 1272 units, moved GEOS's boundary 2.39 units off the exact offset,
// from which ours lies 0.09, seed 90153 run 119); against it the allowance is 2.5 units.
constexpr double k_clipper_base = 1.0;
constexpr double k_geos_base = 2.5;

// Clipper's round offset (arc tolerance 0.05 unit) of the group, in a frame scaled by 16, as
// outlines with their holes.
ClipperLib::PolyTree clipper_offset(const lPOLYGROUP& input, double h) {
    // Clipper reads the role of a ring from its sense: the outline (the first path) positive,
    // the holes negative.
    ClipperLib::Paths rings = clipper_paths(&input);
    for (size_t k = 0; k < rings.size(); ++k)
        if (ClipperLib::Orientation(rings[k]) != (k == 0))
            ClipperLib::ReversePath(rings[k]);
    ClipperLib::ClipperOffset offset(2.0, 0.05 * 16);
    offset.AddPaths(rings, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths paths;
    offset.Execute(paths, h * 16);
    // Sorted into outlines and holes by a union of the result.
    ClipperLib::Clipper sort;
    sort.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    sort.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return tree;
}

GEOSGeometry* geos_ring_of(GEOSContextHandle_t ctx, const ClipperLib::Path& path) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, unsigned(path.size() + 1), 2);
    for (size_t k = 0; k <= path.size(); ++k) {
        const ClipperLib::IntPoint& q = path[k % path.size()];
        GEOSCoordSeq_setXY_r(ctx, seq, unsigned(k), double(q.X) / 16, double(q.Y) / 16);
    }
    return GEOSGeom_createLinearRing_r(ctx, seq);
}

// The outer rings of the tree with their holes as one GEOS multipolygon, with its area.
GEOSGeometry* geos_of_tree(GEOSContextHandle_t ctx, const ClipperLib::PolyTree& tree,
                           double& area) {
    std::vector<GEOSGeometry*> polys;
    area = 0;
    std::vector<const ClipperLib::PolyNode*> todo(tree.Childs.begin(), tree.Childs.end());
    while (!todo.empty()) {
        const ClipperLib::PolyNode* outer = todo.back();
        todo.pop_back();
        std::vector<GEOSGeometry*> holes;
        area += ClipperLib::Area(outer->Contour) / 256;
        for (const ClipperLib::PolyNode* hole : outer->Childs) {
            holes.push_back(geos_ring_of(ctx, hole->Contour));
            area += ClipperLib::Area(hole->Contour) / 256;
            todo.insert(todo.end(), hole->Childs.begin(), hole->Childs.end());
        }
        polys.push_back(GEOSGeom_createPolygon_r(ctx, geos_ring_of(ctx, outer->Contour),
                                                 holes.data(), unsigned(holes.size())));
    }
    return GEOSGeom_createCollection_r(ctx, GEOS_MULTIPOLYGON, polys.data(),
                                       unsigned(polys.size()));
}

// The Hausdorff distance of the two regions' boundaries; where that is over `allowance`,
// measured again the slow way: each side's boundary without its parts narrower than a unit
// against the other's whole one, so that a part at the edge of that width may go on either
// side. `where` names the farthest points.
double boundary_distance(GEOSContextHandle_t ctx, const GEOSGeometry* ours,
                         const GEOSGeometry* theirs, double allowance, std::string& where) {
    GEOSGeometry* b1 = GEOSBoundary_r(ctx, ours);
    GEOSGeometry* b2 = GEOSBoundary_r(ctx, theirs);
    double hd = std::max(vertex_distance(ctx, b1, b2), vertex_distance(ctx, b2, b1));
    if (hd > allowance) {
        GEOSGeometry* ours_kept = without_sub_unit_parts(ctx, ours);
        GEOSGeometry* theirs_kept = without_sub_unit_parts(ctx, theirs);
        GEOSGeometry* k1 = GEOSBoundary_r(ctx, ours_kept);
        GEOSGeometry* k2 = GEOSBoundary_r(ctx, theirs_kept);
        hd = std::max(directed_distance(ctx, k1, b2), directed_distance(ctx, k2, b1));
        for (GEOSGeometry* g : {b1, b2, ours_kept, theirs_kept})
            GEOSGeom_destroy_r(ctx, g);
        b1 = k1;
        b2 = k2;
    }
    if (hd > allowance)
        where = "ours " + farthest_vertex(ctx, b1, b2) + ", theirs " + farthest_vertex(ctx, b2, b1);
    GEOSGeom_destroy_r(ctx, b1);
    GEOSGeom_destroy_r(ctx, b2);
    return hd;
}

// The input, our offset, GEOS's and Clipper's as WKT lines (with the distance first) into
// `path`, for looking at a failing case outside the test.
void dump_wkt(GEOSContextHandle_t ctx, const char* path,
              std::initializer_list<const GEOSGeometry*> geoms, double h) {
    FILE* f = std::fopen(path, "w");
    if (!f)
        return;
    std::fprintf(f, "%g\n", h);
    GEOSWKTWriter* writer = GEOSWKTWriter_create_r(ctx);
    GEOSWKTWriter_setTrim_r(ctx, writer, 1);
    for (const GEOSGeometry* g : geoms) {
        char* text = GEOSWKTWriter_write_r(ctx, writer, g);
        std::fprintf(f, "%s\n", text);
        GEOSFree_r(ctx, text);
    }
    GEOSWKTWriter_destroy_r(ctx, writer);
    std::fclose(f);
}

// A group offset with round corners agrees with Clipper's ClipperOffset and GEOS buffer: areas
// within 1e-6 plus the rounding allowance of integer vertices (0.75 unit along the boundary),
// and the boundaries within the allowances above. The oracles offset the group as the offset's
// first step leaves it (arcs of height at most 40 made chords), unless the width leaves the
// group as it is.
void expect_offset_agrees_with_oracles(GeosContext& geos, const lPOLYGROUP& group, int w,
                                       const std::string& label) {
    const lPOLYGROUP_CHAIN out = offset_chain_of(group, w, false);
    const double h = double(w / 2);
    const lPOLYGROUP input = h == 0 ? group : flattened(group);
    GEOSGeometry* in = geos_polygon(geos.ctx, input);
    GEOSGeometry* buf = GEOSBuffer_r(geos.ctx, in, h, 256);
    double geos_area = 0, clipper_area = 0;
    GEOSArea_r(geos.ctx, buf, &geos_area);
    GEOSGeometry* clipped = geos_of_tree(geos.ctx, clipper_offset(input, h), clipper_area);
    const double ours = out.area();
    const double allowance =
        1e-6 * std::fabs(geos_area) + 0.75 * (input.perimeter() + 2 * PI * std::fabs(h) * 2);
    EXPECT_NEAR(ours, geos_area, allowance) << label << " w " << w << " (GEOS)";
    EXPECT_NEAR(ours, clipper_area, allowance) << label << " w " << w << " (Clipper)";
    if (!out.is_empty() && geos_area > 0) {
        std::vector<GEOSGeometry*> parts;
        for (const lPOLYGROUP* g = out.head; g; g = g->next)
            parts.push_back(geos_polygon(geos.ctx, *g));
        GEOSGeometry* ours_geom = GEOSGeom_createCollection_r(geos.ctx, GEOS_MULTIPOLYGON,
                                                              parts.data(), unsigned(parts.size()));
        if (const char* dump = std::getenv("QUILLON_OFFSET_ORACLE_DUMP"))
            dump_wkt(geos.ctx, dump, {in, ours_geom, buf, clipped}, h);
        for (const auto& [oracle, geom, base] : {std::tuple{"Clipper", clipped, k_clipper_base},
                                                 std::tuple{"GEOS", buf, k_geos_base}}) {
            std::string where;
            const double a = hausdorff_allowance(h, base);
            EXPECT_LE(boundary_distance(geos.ctx, ours_geom, geom, a, where), a)
                << label << " w " << w << " (" << oracle << "): " << where;
        }
        GEOSGeom_destroy_r(geos.ctx, ours_geom);
    } else {
        EXPECT_LT(geos_area, allowance) << label << " w " << w;
        EXPECT_LT(clipper_area, allowance) << label << " w " << w;
    }
    GEOSGeom_destroy_r(geos.ctx, clipped);
    GEOSGeom_destroy_r(geos.ctx, buf);
    GEOSGeom_destroy_r(geos.ctx, in);
}

// The random sequence: a group with up to 4 holes and a width of either sign per run.
struct ORACLE_SEQUENCE {
    std::mt19937 rng;
    std::uniform_int_distribution<int> width{-4000, 4000}, holes{0, 4};
    explicit ORACLE_SEQUENCE(unsigned seed) : rng(seed) {}
    std::unique_ptr<lPOLYGROUP> next(int& w) {
        auto group = random_group_with_holes(rng, {0, 0}, holes(rng));
        w = width(rng);
        return group;
    }
};

// QUILLON_OFFSET_ORACLE_RUNS sets the number of groups, QUILLON_OFFSET_ORACLE_SEED the
// sequence, QUILLON_OFFSET_ORACLE_FIRST the first run compared (the ones before it are drawn
// and skipped, to look at one failing case), and QUILLON_OFFSET_ORACLE_ALL keeps going after a
// failure (for long runs:
// scripts/oracle_long_runs.sh). QUILLON_OFFSET_ORACLE_DUMP names a file that gets the last
// compared case as WKT (the distance, the input, ours, GEOS's, Clipper's).
TEST(PolygonOffsetOracle, RandomGroupsAgreeWithClipperAndGeos) {
    EngineGuard engine;
    GeosContext geos;
    ORACLE_SEQUENCE sequence(oracle_seed());
    const int runs = oracle_runs();
    const char* first = std::getenv("QUILLON_OFFSET_ORACLE_FIRST");
    for (int run = 0; run < runs; ++run) {
        int w = 0;
        const auto group = sequence.next(w);
        if (first && run < std::atoi(first))
            continue;
        expect_offset_agrees_with_oracles(geos, *group, w, "run " + std::to_string(run));
        if (HasFailure() && !std::getenv("QUILLON_OFFSET_ORACLE_ALL"))
            break;
    }
}

// Cases of the long runs that once failed: holes shrunk to slivers of a fraction of a square
// unit that GEOS keeps (far from every boundary of ours), a sliver part a unit wide in GEOS's
// result and narrower in ours, widths that leave the group as it is, arcs of every height
// included, two joint arcs meeting at a vertex whose rounding kept only one of them on its
// radius (the other came out a unit too large), and a 3-unit kink that GEOS's input
// simplification drops (held to 1 unit against Clipper, 2 against GEOS), and two grown holes
// whose joint arcs cross where no integer point lies on both circles (a unit-long straight
// edge joins them, neither arc taking a unit more radius), and the joint arc round a needle tip of
// under two degrees, nearly half a turn, whose centre moved two units off the tip when its ends
// were rounded off its circle; and groups shrunk by 2700 to 4000 units, whose grown holes meet
// the shrunk outline and one another at shallow angles: the thin wedges between them lost their
// tips (4 to 9 units short), and a grown hole's vertex stayed on the boundary 1.78 units inside
// another grown disc, where the subtraction took meetings of bent arc pieces from their circles
// that the pieces as read do not have; and a 4-degree wedge between a shrunk outline and a grown
// hole whose tip vanished 19 units short: the outline's vertex where two moved edges meet at a
// shallow turn, rounded to the nearest integer point, turned the edge half a unit towards the
// hole and the wedge became narrower than a unit (the vertex now slides along the edges); and
// two wedges between a grown hole and a shrunk outline's notch that the hole subtraction at
// whole units cut short (22 and 2.4 units from Clipper's tips; cut down below), and an arc of
// a grown hole meeting a straight edge that came back from the subtraction with a unit more
// radius than its operand; and grown holes' arcs of large sweep that came back from the
// subtraction completed about a centre moved by up to 7 units with a unit more radius (1.1 to
// 1.4 units from Clipper along the arc), two of them meeting at a wedge tip where no integer
// point lies on both circles; and grown holes' arcs whose vertices, off their circles by a
// fraction of a unit, gave them a third of a unit more radius in the subtraction's frame, so
// that their shallow crossings with the shrunk outline's arcs moved along by one or two units
// (1.2 to 1.35 units from Clipper); a sliver 0.98 units wide between three arcs, kept as a
// triangle at whole units; and a case where GEOS's input simplification moves its
// boundary 2.39 units off the exact offset; and results of the subtraction's frame that lost
// sharp turns within 0.7 unit of a neighbouring edge to the clean-up at whole units: a
// shrinking hole's remnant a unit wide (22 units from both oracles), a whole part (3,559
// units) and a tip (1.49 units from Clipper); and vertices the subtraction kept that came back
// from its frame half a unit off their arc's rounded radius and were then set on the circle a
// unit further along (1.5 units from Clipper); and a 7-degree corner of a shrunk outline's two
// moved edges, rounded half a unit off them, that turned the edge running on into a grown hole's
// arc at a shallow angle eight units on, so that the wedge between them lost 1.3 units of its tip;
// and a wedge tip the subtraction put right that, rounded back off its arc's radius, was set on
// the circle a unit further along the wedge (1.6 units from Clipper's tip).
struct ORACLE_RUN {
    const char* name;
    unsigned seed;
    int run;
};

void PrintTo(const ORACLE_RUN& c, std::ostream* os) {
    *os << c.name;
}

class OffsetOracleRuns : public ::testing::TestWithParam<ORACLE_RUN> {};

TEST_P(OffsetOracleRuns, AgreeWithClipperAndGeos) {
    EngineGuard engine;
    GeosContext geos;
    ORACLE_SEQUENCE sequence(GetParam().seed);
    int w = 0;
    std::unique_ptr<lPOLYGROUP> group;
    for (int run = 0; run <= GetParam().run; ++run)
        group = sequence.next(w);
    expect_offset_agrees_with_oracles(geos, *group, w, GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, OffsetOracleRuns,
    ::testing::Values(ORACLE_RUN{"HoleLeavesASliverOfAFifthOfAUnit", 15, 73},
                      ORACLE_RUN{"HoleLeavesASliverOfATenthOfAUnit", 24, 20},
                      ORACLE_RUN{"HoleShrinksToAPoint", 33, 8},
                      ORACLE_RUN{"HolesMeetAtANeckBelowAUnit", 39, 12},
                      ORACLE_RUN{"WidthOneKeepsArcsOfEveryHeight", 3, 67},
                      ORACLE_RUN{"SliverPartsOfDifferentWidthsOnBothSides", 102, 58},
                      ORACLE_RUN{"ResultOutlineKeepsItsTrueOrientation", 225, 53},
                      ORACLE_RUN{"JointArcsMeetingAtAVertexKeepTheirRadius", 2718, 31},
                      ORACLE_RUN{"GeosDropsAShallowKinkOfTheInput", 2718, 209},
                      ORACLE_RUN{"GrownHolesMeetOffTheLattice", 9100, 407},
                      ORACLE_RUN{"NeedleTipKeepsItsJointArcCentre", 50001, 242},
                      ORACLE_RUN{"GrownHoleStartKeptInsideAnotherGrownDisc", 70052, 15},
                      ORACLE_RUN{"WedgeOfOutlineAndGrownHoleKeepsItsTip", 70012, 178},
                      ORACLE_RUN{"WedgeTipFiveUnitsShort", 70013, 170},
                      ORACLE_RUN{"WedgeTipEightUnitsShort", 70019, 121},
                      ORACLE_RUN{"WedgeTipNineUnitsShort", 70027, 151},
                      ORACLE_RUN{"WedgeTipFourUnitsShort", 70053, 202},
                      ORACLE_RUN{"WedgeTipFourUnitsShortBesideAJointArc", 70064, 36},
                      ORACLE_RUN{"GrownHoleEdgeKeepsItsPlace", 50001, 115},
                      ORACLE_RUN{"WedgeTipKeptPastARoundedShallowVertex", 70003, 150},
                      ORACLE_RUN{"WedgeAlongAGrownHolePassingNearAVertex", 90048, 32},
                      ORACLE_RUN{"WedgeTipOfAGrownHoleAndAJointArc", 90072, 91},
                      ORACLE_RUN{"SubtractedArcKeepsItsOperandsRadius", 90118, 92},
                      ORACLE_RUN{"SubtractedArcBackAboutACentreSevenUnitsOff", 90122, 209},
                      ORACLE_RUN{"SubtractedArcBackAboutItsOperandsCentre", 90122, 238},
                      ORACLE_RUN{"SubtractedArcsMeetOffTheLatticeAtAWedgeTip", 90126, 109},
                      ORACLE_RUN{"SubtractedArcKeepsItsCentreAtAShrunkNotch", 90125, 217},
                      ORACLE_RUN{"SubtractedArcKeepsItsCentreFarShrunk", 90127, 30},
                      ORACLE_RUN{"SubtractedArcKeepsItsCentreFarShrunkAgain", 90127, 152},
                      ORACLE_RUN{"SubtractedArcKeepsItsCentreNearTheTip", 90129, 78},
                      ORACLE_RUN{"SliverJustUnderAUnitBetweenThreeArcs", 90143, 23},
                      ORACLE_RUN{"FramedHoleArcOnItsCircle", 90142, 32},
                      ORACLE_RUN{"FramedHoleArcOnItsCircleAgain", 90148, 18},
                      ORACLE_RUN{"FramedHoleArcOnItsCircleNearAWedge", 90154, 210},
                      ORACLE_RUN{"FramedHoleArcOnItsCircleShrunkLess", 90183, 54},
                      ORACLE_RUN{"GeosDropsAVertexOfANearlyStraightRun", 90153, 119},
                      ORACLE_RUN{"ShrunkHoleRemnantAUnitWideKept", 90182, 128},
                      ORACLE_RUN{"WholePartKeptThroughTheSubtraction", 90180, 140},
                      ORACLE_RUN{"SubtractionKeepsItsSharpTurns", 90176, 78},
                      ORACLE_RUN{"SubtractionKeepsItsSharpTurnsAgain", 90206, 6},
                      ORACLE_RUN{"KeptVertexBackOnItsArcsRadius", 90209, 203},
                      ORACLE_RUN{"KeptVertexBackOnItsArcsRadiusAgain", 90211, 8},
                      ORACLE_RUN{"KeptVertexBackOnItsArcsRadiusFarShrunk", 90213, 175},
                      ORACLE_RUN{"ShallowCornerOfMovedEdgesKeepsAWedgeTip", 90348, 122},
                      ORACLE_RUN{"WedgeTipSetOnItsArcFromTheFramesPlace", 90404, 108}),
    [](const auto& info) { return std::string(info.param.name); });

// The long runs' wedge failures cut down to one reflex notch of the outline and one hole:
// shrunk by the width, the hole's grown boundary runs along the notch's joint arc and moved
// edge at a shallow angle. The hole subtraction at whole units moved the grown hole's arc onto
// the outline's vertex where it passed 1.7 units from it, and the wedge between them lost 45
// units of its tip (22 units from Clipper's boundary); in the other, the meeting of the grown
// hole and the joint arc came out 2.4 units short of both oracles' tips. And a hole that the
// grow shrinks into two parts, the small one a thin triangle 90 units long whose tip rounding
// crossed its sides: united with the large part as a cluster of holes, it was taken for a hole of
// the large part by the turn at its rightmost vertex and left out (100 units from both oracles'
// boundaries).
struct REDUCED_CASE {
    const char* name;
    std::vector<lPOINT> outline, hole;
    int w;
};

void PrintTo(const REDUCED_CASE& c, std::ostream* os) {
    *os << c.name;
}

class ReducedOffsetCases : public ::testing::TestWithParam<REDUCED_CASE> {};

TEST_P(ReducedOffsetCases, AgreeWithClipperAndGeos) {
    EngineGuard engine;
    GeosContext geos;
    const REDUCED_CASE& c = GetParam();
    lPOLYGROUP group(lPOLY(c.outline.data(), int(c.outline.size())));
    lPOLY* hole = new lPOLY(c.hole.data(), int(c.hole.size()));
    group.add_hole(hole);
    group.orient(true);
    expect_offset_agrees_with_oracles(geos, group, c.w, c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReducedOffsetCases,
    ::testing::Values(REDUCED_CASE{"GrownHoleAlongANotchKeepsTheWedgeTip",
                                   {{-7000, 8550},
                                    {-3720, 4085},
                                    {-3861, 3952},
                                    {-7904, 7722},
                                    {-12000, -4000},
                                    {5000, -4000},
                                    {5000, 11000},
                                    {-7000, 11000}},
                                   {{-1589, 1352}, {-1556, 1283}, {-1439, 1348}, {-1433, 1344},
                                    {-1432, 1274}, {-1400, 1270}, {-1350, 1280}, {-1361, 1348},
                                    {-1274, 1368}, {-1205, 1400}, {-1274, 1432}, {-1344, 1433},
                                    {-1296, 1478}, {-1322, 1504}, {-1325, 1580}, {-1352, 1589},
                                    {-1400, 1465}, {-1450, 1520}, {-1456, 1433}, {-1526, 1432}},
                                   -3424},
                      REDUCED_CASE{"GrownHoleMeetsAJointArcAtTheWedgeTip",
                                   {{-9000, 5000},
                                    {-7904, -7722},
                                    {-3861, -3952},
                                    {-6936, -8602},
                                    {-3124, -4557},
                                    {-5760, -9430},
                                    {5000, -10000},
                                    {5000, 5000}},
                                   {{-1463, -1416},
                                    {-1439, -1452},
                                    {-1466, -1512},
                                    {-1400, -1530},
                                    {-1361, -1452},
                                    {-1348, -1439},
                                    {-1340, -1425},
                                    {-1211, -1448},
                                    {-1337, -1384},
                                    {-1280, -1350},
                                    {-1232, -1301},
                                    {-1325, -1220},
                                    {-1352, -1211},
                                    {-1400, -1205},
                                    {-1425, -1340},
                                    {-1512, -1334},
                                    {-1460, -1375},
                                    {-1589, -1352}},
                                   -3597},
                      REDUCED_CASE{"ShrunkHoleKeepsItsSmallPart",
                                   {{-3000, -3000}, {0, -3000}, {0, 0}, {-3000, 0}},
                                   {{-1463, -1416},
                                    {-1460, -1425},
                                    {-1512, -1466},
                                    {-1517, -1556},
                                    {-1450, -1520},
                                    {-1400, -1530},
                                    {-1361, -1452},
                                    {-1337, -1416},
                                    {-1205, -1400},
                                    {-1232, -1301},
                                    {-1350, -1280},
                                    {-1352, -1211},
                                    {-1475, -1220},
                                    {-1433, -1344},
                                    {-1568, -1301},
                                    {-1595, -1400}},
                                   79}),
    [](const auto& info) { return std::string(info.param.name); });

// A pad of a real layer (gerbv's ekf2 l0): a diamond whose corners are arcs of 5 mil with a
// diamond hole, shrunk by 5 mil, so that every corner arc shrinks to a point exactly. The
// raw offset ring's clean-up stopped ("The ring walk cannot continue") and the whole layer's
// shrink failed with it.
TEST(PolygonOffsetOracle, CornerArcsOfTheShrinkRadiusShrinkToCorners) {
    EngineGuard engine;
    GeosContext geos;
    lPOLYGROUP group(poly_from_words(
        {2147483647, 87500000, 34060000, 50000,    3,        87464645,   34095355, 2147483647,
         87500000,   34060000, 50000,    3,        87450000, 34060000,   87463142, 34026214,
         2147483647, 87610000, 33940000, 50000,    3,        87573142,   33906214, 2147483647,
         87610000,   33940000, 50000,    3,        87610000, 33890000,   87646858, 33906214,
         2147483647, 87720000, 34060000, 50000,    3,        87756858,   34026214, 2147483647,
         87720000,   34060000, 50000,    3,        87770000, 34060000,   87755355, 34095355,
         2147483647, 87610000, 34170000, 50000,    3,        87645355,   34205355, 2147483647,
         87610000,   34170000, 50000,    3,        87610000, 34220000,   87574645, 34205355}));
    group.add_hole(new lPOLY(poly_from_words(
        {87610000, 34013995, 87569207, 34058496, 87610000, 34099289, 87650793, 34058496})));
    group.orient(true);
    // The area against GEOS's buffer (Clipper's offset and the boundaries' distances take half a
    // minute at this size): within 1e-6 and the rounding of integer vertices along the
    // boundary. The grown hole's sides run parallel to the outline's, 10.00003 mil apart, so
    // the shrunk corners are left joined by strips of a third of a unit or apart.
    const int w = -100000;
    lPOLYGROUP_CHAIN out;
    ASSERT_NO_THROW(out = offset_chain_of(group, w, false));
    GEOSGeometry* in = geos_polygon(geos.ctx, group);
    GEOSGeometry* buf = GEOSBuffer_r(geos.ctx, in, w / 2, 64);
    double geos_area = 0;
    GEOSArea_r(geos.ctx, buf, &geos_area);
    EXPECT_GE(out.count(), 2);
    EXPECT_NEAR(out.area(), geos_area, 1e-6 * geos_area + 0.75 * (group.perimeter() + PI * -w));
    GEOSGeom_destroy_r(geos.ctx, buf);
    GEOSGeom_destroy_r(geos.ctx, in);
}

// A trace of a real layer (gerbv's ekf2 l0) that runs out and back round a slot 14 mil wide and
// 260 mil long, whose mouth between a pad and the trace's far side is exactly 10 mil wide.
// Grown by 5 mil, the mouth closes at a point and the slot's remainder is a hole touching the
// outline there: grouped by containment alone that hole lay in no outline and came back as an
// outline of its own, copper where the slot was (a 4 x 260 mil strip that both oracles leave
// empty).
TEST(PolygonOffsetOracle, SlotWhoseMouthTheGrowClosesStaysEmpty) {
    EngineGuard engine;
    GeosContext geos;
    lPOLYGROUP group(poly_from_words({
        2147483647, 36600000, 26090000, 80000, 3, 36669282, 26130000, 2147483647, 36600000,
        26090000, 80000, 3, 36600000, 26170000, 2147483647, 36600000, 26090000, 80000, 3,
        36520000, 26090000, 2147483647, 36600000, 26090000, 80000, 3, 36600000, 26010000,
        36677460, 26070000, 2147483647, 39200000, 26100000, 30000, 3, 39200000, 26070000,
        39215900, 26074560, 2147483647, 39280000, 26150000, 30000, 3, 39295900, 26124560,
        39309817, 26146687, 2147483647, 39290000, 26240000, 30000, 3, 39319817, 26236687,
        2147483647, 39290000, 26240000, 30000, 3, 39320000, 26240000, 39308000, 26264000,
        2147483647, 39210000, 26300000, 30000, 3, 39228000, 26324000, 39210000, 26330000,
        36600000, 26330000, 36541709, 26373718, 36548214, 26432256, 36608604, 26470000,
        2147483647, 39600000, 26500000, 30000, 3, 39600000, 26470000, 39615900, 26474560,
        2147483647, 39680000, 26550000, 30000, 3, 39695900, 26524560, 39709817, 26546687,
        2147483647, 39690000, 26640000, 30000, 3, 39719817, 26636687, 2147483647, 39690000,
        26640000, 30000, 3, 39720000, 26640000, 39708000, 26664000, 2147483647, 39610000,
        26700000, 30000, 3, 39628000, 26724000, 39610000, 26730000, 36900000, 26730000, 36841709,
        26773718, 36848214, 26832256, 36908604, 26870000, 2147483647, 40000000, 26900000, 30000,
        3, 40000000, 26870000, 40015900, 26874560, 2147483647, 40080000, 26950000, 30000, 3,
        40095900, 26924560, 40109817, 26946687, 2147483647, 40090000, 27040000, 30000, 3,
        40119817, 27036687, 2147483647, 40090000, 27040000, 30000, 3, 40120000, 27040000,
        40108000, 27064000, 2147483647, 40010000, 27100000, 30000, 3, 40028000, 27124000,
        40010000, 27130000, 38000000, 27130000, 37941709, 27173718, 37948214, 27232256, 38008604,
        27270000, 2147483647, 40300000, 27300000, 30000, 3, 40300000, 27270000, 40315900,
        27274560, 2147483647, 40380000, 27350000, 30000, 3, 40395900, 27324560, 40409817,
        27346687, 2147483647, 40390000, 27440000, 30000, 3, 40419817, 27436687, 2147483647,
        40390000, 27440000, 30000, 3, 40420000, 27440000, 40408000, 27464000, 2147483647,
        40310000, 27500000, 30000, 3, 40328000, 27524000, 40310000, 27530000, 37300000, 27530000,
        37241709, 27573718, 37248214, 27632256, 37308604, 27670000, 2147483647, 39600000,
        27700000, 30000, 3, 39600000, 27670000, 39615900, 27674560, 2147483647, 39680000,
        27750000, 30000, 3, 39695900, 27724560, 39709817, 27746687, 2147483647, 39690000,
        27840000, 30000, 3, 39719817, 27836687, 2147483647, 39690000, 27840000, 30000, 3,
        39720000, 27840000, 39708000, 27864000, 2147483647, 39610000, 27900000, 30000, 3,
        39628000, 27924000, 39610000, 27930000, 37300000, 27930000, 37241709, 27973718, 37248214,
        28032256, 37308604, 28070000, 2147483647, 39000000, 28100000, 30000, 3, 39000000,
        28070000, 39015900, 28074560, 2147483647, 39080000, 28150000, 30000, 3, 39095900,
        28124560, 39109817, 28146687, 2147483647, 39090000, 28240000, 30000, 3, 39119817,
        28236687, 2147483647, 39090000, 28240000, 30000, 3, 39120000, 28240000, 39108000,
        28264000, 2147483647, 39010000, 28300000, 30000, 3, 39028000, 28324000, 39010000,
        28330000, 37300000, 28330000, 37241709, 28373718, 37248214, 28432256, 37308604, 28470000,
        2147483647, 38800000, 28500000, 30000, 3, 38800000, 28470000, 38815900, 28474560,
        2147483647, 38880000, 28550000, 30000, 3, 38895900, 28524560, 38909817, 28546687,
        2147483647, 38890000, 28640000, 30000, 3, 38919817, 28636687, 2147483647, 38890000,
        28640000, 30000, 3, 38920000, 28640000, 38908000, 28664000, 2147483647, 38810000,
        28700000, 30000, 3, 38828000, 28724000, 38810000, 28730000, 37412426, 28730000, 37230000,
        28912426, 37230000, 29823635, 37264244, 29900683, 37332823, 29952117, 37408873, 29969017,
        37494136, 29943438, 37552363, 29885211, 37570000, 29797027, 2147483647, 37600000,
        29200000, 30000, 3, 37570000, 29200000, 37578787, 29178787, 2147483647, 37900000,
        28900000, 30000, 3, 37878787, 28878787, 37900000, 28870000, 38887574, 28870000,
        2147483647, 39900000, 27900000, 30000, 3, 39878787, 27878787, 39900000, 27870000,
        2147483647, 40770000, 27900000, 30000, 3, 40770000, 27870000, 40791213, 27878787,
        2147483647, 40910000, 28040000, 30000, 3, 40931213, 28018787, 40940000, 28040000,
        40940000, 28347574, 2147483647, 41140000, 28590000, 30000, 3, 41161213, 28568787,
        41170000, 28590000, 41170000, 28887574, 2147483647, 41760000, 29520000, 30000, 3,
        41781213, 29498787, 41790000, 29520000, 41790000, 29717574, 2147483647, 42510000,
        30480000, 30000, 3, 42531213, 30458787, 42540000, 30480000, 2147483647, 42510000,
        30630000, 30000, 3, 42540000, 30630000, 42531213, 30651213, 2147483647, 42370000,
        30770000, 30000, 3, 42391213, 30791213, 42370000, 30800000, 2147483647, 42220000,
        30770000, 30000, 3, 42220000, 30800000, 42198787, 30791213, 42007574, 30600000,
        2147483647, 41810000, 30570000, 30000, 3, 41810000, 30600000, 41788787, 30591213,
        41667574, 30470000, 2147483647, 41310000, 30440000, 90000, 3, 41394853, 30470000,
        41310000, 30530000, 2147483647, 41030000, 30440000, 90000, 3, 41030000, 30530000,
        2147483647, 41030000, 30440000, 90000, 3, 40940000, 30440000, 41030000, 30350000,
        2147483647, 41310000, 30440000, 90000, 3, 41310000, 30350000, 41394853, 30410000,
        2147483647, 41680000, 30440000, 30000, 3, 41680000, 30410000, 41701213, 30418787,
        41822426, 30540000, 2147483647, 42020000, 30570000, 30000, 3, 42020000, 30540000,
        42041213, 30548787, 42232426, 30740000, 42357574, 30740000, 42480000, 30617574, 42480000,
        30492426, 2147483647, 41760000, 29730000, 30000, 3, 41738787, 29751213, 41730000,
        29730000, 41730000, 29532426, 2147483647, 41140000, 28900000, 30000, 3, 41118787,
        28921213, 41110000, 28900000, 41110000, 28602426, 2147483647, 40910000, 28360000, 30000,
        3, 40888787, 28381213, 40880000, 28360000, 40880000, 28052426, 40757574, 27930000,
        39912426, 27930000, 2147483647, 38900000, 28900000, 30000, 3, 38921213, 28921213,
        38900000, 28930000, 37912426, 28930000, 37630000, 29212426, 2147483647, 37600000,
        29800000, 30000, 3, 37630000, 29800000, 37629417, 29805884, 37629390, 29806017, 37629377,
        29806084, 2147483647, 37580000, 29900000, 30000, 3, 37609417, 29905884, 37601213,
        29921213, 2147483647, 37510000, 29970000, 30000, 3, 37531213, 29991213, 37518620,
        29998735, 2147483647, 37410000, 30000000, 30000, 3, 37418620, 30028735, 2147483647,
        37410000, 30000000, 30000, 3, 37410000, 30030000, 37403492, 30029286, 2147483647,
        37320000, 29980000, 30000, 3, 37313492, 30009286, 37302000, 30004000, 2147483647,
        37240000, 29920000, 30000, 3, 37222000, 29944000, 37212586, 29932184, 37212525, 29932046,
        37212504, 29931999, 37172647, 29842322, 2147483647, 37200000, 29830000, 30000, 3,
        37172586, 29842184, 37170000, 29830000, 2147483647, 37200000, 28900000, 30000, 3,
        37170000, 28900000, 37178787, 28878787, 2147483647, 37400000, 28700000, 30000, 3,
        37378787, 28678787, 37400000, 28670000, 38800000, 28670000, 38858291, 28626282, 38851786,
        28567744, 38791396, 28530000, 2147483647, 37300000, 28500000, 30000, 3, 37300000,
        28530000, 37284100, 28525440, 2147483647, 37220000, 28450000, 30000, 3, 37204100,
        28475440, 37190183, 28453313, 2147483647, 37210000, 28360000, 30000, 3, 37180183,
        28363313, 2147483647, 37210000, 28360000, 30000, 3, 37180000, 28360000, 37192000,
        28336000, 2147483647, 37290000, 28300000, 30000, 3, 37272000, 28276000, 37290000,
        28270000, 39000000, 28270000, 39058291, 28226282, 39051786, 28167744, 38991396, 28130000,
        2147483647, 37300000, 28100000, 30000, 3, 37300000, 28130000, 37284100, 28125440,
        2147483647, 37220000, 28050000, 30000, 3, 37204100, 28075440, 37190183, 28053313,
        2147483647, 37210000, 27960000, 30000, 3, 37180183, 27963313, 2147483647, 37210000,
        27960000, 30000, 3, 37180000, 27960000, 37192000, 27936000, 2147483647, 37290000,
        27900000, 30000, 3, 37272000, 27876000, 37290000, 27870000, 39600000, 27870000, 39658291,
        27826282, 39651786, 27767744, 39591396, 27730000, 2147483647, 37300000, 27700000, 30000,
        3, 37300000, 27730000, 37284100, 27725440, 2147483647, 37220000, 27650000, 30000, 3,
        37204100, 27675440, 37190183, 27653313, 2147483647, 37210000, 27560000, 30000, 3,
        37180183, 27563313, 2147483647, 37210000, 27560000, 30000, 3, 37180000, 27560000,
        37192000, 27536000, 2147483647, 37290000, 27500000, 30000, 3, 37272000, 27476000,
        37290000, 27470000, 40300000, 27470000, 40358291, 27426282, 40351786, 27367744, 40291396,
        27330000, 2147483647, 38000000, 27300000, 30000, 3, 38000000, 27330000, 37984100,
        27325440, 2147483647, 37920000, 27250000, 30000, 3, 37904100, 27275440, 37890183,
        27253313, 2147483647, 37910000, 27160000, 30000, 3, 37880183, 27163313, 2147483647,
        37910000, 27160000, 30000, 3, 37880000, 27160000, 37892000, 27136000, 2147483647,
        37990000, 27100000, 30000, 3, 37972000, 27076000, 37990000, 27070000, 40000000, 27070000,
        40058291, 27026282, 40051786, 26967744, 39991396, 26930000, 2147483647, 36900000,
        26900000, 30000, 3, 36900000, 26930000, 36884100, 26925440, 2147483647, 36820000,
        26850000, 30000, 3, 36804100, 26875440, 36790183, 26853313, 2147483647, 36810000,
        26760000, 30000, 3, 36780183, 26763313, 2147483647, 36810000, 26760000, 30000, 3,
        36780000, 26760000, 36792000, 26736000, 2147483647, 36890000, 26700000, 30000, 3,
        36872000, 26676000, 36890000, 26670000, 39600000, 26670000, 39658291, 26626282, 39651786,
        26567744, 39591396, 26530000, 2147483647, 36600000, 26500000, 30000, 3, 36600000,
        26530000, 36584100, 26525440, 2147483647, 36520000, 26450000, 30000, 3, 36504100,
        26475440, 36490183, 26453313, 2147483647, 36510000, 26360000, 30000, 3, 36480183,
        26363313, 2147483647, 36510000, 26360000, 30000, 3, 36480000, 26360000, 36492000,
        26336000, 2147483647, 36590000, 26300000, 30000, 3, 36572000, 26276000, 36590000,
        26270000, 39200000, 26270000, 39258291, 26226282, 39251786, 26167744, 39191396, 26130000}));
    group.orient(true);
    const int w = 100000;
    const lPOLYGROUP_CHAIN out = offset_chain_of(group, w, false);
    ASSERT_EQ(out.count(), 1);
    // The slot's middle is no copper.
    EXPECT_FALSE(out.head->contains_point(37900000, 26200000));
    // The area against Clipper's offset (its chords leave the mouth a hair open, so the slot is
    // outside there): within 1e-6 and the rounding of integer vertices along the boundary.
    double clipper_area = 0;
    GEOSGeometry* clipped = geos_of_tree(geos.ctx, clipper_offset(group, w / 2), clipper_area);
    EXPECT_NEAR(out.area(), clipper_area,
                1e-6 * clipper_area + 0.75 * (group.perimeter() + PI * w));
    GEOSGeom_destroy_r(geos.ctx, clipped);
}

// Round corners of real layers whose radius is below the shrink, next to a corner of the
// outline: the arc moves past its centre, and the corner's disc of the shrink's radius must go
// with it. Passed through its centre alone, the shrink left copper within the shrink's reach
// of the corner (Clipper and GEOS leave none there).
struct ShrinkPastCentreCase {
    const char* name;
    std::vector<int32_t> outline;
    std::vector<int32_t> hole;
    bool clipper; // the oracle: Clipper's offset, else GEOS's buffer
};

void PrintTo(const ShrinkPastCentreCase& c, std::ostream* os) {
    *os << c.name;
}

class ShrinkPastArcCentres : public ::testing::TestWithParam<ShrinkPastCentreCase> {};

TEST_P(ShrinkPastArcCentres, AgreesWithThePeers) {
    EngineGuard engine;
    GeosContext geos;
    const ShrinkPastCentreCase& c = GetParam();
    lPOLYGROUP group(poly_from_words(c.outline));
    if (!c.hole.empty())
        group.add_hole(new lPOLY(poly_from_words(c.hole)));
    group.orient(true);
    const int w = -100000; // 5 mil
    lPOLYGROUP_CHAIN out;
    ASSERT_NO_THROW(out = offset_chain_of(group, w, false));
    // The symmetric difference with Clipper's offset (chords 0.05 unit high) or GEOS's buffer (a
    // quarter circle in 256 chords, 0.24 unit high): the chords and the rounding of integer
    // vertices along the boundary, against pieces of several square mil before. GEOS's buffer
    // simplifies its input by a hundredth of the distance, which moved the zone's straight
    // edges by units; Clipper takes seconds over the strokes' many round ends.
    double oracle_area = 0;
    GEOSGeometry* in = geos_polygon(geos.ctx, group);
    GEOSGeometry* theirs = c.clipper
                               ? geos_of_tree(geos.ctx, clipper_offset(group, w / 2), oracle_area)
                               : GEOSBuffer_r(geos.ctx, in, w / 2, 256);
    if (!c.clipper)
        GEOSArea_r(geos.ctx, theirs, &oracle_area);
    GEOSGeometry* ours = geos_chain_union(geos.ctx, out);
    GEOSGeometry* diff = GEOSSymDifference_r(geos.ctx, ours, theirs);
    ASSERT_NE(diff, nullptr);
    double area = 0;
    GEOSArea_r(geos.ctx, diff, &area);
    EXPECT_GT(oracle_area, 0);
    EXPECT_LT(area, 1e-6 * oracle_area + 0.75 * (group.perimeter() + PI * -w));
    for (GEOSGeometry* g : {in, theirs, ours, diff})
        GEOSGeom_destroy_r(geos.ctx, g);
}

INSTANTIATE_TEST_SUITE_P(
    RealLayers, ShrinkPastArcCentres,
    ::testing::Values(
        // KiCad's StickHub F_Cu: a zone whose corner of radius 2.56 mil meets a diagonal edge
        // at a concave corner (cropped to the neighbourhood); 21 square mil too many.
        ShrinkPastCentreCase{"ZoneCornerMeetsADiagonalEdge",
                             {59154721,   -34293311, 58954721,  -34293311,  58954721, -34327459,
                              2147483647, 58832680,  -34435036, 25588,      3,        58856497,
                              -34425682,  58832680,  -34409448, 2147483647, 58627950, -34435036,
                              25588,      3,         58627950,  -34409448,  58602362, -34435036,
                              58602362,   -34695172, 59154721,  -34695172},
                             {},
                             true},
        // gerbv's ekf2 l0: 8-mil strokes with round ends of 4 mil, two of them touching end to
        // end in a cusp; 59 square mil kept where the oracles keep under one.
        ShrinkPastCentreCase{
            "StrokeEndsTouchingInACusp",
            {2147483647, 63780000,   53700000,   40000,      3,        63780000,   53740000,
             2147483647, 63780000,   53700000,   40000,      3,        63740000,   53700000,
             63780000,   53660000,   2147483647, 63960000,   53700000, 40000,      3,
             63960000,   53660000,   2147483647, 63960000,   53700000, 40000,      3,
             64000000,   53700000,   63960000,   53740000,   63910000, 53740000,   2147483647,
             63870000,   54150000,   40000,      3,          63910000, 54150000,   2147483647,
             63870000,   54230000,   40000,      3,          63870000, 54190000,   63910000,
             54230000,   2147483647, 63870000,   54320000,   40000,    3,          63910000,
             54320000,   63870000,   54360000,   2147483647, 63780000, 54320000,   40000,
             3,          63780000,   54360000,   63740000,   54320000, 2147483647, 63780000,
             54230000,   40000,      3,          63740000,   54230000, 2147483647, 63780000,
             54150000,   40000,      3,          63780000,   54190000, 2147483647, 63780000,
             54150000,   40000,      3,          63740000,   54150000, 63780000,   54110000,
             63830000,   54110000,   63830000,   53740000},
            {63820000, 54270000, 63820000, 54280000, 63830000, 54280000, 63830000, 54270000},
            false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
