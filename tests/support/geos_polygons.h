#pragma once
// Our polygons as GEOS geometries, for the cross-checks against GEOS (libgeos-dev, tests only;
// a test folder that includes this links GEOS in its deps.cmake). Arcs are densified to a
// sagitta of k_geos_sagitta unit.

#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "densified_ring.h"
#include "support/foundation_test_env.h"

#include <geos_c.h>

#include <cmath>
#include <vector>

inline constexpr double k_geos_sagitta = 0.05;

// The ring of a polygon as a GEOS linear ring, arcs densified (to a coarser sagitta when given).
inline GEOSGeometry* geos_ring(GEOSContextHandle_t ctx, const lPOLY& p,
                               double sagitta = k_geos_sagitta) {
    std::vector<dPOINT> pts = densified_ring(p, sagitta);
    pts.push_back(pts.front());
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, unsigned(pts.size()), 2);
    for (size_t k = 0; k < pts.size(); ++k)
        GEOSCoordSeq_setXY_r(ctx, seq, unsigned(k), pts[k].x, pts[k].y);
    return GEOSGeom_createLinearRing_r(ctx, seq);
}

// The group as a GEOS polygon (outline and holes); the caller destroys it.
inline GEOSGeometry* geos_polygon(GEOSContextHandle_t ctx, const lPOLYGROUP& g,
                                  double sagitta = k_geos_sagitta) {
    std::vector<GEOSGeometry*> holes;
    for (const lPOLY* h = g.holes(); h; h = h->next)
        holes.push_back(geos_ring(ctx, *h, sagitta));
    return GEOSGeom_createPolygon_r(ctx, geos_ring(ctx, *g.polygons, sagitta), holes.data(),
                                    unsigned(holes.size()));
}

// The union of a chain's groups (board-sized copper takes a coarser sagitta); the caller
// destroys it.
inline GEOSGeometry* geos_chain_union(GEOSContextHandle_t ctx, const lPOLYGROUP_CHAIN& chain,
                                      double sagitta = k_geos_sagitta) {
    std::vector<GEOSGeometry*> polygons;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        polygons.push_back(geos_polygon(ctx, *g, sagitta));
    GEOSGeometry* all = GEOSGeom_createCollection_r(ctx, GEOS_GEOMETRYCOLLECTION, polygons.data(),
                                                    unsigned(polygons.size()));
    GEOSGeometry* u = GEOSUnaryUnion_r(ctx, all);
    GEOSGeom_destroy_r(ctx, all);
    return u;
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
