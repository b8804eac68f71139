// Cross-check of the proximity searches over edge trees on real board data and random groups:
// every distance equals a brute force over all edge pairs (the same exact edge distance, so the
// same rounded value), the pair found realises it, and GEOS's distance between the boundaries
// (arcs densified to a sagitta of 0.05 unit) agrees within 1 unit.

#include "geometry/edge_queries.h"
#include "geometry/lPOLYGROUP.h"
#include "polysets/pkPOLY.h"
#include "polysets/proximity.h"
#include "support/foundation_test_env.h"
#include "support/geometry_random_polygons.h"
#include "support/geos_polygons.h"
#include "support/gerber_region_groups.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// One indexed group with its edges (clockwise form) and its GEOS boundary.
struct Subject {
    std::unique_ptr<pkPOLY> pk;
    std::vector<lPOLY_EDGE> edges;
    GEOSGeometry* boundary = nullptr;
};

std::vector<Subject> subjects(GEOSContextHandle_t ctx,
                              std::vector<std::unique_ptr<lPOLYGROUP>> groups) {
    std::vector<Subject> out;
    for (auto& g : groups) {
        Subject s;
        s.pk = std::make_unique<pkPOLY>(std::move(g));
        s.pk->ensure_index();
        if (!s.pk->group)
            continue;
        for (const lPOLY* p = s.pk->group->polygons; p; p = p->next)
            for (int32_t i = 0; i < p->used; i += p->vertex_size(i))
                s.edges.push_back(p->get_edge_cw(i));
        GEOSGeometry* polygon = geos_polygon(ctx, *s.pk->group);
        s.boundary = GEOSBoundary_r(ctx, polygon);
        GEOSGeom_destroy_r(ctx, polygon);
        out.push_back(std::move(s));
    }
    return out;
}

void release(GEOSContextHandle_t ctx, std::vector<Subject>& v) {
    for (Subject& s : v)
        GEOSGeom_destroy_r(ctx, s.boundary);
}

uint32_t brute_distance(const Subject& a, const Subject& b) {
    uint32_t best = NO_DISTANCE;
    for (const lPOLY_EDGE& x : a.edges)
        for (const lPOLY_EDGE& y : b.edges)
            best = std::min(best, edge_distance(x, y));
    return best;
}

uint32_t brute_point_distance(const Subject& a, lPOINT p) {
    uint32_t best = NO_DISTANCE;
    for (const lPOLY_EDGE& x : a.edges)
        best = std::min(best, point_edge_distance(p, x));
    return best;
}

uint32_t length_of(const END_PTS& p) {
    return hypot_rounded(int64_t(p.p2.x) - p.p1.x, int64_t(p.p2.y) - p.p1.y);
}

// Checks one pair; true when it agrees.
bool check_pair(GEOSContextHandle_t ctx, Subject& a, Subject& b, const std::string& what) {
    const uint32_t d = a.pk->distance_to(*b.pk);
    const END_PTS pair = g_closest_pair;
    const uint32_t brute = brute_distance(a, b);
    double geos = 0;
    GEOSDistance_r(ctx, a.boundary, b.boundary, &geos);
    bool ok = true;
    if (d != brute || g_nearest_distance != d) {
        ADD_FAILURE() << what << ": distance " << d << ", brute force " << brute;
        ok = false;
    }
    if (std::abs(double(d) - geos) > 1.0 + 2 * k_geos_sagitta) {
        ADD_FAILURE() << what << ": distance " << d << ", GEOS " << geos;
        ok = false;
    }
    // The pair realises the distance (its rounded points within a unit), its first point on a,
    // its second on b.
    if (std::abs(double(length_of(pair)) - d) > 1 || brute_point_distance(a, pair.p1) > 1 ||
        brute_point_distance(b, pair.p2) > 1) {
        ADD_FAILURE() << what << ": pair (" << pair.p1.x << ", " << pair.p1.y << ") - ("
                      << pair.p2.x << ", " << pair.p2.y << ") for distance " << d;
        ok = false;
    }
    return ok;
}

// Checks the point query at p; true when it agrees.
bool check_point(GEOSContextHandle_t ctx, Subject& a, lPOINT p, const std::string& what) {
    const uint32_t d = a.pk->distance_to_point(p.x, p.y);
    const lPOINT c = a.pk->closest_point_to(p.x, p.y);
    const uint32_t brute = brute_point_distance(a, p);
    GEOSGeometry* pt = GEOSGeom_createPointFromXY_r(ctx, p.x, p.y);
    double geos = 0;
    GEOSDistance_r(ctx, a.boundary, pt, &geos);
    GEOSGeom_destroy_r(ctx, pt);
    if (d == brute && std::abs(double(d) - geos) <= 1.0 + 2 * k_geos_sagitta &&
        std::abs(double(c.distance_rounded(p.x, p.y)) - d) <= 1 && brute_point_distance(a, c) <= 1)
        return true;
    ADD_FAILURE() << what << ": point (" << p.x << ", " << p.y << ") distance " << d
                  << ", brute force " << brute << ", GEOS " << geos << ", closest point (" << c.x
                  << ", " << c.y << ")";
    return false;
}

