// Cross-check of the edge-tree point tests against GEOS (tests only): random points against the
// region polygons of a real board file and against random polygons with arcs and holes. Arcs
// are densified for GEOS to a sagitta of 0.05 unit; a point farther than pip_tolerance (plus
// that sagitta) from the boundary must get GEOS's answer, and lPOLYGROUP::contains_point's.

#include "geometry/PIP_TOLERANCE_SCOPE.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "polysets/pkPOLY.h"
#include "support/foundation_test_env.h"
#include "support/foundation_units_scope.h"
#include "support/geometry_random_polygons.h"
#include "support/gerber_collecting_sink.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double k_sagitta = 0.05;

// The ring of a polygon as GEOS coordinates, arcs densified.
GEOSGeometry* geos_ring(GEOSContextHandle_t ctx, const lPOLY& p) {
    std::vector<dPOINT> pts;
    for (int32_t i = 0; i < p.used; i += p.vertex_size(i)) {
        const lPOINT a = p.vertex_point(i);
        pts.push_back(dPOINT(a.x, a.y));
        if (!p.is_arc_vertex(i))
            continue;
        const lPOINT b = p.vertex_point(p.next_vertex_index(i));
        const double cx = p.coords[i + 1], cy = p.coords[i + 2], r = p.coords[i + 3];
        const bool ccw = (p.coords[i + 4] & ARC_VERTEX_CCW) != 0;
        double a0 = std::atan2(a.y - cy, a.x - cx), a1 = std::atan2(b.y - cy, b.x - cx);
        double sweep = ccw ? a1 - a0 : a0 - a1;
        while (sweep < 0)
            sweep += 2 * M_PI;
        const double step = 2 * std::acos(1 - k_sagitta / r);
        const int n = int(std::ceil(sweep / step));
        for (int k = 1; k < n; ++k) {
            const double t = a0 + (ccw ? 1 : -1) * sweep * k / n;
            pts.push_back(dPOINT(cx + r * std::cos(t), cy + r * std::sin(t)));
        }
    }
    pts.push_back(pts.front());
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, unsigned(pts.size()), 2);
    for (size_t k = 0; k < pts.size(); ++k)
        GEOSCoordSeq_setXY_r(ctx, seq, unsigned(k), pts[k].x, pts[k].y);
    return GEOSGeom_createLinearRing_r(ctx, seq);
}

struct GeosGroup {
    GEOSContextHandle_t ctx;
    GEOSGeometry* polygon = nullptr;
    GEOSGeometry* boundary = nullptr;
    const GEOSPreparedGeometry* prepared = nullptr;
    const GEOSPreparedGeometry* prepared_boundary = nullptr;

    GeosGroup(GEOSContextHandle_t c, const lPOLYGROUP& g) : ctx(c) {
        std::vector<GEOSGeometry*> holes;
        for (const lPOLY* h = g.holes(); h; h = h->next)
            holes.push_back(geos_ring(ctx, *h));
        polygon = GEOSGeom_createPolygon_r(ctx, geos_ring(ctx, *g.polygons), holes.data(),
                                           unsigned(holes.size()));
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
        if (d > pip_tolerance + k_sagitta) {
            ++tally.far;
            const bool group_inside = reference.contains_point(x, y);
            if (ours != geos_inside || ours != group_inside) {
                ++failures;
                ADD_FAILURE() << what << ": (" << x << ", " << y << ") distance " << d
                              << " edge tree " << ours << " GEOS " << geos_inside << " lPOLYGROUP "
                              << group_inside;
            }
        } else if (d < pip_tolerance - k_sagitta) {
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

class GeosCrossCheck : public FoundationTestEnv {
protected:
    void SetUp() override {
        FoundationTestEnv::SetUp();
        ctx = GEOS_init_r();
    }
    void TearDown() override {
        GEOS_finish_r(ctx);
        FoundationTestEnv::TearDown();
    }
    GEOSContextHandle_t ctx = nullptr;
};

// The region contours of a Gerber file, each as a polygon group (arcs kept).
std::vector<std::unique_ptr<lPOLYGROUP>> read_regions(const std::string& path) {
    UnitsScope units(1000, 0);
    IMPORT_OPTIONS options;
    init_gerber_options(options, true);
    g_import_transform = IMPORT_TRANSFORM{};
    READER_FILE file;
    file.path = path.c_str();
    CollectingSink sink;
    GerberReader reader(sink, options, file);
    EXPECT_TRUE(reader.ReadGerber()) << path;
    std::vector<std::unique_ptr<lPOLYGROUP>> out;
    for (const CollectedObject& o : sink.objects) {
        if (o.kind != 3 || o.edges.empty())
            continue;
        lPOLY_COLLECTOR c;
        c.start();
        for (const CollectedObject::Edge& e : o.edges) {
            c.add_point(e.from);
            if (e.is_arc)
                c.add_arc(e.arc, (e.arc.quadrants & ARC_FROM_CCW) ? 1 : 0);
            else
                c.add_point(e.to);
        }
        lPOLY p;
        if (c.make_polygon(p))
            out.push_back(std::make_unique<lPOLYGROUP>(p));
    }
    return out;
}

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
