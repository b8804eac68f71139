// Inner points of rings and groups, checked against GEOS (tests only): every point found lies
// strictly inside, for the regions of a real board file and for random L, U and spiral shapes
// whose box centre lies outside them, in either orientation.

#include "geometry/edge_intersection.h"
#include "geometry/lPOLYGROUP.h"
#include "polysets/pkPOLY.h"
#include "support/foundation_test_env.h"
#include "support/geos_polygons.h"
#include "support/gerber_region_groups.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Checks two geometry routines in separate ways. A table of corners with hand-worked answers tests
// where offset_vertex_point puts a corner once its two edges have moved. The GEOS fixture takes a
// group, asks for an inner point by three routes and lets GEOS judge each one. Its groups come
// from random generators, a board file and a square with a hole. The random test and the hole test
// keep the box centre outside the material, so returning that centre fails.
lPOLY ring(const std::vector<lPOINT>& pts) {
    return lPOLY(pts.data(), int(pts.size()));
}

// The vertex is counted from 0 in listing order. A negative d moves both edges into the ring and a
// positive one moves them out, whichever way the ring winds. An invalid expected point means the
// moved edges no longer meet.
struct CornerCase {
    std::string name;
    std::vector<lPOINT> pts;
    int vertex;
    int32_t d;
    lPOINT expected;
};

class OffsetVertexPoint : public testing::TestWithParam<CornerCase> {};

TEST_P(OffsetVertexPoint, MovesBothEdgesAndMeetsThem) {
    const CornerCase& c = GetParam();
    const lPOLY p = ring(c.pts);
    int32_t index = 0;
    // The routine takes an index as next_vertex_index gives it, not a corner count, so the test
    // steps there from 0.
    for (int k = 0; k < c.vertex; ++k)
        index = p.next_vertex_index(index);
    EXPECT_EQ(offset_vertex_point(p, index, c.d), c.expected);
}

const std::vector<lPOINT> k_square = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
const std::vector<lPOINT> k_square_cw = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
// An L: its reflex corner is vertex 3 at (20, 20).
const std::vector<lPOINT> k_l = {{0, 0}, {100, 0}, {100, 20}, {20, 20}, {20, 100}, {0, 100}};

// At the L's reflex corner (20, 20), d = 5 moves the edges to y = 25 and x = 25, which cross at
// (25, 25). With d = -5 they lie on y = 15 and x = 15 but still end at x = 20 and y = 20, so they
// share no point.
INSTANTIATE_TEST_SUITE_P(
    Cases, OffsetVertexPoint,
    testing::Values(CornerCase{"inside_ccw", k_square, 0, -10, {10, 10}},
                    CornerCase{"inside_cw", k_square_cw, 0, -10, {10, 10}},
                    CornerCase{"far_corner_ccw", k_square, 2, -10, {90, 90}},
                    CornerCase{"reflex_outwards", k_l, 3, 5, {25, 25}},
                    // The moved edges part: at a reflex corner moved in, at a convex one out.
                    CornerCase{"reflex_inwards_parting", k_l, 3, -5, lPOINT::invalid()},
                    CornerCase{"convex_outwards_parting", k_l, 0, 30, lPOINT::invalid()}),
    [](const testing::TestParamInfo<CornerCase>& i) { return i.param.name; });

// Random shapes whose box centre lies outside them, listed counter-clockwise.
lPOLY l_shape(std::mt19937& rng) {
    std::uniform_int_distribution<int32_t> size(200, 20000), frac(5, 40);
    const int32_t w = size(rng), h = size(rng);
    // At most 40% of the shorter side, so both arms stop short of the box centre: w = 1000, h =
    // 200 gives t = 80 at most, below the half height of 100.
    const int32_t t = std::max(3, std::min(w, h) * frac(rng) / 100);
    return ring({{0, 0}, {w, 0}, {w, t}, {t, t}, {t, h}, {0, h}});
}

lPOLY u_shape(std::mt19937& rng) {
    std::uniform_int_distribution<int32_t> size(200, 20000), frac(5, 40);
    const int32_t w = size(rng), h = size(rng);
    // Legs of at most 40% of the width leave a fifth of it open between them, and the base stays
    // below half height, so the centre falls in the gap.
    const int32_t t = std::max(3, w * frac(rng) / 100), b = std::max(3, h * frac(rng) / 100);
    return ring({{0, 0}, {w, 0}, {w, h}, {w - t, h}, {w - t, b}, {t, b}, {t, h}, {0, h}});
}

