#include "polyops/chord_arcs.h"

#include "geometry/EDGE_CHAIN.h"
#include "geometry/edge_builders.h"
#include "geometry/edge_queries.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/lPOLY_COLLECTOR.h"
#include "polyops/group_chain_repair.h"
#include "polyops/polygon_offset.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <list>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DEG = PI / 180;

double dist(lPOINT a, lPOINT b) {
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

int64_t rounded(double v) {
    return std::llround(v);
}

struct FIT_ARC {
    lPOINT centre;
    int32_t radius = 0;
    bool clockwise = false;
    size_t first = 0, last = 0; // vertex indices (last may wrap past the end)
    lRECT box;                  // of the run's vertices
};

// Twice the signed area of the triangle a, b, c (positive when c lies left of a to b).
double turn(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// The working record of one ring of straight edges.
class ARC_FITTER {
public:
    ARC_FITTER(std::vector<lPOINT> pts, int t) : p_(std::move(pts)), t_(t) {
        covered_.assign(p_.size(), false);
        arcs_.assign(p_.size(), std::nullopt);
    }

    size_t n() const { return p_.size(); }
    lPOINT at(size_t i) const { return p_[i % p_.size()]; }

    // Fits the run from vertex i to vertex j (j > i, indices may exceed n for a wrapping run):
    // one arc over it, else both halves, and when the middle vertex stays uncovered a shorter
    // run or a window of up to two vertices either side of it, until that is a single vertex.
    void fit_run(size_t i, size_t j) {
        while (j > i + 1) {
            if (auto arc = candidate(i, j); arc && accept(*arc)) {
                store(*arc);
                return;
            }
            const size_t m = i + (j - i) / 2;
            fit_run(i, m);
            fit_run(m, j);
            if (covered(m))
                return;
            if (j - i == 3) {
                if (covered(i + 2))
                    return;
                if (!covered(i))
                    --j;
                else
                    ++i;
                continue;
            }
            // No step onto a covered vertex, nor back onto the run's first vertex or forward
            // onto its last.
            size_t s = m, e = m;
            for (int step = 0; step < 2 && s - 1 > i && !covered(s - 1); ++step)
                --s;
            for (int step = 0; step < 2 && e + 1 < j && !covered(e + 1); ++step)
                ++e;
            i = s;
            j = e;
        }
    }

    const std::vector<std::optional<FIT_ARC>>& arcs() const { return arcs_; }

private:
    // The candidate arc of the run (circle through i and j, radius from the interior vertices).
    std::optional<FIT_ARC> candidate(size_t i, size_t j) const {
        const lPOINT a = at(i), b = at(j);
        if (a == b)
            return std::nullopt;
        const double mx = (double(a.x) + b.x) / 2, my = (double(a.y) + b.y) / 2;
        const double cx = double(b.x) - a.x, cy = double(b.y) - a.y;
        int sense = 0;
        std::vector<double> samples;
        double last_side = 0;
        lRECT box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                  std::max(a.y, b.y)};
        for (size_t k = i + 1; k < j; ++k) {
            const lPOINT q = at(k), prev = at(k - 1);
            box.xmin = std::min(box.xmin, q.x);
            box.ymin = std::min(box.ymin, q.y);
            box.xmax = std::max(box.xmax, q.x);
            box.ymax = std::max(box.ymax, q.y);
            const double s = cx * (double(q.y) - a.y) - cy * (double(q.x) - a.x);
            bool rejected = s == 0;
            const int sk = s > 0 ? 1 : -1;
            if (!rejected) {
                if (sense == 0)
                    sense = sk;
                rejected = sk != sense;
            }
            if (!rejected && rounded(dist(q, a)) > t_) {
                // The bisector of i..k against the chord's: nearly parallel bisectors give no
                // sample.
                const double kx = double(q.x) - a.x, ky = double(q.y) - a.y;
                const double ang = std::fabs(std::atan2(cx * ky - cy * kx, cx * kx + cy * ky));
                const double acute = std::min(ang, PI - ang);
                if (acute > 1.6 * DEG) {
                    // The centre of the circle through a, q and b.
                    const double ax = a.x, ay = a.y, bx = b.x, by = b.y, qx = q.x, qy = q.y;
                    const double d = 2 * (ax * (by - qy) + bx * (qy - ay) + qx * (ay - by));
                    if (d != 0) {
                        const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by,
                                     q2 = qx * qx + qy * qy;
                        const double ux = (a2 * (by - qy) + b2 * (qy - ay) + q2 * (ay - by)) / d;
                        const double uy = (a2 * (qx - bx) + b2 * (ax - qx) + q2 * (bx - ax)) / d;
                        // The centre must lie on the chord's midpoint's side of the edge
                        // into q, else the run turns back on itself there.
                        const double sx = turn(prev.x, prev.y, qx, qy, ux, uy);
                        const double sm = turn(prev.x, prev.y, qx, qy, mx, my);
                        if ((sx < 0 && sm > 0) || (sx > 0 && sm < 0) || (sx == 0 && sm == 0)) {
                            rejected = true;
                        } else {
                            samples.push_back(double(rounded(std::hypot(qx - ux, qy - uy))));
                            last_side = (ux - mx) * (-cy) + (uy - my) * cx;
                        }
                    }
                }
            }
            if (rejected && rounded(dist(q, prev)) > t_)
                return std::nullopt;
        }
        if (samples.empty() || sense == 0)
            return std::nullopt;
        std::sort(samples.begin(), samples.end());
        const size_t ns = samples.size();
        double r = 0;
        if (ns > 3)
            r = (samples[ns / 2 - 1] + samples[ns / 2] + samples[ns / 2 + 1]) / 3;
        else
            for (double v : samples)
                r += v / double(ns);
        const double half = std::hypot(cx, cy) / 2;
        if (r < half)
            r = half;
        const double off = std::sqrt(std::max(0.0, r * r - half * half));
        const double nl = std::hypot(cx, cy);
        const double nx = -cy / nl, ny = cx / nl;
        const double side = last_side >= 0 ? 1 : -1;
        FIT_ARC arc;
        arc.centre =
            lPOINT{int32_t(rounded(mx + side * off * nx)), int32_t(rounded(my + side * off * ny))};
        arc.radius = int32_t(std::max(rounded(dist(arc.centre, a)), rounded(dist(arc.centre, b))));
        // The arc bulges to the side of the interior vertices: left of the chord is a
        // clockwise turn.
        arc.clockwise = sense > 0;
        arc.first = i;
        arc.last = j;
        arc.box = box;
        return arc;
    }

    double sweep_of(const FIT_ARC& arc, lPOINT from, lPOINT to) const {
        const double a0 = std::atan2(double(from.y) - arc.centre.y, double(from.x) - arc.centre.x);
        const double a1 = std::atan2(double(to.y) - arc.centre.y, double(to.x) - arc.centre.x);
        double s = arc.clockwise ? a0 - a1 : a1 - a0;
        while (s < 0)
            s += 2 * PI;
        return s;
    }

    bool point_fits(const FIT_ARC& arc, lPOINT q, double a_edge, double a_all) const {
        const double d = std::fabs(double(rounded(dist(q, arc.centre))) - arc.radius);
        if (d > t_)
            return false;
        double f = 5.0;
        if (arc.radius >= 20.0 * t_ && a_edge <= a_all)
            f = 2 * a_edge > a_all ? 0.25 : (1 - 2 * a_edge / a_all) * 4.3 + 0.7;
        return arc.radius * f >= 100 * d;
    }

    // An arc that passes an axis direction of its centre bulges there beyond its ends: it must
    // stay within t of the run's vertices' box.
    bool bulge_within_box(const FIT_ARC& arc, double all) const {
        const lPOINT s = at(arc.first);
        const double a0 = std::atan2(double(s.y) - arc.centre.y, double(s.x) - arc.centre.x);
        const double r = arc.radius;
        const double xs[4] = {r, 0, -r, 0}, ys[4] = {0, r, 0, -r};
        for (int q = 0; q < 4; ++q) {
            // The sweep from the start to the axis direction q/4 turn, in the arc's sense.
            double to = q * PI / 2 - a0;
            if (arc.clockwise)
                to = -to;
            to = std::fmod(to, 2 * PI);
            if (to < 0)
                to += 2 * PI;
            if (to <= 0 || to >= all)
                continue;
            const double x = arc.centre.x + xs[q], y = arc.centre.y + ys[q];
            if (x < double(arc.box.xmin) - t_ || x > double(arc.box.xmax) + t_ ||
                y < double(arc.box.ymin) - t_ || y > double(arc.box.ymax) + t_)
                return false;
        }
        return true;
    }

    bool accept(const FIT_ARC& arc) const {
        const double all = sweep_of(arc, at(arc.first), at(arc.last));
        if (!bulge_within_box(arc, all))
            return false;
        for (size_t k = arc.first; k < arc.last; ++k) {
            const lPOINT s = at(k), e = at(k + 1);
            const lPOINT m{int32_t((int64_t(s.x) + e.x) / 2), int32_t((int64_t(s.y) + e.y) / 2)};
            const double a = sweep_of(arc, s, e);
            if (!point_fits(arc, s, a, all) || !point_fits(arc, m, a, all))
                return false;
        }
        return true;
    }

    bool covered(size_t k) const { return covered_[k % n()]; }

    void store(const FIT_ARC& arc) {
        arcs_[arc.first % n()] = arc;
        for (size_t k = arc.first; k < arc.last; ++k)
            covered_[k % n()] = true;
    }

    std::vector<lPOINT> p_;
    int t_;
    std::vector<bool> covered_;
    std::vector<std::optional<FIT_ARC>> arcs_;
};

} // namespace

