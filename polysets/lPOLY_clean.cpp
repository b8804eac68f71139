// Clean-up of polygons on edge chains: lPOLY::clean, EDGE_CHAIN::clean_pass, the joint, notch
// and cusp fixers, lPOLYGROUP::clean and normalize_group_chain. See geometry/EDGE_CHAIN.h for
// the contract; everything here works in database units with the fixed tolerances below.

#include "foundation/round_to_int.h"
#include "geometry/EDGE_CHAIN.h"
#include "geometry/LINE_ABC.h"
#include "geometry/distance.h"
#include "geometry/edge_queries.h"
#include "geometry/group_mending.h"
#include "geometry/intersection.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "geometry/transform.h"
#include "polysets/VERTEX_INDEX.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

using node = EDGE_CHAIN::node;

// The gap that opened corners and cusps keep, and the largest chord extent of an edge that
// becomes straight without further tests.
constexpr int32_t k_gap = 5;
constexpr double k_gap_real = 5.0;
// 12 degrees: the sharpest corner kept as it is.
constexpr double k_spike_angle = 0.20943951023931956;
constexpr double k_pi = 3.14159265358979323846;
// lPOLY::clean stops after this many passes even when the last one still changed something, so the
// result need not be a state that a further pass would leave alone.
constexpr int k_max_passes = 15;

// Takes absolute points. A straight edge stores its ends that way, while an arc stores them
// relative to its centre, so code that mixes both kinds reads them through start_point() and
// end_point().
lPOLY_EDGE straight_edge(lPOINT a, lPOINT b) {
    lPOLY_EDGE e;
    e.start = a;
    e.end = b;
    return e;
}

// Leaves a zero-length edge in the chain instead of erasing it, because the fixers that work on
// edge references have no chain at hand. The iterators of clean_pass stay valid, and the pass
// erases the edge when it meets extent 0.
void collapse_at(lPOLY_EDGE& e, lPOINT p) {
    e = straight_edge(p, p);
}

// Widened before multiplying: coordinates of 100000 already give products of 10^10, beyond 32
// bits.
int64_t cross(lPOINT u, lPOINT v) {
    return int64_t(u.x) * v.y - int64_t(u.y) * v.x;
}
int64_t dot(lPOINT u, lPOINT v) {
    return int64_t(u.x) * v.x + int64_t(u.y) * v.y;
}
int sign(int64_t v) {
    return (v > 0) - (v < 0);
}
int64_t chebyshev(lPOINT a, lPOINT b) {
    return std::max(std::llabs(int64_t(a.x) - b.x), std::llabs(int64_t(a.y) - b.y));
}
double length_of(lPOINT v) {
    return std::hypot(double(v.x), double(v.y));
}
// The angle between two vectors, in [0, pi]; 0 when either vanishes.
double angle_between(lPOINT u, lPOINT v) {
    const double lu = length_of(u), lv = length_of(v);
    if (lu == 0.0 || lv == 0.0)
        return 0.0;
    // Rounding can push the quotient just past 1 for parallel vectors, where acos would return
    // NaN; the clamp prevents that.
    return std::acos(std::clamp(double(dot(u, v)) / (lu * lv), -1.0, 1.0));
}

// The greater of |dx| and |dy| between the edge's ends (the chord for an arc).
int64_t extent(const lPOLY_EDGE& e) {
    return chebyshev(e.start_point(), e.end_point());
}

// The point at distance `length` from `from` towards `to`, rounded.
lPOINT point_towards(lPOINT from, lPOINT to, double length) {
    // From (0,0) towards (30,40) with length 5, l is 50, f is 0.1 and the result is (3,4). A
    // length beyond l gives a point past `to`, so a caller that must stay on the edge has to test
    // the result. Coincident points or an infinite length give `from` back.
    const double l = length_of(to - from);
    if (l == 0.0 || !std::isfinite(length))
        return from;
    const double f = length / l;
    return lPOINT(int32_t(round_to_int(from.x + (double(to.x) - from.x) * f)),
                  int32_t(round_to_int(from.y + (double(to.y) - from.y) * f)));
}

// Measures to the unbounded line through a and b, so a point far beyond both ends can still have
// distance 0. When a equals b it is the distance to that point.
double distance_to_line(lPOINT p, lPOINT a, lPOINT b) {
    const double l = length_of(b - a);
    if (l == 0.0)
        return length_of(p - a);
    return std::fabs(double(cross(b - a, p - a))) / l;
}

// The ring is closed by wrapping at the list's ends. The chain must not be empty, and in a chain
// of one edge the edge is its own neighbour.
node succ(EDGE_CHAIN& chain, node e) {
    node n = std::next(e);
    return n == chain.edges.end() ? chain.edges.begin() : n;
}
node pred(EDGE_CHAIN& chain, node e) {
    return e == chain.edges.begin() ? std::prev(chain.edges.end()) : std::prev(e);
}

bool point_in_quadrant_of(const lPOLY_EDGE& e, lPOINT p, bool start) {
    if (!e.is_arc())
        return true;
    // Arc ends are stored relative to the centre, so p is made relative before the quadrants are
    // compared. `start` picks the stored end to compare with; callers pass the end that stays put,
    // which keeps the shortened arc's two ends in one quadrant.
    const lPOINT stored = start ? e.start : e.end;
    return (p - e.centre).quadrant() == stored.quadrant();
}

