#pragma once
// The index of the limit frames that the design checks query while the limits are active: a box
// quadtree over the union of the frames with one entry per frame. An index without a tree (the
// limits were not active when it was built) answers every query with false. It lives for one
// check run. User-interface thread only; building may throw std::bad_alloc.

#include "foundation/geometry_types.h"
#include "geometry/BOX_TREE.h"

#include <memory>
#include <vector>

struct LIMITS;

class LIMITS_INDEX {
public:
    // A tree over the frames (depth for their count), replacing any earlier one.
    void build(const std::vector<LIMITS>& frames);
    bool has_tree() const { return tree_ != nullptr; }

    // The point touches a frame (bounds inclusive).
    bool hits_xy(int32_t x, int32_t y) const { return hits_point(lPOINT{x, y}); }
    bool hits_point(const lPOINT& p) const;
    // The box (normalised first) meets a frame.
    bool hits_box(lRECT box) const;

private:
    std::unique_ptr<BOX_TREE> tree_;
};
