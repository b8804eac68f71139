// Edits of routing paths: side and offset mode, start point, direction, path replacement,
// arc and outline clean-ups, transforms; and the construction of paths from collected outlines.

#include "geometry/CHORD_PARAMS.h"
#include "geometry/EDGE_CHAIN.h"
#include "geometry/ROUTING_PATH.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "geometry/outline_simplification.h"

#include <cmath>
#include <iterator>

namespace {

// Changes a routing path's shape, side and start, and builds new paths from collected outlines and
// polylines. An edit changes the stored fields, drops or mirrors the cached compensated path if
// they affect it, and then calls update_entry_direction, which recomputes the lead edges from the
// lead record on comp(). Replacements and transforms that keep the lead read the old lead-in's two
// ends and let from_line derive the record again on the new path. make_routing_path cleans its
// outline first and sets the start before the side.
constexpr int32_t k_short_edge = 50;

// Removes edges of rounded length k_short_edge or less, their neighbours closing the gap.
void merge_short_edges(EDGE_CHAIN& chain) {
    auto& edges = chain.edges;
    // An erased edge hands its start to the next one before that one is measured, so a run of
    // short steps adds up instead of vanishing: with points at 0, 30 and 60 on a line, the first
    // edge goes and the second becomes 0 to 60. The size test keeps at least one edge.
    for (auto it = edges.begin(); it != edges.end() && edges.size() > 1;) {
        if (edge_length_rounded(*it) > k_short_edge) {
            ++it;
            continue;
        }
        const lPOINT from = it->start_point(), to = it->end_point();
        auto next = std::next(it);
        if (next != edges.end()) {
            next->move_end(0, from);
        } else if (chain.open) {
            // The last edge of an open chain has no successor, so the previous edge is stretched
            // to keep the path's far end in place.
            std::prev(it)->move_end(1, to);
        } else {
            edges.front().move_end(0, from);
        }
        it = edges.erase(it);
    }
}

bool coords_in_range(const lPOLY& poly) {
    for (int32_t i = 0; i < poly.used; i += poly.vertex_size(i)) {
        const lPOINT p = poly.vertex_point(i);
        if (!poly_coord_valid(p.x) || !poly_coord_valid(p.y))
            return false;
    }
    return true;
}

} // namespace

bool ROUTING_PATH::set_compensation(int side) {
    if (side < 0 || side > 2 || side == compensation())
        return false;
    // Side 0 also clears the polyline offset mode, while the other sides keep it: 0x8 becomes 0xA
    // for left and 0xE for right.
    if (side == 0)
        compensation_flags &=
            uint8_t(~(k_rout_compensated | k_rout_positive_side | k_rout_open_offsets));
    else if (side == 1)
        compensation_flags =
            uint8_t((compensation_flags | k_rout_compensated) & ~k_rout_positive_side);
    else
        compensation_flags |= k_rout_compensated | k_rout_positive_side;
    cache_.reset();
    update_entry_direction();
    return true;
}

bool ROUTING_PATH::set_polyline_offset(bool on) {
    if (((compensation_flags & k_rout_open_offsets) != 0) == on)
        return false;
    compensation_flags ^= k_rout_open_offsets;
    cache_.reset();
    update_entry_direction();
    return false;
}

bool ROUTING_PATH::set_start_point(lPOINT p) {
    if (p == lead_in.start_point())
        return false;
    if (path.is_open()) {
        path.reverse();
        cache_.reset();
    }
    lead.mode = 0;
    // On a closed path the zero-length line makes from_line set the position alone; if p lies on
    // no edge, the old position stays.
    lead.from_line(END_PTS(p, p), comp());
    update_entry_direction();
    return true;
}

bool ROUTING_PATH::set_start_near(lPOINT p, bool middle) {
    lPOLY& c = comp();
    if (c.count < 2)
        return false;
    auto dist = [&](lPOINT q) { return std::hypot(double(q.x) - p.x, double(q.y) - p.y); };
    if (c.is_open()) {
        // Copies, not references: set_start_point reverses an open path and drops the cache that c
        // may refer to.
        const lPOINT first = c.vertex_point(0), last = c.vertex_point(c.last_vertex_index());
        return set_start_point(dist(first) <= dist(last) ? first : last);
    }
    lPOINT best;
    double best_d = -1;
    c.for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
        const lPOINT q = edge_closest_point(e, p.x, p.y);
        // The distance is measured to the edge's nearest point even with middle set, so the result
        // is the middle of the nearest edge, not the nearest middle. On a tie the earlier edge
        // wins.
        if (best_d >= 0 && dist(q) >= best_d)
            return;
        best_d = dist(q);
        best = middle ? e.mid_point() : q;
    });
    return set_start_point(best);
}

bool ROUTING_PATH::set_clockwise(bool clockwise) {
    if (path.is_open() || path.count < 2 || path.is_clockwise() == clockwise)
        return false;
    lead.left = -lead.left;
    const lPOINT leave = lead_out.start_point();
    lead.position = comp().fraction_of_point(leave.x, leave.y);
    path.reverse();
    cache_.reset();
    update_entry_direction();
    return true;
}

