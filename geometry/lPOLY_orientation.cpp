// Orientation of polygons: the cached clockwise test, the turn test between consecutive edges
// with its tolerances, reversal, convexity and the recognisers of simple shapes.

#include "geometry/lPOLY.h"
#include "geometry/orientation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DEG = PI / 180.0;

int64_t cross64(lPOINT a, lPOINT b) {
    return int64_t(a.x) * b.y - int64_t(a.y) * b.x;
}
int64_t dot64(lPOINT a, lPOINT b) {
    return int64_t(a.x) * b.x + int64_t(a.y) * b.y;
}

__int128 squared_distance128(lPOINT a, lPOINT b) {
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
    return __int128(dx) * dx + __int128(dy) * dy;
}

// The circles of two arcs share no point: each lies outside the other, or one inside the other.
bool circles_do_not_meet(const lPOLY_EDGE& a, const lPOLY_EDGE& b) {
    const __int128 d2 = squared_distance128(a.centre, b.centre);
    const int64_t ra = uint32_t(a.radius), rb = uint32_t(b.radius);
    const __int128 sum = ra + rb, diff = ra - rb;
    return d2 > sum * sum || d2 < diff * diff;
}

// Angle in [0, pi] between two directions.
double angle_between(lPOINT u, lPOINT v) {
    return END_PTS(u, v).vector_angle();
}

// Turn answer from a cross-product sign: clockwise (1) for a negative product.
int turn_of_sign(int s) {
    return s < 0 ? 1 : (s > 0 ? 0 : -1);
}

// 1 for a clockwise arc, 0 for a counter-clockwise one.
int arc_sense(const lPOLY_EDGE& e) {
    return e.is_ccw() ? 0 : 1;
}

bool near_zero_or_pi(double a, double tol) {
    return a <= tol || a >= PI - tol;
}

} // namespace

int turn_sign_with_tolerance(lPOINT u, lPOINT v, double tolerance) {
    if (near_zero_or_pi(angle_between(u, v), tolerance))
        return 0;
    return cross_sign(u, v);
}

