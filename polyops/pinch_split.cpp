// Pinch splitting: a collected boundary that passes the same point more than once traced into
// loops of whole vertex runs (arc vertices copied as they are), then joined back: counter-
// clockwise loops into one outer polygon, clockwise loops, opened at their pinch points,
// chained after it as its holes.
//
// split_pinches returns either one element, the outer polygon with the holes chained
// behind it through `next` (heap records the caller frees with free_poly_chain), plus any
// counter-clockwise loop that could not be joined as an element of its own; or, when no outer
// polygon survives, the clockwise loops as separate elements. The polygon is not changed.

#include "polyops/self_crossing_split.h"

#include "geometry/lPOLY.h"
#include "polyops/DUPLICATE_VERTICES.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

bool point_less(const lPOINT& a, const lPOINT& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
}

// A run [start, end) of consecutive vertex words; end below start wraps past the array's end.
using RUN = std::pair<int32_t, int32_t>;

lPOLY polygon_of_runs(const lPOLY& src, const std::vector<RUN>& runs) {
    std::vector<int32_t> w;
    for (const RUN& r : runs) {
        if (r.second >= r.first) {
            w.insert(w.end(), src.coords + r.first, src.coords + r.second);
        } else {
            w.insert(w.end(), src.coords + r.first, src.coords + src.used);
            w.insert(w.end(), src.coords, src.coords + r.second);
        }
    }
    lPOLY out;
    if (!w.empty())
        out.set_coords_checked(w.data(), int32_t(w.size()), "pinch loop");
    return out;
}

struct CW_LOOP {
    std::unique_ptr<lPOLY> loop;
    std::vector<lPOINT> points;
};

class PINCH_TRACE {
public:
    PINCH_TRACE(const lPOLY& poly, DUPLICATE_VERTICES<POINT_AND_POS>& table, bool ordered)
        : poly_(poly), table_(table), ordered_(ordered) {}

    // Index of the first table entry at p, or -1.
    int first_at(lPOINT p) const {
        auto it = std::lower_bound(
            table_.begin(), table_.end(), p,
            [](const POINT_AND_POS& r, const lPOINT& q) { return point_less(r.point, q); });
        return it != table_.end() && it->point == p ? int(it - table_.begin()) : -1;
    }

    // A kept loop gets its orientation cached; false (the loop dropped) when it repairs to
    // nothing or to a two-vertex sliver.
    static bool keep_loop_polygon(lPOLY& p) {
        lPOLY q(p);
        q.next = nullptr;
        q.flags &= ~uint32_t(POLY_NORMALIZED);
        lPOLY repaired;
        bool clockwise = false;
        if (!q.repaired_orientation(repaired, clockwise))
            return false;
        p.set_orientation_flag(clockwise);
        return true;
    }

    void file(std::unique_ptr<lPOLY> loop, std::vector<lPOINT> points) {
        if (!keep_loop_polygon(*loop))
            return;
        if (loop->is_clockwise())
            cw.push_back({std::move(loop), std::move(points)});
        else
            ccw.push_back(std::move(loop));
    }

    void trace(lPOINT p0, int32_t start_pos) {
        std::vector<RUN> path;
        int32_t run_start = start_pos;
        std::vector<lPOINT> points{p0};
        int32_t pos = start_pos;
        // Every step moves to the next vertex or takes a table entry out; a ring is finite.
        for (int32_t guard = 4 * (poly_.count + 2); guard > 0; --guard) {
            pos = poly_.next_vertex_index(pos);
            const lPOINT p = poly_.vertex_point(pos);
            if (p == p0) {
                path.push_back({run_start, pos});
                file(std::make_unique<lPOLY>(polygon_of_runs(poly_, path)), points);
                return;
            }
            if (first_at(p) < 0)
                continue;
            if (p == points.back()) {
                // Back at the junction passed last: the little loop since then.
                auto little = std::make_unique<lPOLY>(polygon_of_runs(poly_, {{run_start, pos}}));
                if (!keep_loop_polygon(*little)) {
                    // Cut out and lost.
                } else if (!little->is_clockwise()) {
                    path.push_back({run_start, pos});
                } else {
                    cw.push_back({std::move(little), {p}});
                }
            } else {
                path.push_back({run_start, pos});
                points.push_back(p);
            }
            pos = choose_exit(pos, p);
            run_start = pos;
            const int k = table_.find(pos);
            if (k >= 0)
                table_.erase(table_.begin() + k);
        }
    }

