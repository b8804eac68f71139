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
#include <list>
#include <memory>
#include <unordered_set>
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

// The height of the next cut line (see the header of the module).
int32_t choose_cut_height(const std::vector<const lPOLY*>& holes,
                          const std::unordered_set<int32_t>& taken) {
    int64_t lo = INT32_MIN, hi = INT32_MAX;
    for (size_t k = 0; k < holes.size(); ++k) {
        const int64_t nlo = std::max<int64_t>(lo, holes[k]->box.ymin);
        const int64_t nhi = std::min<int64_t>(hi, holes[k]->box.ymax);
        if (nhi - nlo < 3) {
            if (k == 0) {
                lo = holes[0]->box.ymin;
                hi = holes[0]->box.ymax;
            }
            break;
        }
        lo = nlo;
        hi = nhi;
    }
    const int64_t mid = (lo + hi) / 2;
    for (int64_t y = mid; y >= lo; --y)
        if (!taken.count(int32_t(y)))
            return int32_t(y);
    for (int64_t y = mid + 1; y < hi; ++y)
        if (!taken.count(int32_t(y)))
            return int32_t(y);
    return int32_t(hi);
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

// One ring from the start entry along polygons and cuts, as a new group at the output's head.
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
    lPOLY poly;
    if (collector.make_polygon(poly) && !poly.is_degenerate()) {
        auto* g = new lPOLYGROUP();
        g->polygons = new lPOLY(std::move(poly));
        output.push_front(g);
    }
}

// The rings of one group with holes into `out`.
void cut_group(pkPOLY& indexed, lPOLYGROUP_CHAIN& out) {
    lPOLYGROUP& group = *indexed.group;
    std::vector<const lPOLY*> holes;
    std::unordered_set<int32_t> taken;
    for (const lPOLY* h = group.holes(); h; h = h->next) {
        holes.push_back(h);
        taken.insert(h->box.ymin);
        taken.insert(h->box.ymax);
    }
    std::stable_sort(holes.begin(), holes.end(),
                     [](const lPOLY* a, const lPOLY* b) { return a->box.ymin < b->box.ymin; });
    std::vector<CUT_SEG> found;
    while (!holes.empty())
        sweep_cut_line(choose_cut_height(holes, taken), indexed, holes, found);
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
    (void)tolerance;
    make_valid(chain);
    if (chain.is_empty()) {
        chain.clear();
        return;
    }
    lPOLYGROUP_CHAIN pending(chain.head);
    chain.head = nullptr;
    while (lPOLYGROUP* g = pending.pop_front()) {
        if (!g->holes()) {
            chain.push_front(g);
            continue;
        }
        pkPOLY indexed{std::unique_ptr<lPOLYGROUP>(g)};
        lPOLYGROUP_CHAIN rings;
        try {
            throw_if_user_abort();
            indexed.prepare(true);
            cut_group(indexed, rings);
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