bool crosses_no_axis(const lPOLY_EDGE& e) {
    return !e.is_arc() || (e.quadrants & 15) == 0;
}

bool in_box(const lPOLY_EDGE& e, lPOINT p) {
    return e.bounding_box().contains(p);
}

// The point of the edge's circle in the direction of p from the centre.
lPOINT onto_circle(lPOINT centre, int32_t radius, lPOINT p) {
    return point_towards(centre, p, double(radius));
}

class RepeatedPoints {
public:
    // The points are not sorted here: they must arrive ordered by `less` (x, then y), or the
    // binary search misses some of them.
    explicit RepeatedPoints(std::vector<lPOINT> points) : points_(std::move(points)) {}
    bool contains(lPOINT p) const {
        return std::binary_search(points_.begin(), points_.end(), p, less);
    }
    static bool less(const lPOINT& a, const lPOINT& b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    }

private:
    std::vector<lPOINT> points_;
};

// The points that the ring passes more than once, sorted, each once.
std::vector<lPOINT> repeated_vertices(const lPOLY& poly) {
    const VERTEX_INDEX index = VERTEX_INDEX::repeated_points(poly);
    std::vector<lPOINT> repeats;
    for (int32_t k = 0; k < index.count; ++k) {
        const lPOINT p = poly.vertex_point(index.words[size_t(k)]);
        if (repeats.empty() || repeats.back() != p)
            repeats.push_back(p);
    }
    return repeats;
}

// Pulls the legs of the corner between e's end and n's start apart so that they end 5 units
// apart, at angle theta.
void blunt_corner(lPOLY_EDGE& e, lPOLY_EDGE& n, double theta) {
    // The legs normally share the corner. When a short edge lies between them, as in
    // straighten_step, the corner is where their lines meet, or e's end if they have no such
    // point.
    lPOINT corner = e.end_point();
    if (e.end_point() != n.start_point()) {
        const lPOINT x = segment_lines_intersection(END_PTS(e.start_point(), e.end_point()),
                                                    END_PTS(n.start_point(), n.end_point()));
        if (!x.is_invalid())
            corner = x;
    }
    // Two legs of length l at angle theta have ends l * sqrt(2 - 2cos(theta)) apart, and this
    // solves for a distance of 5. At 12 degrees l is about 23.9, and it grows as the angle
    // narrows. At angle 0 the division gives infinity, which the isfinite tests below turn into
    // the last branch.
    const double l = k_gap_real / std::sqrt(std::max(0.0, 2.0 - 2.0 * std::cos(theta)));
    const lPOINT pe = point_towards(corner, e.start_point(), l);
    const lPOINT pn = point_towards(corner, n.end_point(), l);
    // The box tests tell whether a leg is long enough to be cut at l. If only one is, both legs
    // are joined at that leg's cut point; if neither is, both move to e's start, which leaves e
    // with zero length.
    if (std::isfinite(l) && in_box(e, pe)) {
        e.move_end(1, pe);
        n.move_end(0, in_box(n, pn) ? pn : pe);
    } else if (std::isfinite(l) && in_box(n, pn)) {
        e.move_end(1, pn);
        n.move_end(0, pn);
    } else {
        const lPOINT s = e.start_point();
        e.move_end(1, s);
        n.move_end(0, s);
    }
}

// Returns true when the chain was changed. Vectors a and b point from the joint back along the
// legs, so a positive dot product means a corner sharper than 90 degrees and a negative one a
// blunter corner.
bool fix_straight_joint(EDGE_CHAIN& chain, node e, node n, bool at_repeat) {
    const lPOINT j = e->end_point(), es = e->start_point(), ne = n->end_point();
    const lPOINT a = es - j, b = ne - j;
    const double d = distance_to_line(j, es, ne);
    auto merge = [&] {
        *e = straight_edge(es, ne);
        chain.erase(n);
        return true;
    };
    if (d <= 0.01)
        return merge();
    const int64_t ab = dot(a, b);
    if (ab > 0) {
        const double theta = angle_between(a, b);
        // Away from repeated points a corner sharper than 90 degrees is kept if it is wider than
        // 12 degrees. At a point the ring passes more than once it is blunted whatever its angle,
        // which pulls the ring off that point.
        if (!at_repeat && theta > k_spike_angle)
            return false;
        if (chain.size() >= 3) {
            node w = succ(chain, n);
            const lPOINT we = w->end_point();
            // A needle whose far side is closed by an edge shorter than 4 that ends within 4 units
            // of e is cut off whole: e stops at the point nearest that end, n bridges the rest and
            // w goes.
            if (edge_length_rounded(*w) < 4 && distance_to_edge(we, *e) < 4) {
                const lPOINT c = edge_closest_point(*e, we.x, we.y);
                e->move_end(1, c);
                *n = straight_edge(c, we);
                chain.erase(w);
                return true;
            }
        }
        // With legs (0,0)-(100,0) and (100,0)-(0,10) the angle is about 5.7 degrees and l about
        // 50.2, so the legs end at (50,0) and (50,5) and the edge inserted below joins them. When
        // blunt_corner has put both ends on one point there is nothing to insert.
        blunt_corner(*e, *n, theta);
        if (e->end_point() != n->start_point())
            chain.insert_after(e, straight_edge(e->end_point(), n->start_point()));
        return true;
    }
    if (ab == 0)
        return false;
    // A blunt corner goes only if it is within rounding of the line between its neighbours:
    // between (0,0) and (100,0), a joint at (50,1) is dropped and one at (50,2) stays.
    return d <= 1.1 ? merge() : false;
}