int merge_collinear_straights(lPOLY& poly, int t) {
    EDGE_CHAIN chain(poly, false);
    auto& l = chain.edges;
    if ((!chain.open && l.size() <= 3) || l.size() < 2)
        return 0;
    int changes = 0;
    for (auto a = l.begin(); a != l.end() && l.size() > 3;) {
        auto b = std::next(a);
        if (b == l.end()) {
            if (chain.open)
                break;
            b = l.begin();
        }
        if (a == b || a->is_arc() || b->is_arc() ||
            (edge_length_rounded(*a) <= 3 * t && edge_length_rounded(*b) <= 3 * t)) {
            ++a;
            continue;
        }
        const lPOINT s = a->start_point(), v = a->end_point(), e = b->end_point();
        const double ux = double(v.x) - s.x, uy = double(v.y) - s.y;
        const double wx = double(e.x) - v.x, wy = double(e.y) - v.y;
        const double ang = std::fabs(std::atan2(ux * wy - uy * wx, ux * wx + uy * wy));
        const double len = dist(s, e);
        const double off = len > 0 ? std::fabs((double(e.x) - s.x) * (double(v.y) - s.y) -
                                               (double(e.y) - s.y) * (double(v.x) - s.x)) /
                                         len
                                   : 0;
        if (ang < 2 * DEG && rounded(off) <= t) {
            lPOLY_EDGE merged;
            merged.start = s;
            merged.end = e;
            *a = merged;
            const bool wrapped = b == l.begin();
            l.erase(b);
            ++changes;
            if (wrapped)
                break;
            continue;
        }
        ++a;
    }
    if (changes)
        poly.assign_edge_chain(chain);
    return changes;
}

