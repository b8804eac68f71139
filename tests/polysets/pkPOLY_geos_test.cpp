// Cross-check of the edge-tree point tests against GEOS (tests only): random points against the
// region polygons of a real board file and against random polygons with arcs and holes. Arcs
// are densified for GEOS to a sagitta of 0.05 unit; a point farther than pip_tolerance (plus
// that sagitta) from the boundary must get GEOS's answer, and lPOLYGROUP::contains_point's.

#include "geometry/PIP_TOLERANCE_SCOPE.h"
#include "geometry/lPOLYGROUP.h"
#include "polysets/pkPOLY.h"
#include "support/foundation_test_env.h"
#include "support/geometry_random_polygons.h"
#include "support/geos_polygons.h"
#include "support/gerber_region_groups.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct GeosGroup {
    GEOSContextHandle_t ctx;
    GEOSGeometry* polygon = nullptr;
    GEOSGeometry* boundary = nullptr;
    const GEOSPreparedGeometry* prepared = nullptr;
    const GEOSPreparedGeometry* prepared_boundary = nullptr;

    GeosGroup(GEOSContextHandle_t c, const lPOLYGROUP& g) : ctx(c) {
        polygon = geos_polygon(ctx, g);
        boundary = GEOSBoundary_r(ctx, polygon);
        prepared = GEOSPrepare_r(ctx, polygon);
        prepared_boundary = GEOSPrepare_r(ctx, boundary);
    }
    ~GeosGroup() {
        GEOSPreparedGeom_destroy_r(ctx, prepared);
        GEOSPreparedGeom_destroy_r(ctx, prepared_boundary);
        GEOSGeom_destroy_r(ctx, boundary);
        GEOSGeom_destroy_r(ctx, polygon);
    }
    // GEOS's answer and the point's distance from the boundary.
    bool contains(double x, double y, double& distance) const {
        GEOSGeometry* pt = GEOSGeom_createPointFromXY_r(ctx, x, y);
        const bool inside = GEOSPreparedContains_r(ctx, prepared, pt) == 1;
        GEOSPreparedDistance_r(ctx, prepared_boundary, pt, &distance);
        GEOSGeom_destroy_r(ctx, pt);
        return inside;
    }
};

struct Tally {
    int far = 0;
    int band = 0;
};

// `points` random integer points in the group's box (grown by 2 units); returns the tally.
Tally cross_check(GEOSContextHandle_t ctx, std::unique_ptr<lPOLYGROUP> group, int points,
                  std::mt19937& rng, const std::string& what) {
    const lPOLYGROUP reference(*group);
    const GeosGroup geos(ctx, reference);
    pkPOLY pk(std::move(group));
    pk.ensure_index();
    EXPECT_NE(pk.group, nullptr) << what;
    Tally tally;
    if (!pk.group)
        return tally;
    const lRECT b = reference.polygons->box;
    std::uniform_int_distribution<int32_t> xs(b.xmin - 2, b.xmax + 2), ys(b.ymin - 2, b.ymax + 2);
    int failures = 0;
    for (int k = 0; k < points && failures < 5; ++k) {
        const int32_t x = xs(rng), y = ys(rng);
        double d = 0;
        const bool geos_inside = geos.contains(x, y, d);
        const bool ours = pk.contains_point(x, y);
        if (d > pip_tolerance + k_geos_sagitta) {
            ++tally.far;
            const bool group_inside = reference.contains_point(x, y);
            if (ours != geos_inside || ours != group_inside) {
                ++failures;
                ADD_FAILURE() << what << ": (" << x << ", " << y << ") distance " << d
                              << " edge tree " << ours << " GEOS " << geos_inside << " lPOLYGROUP "
                              << group_inside;
            }
        } else if (d < pip_tolerance - k_geos_sagitta) {
            // Within the band: on the boundary, which counts as inside.
            ++tally.band;
            if (!ours) {
                ++failures;
                ADD_FAILURE() << what << ": (" << x << ", " << y << ") distance " << d
                              << " is on the boundary, not contained";
            }
        }
    }
    return tally;
}

using GeosCrossCheck = GeosTestEnv;

} // namespace

TEST_F(GeosCrossCheck, MentorArtworkRegions) {
    const std::string path =
        std::string(QUILLON_TESTDATA_DIR) + "/gerbv/example/Mentor-BoardStation/artwork_1.grb";
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    std::vector<std::unique_ptr<lPOLYGROUP>> regions = read_regions(path);
    ASSERT_GE(regions.size(), 10u);
    std::mt19937 rng(11);
    const int per_region = int(100000 / regions.size()) + 1;
    Tally total;
    for (size_t k = 0; k < regions.size(); ++k) {
        Tally t =
            cross_check(ctx, std::move(regions[k]), per_region, rng, "region " + std::to_string(k));
        total.far += t.far;
        total.band += t.band;
    }
    EXPECT_GT(total.far, 90000);
    RecordProperty("band_points", total.band);
}

TEST_F(GeosCrossCheck, RandomPolygonsWithArcsAndHoles) {
    std::mt19937 rng(23);
    Tally total;
    for (int k = 0; k < 40; ++k) {
        auto g = random_group_with_holes(rng, {k * 40000 - 800000, 12345 - k * 777}, 12);
        total = cross_check(ctx, std::move(g), 2500, rng, "random group " + std::to_string(k));
        if (HasFailure())
            break;
    }
    // Under the fine tolerance as well.
    PIP_TOLERANCE_SCOPE fine(true);
    for (int k = 0; k < 4 && !HasFailure(); ++k)
        cross_check(ctx, random_group_with_holes(rng, {0, 0}, 25), 2500, rng, "fine");
}