// Opens a cusp between arcs that turn in opposite senses, where one circle lies inside the other
// near the joint. The arc whose circle holds e's start is n and counts as the big one; otherwise e
// does. On success the ends may lie apart, and fix_arc_joint inserts the edge between them.
bool open_cusp_opposite_arcs(lPOLY_EDGE& e, lPOLY_EDGE& n) {
    const lPOINT es = e.start_point();
    const bool big_is_n = length_of(es - n.centre) <= double(n.radius);
    lPOLY_EDGE& big = big_is_n ? n : e;
    lPOLY_EDGE& small = big_is_n ? e : n;
    if (big.radius - k_gap <= 0) {
        big = straight_edge(big.start_point(), big.end_point());
        return true;
    }
    // The small circle meets the big one, shrunk by 5, at a point 5 units inside the big arc.
    // Projecting that point outward onto the big circle gives the other end of the gap.
    const dEND_PTS meet =
        intersect_circles(CIRCLE{small.centre.x, small.centre.y, double(small.radius)},
                          CIRCLE{big.centre.x, big.centre.y, double(big.radius - k_gap)});
    lPOINT x = lPOINT::invalid();
    if (std::isfinite(meet.p1.x)) {
        const lPOINT q1 = meet.p1.round();
        if (small.arc_covers_abs_point(q1))
            x = q1;
        else if (std::isfinite(meet.p2.x) && small.arc_covers_abs_point(meet.p2.round()))
            x = meet.p2.round();
    }
    if (!x.is_invalid()) {
        const lPOINT p = onto_circle(big.centre, big.radius, x);
        if (big.arc_covers_abs_point(p)) {
            // x lies on the small arc and p on the big one, so which of them ends e depends on
            // which arc is big.
            const lPOINT ep = big_is_n ? x : p, np = big_is_n ? p : x;
            if (point_in_quadrant_of(e, ep, true) && point_in_quadrant_of(n, np, false)) {
                e.move_end(1, ep);
                n.move_end(0, np);
                return true;
            }
        }
    }
    const END_PTS ec(e.start_point(), e.end_point()), nc(n.start_point(), n.end_point());
    // No usable gap was found. Arcs that share both ends become two opposite chords, which enclose
    // nothing and are left for the later steps to dissolve.
    if (ec.p1 == nc.p2) {
        e = straight_edge(ec.p1, ec.p2);
        n = straight_edge(nc.p1, nc.p2);
        return true;
    }
    if (e.arc_covers_abs_point(nc.p2)) {
        const lPOINT c = edge_closest_point(e, nc.p2.x, nc.p2.y);
        if (round_to_int(length_of(c - nc.p2)) <= k_gap) {
            e.move_end(1, c);
            n = straight_edge(nc.p1, nc.p2);
            return true;
        }
    }
    if (n.arc_covers_abs_point(ec.p1)) {
        const lPOINT c = edge_closest_point(n, ec.p1.x, ec.p1.y);
        if (round_to_int(length_of(c - ec.p1)) <= k_gap) {
            n.move_end(0, c);
            e = straight_edge(ec.p1, ec.p2);
            return true;
        }
    }
    return false;
}

// Opens a cusp between arcs that turn in the same sense, which lie on opposite sides of the joint.
// Returns false only when the enlarged circles do not meet.
bool open_cusp_same_arcs(lPOLY_EDGE& e, lPOLY_EDGE& n) {
    const double g = length_of(n.centre - e.centre) - k_gap_real;
    if (g <= 0.0) {
        const lPOINT ne = n.end_point();
        e = straight_edge(e.start_point(), ne);
        collapse_at(n, ne);
        return true;
    }
    // Both radii grow by the same factor D / (D - 5), D being the distance between the centres.
    // Pulling the meeting point back onto each original circle then leaves two points exactly 5
    // apart before rounding. With D = 105 the factor is 1.05, so radii 50 and 55 become 52.5 and
    // 57.75.
    const double re = e.radius + k_gap_real * e.radius / g;
    const double rn = n.radius + k_gap_real * n.radius / g;
    const dEND_PTS meet =
        intersect_circles(CIRCLE{e.centre.x, e.centre.y, re}, CIRCLE{n.centre.x, n.centre.y, rn});
    if (!std::isfinite(meet.p1.x))
        return false;
    lPOINT x = meet.p1.round();
    if (std::isfinite(meet.p2.x)) {
        const lPOINT x2 = meet.p2.round();
        // The enlarged circles meet on both sides of the line through the centres; the gap belongs
        // on the side where e comes from.
        if (END_PTS(e.centre, n.centre).same_side(x2, e.start_point()))
            x = x2;
    }
    const lPOINT pe = onto_circle(e.centre, e.radius, x);
    const lPOINT pn = onto_circle(n.centre, n.radius, x);
    // An arc too short to reach its side of the gap is replaced by a straight edge to the other
    // arc's new end. If neither reaches, one arc is cut at the point nearest the other's far end
    // and that other arc becomes straight.
    const bool e_ok = e.arc_covers_abs_point(pe), n_ok = n.arc_covers_abs_point(pn);
    if (e_ok && n_ok) {
        e.move_end(1, pe);
        n.move_end(0, pn);
    } else if (n_ok) {
        n.move_end(0, pn);
        e = straight_edge(e.start_point(), pn);
    } else if (e_ok) {
        e.move_end(1, pe);
        n = straight_edge(pe, n.end_point());
    } else if (n.arc_covers_abs_point(e.start_point())) {
        const lPOINT es = e.start_point();
        const lPOINT c = edge_closest_point(n, es.x, es.y);
        e = straight_edge(es, c);
        n.move_end(0, c);
    } else {
        const lPOINT ne = n.end_point();
        const lPOINT c = edge_closest_point(e, ne.x, ne.y);
        e.move_end(1, c);
        n = straight_edge(c, ne);
    }
    return true;
}

