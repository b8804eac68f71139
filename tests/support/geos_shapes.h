#pragma once
// Shared helpers of the GEOS cross-checks (tests only; include from test folders that link GEOS):
// polygon rings as GEOS geometries with arcs densified, and the region contours of a Gerber file
// as polygon groups.

#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "gerber_nc_import/GerberReader.h"
#include "gerber_nc_import/IMPORT_TRANSFORM.h"
#include "support/foundation_test_env.h"
#include "support/foundation_units_scope.h"
#include "support/gerber_collecting_sink.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The sagitta to which arcs are densified for GEOS.
inline constexpr double k_sagitta = 0.05;

// The ring of a polygon as GEOS coordinates, arcs densified.
inline GEOSGeometry* geos_ring(GEOSContextHandle_t ctx, const lPOLY& p) {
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
        if (sweep == 0) // an arc that ends where it starts is a full circle
            sweep = 2 * M_PI;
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

// The group as a GEOS polygon (outline and holes).
inline GEOSGeometry* geos_polygon(GEOSContextHandle_t ctx, const lPOLYGROUP& g) {
    std::vector<GEOSGeometry*> holes;
    for (const lPOLY* h = g.holes(); h; h = h->next)
        holes.push_back(geos_ring(ctx, *h));
    return GEOSGeom_createPolygon_r(ctx, geos_ring(ctx, *g.polygons), holes.data(),
                                    unsigned(holes.size()));
}

// Reads a Gerber file into the sink, with the units the board tests use.
inline void read_gerber_into(const std::string& path, CollectingSink& sink) {
    UnitsScope units(1000, 0);
    IMPORT_OPTIONS options;
    init_gerber_options(options, true);
    g_import_transform = IMPORT_TRANSFORM{};
    READER_FILE file;
    file.path = path.c_str();
    GerberReader reader(sink, options, file);
    EXPECT_TRUE(reader.ReadGerber()) << path;
}

// The region contours of a Gerber file, each as a polygon group (arcs kept).
inline std::vector<std::unique_ptr<lPOLYGROUP>> read_regions(const std::string& path) {
    CollectingSink sink;
    read_gerber_into(path, sink);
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

// A test with a GEOS context of its own.
class GeosTestEnv : public FoundationTestEnv {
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
