#include "geometry/ROUTING_PATH.h"

#include "geometry/lPOLY_COLLECTOR.h"

#include <algorithm>
#include <climits>
#include <cmath>

int ROUTING_PATH::compensation_side() const {
    if (!(compensation & k_rout_compensated))
        return 0;
    return (compensation & k_rout_positive_side) ? 2 : 1;
}

void ROUTING_PATH::set_compensation_side(int side) {
    compensation &= uint8_t(~(k_rout_compensated | k_rout_positive_side));
    if (side == 1)
        compensation |= k_rout_compensated;
    else if (side == 2)
        compensation |= k_rout_compensated | k_rout_positive_side;
}

double ROUTING_PATH::length() const {
    double total = path.count > 1 ? path.perimeter() : 0.0;
    if (lead.mode != 0)
        total += std::hypot(double(lead_end.x) - lead_start.x, double(lead_end.y) - lead_start.y);
    return total;
}

void ROUTING_PATH::update_entry_direction() {
    entry_direction = {};
    if (path.count < 2)
        return;
    const END_PTS ends = path.edge_end_points(0);
    // Valid coordinates keep the difference in range; others are pinned rather than wrapped.
    auto diff = [](int32_t a, int32_t b) {
        return int32_t(std::clamp<int64_t>(int64_t(a) - b, INT32_MIN + 1, INT32_MAX - 1));
    };
    entry_direction = {diff(ends.p2.x, ends.p1.x), diff(ends.p2.y, ends.p1.y)};
}

bool make_routing_path(lPOLY_COLLECTOR& collector, int32_t tool, int side, bool closed,
                       ROUTING_PATH& target) {
    collector.set_open(!closed);
    lPOLY path;
    if (!collector.get(path))
        return false;
    path.recount();
    path.recompute_arc_flag();
    target.path = std::move(path);
    target.tool = tool;
    target.set_compensation_side(side);
    target.lead = ROUTING_LEAD{};
    target.update_entry_direction();
    return true;
}