bool fix_arc_joint(EDGE_CHAIN& chain, node e, node n) {
    const lPOINT j = e->end_point();
    const lPOINT te = e->tangent_at(j), tn = n->tangent_at(n->start_point());
    const int64_t d = dot(te, tn);
    if (d > 0) {
        // Radii that differ by 1 or 2 and centres at most 1 apart on each axis mark one curve
        // broken up by rounding. It is rebuilt as a single arc through the start, the joint and
        // the end.
        const int32_t dr = std::abs(e->radius - n->radius);
        const lPOINT dc = e->centre - n->centre;
        if ((dr == 1 || dr == 2) && dc != lPOINT(0, 0) && std::abs(dc.x) < 2 &&
            std::abs(dc.y) < 2) {
            lPOLY_EDGE b;
            b.set_arc_3_points(e->start_point(), j, n->end_point());
            if (crosses_no_axis(b)) {
                *e = b;
                chain.erase(n);
                return true;
            }
            // An arc that crosses an axis has to be split. Exactly two pieces are accepted because
            // they fit the two list nodes already there; with any other count the joint stays as
            // it was.
            EDGE_CHAIN pieces = split_arc_to_chain(b);
            if (pieces.size() == 2) {
                *e = pieces.edges.front();
                *n = pieces.edges.back();
                return true;
            }
        }
        return false;
    }
    // A cusp is a joint whose direction reverses to within 12 degrees: tangents 170 degrees apart
    // leave 10 and are opened, 165 leave 15 and are not.
    if (d < 0 && 180.0 - angle_between(te, tn) * 180.0 / k_pi <= 12.0) {
        const bool ok = e->is_ccw() != n->is_ccw() ? open_cusp_opposite_arcs(*e, *n)
                                                   : open_cusp_same_arcs(*e, *n);
        if (ok && e->end_point() != n->start_point())
            chain.insert_after(e, straight_edge(e->end_point(), n->start_point()));
        return ok;
    }
    return false;
}

// The distance is rounded before the comparison, so the result is a whole number of units and the
// callers' `>= 2` test accepts a deviation of 0 or 1.
int64_t radial_deviation(const lPOLY_EDGE& arc, lPOINT p) {
    return std::llabs(round_to_int(length_of(p - arc.centre)) - int64_t(arc.radius));
}