int vector_cross_sign(lPOINT u, lPOINT v) {
    int64_t c = cross64(u, v);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool arc_side_vector(const lPOLY_EDGE& arc, lPOINT j, lPOINT q, lPOINT r, lPOINT& out) {
    lPOINT c = arc.centre;
    if (!points_strictly_same_side(j, c, q, r))
        return false;
    lPOLY_EDGE cw = arc;
    cw.to_clockwise_form();
    lPOINT rc = r - c;
    if (!cw.arc_covers_direction(rc.x, rc.y))
        return false;
    rc.set_length(double(arc.radius));
    if (rc.x == 0 && rc.y == 0)
        rc = r - c;
    out = j - (c + rc);
    return out.x != 0 || out.y != 0;
}

int edge_turn(const lPOLY_EDGE& a_in, const lPOLY_EDGE& b_in, const lPOLY* poly) {
    lPOLY_EDGE A = a_in, B = b_in;
    lPOINT a1 = A.start_point(), a2 = A.end_point();
    lPOINT b1 = B.start_point(), b2 = B.end_point();
    lPOINT dA = a2 - a1, dB = b2 - b1;
    const lPOINT J = a2;
    // An arc whose chord is axis-parallel is taken as its chord.
    if (A.is_arc() && (dA.x == 0 || dA.y == 0))
        A.to_chord();
    if (B.is_arc() && (dB.x == 0 || dB.y == 0))
        B.to_chord();
    const bool arcA = A.is_arc(), arcB = B.is_arc();
    if (!arcA && !arcB)
        return turn_of_sign(vector_cross_sign(dA, dB));

    if (arcA != arcB) {
        const lPOLY_EDGE& arc = arcA ? A : B;
        lPOINT P = arcA ? b2 : a1;
        // A straight edge between J and a point inside the arc's circle turns the arc's way
        // only while that point lies no farther from the centre than J: J is a whole point and
        // may lie up to half a unit's diagonal inside the circle, and a straight edge running
        // from just inside the circle in to such a J turns the other way (a hole's corner where
        // a circle cuts a smaller one): the tangents decide below.
        if (vector_length_f(P - arc.centre) <= double(uint32_t(arc.radius)) &&
            squared_distance128(P, arc.centre) <= squared_distance128(J, arc.centre))
            return arc_sense(arc);
        lPOINT dArc = arc.tangent_at(J);
        lPOINT dStraight = arcA ? dB : dA;
        lPOINT u = arcA ? dArc : dStraight, v = arcA ? dStraight : dArc;
        double ang = angle_between(u, v);
        if (!near_zero_or_pi(ang, 0.35 * DEG))
            return turn_of_sign(cross_sign(u, v));
        if (arcA) {
            lPOINT side;
            if (arc_side_vector(arc, J, a1, b2, side)) {
                int t = turn_sign_with_tolerance(side, dB, 0.9 * DEG);
                if (t != 0)
                    return turn_of_sign(t);
            }
        }
        bool step6 = dot64(dArc, dStraight) < 0 && vector_length(dArc) > vector_length(dStraight);
        if (!step6) {
            lPOINT chord = arc.end_point() - arc.start_point();
            u = arcA ? chord : dStraight;
            v = arcA ? dStraight : chord;
            int t = turn_sign_with_tolerance(u, v, 0.04 * DEG);
            if (t != 0)
                return turn_of_sign(t);
        }
        if (poly && poly->count == 2) {
            lPOLY_EDGE cw = arc;
            cw.to_clockwise_form();
            cw.update_quadrants();
            if ((cw.quadrants & 15) == 0)
                return arc_sense(arc);
        }
        return -1;
    }

    lPOINT tA = A.tangent_at(J), tB = B.tangent_at(J);
    // Arcs meeting head-on (a cusp, as where two circles touch): the leaving arc doubles back
    // on the side to which the two bend together, the sum of their curvatures (each positive for
    // a counter-clockwise arc); a positive sum is a clockwise turn. The side of the arriving arc
    // on which the leaving one's far end lies says nothing there. Arcs of one circle doubling
    // back (equal radii, opposite senses) go on to the steps below.
    const int64_t bend = (A.is_ccw() ? 1 : -1) * int64_t(uint32_t(B.radius)) +
                         (B.is_ccw() ? 1 : -1) * int64_t(uint32_t(A.radius));
    // Arcs whose circles do not meet (apart, or one inside the other) join only where a whole
    // point closed the gap between them, under about a unit wide. A ring doubling back there is
    // such a cusp too, but J can lie units past the circles' closest points, where the tangents
    // lean a few degrees off head-on to either side: the curvatures decide as well.
    if (dot64(tA, tB) < 0 && bend != 0 && circles_do_not_meet(A, B))
        return bend > 0 ? 1 : 0;
    int64_t c = cross64(tA, tB);
    if (c < -324)
        return 1;
    if (c > 324)
        return 0;
    if (c == 0 && dot64(tA, tB) > 0)
        return arc_sense(A);
    if (dot64(tA, tB) < 0 && angle_between(tA, tB) >= PI - DEG && bend != 0)
        return bend > 0 ? 1 : 0;
    lPOINT side;
    bool have_side = arc_side_vector(A, J, a1, b2, side);
    if (have_side) {
        tA = side;
        if (!near_zero_or_pi(angle_between(tA, tB), DEG))
            return turn_of_sign(cross_sign(tA, tB));
    }
    int64_t d = dot64(tA, tB);
    if (d <= 0 && poly && poly->count <= 3) {
        if (A.radius != B.radius)
            return arc_sense(uint32_t(A.radius) > uint32_t(B.radius) ? A : B);
        return turn_of_sign(vector_cross_sign(tA, tB));
    }
    if (d > 0)
        return arc_sense(A);
    if (have_side) {
        int t = turn_sign_with_tolerance(tA, tB, DEG);
        if (t != 0)
            return turn_of_sign(t);
    }
    return -1;
}

lPOLY_EDGE lPOLY::get_edge_cw(int32_t i) const {
    lPOLY_EDGE e = get_edge(i);
    e.flags |= EDGE_CW_FORM;
    if (e.is_arc() && e.is_ccw()) {
        std::swap(e.start, e.end);
        e.update_quadrants();
        e.quadrants |= ARC_FROM_CCW;
    }
    return e;
}

int lPOLY::turn_at(int32_t i) const {
    return edge_turn(get_edge_cw(prev_vertex_index(i)), get_edge_cw(i), this);
}

bool lPOLY::turns_clockwise_at(int32_t i) const {
    return turn_at(i) != 0;
}

void lPOLY::extreme_point_directions(int32_t e_index, EXTREME_DIRECTIONS& out) const {
    lPOINT E = vertex_point(e_index);
    bool have = false;
    int passes = 0;
    for (int32_t i = 0; i < used; i += vertex_size(i)) {
        if (vertex_point(i) != E)
            continue;
        ++passes;
        int32_t pi = prev_vertex_index(i);
        lPOLY_EDGE in = get_edge(pi), outgoing = get_edge(i);
        lPOINT arrive = in.is_arc() ? -in.tangent_at(E) : in.start_point() - E;
        lPOINT leave = outgoing.is_arc() ? outgoing.tangent_at(E) : outgoing.end_point() - E;
        const lPOINT dirs[2] = {arrive, leave};
        for (int kind = 0; kind < 2; ++kind) {
            uint32_t a = pseudo_angle(dirs[kind].x, dirs[kind].y);
            if (!have || a <= out.min_angle) {
                out.min_angle = a;
                out.min_vertex = i;
                out.min_kind = kind;
            }
            if (!have || a >= out.max_angle) {
                out.max_angle = a;
                out.max_vertex = i;
                out.max_kind = kind;
            }
            have = true;
        }
    }
    if (passes > 1 && out.min_kind == 1)
        std::swap(out.min_vertex, out.max_vertex);
}

int32_t lPOLY::extreme_vertex() const {
    int32_t best = 0;
    lPOINT bp = vertex_point(0);
    for (int32_t i = vertex_size(0); i < used; i += vertex_size(i)) {
        lPOINT p = vertex_point(i);
        if (p.x > bp.x || (p.x == bp.x && p.y < bp.y)) {
            best = i;
            bp = p;
        }
    }
    return best;
}

int lPOLY::orientation_of_points() const {
    if (count < 1)
        return -1;
    // The extreme vertex, and whether its point comes again further on: the first time it comes
    // the scan takes it as the best so far (it beats every other point), again it only equals it.
    int32_t e = 0;
    lPOINT E = vertex_point(0);
    bool again = false;
    for (int32_t i = vertex_size(0); i < used; i += vertex_size(i)) {
        const lPOINT p = vertex_point(i);
        if (p.x > E.x || (p.x == E.x && p.y < E.y)) {
            e = i;
            E = p;
            again = false;
        } else if (p == E) {
            again = true;
        }
    }
    return orientation_at_extreme(e, again);
}

int lPOLY::orientation_at_extreme(int32_t e, bool again) const {
    const lPOINT E = vertex_point(e);
    int32_t xmax = E.x;
    int32_t n = next_vertex_index(e);
    if (vertex_point(n).x == xmax) {
        int32_t lastv = n;
        while (true) {
            int32_t m = next_vertex_index(lastv);
            if (m == e)
                return -1; // every vertex lies on one vertical line
            if (vertex_point(m).x != xmax)
                break;
            lastv = m;
        }
        return vertex_point(lastv).y < E.y ? 1 : 0;
    }
    // A point the ring passes once: the directions' extremes are the edges arriving at it and
    // leaving it, the turn there.
    if (!again)
        return edge_turn(get_edge_cw(prev_vertex_index(e)), get_edge_cw(e), this);
    EXTREME_DIRECTIONS d;
    extreme_point_directions(e, d);
    return edge_turn(get_edge_cw(prev_vertex_index(d.min_vertex)), get_edge_cw(d.max_vertex), this);
}

bool lPOLY::is_clockwise() {
    if (is_open())
        return false;
    if (flags & POLY_ORIENT_KNOWN)
        return (flags & POLY_CLOCKWISE) != 0;
    if (count < 1)
        return false;
    int r = orientation_of_points();
    // The vertical-line case counts as clockwise, and so does an undecided turn.
    bool cw = r != 0;
    set_orientation_flag(cw);
    return cw;
}

void lPOLY::reverse() {
    if (!coords || count < 1)
        return;
    std::vector<int32_t> idx;
    idx.reserve(size_t(std::max(count, 0)));
    for (int32_t i = 0; i < used; i += vertex_size(i))
        idx.push_back(i);
    const size_t n = idx.size();
    std::vector<int32_t> w;
    w.reserve(size_t(used));
    // The vertex at point v_j gets the reversed edge that arrived at it (from v_(j-1)).
    auto emit = [&](size_t j) {
        size_t from = (j + n - 1) % n;
        int32_t fi = idx[from];
        bool has_in = !(is_open() && j == 0);
        if (has_in && coords[fi] == ARC_MARKER) {
            w.insert(w.end(), {ARC_MARKER, coords[fi + 1], coords[fi + 2], coords[fi + 3],
                               coords[fi + 4] ^ ARC_VERTEX_CCW});
        }
        lPOINT p = vertex_point(idx[j]);
        w.push_back(p.x);
        w.push_back(p.y);
    };
    if (is_open()) {
        for (size_t k = n; k-- > 0;) {
            // The reversed polyline's last vertex is plain: no edge leaves it.
            if (k == 0) {
                lPOINT p = vertex_point(idx[0]);
                w.push_back(p.x);
                w.push_back(p.y);
            } else {
                emit(k);
            }
        }
    } else {
        emit(0);
        for (size_t k = n - 1; k >= 1; --k)
            emit(k);
    }
    std::copy(w.begin(), w.end(), coords);
    // A closed ring now runs the other way; an open polyline has no orientation to keep.
    if (!is_open() && (flags & POLY_ORIENT_KNOWN))
        flags ^= POLY_CLOCKWISE;
}

bool lPOLY::orient(bool clockwise) {
    if (is_open() || is_degenerate())
        return false;
    if (is_clockwise() != clockwise)
        reverse();
    return true;
}

bool lPOLY::is_convex() {
    if (is_degenerate())
        return false;
    int want = is_clockwise() ? 1 : 0;
    for (int32_t i = 0; i < used; i += vertex_size(i))
        if (turn_at(i) != want)
            return false;
    return true;
}

bool lPOLY::concave_turns_below(double degrees) {
    if (is_degenerate())
        return true;
    int want = is_clockwise() ? 1 : 0;
    double limit = degrees * DEG;
    for (int32_t i = 0; i < used; i += vertex_size(i)) {
        if (turn_at(i) == want)
            continue;
        lPOLY_EDGE in = get_edge(prev_vertex_index(i)), out = get_edge(i);
        lPOINT p = vertex_point(i);
        if (angle_between(in.tangent_at(p), out.tangent_at(p)) > limit)
            return false;
    }
    return true;
}

const char* lPOLY::orientation_name() const {
    if (is_open())
        return "open";
    if (!(flags & POLY_ORIENT_KNOWN))
        return "unknown orientation";
    return (flags & POLY_CLOCKWISE) ? "CW" : "CCW";
}

bool lPOLY::is_circle(int32_t* arc_record) const {
    if (count != 4 || !has_arcs() || coords[0] != ARC_MARKER)
        return false;
    for (int32_t i = 7; i < used; i += vertex_size(i)) {
        if (coords[i] != ARC_MARKER || std::abs(int64_t(coords[i + 1]) - coords[1]) > 1 ||
            std::abs(int64_t(coords[i + 2]) - coords[2]) > 1)
            return false;
    }
    if (arc_record)
        for (int k = 0; k < 5; ++k)
            arc_record[k] = coords[k];
    return true;
}

bool lPOLY::is_axis_rectangle() const {
    if (count != 4 || has_arcs() || used != 8)
        return false;
    bool first_horizontal = coords[1] == coords[3];
    for (int k = 0; k < 4; ++k) {
        lPOINT a{coords[2 * k], coords[2 * k + 1]};
        lPOINT b{coords[(2 * k + 2) % 8], coords[(2 * k + 3) % 8]};
        bool horizontal = (k % 2 == 0) == first_horizontal;
        if (horizontal ? (a.y != b.y || a.x == b.x) : (a.x != b.x || a.y == b.y))
            return false;
    }
    return true;
}

bool lPOLY::is_rectangle(int32_t sides[2], double* angle) const {
    if (count != 4 || has_arcs() || used != 8)
        return false;
    lPOINT p[4];
    for (int k = 0; k < 4; ++k)
        p[k] = {coords[2 * k], coords[2 * k + 1]};
    int32_t len[2] = {0, 0};
    double dir[2] = {0, 0};
    for (int k = 0; k < 4; ++k) {
        END_PTS e(p[k], p[(k + 1) % 4]), f(p[(k + 1) % 4], p[(k + 2) % 4]);
        if (std::fabs(PI / 2 - angle_between_segments(e, f)) > DEG)
            return false;
        lPOINT d = e.p2 - e.p1;
        len[k % 2] = round_to_int(vector_length_f(d));
        dir[k % 2] = std::atan2(double(d.y), double(d.x));
    }
    int longer = len[0] >= len[1] ? 0 : 1;
    if (sides) {
        sides[0] = len[longer];
        sides[1] = len[1 - longer];
    }
    if (angle) {
        double a = dir[longer];
        if (a > PI / 2)
            a -= PI;
        else if (a < -PI / 2)
            a += PI;
        *angle = a;
    }
    return true;
}

bool lPOLY::is_diamond() const {
    if (count != 4 || has_arcs() || used != 8)
        return false;
    int64_t side_len[2] = {0, 0};
    for (int k = 0; k < 4; ++k) {
        int64_t dx = int64_t(coords[(2 * k + 2) % 8]) - coords[2 * k];
        int64_t dy = int64_t(coords[(2 * k + 3) % 8]) - coords[2 * k + 1];
        if (dx == 0 || std::abs(std::abs(dx) - std::abs(dy)) > 1)
            return false;
        if (k < 2)
            side_len[k] = std::abs(dx) + std::abs(dy);
    }
    return std::abs(side_len[0] - side_len[1]) < 3;
}

namespace {

double fold_degrees(double a) {
    if (a > 90.0)
        a -= 180.0;
    else if (a < -90.0)
        a += 180.0;
    return a;
}

} // namespace

double lPOLY::longest_edge_angle() const {
    double best = 5.0, result = 180.0;
    int32_t lastv = last_vertex_index();
    for (int32_t i = 0; i < used; i += vertex_size(i)) {
        if (coords[i] == ARC_MARKER || (is_open() && i == lastv))
            continue;
        END_PTS s = edge_end_points(i);
        double len = vector_length_f(s.p2 - s.p1);
        if (len > best) {
            best = len;
            result =
                fold_degrees(std::atan2(double(s.p2.y) - s.p1.y, double(s.p2.x) - s.p1.x) / DEG);
        }
    }
    return result;
}

double lPOLY::top_right_angle() const {
    lPOINT top = vertex_point(0), right = top;
    for (int32_t i = 0; i < used; i += vertex_size(i)) {
        lPOINT p = vertex_point(i);
        if (p.y > top.y)
            top = p;
        if (p.x > right.x)
            right = p;
    }
    if (top == right)
        return 180.0;
    return fold_degrees(std::atan2(double(right.y) - top.y, double(right.x) - top.x) / DEG);
}

uint32_t lPOLY::start_direction(int32_t i) const {
    lPOLY_EDGE e = get_edge(i);
    lPOINT d = e.is_arc() ? e.tangent_at(e.start_point()) : e.end_point() - e.start_point();
    return pseudo_angle(d.x, d.y);
}

uint32_t lPOLY::end_direction(int32_t i) const {
    lPOLY_EDGE e = get_edge(i);
    lPOINT d = e.is_arc() ? e.tangent_at(e.end_point()) : e.end_point() - e.start_point();
    return pseudo_angle(d.x, d.y);
}

uint32_t lPOLY::turn_angle_at(int32_t i) const {
    int32_t d = int32_t(end_direction(prev_vertex_index(i)) - start_direction(i) + 0x80000000u);
    return d < 0 ? uint32_t(-int64_t(d)) : uint32_t(d);
}
