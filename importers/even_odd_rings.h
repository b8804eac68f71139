#pragma once
// The area that rings enclose by the even-odd rule (a point is inside when a ray from it crosses
// the rings an odd number of times), as simple outlines with their holes, for rings that cross
// themselves or each other: a self-crossing star keeps its points and loses its middle, two
// overlapping rings lose what they share. The rings are cut where they meet, edges run twice
// cancel, the remaining edges are turned so that the area lies on their left and walked into
// closed loops (the tightest left turn at every junction, so that loops meeting at a point stay
// apart); counter-clockwise loops are outlines, each clockwise loop a hole of the smallest
// outline around it. Coordinates are whole numbers (the caller's grid); no state.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace even_odd {

using POINT = std::pair<int64_t, int64_t>;
using RING = std::vector<POINT>; // closed: the last point runs back to the first

struct AREA {
    RING outline;             // counter-clockwise
    std::vector<RING> holes;  // clockwise
};

// True with `out` filled when some ring crosses or touches itself or another ring (beyond the
// shared corners of neighbouring edges). False, `out` empty, when no ring meets another or
// itself (the containment of the rings then tells outlines from holes), or when the rings hold
// more than `max_edges` edges or meet in more than that many points (the work grows with the
// square of the pieces they make).
bool resolve_crossings(const std::vector<RING>& rings, std::vector<AREA>& out, size_t max_edges);

} // namespace even_odd