bool fix_mixed_joint(EDGE_CHAIN& chain, node e, node n) {
    const bool s_first = !e->is_arc();
    // s and a refer to the list's own edges, so assigning to them edits the chain. All the end
    // choices below follow from which of the two comes first.
    lPOLY_EDGE& s = s_first ? *e : *n;
    lPOLY_EDGE& a = s_first ? *n : *e;
    const int a_joint = s_first ? 0 : 1; // which end of the arc is the joint
    const lPOINT j = s_first ? e->end_point() : n->start_point();
    const lPOINT s_far = s_first ? s.start_point() : s.end_point();
    const lPOINT a_far = s_first ? a.end_point() : a.start_point();
    // Lets the arc swallow the straight edge by moving its joint end to the edge's far end. That
    // needs the far end and the midpoint to lie within a rounded unit of the circle, or the arc
    // would change shape visibly.
    auto absorb = [&](bool limit_extent) {
        if (limit_extent && extent(s) >= 3)
            return false;
        if (!a.point_in_end_quadrants(s_far.x, s_far.y))
            return false;
        if (radial_deviation(a, s_far) >= 2 || radial_deviation(a, s.mid_point()) >= 2)
            return false;
        // Tried on a copy, because moving the end may leave something that is no longer an arc, or
        // one that crosses an axis; the chain must then stay untouched.
        lPOLY_EDGE moved = a;
        moved.move_end(a_joint, s_far);
        if (!moved.is_arc() || !crosses_no_axis(moved))
            return false;
        a = moved;
        collapse_at(s, s_far);
        return true;
    };
    // A straight edge with extent below 3 is absorbed whatever its direction, since a tangent over
    // so few units says little. Longer ones must continue the arc to within 5 degrees.
    if (absorb(true))
        return true;
    // Tangents at the joint, both in traversal direction.
    const lPOINT te = e->tangent_at(j), tn = n->tangent_at(j);
    const int64_t d = dot(te, tn);
    const double angle = angle_between(te, tn) * 180.0 / k_pi;
    if (d > 0 && angle <= 5.0)
        return absorb(false);
    if (d >= 0 || 180.0 - angle > 12.0)
        return false;
    const END_PTS s_line(s.start_point(), s.end_point());
    if (!s_line.same_side(a.centre, a_far))
        return false;
    // In the triangle of centre, joint and cut point the sides r and r + 5 are known, and so is
    // alpha, the angle at the joint. The sine rule gives q and then l, the distance along the
    // straight edge at which it is 5 units outside the circle. For r = 100 and alpha = 90 degrees
    // l is sqrt(105² - 100²), about 32.
    const double alpha = angle_between(a.centre - j, s_far - j);
    const double r = a.radius, big_r = r + k_gap_real;
    const double q = r * std::sin(alpha) / big_r;
    const double l = big_r * std::sqrt(std::max(0.0, 1.0 - q * q)) + r * std::cos(alpha);
    const double s_len = length_of(s_far - j);
    if (l < s_len) {
        const lPOINT qp = point_towards(j, s_far, l);
        // The arc ends before the place where the gap would open, so it is replaced by a straight
        // edge from its far end to the nearest point of s.
        if (!a.arc_covers_abs_point(qp)) {
            const lPOINT c = edge_closest_point(s, a_far.x, a_far.y);
            s.move_end(s_first ? 1 : 0, c);
            a = s_first ? straight_edge(c, a_far) : straight_edge(a_far, c);
            return true;
        }
        s.move_end(s_first ? 1 : 0, qp);
        a.move_end(a_joint, onto_circle(a.centre, a.radius, qp));
        chain.insert_after(e, straight_edge(e->end_point(), n->start_point()));
        return true;
    }
    // The straight edge is too short to reach a gap of 5. If its far end is that close to the arc,
    // both are cut back to meet at the nearest point of the arc.
    const lPOINT c = edge_closest_point(a, s_far.x, s_far.y);
    if (length_of(c - s_far) <= k_gap_real) {
        s.move_end(s_first ? 1 : 0, c);
        a.move_end(a_joint, c);
        return true;
    }
    return false;
}

// Cuts off a notch whose mouth is at most `limit` wide: either p's start faces n, or n's end faces
// p. The three edges are rewritten in place and n collapses at its end, so the number of list
// nodes does not change.
bool shortcut_notch(lPOLY_EDGE& p, lPOLY_EDGE& e, lPOLY_EDGE& n, int32_t limit) {
    const lPOINT ps = p.start_point(), ne = n.end_point();
    if (edge_covers_point(ps, n)) {
        const lPOINT c = edge_closest_point(n, ps.x, ps.y);
        if (round_to_int(length_of(c - ps)) <= limit) {
            p = straight_edge(ps, c);
            e = n;
            // The rest of n keeps its shape only if its extent is over 10; a shorter piece becomes
            // straight.
            if (chebyshev(e.end_point(), c) > 10)
                e.move_end(0, c);
            else
                e = straight_edge(c, e.end_point());
            collapse_at(n, ne);
            return true;
        }
    }
    if (edge_covers_point(ne, p)) {
        const lPOINT c = edge_closest_point(p, ne.x, ne.y);
        if (round_to_int(length_of(c - ne)) <= limit) {
            if (chebyshev(c, ps) > 10)
                p.move_end(1, c);
            else
                p = straight_edge(ps, c);
            e = straight_edge(c, ne);
            collapse_at(n, ne);
            return true;
        }
    }
    return false;
}

