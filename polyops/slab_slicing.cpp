#include "polyops/slab_slicing.h"

#include "foundation/exceptions.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "geometry/lpEDGE_PTR.h"
#include "polyops/set_operations.h"
#include "polysets/boolean_engine.h"
#include "polysets/pkPOLY.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>
#include <memory>
#include <span>
#include <vector>

namespace {

constexpr int32_t k_band_margin = 5;
constexpr int32_t k_piece_tag = -64;

int32_t clamp_to_int32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool fits_band(int64_t ymin, int64_t ymax, int64_t line, int64_t h) {
    return ymin >= line - k_band_margin && ymax <= line + h + k_band_margin;
}

// Floor division for a positive divisor.
int64_t floor_div(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

SLAB_BAND slab_band(const SLAB_PLAN& plan, int64_t line) {
    const int64_t h = std::max<int32_t>(1, plan.slab_height);
    return {clamp_to_int32(line - k_band_margin), clamp_to_int32(line + h + k_band_margin)};
}

namespace {

// The band's pieces as the group's intersection with the band's rectangle through the Boolean
// engine: for the groups whose rings the traced walk cannot read (rings crossing or overlapping
// each other at a band line).
void cut_band_by_engine(const lPOLYGROUP& group, SLAB_BAND band, lPOLYGROUP_CHAIN& out) {
    const lPOLY* outline = group.outline();
    if (!outline)
        return;
    const lRECT& box = outline->box;
    // The band's rectangle reaches past the group on both sides, so only its two lines cut.
    const lRECT cut(clamp_to_int32(int64_t(box.xmin) - 1), band.lo,
                    clamp_to_int32(int64_t(box.xmax) + 1), band.hi);
    lPOLYGROUP rect{lPOLY(cut)};
    lPOLYGROUP* pieces = combine_groups(&group, &rect, SET_INTERSECTION);
    lPOLYGROUP_CHAIN kept;
    while (pieces) {
        lPOLYGROUP* g = pieces;
        pieces = pieces->next;
        g->next = nullptr;
        if (!g->outline() || g->outline()->is_degenerate() || !(g->area() > 0)) {
            delete g;
            continue;
        }
        g->tag = k_piece_tag;
        kept.push_front(g);
    }
    // Pieces in the engine's order at the head of out.
    while (lPOLYGROUP* g = kept.pop_front())
        out.push_front(g);
}

// One crossing of a band line by a boundary edge. A vertex on the lower line counts as lying
// just above it and a vertex on the upper line as lying just below it, so every crossing is a
// clean passage from outside the band to inside or back, the crossings of a ring alternate
// between entering and leaving, and a boundary that only touches a line from inside makes none.
struct BAND_CROSSING {
    const lPOLY* poly = nullptr;
    int32_t index = 0; // word index of the edge's start vertex
    int32_t ring = 0;  // the polygon's place in the group (ties and determinism)
    int line = 0;      // 0 the lower line, 1 the upper one
    bool leaving = false;
    // Where on the edge: at its start vertex (a leaving edge only), at its end vertex (an
    // entering edge only), or between.
    bool at_start = false;
    bool at_end = false;
    // The exact abscissa num / den of a straight edge's crossing (den > 0); an arc's is x alone.
    bool straight = true;
    __int128 num = 0;
    __int128 den = 1;
    long double x = 0;
    // dx / dy of the edge at the crossing, as the straight edge's direction (dy > 0) or the arc's
    // slope: it orders crossings that share a point as the displaced vertices would.
    int64_t dx = 0;
    int64_t dy = 1;
    long double slope = 0;
    lPOINT point;
    int along = 0;       // order of the edge's two crossings along it
    int32_t stretch = 0; // the stretch it bounds
};

int compare_abscissa(const BAND_CROSSING& a, const BAND_CROSSING& b) {
    if (a.straight && b.straight) {
        const __int128 l = a.num * b.den, r = b.num * a.den;
        return l < r ? -1 : l > r ? 1 : 0;
    }
    if (std::fabs(double(a.x - b.x)) <= 1e-9)
        return 0;
    return a.x < b.x ? -1 : 1;
}

int compare_slope(const BAND_CROSSING& a, const BAND_CROSSING& b) {
    if (a.straight && b.straight) {
        const __int128 l = __int128(a.dx) * b.dy, r = __int128(b.dx) * a.dy;
        return l < r ? -1 : l > r ? 1 : 0;
    }
    return a.slope < b.slope ? -1 : a.slope > b.slope ? 1 : 0;
}

// Along the line: the lower line from left to right, the upper one from right to left (the
// material of a stretch lies on the walk's left both ways); crossings at one point by falling
// slope, as the displaced vertices order them on either line.
bool line_order(const BAND_CROSSING& a, const BAND_CROSSING& b) {
    int c = compare_abscissa(a, b);
    if (a.line == 1)
        c = -c;
    if (c)
        return c < 0;
    if (int s = compare_slope(a, b))
        return s > 0;
    // Edges running together through the point (a hole along its outline) bound a stretch of
    // no width: the leaving one first.
    if (a.leaving != b.leaving)
        return a.leaving;
    if (a.ring != b.ring)
        return a.ring < b.ring;
    return a.index < b.index;
}

// The crossing of edge i of the polygon with the line at y (line 0 lower, 1 upper), if any.
bool edge_band_crossing(const lPOLY& p, int32_t i, int32_t y, int line, BAND_CROSSING& c) {
    const int32_t j = p.next_vertex_index(i);
    const lPOINT a = p.vertex_point(i), b = p.vertex_point(j);
    // Displaced vertices: on the lower line a vertex at y is inside, on the upper line too.
    const bool a_in = line == 0 ? a.y >= y : a.y <= y;
    const bool b_in = line == 0 ? b.y >= y : b.y <= y;
    if (a_in == b_in)
        return false;
    c.poly = &p;
    c.index = i;
    c.line = line;
    c.leaving = a_in;
    c.at_start = a.y == y;
    c.at_end = b.y == y;
    // Rising edges meet the lower line first.
    c.along = (b.y > a.y) == (line == 0) ? 0 : 1;
    if (!p.is_arc_vertex(i)) {
        const lPOINT lo = a.y < b.y ? a : b, hi = a.y < b.y ? b : a;
        c.straight = true;
        c.dx = int64_t(hi.x) - lo.x;
        c.dy = int64_t(hi.y) - lo.y;
        c.den = c.dy;
        c.num = __int128(lo.x) * c.dy + __int128(int64_t(y) - lo.y) * c.dx;
        c.x = (long double)(c.num) / (long double)(c.den);
        c.slope = (long double)(c.dx) / (long double)(c.dy);
    } else {
        const int64_t cx = p.coords[i + 1], cy = p.coords[i + 2], r = p.coords[i + 3];
        c.straight = false;
        if (c.at_start || c.at_end) {
            c.x = c.at_start ? a.x : b.x;
        } else {
            const long double h = (long double)(int64_t(y) - cy);
            const long double w = std::sqrt(std::max<long double>(0, (long double)(r)*r - h * h));
            // The arc lies in one quadrant: on the side of the centre where its ends are.
            const int64_t side = int64_t(a.x) + b.x - 2 * cx;
            long double x = side < 0 ? cx - w : cx + w;
            x = std::clamp<long double>(x, std::min(a.x, b.x), std::max(a.x, b.x));
            c.x = x;
        }
        const long double px = c.x - cx, py = (long double)(int64_t(y) - cy);
        if (std::fabs(double(px)) > 1e-12) {
            c.slope = -py / px;
        } else {
            // Level where it meets the line (an end at the circle's top or bottom): it leaves
            // the point towards its other end, sideways first.
            const lPOINT other = c.at_start ? b : a;
            const long double away = (long double)(int64_t(other.x) - int64_t(std::llround(c.x)));
            const long double inf = std::numeric_limits<long double>::infinity();
            c.slope = (away > 0) == (line == 1) ? inf : -inf;
        }
    }
    if (c.at_start)
        c.point = a;
    else if (c.at_end)
        c.point = b;
    else
        c.point = {clamp_to_int32(std::llround(c.x)), y};
    return true;
}

void tree_band_crossings(const BBNODE* n, int32_t y, int line, int32_t ring,
                         std::vector<BAND_CROSSING>& out) {
    if (!n || y < n->box.ymin || y > n->box.ymax)
        return;
    if (n->is_leaf()) {
        BAND_CROSSING c;
        if (edge_band_crossing(*n->edge.poly, n->edge.index, y, line, c)) {
            c.ring = ring;
            out.push_back(c);
        }
        return;
    }
    tree_band_crossings(n->left.get(), y, line, ring, out);
    tree_band_crossings(n->right.get(), y, line, ring, out);
}

// One vertex of a traced piece: its point and the edge whose arc (if any) leaves it.
struct TRACED_VERTEX {
    lPOINT point;
    lpEDGE_PTR arc_of; // poly null: a straight edge leaves the point
};

// The traced ring as a polygon: a run of vertices at one point keeps the last of them (whose
// edge leaves the point), and so does the ring's close.
lPOLY traced_polygon(std::vector<TRACED_VERTEX>& ring) {
    std::vector<TRACED_VERTEX> kept;
    kept.reserve(ring.size());
    for (const TRACED_VERTEX& v : ring) {
        if (!kept.empty() && kept.back().point == v.point)
            kept.back() = v;
        else
            kept.push_back(v);
    }
    while (kept.size() > 1 && kept.back().point == kept.front().point)
        kept.pop_back();
    lPOLY_COLLECTOR collector;
    collector.start();
    for (const TRACED_VERTEX& v : kept) {
        if (v.arc_of.poly && v.arc_of.poly->is_arc_vertex(v.arc_of.index))
            collector.add_point_with_arc_of(v.point.x, v.point.y, v.arc_of);
        else
            collector.add_point(v.point);
    }
    return collector.polygon(0);
}

} // namespace

bool trace_band_pieces(pkPOLY& group, SLAB_BAND band, lPOLYGROUP_CHAIN& out) {
    group.ensure_index(true);
    if (!group.group)
        return true;
    std::vector<BAND_CROSSING> crossings;
    std::vector<const lPOLY*> rings{group.group->outline()};
    const lRECT box = group.outline_box();
    for (int line = 0; line < 2; ++line) {
        const int32_t y = line == 0 ? band.lo : band.hi;
        tree_band_crossings(group.outline_index->root.get(), y, line, 0, crossings);
    }
    std::vector<BOX_TREE_ENTRY*> holes_in_band;
    if (group.hole_tree) {
        const lRECT band_box(box.xmin, band.lo, box.xmax, band.hi);
        group.hole_tree->query(band_box, [&](BOX_TREE_ENTRY& e) {
            const lPOLY* hole = static_cast<const lPOLY*>(e.item);
            if (e.box.ymin >= band.lo && e.box.ymax <= band.hi) {
                holes_in_band.push_back(&e);
                return;
            }
            const int32_t ring = int32_t(rings.size());
            rings.push_back(hole);
            for (int line = 0; line < 2; ++line)
                tree_band_crossings(static_cast<const BBNODE*>(e.root),
                                    line == 0 ? band.lo : band.hi, line, ring, crossings);
        });
    }
    if (crossings.empty()) {
        // No line meets the group: it lies within the band or beside it.
        if (box.ymin >= band.lo && box.ymax <= band.hi) {
            auto whole = std::make_unique<lPOLYGROUP>(*group.group);
            whole->next = nullptr;
            whole->tag = k_piece_tag;
            out.push_front(whole.release());
        }
        return true;
    }
    // Stretches of material: on each line the crossings pair up, a leaving one first.
    std::vector<std::pair<size_t, size_t>> stretches;
    for (int line = 0; line < 2; ++line) {
        std::vector<size_t> on_line;
        for (size_t k = 0; k < crossings.size(); ++k)
            if (crossings[k].line == line)
                on_line.push_back(k);
        std::sort(on_line.begin(), on_line.end(),
                  [&](size_t a, size_t b) { return line_order(crossings[a], crossings[b]); });
        if (on_line.size() % 2)
            throw_internal_error("a boundary crosses the band line at %d an odd number of times",
                                 line == 0 ? band.lo : band.hi);
        for (size_t k = 0; k < on_line.size(); k += 2) {
            BAND_CROSSING& a = crossings[on_line[k]];
            BAND_CROSSING& b = crossings[on_line[k + 1]];
            if (!a.leaving || b.leaving)
                return false;
            a.stretch = b.stretch = int32_t(stretches.size());
            stretches.push_back({on_line[k], on_line[k + 1]});
        }
    }
    // Each ring's crossings in ring order: after an entering crossing the next one leaves.
    std::vector<size_t> ring_order(crossings.size());
    for (size_t k = 0; k < ring_order.size(); ++k)
        ring_order[k] = k;
    std::sort(ring_order.begin(), ring_order.end(), [&](size_t a, size_t b) {
        const BAND_CROSSING &p = crossings[a], &q = crossings[b];
        if (p.ring != q.ring)
            return p.ring < q.ring;
        if (p.index != q.index)
            return p.index < q.index;
        return p.along < q.along;
    });
    std::vector<size_t> next_in_ring(crossings.size());
    for (size_t k = 0; k < ring_order.size(); ++k) {
        size_t n = k + 1;
        if (n == ring_order.size() ||
            crossings[ring_order[n]].ring != crossings[ring_order[k]].ring) {
            n = k;
            while (n > 0 && crossings[ring_order[n - 1]].ring == crossings[ring_order[k]].ring)
                --n;
        }
        next_in_ring[ring_order[k]] = ring_order[n];
    }
    std::vector<lPOLY> pieces;
    std::vector<char> used(stretches.size(), 0);
    size_t steps = 0, step_limit = crossings.size() + 4;
    for (const lPOLY* r : rings)
        step_limit += size_t(r->count);
    for (size_t first = 0; first < stretches.size(); ++first) {
        if (used[first])
            continue;
        std::vector<TRACED_VERTEX> ring;
        size_t s = first;
        for (;;) {
            used[s] = 1;
            const BAND_CROSSING& a = crossings[stretches[s].first];
            const BAND_CROSSING& b = crossings[stretches[s].second];
            ring.push_back({a.point, {}});
            // Into the band at b, along b's ring to where it leaves again.
            const lPOLY& p = *b.poly;
            const BAND_CROSSING& exit = crossings[next_in_ring[stretches[s].second]];
            if (!exit.leaving)
                return false;
            int32_t k = b.index;
            bool at_vertex = false;
            if (b.at_end) {
                k = p.next_vertex_index(b.index);
                at_vertex = true;
            } else {
                ring.push_back({b.point, {&p, b.index}});
            }
            while (!(k == exit.index && (at_vertex || exit.along > b.along))) {
                if (at_vertex)
                    ring.push_back({p.vertex_point(k), {&p, k}});
                k = p.next_vertex_index(k);
                at_vertex = true;
                if (++steps > step_limit)
                    return false;
            }
            if (at_vertex && !exit.at_start)
                ring.push_back({p.vertex_point(k), {&p, k}});
            s = size_t(exit.stretch);
            if (s == first)
                break;
            if (used[s] || ++steps > step_limit)
                return false;
        }
        lPOLY piece = traced_polygon(ring);
        if (piece.is_degenerate() || !(piece.area() > 0))
            continue;
        pieces.push_back(std::move(piece));
    }
    // Holes that no band line crosses belong to the piece that holds them.
    std::vector<std::unique_ptr<lPOLYGROUP>> groups;
    groups.reserve(pieces.size());
    for (lPOLY& piece : pieces)
        groups.push_back(std::make_unique<lPOLYGROUP>(piece));
    if (!holes_in_band.empty()) {
        std::vector<std::unique_ptr<pkPOLY_PG>> trees(groups.size());
        for (BOX_TREE_ENTRY* e : holes_in_band) {
            pkPOLY_PG hole;
            hole.root.reset(static_cast<BBNODE*>(e->root));
            hole.poly = static_cast<lPOLY*>(e->item);
            std::vector<size_t> candidates;
            for (size_t k = 0; k < groups.size(); ++k)
                if (e->box.is_inside(groups[k]->outline()->box))
                    candidates.push_back(k);
            size_t home = groups.size();
            if (candidates.size() == 1) {
                home = candidates.front();
            } else {
                for (size_t k : candidates) {
                    if (!trees[k])
                        trees[k] = std::make_unique<pkPOLY_PG>(*groups[k]->outline());
                    if (pkPOLY_PG::contains(*trees[k], hole, 3)) {
                        home = k;
                        break;
                    }
                }
            }
            (void)hole.root.release();
            if (home == groups.size())
                return false;
            lPOLY* copy = new lPOLY(*hole.poly);
            copy->next = nullptr;
            groups[home]->add_hole(copy);
        }
    }
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        (*it)->tag = k_piece_tag;
        out.push_front(it->release());
    }
    return true;
}

void cut_band(pkPOLY& group, SLAB_BAND band, lPOLYGROUP_CHAIN& out) {
    group.ensure_index(true);
    if (!group.group)
        return;
    if (!trace_band_pieces(group, band, out))
        cut_band_by_engine(*group.group, band, out);
}

bool slice_group_into_slabs(const SLAB_PLAN& plan, const lPOLYGROUP& group, lPOLYGROUP_CHAIN& out) {
    const lPOLY* outline = group.outline();
    if (!outline || outline->is_degenerate())
        return false;
    const int64_t h = std::max<int32_t>(1, plan.slab_height);
    const int64_t ymin = outline->box.ymin, ymax = outline->box.ymax;
    const int64_t first = int64_t(plan.box.ymin) + h * floor_div(ymin - plan.box.ymin, h);
    if (fits_band(ymin, ymax, first, h))
        return true;
    pkPOLY indexed(std::make_unique<lPOLYGROUP>(group));
    indexed.group->next = nullptr;
    indexed.ensure_index(true);
    if (!indexed.group)
        return false;
    lPOLYGROUP_CHAIN pieces;
    cut_band(indexed, slab_band(plan, first), pieces);
    for (int64_t line = first + h; line < ymax; line += h) {
        if (fits_band(ymin, ymax, line, h)) {
            // Kept whole rather than cut into slivers.
            return true;
        }
        cut_band(indexed, slab_band(plan, line), pieces);
    }
    if (pieces.is_empty())
        return false;
    // The pieces at the head of out, the lowest band first (each band pushed its pieces at the
    // head of `pieces`, so the highest band's come first there).
    while (lPOLYGROUP* g = pieces.pop_front())
        out.push_front(g);
    return true;
}

namespace {

STRIP_PARTITION plan_strips_hook(const lPOLYGROUP_CHAIN& chain) {
    std::vector<const lPOLY*> outlines;
    outlines.reserve(size_t(chain.count()));
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        if (g->outline())
            outlines.push_back(g->outline());
    const SLAB_PLAN plan = plan_slabs(std::span<const lPOLY* const>(outlines), false);
    STRIP_PARTITION p;
    p.count = std::max<int32_t>(1, plan.slab_count);
    p.start = plan.box.is_inverted() ? 0 : plan.box.ymin;
    p.width = std::max<int32_t>(1, plan.slab_height);
    return p;
}

bool slice_hook(const STRIP_PARTITION& strips, const lPOLYGROUP& group, lPOLYGROUP_CHAIN& out) {
    SLAB_PLAN plan;
    plan.slab_count = strips.count;
    plan.slab_height = strips.width;
    plan.box = lRECT(0, strips.start, 0,
                     clamp_to_int32(int64_t(strips.start) + int64_t(strips.count) * strips.width));
    return slice_group_into_slabs(plan, group, out);
}

void clean_hook(const lPOLYGROUP& group, lPOLYGROUP_CHAIN& out) {
    clean_group_outline(group, out);
}

} // namespace

void install_slab_slicing() {
    g_boolean_engine.plan_strips = plan_strips_hook;
    g_boolean_engine.slice = slice_hook;
    g_boolean_engine.clean = clean_hook;
}
