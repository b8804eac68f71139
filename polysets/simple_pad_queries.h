#pragma once
// Questions about round and rectangular pads reduced to SIMPLE_PAD records (geometry/lPOLY.h:
// kind 0 to 2 a circle of diameter w, above 2 a w x h rectangle; kind 1 gets a simplified cover
// test): contains a point, crossed by a segment, covers another pad, overlaps, closest points,
// growth by an area factor; and SIMPLE_PAD_QT with FindCovered, which finds for a pad another
// pad that it covers. The pads of one question form a list (a vector); a pad's index in it is its
// identity, so that ties between identical pads are broken by list order, the same on every
// run. Free functions stand for the members of the widely included geometry record.
// User-interface thread only (the polygon tests keep process-wide state); allocation failure
// throws std::bad_alloc.

#include "geometry/BOX_TREE.h"
#include "geometry/lPOLY.h"
#include "polysets/pkPOLY.h"

#include <cstddef>
#include <memory>
#include <vector>

// {x - w/2, y - h/2, x - w/2 + w, y - h/2 + h}, halves divided toward zero.
lRECT simple_pad_box(const SIMPLE_PAD& pad);
// Inside the box (edges included); a round pad within half its width of the centre.
bool simple_pad_contains_point(const SIMPLE_PAD& pad, int32_t x, int32_t y);
// The segment crosses into the pad: one end strictly inside and the other not in it at all.
bool simple_pad_crossed_by(const SIMPLE_PAD& pad, const END_PTS& segment);
// `pad` (at index pad_index of the list) is covered by `other` (at other_index): its box lies in
// the other's box and, for kind 1, it is smaller (width first, then height) or, being identical
// in size to another kind-1 pad, it comes first in the list; for other kinds the other's polygon
// contains its polygon.
bool simple_pad_covered_by(const SIMPLE_PAD& pad, size_t pad_index, const SIMPLE_PAD& other,
                           size_t other_index);
bool simple_pad_overlaps(const SIMPLE_PAD& a, const SIMPLE_PAD& b);
// The closest pair of boundary points, the first on a.
END_PTS simple_pad_closest_points(const SIMPLE_PAD& a, const SIMPLE_PAD& b);
// The pad's polygon as a one-polygon group (tag -64), indexed.
std::unique_ptr<pkPOLY> simple_pad_indexed_polygon(const SIMPLE_PAD& pad);
// Makes the pad's area (1 + f) times as large; f = 0 or 1 + f <= 0 changes nothing.
void simple_pad_grow_area(SIMPLE_PAD& pad, double f);

// A quadtree over the pad boxes of a list; the list must outlive the tree and stay unchanged.
class SIMPLE_PAD_QT {
public:
    // The tree's depth follows the pad count up to max_depth levels (7 by default; a panel of
    // many boards needs more, or its leaves grow crowded).
    void build(const std::vector<SIMPLE_PAD>& pads, int max_depth = 7);
    const std::vector<SIMPLE_PAD>* pads() const { return pads_; }
    BOX_TREE& tree() { return tree_; }

private:
    const std::vector<SIMPLE_PAD>* pads_ = nullptr;
    BOX_TREE tree_;
};

// The first pad of the tree that contains the point (simple_pad_contains_point): at each node
// whose box holds the point, the node's own pads first (newest first), then its children from
// the last to the first; the first pad found ends the search, so of two overlapping pads the
// one met first wins. The pad's index in the tree's list, or -1.
long first_pad_containing(SIMPLE_PAD_QT& tree, lPOINT point);

class FindCovered {
public:
    // A pad of the tree that the probe (at index probe of the tree's list) covers, never the
    // probe itself; -1 when none. The answer depends on the pads alone, not on where they are
    // stored.
    static long find(SIMPLE_PAD_QT& tree, size_t probe);
};
