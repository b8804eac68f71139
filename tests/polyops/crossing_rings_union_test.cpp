// The union of a few crossing rings walked along them (polyops/crossing_rings_union.h): the
// regions it gives, and the places where it must leave the union to the engine.

#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "polyops/crossing_rings_union.h"
#include "support/geometry_lpoly_words.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace crossing_rings_union_test {

lPOLY ccw_ring(std::initializer_list<lPOINT> pts) {
    const std::vector<lPOINT> v(pts);
    lPOLY p(v.data(), int(v.size()));
    p.orient(false);
    return p;
}

lPOLY ccw_box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return ccw_ring({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

lPOLY ccw_circle(int32_t x, int32_t y, int32_t r) {
    lPOLY p = lPOLY::from_circle(x, y, r);
    p.orient(false);
    return p;
}

struct UNION_CASE {
    const char* label;
    std::vector<lPOLY> rings;
    bool walked;
    int outlines, holes;
    double area;      // of the union, holes taken away
    double allowance; // of the area (the crossings rounded to whole units)
    size_t crossings;
};

std::vector<UNION_CASE> union_cases() {
    std::vector<UNION_CASE> c;
    c.push_back({"two boxes crossing",
                 {ccw_box(0, 0, 1000, 1000), ccw_box(500, 500, 1500, 1500)},
                 true,
                 1,
                 0,
                 1750000,
                 0,
                 2});
    // Four bars round a square: one outline and a hole, as a thermal's four grown gaps.
    c.push_back({"frame of four bars",
                 {ccw_box(-100, 0, 1100, 200), ccw_box(800, -100, 1000, 1100),
                  ccw_box(-100, 800, 1100, 1000), ccw_box(0, -100, 200, 1100)},
                 true,
                 1,
                 1,
                 800000,
                 0,
                 16});
    c.push_back(
        {"box and circle",
         {ccw_box(0, 0, 2000, 2000), ccw_circle(2100, 1000, 600)},
         true,
         1,
         0,
         // The box and the circle's part beyond x = 2000 (a segment of height 500).
         4e6 + 600.0 * 600 * std::acos(-100.0 / 600) + 100 * std::sqrt(600.0 * 600 - 100 * 100),
         60,
         2});
    c.push_back({"a third ring over a crossing",
                 {ccw_box(0, 0, 1000, 1000), ccw_box(500, 500, 1500, 1500),
                  ccw_box(-500, -500, 2000, 2000)},
                 true,
                 1,
                 0,
                 2500.0 * 2500,
                 0,
                 2});
    c.push_back(
        {"a ring inside another and one apart",
         {ccw_box(0, 0, 1000, 1000), ccw_box(200, 200, 400, 400), ccw_box(2000, 0, 2100, 100)},
         true,
         2,
         0,
         1010000,
         0,
         0});
    // Declined: the engine joins edges that touch or overlap, and a crossing at a vertex or at
    // a shallow angle is no clean cut.
    c.push_back({"boxes sharing a side",
                 {ccw_box(0, 0, 1000, 1000), ccw_box(1000, 200, 2000, 800)},
                 false,
                 0,
                 0,
                 0,
                 0,
                 0});
    c.push_back({"boxes a unit apart",
                 {ccw_box(0, 0, 1000, 1000), ccw_box(1001, 200, 2000, 800)},
                 false,
                 0,
                 0,
                 0,
                 0,
                 0});
    c.push_back(
        {"crossing at a vertex",
         {ccw_box(0, 0, 1000, 1000), ccw_ring({{1200, 300}, {1000, 500}, {800, 500}, {800, 300}})},
         false,
         0,
         0,
         0,
         0,
         0});
    c.push_back({"shallow crossing",
                 {ccw_box(0, 0, 10000, 1000),
                  ccw_ring({{-1000, 900}, {11000, 1300}, {11000, 3000}, {-1000, 3000}})},
                 false,
                 0,
                 0,
                 0,
                 0,
                 0});
    // Rings of many edges (their pairs found through cells): a square whose bottom side is a
    // saw of 1,000 teeth 10 units high, and a box across its top corner.
    std::vector<lPOINT> saw;
    for (int32_t k = 0; k <= 1000; ++k)
        saw.push_back({100 * k, k % 2 ? 10 : 0});
    saw.push_back({100000, 100000});
    saw.push_back({0, 100000});
    lPOLY saw_square(saw.data(), int(saw.size()));
    saw_square.orient(false);
    c.push_back({"a square with a sawn side and a box",
                 {saw_square, ccw_box(50050, 50050, 150050, 150050)},
                 true,
                 1,
                 0,
                 2e10 - 500 * 1000.0 - 49950.0 * 49950,
                 0,
                 2});
    lPOLY clockwise = ccw_box(500, 500, 1500, 1500);
    clockwise.orient(true);
    c.push_back({"a clockwise ring", {ccw_box(0, 0, 1000, 1000), clockwise}, false, 0, 0, 0, 0, 0});
    // A thin triangle (a shrunk hole's part) whose two vertices at its tip, rounded to whole
    // units, crossed its sides: at its rightmost vertex it turns clockwise round a loop of 0.7
    // square units, but it winds counter-clockwise round 713.5 square units and stays an outline.
    lPOLY twisted =
        ring_of_points({{-1458, -1377}, {-1456, -1378}, {-1541, -1351}, {-1546, -1367}});
    twisted.set_orientation_flag(false);
    c.push_back({"a ring twisted at its tip beside a box",
                 {twisted, ccw_box(-1450, -1400, -1300, -1300)},
                 true,
                 2,
                 0,
                 713.5 + 15000,
                 0,
                 0});
    return c;
}

TEST(CrossingRingsUnion, WalkedRegionsAndDeclinedCases) {
    for (const UNION_CASE& c : union_cases()) {
        std::vector<const lPOLY*> rings;
        for (const lPOLY& r : c.rings)
            rings.push_back(&r);
        lPOLYGROUP_CHAIN out;
        std::vector<std::pair<lPOINT, dPOINT>> places;
        std::vector<lPOINT> cut_ends;
        const bool walked = union_of_crossing_rings(rings, out, places, cut_ends);
        ASSERT_EQ(walked, c.walked) << c.label;
        if (!walked) {
            EXPECT_TRUE(out.is_empty()) << c.label;
            EXPECT_TRUE(places.empty()) << c.label;
            EXPECT_TRUE(cut_ends.empty()) << c.label;
            continue;
        }
        EXPECT_EQ(out.count(), c.outlines) << c.label;
        int holes = 0;
        for (const lPOLYGROUP* g = out.head; g; g = g->next) {
            EXPECT_FALSE(const_cast<lPOLY*>(g->outline())->is_clockwise()) << c.label;
            for (lPOLY* h = g->holes(); h; h = h->next, ++holes)
                EXPECT_TRUE(h->is_clockwise()) << c.label;
        }
        EXPECT_EQ(holes, c.holes) << c.label;
        EXPECT_NEAR(out.area(), c.area, c.allowance) << c.label;
        EXPECT_EQ(places.size(), c.crossings) << c.label;
        EXPECT_EQ(cut_ends.size(), 4 * c.crossings) << c.label;
        for (const auto& [at, exact] : places) {
            EXPECT_LE(std::fabs(at.x - exact.x), 0.5) << c.label;
            EXPECT_LE(std::fabs(at.y - exact.y), 0.5) << c.label;
        }
    }
}

// A 3,000-unit square area with a 1,000-unit square hole in its middle.
lPOLYGROUP frame_area() {
    lPOLYGROUP g(ccw_box(0, 0, 3000, 3000));
    lPOLY* hole = new lPOLY(lRECT{1000, 1000, 2000, 2000});
    hole->orient(true);
    g.add_hole(hole);
    return g;
}

struct AREAS_CASE {
    const char* label;
    std::vector<lPOLYGROUP> areas;
    bool walked;
    int holes;
    double area;
    size_t crossings;
};

// Areas with holes: a piece of a hole is kept where it lies in no other area, a piece of
// another area's outline where it lies in the hole.
TEST(CrossingRingsUnion, AreasWithHoles) {
    std::vector<AREAS_CASE> cases;
    cases.push_back({"a box across the hole's side",
                     {frame_area(), lPOLYGROUP(ccw_box(1500, 1200, 2500, 1800))},
                     true,
                     1,
                     8e6 + 500.0 * 600,
                     2});
    cases.push_back({"a box across the hole's side and the outline's",
                     {frame_area(), lPOLYGROUP(ccw_box(1500, 1200, 3500, 1800))},
                     true,
                     1,
                     8e6 + 2 * 500.0 * 600,
                     4});
    cases.push_back({"a box over the whole hole",
                     {frame_area(), lPOLYGROUP(ccw_box(800, 800, 2200, 2200))},
                     true,
                     0,
                     9e6,
                     0});
    cases.push_back({"two boxes each across the hole's side",
                     {lPOLYGROUP(ccw_box(1800, 1500, 2200, 1700)), frame_area(),
                      lPOLYGROUP(ccw_box(800, 1200, 1300, 1400))},
                     true,
                     1,
                     8e6 + 200.0 * 200 + 300.0 * 200,
                     4});
    // Declined: a box inside the hole is a second outline beside a hole, and a hole touching
    // another area's side is no clean cut.
    cases.push_back({"a box inside the hole",
                     {frame_area(), lPOLYGROUP(ccw_box(1200, 1200, 1400, 1400))},
                     false,
                     0,
                     0,
                     0});
    cases.push_back({"a box on the hole's side",
                     {frame_area(), lPOLYGROUP(ccw_box(1500, 1200, 2000, 1800))},
                     false,
                     0,
                     0,
                     0});
    for (const AREAS_CASE& c : cases) {
        std::vector<const lPOLYGROUP*> areas;
        for (const lPOLYGROUP& g : c.areas)
            areas.push_back(&g);
        lPOLYGROUP_CHAIN out;
        std::vector<std::pair<lPOINT, dPOINT>> places;
        std::vector<lPOINT> cut_ends;
        const bool walked = union_of_crossing_areas(areas, out, places, cut_ends);
        ASSERT_EQ(walked, c.walked) << c.label;
        if (!walked) {
            EXPECT_TRUE(out.is_empty()) << c.label;
            continue;
        }
        ASSERT_EQ(out.count(), 1) << c.label;
        int holes = 0;
        for (lPOLY* h = out.head->holes(); h; h = h->next, ++holes)
            EXPECT_TRUE(h->is_clockwise()) << c.label;
        EXPECT_EQ(holes, c.holes) << c.label;
        EXPECT_NEAR(out.area(), c.area, 0) << c.label;
        EXPECT_EQ(places.size(), c.crossings) << c.label;
    }
}

} // namespace crossing_rings_union_test
