#pragma once
// The pairs of boxes that meet (closed ranges on both axes) among boxes sorted by their low end
// on one axis, the sweep axis: for box i, the later boxes j > i that meet it, in ascending
// order, exactly what a sweep along the axis finds by testing every later box that starts
// before box i ends. The sweep tests all of those; where many boxes overlap on the sweep axis
// but lie apart on the other (a long band of a layer swept along its short side) that is far
// more than the pairs that meet. Here the other axis is cut into cells, each box filed in the
// cells its range covers (a box reaching over many cells kept apart, in a list of its own), and
// box i looks only in its own cells. Memory: one index per box and cell covered. No
// process-wide state; an object is only read after it is made; allocation failure throws
// std::bad_alloc.

#include "foundation/geometry_types.h"

#include <cstdint>
#include <vector>

class BOX_PAIRS {
public:
    // The boxes (not copied: they must outlive the object and not change), sorted by their low
    // end on `axis` (0 x, 1 y).
    BOX_PAIRS(const std::vector<lRECT>& boxes, int axis);

    // The boxes j > i that meet box i, ascending, into `out` (cleared first).
    void later_meeting(size_t i, std::vector<uint32_t>& out) const;

private:
    int32_t cell_of(int32_t v) const;
    bool meet(size_t i, size_t j) const;
    // Appends the boxes of the run [begin, end) of `list` that come after i, start on the axis
    // before box i ends and meet it (those filed in an earlier cell that both cover only from
    // that cell: `first_common`).
    void scan(size_t i, const uint32_t* begin, const uint32_t* end, int32_t cell,
              std::vector<uint32_t>& out) const;

    const std::vector<lRECT>& boxes_;
    int axis_ = 0;
    // Plain sweep for a few boxes: no cells.
    bool plain_ = true;
    int64_t low_ = 0;
    int64_t width_ = 1;
    int32_t cells_ = 0;
    std::vector<uint32_t> start_; // cells_ + 1 offsets into filed_
    std::vector<uint32_t> filed_; // per cell, box indices ascending
    std::vector<uint32_t> wide_;  // boxes covering more than k_max_cells cells, ascending
    std::vector<char> is_wide_;
};
