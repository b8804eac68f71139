/*
 * Finds where ring edges cross or touch and rebuilds the area they enclose by the even-odd rule as
 * outlines with holes. Points are cleaned into edges, a sweep collects the cut points of each
 * edge, and the resulting pieces are counted so that only those run an odd number of times remain.
 * These pieces are then directed, walked into loops and sorted into outlines and holes by their
 * signed area. Each stage needs the previous one finished, since directing a piece looks at all
 * kept pieces and walking relies on the directions. Nothing is kept between calls.
 */
#include "importers/even_odd_rings.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace even_odd {
namespace {

using WIDE = __int128;

// One side of a cleaned ring, running from a to b. index and ring_size count points after repeats
// are dropped, which the wrap-around in neighbours() depends on; ring is the position in the
// caller's list.
struct EDGE {
    POINT a, b;
    size_t ring;
    size_t index; // in the ring
    size_t ring_size;
};

// Positive when q lies left of the line from o to p, zero when on it. Products need 128 bits:
// differences of 1e10 already give 1e20. The differences themselves are taken in 64 bits, so they
// must fit there.
WIDE cross(const POINT& o, const POINT& p, const POINT& q) {
    return WIDE(p.first - o.first) * WIDE(q.second - o.second) -
           WIDE(p.second - o.second) * WIDE(q.first - o.first);
}

// Callers multiply signs rather than cross products, whose product could exceed 128 bits.
int sign(WIDE v) {
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// p lies on the segment a-b, given that it is on its line.
bool within(const POINT& a, const POINT& b, const POINT& p) {
    return std::min(a.first, b.first) <= p.first && p.first <= std::max(a.first, b.first) &&
           std::min(a.second, b.second) <= p.second && p.second <= std::max(a.second, b.second);
}

// The points where two segments meet: a crossing, or the ends of one lying on the other.
void meeting_points(const EDGE& e, const EDGE& f, std::vector<POINT>& out) {
    const WIDE d1 = cross(e.a, e.b, f.a), d2 = cross(e.a, e.b, f.b);
    const WIDE d3 = cross(f.a, f.b, e.a), d4 = cross(f.a, f.b, e.b);
    if (sign(d1) * sign(d2) < 0 && sign(d3) * sign(d4) < 0) {
        // t is the share of e, from a to b, at which f crosses: d3 = 4 and d4 = -12 give 0.25.
        // Rounding may move the point off both lines, but both edges receive the same point, so
        // their pieces still join.
        const long double t = (long double)d3 / ((long double)d3 - (long double)d4);
        out.push_back({std::llround(e.a.first + t * (long double)(e.b.first - e.a.first)),
                       std::llround(e.a.second + t * (long double)(e.b.second - e.a.second))});
        return;
    }
    // Touching ends are exact grid points and need no rounding. For edges on one line, 0 to 10 and
    // 5 to 15, this yields 5 and 10, so the shared stretch becomes an identical piece of both.
    if (d1 == 0 && within(e.a, e.b, f.a))
        out.push_back(f.a);
    if (d2 == 0 && within(e.a, e.b, f.b))
        out.push_back(f.b);
    if (d3 == 0 && within(f.a, f.b, e.a))
        out.push_back(e.a);
    if (d4 == 0 && within(f.a, f.b, e.b))
        out.push_back(e.b);
}

// Rings have at least three points here, so at most one of the two tests holds.
bool neighbours(const EDGE& e, const EDGE& f) {
    if (e.ring != f.ring)
        return false;
    const size_t n = e.ring_size;
    return (e.index + 1) % n == f.index || (f.index + 1) % n == e.index;
}

// The corner two neighbouring edges share.
POINT shared_corner(const EDGE& e, const EDGE& f) {
    return (e.index + 1) % e.ring_size == f.index ? e.b : f.b;
}

long double signed_area(const RING& ring) {
    long double a = 0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        a += (long double)ring[j].first * ring[i].second -
             (long double)ring[i].first * ring[j].second;
    return a / 2;
}

bool contains(const RING& ring, long double x, long double y) {
    bool inside = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const long double ax = ring[i].first, ay = ring[i].second;
        const long double bx = ring[j].first, by = ring[j].second;
        // The half-open comparison counts a corner at height y once for a ring passing through it,
        // and leaves out level edges, so the division is never by zero.
        if ((ay > y) != (by > y) && x < (bx - ax) * (y - ay) / (by - ay) + ax)
            inside = !inside;
    }
    return inside;
}

} // namespace