int fit_arcs(lPOLY& poly, int t, bool split_on_y) {
    if (poly.is_degenerate() || poly.has_arcs())
        return 0;
    std::vector<lPOINT> pts;
    poly.for_each_vertex([&](lPOINT p) { pts.push_back(p); });
    const size_t n = pts.size();
    if (n < 4)
        return 0;
    const bool open = poly.is_open();
    ARC_FITTER fitter(pts, t);
    if (open) {
        fitter.fit_run(0, n - 1);
    } else {
        // Split at the vertices nearest the box's extremes on the split axis (never none).
        auto coord = [&](lPOINT p) { return split_on_y ? p.y : p.x; };
        size_t lo = 0, hi = 0;
        for (size_t k = 1; k < n; ++k) {
            if (coord(pts[k]) < coord(pts[lo]))
                lo = k;
            if (coord(pts[k]) > coord(pts[hi]))
                hi = k;
        }
        if (lo == hi)
            return 0;
        const size_t a = std::min(lo, hi), b = std::max(lo, hi);
        fitter.fit_run(a, b);
        fitter.fit_run(b, a + n);
    }
    // Rebuild from the first vertex that starts an arc.
    const auto& arcs = fitter.arcs();
    size_t start = 0;
    if (!open)
        for (size_t k = 0; k < n; ++k)
            if (arcs[k]) {
                start = k;
                break;
            }
    if (!arcs[start] && !open)
        return 0;
    lPOLY_COLLECTOR c;
    c.start();
    c.set_open(open);
    size_t k = start;
    const size_t end = open ? n - 1 : start + n;
    while (k < end) {
        if (const auto& arc = arcs[k % n]) {
            lARC a;
            a.centre = arc->centre;
            a.radius = arc->radius;
            const lPOINT s = pts[k % n], e = pts[arc->last % n];
            // lARC runs clockwise from start to end.
            a.start = (arc->clockwise ? s : e) - a.centre;
            a.end = (arc->clockwise ? e : s) - a.centre;
            a.update_quadrants();
            c.add_point(s);
            c.add_arc(a, arc->clockwise ? 0 : 1, true);
            k += arc->last - arc->first;
            continue;
        }
        c.add_point(pts[k % n]);
        ++k;
    }
    if (open)
        c.add_point(pts[n - 1]);
    lPOLY out;
    if (!c.make_polygon(out) || out.count >= poly.count)
        return 0;
    const int saved = poly.count - out.count;
    out.next = poly.next;
    poly = std::move(out);
    return saved;
}

