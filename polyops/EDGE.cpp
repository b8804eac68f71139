/*
 * Carries a trace or arc as a free-standing edge together with the region and item it came from,
 * and writes lists of such edges back as new elements. An arc keeps its start and end relative to
 * its centre and a straight edge keeps them as positions, so code that needs a position goes
 * through start_point or end_point.
 */
#include "polyops/EDGE.h"

#include "database/EL_PLACE.h"
#include "database/REGION.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "geometry/edge_intersection.h"

#include <algorithm>

#include <cmath>

EDGE::EDGE(const DBP& element) : region(element.region), item(element.item) {
    const int kind = element.region && element.item ? int(element.region->kind) : int(KIND_NONE);
    if (kind == KIND_TRACE) {
        const END_PTS& s = static_cast<const TRACE_ITEM*>(element.item)->seg;
        edge.start = s.p1;
        edge.end = s.p2;
        edge.flags = EDGE_FLAGS_STRAIGHT;
        return;
    }
    if (kind == KIND_ARC) {
        static_cast<lARC&>(edge) = static_cast<const ARC_ITEM*>(element.item)->arc;
        edge.flags = EDGE_FLAGS_ARC;
        return;
    }
    // An empty handle or any other kind gets invalid coordinates, so the edge can be recognised as
    // holding no geometry.
    edge.start = edge.end = edge.centre = lPOINT::invalid();
    edge.radius = INVALID_COORD;
    edge.flags = EDGE_FLAGS_STRAIGHT;
}

EDGE EDGE::straight(const END_PTS& s, REGION* region, ITEM_LINK* item) {
    EDGE e;
    e.edge.start = s.p1;
    e.edge.end = s.p2;
    e.region = region;
    e.item = item;
    return e;
}

EDGE EDGE::arc(const lARC& a, REGION* region, ITEM_LINK* item) {
    EDGE e;
    static_cast<lARC&>(e.edge) = a;
    e.edge.flags = EDGE_FLAGS_ARC;
    e.region = region;
    e.item = item;
    return e;
}

lPOINT EDGE::start_point() const {
    // An arc with centre (100, 100) and stored start (10, 0) begins at (110, 100).
    return is_arc() ? edge.centre + edge.start : edge.start;
}

lPOINT EDGE::end_point() const {
    return is_arc() ? edge.centre + edge.end : edge.end;
}

lARC EDGE::as_arc() const {
    return static_cast<const lARC&>(edge);
}

lRECT EDGE::box() const {
    // Comes first because the marker coordinates would otherwise be taken for a real and enormous
    // box.
    if (is_invalid())
        return lRECT::empty();
    if (is_arc())
        return as_arc().bounding_box();
    return lRECT(END_PTS(edge.start, edge.end));
}

double EDGE::length() const {
    if (is_invalid())
        return 0;
    // Arc length is the sweep in radians times the radius: a quarter turn at radius 100 gives
    // about 157.
    if (is_arc())
        return as_arc().sweep_angle() * edge.radius;
    return std::hypot(double(edge.end.x) - edge.start.x, double(edge.end.y) - edge.start.y);
}

std::vector<lPOINT> edge_meeting_points(const lPOLY_EDGE& a, const lPOLY_EDGE& b) {
    std::vector<lPOINT> out;
    if (a.start.is_invalid() || b.start.is_invalid())
        return out;
    const END_PTS m = intersect_edges_rounded(a, b);
    if (!m.p1.is_invalid())
        out.push_back(m.p1);
    // Two meetings can round to the same point, which is then listed once. The empty test also
    // guards front() when only the second point is valid.
    if (!m.p2.is_invalid() && (out.empty() || m.p2 != out.front()))
        out.push_back(m.p2);
    return out;
}

// The sums are made in 64 bits and then limited to the valid coordinate range, so a box near the
// limit stops there and does not wrap round.
lRECT grown_box(const lRECT& box, int64_t d) {
    auto clamp = [](int64_t v) {
        return int32_t(std::clamp<int64_t>(v, -INVALID_COORD, INVALID_COORD));
    };
    return lRECT(clamp(box.xmin - d), clamp(box.ymin - d), clamp(box.xmax + d),
                 clamp(box.ymax + d));
}

int add_edges_as_elements(const std::list<EDGE>& edges, int table) {
    int added = 0;
    for (const EDGE& e : edges) {
        if (!e.region || e.is_invalid())
            continue;
        EL_PLACE place = EL_PLACE::of_region(e.region);
        // The place is taken from the source region, and only its table is replaced by the
        // caller's.
        place.table = table;
        const int kind = e.is_arc() ? KIND_ARC : KIND_TRACE;
        place.add_region(kind, e.region->slot);
        const bool ok = e.is_arc() ? add_arc_item(e.as_arc()) : add_trace_item(e.segment());
        if (!ok)
            continue;
        ++added;
        const int old_kind = e.region->kind;
        // The net is copied only from an original trace or arc. The new item is reached through
        // the walk cursor, so this must directly follow the successful add.
        if (e.item && (old_kind == KIND_TRACE || old_kind == KIND_ARC)) {
            const int32_t* from = item_net_word(old_kind, e.item);
            if (int32_t* to = item_net_word(kind, g_walk_cursor.item); from && to)
                *to = *from;
        }
    }
    return added;
}
