#include "polyops/polygon_offset.h"

#include "geometry/EDGE_CHAIN.h"
#include "geometry/edge_builders.h"
#include "geometry/intersection.h"
#include "geometry/lPOLY.h"
#include "polyops/arc_circles.h"
#include "polyops/crossing_rings_union.h"
#include "polyops/group_chain_repair.h"
#include "polyops/group_polygons.h"
#include "polyops/offset_ring_untangling.h"
#include "polyops/set_operations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

lPOLYGROUP_CHAIN g_offset_result;
uint32_t g_offset_magnitude = 0;
size_t g_offset_rings_shrunk_directly = 0;
bool g_offset_hole_clusters_apart = true;
size_t g_offset_hole_clusters_cut = 0;
bool g_offset_hole_clusters_walked = true;
size_t g_offset_hole_clusters_walked_count = 0;
bool g_offset_grown_areas_walked = true;
size_t g_offset_grown_areas_walked_count = 0;
size_t g_offset_lone_holes_linked = 0;

namespace {

constexpr double PI = 3.14159265358979323846;
// Arcs at most this high are flattened before the kit sees the ring.
constexpr double FLAT_ARC_HEIGHT = 40.0;
// An offset arc whose ends lie this close per axis becomes a straight edge.
constexpr int32_t SHORT_ARC = 10;
constexpr double MITRE_MIN_ANGLE = 1.4835298641951802; // 85 degrees
constexpr double TANGENT_MIN_ANGLE = 3.12413936106985; // 179 degrees

// The length of (x, y) where it is compared or scaled, not rounded to a whole unit and kept:
// the coordinates lie far from where squaring them overflows, and the library's hypot,
// rounded correctly, costs several square roots. A radius rounded to whole units keeps
// std::hypot (the two differ in the last place for a few pairs).
inline double length_of(double x, double y) {
    return std::sqrt(x * x + y * y);
}

int32_t round_half_away(double v) {
    return int32_t(std::llround(v));
}

lPOLY_EDGE edge_of(const OFFSET_EDGE& o) {
    return o.direction == 0 ? straight_edge(o.start, o.end)
                            : arc_edge_about(o.centre, o.start, o.end, o.direction > 0);
}

// A new one-group chain holding the polygon, or null when it is degenerate.
lPOLYGROUP* group_of(lPOLY&& poly) {
    if (poly.is_degenerate())
        return nullptr;
    lPOLY* p = new lPOLY(std::move(poly));
    return new_poly_group(p);
}

// The closed polygon of a list of edges.
lPOLY polygon_of_chain(EDGE_CHAIN& chain) {
    chain.open = false;
    lPOLY poly;
    poly.assign_edge_chain(chain);
    return poly;
}

// The ring's edges in traversal form, in an array (no list node an edge).
std::vector<lPOLY_EDGE> traversal_edges(const lPOLY& poly) {
    std::vector<lPOLY_EDGE> edges = edge_array_of(poly, false);
    for (lPOLY_EDGE& e : edges)
        e.from_clockwise_form();
    return edges;
}

// The arc's centre moved onto the perpendicular bisector of its chord, so that both ends lie
// on its circle.
void centre_on_bisector(lPOINT a, lPOINT b, lPOINT c, double& cx, double& cy) {
    const double mx = (double(a.x) + b.x) / 2, my = (double(a.y) + b.y) / 2;
    double nx = -(double(b.y) - a.y), ny = double(b.x) - a.x;
    const double len = length_of(nx, ny);
    if (len == 0) {
        cx = c.x;
        cy = c.y;
        return;
    }
    nx /= len;
    ny /= len;
    const double k = (c.x - mx) * nx + (c.y - my) * ny;
    cx = mx + k * nx;
    cy = my + k * ny;
}

void add_sites(VORONOI_KIT& kit, const std::vector<lPOLY_EDGE>& edges) {
    for (const lPOLY_EDGE& e : edges) {
        const lPOINT a = e.start_point(), b = e.end_point();
        if (!e.is_arc()) {
            kit.AddVoronoiSegment(a.x, a.y, b.x, b.y);
            continue;
        }
        double cx, cy;
        if (a == b) {
            cx = e.centre.x;
            cy = e.centre.y;
        } else {
            centre_on_bisector(a, b, e.centre, cx, cy);
        }
        kit.AddVoronoiArc(a.x, a.y, b.x, b.y, cx, cy, e.is_ccw() ? 1 : -1);
    }
}

// Whole-unit points as keys of hashed maps.
struct POINT_KEY_HASH {
    size_t operator()(const std::pair<int32_t, int32_t>& p) const {
        uint64_t k = (uint64_t(uint32_t(p.first)) << 32) | uint32_t(p.second);
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdull;
        k ^= k >> 33;
        return size_t(k);
    }
};
// Shapes (a ring's or a cluster's words about its origin) as keys of hashed maps.
struct SHAPE_HASH {
    size_t operator()(const std::vector<int32_t>& words) const {
        uint64_t h = 1469598103934665603ull;
        for (const int32_t w : words)
            h = (h ^ uint32_t(w)) * 1099511628211ull;
        return size_t(h ^ (h >> 29));
    }
};
// Exact places of whole-unit vertices, by the vertex (NaN where different places rounded to the
// same vertex): the kit's meeting points of two straight edges as the receiver rounded them, for
// the hole subtraction's frame, and the frame's own places of the vertices it made.
using EXACT_CORNERS = std::unordered_map<std::pair<int32_t, int32_t>, dPOINT, POINT_KEY_HASH>;
EXACT_CORNERS g_exact_corners;

void add_exact_corner(EXACT_CORNERS& corners, lPOINT at, dPOINT exact) {
    const auto [it, fresh] = corners.try_emplace({at.x, at.y}, exact);
    if (!fresh && (it->second.x != exact.x || it->second.y != exact.y))
        it->second = dPOINT(std::numeric_limits<double>::quiet_NaN(), 0);
}

// The angle (0 to pi) between the directions of two vectors.
double angle_between(double ax, double ay, double bx, double by) {
    return std::fabs(std::atan2(ax * by - ay * bx, ax * bx + ay * by));
}

} // namespace

void OFFSETS_TO_POLYGONS::begin_curve() {
    edges_.clear();
}

void OFFSETS_TO_POLYGONS::add_line(double x1, double y1, double x2, double y2) {
    const lPOINT a{round_half_away(x1), round_half_away(y1)};
    const lPOINT b{round_half_away(x2), round_half_away(y2)};
    if (a == b)
        return;
    edges_.push_back(OFFSET_EDGE{a, b, lPOINT{0, 0}, 0, 0, dPOINT(x1, y1)});
}

void OFFSETS_TO_POLYGONS::add_arc(double x1, double y1, double x2, double y2, double cx, double cy,
                                  bool ccw) {
    const lPOINT a{round_half_away(x1), round_half_away(y1)};
    const lPOINT b{round_half_away(x2), round_half_away(y2)};
    if (a == b)
        return;
    if (std::max(std::llabs(int64_t(a.x) - b.x), std::llabs(int64_t(a.y) - b.y)) > SHORT_ARC)
        edges_.push_back(OFFSET_EDGE{a, b, lPOINT{round_half_away(cx), round_half_away(cy)},
                                     ccw ? 1 : -1,
                                     round_half_away(std::hypot(x1 - cx, y1 - cy)),
                                     dPOINT(x1, y1)});
    else
        edges_.push_back(OFFSET_EDGE{a, b, lPOINT{0, 0}, 0, 0, dPOINT(x1, y1)});
}

namespace {

// Where a straight edge runs on tangent to the next piece (a moved edge into the joint arc of
// its vertex, the usual meeting of a round offset, or two moved edges meeting at a very shallow
// turn), the meeting point may slide along the common tangent without changing either curve by
// more than a trace of a unit. Rounded to the nearest integer point it can turn the straight
// edge by up to 0.7 unit at this end, and a thin wedge between that edge and another boundary
// at a shallow angle then loses its tip by that over the sine of its angle (a half-unit turn
// closed a 4-degree wedge 19 units short). So among the integer points within `reach` of the
// exact meeting point that miss the arcs' rounded radii no more than `p` does, the one nearest
// to the straight edges' exact lines is taken (the larger distance of the two where both are
// straight), nearest to `exact` among equals. The slide stays within a quarter of either piece
// and three units; `p` is kept where the pieces are not tangent.
lPOINT slide_along_tangent(lPOINT p, const OFFSET_EDGE& before, const OFFSET_EDGE& after,
                           dPOINT before_start, dPOINT exact, dPOINT after_end,
                           const std::vector<ARC_CIRCLE>& circles) {
    constexpr double TANGENT_LIMIT = 2.0 * PI / 180;
    struct SIDE {
        double dx, dy, len;
        bool straight;
    };
    auto side_of = [&](const OFFSET_EDGE& e, dPOINT far, bool leaving) {
        if (e.direction == 0) {
            const double dx = leaving ? far.x - exact.x : exact.x - far.x;
            const double dy = leaving ? far.y - exact.y : exact.y - far.y;
            return SIDE{dx, dy, length_of(dx, dy), true};
        }
        // The arc's direction of travel at the meeting point: its radius there turned a
        // quarter in the arc's sense.
        const double rx = exact.x - e.centre.x, ry = exact.y - e.centre.y;
        const double dx = e.direction > 0 ? -ry : ry, dy = e.direction > 0 ? rx : -rx;
        return SIDE{dx, dy, length_of(double(e.end.x) - e.start.x, double(e.end.y) - e.start.y),
                    false};
    };
    const SIDE in = side_of(before, before_start, false), out = side_of(after, after_end, true);
    if (!in.straight && !out.straight)
        return p;
    // A straight side's length is already the norm of its direction.
    const double nin = in.straight ? in.len : length_of(in.dx, in.dy);
    const double nout = out.straight ? out.len : length_of(out.dx, out.dy);
    if (nin == 0 || nout == 0 || in.dx * out.dx + in.dy * out.dy <= 0 ||
        std::fabs(in.dx * out.dy - in.dy * out.dx) > std::sin(TANGENT_LIMIT) * nin * nout)
        return p;
    const int reach = int(std::min({3.0, std::floor(in.len / 4), std::floor(out.len / 4)}));
    if (reach < 1)
        return p;
    // The candidates' offsets from the exact point by column and by row, and their terms of
    // the distances to the straight sides' lines, taken once: every candidate's sums are then
    // the same arithmetic as for that point alone.
    constexpr int MAX_REACH = 3;
    double ex[2 * MAX_REACH + 1], ey[2 * MAX_REACH + 1];
    const SIDE* straight[2];
    int straight_count = 0;
    for (const SIDE* s : {&in, &out})
        if (s->straight)
            straight[straight_count++] = s;
    double across_x[2][2 * MAX_REACH + 1], across_y[2][2 * MAX_REACH + 1];
    for (int k = 0; k <= 2 * reach; ++k) {
        ex[k] = (p.x + (k - reach)) - exact.x;
        ey[k] = (p.y + (k - reach)) - exact.y;
        for (int s = 0; s < straight_count; ++s) {
            across_x[s][k] = ex[k] * straight[s]->dy;
            across_y[s][k] = ey[k] * straight[s]->dx;
        }
    }
    // Distances to the straight sides' lines of the candidate in column i, row j.
    auto off_lines = [&](int i, int j) {
        double off = 0;
        for (int s = 0; s < straight_count; ++s)
            off = std::max(off, std::fabs(across_x[s][i] - across_y[s][j]) / straight[s]->len);
        return off;
    };
    const int64_t miss = circle_miss(p, circles);
    lPOINT best = p;
    // Distances compare squared.
    double best_off = off_lines(reach, reach), best_d2 = ex[reach] * ex[reach] + ey[reach] * ey[reach];
    for (int i = 0; i <= 2 * reach; ++i)
        for (int j = 0; j <= 2 * reach; ++j) {
            const double d2 = ex[i] * ex[i] + ey[j] * ey[j];
            if (d2 > double(reach) * reach)
                continue;
            const double off = off_lines(i, j);
            const lPOINT q{p.x + (i - reach), p.y + (j - reach)};
            if (off > best_off + 1e-9 || (off >= best_off - 1e-9 && d2 >= best_d2) ||
                circle_miss(q, circles) > miss)
                continue;
            best = q;
            best_off = off;
            best_d2 = d2;
        }
    return best;
}

} // namespace