namespace {

// The ring's edge chain in traversal form.
EDGE_CHAIN traversal_chain(const lPOLY& poly) {
    EDGE_CHAIN chain(poly, false);
    for (lPOLY_EDGE& e : chain.edges)
        e.from_clockwise_form();
    return chain;
}

using Node = std::list<lPOLY_EDGE>::iterator;

Node before_node(EDGE_CHAIN& c, Node it) {
    if (it != c.edges.begin())
        return std::prev(it);
    return c.open ? c.edges.end() : std::prev(c.edges.end());
}

Node after_node(EDGE_CHAIN& c, Node it) {
    const Node n = std::next(it);
    if (n != c.edges.end())
        return n;
    return c.open ? c.edges.end() : c.edges.begin();
}

// An arc whose ends were moved together becomes a full circle.
void settle_moved_arc(lPOLY_EDGE& arc) {
    if (arc.is_arc() && arc.start_point() == arc.end_point())
        arc.quadrants = ARC_FULL_CIRCLE;
}

// The short straight E (p outer end, q the end it shares with the arc) into the arc, whose end
// `which` (0 start, 1 end) lies at q. Returns 1 when E is to be removed, 0 when E stays (moved),
// -1 when nothing happened.
int absorb_into_arc(lPOLY_EDGE& arc, int which, lPOLY_EDGE& e, lPOINT p, int t2) {
    const double r = arc.radius;
    const double dp = dist(p, arc.centre);
    const lPOINT m = e.mid_point();
    if (rounded(dp) == arc.radius && std::fabs(dist(m, arc.centre) - r) <= t2) {
        arc.move_end(which, p);
        arc.complete_arc();
        settle_moved_arc(arc);
        return 1;
    }
    if (!edge_covers_point(p, arc))
        return -1;
    const lPOINT c = edge_closest_point(arc, p.x, p.y);
    if (c.is_invalid() || dist(c, p) > t2)
        return -1;
    arc.move_end(which, c);
    settle_moved_arc(arc);
    if (c == p)
        return 1;
    e.move_end(which == 0 ? 1 : 0, c);
    return 0;
}

// E cut out by meeting the lines of the straight edges before and after it, when the meeting
// point lies on one of them within 1.0.
bool mitre_out(lPOLY_EDGE& before, lPOLY_EDGE& after) {
    const lPOINT x = edge_carrier(before).intersect(edge_carrier(after)).p1;
    if (x.is_invalid() || !(before.is_near_point(x, 1.0) || after.is_near_point(x, 1.0)))
        return false;
    before.move_end(1, x);
    after.move_end(0, x);
    return true;
}

bool is_long_straight(const lPOLY_EDGE& e, int t) {
    return !e.is_arc() && edge_length_rounded(e) > t;
}

// The short edge E cut out by meeting the lines of its neighbours (the edge before it straight
// and longer than t, a ring of at least 4 edges, E not the head of a closed ring).
bool mitre_cut(EDGE_CHAIN& chain, Node e, Node n, int t) {
    const Node p = before_node(chain, e);
    return chain.size() >= 4 && !(e == chain.edges.begin() && !chain.open) &&
           p != chain.edges.end() && is_long_straight(*p, t) && mitre_out(*p, *n);
}

// Where the walk over edge pairs goes after one step: on to the next edge, again from the
// (possibly replaced) current edge, or to its end.
enum class PAIR_STEP { next, again, stop };

// The walk over consecutive edge pairs (E, N) of a ring shared by the short-edge passes: `step`
// (chain, E, N, changes) may change or erase both (setting E to where the walk goes on) and
// counts its changes; the ring is rewritten from the chain when it counted any. Rings of at
// most 3 edges (open chains of fewer than 2) are left alone.
template <class STEP>
int walk_edge_pairs(lPOLY& poly, STEP&& step) {
    if (poly.is_degenerate())
        return 0;
    EDGE_CHAIN chain = traversal_chain(poly);
    auto& l = chain.edges;
    int changes = 0;
    for (Node e = l.begin(); e != l.end() && (chain.open ? l.size() >= 2 : l.size() > 3);) {
        const Node n = after_node(chain, e);
        if (n == l.end() || n == e)
            break;
        const PAIR_STEP s = step(chain, e, n, changes);
        if (s == PAIR_STEP::stop)
            break;
        if (s == PAIR_STEP::next)
            ++e;
    }
    if (changes) {
        chain.remove_degenerate();
        poly.assign_edge_chain(chain);
    }
    return changes;
}

} // namespace