bool resolve_crossings(const std::vector<RING>& rings, std::vector<AREA>& out, size_t max_edges) {
    out.clear();
    std::vector<EDGE> edges;
    for (size_t r = 0; r < rings.size(); ++r) {
        // Repeated points dropped, the closing one too.
        RING ring;
        for (const POINT& p : rings[r])
            if (ring.empty() || ring.back() != p)
                ring.push_back(p);
        while (ring.size() > 1 && ring.back() == ring.front())
            ring.pop_back();
        if (ring.size() < 3)
            continue;
        for (size_t i = 0; i < ring.size(); ++i)
            edges.push_back({ring[i], ring[(i + 1) % ring.size()], r, i, ring.size()});
        if (edges.size() > max_edges)
            return false;
    }

    // Where edges meet, by a sweep over their x extents.
    std::vector<size_t> order(edges.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    const auto lo_x = [&](size_t k) { return std::min(edges[k].a.first, edges[k].b.first); };
    const auto hi_x = [&](size_t k) { return std::max(edges[k].a.first, edges[k].b.first); };
    // Sorted by left end, the inner loop can stop at the first edge starting right of e, and each
    // pair is looked at once. Equality stays in, so edges that only touch are still tested.
    std::sort(order.begin(), order.end(), [&](size_t p, size_t q) { return lo_x(p) < lo_x(q); });
    std::vector<std::vector<POINT>> cuts(edges.size());
    bool crossing = false;
    size_t meetings = 0;
    std::vector<POINT> met;
    for (size_t i = 0; i < order.size(); ++i) {
        const EDGE& e = edges[order[i]];
        const int64_t e_lo_y = std::min(e.a.second, e.b.second);
        const int64_t e_hi_y = std::max(e.a.second, e.b.second);
        for (size_t j = i + 1; j < order.size() && lo_x(order[j]) <= hi_x(order[i]); ++j) {
            const EDGE& f = edges[order[j]];
            if (std::max(f.a.second, f.b.second) < e_lo_y ||
                std::min(f.a.second, f.b.second) > e_hi_y)
                continue;
            met.clear();
            meeting_points(e, f, met);
            const bool near = neighbours(e, f);
            for (const POINT& p : met) {
                // Only the common corner is excused. Neighbours that fold back, such as
                // (0,0)-(10,0) and (10,0)-(4,0), still meet at (4,0) and are cut there.
                if (near && p == shared_corner(e, f))
                    continue;
                // Each meeting adds pieces, and the work grows with their square.
                if (++meetings > max_edges)
                    return false;
                crossing = true;
                cuts[order[i]].push_back(p);
                cuts[order[j]].push_back(p);
            }
        }
    }
    if (!crossing)
        return false;

    // The edges cut at those points; pieces run an even number of times cancel.
    std::map<std::pair<POINT, POINT>, int> runs;
    for (size_t k = 0; k < edges.size(); ++k) {
        const EDGE& e = edges[k];
        std::vector<POINT>& at = cuts[k];
        // With its own ends added, an uncut edge gives exactly one piece. Sorting by projection
        // onto the edge orders rounded points that lie slightly off it.
        at.push_back(e.a);
        at.push_back(e.b);
        const long double dx = e.b.first - e.a.first, dy = e.b.second - e.a.second;
        std::sort(at.begin(), at.end(), [&](const POINT& p, const POINT& q) {
            return (p.first - e.a.first) * dx + (p.second - e.a.second) * dy <
                   (q.first - e.a.first) * dx + (q.second - e.a.second) * dy;
        });
        at.erase(std::unique(at.begin(), at.end()), at.end());
        for (size_t i = 0; i + 1 < at.size(); ++i) {
            const POINT& p = at[i];
            const POINT& q = at[i + 1];
            // The smaller point comes first, so a side run in opposite directions by two rings has
            // one key, reaches 2 and drops out.
            ++runs[p < q ? std::pair{p, q} : std::pair{q, p}];
        }
    }
    std::vector<std::pair<POINT, POINT>> kept;
    for (const auto& [piece, n] : runs)
        if (n % 2)
            kept.push_back(piece);
    if (kept.empty())
        return true; // everything cancels: nothing is filled

    // Each piece turned so that the filled side (an odd number of crossings out to infinity)
    // lies on its left: a ray from its middle along +x (or +y for a level piece) counts the
    // other pieces it crosses; the far side of the ray has that parity.
    std::vector<std::pair<POINT, POINT>> directed;
    directed.reserve(kept.size());
    for (size_t k = 0; k < kept.size(); ++k) {
        POINT p = kept[k].first, q = kept[k].second;
        const long double mx = (p.first + (long double)q.first) / 2;
        const long double my = (p.second + (long double)q.second) / 2;
        // A ray along +x would run along a level piece itself, hence the other axis for those.
        const bool level = p.second == q.second;
        int count = 0;
        for (size_t m = 0; m < kept.size(); ++m) {
            if (m == k)
                continue;
            const long double ax = kept[m].first.first, ay = kept[m].first.second;
            const long double bx = kept[m].second.first, by = kept[m].second.second;
            if (!level) {
                if ((ay > my) != (by > my) && (bx - ax) * (my - ay) / (by - ay) + ax > mx)
                    ++count;
            } else if ((ax > mx) != (bx > mx) && (by - ay) * (mx - ax) / (bx - ax) + ay > my) {
                ++count;
            }
        }
        const bool far_side_filled = count % 2 == 1;
        bool left_filled;
        if (!level) {
            // Going up, the left is -x: filled there when the +x side is not.
            left_filled = q.second > p.second ? !far_side_filled : far_side_filled;
        } else {
            // Going along +x, the left is +y.
            left_filled = q.first > p.first ? far_side_filled : !far_side_filled;
        }
        // For a square's bottom side (0,0)-(10,0) the upward ray crosses the top once, so the area
        // is above and the side keeps running along +x; the square comes out counter-clockwise.
        if (!left_filled)
            std::swap(p, q);
        directed.push_back({p, q});
    }

    // The loops: from every piece on to the next by the tightest left turn.
    std::map<POINT, std::vector<size_t>> leaving;
    for (size_t k = 0; k < directed.size(); ++k)
        leaving[directed[k].first].push_back(k);
    std::vector<bool> used(directed.size(), false);
    std::vector<RING> loops;
    for (size_t s = 0; s < directed.size(); ++s) {
        if (used[s])
            continue;
        RING loop;
        size_t cur = s;
        for (size_t steps = 0;; ++steps) {
            // False also stands for a walk that cannot close: too many steps, a point no piece
            // leaves, or a piece already used. Loops found so far are given up.
            if (steps > directed.size())
                return out.clear(), false;
            used[cur] = true;
            loop.push_back(directed[cur].first);
            const POINT& a = directed[cur].first;
            const POINT& b = directed[cur].second;
            const auto it = leaving.find(b);
            if (it == leaving.end())
                return out.clear(), false;
            const long double back = std::atan2((long double)(a.second - b.second),
                                                (long double)(a.first - b.first));
            size_t next = SIZE_MAX;
            long double best = 10;
            for (size_t c : it->second) {
                const POINT& t = directed[c].second;
                long double turn = back - std::atan2((long double)(t.second - b.second),
                                                     (long double)(t.first - b.first));
                // turn is the clockwise angle from the way back, held above 0 and up to a full
                // turn. Arriving eastward, north gives 90 degrees, straight on 180, south 270, and
                // reversing 360, so the smallest is the sharpest left.
                while (turn <= 0)
                    turn += 2 * M_PIl;
                while (turn > 2 * M_PIl)
                    turn -= 2 * M_PIl;
                if (turn < best) {
                    best = turn;
                    next = c;
                }
            }
            // Tested before used, because s is itself marked. The loop ends on returning to the
            // starting piece, not merely its starting point.
            if (next == s)
                break;
            if (next == SIZE_MAX || used[next])
                return out.clear(), false;
            cur = next;
        }
        if (loop.size() >= 3)
            loops.push_back(std::move(loop));
    }

    // Counter-clockwise loops are outlines; each clockwise one a hole of the smallest outline
    // around the middle of its first edge.
    std::vector<long double> areas;
    // areas[k] belongs to out[k], so both grow together. Outlines are gathered in a pass of their
    // own because a hole may come before its outline in loops.
    for (const RING& loop : loops) {
        const long double a = signed_area(loop);
        if (a > 0) {
            out.push_back({loop, {}});
            areas.push_back(a);
        }
    }
    for (const RING& loop : loops) {
        if (signed_area(loop) >= 0)
            continue;
        // A corner may be shared with an outline the hole touches, which would make the
        // containment test ambiguous.
        const long double x = (loop[0].first + (long double)loop[1].first) / 2;
        const long double y = (loop[0].second + (long double)loop[1].second) / 2;
        size_t host = SIZE_MAX;
        // With nested outlines of areas 100 and 16 around the hole, the one of 16 takes it. A hole
        // inside no outline is left out.
        for (size_t k = 0; k < out.size(); ++k)
            if ((host == SIZE_MAX || areas[k] < areas[host]) && contains(out[k].outline, x, y))
                host = k;
        if (host != SIZE_MAX)
            out[host].holes.push_back(loop);
    }
    return true;
}

} // namespace even_odd