void OFFSETS_TO_POLYGONS::snap_arc_ends() {
    // An arc whose rounded ends lie at rounded distances from its centre that differ is
    // completed with the larger one, or its centre moves: by tens of units for a half circle,
    // whose chord then says little about where the centre is, and by a whole unit of radius
    // along the arc otherwise. Each vertex next to an arc therefore moves to the integer point
    // near the kit's exact vertex that lies on the rounded radius of every arc meeting there
    // (two arcs meet where a joint arc crosses another one), the nearest such point winning;
    // where none lies on all of them, the one that misses the fewest units of radius. Where a
    // straight edge meets its neighbour at a tangent, the point slides along the tangent to
    // the integer point nearest the straight edge's exact line (slide_along_tangent).
    if (edges_.empty())
        return;
    std::vector<ARC_CIRCLE> circles; // of the vertex at hand, kept for the whole curve
    circles.reserve(2);
    for (auto it = edges_.begin(); it != edges_.end(); ++it) {
        auto prev = it == edges_.begin() ? std::prev(edges_.end()) : std::prev(it);
        circles.clear();
        if (it->direction != 0 && it->radius > 0)
            circles.push_back({it->centre, it->radius});
        if (prev != it && prev->direction != 0 && prev->radius > 0 && prev->end == it->start)
            circles.push_back({prev->centre, prev->radius});
        const lPOINT p = it->start;
        lPOINT chosen = p;
        if (!circles.empty()) {
            chosen = point_on_circles(p, it->exact_start, circles, 1);
            if (circles.size() == 2 && circle_miss(chosen, circles) > 0) {
                // No integer point near the crossing lies on both circles (the two annuli of
                // rounding meet in a patch between the lattice points): each arc ends on its
                // own circle and a straight edge of a unit or so joins them, rather than one arc
                // taking a unit more radius along its whole length.
                const lPOINT on_here = point_on_circles(p, it->exact_start, {circles[0]}, 1);
                const lPOINT on_before = point_on_circles(p, it->exact_start, {circles[1]}, 1);
                it->start = on_here;
                prev->end = on_before;
                if (on_before != on_here)
                    edges_.insert(
                        it, OFFSET_EDGE{on_before, on_here, lPOINT{0, 0}, 0, 0, it->exact_start});
                continue;
            }
        }
        if (prev != it && prev->end == p) {
            const auto next = std::next(it) == edges_.end() ? edges_.begin() : std::next(it);
            chosen = slide_along_tangent(chosen, *prev, *it, prev->exact_start, it->exact_start,
                                         next->exact_start, circles);
            prev->end = chosen;
        }
        it->start = chosen;
    }
}

bool OFFSETS_TO_POLYGONS::apply_corner_rule() {
    bool changed = false;
    for (auto it = edges_.begin(); it != edges_.end(); ++it) {
        auto next = std::next(it) == edges_.end() ? edges_.begin() : std::next(it);
        auto prev = it == edges_.begin() ? std::prev(edges_.end()) : std::prev(it);
        if (next == prev)
            break; // a curve of at most two edges
        if (it->direction == 0 || prev->direction != 0 || next->direction != 0)
            continue;
        const END_PTS a(prev->end, prev->start), b(next->start, next->end);
        if (angle_between_segments(a, b) < MITRE_MIN_ANGLE)
            continue;
        // E must be tangent to both lines: its direction of travel at its start against a, and
        // back along E at its end against b.
        const double sx = double(it->start.x) - it->centre.x,
                     sy = double(it->start.y) - it->centre.y;
        const double ex = double(it->end.x) - it->centre.x, ey = double(it->end.y) - it->centre.y;
        const double ts_x = it->direction > 0 ? -sy : sy, ts_y = it->direction > 0 ? sx : -sx;
        const double te_x = it->direction > 0 ? ey : -ey, te_y = it->direction > 0 ? -ex : ex;
        const double ax = double(a.p2.x) - a.p1.x, ay = double(a.p2.y) - a.p1.y;
        const double bx = double(b.p2.x) - b.p1.x, by = double(b.p2.y) - b.p1.y;
        if (angle_between(ts_x, ts_y, ax, ay) < TANGENT_MIN_ANGLE ||
            angle_between(te_x, te_y, bx, by) < TANGENT_MIN_ANGLE)
            continue;
        const lPOINT x = segment_lines_intersection(a, b);
        if (x.is_invalid() || !poly_coord_valid(x.x) || !poly_coord_valid(x.y))
            continue;
        if (uint64_t(it->centre.distance_rounded(x)) > 6ull * g_offset_magnitude)
            continue;
        const lPOINT end = it->end;
        *it = OFFSET_EDGE{it->start, x, lPOINT{0, 0}, 0, 0, it->exact_start};
        it = edges_.insert(std::next(it), OFFSET_EDGE{x, end, lPOINT{0, 0}, 0, 0, dPOINT(x)});
        changed = true;
    }
    return changed;
}

void OFFSETS_TO_POLYGONS::end_curve() {
    snap_arc_ends();
    const bool cornered = sharp_corners_ && apply_corner_rule();
    for (auto it = edges_.begin(); it != edges_.end(); ++it) {
        const auto prev = it == edges_.begin() ? std::prev(edges_.end()) : std::prev(it);
        if (prev != it && prev->direction == 0 && it->direction == 0 && prev->end == it->start)
            add_exact_corner(g_exact_corners, it->start, it->exact_start);
    }
    std::vector<lPOLY_EDGE> ring_edges;
    ring_edges.reserve(edges_.size());
    for (const OFFSET_EDGE& o : edges_)
        if (const lPOLY_EDGE e = edge_of(o); !e.is_degenerate())
            ring_edges.push_back(e);
    edges_.clear();
    if (ring_edges.size() < 2)
        return;
    // The curves come from the Boolean engine, already free of zero-length edges, needles and
    // collinear runs; the 10-unit clean-up meant for a noisier kit would blunt sharp tips by
    // tens of units, so only the degenerate and flat rings are dropped.
    lPOLY poly;
    assign_edge_array(poly, ring_edges, false);
    if (poly.is_degenerate() || poly.is_two_vertex_sliver())
        return;
    // The sense comes from the signed area, not from the turn at the extreme vertex: rounding
    // a needle tip to whole units can cross its two sides a unit from the tip, and the turn
    // there then belongs to a loop of a fraction of a square unit wound the other way, while
    // the rest of the ring (millions of square units) would be reversed after it.
    // A ring whose vertices rounded onto one line (the last sliver of a needle shrunk to less
    // than a unit) encloses nothing and has no sense: it goes like a degenerate one.
    const double area = poly.area();
    if (area == 0)
        return;
    poly.set_orientation_flag(area < 0);
    if (!cornered) {
        g_offset_result.push_front(new_poly_group(new lPOLY(std::move(poly))));
        return;
    }
    lPOLYGROUP_CHAIN untangled;
    untangled.push_front(new_poly_group(new lPOLY(std::move(poly))));
    untangle_group_chain(untangled, 10);
    while (lPOLYGROUP* g = untangled.pop_front()) {
        while (lPOLY* p = g->polygons) {
            g->polygons = p->next;
            p->next = nullptr;
            g_offset_result.push_front(new_poly_group(p));
        }
        delete g;
    }
}

lPOLYGROUP* offset_circle(int d, const int32_t* circle) {
    const int64_t r = int64_t(circle[3]) + d;
    if (r < 1)
        return nullptr;
    return group_of(lPOLY::from_circle(circle[1], circle[2], double(r)));
}

lPOLYGROUP* offset_rectangle(int d, const lRECT& box, bool sharp_corners) {
    const int64_t x0 = int64_t(box.xmin) - d, y0 = int64_t(box.ymin) - d;
    const int64_t x1 = int64_t(box.xmax) + d, y1 = int64_t(box.ymax) + d;
    if (x0 >= x1 || y0 >= y1)
        return nullptr;
    for (int64_t v : {x0, y0, x1, y1})
        if (!poly_coord_valid(v))
            throw std::runtime_error("The offset leaves the coordinate range");
    if (d >= 1 && !sharp_corners) {
        const int32_t a = box.xmin, b = box.ymin, c = box.xmax, e = box.ymax;
        EDGE_CHAIN chain;
        chain.append_edge(arc_edge_about({a, b}, {a - d, b}, {a, b - d}, true));
        chain.append_edge(straight_edge({a, b - d}, {c, b - d}));
        chain.append_edge(arc_edge_about({c, b}, {c, b - d}, {c + d, b}, true));
        chain.append_edge(straight_edge({c + d, b}, {c + d, e}));
        chain.append_edge(arc_edge_about({c, e}, {c + d, e}, {c, e + d}, true));
        chain.append_edge(straight_edge({c, e + d}, {a, e + d}));
        chain.append_edge(arc_edge_about({a, e}, {a, e + d}, {a - d, e}, true));
        chain.append_edge(straight_edge({a - d, e}, {a - d, b}));
        return group_of(polygon_of_chain(chain));
    }
    lPOLY poly(lRECT{int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1)});
    poly.orient(false);
    return group_of(std::move(poly));
}

namespace {

// The offsets of one ring by several widths, as OffsetPolygons gives each (owned by the caller;
// null where nothing remains): the ring's sites go to the kit once.
// With `corners`, element k gets the exact corners of the width's rings (add_exact_corner).
// The kit's curves of one ring (a group each, counter-clockwise round the offset's area and
// clockwise round its holes, whatever the ring's sense) grouped into outlines with their holes
// by nesting, turned to the ring's sense. Grouping by nesting alone goes by containment, so a hole that touches its outline at
// a point (a slot whose mouth the offset closes exactly) would lie in no outline and come out
// as an outline of its own: copper where the slot was. The region the curves' senses give is
// the sum of their signed areas; where the grouping's area differs from it, the curves are
// taken as they are wound instead, by the Boolean engine's positive-winding clean.
void group_by_nesting(lPOLYGROUP_CHAIN& result, bool clockwise) {
    double wound = 0, perimeter = 0;
    bool holes = false;
    for (const lPOLYGROUP* g = result.head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            const double a = p->area();
            wound += a;
            holes = holes || a < 0;
            perimeter += p->perimeter();
        }
    std::unique_ptr<lPOLYGROUP> curves;
    if (holes) {
        curves = std::make_unique<lPOLYGROUP>();
        lPOLY** tail = &curves->polygons;
        for (const lPOLYGROUP* g = result.head; g; g = g->next)
            for (const lPOLY* p = g->polygons; p; p = p->next) {
                *tail = new lPOLY(*p);
                (*tail)->next = nullptr;
                tail = &(*tail)->next;
            }
    }
    group_polygons(result, 2, true);
    if (!result.is_empty())
        result.orient(!clockwise);
    if (!curves || std::fabs(std::fabs(result.area()) - wound) <= 1e-9 * std::fabs(wound) + perimeter)
        return;
    lPOLYGROUP_CHAIN kept;
    clean_group_positive(*curves, kept);
    if (!kept.is_empty())
        kept.orient(!clockwise);
    result = std::move(kept);
}

// With `clean`, element k tells whether width k's rings came without the Boolean engine's
// clean-up (the kit untangled the ring, or it is a circle or a rectangle).
std::vector<lPOLYGROUP*> offset_ring_widths(lPOLY& poly, const std::vector<int>& widths,
                                            bool sharp_corners,
                                            std::vector<EXACT_CORNERS>* corners = nullptr,
                                            std::vector<uint8_t>* clean = nullptr) {
    std::vector<lPOLYGROUP*> out(widths.size(), nullptr);
    if (clean)
        clean->assign(widths.size(), 0);
    auto free_out = [&out] {
        for (lPOLYGROUP*& g : out) {
            free_poly_group_chain(g);
            g = nullptr;
        }
    };
    try {
        for (size_t k = 0; k < widths.size(); ++k)
            if (widths[k] / 2 == 0)
                out[k] = new_poly_group(new lPOLY(poly));
    } catch (...) {
        free_out();
        throw;
    }
    if (poly.has_arcs()) {
        std::vector<lPOLY_EDGE> edges = traversal_edges(poly);
        bool flattened = false;
        for (lPOLY_EDGE& e : edges)
            if (e.is_arc() && e.height() <= FLAT_ARC_HEIGHT) {
                e.to_chord();
                flattened = true;
            }
        if (flattened) {
            const uint32_t keep = poly.flags & (POLY_CLOCKWISE | POLY_ORIENT_KNOWN);
            assign_edge_array(poly, edges, poly.is_open());
            poly.flags |= keep;
        }
    }
    g_offset_result.clear();
    if (poly.is_degenerate())
        return out;
    const bool clockwise = poly.is_clockwise();
    int32_t circle[5];
    const bool is_circle = poly.count == 4 && poly.is_circle(circle);
    const bool is_rectangle = !is_circle && poly.count == 4 && poly.is_axis_rectangle();
    const double area = std::fabs(poly.area());
    const int64_t bw = int64_t(poly.box.xmax) - poly.box.xmin;
    const int64_t bh = int64_t(poly.box.ymax) - poly.box.ymin;

    // The widths that need the kit: one set of sites serves them all.
    std::vector<size_t> through_kit;
    int bound = 1;
    try {
        for (size_t k = 0; k < widths.size(); ++k) {
            const int h = widths[k] / 2;
            if (h == 0)
                continue;
            const uint32_t mag = uint32_t(std::abs(int64_t(h)));
            const int d = ((clockwise && h < 0) || (!clockwise && h >= 0)) ? int(mag) : -int(mag);
            if (is_circle || is_rectangle) {
                lPOLYGROUP_CHAIN result(is_circle ? offset_circle(d, circle)
                                                  : offset_rectangle(d, poly.box, sharp_corners));
                result.orient(!clockwise);
                out[k] = std::exchange(result.head, nullptr);
                if (clean)
                    (*clean)[k] = 1;
                continue;
            }
            if (d < 0) {
                // The ring disappears when its box empties or it cannot hold a disc of radius
                // |h|.
                if (2 * int64_t(mag) >= bw || 2 * int64_t(mag) >= bh ||
                    PI * double(mag) * mag >= area)
                    continue;
            } else {
                const int64_t m = std::min(bw, bh);
                if (m != 0)
                    bound = std::max<int>(
                        bound,
                        int(std::min<int64_t>(
                            INT32_MAX, std::max<int64_t>(1, std::llround(3.0 * d / double(m))))));
            }
            through_kit.push_back(k);
        }
    } catch (...) {
        free_out();
        throw;
    }
    if (through_kit.empty())
        return out;

    // Short edges go to the kit as they are: it builds the offset from the true edges, where
    // they cost nothing, and merging them into a neighbouring arc would move the boundary.
    const std::vector<lPOLY_EDGE> edges = traversal_edges(poly);
    VORONOI_KIT& kit = g_voronoi_kit;
    try {
        kit.reset();
        add_sites(kit, edges);
        kit.compute_diagram(bound);
        for (size_t k : through_kit) {
            const int h = widths[k] / 2;
            const uint32_t mag = uint32_t(std::abs(int64_t(h)));
            g_offset_magnitude = mag;
            g_offset_result.clear();
            g_exact_corners.clear();
            const size_t untangled = g_offset_rings_untangled;
            kit.compute_offset(double(mag), h < 0);
            if (clean)
                (*clean)[k] = g_offset_rings_untangled == untangled + 1;
            OFFSETS_TO_POLYGONS sink(sharp_corners);
            kit.EmitOffsetsToSink(sink);
            if (corners)
                for (const auto& [at, exact] : g_exact_corners)
                    add_exact_corner((*corners)[k], {at.first, at.second}, exact);
            g_exact_corners.clear();
            lPOLYGROUP_CHAIN result(std::move(g_offset_result));
            group_by_nesting(result, clockwise);
            out[k] = std::exchange(result.head, nullptr);
        }
    } catch (...) {
        kit.release();
        g_offset_result.clear();
        g_exact_corners.clear();
        free_out();
        throw;
    }
    kit.release();
    return out;
}

} // namespace

