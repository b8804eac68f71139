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
    // Vertex indices along the ring: last - first edges (the ring's vertex count for a full
    // circle); first lies in [0, n) once stored, last may run past n.
    int64_t first = 0, last = 0;
    lRECT box; // of the run's vertices
};

// Twice the signed area of the triangle a, b, c (positive when c lies left of a to b).
double turn(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// The point on the perpendicular bisector of a..b at distance r from both ends (at least half
// the chord), left of a to b when side >= 0, else right; rounded.
lPOINT centre_on_bisector(lPOINT a, lPOINT b, double r, double side) {
    const double mx = (double(a.x) + b.x) / 2, my = (double(a.y) + b.y) / 2;
    const double cx = double(b.x) - a.x, cy = double(b.y) - a.y;
    const double nl = std::hypot(cx, cy);
    const double half = nl / 2;
    r = std::max(r, half);
    const double off = std::sqrt(std::max(0.0, r * r - half * half));
    const double s = side >= 0 ? 1 : -1;
    return lPOINT{int32_t(rounded(mx - s * off * cy / nl)),
                  int32_t(rounded(my + s * off * cx / nl))};
}

// The working record of one ring (or open polyline): its vertices and the edges leaving them,
// the coverage of each vertex by accepted arcs (a count, so that dropping an arc uncovers only
// what it covered) and the arc stored at each first vertex. Indices along the ring may run past
// the vertex count (and below 0) on a closed ring; they are taken modulo the count.
class ARC_FITTER {
public:
    ARC_FITTER(std::vector<lPOLY_EDGE> edges, std::vector<lPOINT> points, bool open, int t)
        : e_(std::move(edges)), p_(std::move(points)), open_(open), t_(t) {
        covered_.assign(p_.size(), 0);
        arcs_.assign(p_.size(), std::nullopt);
    }

    int64_t n() const { return int64_t(p_.size()); }
    size_t slot(int64_t k) const { return size_t(((k % n()) + n()) % n()); }
    lPOINT at(int64_t k) const { return p_[slot(k)]; }
    const lPOLY_EDGE& edge(int64_t k) const { return e_[slot(k)]; }

    // Fits the run from vertex i to vertex j (j > i): one arc over it, else both halves, and
    // when the middle vertex stays uncovered a shorter run or a window of up to two vertices
    // either side of it, until that is a single vertex.
    void fit_run(int64_t i, int64_t j) {
        while (j > i + 1) {
            if (auto arc = try_arc(i, j)) {
                store(*arc);
                return;
            }
            const int64_t m = i + (j - i) / 2;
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
            int64_t s = m, e = m;
            for (int step = 0; step < 2 && s - 1 > i && !covered(s - 1); ++step)
                --s;
            for (int step = 0; step < 2 && e + 1 < j && !covered(e + 1); ++step)
                ++e;
            i = s;
            j = e;
        }
    }

    // Neighbouring arcs joined into one where one arc holds both, two arcs making up the whole
    // ring into a circle, and every arc extended over the vertices next to it that it can take.
    void join() {
        int64_t s = -1;
        for (int64_t k = 0; k < n() && s < 0; ++k)
            if (arcs_[size_t(k)])
                s = k;
        if (s < 0)
            return;
        FIT_ARC a = *arcs_[size_t(s)];
        // Every step drops an arc or moves on to the next one round the ring: the bound only
        // guards against a ring whose arcs keep trading vertices.
        for (int64_t guard = 0; guard < 4 * n() + 8; ++guard) {
            const std::optional<FIT_ARC> next = next_arc(a);
            if (!next) {
                // An open polyline's last arc.
                extend(a);
                return;
            }
            const FIT_ARC& b = *next;
            const bool b_at_s = slot(b.first) == size_t(s);
            if (slot(b.first) == slot(a.first))
                return;
            if (!open_ && slot(b.first) == slot(a.last) && slot(b.last) == slot(a.first)) {
                join_into_circle(a, b);
                return;
            }
            if (auto whole = try_arc(a.first, b.last)) {
                drop(b);
                store(*whole);
                if (b_at_s)
                    return;
                a = *arcs_[slot(whole->first)];
                continue;
            }
            if (!try_arc(a.first, b.first)) {
                if (auto taken = try_arc(a.last, b.last)) {
                    // B taken back over the gap after A.
                    drop(b);
                    store(*taken);
                    FIT_ARC grown = *arcs_[slot(taken->first)];
                    extend(grown);
                    if (b_at_s || slot(grown.first) == size_t(s))
                        return;
                    a = grown;
                    continue;
                }
            }
            const bool a_at_s = slot(a.first) == size_t(s);
            extend(a);
            if (a_at_s)
                s = int64_t(slot(a.first));
            if (b_at_s)
                return;
            // On with B, unless A's extension took it whole: then on from A.
            if (const auto& stored = arcs_[slot(b.first)];
                stored && stored->last - stored->first == b.last - b.first)
                a = *stored;
        }
    }

    // The ring rebuilt with the fitted arcs; the number of vertices saved (0 when nothing
    // changed or the new ring is not shorter).
    int rebuild(lPOLY& poly) const {
        bool any = false, changed = false;
        for (const auto& arc : arcs_) {
            if (!arc)
                continue;
            any = true;
            for (int64_t k = arc->first; k < arc->last && !changed; ++k) {
                const lPOLY_EDGE& e = edge(k);
                changed = !e.is_arc() ||
                          int64_t(arc->radius) < 100 * std::llabs(int64_t(arc->radius) - e.radius);
            }
        }
        if (!any || !changed)
            return 0;
        int64_t start = 0;
        if (!open_)
            while (!arcs_[size_t(start)])
                ++start;
        lPOLY_COLLECTOR c;
        c.start();
        c.set_open(open_);
        const int64_t end = open_ ? n() - 1 : start + n();
        for (int64_t k = start; k < end;) {
            if (const auto& arc = arcs_[slot(k)]) {
                lARC a;
                a.centre = arc->centre;
                a.radius = arc->radius;
                const lPOINT s = at(k), e = at(arc->last);
                // lARC runs clockwise from start to end.
                a.start = (arc->clockwise ? s : e) - a.centre;
                a.end = (arc->clockwise ? e : s) - a.centre;
                if (arc->last - arc->first == n())
                    a.quadrants = ARC_FULL_CIRCLE;
                else
                    a.update_quadrants();
                c.add_point(s);
                c.add_arc(a, arc->clockwise ? 0 : 1, true);
                if (a.is_full_circle())
                    break;
                k += arc->last - arc->first;
                continue;
            }
            if (!covered(k))
                c.add_edge(edge(k));
            ++k;
        }
        if (open_)
            c.add_point(at(n() - 1));
        lPOLY out;
        if (!c.make_polygon(out) || out.count >= poly.count)
            return 0;
        const int saved = poly.count - out.count;
        out.next = poly.next;
        poly = std::move(out);
        return saved;
    }

private:
    // Step 3 and the acceptance with the radius refit and the box rule: the arc over the run
    // i..j, or nothing.
    std::optional<FIT_ARC> try_arc(int64_t i, int64_t j) const {
        if (j <= i || (open_ ? (i < 0 || j > n() - 1) : j - i >= n()))
            return std::nullopt;
        auto arc = candidate(i, j);
        if (!arc)
            return std::nullopt;
        const lPOLY_EDGE* same = nullptr;
        if (!accept(*arc, &same))
            return std::nullopt;
        // An arc edge of the run on nearly the same circle gives the arc its exact circle.
        if (same && same->radius != arc->radius) {
            FIT_ARC refit = *arc;
            refit.centre = same->centre;
            refit.radius = same->radius;
            if (accept(refit, nullptr))
                arc = refit;
        }
        if (!bulge_within_box(*arc, sweep_of(*arc)))
            return std::nullopt;
        arc->first = int64_t(slot(arc->first));
        arc->last = arc->first + (j - i);
        return arc;
    }

    // The candidate arc of the run (circle through i and j, radius from the interior vertices).
    std::optional<FIT_ARC> candidate(int64_t i, int64_t j) const {
        const lPOINT a = at(i), b = at(j);
        if (a == b)
            return std::nullopt;
        const double mx = (double(a.x) + b.x) / 2, my = (double(a.y) + b.y) / 2;
        const double cx = double(b.x) - a.x, cy = double(b.y) - a.y;
        int sense = 0;
        std::vector<double> samples;
        double last_side = 0;
        lRECT box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        for (int64_t k = i + 1; k < j; ++k) {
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
        FIT_ARC arc;
        arc.centre = centre_on_bisector(a, b, r, last_side);
        arc.radius = int32_t(std::max(rounded(dist(arc.centre, a)), rounded(dist(arc.centre, b))));
        // The arc bulges to the side of the interior vertices: left of the chord is a
        // clockwise turn.
        arc.clockwise = sense > 0;
        arc.first = i;
        arc.last = j;
        arc.box = box;
        return arc;
    }

    double sweep_between(const FIT_ARC& arc, lPOINT from, lPOINT to) const {
        const double a0 = std::atan2(double(from.y) - arc.centre.y, double(from.x) - arc.centre.x);
        const double a1 = std::atan2(double(to.y) - arc.centre.y, double(to.x) - arc.centre.x);
        double s = arc.clockwise ? a0 - a1 : a1 - a0;
        while (s < 0)
            s += 2 * PI;
        return s;
    }

    // The arc's whole sweep in its turning direction; a full turn for a circle.
    double sweep_of(const FIT_ARC& arc) const {
        if (arc.last - arc.first == n())
            return 2 * PI;
        return sweep_between(arc, at(arc.first), at(arc.last));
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

    // Every edge of the run within t (and a share of the radius) of the arc at its start and
    // its middle. `same`, when given, gets the last arc edge of the run turning the arc's way
    // whose radius lies within 1 percent of the arc's.
    bool accept(const FIT_ARC& arc, const lPOLY_EDGE** same) const {
        const double all = sweep_of(arc);
        for (int64_t k = arc.first; k < arc.last; ++k) {
            const lPOINT s = at(k), e = at(k + 1);
            const lPOLY_EDGE& edge_k = edge(k);
            const double a = sweep_between(arc, s, e);
            if (!point_fits(arc, s, a, all) || !point_fits(arc, edge_k.mid_point(), a, all))
                return false;
            if (same && edge_k.is_arc() && edge_k.is_ccw() == !arc.clockwise &&
                int64_t(arc.radius) >= 100 * std::llabs(int64_t(arc.radius) - edge_k.radius))
                *same = &edge_k;
        }
        return true;
    }

    // Two arcs making up the whole ring, turning the same way with radii within t / 2, become
    // one circle when that fits the whole ring.
    void join_into_circle(const FIT_ARC& a, const FIT_ARC& b) {
        if (a.clockwise != b.clockwise || std::llabs(int64_t(a.radius) - b.radius) > t_ / 2)
            return;
        const FIT_ARC& big = sweep_of(b) > PI && sweep_of(a) <= PI ? b : a;
        const lPOINT p = at(big.first), q = at(big.last);
        const double side =
            (double(big.centre.x) - (double(p.x) + q.x) / 2) * (-(double(q.y) - p.y)) +
            (double(big.centre.y) - (double(p.y) + q.y) / 2) * (double(q.x) - p.x);
        FIT_ARC circle = big;
        circle.centre = centre_on_bisector(p, q, (double(a.radius) + b.radius) / 2, side);
        circle.radius =
            int32_t(std::max(rounded(dist(circle.centre, p)), rounded(dist(circle.centre, q))));
        circle.first = a.first;
        circle.last = a.first + n();
        if (!accept(circle, nullptr))
            return;
        drop(a);
        drop(b);
        store(circle);
    }

    // The first arc that starts at or after A's last vertex, going round the ring (A itself
    // when it is the only one); none on an open polyline with no arc after A.
    std::optional<FIT_ARC> next_arc(const FIT_ARC& a) const {
        const int64_t stop = open_ ? n() - 1 : a.last + n();
        for (int64_t k = a.last; k < stop; ++k)
            if (const auto& arc = arcs_[slot(k)]) {
                FIT_ARC b = *arc;
                b.last = k + (b.last - b.first);
                b.first = k;
                return b;
            }
        return std::nullopt;
    }

    // Stores an arc that takes over the range of `old` (when given) and every arc lying wholly
    // inside its own range; false, with nothing changed, when it would overlap another arc
    // partly.
    bool claim(const FIT_ARC& arc, const FIT_ARC* old) {
        std::vector<FIT_ARC> inside;
        for (int64_t k = arc.first; k < arc.last; ++k) {
            const auto& other = arcs_[slot(k)];
            if (!other || (old && slot(k) == slot(old->first)))
                continue;
            if (k == arc.first || k + (other->last - other->first) > arc.last)
                return false;
            inside.push_back(*other);
        }
        if (old)
            drop(*old);
        for (const FIT_ARC& other : inside)
            drop(other);
        store(arc);
        return true;
    }

    // Extending an arc (stored): forward over the vertices after it while its last vertex is
    // not covered, stepping over a vertex that fails when the edge leaving it (or the chord of
    // the arc starting there) is at most t long; then backward likewise from the vertex before
    // its first.
    void extend(FIT_ARC& a) {
        const int64_t fwd_limit = open_ ? n() - 1 : a.first + n() - 1;
        while (a.last < fwd_limit && !covered(a.last)) {
            bool grown = false;
            for (int64_t v = a.last + 1; v <= fwd_limit; ++v) {
                if (auto x = try_arc(a.first, v); x && claim(*x, &a)) {
                    a = *x;
                    grown = true;
                    break;
                }
                const auto& there = arcs_[slot(v)];
                const lPOINT far = there ? at(v + (there->last - there->first)) : at(v + 1);
                if (v == fwd_limit || rounded(dist(at(v), far)) > t_)
                    break;
            }
            if (!grown)
                break;
        }
        for (int64_t v = a.first - 1;;) {
            // At most n - 1 edges on a closed ring; a's indices move when it is replaced.
            if (v < (open_ ? 0 : a.last - n() + 1) || covered(v))
                break;
            if (auto x = try_arc(v, a.last); x && claim(*x, &a)) {
                a = *x;
                v = a.first - 1;
                continue;
            }
            if (rounded(dist(at(v), at(v + 1))) > t_)
                break;
            --v;
        }
    }

    bool covered(int64_t k) const { return covered_[slot(k)] > 0; }

    void store(const FIT_ARC& arc) {
        if (const auto& old = arcs_[slot(arc.first)])
            drop(*old);
        arcs_[slot(arc.first)] = arc;
        for (int64_t k = arc.first; k < arc.last; ++k)
            ++covered_[slot(k)];
    }

    void drop(const FIT_ARC& arc) {
        auto& stored = arcs_[slot(arc.first)];
        if (!stored)
            return;
        for (int64_t k = stored->first; k < stored->last; ++k)
            --covered_[slot(k)];
        stored.reset();
    }

    std::vector<lPOLY_EDGE> e_;
    std::vector<lPOINT> p_;
    bool open_;
    int t_;
    std::vector<int> covered_;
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
    if (poly.is_degenerate())
        return 0;
    const bool open = poly.is_open();
    EDGE_CHAIN chain(poly, false);
    std::vector<lPOLY_EDGE> edges;
    std::vector<lPOINT> pts;
    for (lPOLY_EDGE e : chain.edges) {
        e.from_clockwise_form();
        // A whole circle is no run of chords.
        if (e.is_circle())
            return 0;
        pts.push_back(e.start_point());
        edges.push_back(e);
    }
    if (open && !edges.empty())
        pts.push_back(edges.back().end_point());
    const size_t n = pts.size();
    if (n < (open ? 3u : 4u))
        return 0;
    ARC_FITTER fitter(std::move(edges), pts, open, t);
    if (open) {
        fitter.fit_run(0, int64_t(n) - 1);
    } else {
        // Split at the first vertex on the box's extremes of the split axis; where an arc
        // bulges beyond every vertex, at the vertex nearest that extreme.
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
        const int64_t a = int64_t(std::min(lo, hi)), b = int64_t(std::max(lo, hi));
        fitter.fit_run(a, b);
        fitter.fit_run(b, a + int64_t(n));
    }
    fitter.join();
    return fitter.rebuild(poly);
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
template <class STEP> int walk_edge_pairs(lPOLY& poly, STEP&& step) {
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
