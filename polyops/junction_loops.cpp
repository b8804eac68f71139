// Junction loops: a polygon whose ring passes a vertex more than once taken apart into simple
// loops by walking its edges and choosing, at each repeated vertex, which edge to leave by.
// The walk moves edge records between std::lists by splicing, so the records that the
// duplicate-vertex table points at stay where they are.

#include "polyops/junction_loops.h"
#include "geometry/EDGE_CHAIN.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "polyops/DUPLICATE_VERTICES.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

bool point_less(const lPOINT& a, const lPOINT& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
}

uint32_t direction_angle(lPOINT v) {
    return pseudo_angle(v.x, v.y);
}

} // namespace

lPOLY polygon_from_loop(const EDGE_CHAIN& loop, const lPOINT* junction) {
    const std::unique_ptr<lPOLY> made(lPOLY::from_edge_chain(loop));
    lPOLY p = std::move(*made);
    p.normalize(6, 3);
    if (p.is_degenerate() || p.is_thin(2, 3)) {
        p.release_coords();
        return p;
    }
    if (junction)
        p.relieve_corners({*junction});
    return p;
}

int choose_exit(const DUPLICATE_VERTICES<L_VERTEX>& table, const lPOLY_EDGE& arriving,
                bool counter_clockwise_sweep) {
    const lPOINT e = arriving.end_point();
    auto first =
        std::lower_bound(table.begin(), table.end(), e,
                         [](const L_VERTEX& v, const lPOINT& p) { return point_less(v.point, p); });
    if (first == table.end() || first->point != e)
        return -1;
    lPOLY_EDGE back = arriving;
    back.reverse();
    const uint32_t back_angle = direction_angle(back.tangent_at(e));
    int best = -1;
    uint32_t best_d = 0;
    for (auto it = first; it != table.end() && it->point == e; ++it) {
        const size_t i = size_t(it - table.begin());
        const uint32_t a = table.exit_angle(i);
        const uint32_t d = counter_clockwise_sweep ? a - back_angle : back_angle - a;
        if (best < 0 || d < best_d) {
            best = int(i);
            best_d = d;
        }
        if (d == 0)
            break;
    }
    return best;
}

void JUNCTIONS::visit(lPOINT e) {
    for (size_t k = passed.size(); k-- > 0;) {
        if (passed[k].point != e)
            continue;
        // The edges walked since the walk last left e form a closed loop from e to e.
        EDGE_CHAIN loop;
        while (!walk->edges.empty() && &walk->edges.back() != passed[k].tail)
            loop.edges.splice(loop.edges.begin(), walk->edges, std::prev(walk->edges.end()));
        lPOLY p = polygon_from_loop(loop, open_at_junction ? &e : nullptr);
        if (!p.is_degenerate())
            loops.push_back(std::move(p));
        passed.resize(k);
        break;
    }
    passed.push_back({e, walk->edges.empty() ? nullptr : &walk->edges.back()});
}

std::list<lPOLY> lPOLY::split_at_touching_vertices() const {
    std::list<lPOLY> result;
    const bool clockwise = (flags & POLY_ORIENT_KNOWN) && (flags & POLY_CLOCKWISE);
    EDGE_CHAIN chain;
    DUPLICATE_VERTICES<L_VERTEX> table(*this, chain);
    if (table.empty())
        return result;
    // Where each edge record sits in the chain, so that it can be spliced out.
    std::unordered_map<const lPOLY_EDGE*, EDGE_CHAIN::node> where;
    for (auto it = chain.edges.begin(); it != chain.edges.end(); ++it)
        where.emplace(&*it, it);
    while (table.size() > 1) {
        const lPOINT start = table.front().point;
        lPOLY_EDGE* record = table.front().edge;
        table.erase(table.begin());
        EDGE_CHAIN walk;
        JUNCTIONS junctions(walk, clockwise);
        // Every walk returns to its start: the ring has finitely many records and each one
        // is taken once; the guard only protects against a table that disagrees with the chain.
        for (size_t guard = chain.edges.size() + 1; record && guard > 0; --guard) {
            auto at = where.find(record);
            if (at == where.end())
                break;
            EDGE_CHAIN::node node = at->second;
            auto after = std::next(node);
            lPOLY_EDGE* successor =
                after == chain.edges.end()
                    ? (chain.edges.begin() == node ? nullptr : &chain.edges.front())
                    : &*after;
            walk.edges.splice(walk.edges.end(), chain.edges, node);
            where.erase(at);
            const lPOINT end = walk.edges.back().end_point();
            if (end == start)
                break;
            const int k = choose_exit(table, walk.edges.back(), clockwise);
            if (k >= 0) {
                record = table[size_t(k)].edge;
                table.erase(table.begin() + k);
                junctions.visit(end);
            } else {
                record = successor;
            }
        }
        for (lPOLY& loop : junctions.loops)
            result.push_back(std::move(loop));
        lPOLY last = polygon_from_loop(walk, clockwise ? &start : nullptr);
        if (!last.is_degenerate())
            result.push_back(std::move(last));
    }
    lPOLY rest = polygon_from_loop(chain, nullptr);
    if (!rest.is_degenerate())
        result.push_back(std::move(rest));
    result.remove_if([](const lPOLY& p) { return p.is_degenerate(); });
    return result;
}
