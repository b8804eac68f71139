// Arc repairs of whole polygons and the edge-by-edge transform.

#include "geometry/EDGE_CHAIN.h"
#include "geometry/arc_straightening.h"
#include "geometry/lPOLY.h"
#include "geometry/transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

bool lPOLY::repair_arc_radii() {
    if (!has_arcs() || count <= 2)
        return false;
    EDGE_CHAIN chain(*this, false);
    bool changed = false;
    chain.for_each_edge([&](lPOLY_EDGE& e) {
        if (e.is_arc() && vector_length(e.start) != vector_length(e.end)) {
            if (e.complete_arc())
                changed = true;
        }
    });
    if (changed)
        assign_edge_chain(chain);
    return changed;
}

bool RebuildPolyArcs(lPOLY& poly) {
    EDGE_CHAIN chain;
    chain.open = poly.is_open();
    int32_t last = poly.last_vertex_index();
    for (int32_t i = 0;;) {
        if (chain.open && i == last)
            break;
        lPOLY_EDGE e = poly.get_edge(i);
        if (e.is_arc()) {
            e.to_clockwise_form();
            e.fix_arc_centre();
            e.from_clockwise_form();
            // Cut at every axis crossing, so no arc is lost to a chord.
            split_arc_edge(e, chain.edges);
        } else {
            chain.edges.push_back(e);
        }
        i = poly.next_vertex_index(i);
        if (i == 0)
            break;
    }
    uint32_t keep = poly.flags & (POLY_ORIENT_KNOWN | POLY_CLOCKWISE | POLY_MARK);
    poly.assign_edge_chain(chain);
    poly.flags |= keep;
    return true;
}

void lPOLY::fix_arc_records() {
    remove_redundant_vertices(0);
    if (is_degenerate()) {
        release_coords();
        return;
    }
    if (has_arcs()) {
        for (int32_t i = 0; i < used; i += vertex_size(i)) {
            if (coords[i] != ARC_MARKER)
                continue;
            lPOLY_EDGE e = get_edge(i);
            e.to_clockwise_form();
            e.fix_arc_centre();
            if (!signs_compatible(e.start.x, e.start.y, e.end.x, e.end.y)) {
                RebuildPolyArcs(*this);
                break;
            }
            coords[i + 1] = e.centre.x;
            coords[i + 2] = e.centre.y;
            coords[i + 3] = e.radius;
        }
    }
    recount();
}

bool straighten_arcs_where(lPOLY& poly,
                           const std::function<bool(lPOINT p, lPOINT q, int32_t radius)>& straighten) {
    if (!poly.has_arcs() || poly.count < 2)
        return false;
    std::vector<int32_t> words;
    words.reserve(size_t(poly.used));
    bool changed = false;
    for (int32_t i = 0; i < poly.used; i += poly.vertex_size(i)) {
        const lPOINT p = poly.vertex_point(i);
        if (poly.coords[i] == ARC_MARKER) {
            const lPOINT q = poly.vertex_point(poly.next_vertex_index(i));
            if (!straighten(p, q, poly.coords[i + 3])) {
                words.insert(words.end(), poly.coords + i, poly.coords + i + 7);
                continue;
            }
            changed = true;
        }
        words.push_back(p.x);
        words.push_back(p.y);
    }
    if (!changed)
        return false;
    const uint32_t keep = poly.flags & (POLY_ORIENT_KNOWN | POLY_CLOCKWISE | POLY_MARK | POLY_OPEN);
    poly.set_coords(words.data(), int32_t(words.size()), poly.count);
    poly.recount();
    poly.flags |= keep;
    return true;
}

bool lPOLY::straighten_flat_arcs() {
    return straighten_arcs_where(*this, [](lPOINT p, lPOINT q, int32_t) {
        return p.x == q.x || p.y == q.y;
    });
}