// p and n must be straight. With same_turn both corners of e turn the same way and the three form
// a notch or needle; without it they form a step. s is the extent of e, and edges that are no
// longer needed collapse for clean_pass to erase.
bool straighten_step(bool same_turn, lPOLY_EDGE& p, lPOLY_EDGE& e, lPOLY_EDGE& n, int64_t s,
                     int32_t limit) {
    const END_PTS ps(p.start_point(), p.end_point()), ns(n.start_point(), n.end_point());
    if (same_turn) {
        // A needle's tip is blunted once: the short edge a blunting leaves between the legs is
        // the gap, give or take the rounding of its two ends, and blunting it again would start
        // from the rounded legs' meeting point and creep down the needle, turning the legs off
        // their lines a little more each time.
        const bool blunted = length_of(e.end_point() - e.start_point()) >= k_gap_real - 1.5;
        if (s <= 3 && !blunted) {
            const double theta = angle_between(ps.p1 - ps.p2, ns.p2 - ns.p1);
            if (theta <= k_spike_angle) {
                blunt_corner(p, n, theta);
                e = straight_edge(p.end_point(), n.start_point());
                return true;
            }
        }
        if (ps.p1 == ns.p2)
            return false;
        // Exactly one common point means the legs cross, and the loop beyond the crossing is cut
        // off. Two points mean they overlap, which is not handled here.
        const END_PTS x = intersect_edges(p, n);
        if (!x.p1.is_invalid() && x.p2.is_invalid()) {
            p.move_end(1, x.p1);
            n.move_end(0, x.p1);
            collapse_at(e, x.p1);
            return true;
        }
        if (joint_turns_left(p, e) || joint_turns_left(e, n))
            return false;
        lPOINT c = lPOINT::invalid();
        if (ns.covers_point(ps.p1)) {
            const lPOINT k = closest_point_on_segment(ns, ps.p1.x, ps.p1.y);
            if (round_to_int(length_of(k - ps.p1)) <= limit)
                c = k;
        }
        if (c.is_invalid() && ps.covers_point(ns.p2)) {
            const lPOINT k = closest_point_on_segment(ps, ns.p2.x, ns.p2.y);
            if (round_to_int(length_of(k - ns.p2)) <= limit)
                c = k;
        }
        if (c.is_invalid())
            return false;
        p.move_end(1, c);
        e = straight_edge(c, ns.p2);
        collapse_at(n, ns.p2);
        return true;
    }
    if (s > 5)
        return false;
    // A step whose midpoint is within 3 units of the line from p's start to n's end becomes one
    // edge: (0,0)-(50,0)-(50,2)-(100,2) has its midpoint (50,1) on that line and turns into
    // (0,0)-(100,2).
    const lPOINT m = mid_point(e.start_point(), e.end_point());
    if (distance_to_line(m, ps.p1, ns.p2) < 3.0) {
        p.move_end(1, ns.p2);
        collapse_at(e, ns.p2);
        collapse_at(n, ns.p2);
        return true;
    }
    const lPOINT x = LINE_ABC(ps).intersect(LINE_ABC(ns));
    // The lines of a nearly parallel step can meet far away, so the meeting point counts only if
    // it is within one unit of p or n.
    if (!x.is_invalid() && (p.is_near_point(x, 1.0) || n.is_near_point(x, 1.0))) {
        p.move_end(1, x);
        collapse_at(e, x);
        n.move_end(0, x);
        return true;
    }
    return false;
}

// Where the lines or circles that carry the two edges meet, or the invalid point. Unlike the
// edge intersection this reaches beyond the edges' ends. A line meets a circle twice, and so do
// two circles: the meeting nearer `near` is the one the edges reach, the other may lie across
// the whole circle.
lPOINT carriers_meeting_point(const lPOLY_EDGE& a, const lPOLY_EDGE& b, lPOINT near) {
    const END_PTS m = edge_carrier(a).intersect(edge_carrier(b));
    if (m.p1.is_invalid() || m.p2.is_invalid())
        return m.p1;
    return length_of(m.p2 - near) < length_of(m.p1 - near) ? m.p2 : m.p1;
}

// Whether the edge p, ending at j, and the edge n, starting there, turn back within 12 degrees:
// the cusp that the joint fixers open with a short edge.
bool turns_back_at(const lPOLY_EDGE& p, const lPOLY_EDGE& n, lPOINT j) {
    const lPOINT tp = p.tangent_at(j), tn = n.tangent_at(j);
    return dot(tp, tn) < 0 && 180.0 - angle_between(tp, tn) * 180.0 / k_pi <= 12.0;
}

// The sag is the radius less the distance from the centre to the chord's midpoint. With radius 100
// and a chord of 60 that distance is about 95, so the sag is 5 and the arc is flat; a chord of 70
// gives 94 and 6, and it stays an arc.
bool is_flat_arc(const lPOLY_EDGE& e) {
    const lPOINT m = mid_point(e.start, e.end); // relative ends: the chord's midpoint
    const int64_t d = round_to_int(length_of(m));
    const int64_t sag = int64_t(e.radius) - d;
    return sag >= 0 && sag < 6;
}

} // namespace

// Repairs arcs that stop just short of a vertex: a straight neighbour of at most 6 units whose far
// end lies up to 2 units outside the circle is dropped and the arc is moved to that end. The same
// arc is tried again until neither neighbour fits, and at least two edges remain.
void EDGE_CHAIN::absorb_short_edges_into_arcs() {
    auto absorbs = [](const lPOLY_EDGE& arc, const lPOLY_EDGE& s, lPOINT far) {
        if (s.is_arc() || edge_length_rounded(s) > 6)
            return false;
        const double d = length_of(far - arc.centre);
        return d > arc.radius && d - arc.radius <= 2.0;
    };
    for (node e = edges.begin(); e != edges.end() && edges.size() > 2;) {
        if (!e->is_arc()) {
            ++e;
            continue;
        }
        node p = pred(*this, e);
        if (absorbs(*e, *p, p->start_point())) {
            e->move_end(0, p->start_point());
            edges.erase(p);
            continue;
        }
        node n = succ(*this, e);
        if (absorbs(*e, *n, n->end_point())) {
            e->move_end(1, n->end_point());
            edges.erase(n);
            continue;
        }
        ++e;
    }
}