lPOLYGROUP* OffsetPolygons(lPOLY& poly, int w, bool sharp_corners) {
    return offset_ring_widths(poly, {w}, sharp_corners).front();
}

namespace {

// Both circles around exactly the same centre: the direct ring result (may be null).
bool offset_concentric_ring(const lPOLYGROUP& group, int h, lPOLYGROUP*& out) {
    const lPOLY* outline = group.outline();
    const lPOLY* hole = group.holes();
    int32_t oc[5], hc[5];
    if (!hole || hole->next || !outline->is_circle(oc) || !hole->is_circle(hc) || oc[1] != hc[1] ||
        oc[2] != hc[2])
        return false;
    const int64_t R = int64_t(oc[3]) + h, r = int64_t(hc[3]) - h;
    out = nullptr;
    if (R <= 0 || r >= R)
        return true;
    lPOLYGROUP_CHAIN chain(group_of(lPOLY::from_circle(oc[1], oc[2], double(R))));
    if (chain.head && r > 0) {
        lPOLY inner = lPOLY::from_circle(hc[1], hc[2], double(r));
        if (!inner.is_degenerate())
            chain.head->add_hole(new lPOLY(std::move(inner)));
    }
    chain.orient(true);
    out = std::exchange(chain.head, nullptr);
    return true;
}

// The circles of the chain's arcs.
void collect_circles(const lPOLYGROUP_CHAIN& chain, std::vector<ARC_CIRCLE>& out) {
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next)
            p->for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
                if (e.is_arc())
                    out.push_back({e.centre, e.radius});
            });
}

// Where the hole subtraction made two arcs of different circles meet (a grown hole crossing
// the shrunk outline or another grown hole), the engine's rounded meeting point may lie a
// couple of units along them and off one circle by a unit, and that arc is then completed
// with a unit more radius than the operand it came from. Such a vertex moves to the nearest
// integer point within two units that lies on both operands' circles, when there is one. So
// does a vertex where an arc meets a straight edge off its operand's circle (the subtraction's
// frame rounds it back to whole units), onto that one circle. An arc of a large sweep whose
// ends came back off its circle may also have been completed about a centre several units
// away: it goes back about its operand's centre.
// `places` gives the subtraction's own place of a vertex it made (the nearest point on the
// circles is taken from there, not from the rounded vertex: from the rounded tip of a thin wedge,
// a point a unit along the arc towards the tip tied with one a unit across, and the tip came
// out 1.6 units long).
// With `only_at` (sorted), only the vertices at those points are looked at: a union walked along
// its operands' own edges (union_of_crossing_rings) changed no arc but where it cut one.
void settle_arc_meetings(lPOLYGROUP_CHAIN& chain, const std::vector<ARC_CIRCLE>& operands,
                         const EXACT_CORNERS& places,
                         const std::vector<lPOINT>* only_at = nullptr) {
    // How far a completed arc's centre may have moved (its ends staying within two units of
    // the operand's circle).
    constexpr int32_t CENTRE_REACH = 16;
    constexpr double END_REACH = 2;
    // The operands by their centres' x, so that an arc looks only at those within reach (a
    // plane's thousands of grown holes each looked at all of them).
    std::vector<size_t> by_x(operands.size());
    for (size_t k = 0; k < by_x.size(); ++k)
        by_x[k] = k;
    std::sort(by_x.begin(), by_x.end(), [&](size_t l, size_t r) {
        return operands[l].centre.x < operands[r].centre.x ||
               (operands[l].centre.x == operands[r].centre.x && l < r);
    });
    auto operand_circle = [&](const lPOLY_EDGE& e) {
        ARC_CIRCLE best{e.centre, e.radius};
        int64_t best_off = std::numeric_limits<int64_t>::max();
        size_t best_index = operands.size();
        const lPOINT ends[2] = {e.start_point(), e.end_point()};
        const int64_t x_lo = int64_t(e.centre.x) - CENTRE_REACH;
        auto from = std::lower_bound(by_x.begin(), by_x.end(), x_lo, [&](size_t k, int64_t x) {
            return int64_t(operands[k].centre.x) < x;
        });
        for (auto it = from; it != by_x.end() &&
                             int64_t(operands[*it].centre.x) <= int64_t(e.centre.x) + CENTRE_REACH;
             ++it) {
            const ARC_CIRCLE& c = operands[*it];
            const int64_t dx = std::llabs(int64_t(c.centre.x) - e.centre.x);
            const int64_t dy = std::llabs(int64_t(c.centre.y) - e.centre.y);
            const int64_t dr = std::llabs(int64_t(c.radius) - e.radius);
            // The same centre a unit of radius off, or a centre moved with both ends near the
            // operand's circle.
            if (dx > CENTRE_REACH || dy > CENTRE_REACH || dr > (dx || dy ? 2 : 1))
                continue;
            if (dx || dy) {
                bool near = true;
                for (const lPOINT& q : ends)
                    near = near &&
                           std::fabs(length_of(double(q.x) - c.centre.x, double(q.y) - c.centre.y) -
                                     c.radius) <= END_REACH;
                if (!near)
                    continue;
            }
            // The first operand of the least offset, as in the operands' own order.
            if (dx + dy + dr < best_off || (dx + dy + dr == best_off && *it < best_index)) {
                best = c;
                best_off = dx + dy + dr;
                best_index = *it;
            }
        }
        return best;
    };
    std::vector<ARC_CIRCLE> circles; // of the vertex at hand, kept for the whole chain
    circles.reserve(2);
    for (lPOLYGROUP* g = chain.head; g; g = g->next)
        for (lPOLY* p = g->polygons; p; p = p->next) {
            if (!p->has_arcs())
                continue;
            EDGE_CHAIN edges(*p, true);
            for (lPOLY_EDGE& e : edges.edges)
                e.from_clockwise_form();
            bool moved = false;
            for (auto it = edges.edges.begin(); it != edges.edges.end(); ++it) {
                auto next =
                    std::next(it) == edges.edges.end() ? edges.edges.begin() : std::next(it);
                if (next == it || (!it->is_arc() && !next->is_arc()) ||
                    it->end_point() != next->start_point())
                    continue;
                if (only_at &&
                    !std::binary_search(only_at->begin(), only_at->end(), it->end_point()))
                    continue;
                circles.clear();
                bool off_radius = false;
                lPOINT it_centre = it->centre, next_centre = next->centre;
                for (const lPOLY_EDGE* e : {&*it, &*next}) {
                    if (!e->is_arc())
                        continue;
                    const ARC_CIRCLE c = operand_circle(*e);
                    off_radius = off_radius || c.radius != e->radius || c.centre != e->centre;
                    (e == &*it ? it_centre : next_centre) = c.centre;
                    if (circles.empty() || circles.front().centre != c.centre ||
                        circles.front().radius != c.radius)
                        circles.push_back(c);
                }
                // Only arcs whose radius is not their operand's: elsewhere a vertex may lie off
                // the rounded radius on purpose (slid along a tangent).
                if (!off_radius)
                    continue;
                const lPOINT v = it->end_point();
                const auto place = places.find({v.x, v.y});
                const dPOINT exact = place != places.end() && std::isfinite(place->second.x)
                                         ? place->second
                                         : dPOINT(v);
                const lPOINT q = point_on_circles(v, exact, circles, 2);
                if (circle_miss(q, circles) != 0) {
                    // No integer point near two arcs' meeting lies on both circles: each arc
                    // ends on its own and a straight edge of a unit or so joins them, as the
                    // receiver does, rather than one arc being completed about a centre moved
                    // off its operand's (a unit off over its whole length).
                    if (circles.size() != 2 || !it->is_arc() || !next->is_arc())
                        continue;
                    const lPOINT on_it = point_on_circles(v, exact, {circles[0]}, 2);
                    const lPOINT on_next = point_on_circles(v, exact, {circles[1]}, 2);
                    if (circle_miss(on_it, {circles[0]}) != 0 ||
                        circle_miss(on_next, {circles[1]}) != 0)
                        continue;
                    *it = arc_edge_about(it_centre, it->start_point(), on_it, it->is_ccw());
                    *next = arc_edge_about(next_centre, on_next, next->end_point(), next->is_ccw());
                    if (on_it != on_next)
                        it = edges.edges.insert(next, straight_edge(on_it, on_next));
                    moved = true;
                    continue;
                }
                *it = it->is_arc() ? arc_edge_about(it_centre, it->start_point(), q, it->is_ccw())
                                   : straight_edge(it->start_point(), q);
                *next = next->is_arc()
                            ? arc_edge_about(next_centre, q, next->end_point(), next->is_ccw())
                            : straight_edge(q, next->end_point());
                moved = true;
            }
            if (moved) {
                const uint32_t keep = p->flags & (POLY_CLOCKWISE | POLY_ORIENT_KNOWN);
                lPOLY* after = p->next;
                p->assign_edge_chain(edges);
                p->next = after;
                p->flags |= keep;
            }
        }
}

