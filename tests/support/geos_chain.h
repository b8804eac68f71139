/*
 * Turns each group into one GEOS polygon, its first ring as shell and the rest as holes, then
 * merges them all in a single unary union. Ownership moves upward: a coordinate sequence goes into
 * its ring, rings into their polygon, polygons into the collection, so destroying the collection
 * frees everything but the result, which the caller destroys.
 */
#pragma once
// The union of a chain of polygon groups as a GEOS geometry (arcs as chords of sagitta 1), for
// the tests that check areas against GEOS (they link libgeos_c themselves).

#include "geometry/CHORD_PARAMS.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"

#include <geos_c.h>

#include <vector>

inline GEOSGeometry* geos_chain(GEOSContextHandle_t ctx, const lPOLYGROUP_CHAIN& chain) {
    std::vector<GEOSGeometry*> polygons;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next) {
        std::vector<GEOSGeometry*> rings;
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            // Chording works on a copy, so the chain's own arcs stay as they are.
            lPOLY flat(*p);
            CHORD_PARAMS chords;
            chords.mode = 3;
            chords.sagitta = 1;
            flat.arcs_to_chords(chords, 0xFFFFFFFFu);
            // GEOS wants a ring closed explicitly, hence one extra coordinate repeating the first:
            // a square has count 4 and takes 5.
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, unsigned(flat.count + 1), 2);
            int n = 0;
            lPOINT first;
            for (int32_t i = 0; n < flat.count; i = flat.next_vertex_index(i), ++n) {
                const lPOINT v = flat.vertex_point(i);
                if (n == 0)
                    first = v;
                GEOSCoordSeq_setXY_r(ctx, seq, unsigned(n), v.x, v.y);
            }
            GEOSCoordSeq_setXY_r(ctx, seq, unsigned(n), first.x, first.y);
            rings.push_back(GEOSGeom_createLinearRing_r(ctx, seq));
        }
        GEOSGeometry* shell = rings[0];
        polygons.push_back(
            GEOSGeom_createPolygon_r(ctx, shell, rings.data() + 1, unsigned(rings.size() - 1)));
    }
    GEOSGeometry* all = GEOSGeom_createCollection_r(ctx, GEOS_GEOMETRYCOLLECTION, polygons.data(),
                                                    unsigned(polygons.size()));
    GEOSGeometry* u = GEOSUnaryUnion_r(ctx, all);
    GEOSGeom_destroy_r(ctx, all);
    return u;
}
