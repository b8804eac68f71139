#pragma once
// References to edges and points of a polygon ring, and forward cursors over it. None of these
// own the polygon; the polygon must outlive them and keep its array while they are used.

#include "geometry/lPOLY.h"

#include <cstdint>

// One edge, named by the word index of its start vertex.
struct lpEDGE_PTR {
    const lPOLY* poly = nullptr;
    int32_t index = 0;

    lPOINT start_point() const { return poly->vertex_point(index); }
    lPOINT end_point() const { return poly->vertex_point(poly->next_vertex_index(index)); }
    lPOINT chord() const { return end_point() - start_point(); }
    // The edge in clockwise form.
    lPOLY_EDGE get_edge() const { return poly->get_edge_cw(index); }
    bool has_unequal_radii() const;
    int vertical_sense() const;
    // Degrees, counter-clockwise, from the arriving direction of the previous edge to the
    // leaving direction of this one.
    double corner_angle() const;
    // 0 unrelated (different polygons included), 1 the same edge, 2 a follows b (b's next vertex
    // is a's start), 3 b follows a (polysets/edge_contacts.cpp).
    static int adjacency(const lpEDGE_PTR& a, const lpEDGE_PTR& b);
};

// A point (x, y) lying on the edge that starts at word index `index`.
struct RING_CURSOR {
    const lPOLY* poly = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    int32_t index = 0;

    // Moves the point a distance along the ring (forward in ring order, or backward). It stops
    // at the end (or start) of an open polyline and stays put when the walk would come back to
    // the edge it started on.
    void advance(double distance, bool forward);
};

// A forward cursor over the vertices; index -1 before the first step.
struct VERTEX_CURSOR {
    uint32_t lead = 0;
    const lPOLY* poly = nullptr;
    int32_t index = -1;

    // First call: vertex 0, true when the polygon is usable; later calls: the next vertex,
    // false when the walk wraps to vertex 0.
    bool next();
    lPOINT point() const { return poly->vertex_point(index); }
    lPOLY_EDGE edge() const { return poly->get_edge(index); }
};

// lPOLY::contains_point as a plain function, for searches that take a point predicate.
int poly_contains_point_cb(const lPOLY* poly, int32_t x, int32_t y);
// Three-way comparisons; x is compared as an unsigned word.
int compare_point_words(const lPOINT& a, const lPOINT& b);
int compare_segments(const END_PTS& a, const END_PTS& b);
// The segment with the smaller point (x, then y) first.
END_PTS ordered_segment(const lPOINT& p, const lPOINT& q);
