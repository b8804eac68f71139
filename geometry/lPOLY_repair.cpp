// Polygon repair: slivers, tiny polygons, needle corners and arcs that lost their neighbours,
// changed in place. Vertices in the protected point table (lPOLY::protect_touch_points) are never
// moved or removed.

#include "foundation/round_to_int.h"
#include "geometry/group_mending.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/ring_vertices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// repair_round treats a corner only when its cosine reaches this value: a 30 degree corner, cosine
// 0.866, stays as it is.
double g_repair_min_cos = 0.9455185755993168; // cos(19 degrees)

namespace {

std::vector<RING_VERTEX> ring_of(const lPOLY& poly) {
    return read_ring_vertices(poly);
}

void store_ring(lPOLY& poly, const std::vector<RING_VERTEX>& v) {
    const std::vector<int32_t> w = ring_vertex_words(v);
    poly.set_coords(w.data(), int32_t(w.size()), 0);
    poly.recount();
}

int64_t cross(lPOINT u, lPOINT v) {
    return int64_t(u.x) * v.y - int64_t(u.y) * v.x;
}
int64_t dot(lPOINT u, lPOINT v) {
    return int64_t(u.x) * v.x + int64_t(u.y) * v.y;
}
double norm(lPOINT v) {
    return std::hypot(double(v.x), double(v.y));
}
lPOINT scaled_to(lPOINT v, double length) {
    const double l = norm(v);
    if (l == 0.0)
        return v;
    // Both parts are rounded, so the length is met only nearly: (3, 4) scaled to 10 gives (6, 8),
    // but (1, 1) scaled to 5 gives (4, 4), which is 5.66 long.
    return {int32_t(round_to_int(v.x * length / l)), int32_t(round_to_int(v.y * length / l))};
}

void empty_polygon(lPOLY& poly) {
    poly.used = 0;
    poly.count = 0;
}

lRECT vertex_box(const lPOLY& poly) {
    lRECT box = lRECT::empty();
    // Only vertices enter the box, so the bulge of an arc is not seen.
    for (int32_t i = 0; i < poly.used; i += poly.vertex_size(i)) {
        const lPOINT p = poly.vertex_point(i);
        box.include_point(p.x, p.y);
    }
    return box;
}

// Arc-line and arc-arc remedies at corner k; true when something changed.
bool repair_arc_corner(std::vector<RING_VERTEX>& v, size_t k) {
    const size_t n = v.size();
    RING_VERTEX& c = v[k];
    RING_VERTEX& prev = v[(k + n - 1) % n];
    const RING_VERTEX& next = v[(k + 1) % n];
    bool changed = false;
    if (c.arc) {
        const lPOINT s = c.p - c.centre(), e = next.p - c.centre();
        if (s == e || c.r <= 0) {
            // An arc whose ends meet is no edge: a plain vertex.
            c.arc = false;
            return true;
        }
        // The cross product tells the shorter way round from start to end: s = (10, 0) and e = (0,
        // 10) give 100, so the arc must run counter-clockwise. At 0, as with a half circle,
        // neither way is shorter and the flag stays.
        const int64_t turn = cross(s, e);
        const int32_t dir = turn > 0 ? ARC_VERTEX_CCW : 0;
        if (turn != 0 && (c.f & ARC_VERTEX_CCW) != dir) {
            c.f = ARC_VERTEX_ARC | dir;
            changed = true;
        }
    }
    if (is_protected_point(c.p))
        return changed;
    // The corner lies a little off the circle of the arc that leaves or arrives at it: moved
    // onto that circle, unless both edges are arcs of different circles (then no single
    // point serves both) or a straight edge meets the arc head-on.
    const RING_VERTEX* arc = c.arc ? &c : (prev.arc ? &prev : nullptr);
    if (!arc || (c.arc && prev.arc && c.centre() != prev.centre()))
        return changed;
    const lPOINT rel = c.p - arc->centre();
    const double dev = std::fabs(norm(rel) - arc->r);
    // With radius 100, a corner 104 from the centre is moved, while one at 100.5 or at 107 is left
    // where it is. A corner on the centre has no direction to move in.
    if (dev < 1.0 || dev > 6.0 || rel == lPOINT(0, 0))
        return changed;
    const lPOINT straight_far = c.arc ? prev.p : next.p;
    const lPOINT leg = straight_far - c.p;
    const lPOINT tangent{-rel.y, rel.x};
    const double cosine = std::fabs(double(dot(leg, tangent))) / (norm(leg) * norm(tangent));
    if (!c.arc || !prev.arc) {
        const lPOINT arc_far = c.arc ? next.p : prev.p;
        const double meet = double(dot(leg, arc_far - c.p)) / (norm(leg) * norm(arc_far - c.p));
        if (meet < -0.174 && cosine > 0.99)
            return changed;
    }
    c.p = arc->centre() + scaled_to(rel, arc->r);
    return true;
}

bool is_protected_point_in(const std::vector<lPOINT>& table, lPOINT p) {
    // The table must be sorted by compare_points; in another order the binary search would miss
    // points that are present.
    return std::binary_search(table.begin(), table.end(), p, [](const lPOINT& a, const lPOINT& b) {
        return compare_points(a, b) < 0;
    });
}

} // namespace