// In the frame, an arc's radius is taken from its vertex, which lies up to half a unit off its
// circle (no integer point may lie on both circles where two arcs meet), so a grown hole's arc
// went into the subtraction with a third of a unit more radius; where it crosses another arc at
// a shallow angle the crossing then moves along them by units (a sliver between a shrunk
// outline's two joint arcs and a grown hole lost two of its six units). Each vertex next to an
// arc therefore moves, by at most a unit, to the frame's point nearest where the arcs' true
// circles meet (radius in whole units, scaled), or onto the one circle next to a straight edge.
// `moved` maps each moved point to where it was, so that a vertex the subtraction keeps goes
// back to its own place (rounding it back from the frame would set it anywhere within half a
// unit, off its arc's rounded radius); a point two vertices moved to is left out.
// A corner of two straight edges moves likewise to the frame's point nearest the kit's exact
// meeting point (`corners`, by the whole-unit vertex; the chain lies about `origin`): rounded to
// whole units it turned a moved edge by half a unit, and where that edge met a grown hole's arc
// at a shallow angle eight units on, the wedge between them lost 1.3 units of its tip.
using FRAME_MOVES = std::unordered_map<std::pair<int32_t, int32_t>, lPOINT, POINT_KEY_HASH>;

void arc_vertices_on_circles(lPOLYGROUP_CHAIN& chain, int scale, FRAME_MOVES& moved,
                             const EXACT_CORNERS& corners, lPOINT origin) {
    struct CIRCLE {
        double cx, cy, r;
    };
    // The radius in whole units is the start's distance rounded there (the arc's own radius
    // field, rounded in the frame, may round a distance just under a half up).
    auto circle_of = [scale](const lPOLY_EDGE& e) {
        const lPOINT s = e.start_point();
        const double d = std::hypot(double(s.x) - e.centre.x, double(s.y) - e.centre.y);
        return CIRCLE{double(e.centre.x), double(e.centre.y),
                      double(std::llround(d / scale)) * scale};
    };
    // The point of the circle nearest v.
    auto onto = [](const CIRCLE& c, double vx, double vy, double& x, double& y) {
        const double dx = vx - c.cx, dy = vy - c.cy, d = length_of(dx, dy);
        if (d == 0)
            return false;
        x = c.cx + dx * c.r / d;
        y = c.cy + dy * c.r / d;
        return true;
    };
    // The meeting of two circles nearest v.
    auto meeting = [](const CIRCLE& a, const CIRCLE& b, double vx, double vy, double& x,
                      double& y) {
        const double dx = b.cx - a.cx, dy = b.cy - a.cy, d = length_of(dx, dy);
        if (d == 0 || d > a.r + b.r || d < std::fabs(a.r - b.r))
            return false;
        const double along = (d * d + a.r * a.r - b.r * b.r) / (2 * d);
        const double across = std::sqrt(std::max(0.0, a.r * a.r - along * along));
        const double mx = a.cx + dx * along / d, my = a.cy + dy * along / d;
        const double x1 = mx - dy * across / d, y1 = my + dx * across / d;
        const double x2 = mx + dy * across / d, y2 = my - dx * across / d;
        const bool first = length_of(x1 - vx, y1 - vy) <= length_of(x2 - vx, y2 - vy);
        x = first ? x1 : x2;
        y = first ? y1 : y2;
        return true;
    };
    const double reach = scale; // a unit
    for (lPOLYGROUP* g = chain.head; g; g = g->next)
        for (lPOLY* p = g->polygons; p; p = p->next) {
            if (!p->has_arcs() && corners.empty())
                continue;
            std::vector<lPOLY_EDGE> edges = edge_array_of(*p, false);
            for (lPOLY_EDGE& e : edges)
                e.from_clockwise_form();
            const size_t n = edges.size();
            if (n < 2)
                continue;
            // The circles before any end moves.
            std::vector<CIRCLE> circles(n);
            for (size_t k = 0; k < n; ++k)
                if (edges[k].is_arc())
                    circles[k] = circle_of(edges[k]);
            std::vector<lPOINT> starts(n);
            for (size_t k = 0; k < n; ++k)
                starts[k] = edges[k].start_point();
            bool any_moved = false;
            for (size_t k = 0; k < n; ++k) {
                const size_t before = (k + n - 1) % n;
                const lPOLY_EDGE& a = edges[before];
                const lPOLY_EDGE& b = edges[k];
                const lPOINT v = starts[k];
                double x = 0, y = 0;
                bool found;
                if (!a.is_arc() && !b.is_arc()) {
                    const auto at = corners.find({int32_t(v.x / scale + origin.x),
                                                  int32_t(v.y / scale + origin.y)});
                    if (at == corners.end() || !std::isfinite(at->second.x))
                        continue;
                    x = (at->second.x - origin.x) * scale;
                    y = (at->second.y - origin.y) * scale;
                    found = true;
                } else if (a.is_arc() && b.is_arc() &&
                    (a.centre != b.centre || circles[before].r != circles[k].r))
                    found = meeting(circles[before], circles[k], v.x, v.y, x, y);
                else
                    found = onto(a.is_arc() ? circles[before] : circles[k], v.x, v.y, x, y);
                if (!found || length_of(x - v.x, y - v.y) > reach)
                    continue;
                // A point whose rounded distances are the radii, so that completing the arcs
                // keeps their centres.
                std::vector<ARC_CIRCLE> on;
                for (const auto& [e, c] :
                     {std::pair{&a, &circles[before]}, std::pair{&b, &circles[k]}})
                    if (e->is_arc())
                        on.push_back({e->centre, int32_t(c->r)});
                const lPOINT q =
                    point_on_circles(lPOINT{int32_t(std::llround(x)), int32_t(std::llround(y))},
                                     dPOINT(x, y), on, 3);
                // A point on the whole-unit lattice could be another vertex that stays.
                if (q == v || circle_miss(q, on) != 0 || q == starts[before] ||
                    q == starts[(k + 1) % n] || (q.x % scale == 0 && q.y % scale == 0))
                    continue;
                starts[k] = q;
                any_moved = true;
                const auto [at, fresh] = moved.try_emplace({q.x, q.y}, v);
                if (!fresh && at->second != v)
                    at->second = lPOINT::invalid();
            }
            if (!any_moved)
                continue;
            std::vector<lPOLY_EDGE> moved_edges;
            moved_edges.reserve(n);
            for (size_t k = 0; k < n; ++k) {
                const lPOLY_EDGE& e = edges[k];
                const lPOINT from = starts[k], to = starts[(k + 1) % n];
                const lPOLY_EDGE m = e.is_arc() ? arc_edge_about(e.centre, from, to, e.is_ccw())
                                                : straight_edge(from, to);
                if (!m.is_degenerate())
                    moved_edges.push_back(m);
            }
            const uint32_t keep = p->flags & (POLY_CLOCKWISE | POLY_ORIENT_KNOWN);
            lPOLY* after = p->next;
            assign_edge_array(*p, moved_edges, p->is_open());
            p->next = after;
            p->flags |= keep;
        }
}

// A ring of the frame's result back at whole units, as lPOLY::scale rounds it, but cleaned only
// of repeated points and of vertices within 0.4 unit of a straight run: the 0.7-unit clean-up
// of sharp turns there also removed the tip of a thin triangle, and with it the remnant of a
// shrinking hole a unit wide (22 units from both oracles' remnant). The receiver leaves such
// rings as they are, and so does this. Vertices moved onto their arcs' circles for the frame
// go back to their own places; the others' places in the frame go into `places` (about
// `origin`, by the whole-unit point).
void round_back_from_frame(lPOLY& poly, int scale, const FRAME_MOVES& moved, lPOINT origin,
                           EXACT_CORNERS& places) {
    const double f = 1.0 / scale;
    for (int32_t i = 0; i < poly.used; i += poly.vertex_size(i)) {
        int32_t* v = poly.vertex_ptr(i);
        const auto it = moved.find({v[0], v[1]});
        const bool kept = it != moved.end() && !it->second.is_invalid();
        if (kept) {
            v[0] = it->second.x;
            v[1] = it->second.y;
        }
        const dPOINT place(v[0] * f + origin.x, v[1] * f + origin.y);
        v[0] = round_to_int(v[0] * f);
        v[1] = round_to_int(v[1] * f);
        if (!kept)
            add_exact_corner(places, {v[0] + origin.x, v[1] + origin.y}, place);
        if (poly.coords[i] == ARC_MARKER) {
            poly.coords[i + 1] = round_to_int(poly.coords[i + 1] * f);
            poly.coords[i + 2] = round_to_int(poly.coords[i + 2] * f);
            const lPOINT centre{poly.coords[i + 1], poly.coords[i + 2]};
            poly.coords[i + 3] = int32_t(vector_length(lPOINT{v[0], v[1]} - centre));
        }
    }
    poly.flags &= ~POLY_NORMALIZED;
    poly.recount();
    poly.normalize(0, 2);
}

// The result less the holes, in one run of the Boolean engine: the result's rings as they are
// wound and the holes' rings turned round, kept where they wind round more than zero. The
// grown holes of a plane overlap one another; cut as a chain they had to be united first (the
// engine's operands are even-odd), which took as long as the cut itself. The holes are emptied.
void subtract_by_winding(lPOLYGROUP_CHAIN& result, lPOLYGROUP_CHAIN& holes) {
    lPOLYGROUP all;
    lPOLY** tail = &all.polygons;
    for (const lPOLYGROUP_CHAIN* c : {&result, &holes})
        for (const lPOLYGROUP* g = c->head; g; g = g->next)
            for (const lPOLY* p = g->polygons; p; p = p->next) {
                lPOLY* q = new lPOLY(*p);
                q->next = nullptr;
                *tail = q;
                tail = &q->next;
                if (c == &holes)
                    q->reverse();
            }
    lPOLYGROUP_CHAIN kept;
    clean_group_positive(all, kept);
    holes.clear();
    result = std::move(kept);
}

// The hole subtraction runs in a frame of up to 16 steps per unit about the chains' box
// centre, as the raw rings' clean-up does: at whole units the engine moves an arc that passes
// within a couple of units of a vertex onto it, and where a grown hole's arc runs along the
// shrunk outline at a shallow angle that cut off the thin wedge between them tens of units
// short. The frame's rounding moves nothing by more than a sixteenth of a unit; the result
// comes back rounded to whole units, its arcs set back on their operands' circles afterwards.
void subtract_in_frame(lPOLYGROUP_CHAIN& result, lPOLYGROUP_CHAIN& holes,
                       const EXACT_CORNERS& corners, EXACT_CORNERS& places) {
    lRECT box = result.get_bbox();
    if (!holes.is_empty()) {
        const lRECT hb = holes.get_bbox();
        box.xmin = std::min(box.xmin, hb.xmin);
        box.ymin = std::min(box.ymin, hb.ymin);
        box.xmax = std::max(box.xmax, hb.xmax);
        box.ymax = std::max(box.ymax, hb.ymax);
    }
    const lPOINT origin{int32_t((int64_t(box.xmin) + box.xmax) / 2),
                        int32_t((int64_t(box.ymin) + box.ymax) / 2)};
    const double half = std::max({double(box.xmax) - origin.x, double(origin.x) - box.xmin,
                                  double(box.ymax) - origin.y, double(origin.y) - box.ymin, 1.0});
    int scale = 16;
    while (scale > 1 && half * scale > double(1 << 29))
        scale /= 2;
    if (scale == 1) {
        subtract_by_winding(result, holes);
        return;
    }
    FRAME_MOVES moved;
    for (lPOLYGROUP_CHAIN* c : {&result, &holes}) {
        c->translate(-origin);
        for (lPOLYGROUP* g = c->head; g; g = g->next)
            g->scale(scale);
        arc_vertices_on_circles(*c, scale, moved, corners, origin);
    }
    subtract_by_winding(result, holes);
    for (lPOLYGROUP* g = result.head; g; g = g->next) {
        for (lPOLY* p = g->polygons; p; p = p->next)
            round_back_from_frame(*p, scale, moved, origin, places);
        g->remove_degenerate_holes();
    }
    result.translate(origin);
    // A part narrower than a unit may round to an outline of no area.
    result.remove_if_fn([](lPOLYGROUP* g) {
        return g->is_empty() || g->outline()->is_degenerate() || g->outline()->area() == 0;
    });
}

// The box of a ring with its arcs' bulges.
lRECT ring_box(const lPOLY& p) {
    lRECT b = p.box;
    if (!p.has_arcs())
        return b;
    for (int32_t i = 0;;) {
        if (p.is_arc_vertex(i))
            b = b.union_with(p.get_edge(i).bounding_box());
        i = p.next_vertex_index(i);
        if (i == 0)
            break;
    }
    return b;
}