std::string testdata(const char* relative) {
    const std::string path = std::string(QUILLON_TESTDATA_DIR) + relative;
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    return path;
}

class ProximityCrossCheck : public FoundationTestEnv {
protected:
    GeosContext geos;
};

TEST_F(ProximityCrossCheck, MentorArtworkRegionsEveryPairAndRandomPoints) {
    std::vector<Subject> v = subjects(
        geos.ctx, read_regions(testdata("/gerbv/example/Mentor-BoardStation/artwork_1.grb")));
    ASSERT_GE(v.size(), 10u);
    int failures = 0;
    for (size_t i = 0; i < v.size() && failures < 5; ++i)
        for (size_t j = i + 1; j < v.size() && failures < 5; ++j)
            failures += !check_pair(geos.ctx, v[i], v[j],
                                    "regions " + std::to_string(i) + ", " + std::to_string(j));
    std::mt19937 rng(5);
    for (size_t i = 0; i < v.size() && failures < 5; ++i) {
        lRECT b = v[i].pk->group->polygons->box;
        b.inflate(200);
        std::uniform_int_distribution<int32_t> xs(b.xmin, b.xmax), ys(b.ymin, b.ymax);
        for (int k = 0; k < 200 && failures < 5; ++k)
            failures +=
                !check_point(geos.ctx, v[i], {xs(rng), ys(rng)}, "region " + std::to_string(i));
    }
    release(geos.ctx, v);
}

TEST_F(ProximityCrossCheck, HellboardFabStrokeOutlines) {
    std::vector<Subject> v = subjects(
        geos.ctx, read_stroke_outlines(testdata("/gerbv/example/hellboard/hellboard.fab.gbr")));
    ASSERT_GE(v.size(), 1000u);
    std::mt19937 rng(17);
    std::uniform_int_distribution<size_t> pick(0, v.size() - 1);
    int failures = 0, zero = 0, near = 0;
    for (int k = 0; k < 600 && failures < 5; ++k) {
        // A random stroke against a random one and against the one whose box is nearest
        // (strokes of one glyph touch; neighbours lie close).
        const size_t i = pick(rng), j = pick(rng);
        if (i != j)
            failures += !check_pair(geos.ctx, v[i], v[j],
                                    "strokes " + std::to_string(i) + ", " + std::to_string(j));
        size_t best = i;
        uint32_t best_box = NO_DISTANCE;
        for (size_t m = 0; m < v.size(); ++m) {
            const uint32_t d =
                box_distance(v[i].pk->group->polygons->box, v[m].pk->group->polygons->box);
            if (m != i && d < best_box && (d > 0 || k % 2 == 0)) {
                best_box = d;
                best = m;
            }
        }
        if (best != i) {
            failures +=
                !check_pair(geos.ctx, v[i], v[best],
                            "neighbours " + std::to_string(i) + ", " + std::to_string(best));
            const uint32_t d = v[i].pk->distance_to(*v[best].pk);
            zero += d == 0;
            near += d > 0 && d < 20000;
        }
    }
    // Both touching strokes and close gaps were among the cases.
    EXPECT_GT(zero, 20);
    EXPECT_GT(near, 20);
    release(geos.ctx, v);
}

TEST_F(ProximityCrossCheck, RandomGroupsWithArcsAndHoles) {
    std::mt19937 rng(29);
    std::uniform_int_distribution<int32_t> shift(-30000, 30000);
    int failures = 0;
    for (int k = 0; k < 30 && failures < 5; ++k) {
        std::vector<std::unique_ptr<lPOLYGROUP>> groups;
        groups.push_back(random_group_with_holes(rng, {0, 0}, 12));
        groups.push_back(random_group_with_holes(rng, {shift(rng), shift(rng)}, 12));
        std::vector<Subject> v = subjects(geos.ctx, std::move(groups));
        ASSERT_EQ(v.size(), 2u);
        failures += !check_pair(geos.ctx, v[0], v[1], "random pair " + std::to_string(k));
        // Points about the holes and the outline.
        std::uniform_int_distribution<int32_t> xs(-2000, 2000);
        for (int m = 0; m < 100 && failures < 5; ++m)
            failures += !check_point(geos.ctx, v[0], {xs(rng), xs(rng)},
                                     "random group " + std::to_string(k));
        release(geos.ctx, v);
    }
}

} // namespace