lPOINT project_onto_circle(lPOINT p, lPOINT centre, int32_t radius) {
    const lPOINT v = p - centre;
    if (v == lPOINT(0, 0))
        return centre + lPOINT(radius, 0);
    return centre + scaled_to(v, radius);
}

// u and w are the legs from the corner to its two neighbours. The result tells the caller what to
// do: 0 leave the corner, 1 legs too short to work on, 3 the corner has moved, 4 replace it by
// corner + u and corner + w.
int chamfer_corner(lPOINT& corner, lPOINT& u, lPOINT& w, double min_cos, double width) {
    const double lu = norm(u), lw = norm(w);
    const double s = std::min(lu, lw), l = std::max(lu, lw);
    if (s < 1.5 || s + l <= 12.0)
        return 1;
    const lPOINT uw = u - w;
    const double c = (s * s + l * l - double(dot(uw, uw))) / (2.0 * s * l);
    if (min_cos > c)
        return 0;
    if (2.0 * (1.0 - c) > 0.0) {
        // Points at distance d along both legs lie d * sqrt(2 - 2c) apart, so this d makes the cut
        // `width` long: a right angle and width 5 give d = 3.54. More than 3 units of the shorter
        // leg must remain beyond the cut.
        const double d = width / std::sqrt(2.0 * (1.0 - c));
        if (d + 3.0 < s) {
            u = scaled_to(u, d);
            w = scaled_to(w, d);
            // Rounding can bring both cut points together; one vertex then stands for them.
            if (u == w) {
                corner = corner + u;
                return 3;
            }
            return 4;
        }
    }
    // The legs are too short for the cut: the corner slides along the longer leg.
    corner = corner + scaled_to(lu >= lw ? u : w, s);
    return 3;
}

bool lPOLY::repair_round() {
    if (!coords || count < 3)
        return false;
    std::vector<RING_VERTEX> v = ring_of(*this);
    bool changed = false;
    for (size_t k = 0; k < v.size() && v.size() >= 3;) {
        const size_t n = v.size();
        RING_VERTEX& c = v[k];
        const RING_VERTEX& prev = v[(k + n - 1) % n];
        const RING_VERTEX& next = v[(k + 1) % n];
        const bool prot = is_protected_point(c.p);
        // The ring runs out to this vertex and straight back, enclosing nothing. k stays, so the
        // vertex that slides into the slot is examined next.
        if (prev.p == next.p && !c.arc && !prev.arc) {
            v.erase(v.begin() + std::ptrdiff_t(k));
            changed = true;
            continue;
        }
        if (c.arc || prev.arc) {
            changed = repair_arc_corner(v, k) || changed;
            ++k;
            continue;
        }
        lPOINT u = next.p - c.p, w = prev.p - c.p;
        bool remove = false;
        if (cross(u, w) == 0) {
            remove = !prot;
        } else if (dot(u, w) < 0) {
            const double lu = norm(u), lw = norm(w);
            // The divisor is not 0: if prev.p and next.p were equal, the dot product would be
            // positive. A vertex at (10, 11) between (0, 0) and (20, 20) lies 0.71 off their line,
            // so it is not kept although it is not collinear.
            const double far =
                std::fabs(double(cross(next.p - prev.p, c.p - prev.p))) / norm(next.p - prev.p);
            const bool keep = std::min(lu, lw) > 1.0 && lu + lw > 10.0 && far > 0.9;
            remove = !keep && !prot;
        } else if (!prot) {
            lPOINT corner = c.p;
            const int r = chamfer_corner(corner, u, w, g_repair_min_cos, 7.0);
            if (r == 1) {
                remove = true;
            } else if (r == 3) {
                c.p = corner;
                changed = true;
            } else if (r == 4) {
                // c is a reference into v and is no longer valid after the insert, so the copy and
                // the new position come first.
                RING_VERTEX second = c;
                c.p = corner + w; // towards the previous vertex first, in ring order
                second.p = corner + u;
                v.insert(v.begin() + std::ptrdiff_t(k) + 1, second);
                changed = true;
                // Both cut points are passed over; only another round looks at them again.
                k += 2;
                continue;
            }
        }
        if (remove) {
            v.erase(v.begin() + std::ptrdiff_t(k));
            changed = true;
            continue;
        }
        ++k;
    }
    if (!changed)
        return false;
    if (v.size() < 2) {
        empty_polygon(*this);
        return true;
    }
    store_ring(*this, v);
    fix_arc_records();
    return true;
}