// A square spiral strip of width 2s about a centre line that turns left at every corner.
lPOLY spiral(std::mt19937& rng) {
    std::uniform_int_distribution<int32_t> half(2, 400), gap(3, 8), first(1, 10), turns(3, 14);
    // Runs 0 and 4 lie g apart, at y = 0 and y = a - (a + g) = -g. As g is at least 3s and the
    // strip is 2s wide, at least s stays clear between them.
    const int32_t s = half(rng), g = gap(rng) * s, a = first(rng) * s;
    const int n = turns(rng);
    const lPOINT dir[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    std::vector<lPOINT> line = {{0, 0}};
    for (int k = 0; k < n; ++k) {
        // Integer division gives the runs lengths a, a, a + g, a + g, a + 2g and so on, which
        // makes the line wind outwards.
        const int32_t len = a + (k / 2) * g;
        line.push_back(line.back() + lPOINT{dir[k % 4].x * len, dir[k % 4].y * len});
    }
    // Left side forward, right side back; corners mitred (90-degree turns).
    auto normal = [&](int k) { return lPOINT{-dir[k % 4].y * s, dir[k % 4].x * s}; };
    std::vector<lPOINT> left, right;
    for (size_t i = 0; i < line.size(); ++i) {
        // An end point takes the normal of its only run. A corner takes the sum of both: (0, s)
        // and (-s, 0) give (-s, s), the mitred corner.
        lPOINT off;
        if (i == 0)
            off = normal(0);
        else if (i + 1 == line.size())
            off = normal(int(i) - 1);
        else
            off = normal(int(i) - 1) + normal(int(i));
        left.push_back(line[i] + off);
        right.push_back(line[i] - off);
    }
    // Going out along the right side keeps the strip on the left, which makes the ring
    // counter-clockwise.
    std::vector<lPOINT> pts = right;
    pts.insert(pts.end(), left.rbegin(), left.rend());
    return ring(pts);
}

class InnerPointsGeos : public FoundationTestEnv {
protected:
    // True when the point lies strictly inside the group by GEOS.
    bool strictly_inside(const lPOLYGROUP& g, lPOINT p) {
        GEOSGeometry* polygon = geos_polygon(geos.ctx, g);
        GEOSGeometry* pt = GEOSGeom_createPointFromXY_r(geos.ctx, p.x, p.y);
        // GEOS does not count a boundary point as contained, which makes the test strict. An error
        // returns 2 and so counts as not inside.
        const bool inside = GEOSContains_r(geos.ctx, polygon, pt) == 1;
        GEOSGeom_destroy_r(geos.ctx, pt);
        GEOSGeom_destroy_r(geos.ctx, polygon);
        return inside;
    }

    // Checks the three inner points of a group; true when all lie strictly inside.
    bool check(const lPOLYGROUP& g, const std::string& what) {
        const lPOINT group_point = g.inner_point();
        // The ring's own routine is asked of the outline alone and could answer with a point in a
        // hole, so a group with holes repeats the group's point here.
        const lPOINT ring_point = g.holes() ? group_point : g.polygons->interior_point();
        pkPOLY pk(std::make_unique<lPOLYGROUP>(g));
        const lPOINT indexed_point = pk.interior_point();
        bool ok = true;
        for (const auto& [name, p] : {std::pair{"lPOLYGROUP::inner_point", group_point},
                                      std::pair{"lPOLY::interior_point", ring_point},
                                      std::pair{"pkPOLY::interior_point", indexed_point}}) {
            // No early return, so one bad group reports every route that fails but counts as one
            // failure for the caller.
            if (!strictly_inside(g, p)) {
                ADD_FAILURE() << what << ": " << name << " (" << p.x << ", " << p.y
                              << ") is not strictly inside " << g.polygons->to_text().GetString();
                ok = false;
            }
        }
        return ok;
    }

    GeosContext geos;
};

TEST_F(InnerPointsGeos, RandomShapesWithTheBoxCentreOutside) {
    // One fixed-seed generator serves all three kinds in turn, so changing how many draws one
    // shape takes also changes the shapes after it.
    std::mt19937 rng(41);
    struct Kind {
        const char* name;
        lPOLY (*make)(std::mt19937&);
    };
    for (const Kind& kind : {Kind{"L", l_shape}, Kind{"U", u_shape}, Kind{"spiral", spiral}}) {
        int tested = 0, failures = 0;
        for (int k = 0; k < 2000 && tested < 300 && failures < 5; ++k) {
            lPOLY p = kind.make(rng);
            if (p.is_degenerate())
                continue;
            // A shape that holds its box centre, as some spirals may, is passed over without
            // counting as tested.
            const lPOINT m = mid_point(p.box.min_corner(), p.box.max_corner());
            if (p.contains_point(m.x, m.y))
                continue;
            // Odd attempts run clockwise, so both orientations are covered.
            if (k % 2)
                p.reverse();
            ++tested;
            failures += !check(lPOLYGROUP(p), std::string(kind.name) + " " + std::to_string(k));
        }
        // Guards against a pass in which nearly every shape was skipped.
        EXPECT_GE(tested, 100) << kind.name;
    }
}

TEST_F(InnerPointsGeos, MentorArtworkRegions) {
    const std::string path =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/Mentor-BoardStation/artwork_1.grb";
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    std::vector<std::unique_ptr<lPOLYGROUP>> regions = read_regions(path);
    // Without a minimum, a reader that returned no regions would let the loop pass unnoticed.
    ASSERT_GE(regions.size(), 10u);
    int failures = 0;
    for (size_t k = 0; k < regions.size() && failures < 5; ++k)
        failures += !check(*regions[k], "region " + std::to_string(k));
}

TEST_F(InnerPointsGeos, GroupWithAHoleOverTheBoxCentre) {
    lPOLYGROUP g(ring(k_square));
    // The hole is listed clockwise, opposite to the outline, and spans 30 to 70 both ways, so it
    // covers the centre (50, 50).
    g.add_hole(new lPOLY(ring({{30, 30}, {30, 70}, {70, 70}, {70, 30}})));
    const lPOINT p = g.inner_point();
    EXPECT_NE(p, lPOINT(50, 50));
    EXPECT_TRUE(strictly_inside(g, p));
    pkPOLY pk(std::make_unique<lPOLYGROUP>(g));
    EXPECT_TRUE(strictly_inside(g, pk.interior_point()));
}

} // namespace