void ROUTING_PATH::set_path(const lPOLY& p) {
    path = p;
    lead.mode = 0;
    path.normalize(4, 3);
    cache_.reset();
    update_entry_direction();
}

void ROUTING_PATH::replace_path_keep_lead(const lPOLY& p) {
    // Taken before the path changes, since update_entry_direction overwrites lead_in. If the end
    // no longer lies on an edge of the new path, from_line turns the lead off.
    const END_PTS line(lead_in.start_point(), lead_in.end_point());
    path = p;
    cache_.reset();
    lead.from_line(line, comp());
    update_entry_direction();
}

bool ROUTING_PATH::arcs_to_chords(const CHORD_PARAMS& params) {
    lPOLY copy = path;
    if (!copy.arcs_to_chords(params, 0xFFFFFFFFu))
        return false;
    replace_path_keep_lead(copy);
    return true;
}

bool ROUTING_PATH::simplify(int32_t tolerance) {
    lPOLY copy = path;
    if (!simplify_outline(copy, tolerance))
        return false;
    replace_path_keep_lead(copy);
    return true;
}

bool ROUTING_PATH::flatten_shallow_arcs(double h) {
    EDGE_CHAIN chain(path, false);
    bool any = false;
    chain.for_each_edge([&](lPOLY_EDGE& e) {
        if (e.is_arc() && e.height() <= h) {
            e.to_chord();
            any = true;
        }
    });
    if (!any)
        return false;
    lead.mode = 0;
    path.assign_edge_chain(chain);
    path.normalize(4, 3);
    cache_.reset();
    update_entry_direction();
    return true;
}

bool ROUTING_PATH::transform_path(bool keep_orientation, bool checked) {
    cache_.reset();
    const bool crossed = ring_crosses_itself(path);
    lPOLY moved = path;
    moved.transform(keep_orientation);
    // The minimum lets small paths through: a path of 5 vertices must keep 2, one of a single
    // vertex only that one. On failure only the cache is gone, and comp() can rebuild it.
    if (checked && (!coords_in_range(moved) || moved.count < std::min(path.count, 2)))
        return false;
    path = std::move(moved);
    path.normalize(4, crossed ? 2 : 3);
    if (!keep_orientation)
        compensation_flags ^= k_rout_positive_side;
    // lead_in still holds the untransformed edge here. Its two ends are enough even for an arc
    // lead, because compute() builds the arc anew from the record.
    lPOINT s = lead_in.start_point(), e = lead_in.end_point();
    s.transform();
    e.transform();
    lead.from_line(END_PTS(s, e), comp());
    update_entry_direction();
    return true;
}

bool ROUTING_PATH::transform(bool keep_orientation) {
    return transform_path(keep_orientation, true);
}

void ROUTING_PATH::transform_simple(bool keep_orientation) {
    transform_path(keep_orientation, false);
}

void ROUTING_PATH::mirror() {
    lPOINT s = lead_in.start_point(), e = lead_in.end_point();
    s.transform();
    e.transform();
    path.apply_mirror_transform();
    // Mirrored in place, which saves computing the offset again; the side flag must toggle with it
    // so that flags and cache still agree.
    if (cache_)
        cache_->apply_mirror_transform();
    compensation_flags ^= k_rout_positive_side;
    lead.from_line(END_PTS(s, e), comp());
    update_entry_direction();
}

ROUTING_PATH make_routing_path(lPOLY_COLLECTOR& collector, int32_t tool, int side, bool closed) {
    collector.set_open(!closed);
    lPOLY poly;
    if (!collector.get(poly))
        return ROUTING_PATH{};
    poly.recount();
    poly.recompute_arc_flag();
    EDGE_CHAIN chain(poly, false);
    chain.split_arcs();
    merge_short_edges(chain);
    if (!chain.empty())
        poly.assign_edge_chain(chain);
    if (poly.count < 2)
        return ROUTING_PATH{};
    // Remembered because normalize may change which vertex comes first; a ring is set back to this
    // start below, while the path is still uncompensated and the point lies on it.
    const lPOINT first = poly.vertex_point(0);
    poly.normalize(0, 2);
    if (poly.count < 2)
        return ROUTING_PATH{};
    ROUTING_PATH result(poly, tool, 0, 0);
    if (closed)
        result.set_start_point(first);
    result.set_compensation(side);
    return result;
}

std::unique_ptr<ROUTING_PATH> make_routing_path_from_polyline(const lPOLY& polyline, int32_t tool,
                                                              int side) {
    if (polyline.count < 2)
        return nullptr;
    lPOLY poly = polyline;
    poly.remove_redundant_vertices(rout_cleanup_tolerance());
    poly.recount();
    if (poly.is_degenerate() && poly.count >= 2) {
        const lPOINT first = poly.vertex_point(0);
        // A ring without area, such as A-B, becomes the open path A-B-A, so the tool still runs
        // out and back.
        poly.flags |= POLY_OPEN;
        poly.insert_point(poly.used, first.x, first.y);
        poly.recount();
    }
    auto result = std::make_unique<ROUTING_PATH>(poly, tool, 0, 0);
    result->set_compensation(side);
    return result;
}