bool boxes_meet(const lRECT& a, const lRECT& b, int32_t gap) {
    return int64_t(a.xmin) <= int64_t(b.xmax) + gap && int64_t(b.xmin) <= int64_t(a.xmax) + gap &&
           int64_t(a.ymin) <= int64_t(b.ymax) + gap && int64_t(b.ymin) <= int64_t(a.ymax) + gap;
}

// The boxes joined through meetings within `gap` (boxes_meet), by a sweep in x with the parent
// links halved on the way: each box's cluster, named by one of its members' indices.
std::vector<size_t> box_cluster_roots(const std::vector<lRECT>& boxes, int32_t gap) {
    const size_t n = boxes.size();
    std::vector<size_t> parent(n), order(n);
    for (size_t k = 0; k < n; ++k)
        parent[k] = order[k] = k;
    auto root = [&parent](size_t k) {
        while (parent[k] != k)
            k = parent[k] = parent[parent[k]];
        return k;
    };
    std::sort(order.begin(), order.end(),
              [&boxes](size_t a, size_t b) { return boxes[a].xmin < boxes[b].xmin; });
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1;
             j < n && int64_t(boxes[order[j]].xmin) <= int64_t(boxes[order[i]].xmax) + gap; ++j)
            if (boxes_meet(boxes[order[i]], boxes[order[j]], gap))
                parent[root(order[i])] = root(order[j]);
    for (size_t k = 0; k < n; ++k)
        parent[k] = root(k);
    return parent;
}

// The edges of a chain's rings in a grid of square cells, each edge in every cell its box
// meets: which edges come near a box, and on which side of which rings a point lies.
class EDGE_GRID {
public:
    explicit EDGE_GRID(const lPOLYGROUP_CHAIN& chain) {
        for (const lPOLYGROUP* g = chain.head; g; g = g->next, ++groups_)
            for (const lPOLY* p = g->polygons; p; p = p->next)
                for (int32_t i = 0;;) {
                    lRECT b = p->get_edge(i).bounding_box();
                    b.normalize();
                    edges_.push_back(EDGE{p, i, groups_, b});
                    box_ = edges_.size() == 1 ? b : box_.union_with(b);
                    i = p->next_vertex_index(i);
                    if (i == 0)
                        break;
                }
        if (edges_.empty())
            return;
        const double side = std::max(double(box_.width()), double(box_.height())) + 1;
        const double cells = std::clamp(std::sqrt(double(edges_.size())), 1.0, 1024.0);
        cell_ = std::max<int64_t>(1, int64_t(std::ceil(side / cells)));
        columns_ = int(box_.width() / cell_) + 1;
        rows_ = int(box_.height() / cell_) + 1;
        start_.assign(size_t(columns_) * rows_ + 1, 0);
        for (int pass = 0; pass < 2; ++pass) {
            for (uint32_t e = 0; e < edges_.size(); ++e) {
                const lRECT& b = edges_[e].box;
                for (int r = row(b.ymin); r <= row(b.ymax); ++r)
                    for (int c = column(b.xmin); c <= column(b.xmax); ++c) {
                        const size_t cell = size_t(r) * columns_ + c;
                        if (pass == 0)
                            ++start_[cell + 1];
                        else
                            in_cells_[fill_[cell]++] = e;
                    }
            }
            if (pass == 0) {
                for (size_t k = 1; k < start_.size(); ++k)
                    start_[k] += start_[k - 1];
                in_cells_.resize(start_.back());
                fill_.assign(start_.begin(), start_.end() - 1);
            }
        }
        seen_.assign(edges_.size(), 0);
    }

    // Whether an edge's box meets the box grown by `gap`.
    bool near(const lRECT& box, int32_t gap) const {
        if (edges_.empty() || !boxes_meet(box, box_, gap))
            return false;
        const lRECT wide{int32_t(std::max<int64_t>(INT32_MIN, int64_t(box.xmin) - gap)),
                         int32_t(std::max<int64_t>(INT32_MIN, int64_t(box.ymin) - gap)),
                         int32_t(std::min<int64_t>(INT32_MAX, int64_t(box.xmax) + gap)),
                         int32_t(std::min<int64_t>(INT32_MAX, int64_t(box.ymax) + gap))};
        for (int r = row(wide.ymin); r <= row(wide.ymax); ++r)
            for (int c = column(wide.xmin); c <= column(wide.xmax); ++c) {
                const size_t cell = size_t(r) * columns_ + c;
                for (uint32_t k = start_[cell]; k < start_[cell + 1]; ++k)
                    if (boxes_meet(edges_[in_cells_[k]].box, wide, 0))
                        return true;
            }
        return false;
    }

    // The group (its index in the chain) whose region holds a point that lies on no edge, or
    // -1: the rings of each group the ray from the point towards +x crosses, counted by parity.
    int group_holding(lPOINT p) {
        if (edges_.empty() || p.y < box_.ymin || p.y > box_.ymax || p.x > box_.xmax)
            return -1;
        ++stamp_;
        odd_.assign(size_t(groups_), 0);
        const int r = row(p.y);
        for (int c = column(std::max(p.x, box_.xmin)); c < columns_; ++c) {
            const size_t cell = size_t(r) * columns_ + c;
            for (uint32_t k = start_[cell]; k < start_[cell + 1]; ++k) {
                const uint32_t e = in_cells_[k];
                const EDGE& edge = edges_[e];
                if (seen_[e] == stamp_ || edge.box.xmax < p.x || edge.box.ymin > p.y ||
                    edge.box.ymax < p.y)
                    continue;
                seen_[e] = stamp_;
                if (edge.ring->ray_crossing(edge.vertex, p.x, p.y) == 1)
                    odd_[size_t(edge.group)] ^= 1;
            }
        }
        for (int g = 0; g < groups_; ++g)
            if (odd_[size_t(g)])
                return g;
        return -1;
    }

private:
    struct EDGE {
        const lPOLY* ring;
        int32_t vertex;
        int group;
        lRECT box;
    };
    int column(int32_t x) const {
        return int(std::clamp<int64_t>((int64_t(x) - box_.xmin) / cell_, 0, columns_ - 1));
    }
    int row(int32_t y) const {
        return int(std::clamp<int64_t>((int64_t(y) - box_.ymin) / cell_, 0, rows_ - 1));
    }
    std::vector<EDGE> edges_;
    lRECT box_{};
    int groups_ = 0;
    int64_t cell_ = 1;
    int columns_ = 0, rows_ = 0;
    std::vector<uint32_t> start_, fill_, in_cells_;
    std::vector<uint32_t> seen_;
    uint32_t stamp_ = 0;
    std::vector<uint8_t> odd_;
};

// Grown (or shrunk) holes that cross nothing need no Boolean engine to be cut out: a hole of one
// clean ring (`clean`: the kit's offset without the engine's clean-up) whose box, grown by
// LONE_GAP, meets no other hole's box, and whose box or else each of whose edges' boxes, grown
// so, meets no edge of the result's rings, lies wholly inside or outside each of those rings
// (a hole in a bay of a large outline has a box that meets the bay's edges). Such holes are
// taken out of `holes` (returned) to be linked to the groups holding them once the others are
// cut (link_lone_holes).
constexpr int32_t LONE_GAP = 8;

lPOLYGROUP_CHAIN take_lone_holes(const lPOLYGROUP_CHAIN& result, lPOLYGROUP_CHAIN& holes,
                                 const std::vector<const lPOLYGROUP*>& clean) {
    lPOLYGROUP_CHAIN lone;
    if (clean.empty())
        return lone;
    struct HOLE {
        lPOLYGROUP* group;
        lRECT box;
        bool alone;
    };
    std::vector<HOLE> all;
    for (lPOLYGROUP* g = holes.head; g; g = g->next)
        all.push_back(HOLE{g, g->polygons ? ring_box(*g->polygons) : lRECT{}, false});
    for (const lPOLYGROUP* g = holes.head; g; g = g->next)
        for (const lPOLY* p = g->polygons ? g->polygons->next : nullptr; p; p = p->next)
            all.push_back(HOLE{nullptr, ring_box(*p), false});
    std::vector<const lPOLYGROUP*> sorted_clean(clean);
    std::sort(sorted_clean.begin(), sorted_clean.end());
    for (HOLE& h : all)
        h.alone = h.group && h.group->polygons && !h.group->holes() &&
                  std::binary_search(sorted_clean.begin(), sorted_clean.end(), h.group);
    std::vector<size_t> order(all.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return all[a].box.xmin < all[b].box.xmin; });
    for (size_t i = 0; i < order.size(); ++i) {
        HOLE& a = all[order[i]];
        for (size_t j = i + 1;
             j < order.size() && int64_t(all[order[j]].box.xmin) <= int64_t(a.box.xmax) + LONE_GAP;
             ++j) {
            HOLE& b = all[order[j]];
            if (boxes_meet(a.box, b.box, LONE_GAP))
                a.alone = b.alone = false;
        }
    }
    if (std::none_of(all.begin(), all.end(), [](const HOLE& h) { return h.alone; }))
        return lone;
    const EDGE_GRID grid(result);
    std::vector<uint8_t> take(all.size(), 0);
    bool any = false;
    auto edges_apart = [&grid](const lPOLY& ring) {
        for (int32_t i = 0;;) {
            lRECT b = ring.get_edge(i).bounding_box();
            b.normalize();
            if (grid.near(b, LONE_GAP))
                return false;
            i = ring.next_vertex_index(i);
            if (i == 0)
                return true;
        }
    };
    for (size_t k = 0; k < all.size(); ++k)
        if (all[k].alone &&
            (!grid.near(all[k].box, LONE_GAP) || edges_apart(*all[k].group->polygons)))
            take[k] = 1, any = true;
    if (!any)
        return lone;
    lPOLYGROUP_CHAIN rest;
    lPOLYGROUP* g = std::exchange(holes.head, nullptr);
    for (size_t k = 0; g; ++k) {
        lPOLYGROUP* next = std::exchange(g->next, nullptr);
        (take[k] ? lone : rest).push_front(g);
        g = next;
    }
    holes = std::move(rest);
    return lone;
}

// Each lone hole (take_lone_holes) goes into the group of the result whose region holds it,
// turned clockwise; one that lies in none (outside what is left) goes.
void link_lone_holes(lPOLYGROUP_CHAIN& result, lPOLYGROUP_CHAIN& lone) {
    if (!lone.head)
        return;
    std::vector<lPOLYGROUP*> groups;
    for (lPOLYGROUP* g = result.head; g; g = g->next)
        groups.push_back(g);
    EDGE_GRID grid(result);
    while (lPOLYGROUP* g = lone.pop_front()) {
        const int at = grid.group_holding(g->polygons->vertex_point(0));
        if (at >= 0) {
            lPOLY* ring = std::exchange(g->polygons, nullptr);
            if (!ring->is_clockwise())
                ring->reverse();
            groups[size_t(at)]->add_hole(ring);
            ++g_offset_lone_holes_linked;
        }
        delete g;
    }
}

// Grown holes that overlap one another in small clusters apart from everything else (a
// thermal's four gaps, grown into one ring round its pad) need no run of the engine over the
// whole group: a cluster whose box, grown by LONE_GAP, meets no edge of the result's rings and
// no box of another hole (or cluster) lies wholly inside one group's region or outside all,
// and what it cuts there is its own union. Its members (groups without holes, at least two)
// are taken out of `holes`, one chain a cluster, to be cut by link_hole_clusters.
struct HOLE_CLUSTER {
    lPOLYGROUP_CHAIN members;
    lPOINT probe; // a point of a member, on no edge of the result
};

