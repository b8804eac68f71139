#pragma once
// Our polygons as GEOS geometries, for the cross-checks against GEOS (libgeos-dev, tests only;
// a test folder that includes this links GEOS in its deps.cmake). Arcs are densified to a
// sagitta of k_geos_sagitta unit.

#include "geometry/lPOLYGROUP.h"
#include "support/foundation_test_env.h"

#include <geos_c.h>

#include <cmath>
#include <vector>

inline constexpr double k_geos_sagitta = 0.05;

// The ring of a polygon as a GEOS linear ring, arcs densified.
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
        const double step = 2 * std::acos(1 - k_geos_sagitta / r);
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

// The group as a GEOS polygon (outline and holes); the caller destroys it.
inline GEOSGeometry* geos_polygon(GEOSContextHandle_t ctx, const lPOLYGROUP& g) {
    std::vector<GEOSGeometry*> holes;
    for (const lPOLY* h = g.holes(); h; h = h->next)
        holes.push_back(geos_ring(ctx, *h));
    return GEOSGeom_createPolygon_r(ctx, geos_ring(ctx, *g.polygons), holes.data(),
                                    unsigned(holes.size()));
}

// A GEOS context for one test.
class GeosContext {
public:
    GeosContext() : ctx(GEOS_init_r()) {}
    ~GeosContext() { GEOS_finish_r(ctx); }
    GeosContext(const GeosContext&) = delete;
    GeosContext& operator=(const GeosContext&) = delete;
    GEOSContextHandle_t ctx;
};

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