// One sweep over the ring; returns whether anything changed. Empty edges go first, then short
// edges are closed, flat arcs straightened and joints fixed, and last come edges no longer than
// `size`. A `continue` without an advance looks at the same edge again, because its neighbours
// have just changed.
bool EDGE_CHAIN::clean_pass(const std::vector<lPOINT>* repeats, uint32_t mode, uint32_t size) {
    const RepeatedPoints repeated(repeats ? *repeats : std::vector<lPOINT>());
    const int64_t limit = size;
    bool changed = false;
    // Every fixer either shortens the chain or moves a joint; the budget only guards against
    // two fixers undoing each other, which ends the pass (the next pass starts afresh).
    int64_t budget = int64_t(edges.size()) * 16 + 64;
    for (node e = edges.begin(); e != edges.end();) {
        if (--budget < 0)
            return changed;
        if (edges.size() <= 1) {
            edges.clear();
            return true;
        }
        int64_t s = extent(*e);
        if (s == 0) {
            e = edges.erase(e);
            changed = true;
            continue;
        }
        bool at_repeat = false;
        if (repeats && !repeats->empty()) {
            if (mode == 1) {
                // Mode 1 leaves every edge that touches a repeated point as it is, so the places
                // where the ring meets itself survive. The other modes only pass the fact on to
                // the joint fixer.
                if (repeated.contains(e->end_point()) || repeated.contains(e->start_point())) {
                    ++e;
                    continue;
                }
            } else {
                at_repeat = repeated.contains(e->end_point());
            }
        }
        node n = succ(*this, e);
        if (n->is_degenerate() || extent(*n) == 0) {
            edges.erase(n);
            changed = true;
            continue;
        }
        // With two edges left there is no third to work with. If their midpoints are within 5
        // units the ring is a sliver and is emptied; otherwise the sweep ends here.
        if (edges.size() == 2) {
            if (round_to_int(length_of(n->mid_point() - e->mid_point())) <= k_gap) {
                edges.clear();
                return true;
            }
            return changed;
        }
        if (s <= k_gap && edges.size() >= 4) {
            node p = pred(*this, e);
            const lPOINT meet =
                carriers_meeting_point(*p, *n, mid_point(e->start_point(), e->end_point()));
            // Meeting the neighbours must not bring back a needle corner or a cusp that the
            // joint fixers blunt (the short edge may be the one a blunting inserted): the two
            // would undo each other pass after pass.
            bool needle = false;
            if (!meet.is_invalid() && !p->is_arc() && !n->is_arc()) {
                const lPOINT a = p->start_point() - meet, b = n->end_point() - meet;
                // At a repeated point the joint fixer blunts any corner under 90 degrees, not just
                // needles, so there every such meeting has to be refused.
                needle = dot(a, b) > 0 && (angle_between(a, b) <= k_spike_angle ||
                                           (mode != 0 && mode != 1 && repeated.contains(meet)));
            } else if (!meet.is_invalid()) {
                lPOLY_EDGE p_met = *p, n_met = *n;
                p_met.move_end(1, meet);
                n_met.move_end(0, meet);
                needle = turns_back_at(p_met, n_met, meet);
            }
            if (!meet.is_invalid() && !needle && point_in_quadrant_of(*p, meet, true) &&
                point_in_quadrant_of(*n, meet, false)) {
                p->move_end(1, meet);
                n->move_end(0, meet);
                edges.erase(e);
                changed = true;
                // Goes back to p because its end has moved, so its joint with n is new and has not
                // been examined.
                e = p;
                continue;
            }
        }
        if (e->is_arc() && (s <= k_gap || is_flat_arc(*e))) {
            e->to_chord();
            changed = true;
        }
        // Converting n before any joint fixer runs lets the fixers see its final kind; the same e
        // is then examined again with a straight neighbour.
        if (n->is_arc() && (extent(*n) <= k_gap || is_flat_arc(*n))) {
            n->to_chord();
            changed = true;
            continue;
        }
        if (!e->is_arc() && !n->is_arc()) {
            if (fix_straight_joint(*this, e, n, at_repeat)) {
                changed = true;
                ++e;
                continue;
            }
        } else if (e->is_arc() && n->is_arc()) {
            if (fix_arc_joint(*this, e, n)) {
                changed = true;
                ++e;
                continue;
            }
        } else if (fix_mixed_joint(*this, e, n)) {
            changed = true;
            // Stays on e, unlike the two cases above: an absorbed straight edge may now have zero
            // length, and the next round erases it whether it is e or n.
            continue;
        }
        s = extent(*e);
        if (s > limit) {
            ++e;
            continue;
        }
        // Runs of short edges shrink to one: with size 10, neighbours of extent 6 and 8 are
        // replaced by the edge between their outer ends, which is examined again and may take in
        // the next.
        if (extent(*n) <= limit) {
            *e = straight_edge(e->start_point(), n->end_point());
            edges.erase(n);
            changed = true;
            continue;
        }
        if (edges.size() <= 3) {
            ++e;
            continue;
        }
        node p = pred(*this, e);
        if (extent(*p) <= limit) {
            *e = straight_edge(p->start_point(), e->end_point());
            edges.erase(p);
            changed = true;
            continue;
        }
        // The signs of the turns at e's two ends, taken along the chords. Equal signs mean a notch
        // and different ones a step; 0 is a straight continuation.
        const int t1 =
            sign(cross(e->start_point() - p->start_point(), e->end_point() - e->start_point()));
        const int t2 =
            sign(cross(e->end_point() - e->start_point(), n->end_point() - e->end_point()));
        const bool both_straight = !p->is_arc() && !n->is_arc();
        if (both_straight && t1 != t2 && straighten_step(false, *p, *e, *n, s, size)) {
            changed = true;
            continue;
        }
        // Up to extent 6 the notch shapes are tried as well, with a mouth of at most 6 whatever
        // `size` is. If an arc is involved, only a notch with equal turns is cut.
        if (s <= 6) {
            const bool fixed = both_straight ? straighten_step(t1 == t2, *p, *e, *n, s, 6)
                                             : t1 == t2 && shortcut_notch(*p, *e, *n, 6);
            if (fixed) {
                changed = true;
                continue;
            }
        }
        if (s <= 3 && shortcut_notch(*p, *e, *n, 3)) {
            changed = true;
            continue;
        }
        ++e;
    }
    return changed;
}