std::vector<HOLE_CLUSTER> take_hole_clusters(const lPOLYGROUP_CHAIN& result,
                                             lPOLYGROUP_CHAIN& holes) {
    std::vector<HOLE_CLUSTER> taken;
    if (!g_offset_hole_clusters_apart)
        return taken;
    std::vector<lPOLYGROUP*> members;
    std::vector<lRECT> boxes;
    for (lPOLYGROUP* g = holes.head; g; g = g->next) {
        lRECT b = g->polygons ? ring_box(*g->polygons) : lRECT{};
        for (const lPOLY* p = g->holes(); p; p = p->next)
            b = b.union_with(ring_box(*p));
        members.push_back(g);
        boxes.push_back(b);
    }
    const size_t n = members.size();
    if (n < 2)
        return taken;
    const std::vector<size_t> root = box_cluster_roots(boxes, LONE_GAP);
    // Each cluster's box, size and whether every member is one ring.
    struct CLUSTER {
        lRECT box;
        size_t size = 0;
        bool rings = true;
        bool take = false;
    };
    std::vector<CLUSTER> clusters(n);
    for (size_t k = 0; k < n; ++k) {
        CLUSTER& c = clusters[root[k]];
        c.box = c.size == 0 ? boxes[k] : c.box.union_with(boxes[k]);
        ++c.size;
        c.rings = c.rings && members[k]->polygons && !members[k]->holes();
    }
    std::vector<size_t> roots;
    for (size_t k = 0; k < n; ++k)
        if (clusters[k].size > 0)
            roots.push_back(k);
    if (roots.size() == n)
        return taken; // no two holes overlap
    // Clusters whose boxes meet are left to the engine.
    std::vector<uint8_t> apart(n, 1);
    std::sort(roots.begin(), roots.end(),
              [&](size_t a, size_t b) { return clusters[a].box.xmin < clusters[b].box.xmin; });
    for (size_t i = 0; i < roots.size(); ++i)
        for (size_t j = i + 1;
             j < roots.size() && int64_t(clusters[roots[j]].box.xmin) <=
                                     int64_t(clusters[roots[i]].box.xmax) + LONE_GAP;
             ++j)
            if (boxes_meet(clusters[roots[i]].box, clusters[roots[j]].box, LONE_GAP))
                apart[roots[i]] = apart[roots[j]] = 0;
    const EDGE_GRID grid(result);
    bool any = false;
    for (size_t r : roots) {
        CLUSTER& c = clusters[r];
        c.take = c.size >= 2 && c.rings && apart[r] && !grid.near(c.box, LONE_GAP);
        any = any || c.take;
    }
    if (!any)
        return taken;
    std::vector<size_t> index(n, 0);
    for (size_t r : roots)
        if (clusters[r].take) {
            index[r] = taken.size();
            taken.emplace_back();
        }
    lPOLYGROUP_CHAIN rest;
    lPOLYGROUP* g = std::exchange(holes.head, nullptr);
    for (size_t k = 0; g; ++k) {
        lPOLYGROUP* next = std::exchange(g->next, nullptr);
        const size_t r = root[k];
        if (clusters[r].take) {
            HOLE_CLUSTER& h = taken[index[r]];
            if (h.members.is_empty())
                h.probe = g->polygons->vertex_point(0);
            h.members.push_front(g);
        } else {
            rest.push_front(g);
        }
        g = next;
    }
    holes = std::move(rest);
    return taken;
}

// Each cluster (take_hole_clusters) that lies in a group of the result is united on its own
// and cut out of that group: its union's outlines become the group's holes and the union's
// holes new groups (a pad inside its thermal's gaps). A cluster that lies in no group goes.
void link_hole_clusters(lPOLYGROUP_CHAIN& result, std::vector<HOLE_CLUSTER>& clusters,
                        const EXACT_CORNERS& corners) {
    if (clusters.empty())
        return;
    std::vector<lPOLYGROUP*> groups;
    for (lPOLYGROUP* g = result.head; g; g = g->next)
        groups.push_back(g);
    EDGE_GRID grid(result);
    lPOLYGROUP_CHAIN islands;
    std::unordered_map<std::vector<int32_t>, lPOLYGROUP_CHAIN, SHAPE_HASH> unions;
    for (HOLE_CLUSTER& c : clusters) {
        const int at = grid.group_holding(c.probe);
        if (at < 0) {
            c.members.clear();
            continue;
        }
        // Clusters of one shape (a plane's thermals about pads of one size) are united once:
        // the union of rings moved by a whole vector is their union moved by it. Each ring is
        // read from its lowest vertex (the least x, then y), the members in the order of those,
        // the first one the cluster's origin.
        auto lowest = [](const lPOLY& ring) {
            int32_t at = 0;
            lPOINT least = ring.vertex_point(0);
            for (int32_t i = 0; i < ring.used; i += ring.vertex_size(i)) {
                const lPOINT p = ring.vertex_point(i);
                if (p.x < least.x || (p.x == least.x && p.y < least.y)) {
                    least = p;
                    at = i;
                }
            }
            return std::pair{at, least};
        };
        std::vector<std::pair<lPOINT, lPOLYGROUP*>> sorted;
        while (lPOLYGROUP* g = c.members.pop_front())
            sorted.push_back({lowest(*g->polygons).second, g});
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            return a.first.x != b.first.x ? a.first.x < b.first.x : a.first.y < b.first.y;
        });
        for (auto k = sorted.rbegin(); k != sorted.rend(); ++k)
            c.members.push_front(k->second);
        c.probe = sorted.front().first;
        std::vector<int32_t> shape;
        for (const lPOLYGROUP* g = c.members.head; g; g = g->next) {
            const lPOLY* ring = g->polygons;
            shape.push_back(int32_t(ring->flags & (POLY_CLOCKWISE | POLY_ORIENT_KNOWN)));
            shape.push_back(ring->used);
            const int32_t from = lowest(*ring).first;
            for (int32_t i = from;;) {
                const int32_t* v = ring->coords + i;
                if (ring->is_arc_vertex(i))
                    shape.insert(shape.end(), {v[0], v[1] - c.probe.x, v[2] - c.probe.y, v[3], v[4],
                                               v[5] - c.probe.x, v[6] - c.probe.y});
                else
                    shape.insert(shape.end(), {v[0] - c.probe.x, v[1] - c.probe.y});
                i += ring->vertex_size(i);
                if (i == ring->used)
                    i = 0;
                if (i == from)
                    break;
            }
        }
        auto it = unions.find(shape);
        if (it == unions.end()) {
            std::vector<ARC_CIRCLE> operands;
            collect_circles(c.members, operands);
            EXACT_CORNERS places;
            lPOLYGROUP_CHAIN joined;
            // Most clusters (a thermal's four gaps) cross only at a few clean places: their
            // union is walked along the rings, and the engine takes the others.
            std::vector<const lPOLY*> rings;
            for (const lPOLYGROUP* g = c.members.head; g; g = g->next)
                rings.push_back(g->polygons);
            std::vector<std::pair<lPOINT, dPOINT>> crossings;
            std::vector<lPOINT> cut_ends;
            if (g_offset_hole_clusters_walked &&
                union_of_crossing_rings(rings, joined, crossings, cut_ends)) {
                ++g_offset_hole_clusters_walked_count;
                for (const auto& [at, exact] : crossings) {
                    add_exact_corner(places, at, exact);
                    cut_ends.push_back(at);
                }
                std::sort(cut_ends.begin(), cut_ends.end());
                c.members.clear();
                settle_arc_meetings(joined, operands, places, &cut_ends);
            } else {
                joined = std::move(c.members);
                lPOLYGROUP_CHAIN none;
                subtract_in_frame(joined, none, corners, places);
                settle_arc_meetings(joined, operands, places);
            }
            joined.translate(-c.probe);
            it = unions.emplace(std::move(shape), std::move(joined)).first;
        }
        c.members.clear();
        ++g_offset_hole_clusters_cut;
        lPOLYGROUP_CHAIN joined(it->second);
        joined.translate(c.probe);
        while (lPOLYGROUP* u = joined.pop_front()) {
            lPOLY* outline = u->polygons;
            if (outline && outline->count >= 3) {
                lPOLY* inner = u->detach_holes();
                u->polygons = nullptr;
                if (!outline->is_clockwise())
                    outline->reverse();
                groups[size_t(at)]->add_hole(outline);
                while (inner) {
                    lPOLY* ring = std::exchange(inner, inner->next);
                    ring->next = nullptr;
                    if (ring->is_clockwise())
                        ring->reverse();
                    islands.push_front(new_poly_group(ring));
                }
            }
            delete u;
        }
    }
    while (lPOLYGROUP* g = islands.pop_front())
        result.push_back(g);
}

// The group as the offsets take it: outline counter-clockwise, holes clockwise, cleaned
// (normalize(1, 10)) and oriented again where the clean-up changed it. False when nothing is
// left.
bool prepare_for_offset(lPOLYGROUP& copy) {
    if (copy.is_empty())
        return false;
    copy.orient(true);
    if (copy.normalize(1, 10)) {
        if (copy.is_empty())
            return false;
        for (lPOLY* p = copy.polygons; p; p = p->next)
            p->flags &= ~(POLY_CLOCKWISE | POLY_ORIENT_KNOWN);
        copy.orient(true);
    }
    return true;
}

} // namespace

std::vector<lPOLYGROUP_CHAIN> offset_group_widths(const lPOLYGROUP& group,
                                                  const std::vector<int>& widths,
                                                  bool sharp_corners,
                                                  const std::function<void()>& progress) {
    std::vector<lPOLYGROUP_CHAIN> out(widths.size());
    std::vector<int> moving; // the widths that move the boundary
    std::vector<size_t> moving_index;
    for (size_t k = 0; k < widths.size(); ++k) {
        if (widths[k] / 2 == 0) {
            out[k] = lPOLYGROUP_CHAIN(new lPOLYGROUP(group));
        } else {
            moving.push_back(widths[k]);
            moving_index.push_back(k);
        }
    }
    if (moving.empty())
        return out;
    lPOLYGROUP copy(group);
    if (!prepare_for_offset(copy))
        return out;
    if (progress)
        progress();
    int32_t circle[5];
    if (!copy.holes() && copy.outline()->count == 4 && copy.outline()->is_circle(circle)) {
        for (size_t i = 0; i < moving.size(); ++i) {
            lPOLYGROUP_CHAIN chain(offset_circle(moving[i] / 2, circle));
            chain.orient(true);
            out[moving_index[i]] = std::move(chain);
        }
        return out;
    }
    lPOLYGROUP* ring = nullptr;
    if (offset_concentric_ring(copy, moving.front() / 2, ring)) {
        out[moving_index.front()] = lPOLYGROUP_CHAIN(ring);
        for (size_t i = 1; i < moving.size(); ++i) {
            offset_concentric_ring(copy, moving[i] / 2, ring);
            out[moving_index[i]] = lPOLYGROUP_CHAIN(ring);
        }
        return out;
    }
    if (copy.is_empty())
        return out;
    // Each ring meets the kit once for all the widths.
    auto take = [](std::vector<lPOLYGROUP*>&& groups) {
        std::vector<lPOLYGROUP_CHAIN> chains(groups.size());
        for (size_t i = 0; i < groups.size(); ++i)
            chains[i] = lPOLYGROUP_CHAIN(groups[i]);
        return chains;
    };
    lPOLY outline(*copy.outline());
    std::vector<EXACT_CORNERS> corners(moving.size());
    std::vector<lPOLYGROUP_CHAIN> results =
        take(offset_ring_widths(outline, moving, sharp_corners, &corners));
    // Every hole is offset, thin ones too: a shrinking group widens them, and where a growing
    // group closes one the offset leaves nothing of it.
    std::vector<lPOLYGROUP_CHAIN> holes(moving.size());
    bool outline_left = false;
    for (const lPOLYGROUP_CHAIN& r : results)
        outline_left = outline_left || !r.is_empty();
    // Holes of one shape (a plane's thermal gaps, its clearances about pads of one size) meet
    // the kit once: the offsets of a ring moved by a whole vector are its offsets moved by it.
    // Each ring's offsets are kept about its first vertex.
    struct RING_OFFSETS {
        std::vector<lPOLYGROUP_CHAIN> chains;
        std::vector<std::vector<std::pair<lPOINT, dPOINT>>> corners;
        std::vector<uint8_t> clean;
    };
    std::vector<std::vector<const lPOLYGROUP*>> clean_holes(moving.size());
    std::unordered_map<std::vector<int32_t>, RING_OFFSETS, SHAPE_HASH> shapes;
    for (const lPOLY* hole = outline_left ? copy.holes() : nullptr; hole; hole = hole->next) {
        if (progress)
            progress();
        const lPOINT origin = hole->vertex_point(0);
        std::vector<int32_t> shape{int32_t(hole->flags & (POLY_CLOCKWISE | POLY_ORIENT_KNOWN))};
        shape.reserve(size_t(hole->used) + 1);
        for (int32_t i = 0; i < hole->used; i += hole->vertex_size(i)) {
            const int32_t* v = hole->coords + i;
            if (hole->is_arc_vertex(i))
                shape.insert(shape.end(), {v[0], v[1] - origin.x, v[2] - origin.y, v[3], v[4],
                                           v[5] - origin.x, v[6] - origin.y});
            else
                shape.insert(shape.end(), {v[0] - origin.x, v[1] - origin.y});
        }
        auto it = shapes.find(shape);
        if (it == shapes.end()) {
            lPOLY ring_copy(*hole);
            std::vector<EXACT_CORNERS> ring_corners(moving.size());
            RING_OFFSETS kept;
            std::vector<lPOLYGROUP_CHAIN> grown = take(
                offset_ring_widths(ring_copy, moving, sharp_corners, &ring_corners, &kept.clean));
            for (size_t i = 0; i < moving.size(); ++i) {
                grown[i].translate(-origin);
                kept.chains.push_back(std::move(grown[i]));
                kept.corners.emplace_back();
                for (const auto& [at, exact] : ring_corners[i])
                    kept.corners.back().push_back(
                        {lPOINT{at.first - origin.x, at.second - origin.y},
                         dPOINT(exact.x - origin.x, exact.y - origin.y)});
            }
            it = shapes.emplace(std::move(shape), std::move(kept)).first;
        }
        for (size_t i = 0; i < moving.size(); ++i) {
            for (const auto& [at, exact] : it->second.corners[i])
                add_exact_corner(corners[i], at + origin,
                                 dPOINT(exact.x + origin.x, exact.y + origin.y));
            if (results[i].is_empty() || it->second.chains[i].is_empty())
                continue;
            lPOLYGROUP_CHAIN moved(it->second.chains[i]);
            moved.translate(origin);
            if (it->second.clean[i] && moved.head && !moved.head->next)
                clean_holes[i].push_back(moved.head);
            holes[i].splice_front(std::exchange(moved.head, nullptr));
        }
    }
    for (size_t i = 0; i < moving.size(); ++i) {
        lPOLYGROUP_CHAIN& result = results[i];
        if (result.is_empty())
            continue;
        if (!holes[i].is_empty()) {
            result.orient(true);
            holes[i].orient(true);
            lPOLYGROUP_CHAIN lone = take_lone_holes(result, holes[i], clean_holes[i]);
            std::vector<HOLE_CLUSTER> clusters = take_hole_clusters(result, holes[i]);
            if (!holes[i].is_empty()) {
                std::vector<ARC_CIRCLE> operands;
                collect_circles(result, operands);
                collect_circles(holes[i], operands);
                EXACT_CORNERS places;
                subtract_in_frame(result, holes[i], corners[i], places);
                settle_arc_meetings(result, operands, places);
            }
            link_hole_clusters(result, clusters, corners[i]);
            link_lone_holes(result, lone);
        }
        result.remove_empty();
        result.orient(true);
        out[moving_index[i]] = std::move(result);
    }
    return out;
}