    std::vector<std::unique_ptr<lPOLY>> ccw;
    std::vector<CW_LOOP> cw;

private:
    int32_t choose_exit(int32_t pos, lPOINT p) const {
        lPOLY_EDGE e = poly_.get_edge(poly_.prev_vertex_index(pos));
        const int k = first_at(p);
        if (k < 0)
            return pos;
        uint32_t back;
        if (ordered_) {
            e.reverse();
            const lPOINT t = e.tangent_at(p);
            back = pseudo_angle(t.x, t.y);
        } else {
            const lPOINT v = e.start_point() - e.end_point();
            back = pseudo_angle(v.x, v.y);
        }
        int best = -1;
        uint32_t best_d = 0;
        for (size_t i = size_t(k); i < table_.size() && table_[i].point == p; ++i) {
            const uint32_t a = table_.exit_angle(i);
            uint32_t d;
            if (ordered_) {
                d = a - back;
            } else {
                const int32_t s = int32_t(a - back);
                d = s < 0 ? uint32_t(0) - uint32_t(s) : uint32_t(s);
            }
            if (best < 0 || d < best_d) {
                best = int(i);
                best_d = d;
            }
            if (d == 0)
                break;
        }
        return best >= 0 ? table_[size_t(best)].position : pos;
    }

    const lPOLY& poly_;
    DUPLICATE_VERTICES<POINT_AND_POS>& table_;
    bool ordered_;
};

} // namespace

std::list<lPOLY> split_pinches(const lPOLY& poly, bool ordered) {
    std::list<lPOLY> result;
    DUPLICATE_VERTICES<POINT_AND_POS> table(poly);
    if (table.empty())
        return result;
    std::vector<int32_t> starts;
    for (const POINT_AND_POS& v : table)
        starts.push_back(v.position);
    if (ordered)
        std::stable_sort(starts.begin(), starts.end(), [&poly](int32_t a, int32_t b) {
            return poly.turns_clockwise_at(a) && !poly.turns_clockwise_at(b);
        });
    PINCH_TRACE trace(poly, table, ordered);
    for (int32_t start : starts) {
        if (table.empty())
            break;
        const int k = table.find(start);
        if (k < 0)
            continue;
        const lPOINT p0 = table[size_t(k)].point;
        table.erase(table.begin() + k);
        trace.trace(p0, start);
    }
    // Counter-clockwise loops: into the clockwise loop whose box holds them, or into the outer
    // polygon. A loop that shares no vertex with the one it is joined to is kept on its own
    // (deleting both would lose their area).
    std::unique_ptr<lPOLY> outer;
    std::vector<std::unique_ptr<lPOLY>> own;
    for (std::unique_ptr<lPOLY>& p : trace.ccw) {
        auto q = std::find_if(trace.cw.begin(), trace.cw.end(),
                              [&](const CW_LOOP& c) { return p->box.is_inside(c.loop->box); });
        if (q != trace.cw.end() && lPOLY::join_at_shared_vertex(*q->loop, *p))
            continue;
        p->flags |= poly.flags & 0xFFFF0000u;
        if (!outer)
            outer = std::move(p);
        else if (!lPOLY::join_at_shared_vertex(*outer, *p))
            own.push_back(std::move(p));
    }
    lPOLY* chain = nullptr;
    for (CW_LOOP& q : trace.cw) {
        std::sort(q.points.begin(), q.points.end(), point_less);
        q.loop->relieve_corners(q.points);
        if (q.loop->is_degenerate())
            continue;
        q.loop->next = chain;
        chain = q.loop.release();
    }
    if (!outer) {
        while (chain) {
            lPOLY* n = chain->next;
            chain->next = nullptr;
            result.push_back(std::move(*chain));
            delete chain;
            chain = n;
        }
    } else {
        outer->next = chain;
        result.push_back(std::move(*outer));
    }
    for (std::unique_ptr<lPOLY>& p : own)
        result.push_back(std::move(*p));
    return result;
}