namespace {

// lPOLY::transform's path for a polygon of straight edges whose array it owns: in place,
// without an edge chain.
void transform_straight_edges(lPOLY& poly) {
    // Each vertex turns once, in place; then the edges that collapsed to a point are dropped as
    // the edge chain drops them: a vertex is kept when it differs from the one after it (in a
    // closed ring the last is compared with the first), and an open polyline keeps the end of
    // its last edge. The kept vertices never run ahead of the ones still to be read, and the
    // first vertex stays where it is, so the array is compacted where it lies.
    //
    // A normalised polygon that the transform carries exactly onto the grid with every edge's
    // length kept (a quarter turn or a mirror about a grid point) is normalised still: the
    // normalisation that follows a transform would find nothing to change, so its flag stays.
    const int32_t n = poly.count;
    int32_t* const w = poly.coords;
    bool isometric = (poly.flags & POLY_NORMALIZED) != 0;
    const auto squared = [](lPOINT a, lPOINT b) {
        const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
        return dx * dx + dy * dy;
    };
    lPOINT first_before, previous_before;
    for (int32_t i = 0; i < n; ++i) {
        const lPOINT before(w[2 * i], w[2 * i + 1]);
        dPOINT d(before);
        current_transform_fn(&d);
        // As lPOINT::transform: a point that leaves the 32-bit range becomes the invalid point.
        const lPOINT p = std::fabs(d.x) < 2147483647.0 && std::fabs(d.y) < 2147483647.0
                             ? d.round()
                             : lPOINT::invalid();
        if (isometric)
            isometric = d.x == p.x && d.y == p.y &&
                        (i == 0 || squared(before, previous_before) ==
                                       squared(p, lPOINT(w[2 * i - 2], w[2 * i - 1])));
        if (i == 0)
            first_before = before;
        previous_before = before;
        w[2 * i] = p.x;
        w[2 * i + 1] = p.y;
    }
    const lPOINT first(w[0], w[1]);
    if (isometric && !poly.is_open())
        isometric = squared(previous_before, first_before) ==
                    squared(lPOINT(w[2 * n - 2], w[2 * n - 1]), first);
    const bool open = poly.is_open();
    const int32_t edges = open ? n - 1 : n;
    int32_t kept = 0;
    lRECT box;
    const auto keep = [&](lPOINT p) {
        w[2 * kept] = p.x;
        w[2 * kept + 1] = p.y;
        ++kept;
        box.xmin = std::min(box.xmin, p.x);
        box.ymin = std::min(box.ymin, p.y);
        box.xmax = std::max(box.xmax, p.x);
        box.ymax = std::max(box.ymax, p.y);
    };
    bool any_edge = false;
    lPOINT last_end_point;
    for (int32_t i = 0; i < edges; ++i) {
        const lPOINT a(w[2 * i], w[2 * i + 1]);
        const lPOINT b = i + 1 < n ? lPOINT(w[2 * i + 2], w[2 * i + 3]) : first;
        if (a == b)
            continue;
        keep(a);
        any_edge = true;
        last_end_point = b;
    }
    if (open && any_edge)
        keep(last_end_point);
    poly.used = 2 * kept;
    poly.count = kept;
    poly.box = box;
    poly.flags &= ~POLY_HAS_ARCS;
    if (!isometric || kept != n)
        poly.flags &= ~POLY_NORMALIZED;
}

} // namespace

void lPOLY::transform(bool keep_orientation) {
    if (!has_arcs() && owns_coords() && coords && count >= 2 && used == 2 * count) {
        transform_straight_edges(*this);
        if (!keep_orientation)
            flags &= ~(POLY_ORIENT_KNOWN | POLY_CLOCKWISE);
        return;
    }
    EDGE_CHAIN chain(*this, false);
    chain.for_each_edge([&](lPOLY_EDGE& e) { e.transform(keep_orientation); });
    assign_edge_chain(chain);
    if (!keep_orientation)
        flags &= ~(POLY_ORIENT_KNOWN | POLY_CLOCKWISE);
}

void lPOLY::rotate(double degrees) {
    if (degrees == 0.0)
        return;
    {
        TRANSFORM_STATE saved;
        current_rotation.set_angle_and_apply(degrees);
        transform(true);
    }
    normalize(0, 3);
}