// Cleans the ring in place and returns whether a pass changed it. Mode 0 ignores points the ring
// passes more than once, mode 1 keeps the edges that touch them, and any other mode blunts the
// sharp corners there.
bool lPOLY::clean(uint32_t mode, uint32_t size) {
    // The pass joins the last edge to the first: an open polyline has no such joint.
    if (is_degenerate() || is_open())
        return false;
    TRANSFORM_STATE saved_transform;
    std::vector<lPOINT> repeats;
    if (mode != 0)
        repeats = repeated_vertices(*this);
    EDGE_CHAIN chain(*this, false);
    if (repeats.empty() && has_arcs())
        chain.absorb_short_edges_into_arcs();
    bool changed = false;
    for (int pass = 0; pass < k_max_passes; ++pass) {
        if (!chain.clean_pass(repeats.empty() ? nullptr : &repeats, mode, size))
            break;
        changed = true;
    }
    if (changed) {
        // The polygon may be a member of a linked list, so its link is put back after the
        // coordinates have been released and reloaded.
        lPOLY* keep_next = next;
        chain.remove_degenerate();
        release_coords();
        load_edge_chain(chain, false);
        next = keep_next;
    }
    return changed;
}

namespace {

// The group clean-up of one group: outline with the caller's mode, holes with mode 1.
bool clean_one_group(lPOLYGROUP& group, uint32_t mode, uint32_t size) {
    if (group.is_empty())
        return false;
    // Orientation must come first, because straighten_step treats left and right turns differently
    // and would judge a ring running the other way in reverse.
    group.orient(true);
    return mend_group(
        group, [&](lPOLY& outline) { return outline.clean(mode, size); },
        [&](lPOLY& hole) { return hole.clean(1, size); });
}

} // namespace

bool lPOLYGROUP::clean(uint32_t mode, uint32_t size) {
    return clean_one_group(*this, mode, size);
}

bool normalize_group_chain(lPOLYGROUP_CHAIN& chain, uint32_t mode, uint32_t size) {
    bool changed = false;
    for (lPOLYGROUP* g = chain.head; g; g = g->next)
        changed = clean_one_group(*g, mode, size) || changed;
    // Cleaning can leave a group with nothing in it. Such groups are removed only after the loop,
    // which still needs their next links.
    chain.remove_empty();
    return changed;
}

// Works on a cleaned copy, so the polygon itself stays as it is. d serves both as the size for
// cleaning and as the depth up to which a dent is tolerated; a copy that vanishes in cleaning
// counts as convex.
bool lPOLY::is_nearly_convex(int32_t d) const {
    lPOLY copy(*this);
    copy.next = nullptr;
    copy.clean(0, uint32_t(std::max(d, 0)));
    if (copy.is_degenerate())
        return true;
    const bool clockwise = copy.orientation_of_points() == 1;
    for (int32_t i = 0; i < copy.used; i += copy.vertex_size(i)) {
        const lPOINT u = copy.vertex_point(copy.prev_vertex_index(i));
        const lPOINT v = copy.vertex_point(i);
        const lPOINT w = copy.vertex_point(copy.next_vertex_index(i));
        const double cross =
            (double(v.x) - u.x) * (double(w.y) - v.y) - (double(v.y) - u.y) * (double(w.x) - v.x);
        // A straight continuation counts as a clockwise turn.
        const bool turns_clockwise = cross <= 0;
        if (turns_clockwise != clockwise) {
            // A vertex that turns against the ring is accepted if it is within d of the line
            // between its neighbours. In a counter-clockwise ring (0,0), (50,2), (100,0) turns the
            // wrong way by 200 / 100 = 2, which passes with d = 3.
            const double len = std::hypot(double(w.x) - u.x, double(w.y) - u.y);
            const double off = (double(w.x) - u.x) * (double(v.y) - u.y) -
                               (double(w.y) - u.y) * (double(v.x) - u.x);
            const double dist =
                len > 0 ? std::fabs(off) / len : std::hypot(double(v.x) - u.x, double(v.y) - u.y);
            if (dist > d)
                return false;
        }
        if (copy.is_arc_vertex(i)) {
            const lPOLY_EDGE e = copy.get_edge(i);
            // An arc turning counter-clockwise bulges outward from a counter-clockwise ring.
            if (e.is_ccw() == clockwise) {
                // The depth of an arc that bends into the ring, from its radius and chord: r = 100
                // and c = 60 give about 4.6. The max keeps the root real when a rounded chord
                // comes out longer than the diameter.
                const double r = e.radius;
                const double c = std::hypot(double(w.x) - v.x, double(w.y) - v.y);
                const double h = std::fabs(r - std::sqrt(std::max(0.0, r * r - c * c / 4)));
                if (h > d)
                    return false;
            }
        }
    }
    return true;
}