int remove_short_edges(lPOLY& poly, int t, bool no_mitre, int t2) {
    return walk_edge_pairs(poly, [&](EDGE_CHAIN& chain, Node& e, Node n, int& changes) {
        auto& l = chain.edges;
        const bool wraps = n == l.begin();
        if (!e->is_arc() && edge_length_rounded(*e) <= t) {
            if (!n->is_arc() && edge_length_rounded(*n) <= t) {
                *e = straight_edge(e->start_point(), n->end_point());
                l.erase(n);
                ++changes;
                return wraps ? PAIR_STEP::stop : PAIR_STEP::again;
            }
            if (!n->is_arc()) {
                if (!no_mitre && mitre_cut(chain, e, n, t)) {
                    e = l.erase(e);
                    ++changes;
                    return PAIR_STEP::again;
                }
            } else {
                const int k = absorb_into_arc(*n, 0, *e, e->start_point(), t2);
                if (k >= 0)
                    ++changes;
                if (k == 1) {
                    e = l.erase(e);
                    return PAIR_STEP::again;
                }
            }
        } else if (e->is_arc() && !n->is_arc() && edge_length_rounded(*n) <= t) {
            const int k = absorb_into_arc(*e, 1, *n, n->end_point(), t2);
            if (k >= 0)
                ++changes;
            if (k == 1) {
                l.erase(n);
                return wraps ? PAIR_STEP::stop : PAIR_STEP::again;
            }
        }
        return PAIR_STEP::next;
    });
}

int combine_short_straights(lPOLY& poly, int limit) {
    return walk_edge_pairs(poly, [&](EDGE_CHAIN& chain, Node& e, Node n, int& changes) {
        auto& l = chain.edges;
        if (e->is_arc() || n->is_arc())
            return PAIR_STEP::next;
        const bool wraps = n == l.begin();
        const int32_t le = edge_length_rounded(*e), ln = edge_length_rounded(*n);
        const lPOINT s = e->start_point();
        if (le <= 5 && limit >= 6) {
            n->move_end(0, s);
            e = l.erase(e);
            ++changes;
            return PAIR_STEP::again;
        }
        bool joined = false;
        if (le > limit)
            joined = dist(n->end_point(), s) <= limit / 2.0;
        else if (ln <= limit)
            joined = true;
        if (joined) {
            *e = straight_edge(s, n->end_point());
            l.erase(n);
            ++changes;
            return wraps ? PAIR_STEP::stop : PAIR_STEP::again;
        }
        if (le <= limit && mitre_cut(chain, e, n, limit)) {
            e = l.erase(e);
            ++changes;
            return PAIR_STEP::again;
        }
        return PAIR_STEP::next;
    });
}

int simplify_polygon(lPOLY& poly, int t) {
    if (poly.count < 3 || poly.is_degenerate())
        return 0;
    if (std::min(poly.box.width(), poly.box.height()) <= 2 * int64_t(t))
        return 0;
    int changes = merge_collinear_straights(poly, t);
    changes += remove_short_edges(poly, t, true, t);
    changes += fit_arcs(poly, t, poly.box.height() >= poly.box.width());
    poly.repair_arc_radii();
    changes += remove_short_edges(poly, t, false, t);
    poly.repair_arc_radii();
    return changes;
}

int simplify_group(lPOLYGROUP& group, int t) {
    int changes = 0;
    for (lPOLY* p = group.polygons; p; p = p->next) {
        const bool hole = p != group.polygons;
        if (hole)
            p->orient(false);
        changes += simplify_polygon(*p, t);
        if (hole)
            p->orient(true);
    }
    if (changes == 0)
        return 0;
    lPOLYGROUP_CHAIN untangled = untangle(group, uint32_t(std::max(t, 0)));
    untangled.keep_largest();
    if (untangled.is_empty())
        return 0;
    lPOLYGROUP* largest = untangled.head;
    free_poly_chain(group.polygons);
    group.polygons = largest->polygons;
    largest->polygons = nullptr;
    return changes;
}

int simplify_group_chain(lPOLYGROUP_CHAIN& chain, int t) {
    int changes = 0;
    for (lPOLYGROUP* g = chain.head; g; g = g->next)
        changes += simplify_group(*g, t);
    return changes;
}

void close_group_chain(lPOLYGROUP_CHAIN& chain, int w) {
    offset_group_chain(chain, w, true, nullptr);
    offset_group_chain(chain, -w, true, nullptr);
    simplify_group_chain(chain, w);
}