bool lPOLY::repair(bool protect) {
    if (!coords)
        return false;
    bool changed = false;
    if (normalize(protect ? 2 : 0, 3)) {
        changed = true;
        if (is_degenerate()) {
            clear_protected_points();
            return true;
        }
    }
    const lRECT box = vertex_box(*this);
    // Both sides must be small: a 12 by 12 polygon is emptied, a 13 by 2 one goes on to the
    // rounds.
    if (std::max(int64_t(box.xmax) - box.xmin, int64_t(box.ymax) - box.ymin) <= 12) {
        empty_polygon(*this);
        clear_protected_points();
        return true;
    }
    if (count == 2 && !has_arcs()) {
        empty_polygon(*this);
        clear_protected_points();
        return true;
    }
    // A cut or a removal changes the angles at the neighbours and may leave new needles, so rounds
    // repeat until one changes nothing, four at most.
    for (int round = 0; round < 4; ++round) {
        if (!repair_round())
            break;
        changed = true;
        if (is_degenerate())
            break;
        protect_touch_points();
    }
    clear_protected_points();
    return changed;
}

bool lPOLY::relieve_corners(const std::vector<lPOINT>& table) {
    if (!coords || count < 3)
        return false;
    const bool clockwise = is_clockwise();
    std::vector<RING_VERTEX> v = ring_of(*this);
    bool changed = false;
    for (size_t k = 0; k < v.size(); ++k) {
        const size_t n = v.size();
        RING_VERTEX& c = v[k];
        const RING_VERTEX& prev = v[(k + n - 1) % n];
        if (c.arc || prev.arc || !is_protected_point_in(table, c.p))
            continue;
        lPOINT u = v[(k + 1) % n].p - c.p, w = prev.p - c.p;
        const int64_t turn = cross(u, w);
        // Corners that bend into the polygon are left alone. In a counter-clockwise square the
        // corner (0, 0), with next (10, 0) and previous (0, 10), gives 100 and goes on to be cut.
        if (clockwise ? turn >= 0 : turn < 0)
            continue;
        lPOINT corner = c.p;
        // No cosine is below -2, so no angle is turned away. Result 1, legs too short, leaves the
        // corner in place, where repair_round would remove it.
        const int r = chamfer_corner(corner, u, w, -2.0, 5.0);
        if (r == 3) {
            c.p = corner;
            changed = true;
        } else if (r == 4) {
            RING_VERTEX second = c;
            c.p = corner + w;
            second.p = corner + u;
            v.insert(v.begin() + std::ptrdiff_t(k) + 1, second);
            ++k;
            changed = true;
        }
    }
    if (!changed)
        return false;
    store_ring(*this, v);
    renormalize(3);
    return true;
}

bool mend_group(lPOLYGROUP& group, const std::function<bool(lPOLY&)>& outline_pass,
                const std::function<bool(lPOLY&)>& hole_pass) {
    lPOLY* outline = group.outline();
    if (!outline)
        return false;
    bool changed = outline_pass(*outline);
    // The call stands first so that it runs even when the outline pass has already set changed.
    changed = outline->repair_arc_radii() || changed;
    if (outline->is_degenerate()) {
        // Without a usable outline the holes go too, as they hang in the same chain. The group
        // itself stays, empty, for its owner to drop.
        free_poly_chain(group.polygons);
        group.polygons = nullptr;
        return true;
    }
    bool hole_degenerate = false;
    for (lPOLY* h = group.holes(); h; h = h->next) {
        if (h->is_degenerate())
            continue;
        if (hole_pass(*h)) {
            changed = true;
            hole_degenerate = hole_degenerate || h->is_degenerate();
        }
    }
    // Removal waits until the walk is over, since the loop still needs h->next.
    if (hole_degenerate)
        group.remove_degenerate_holes();
    return changed;
}

namespace {

// Outline and holes repaired with their touch points protected.
bool repair_one_group(lPOLYGROUP& group) {
    const auto repair = [](lPOLY& p) { return p.repair(true); };
    return mend_group(group, repair, repair);
}

} // namespace

bool lPOLYGROUP::repair() {
    return repair_one_group(*this);
}

bool repair_chain_polygons(lPOLYGROUP_CHAIN& chain) {
    bool changed = false;
    for (lPOLYGROUP* g = chain.head; g; g = g->next)
        changed = repair_one_group(*g) || changed;
    // Groups that lost their outline are dropped only now, when g->next is no longer needed.
    chain.remove_empty();
    return changed;
}
