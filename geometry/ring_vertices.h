#pragma once
// The vertices of a polygon ring as records (an arc vertex's header unpacked), for the passes
// that edit a ring vertex by vertex (normalisation, repair): read from a polygon, written back
// into its own array or into fresh words. No shared state.

#include "foundation/geometry_types.h"

#include <cstdint>
#include <vector>

class lPOLY;

// One vertex; `arc` means the edge that leaves it is an arc (centre, radius, arc flags).
struct RING_VERTEX {
    bool arc = false;
    int32_t cx = 0, cy = 0, r = 0, f = 0;
    lPOINT p;

    lPOINT centre() const { return {cx, cy}; }
};

std::vector<RING_VERTEX> read_ring_vertices(const lPOLY& poly);
// Into the polygon's own array, which must hold them (a pass that never adds vertices); returns
// the new used length.
int32_t write_ring_vertices_in_place(lPOLY& poly, const std::vector<RING_VERTEX>& v);
// The vertex-array words of the records.
std::vector<int32_t> ring_vertex_words(const std::vector<RING_VERTEX>& v);
