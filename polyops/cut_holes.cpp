#include "polyops/cut_holes.h"

#include "foundation/progress.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "geometry/lpEDGE_PTR.h"
#include "polyops/INTERSECTION.h"
#include "polyops/group_chain_repair.h"
#include "polysets/pkPOLY.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct CUT_SEG {
    INTERSECTION from;
    INTERSECTION to;
    bool used = false;
};

// Polygons are told apart and ordered by serial number; the address settles equal serials.
std::pair<uint32_t, uintptr_t> key_of(const lPOLY* p) {
    return {p->serial, reinterpret_cast<uintptr_t>(p)};
}
std::pair<uint32_t, uintptr_t> serial_of(const INTERSECTION& i) {
    return key_of(i.polygon);
}

// Orders cuts by (from polygon, from edge), the from point's position along that edge, then
// (to polygon, to edge).
int compare_cuts(const CUT_SEG& a, const CUT_SEG& b) {
    if (serial_of(a.from) != serial_of(b.from))
        return serial_of(a.from) < serial_of(b.from) ? -1 : 1;
    if (a.from.index != b.from.index)
        return a.from.index < b.from.index ? -1 : 1;
    const int along =
        a.from.polygon->get_edge(a.from.index).compare_positions(a.from.point, b.from.point);
    if (along != 0)
        return along;
    if (serial_of(a.to) != serial_of(b.to))
        return serial_of(a.to) < serial_of(b.to) ? -1 : 1;
    if (a.to.index != b.to.index)
        return a.to.index < b.to.index ? -1 : 1;
    return 0;
}

bool same_edge(const INTERSECTION& a, const INTERSECTION& b) {
    return a.polygon == b.polygon && a.index == b.index;
}

// The entry going back over the same cut.
size_t reverse_of(const std::vector<CUT_SEG>& cuts, size_t k) {
    CUT_SEG swapped;
    swapped.from = cuts[k].to;
    swapped.to = cuts[k].from;
    const auto it =
        std::lower_bound(cuts.begin(), cuts.end(), swapped,
                         [](const CUT_SEG& a, const CUT_SEG& b) { return compare_cuts(a, b) < 0; });
    if (it == cuts.end() || compare_cuts(*it, swapped) != 0)
        return cuts.size();
    return size_t(it - cuts.begin());
}

// The first entry whose from point lies on the polygon's edge, or the array's size.
size_t first_on_edge(const std::vector<CUT_SEG>& cuts, const lPOLY* poly, int32_t index) {
    const auto it =
        std::lower_bound(cuts.begin(), cuts.end(), std::make_pair(poly, index),
                         [](const CUT_SEG& a, const std::pair<const lPOLY*, int32_t>& k) {
                             if (a.from.polygon != k.first)
                                 return key_of(a.from.polygon) < key_of(k.first);
                             return a.from.index < k.second;
                         });
    if (it == cuts.end() || it->from.polygon != poly || it->from.index != index)
        return cuts.size();
    return size_t(it - cuts.begin());
}

