// Acid traps: narrow notches open on one side (open traps) and small enclosed gaps (closed
// traps) of one copper area, where etchant is trapped. Closed traps are the group's small holes;
// open traps are what closing the group's gaps by the open size fills in, kept when they are
// elongated, line a run of the copper on most of their boundary and touch no other copper area.

#include "analyses/dfm/DFM_ANALYSIS.h"
#include "analyses/dfm/dfm_checks.h"
#include "database/db_lengths.h"
#include "foundation/exceptions.h"
#include "geometry/arc_straightening.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/transform.h"
#include "polyops/group_narrowest.h"
#include "polyops/medial_axis.h"
#include "polyops/polygon_offset.h"
#include "polysets/BBNODE.h"
#include "polysets/GRP_QT.h"
#include "polysets/proximity.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double k_pi = 3.14159265358979323846;

// The trap touches or overlaps a copper area other than the examined one.
bool touches_other_copper(DFM_ANALYSIS& a, const lPOLY& trap) {
    GRP_QT& set = *a.polygons;
    set.build_tree();
    if (!set.root)
        return false;
    return set.root->find_first(
               [&](GRP_QT_ENTRY& e) {
                   const lPOLYGROUP* g = e.group();
                   if (!g || g == a.current_group || !g->outline())
                       return false;
                   if (poly_chain_distance(&trap, g->polygons) == 0)
                       return true;
                   const lPOINT v = g->outline()->vertex_point(0);
                   return trap.contains_point(v.x, v.y) != 0;
               },
               trap.box) != nullptr;
}

void record_acid_trap(DFM_ANALYSIS& a, int32_t x, int32_t y, const lPOLY& trap) {
    if (touches_other_copper(a, trap))
        return; // a gap between two copper areas is a spacing matter
    a.add_point_violation_with_outline(x, y, trap);
}

// |area| <= size^2 or size >= the inscribed diameter (64-bit squares).
bool hole_within(const lPOLY& hole, uint32_t size) {
    const double area = std::fabs(hole.area());
    const double square = double(uint64_t(size) * uint64_t(size));
    if (square >= area)
        return true;
    if (hole.has_arcs() && !hole.is_degenerate()) {
        // A coarse diagram settles holes far from the size either way.
        lPOLY ring(hole);
        ring.next = nullptr;
        const double sagitta = std::max(k_inscribed_sagitta, double(size) / 64);
        const double r = coarse_inscribed_radius(lPOLYGROUP(ring), sagitta);
        const double margin = inscribed_radius_margin(sagitta);
        if (double(size) >= 2.0 * (r + margin))
            return true;
        if (double(size) < 2.0 * (r - margin))
            return false;
    }
    return double(size) >= 2.0 * inscribed_radius(&hole);
}

bool is_closed_or_small_hole(DFM_ANALYSIS& a, lPOLY* hole) {
    if (a.closed_acid_traps && hole_within(*hole, uint32_t(a.closed_acid_trap))) {
        const lPOINT p = hole->interior_point();
        record_acid_trap(a, p.x, p.y, *hole);
        return true;
    }
    return a.open_acid_traps && hole_within(*hole, uint32_t(a.open_acid_trap));
}

} // namespace

// The piece's edges touch the group's boundary (midpoint within 3 units) in one run, and its
// open edges add up to at most a third of the touching ones.
bool is_notch_shape(const lPOLY& piece, const BBNODE* group_tree) {
    double open = 0, touching = 0;
    int entries = 0;
    bool previous_touching = false;
    int32_t i = 0;
    for (int32_t k = 0; k < piece.count; ++k, i = piece.next_vertex_index(i)) {
        const lPOLY_EDGE e = piece.get_edge(i);
        const lPOINT m = e.mid_point();
        const lRECT box(m.x - 3, m.y - 3, m.x + 3, m.y + 3);
        const bool touch = BBNODE::any_leaf_in_box(group_tree, box, [&](const lpEDGE_PTR& g) {
            return distance_to_edge(m, g.get_edge()) <= 3;
        });
        if (touch && k > 0 && !previous_touching && ++entries > 1)
            return false;
        previous_touching = touch;
        (touch ? touching : open) += e.length();
    }
    return open <= touching / 3.0;
}

bool straighten_shallow_arcs(lPOLY& poly, int32_t limit) {
    return straighten_arcs_where(poly, [limit](lPOINT p, lPOINT q, int32_t radius) {
        // A stored arc spans at most a quadrant: its bulge is r - sqrt(r^2 - (chord / 2)^2).
        const double r = radius;
        const double half = std::hypot(double(q.x) - p.x, double(q.y) - p.y) / 2;
        const double sagitta = half >= r ? r : r - std::sqrt(r * r - half * half);
        return !(p == q) && sagitta <= limit;
    });
}

void find_acid_traps(DFM_ANALYSIS& a) {
    if (!a.current_group || !a.current_group->outline())
        return;
    TRANSFORM_STATE saved;
    lPOLYGROUP copy(*a.current_group);
    copy.remove_holes_if([&](lPOLY* hole) { return is_closed_or_small_hole(a, hole); });
    if (!a.open_acid_traps)
        return;
    if (uint32_t(a.open_acid_trap) < 50)
        throw KRV_EXCEPTION(format_string(
            "Error: Open acid trap value is too small. Must be larger than %s",
            format_db_length(50).GetString()));
    const int32_t d = a.open_acid_trap + 6;
    const int32_t h = d / 2;
    const uint32_t estimate = group_narrowest(copy, false);
    const int32_t w = int32_t(std::min<uint32_t>(estimate / 8, INT32_MAX));
    const int32_t k = std::min(std::min(h, 800), w);
    // Closing the copper by d fills the notches: what it adds are the candidates.
    lPOLYGROUP_CHAIN closed;
    closed.push_back(new lPOLYGROUP(copy));
    // Nearly flat arcs go straight first: their offsets would leave slivers along the copper.
    for (lPOLY* p = closed.head->polygons; p; p = p->next)
        straighten_shallow_arcs(*p, 5);
    offset_group_chain(closed, d, false);
    offset_group_chain(closed, -(k + d), false);
    lPOLYGROUP_CHAIN original;
    original.push_back(new lPOLYGROUP(copy));
    subtract_chains(closed, original, false);
    if (closed.is_empty())
        return;
    const std::unique_ptr<BBNODE> tree = build_group_edge_tree(copy);
    for (const lPOLYGROUP* piece = closed.head; piece; piece = piece->next) {
        const lPOLY* p = piece->outline();
        if (!p || piece->holes())
            continue;
        const int64_t extent = std::max<int64_t>(int64_t(p->box.xmax) - p->box.xmin,
                                                 int64_t(p->box.ymax) - p->box.ymin);
        if (extent < 200)
            continue;
        const double area = std::fabs(p->area());
        if (area > 0 && p->has_arcs()) {
            // A piece whose coarse inscribed circle, less its error, already fills enough of it
            // is no trap.
            const double sagitta = std::max(k_inscribed_sagitta, double(extent) / 256);
            const double r = coarse_inscribed_radius(*piece, sagitta) -
                             inscribed_radius_margin(sagitta);
            if (r > 0 && k_pi * r * r / area >= a.acid_trap_aspect_ratio)
                continue;
        }
        const INSCRIBED_CIRCLE circle = largest_inscribed_circle(*piece);
        if (area <= 0 || k_pi * circle.radius * circle.radius / area >= a.acid_trap_aspect_ratio)
            continue;
        if (!is_notch_shape(*p, tree.get()))
            continue;
        record_acid_trap(a, circle.centre.x, circle.centre.y, *p);
    }
}
