// The offsets of routing paths (ROUTING_PATH, geometry/ROUTING_PATH.h): the polygon offset for
// closed paths that do not cross themselves, the edge-wise offset for the others. This file also
// fills the path's seam to the offset and the crossing test before main.

#include "polyops/routing_path_offset.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/outline_simplification.h"
#include "polyops/polygon_offset.h"
#include "polysets/aperture_outlines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The outline of the largest group of the ring offset by d to its right, in the ring's
// orientation; false when nothing remains.
bool offset_closed_ring(const lPOLY& ring, int32_t d, lPOLY& out) {
    lPOLY copy = ring;
    const bool clockwise = copy.is_clockwise();
    // A counter-clockwise ring has its outside on its right: the width grows the region.
    const int64_t w = clockwise ? -2 * int64_t(d) : 2 * int64_t(d);
    if (w < INT32_MIN || w > INT32_MAX)
        return false;
    lPOLYGROUP_CHAIN chain;
    chain.assign_polygon(copy);
    offset_group_chain(chain, int(w), false);
    chain.keep_largest();
    if (chain.is_empty() || !chain.head->outline())
        return false;
    out = *chain.head->outline();
    out.next = nullptr;
    out.orient(clockwise);
    return out.count >= 2;
}

} // namespace

// The polygon operations library's link options keep this object, and so the filled seam, in
// every program (polyops/sources.cmake).
extern const bool quillon_routing_path_services_filled;
const bool quillon_routing_path_services_filled = [] {
    g_routing_path_services.offset = offset_routing_path;
    g_routing_path_services.ring_crosses_itself = [](const lPOLY& ring) {
        return ring.has_crossings(false);
    };
    return true;
}();

std::unique_ptr<lPOLY> offset_routing_path(const ROUTING_PATH& routing_path, int32_t d,
                                           bool polyline_mode) {
    const lPOLY& path = routing_path.path;
    if (d == 0 || path.count < 2)
        return nullptr;
    auto out = std::make_unique<lPOLY>();
    if (!path.is_open() && !polyline_mode && !path.has_crossings(false)) {
        if (!offset_closed_ring(path, d, *out))
            return nullptr;
        return out;
    }
    *out = path;
    out->remove_redundant_vertices(rout_cleanup_tolerance());
    out->recount();
    const int32_t tolerance = rout_offset_tolerance();
    simplify_outline(*out, std::max(tolerance, int32_t(std::abs(int64_t(d)) / 10)));
    out->offset_edgewise(d, !polyline_mode, uint32_t(tolerance));
    if (out->count < 2)
        return nullptr;
    return out;
}

double ROUTING_PATH::enclosed_area() {
    // What the tool leaves inside the cut: the holes of the region it mills (a closed cut's
    // inner boundary, leads included); an open cut mills none.
    if (const std::unique_ptr<lPOLYGROUP> swept = rout_path_swept_group(*this)) {
        double inside = 0;
        for (const lPOLY* h = swept->holes(); h; h = h->next)
            inside += std::fabs(h->area());
        return inside;
    }
    const lPOLY& c = comp();
    if (c.is_open() || c.count < 2)
        return 0.0;
    return std::fabs(c.area());
}
