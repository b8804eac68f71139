#pragma once
// Edge overlaps: the shared stretches of collinear straight edges of an edge chain cancelled
// (a boundary that doubles back on itself, two polygons that share a side), leaving only the
// parts that are not shared. Arcs are never cancelled. Plain values, no shared state;
// allocation failure throws std::bad_alloc and leaves the chain as it was.

#include "foundation/geometry_types.h"

#include <vector>

class EDGE_CHAIN;

// The pieces of two segments that lie on one line and share more than a point: each
// normalised to start at its smaller end (x, then y), A the one starting first; [A] when equal,
// else [A.start, B.start] when the starts differ, the common stretch, and the stretch between
// the two ends when they differ. The index of the common stretch, or -1 (pieces left empty)
// when the segments are not on one line or meet in one point at most.
int overlap_pieces(const END_PTS& a, const END_PTS& b, std::vector<END_PTS>& pieces);

// True when something was cancelled: the chain then holds the surviving straight edges (not as
// a connected path) followed by the arcs in their old order. False leaves the chain alone.
bool remove_overlaps(EDGE_CHAIN& chain);
