/*
 * Converts a ring between its packed word array and one record per vertex. A straight vertex takes
 * two words; an arc vertex takes seven, with marker, centre, radius and flags ahead of the point.
 * Both writers share one packing routine, so their layouts agree.
 */
#include "geometry/ring_vertices.h"

#include "geometry/lPOLY.h"

std::vector<RING_VERTEX> read_ring_vertices(const lPOLY& poly) {
    std::vector<RING_VERTEX> v;
    v.reserve(size_t(poly.count > 0 ? poly.count : 0));
    // Steps by each vertex's own size, so i lands on the first word of a vertex.
    for (int32_t i = 0; i < poly.used; i += poly.vertex_size(i)) {
        RING_VERTEX x;
        const int32_t* w = poly.coords + i;
        if (w[0] == ARC_MARKER) {
            x.arc = true;
            x.cx = w[1];
            x.cy = w[2];
            x.r = w[3];
            x.f = w[4];
            x.p = {w[5], w[6]};
        } else {
            x.p = {w[0], w[1]};
        }
        v.push_back(x);
    }
    return v;
}

namespace {

template <class SINK> void emit(const std::vector<RING_VERTEX>& v, SINK put) {
    for (const RING_VERTEX& x : v) {
        if (x.arc) {
            put(ARC_MARKER);
            put(x.cx);
            put(x.cy);
            put(x.r);
            put(x.f);
        }
        put(x.p.x);
        put(x.p.y);
    }
}

} // namespace

// Leaves the polygon's used and count fields alone; the caller has to store the returned length.
int32_t write_ring_vertices_in_place(lPOLY& poly, const std::vector<RING_VERTEX>& v) {
    int32_t k = 0;
    emit(v, [&](int32_t w) { poly.coords[k++] = w; });
    return k;
}

std::vector<int32_t> ring_vertex_words(const std::vector<RING_VERTEX>& v) {
    std::vector<int32_t> words;
    // Seven words is the largest vertex, so the vector does not grow again.
    words.reserve(v.size() * 7);
    emit(v, [&](int32_t w) { words.push_back(w); });
    return words;
}