lPOLYGROUP* offset_group(const lPOLYGROUP& group, int w, bool sharp_corners,
                         const std::function<void()>& progress) {
    std::vector<lPOLYGROUP_CHAIN> out = offset_group_widths(group, {w}, sharp_corners, progress);
    return std::exchange(out.front().head, nullptr);
}

namespace {

// The grown areas whose boxes meet, taken in groups joined through such meetings: where the
// rings of a group of two or more areas (outlines and holes) cross one another only at a few
// clean places, its areas are replaced by their union walked along the rings
// (union_of_crossing_areas). The other groups are left as they are, for the caller's
// regrouping to unite.
void unite_grown_areas_walked(lPOLYGROUP_CHAIN& chain) {
    // A larger group goes to the engine: the walk tests each piece of a ring against every
    // other area's box.
    constexpr size_t MOST_AREAS = 256;
    std::vector<lPOLYGROUP*> areas;
    for (lPOLYGROUP* g = chain.head; g; g = g->next)
        if (g->outline())
            areas.push_back(g);
    const size_t n = areas.size();
    if (n < 2)
        return;
    std::vector<lRECT> boxes(n);
    for (size_t i = 0; i < n; ++i)
        boxes[i] = ring_box(*areas[i]->outline());
    // Joined through meeting boxes.
    const std::vector<size_t> root = box_cluster_roots(boxes, 0);
    bool any = false;
    for (size_t i = 0; i < n && !any; ++i)
        any = root[i] != i;
    if (!any)
        return;
    std::vector<std::vector<size_t>> members(n);
    for (size_t i = 0; i < n; ++i)
        members[root[i]].push_back(i);
    std::vector<uint8_t> replaced(n, 0);
    lPOLYGROUP_CHAIN united;
    for (const std::vector<size_t>& m : members) {
        if (m.size() < 2 || m.size() > MOST_AREAS)
            continue;
        std::vector<const lPOLYGROUP*> group;
        for (const size_t i : m)
            group.push_back(areas[i]);
        lPOLYGROUP_CHAIN joined;
        std::vector<std::pair<lPOINT, dPOINT>> crossings;
        std::vector<lPOINT> cut_ends;
        if (!union_of_crossing_areas(group, joined, crossings, cut_ends))
            continue;
        for (const size_t i : m)
            replaced[i] = 1;
        while (lPOLYGROUP* g = joined.pop_front())
            united.push_front(g);
        ++g_offset_grown_areas_walked_count;
    }
    if (united.is_empty())
        return;
    lPOLYGROUP_CHAIN kept;
    for (size_t k = 0; lPOLYGROUP* g = chain.pop_front();) {
        if (g->outline() && replaced[k++])
            delete g;
        else
            kept.push_front(g);
    }
    while (lPOLYGROUP* g = united.pop_front())
        kept.push_front(g);
    chain = std::move(kept);
}

} // namespace

void offset_group_chain(lPOLYGROUP_CHAIN& chain, int w, bool sharp_corners,
                        const std::function<void()>& progress) {
    if (w / 2 == 0)
        return;
    lPOLYGROUP_CHAIN out;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        out.splice_front(offset_group(*g, w, sharp_corners, progress));
    out.remove_empty();
    if (w > 0 && g_offset_grown_areas_walked)
        unite_grown_areas_walked(out);
    chain = std::move(out);
}

