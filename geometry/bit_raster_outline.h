#pragma once
// Exact outlines of the set cells of a bit raster (a barcode's module matrix, say): every
// boundary between a set and a clear cell becomes an edge, and the edges are linked into rings
// in cell-corner coordinates (x to the right, y up, cell (c, r) covering [c, c + 1] x
// [r, r + 1]). Set cells that touch only at a corner belong to different shapes, so every ring
// is simple. Outlines run counter-clockwise and holes clockwise (set cells on the left); only
// corners are kept, not the points in the middle of straight runs.
//
// Pure functions of their arguments; any thread.

#include "foundation/geometry_types.h"

#include <cstdint>
#include <vector>

struct RASTER_SHAPE {
    std::vector<lPOINT> outline;            // counter-clockwise
    std::vector<std::vector<lPOINT>> holes; // clockwise
};

// `cells` holds width x height bytes, row 0 at the bottom; non-zero means set. The shapes come in
// the order of their lowest, then leftmost cell (rows from the bottom).
std::vector<RASTER_SHAPE> trace_bit_raster(const std::vector<uint8_t>& cells, int width,
                                           int height);
