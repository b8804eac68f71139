#pragma once
// The points through which a polygon passes more than once, each with the direction in which
// the polygon leaves it there: what the junction graph needs to split a self-touching polygon
// into simple ones, and what the hole merging of the set operations uses.
//
// `DUPLICATE_VERTICES<L_VERTEX>` names each pass by the edge of the polygon's edge chain that
// starts there (the chain is the caller's and must outlive the records); it is sorted by point.
// `DUPLICATE_VERTICES<POINT_AND_POS>` names each pass by its vertex word index and is sorted by
// point and then by leaving direction (pseudo-angle, ascending). Both hold only the records of
// points met two or more times, each point's records together; a polygon of fewer than 4
// vertices gives none. Plain values, no shared state; allocation failure throws std::bad_alloc.

#include "foundation/geometry_types.h"
#include "geometry/EDGE_CHAIN.h"

#include <cstdint>
#include <vector>

class lPOLY;

struct L_VERTEX {
    lPOINT point;
    lPOLY_EDGE* edge = nullptr; // the chain's edge that starts at the point
};

struct POINT_AND_POS {
    lPOINT point;
    int32_t position = 0; // word index of the vertex
};

template <class T> class DUPLICATE_VERTICES;

template <> class DUPLICATE_VERTICES<L_VERTEX> : public std::vector<L_VERTEX> {
public:
    const lPOLY* polygon = nullptr;
    EDGE_CHAIN* chain = nullptr;

    // Rebuilds `chain` from the polygon (one edge per vertex) and lists the repeated starts.
    DUPLICATE_VERTICES(const lPOLY& poly, EDGE_CHAIN& chain);

    // Pseudo-angle of the direction in which the edge of record i leaves its start point.
    uint32_t direction(size_t i) const;
    uint32_t exit_angle(size_t i) const { return direction(i); }
};

template <> class DUPLICATE_VERTICES<POINT_AND_POS> : public std::vector<POINT_AND_POS> {
public:
    const lPOLY* polygon = nullptr;

    // Consecutive equal vertices count once.
    explicit DUPLICATE_VERTICES(const lPOLY& poly);

    // Pseudo-angle of the edge leaving the vertex of record i (lPOLY::start_direction).
    uint32_t direction(size_t i) const;
    uint32_t exit_angle(size_t i) const { return direction(i); }
    // The record number of the vertex at that word index, or -1 when its point is not repeated.
    int find(int32_t position) const;
    int find_pos(int32_t position) const { return find(position); }
};