namespace {

// A piece of a directly built shrink: a straight edge, or an arc about an integer centre
// turning clockwise (a concave corner of a counter-clockwise outline).
struct DIRECT_PIECE {
    dPOINT a, b;
    bool arc = false;
    lPOINT centre;
    double sagitta = 0; // how far an arc strays from its chord
};

double point_segment_distance2(dPOINT p, dPOINT a, dPOINT b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey;
}

// Whether segments ab and cd lie closer than `gap` (crossing ones at distance 0).
bool segments_within(dPOINT a, dPOINT b, dPOINT c, dPOINT d, double gap) {
    auto side = [](dPOINT p, dPOINT q, dPOINT r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    const double d1 = side(a, b, c), d2 = side(a, b, d), d3 = side(c, d, a), d4 = side(c, d, b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    const double g2 = gap * gap;
    return point_segment_distance2(a, c, d) < g2 || point_segment_distance2(b, c, d) < g2 ||
           point_segment_distance2(c, a, b) < g2 || point_segment_distance2(d, a, b) < g2;
}

// Whether the direction of p from the arc's centre lies within the arc (clockwise from a to b,
// less than a half turn).
bool within_clockwise_arc(const DIRECT_PIECE& arc, dPOINT p) {
    const double cx = arc.centre.x, cy = arc.centre.y;
    const double ax = arc.a.x - cx, ay = arc.a.y - cy, bx = arc.b.x - cx, by = arc.b.y - cy;
    const double px = p.x - cx, py = p.y - cy;
    return ax * py - ay * px <= 0 && px * by - py * bx <= 0;
}

// Whether a point lies closer than `gap` to an arc of radius r.
bool point_within_arc(dPOINT p, const DIRECT_PIECE& arc, double r, double gap) {
    if (within_clockwise_arc(arc, p)) {
        return std::fabs(length_of(p.x - arc.centre.x, p.y - arc.centre.y) - r) < gap;
    }
    const double g2 = gap * gap;
    return std::pow(p.x - arc.a.x, 2) + std::pow(p.y - arc.a.y, 2) < g2 ||
           std::pow(p.x - arc.b.x, 2) + std::pow(p.y - arc.b.y, 2) < g2;
}

// Whether a segment and an arc of radius r lie closer than `gap`: the nearest points are an
// end of one of them, the segment's point nearest the centre, or a crossing.
bool segment_within_arc(const DIRECT_PIECE& seg, const DIRECT_PIECE& arc, double r, double gap) {
    if (point_within_arc(seg.a, arc, r, gap) || point_within_arc(seg.b, arc, r, gap))
        return true;
    const double g2 = gap * gap;
    if (point_segment_distance2(arc.a, seg.a, seg.b) < g2 ||
        point_segment_distance2(arc.b, seg.a, seg.b) < g2)
        return true;
    const double dx = seg.b.x - seg.a.x, dy = seg.b.y - seg.a.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0)
        return false;
    const double cx = arc.centre.x, cy = arc.centre.y;
    const double t0 = ((cx - seg.a.x) * dx + (cy - seg.a.y) * dy) / len2;
    const dPOINT foot(seg.a.x + std::clamp(t0, 0.0, 1.0) * dx,
                      seg.a.y + std::clamp(t0, 0.0, 1.0) * dy);
    if (point_within_arc(foot, arc, r, gap))
        return true;
    // The crossings of the segment's line with the circle, within both.
    const double fx = foot.x - cx, fy = foot.y - cy;
    const double half2 = r * r - (fx * fx + fy * fy);
    if (t0 < 0 || t0 > 1 || !(half2 > 0))
        return false; // the nearest point is an end, already tested, or the line misses
    const double step = std::sqrt(half2 / len2);
    for (const double t : {t0 - step, t0 + step})
        if (t >= 0 && t <= 1 && within_clockwise_arc(arc, dPOINT(seg.a.x + t * dx, seg.a.y + t * dy)))
            return true;
    return false;
}

lPOINT rounded(dPOINT p) {
    return lPOINT{round_half_away(p.x), round_half_away(p.y)};
}

// Whether lPOLY::area is surely positive, without the arcs' sweeps (two arc tangents each):
// the same sum of the chords' products less the most each arc's term can take away (a
// clockwise arc's r^2 times a whole turn, with its ends' product), above a margin far beyond
// the rounding of either sum. False says nothing; lPOLY::area decides then.
bool area_surely_positive(const lPOLY& poly) {
    if (!poly.coords || poly.count < 2)
        return false;
    const lPOINT ref = poly.vertex_point(0);
    double twice = 0, size = 0;
    for (int32_t i = 0;;) {
        const int32_t n = poly.next_vertex_index(i);
        const lPOINT a = poly.vertex_point(i) - ref, b = poly.vertex_point(n) - ref;
        const double chord = double(a.x) * b.y - double(a.y) * b.x;
        twice += chord;
        size += std::fabs(chord);
        if (poly.is_arc_vertex(i)) {
            // The term is r^2 times the sweep (0 to a whole turn), less a clockwise one,
            // less the product of its ends about the centre.
            const lPOLY_EDGE e = poly.get_edge(i);
            const double r = double(uint32_t(e.radius));
            const double turn = r * r * 2 * PI;
            const double ends = double(e.start.x) * e.end.y - double(e.start.y) * e.end.x;
            twice -= (e.is_ccw() ? 0.0 : turn) + ends;
            size += turn + std::fabs(ends);
        }
        i = n;
        if (i == 0)
            break;
    }
    return twice > 1e-9 * size;
}

} // namespace

bool shrink_straight_outline_directly(const lPOLYGROUP& group, int w, lPOLYGROUP_CHAIN& out) {
    // Pieces that do not follow each other keep this far apart (database units), so that
    // rounding the ring to whole units cannot make it touch itself.
    constexpr double GAP = 2.0;
    const int h = w / 2;
    if (h >= 0 || !group.outline() || group.holes() || g_offset_rings_always_cleaned)
        return false;
    lPOLYGROUP copy(group);
    if (!prepare_for_offset(copy))
        return false;
    const lPOLY* ring = copy.outline();
    if (!ring || copy.holes() || ring->has_arcs() || ring->count < 5 || ring->is_degenerate())
        return false;
    const double d = -double(h);
    const double area = ring->area();
    const int64_t bw = int64_t(ring->box.xmax) - ring->box.xmin;
    const int64_t bh = int64_t(ring->box.ymax) - ring->box.ymin;
    // A ring that vanishes goes the general way (which says so at once).
    if (!(area > 0) || 2 * d >= double(bw) || 2 * d >= double(bh) || PI * d * d >= area)
        return false;

    const size_t n = size_t(ring->count);
    std::vector<dPOINT> v(n), u(n); // the vertices; the unit direction of edge i
    std::vector<double> len(n);
    for (int32_t i = 0, k = 0; size_t(k) < n; ++k, i = ring->next_vertex_index(i)) {
        const lPOINT p = ring->vertex_point(i);
        v[size_t(k)] = dPOINT(p.x, p.y);
    }
    for (size_t i = 0; i < n; ++i) {
        const dPOINT& a = v[i];
        const dPOINT& b = v[(i + 1) % n];
        len[i] = length_of(b.x - a.x, b.y - a.y);
        if (!(len[i] > 0))
            return false;
        u[i] = dPOINT((b.x - a.x) / len[i], (b.y - a.y) / len[i]);
    }
    // Edge i moves to the left (inward) by d; at vertex i edge i - 1 meets edge i.
    auto moved = [&](size_t edge, size_t vertex) {
        return dPOINT(v[vertex].x - d * u[edge].y, v[vertex].y + d * u[edge].x);
    };
    // The edges still on the ring, linked round it. At a convex joint both moved edges are
    // cut at their meeting; a concave vertex keeps an arc of the offset distance about it
    // between the moved edges, each running on tangent to it or, where an edge between was
    // swallowed, crossing its circle.
    std::vector<size_t> before(n), after(n);
    for (size_t i = 0; i < n; ++i) {
        before[i] = (i + n - 1) % n;
        after[i] = (i + 1) % n;
    }
    std::vector<double> cut_start(n, 0.0), cut_end(n, 0.0);
    std::vector<size_t> arc_at(n, n); // the vertex of the arc before edge i (n: none)
    std::vector<dPOINT> arc_from(n), arc_to(n);
    std::vector<double> sweep(n, 0.0);
    // The parameter along edge e's moved line (from its moved start) where it crosses the circle
    // of radius d about vertex c: entering it (`entering`) or leaving it; NaN where it misses.
    auto crossing = [&](size_t e, size_t c, bool entering) {
        const dPOINT p = moved(e, e);
        const double fx = v[c].x - p.x, fy = v[c].y - p.y;
        const double along = fx * u[e].x + fy * u[e].y;
        const double across = fx * u[e].y - fy * u[e].x;
        const double half2 = d * d - across * across;
        if (!(half2 > 0))
            return std::numeric_limits<double>::quiet_NaN();
        const double half = std::sqrt(half2);
        return entering ? along - half : along + half;
    };
    // The joint of edge e with the edge i after it, with the arc about vertex c between them
    // (n: none); false where the direct shrink cannot go on (a concave or straight joint of
    // edges that were not neighbours, a reversal, an arc swallowed).
    auto join = [&](size_t e, size_t i, size_t c) {
        cut_end[e] = 0;
        cut_start[i] = 0;
        arc_at[i] = n;
        sweep[i] = 0;
        const double cross = u[e].x * u[i].y - u[e].y * u[i].x;
        const double dot = u[e].x * u[i].x + u[e].y * u[i].y;
        const bool neighbours = (e + 1) % n == i;
        if (c == n && neighbours && cross < -1e-12)
            c = i; // a concave vertex of the outline
        // Edge e ends on the arc's circle: on tangent where it is the vertex's own edge, else
        // where it enters the circle; edge i starts likewise. Where a moved edge misses the
        // circle or crosses it beyond the arc, the arc is swallowed and the edges meet directly.
        double s = len[e], t = 0;
        if (c != n && (e + 1) % n != c && std::isnan(s = crossing(e, c, true)))
            c = n;
        if (c != n && i != c && std::isnan(t = crossing(i, c, false)))
            c = n;
        if (c != n) {
            cut_end[e] = len[e] - s;
            cut_start[i] = t;
            const dPOINT pe = moved(e, e), pi = moved(i, i);
            arc_from[i] = dPOINT(pe.x + s * u[e].x, pe.y + s * u[e].y);
            arc_to[i] = dPOINT(pi.x + t * u[i].x, pi.y + t * u[i].y);
            // The arc turns clockwise from its start to its end, within the turn of the
            // vertex's own edges (from the first's normal to the second's).
            auto clockwise = [&](dPOINT a, dPOINT b) {
                const double ax = a.x - v[c].x, ay = a.y - v[c].y;
                const double bx = b.x - v[c].x, by = b.y - v[c].y;
                return std::atan2(-(ax * by - ay * bx), ax * bx + ay * by);
            };
            const size_t own = (c + n - 1) % n;
            const dPOINT first = moved(own, c), last = moved(c, c);
            const double whole = clockwise(first, last);
            const double from = clockwise(first, arc_from[i]);
            // An arc ending on the tangent point of the vertex's own edge after it (the usual
            // joint) ends at the turn's end: the same angle, taken once.
            const double to = arc_to[i].x == last.x && arc_to[i].y == last.y
                                  ? whole
                                  : clockwise(first, arc_to[i]);
            if (from >= -1e-9 && to > from + 1e-9 && to <= whole + 1e-9) {
                arc_at[i] = c;
                sweep[i] = to - from;
                return true;
            }
            cut_end[e] = 0;
            cut_start[i] = 0;
            if (neighbours)
                return false; // the vertex's own edges cannot swallow its arc
        }
        if (cross > 1e-12) {
            // A spike sharper than about a degree is left to the general offset: its two
            // moved edges would part too slowly to keep apart when rounded.
            if (1 + dot < 1e-4)
                return false;
            // The moved lines meet at p_e + s u_e = p_i + t u_i.
            const dPOINT pe = moved(e, e), pi = moved(i, i);
            const double dx = pi.x - pe.x, dy = pi.y - pe.y;
            const double s = (dx * u[i].y - dy * u[i].x) / cross;
            const double t = (dx * u[e].y - dy * u[e].x) / cross;
            cut_end[e] = len[e] - s;
            cut_start[i] = t;
            return true;
        }
        return neighbours && dot > 0;
    };
    for (size_t i = 0; i < n; ++i)
        if (!join(before[i], i, n))
            return false;
    // An edge that the cuts at its ends swallow leaves the ring and its neighbours meet
    // directly or on the arc beside it, the one that vanished at the smallest offset first.
    size_t left = n;
    for (;;) {
        size_t worst = n;
        double most = 1.0;
        for (size_t i = 0; i < n; ++i) {
            if (before[i] == n)
                continue; // gone
            const double cuts = cut_start[i] + cut_end[i];
            if (cuts / len[i] > most) {
                most = cuts / len[i];
                worst = i;
            }
        }
        if (worst == n)
            break;
        const size_t e = before[worst], i = after[worst];
        if ((arc_at[worst] != n && arc_at[i] != n) || left <= 3)
            return false;
        const size_t c = arc_at[worst] != n ? arc_at[worst] : arc_at[i];
        before[worst] = after[worst] = n;
        after[e] = i;
        before[i] = e;
        --left;
        if (!join(e, i, c))
            return false;
    }
    // The moved edges after their cuts, each a unit long at least.
    std::vector<dPOINT> start(n), end(n);
    for (size_t i = 0; i < n; ++i) {
        if (before[i] == n)
            continue;
        if (len[i] - cut_start[i] - cut_end[i] < 1.0)
            return false;
        const dPOINT a = moved(i, i), b = moved(i, (i + 1) % n);
        start[i] = dPOINT(a.x + cut_start[i] * u[i].x, a.y + cut_start[i] * u[i].y);
        end[i] = dPOINT(b.x - cut_end[i] * u[i].x, b.y - cut_end[i] * u[i].y);
    }
    // The pieces in order: the arc before each edge where there is one.
    std::vector<DIRECT_PIECE> pieces;
    std::vector<char> tangent_arc; // an arc both of whose edges run on tangent to it
    pieces.reserve(2 * left);
    tangent_arc.reserve(2 * left);
    // The ring starts with the longest edge, as the general offset's does.
    size_t first = n;
    for (size_t k = 0; k < n; ++k)
        if (before[k] != n && (first == n || len[k] > len[first]))
            first = k;
    size_t i = first;
    do {
        const size_t e = before[i];
        if (arc_at[i] != n) {
            const size_t c = arc_at[i];
            pieces.push_back(DIRECT_PIECE{end[e], start[i], true, rounded(v[c]),
                                          d * (1 - std::cos(sweep[i] / 2))});
            tangent_arc.push_back((e + 1) % n == c && i == c);
        } else {
            // The cut ends meet at one point: the edge before's end is taken for both.
            start[i] = end[e];
        }
        pieces.push_back(DIRECT_PIECE{start[i], end[i], false, lPOINT{0, 0}, 0});
        tangent_arc.push_back(0);
        i = after[i];
    } while (i != first);
    if (pieces.front().arc) {
        // The ring starts with the edge; the arc before it closes the ring.
        std::rotate(pieces.begin(), pieces.begin() + 1, pieces.end());
        std::rotate(tangent_arc.begin(), tangent_arc.begin() + 1, tangent_arc.end());
    } else {
        pieces.front().a = pieces.back().b;
    }
    // No two pieces that do not follow each other come near: a ring that passes its own
    // other side (a neck narrower than the shrink) would. Two edges on tangent to an arc at
    // its ends part there; they are left out.
    const size_t m = pieces.size();
    struct ENTRY {
        double x0, x1, y0, y1;
        size_t index;
    };
    std::vector<ENTRY> boxes(m);
    for (size_t k = 0; k < m; ++k) {
        const DIRECT_PIECE& p = pieces[k];
        const double grow = p.sagitta + GAP;
        boxes[k] = ENTRY{std::min(p.a.x, p.b.x) - grow, std::max(p.a.x, p.b.x) + grow,
                         std::min(p.a.y, p.b.y) - grow, std::max(p.a.y, p.b.y) + grow, k};
    }
    std::sort(boxes.begin(), boxes.end(),
              [](const ENTRY& a, const ENTRY& b) { return a.x0 < b.x0; });
    for (size_t s = 0; s < m; ++s) {
        const ENTRY& e = boxes[s];
        for (size_t t = s + 1; t < m && boxes[t].x0 <= e.x1; ++t) {
            const ENTRY& f = boxes[t];
            if (f.y0 > e.y1 || f.y1 < e.y0)
                continue;
            const size_t lo = std::min(e.index, f.index), hi = std::max(e.index, f.index);
            const size_t apart = std::min(hi - lo, m - (hi - lo));
            if (apart <= 1)
                continue;
            if (apart == 2) {
                const size_t between = hi - lo == 2 ? lo + 1 : (hi + 1) % m;
                if (tangent_arc[between])
                    continue;
            }
            const DIRECT_PIECE& p = pieces[e.index];
            const DIRECT_PIECE& q = pieces[f.index];
            const bool near = p.arc && q.arc
                                  ? segments_within(p.a, p.b, q.a, q.b, GAP + p.sagitta + q.sagitta)
                              : p.arc ? segment_within_arc(q, p, d, GAP)
                              : q.arc ? segment_within_arc(p, q, d, GAP)
                                      : segments_within(p.a, p.b, q.a, q.b, GAP);
            if (near)
                return false;
        }
    }
    // The ring in whole units, arcs with their ends within 10 units straight, as the general
    // offset gives them. Each piece starts where the one before it ends (the first where the
    // last ends), so every end is rounded once.
    std::vector<lPOLY_EDGE> edges;
    edges.reserve(m);
    lPOINT a = rounded(pieces.back().b);
    for (const DIRECT_PIECE& p : pieces) {
        const lPOINT b = rounded(p.b);
        if (a != b) {
            const lPOLY_EDGE e = p.arc && std::max(std::llabs(int64_t(a.x) - b.x),
                                                   std::llabs(int64_t(a.y) - b.y)) > SHORT_ARC
                                     ? arc_edge_about(p.centre, a, b, false)
                                     : straight_edge(a, b);
            if (!e.is_degenerate())
                edges.push_back(e);
        }
        a = b;
    }
    if (edges.size() < 3)
        return false;
    lPOLY poly;
    assign_edge_array(poly, edges, false);
    if (poly.is_degenerate() || !(area_surely_positive(poly) || poly.area() > 0))
        return false;
    poly.set_orientation_flag(false);
    out.clear();
    out.push_front(new_poly_group(new lPOLY(std::move(poly))));
    out.orient(true);
    ++g_offset_rings_shrunk_directly;
    return true;
}