// One cut line at height y through the listed holes whose range holds it (they leave the list).
void sweep_cut_line(int32_t y, pkPOLY& group, std::vector<const lPOLY*>& holes,
                    std::vector<CUT_SEG>& cuts) {
    std::vector<std::pair<uint32_t, uintptr_t>> cutting;
    for (auto it = holes.begin(); it != holes.end();) {
        if ((*it)->box.ymin <= y && y <= (*it)->box.ymax) {
            cutting.push_back(key_of(*it));
            it = holes.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(cutting.begin(), cutting.end());
    std::list<INTERSECTION> found = group.line_crossings(y);
    std::vector<INTERSECTION> crossings(found.begin(), found.end());
    std::stable_sort(
        crossings.begin(), crossings.end(),
        [](const INTERSECTION& a, const INTERSECTION& b) { return a.point.x < b.point.x; });
    auto is_cut = [&](const INTERSECTION& c) {
        return std::binary_search(cutting.begin(), cutting.end(), key_of(c.polygon));
    };
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
        const INTERSECTION& a = crossings[i];
        const INTERSECTION& b = crossings[i + 1];
        if (a.polygon == b.polygon || (!is_cut(a) && !is_cut(b)))
            continue;
        cuts.push_back(CUT_SEG{a, b, false});
    }
}

// The height within [lo, hi] farthest from the holes' box edges (`edges`, sorted), distances
// counted up to `reach`, and among those the one nearest the middle (the lower on a tie); with
// that distance.
std::pair<int64_t, int64_t> clearest_height(int64_t lo, int64_t hi,
                                            const std::vector<int32_t>& edges, int64_t reach) {
    const int64_t mid = (lo + hi) / 2;
    auto clearance = [&](int64_t y) {
        const auto it = std::lower_bound(edges.begin(), edges.end(), y,
                                         [](int32_t e, int64_t v) { return e < v; });
        int64_t d = reach;
        if (it != edges.end())
            d = std::min<int64_t>(d, int64_t(*it) - y);
        if (it != edges.begin())
            d = std::min<int64_t>(d, y - int64_t(*std::prev(it)));
        return d;
    };
    // The best height is the middle, an end of the range, a point `reach` off an edge, or the
    // middle between two edges.
    std::vector<int64_t> candidates{mid, lo, hi};
    const auto first = std::lower_bound(edges.begin(), edges.end(), lo - reach,
                                        [](int32_t e, int64_t v) { return e < v; });
    for (auto it = first; it != edges.end() && *it <= hi + reach; ++it) {
        candidates.push_back(int64_t(*it) - reach);
        candidates.push_back(int64_t(*it) + reach);
        if (std::next(it) != edges.end())
            candidates.push_back((int64_t(*it) + *std::next(it)) / 2);
    }
    int64_t best = hi, best_clearance = -1;
    for (const int64_t y : candidates) {
        if (y < lo || y > hi)
            continue;
        const int64_t c = clearance(y);
        const int64_t d = y > mid ? y - mid : mid - y;
        const int64_t best_d = best > mid ? best - mid : mid - best;
        if (c > best_clearance ||
            (c == best_clearance && (d < best_d || (d == best_d && y < best)))) {
            best = y;
            best_clearance = c;
        }
    }
    return {best, best_clearance};
}

// The height of the next cut line (see the header of the module): in the height range that the
// most holes from the first (lowest) on share, as long as the range keeps a height at least
// `tolerance` from every hole's box edge (or as far as the first hole's range allows). A line
// passing close to a hole's tip crosses its two sides close together, and a writer's grid may
// round both crossings to one point, where the pieces would touch.
int32_t choose_cut_height(const std::vector<const lPOLY*>& holes, const std::vector<int32_t>& edges,
                          int32_t tolerance) {
    const int64_t reach = std::max<int32_t>(1, tolerance);
    int64_t lo = holes[0]->box.ymin, hi = holes[0]->box.ymax;
    std::pair<int64_t, int64_t> best = clearest_height(lo, hi, edges, reach);
    for (size_t k = 1; k < holes.size(); ++k) {
        const int64_t nlo = std::max<int64_t>(lo, holes[k]->box.ymin);
        const int64_t nhi = std::min<int64_t>(hi, holes[k]->box.ymax);
        if (nhi - nlo < 3)
            break;
        const std::pair<int64_t, int64_t> next = clearest_height(nlo, nhi, edges, reach);
        if (next.second < best.second)
            break;
        lo = nlo;
        hi = nhi;
        best = next;
    }
    return int32_t(best.first);
}

// Drops the extra cuts between one hole and the outline: one per direction stays (the last in
// the sorted order).
void drop_extra_outline_cuts(std::vector<CUT_SEG>& cuts, const lPOLY* outline) {
    for (size_t run = 0; run < cuts.size();) {
        size_t end = run;
        while (end < cuts.size() && cuts[end].from.polygon == cuts[run].from.polygon)
            ++end;
        if (cuts[run].from.polygon != outline) {
            for (int direction = 0; direction < 2; ++direction) {
                auto matches = [&](const CUT_SEG& c) {
                    return !c.used && c.to.polygon == outline &&
                           ((c.from.point.x < c.to.point.x) == (direction == 0));
                };
                int count = 0;
                for (size_t k = run; k < end; ++k)
                    count += matches(cuts[k]) ? 1 : 0;
                for (size_t k = run; k < end && count > 1; ++k) {
                    if (!matches(cuts[k]))
                        continue;
                    cuts[k].used = true;
                    const size_t back = reverse_of(cuts, k);
                    if (back < cuts.size())
                        cuts[back].used = true;
                    --count;
                }
            }
        }
        run = end;
    }
    cuts.erase(std::remove_if(cuts.begin(), cuts.end(), [](const CUT_SEG& c) { return c.used; }),
               cuts.end());
}

// The ring's vertices at the given word indices, in that order, as a polygon of its own. Each
// vertex keeps its record (an arc vertex its arc to the next vertex), so the indices must run
// from one point of the ring to where it comes back to that point.
lPOLY ring_part(const lPOLY& ring, const std::vector<int32_t>& at, size_t from, size_t to) {
    std::vector<int32_t> words;
    for (size_t k = from; k < to; ++k) {
        const int32_t i = at[k];
        words.insert(words.end(), ring.coords + i, ring.coords + i + ring.vertex_size(i));
    }
    lPOLY part;
    part.set_coords(words.data(), int32_t(words.size()), int32_t(to - from));
    part.recount();
    return part;
}

uint64_t point_key(lPOINT p) {
    return (uint64_t(uint32_t(p.x)) << 32) | uint32_t(p.y);
}

// A traced ring that comes back to a point it passed before (where a hole touches the outline
// or another hole at one point, the material on both sides meets only there) is taken apart at
// that point into loops of the ring's own sense, so that no piece's boundary touches itself.
// A loop of the opposite sense would be a hole still closed inside the piece: it stays joined.
void split_touching_ring(lPOLY&& ring, std::vector<lPOLY>& pieces) {
    std::vector<int32_t> stack;
    std::unordered_map<uint64_t, size_t> seen; // point -> its place on the stack
    const double whole = ring.area();
    bool split = false;
    for (int32_t i = 0; i < ring.used; i += ring.vertex_size(i)) {
        const uint64_t key = point_key(ring.vertex_point(i));
        const auto found = seen.find(key);
        if (found != seen.end() && whole != 0) {
            const size_t j = found->second;
            lPOLY loop = ring_part(ring, stack, j, stack.size());
            const double a = loop.area();
            if (stack.size() - j >= 3 && a != 0 && (a > 0) == (whole > 0)) {
                for (size_t k = j + 1; k < stack.size(); ++k) {
                    const auto it = seen.find(point_key(ring.vertex_point(stack[k])));
                    if (it != seen.end() && it->second == k)
                        seen.erase(it);
                }
                if (!loop.is_degenerate())
                    pieces.push_back(std::move(loop));
                stack.resize(j);
                split = true;
            }
        }
        seen[key] = stack.size();
        stack.push_back(i);
    }
    if (!split) {
        pieces.push_back(std::move(ring));
        return;
    }
    lPOLY rest = ring_part(ring, stack, 0, stack.size());
    if (rest.count >= 3 && !rest.is_degenerate())
        pieces.push_back(std::move(rest));
}

// One ring from the start entry along polygons and cuts, as new groups at the output's head
// (more than one where the ring touches itself).
void trace_cut_ring(lPOLYGROUP_CHAIN& output, size_t start, std::vector<CUT_SEG>& cuts) {
    lPOLY_COLLECTOR collector;
    const lPOINT first = cuts[start].from.point;
    collector.start(&first);
    size_t current = start;
    // Every entry is used at most once, so the walk ends within as many steps as there are
    // entries and vertices; the bound keeps a malformed set of cuts from looping.
    size_t budget = cuts.size() * 2 + 16;
    for (const CUT_SEG& c : cuts)
        budget += size_t(c.from.polygon->count);
    while (budget-- > 0) {
        CUT_SEG& cut = cuts[current];
        collector.add_point(cut.from.point);
        cut.used = true;
        const size_t back = reverse_of(cuts, current);
        if (back >= cuts.size())
            break;
        const INTERSECTION& land = cuts[back].from;
        collector.add_point_with_arc_of(land.point.x, land.point.y,
                                        lpEDGE_PTR{land.polygon, land.index});
        size_t next = cuts.size();
        if (back + 1 < cuts.size() && same_edge(cuts[back + 1].from, land)) {
            next = back + 1;
        } else {
            const lPOLY* poly = land.polygon;
            int32_t v = land.index;
            for (int32_t n = 0; n <= poly->count && next == cuts.size(); ++n) {
                v = poly->next_vertex_index(v);
                next = first_on_edge(cuts, poly, v);
                // A cut leaving right at the vertex leaves straight: the loop writes its start
                // as a plain vertex, without the arc of the polygon's edge.
                if (next == cuts.size() || cuts[next].from.point != poly->vertex_point(v))
                    collector.add_vertex_of(lpEDGE_PTR{poly, v});
            }
        }
        if (next >= cuts.size() || cuts[next].from.point == first || cuts[next].used)
            break;
        current = next;
    }
    // Taken apart before it is normalised: the touching points are straight-through vertices
    // that normalising would drop.
    lPOLY raw;
    if (!collector.get(raw))
        return;
    raw.recount();
    std::vector<lPOLY> pieces;
    split_touching_ring(std::move(raw), pieces);
    for (lPOLY& piece : pieces) {
        piece.flags &= ~(POLY_NORMALIZED | POLY_ORIENT_KNOWN | POLY_CLOCKWISE);
        piece.recount();
        piece.normalize(4, 3);
        if (piece.is_degenerate())
            continue;
        auto* g = new lPOLYGROUP();
        g->polygons = new lPOLY(std::move(piece));
        output.push_front(g);
    }
}

// Where a vertex of the group lies inside a straight edge (a hole touching the outline or
// another hole there), the edge gets a vertex at that point too, so that a traced ring that
// passes the point twice does so at a vertex both times and can be taken apart there.
void add_touch_vertices(lPOLYGROUP& group) {
    std::vector<lPOINT> points;
    for (const lPOLY* p = group.polygons; p; p = p->next)
        for (int32_t i = 0; i < p->used; i += p->vertex_size(i))
            points.push_back(p->vertex_point(i));
    std::sort(points.begin(), points.end(),
              [](lPOINT a, lPOINT b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    std::vector<std::pair<int64_t, lPOINT>>
        inside; // points on one edge, by distance from its start
    for (lPOLY* p = group.polygons; p; p = p->next) {
        std::vector<int32_t> words;
        bool added = false;
        for (int32_t i = 0; i < p->used; i += p->vertex_size(i)) {
            words.insert(words.end(), p->coords + i, p->coords + i + p->vertex_size(i));
            if (p->is_arc_vertex(i))
                continue;
            const lPOINT a = p->vertex_point(i), b = p->vertex_point(p->next_vertex_index(i));
            if (a == b)
                continue;
            inside.clear();
            const auto lo = std::lower_bound(
                points.begin(), points.end(), lPOINT(std::min(a.x, b.x), INT32_MIN),
                [](lPOINT u, lPOINT v) { return u.x != v.x ? u.x < v.x : u.y < v.y; });
            for (auto it = lo; it != points.end() && it->x <= std::max(a.x, b.x); ++it) {
                const lPOINT q = *it;
                if (q == a || q == b || q.y < std::min(a.y, b.y) || q.y > std::max(a.y, b.y))
                    continue;
                const int64_t cross =
                    int64_t(b.x - a.x) * (q.y - a.y) - int64_t(b.y - a.y) * (q.x - a.x);
                if (cross != 0)
                    continue;
                inside.push_back(
                    {int64_t(q.x - a.x) * (b.x - a.x) + int64_t(q.y - a.y) * (b.y - a.y), q});
            }
            if (inside.empty())
                continue;
            std::sort(inside.begin(), inside.end(),
                      [](const auto& u, const auto& v) { return u.first < v.first; });
            for (const auto& [along, q] : inside) {
                (void)along;
                words.push_back(q.x);
                words.push_back(q.y);
            }
            added = true;
        }
        if (added) {
            p->set_coords(words.data(), int32_t(words.size()), 0);
            p->recount();
        }
    }
}

// Takes out of a ring the loops between two visits of one point whose sense is the ring's own
// (`own_sense`) or the opposite one; true when any was taken (`ring` then holds the rest).
bool take_loops(lPOLY& ring, bool own_sense, std::vector<lPOLY>& loops) {
    if (ring.count < 6)
        return false;
    const double whole = ring.area();
    if (whole == 0)
        return false;
    std::unordered_map<uint64_t, size_t> seen;
    std::vector<int32_t> stack;
    const size_t before = loops.size();
    for (int32_t i = 0; i < ring.used; i += ring.vertex_size(i)) {
        const uint64_t key = point_key(ring.vertex_point(i));
        const auto found = seen.find(key);
        if (found != seen.end()) {
            const size_t j = found->second;
            lPOLY loop = ring_part(ring, stack, j, stack.size());
            const double a = loop.area();
            if (stack.size() - j >= 3 && a != 0 && ((a > 0) == (whole > 0)) == own_sense) {
                for (size_t k = j + 1; k < stack.size(); ++k) {
                    const auto it = seen.find(point_key(ring.vertex_point(stack[k])));
                    if (it != seen.end() && it->second == k)
                        seen.erase(it);
                }
                loops.push_back(std::move(loop));
                stack.resize(j);
            }
        }
        seen[key] = stack.size();
        stack.push_back(i);
    }
    lPOLY rest = ring_part(ring, stack, 0, stack.size());
    if (loops.size() == before || rest.count < 3 || (rest.area() > 0) != (whole > 0)) {
        loops.resize(before);
        return false;
    }
    ring.take_contents(rest);
    ring.recount();
    return true;
}

// A ring of the group that comes back to a point it passed before holds, between the two
// visits, a loop joined to the rest at that point. A loop of the opposite sense in the outline
// is a hole joined to it (the Boolean engine's form of a hole touching the outline); a loop of
// a hole's own sense is a second hole touching it. Either becomes a hole of its own, so that
// every hole is cut open: a cut line across a loop that stayed joined would meet one ring on
// both sides and cut nothing. Lobes of the outline's own sense stay (the traced rings are taken
// apart there).
void separate_joined_holes(lPOLYGROUP& group) {
    std::vector<lPOLY> holes;
    take_loops(*group.outline(), false, holes);
    for (lPOLY* h = group.holes(); h; h = h->next)
        take_loops(*h, true, holes);
    for (lPOLY& hole : holes)
        group.add_hole(new lPOLY(std::move(hole)));
}

// The rings of one group with holes into `out`.
void cut_group(pkPOLY& indexed, int32_t tolerance, lPOLYGROUP_CHAIN& out) {
    lPOLYGROUP& group = *indexed.group;
    std::vector<const lPOLY*> holes;
    std::vector<int32_t> edges;
    for (const lPOLY* h = group.holes(); h; h = h->next) {
        holes.push_back(h);
        edges.push_back(h->box.ymin);
        edges.push_back(h->box.ymax);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::stable_sort(holes.begin(), holes.end(),
                     [](const lPOLY* a, const lPOLY* b) { return a->box.ymin < b->box.ymin; });
    std::vector<CUT_SEG> found;
    while (!holes.empty())
        sweep_cut_line(choose_cut_height(holes, edges, tolerance), indexed, holes, found);
    std::vector<CUT_SEG> cuts;
    cuts.reserve(found.size() * 2);
    for (const CUT_SEG& c : found) {
        cuts.push_back(c);
        cuts.push_back(CUT_SEG{c.to, c.from, false});
    }
    std::sort(cuts.begin(), cuts.end(),
              [](const CUT_SEG& a, const CUT_SEG& b) { return compare_cuts(a, b) < 0; });
    drop_extra_outline_cuts(cuts, group.outline());
    for (size_t k = 0; k < cuts.size(); ++k)
        if (!cuts[k].used)
            trace_cut_ring(out, k, cuts);
}

} // namespace

void cut_holes(lPOLYGROUP_CHAIN& chain, int32_t tolerance) {
    make_valid(chain);
    if (chain.is_empty()) {
        chain.clear();
        return;
    }
    lPOLYGROUP_CHAIN pending(chain.head);
    chain.head = nullptr;
    while (lPOLYGROUP* g = pending.pop_front()) {
        add_touch_vertices(*g);
        separate_joined_holes(*g);
        if (!g->holes()) {
            chain.push_front(g);
            continue;
        }
        pkPOLY indexed{std::unique_ptr<lPOLYGROUP>(g)};
        lPOLYGROUP_CHAIN rings;
        try {
            throw_if_user_abort();
            indexed.prepare(true);
            cut_group(indexed, tolerance, rings);
        } catch (...) {
            // The group and the ones not yet processed go back uncut.
            indexed.free_index();
            chain.push_front(indexed.group.release());
            chain.splice_front(pending.head);
            pending.head = nullptr;
            throw;
        }
        indexed.free_index();
        chain.splice_front(rings.head);
        rings.head = nullptr;
    }
}
