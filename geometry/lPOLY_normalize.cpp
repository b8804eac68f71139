// Polygon clean-up: normalisation with its collapse pass and protected touch points, arc
// repairs, and the whole-polygon edits (scale, transform, mirror, quarter turns).

#include "geometry/EDGE_CHAIN.h"
#include "geometry/LINE_ABC.h"
#include "geometry/lPOLY.h"
#include "geometry/orientation.h"
#include "geometry/ring_vertices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The protected point table: points at which the current polygon's ring passes more than once.
std::vector<lPOINT> g_protected_points;

bool is_protected(lPOINT p) {
    return std::binary_search(
        g_protected_points.begin(), g_protected_points.end(), p,
        [](const lPOINT& a, const lPOINT& b) { return compare_points(a, b) < 0; });
}

int64_t cross64(lPOINT a, lPOINT b) {
    return int64_t(a.x) * b.y - int64_t(a.y) * b.x;
}
int64_t dot64(lPOINT a, lPOINT b) {
    return int64_t(a.x) * b.x + int64_t(a.y) * b.y;
}

// Distance from p to the line through a and b, in reals; |p - a| when a = b.
double line_distance(lPOINT p, lPOINT a, lPOINT b) {
    if (a == b)
        return vector_length_f(p - a);
    LINE_ABC line(a, b);
    line.normalize();
    return std::fabs(line.value_at(p.x, p.y));
}

// One vertex of the ring as the collapse pass sees it.
using VERTEX = RING_VERTEX;

std::vector<VERTEX> read_vertices(const lPOLY& poly) {
    return read_ring_vertices(poly);
}

// Writes the vertices back into the polygon's own array (it never grows); returns the new used
// length.
int32_t write_vertices(lPOLY& poly, const std::vector<VERTEX>& v) {
    return write_ring_vertices_in_place(poly, v);
}

int32_t rounded_distance(lPOINT a, lPOINT b) {
    return int32_t(vector_length(a - b));
}

// Whether the collapse pass removes the straight vertex q between p and r (a level other than
// 0): q lies on the line p-r between them (within 0.4, or 0.001 without bit 1 of the level), or
// with bit 0 it doubles back on that line within 0.7.
bool straight_vertex_goes(lPOINT p, lPOINT q, lPOINT r, int level) {
    // Most vertices of a real outline lie far off the line of their neighbours: the exact
    // integer test says so without the real distance, which only the near ones need (it
    // decides them as it always has).
    lPOINT a = p - q, b = r - q;
    if (dot64(a, b) <= 0) {
        if (line_distance_surely_above(q, p, r, (level & 2) ? 0.4 : 0.001))
            return false;
        double d = line_distance(q, p, r);
        return d <= 0.4 && ((level & 2) || d < 0.001) && !is_protected(q);
    }
    if (!(level & 1))
        return false;
    int64_t la = std::max(std::abs(int64_t(a.x)), std::abs(int64_t(a.y)));
    int64_t lb = std::max(std::abs(int64_t(b.x)), std::abs(int64_t(b.y)));
    const lPOINT& from = la > lb ? r : p;
    const lPOINT& to = la > lb ? p : r;
    if (line_distance_surely_above(from, q, to, 0.7))
        return false;
    double d = line_distance(from, q, to);
    return d <= 0.7 && (d < 0.001 || !is_protected(q));
}

// True when a collapse pass would change nothing in a closed ring of straight vertices (at
// least three): no vertex repeats the one before it and none goes by straight_vertex_goes.
// Read from the words themselves, without the pass's lists: a clean outline, and the last pass
// of every normalisation, cost one look at each vertex. False when the pass must decide.
bool straight_ring_stays(const lPOLY& poly, int level) {
    if (poly.is_open() || poly.used < 6 || (poly.used & 1))
        return false;
    const int32_t* w = poly.coords;
    const int32_t n = poly.used / 2;
    for (int32_t i = 0; i < poly.used; i += 2)
        if (w[i] == ARC_MARKER)
            return false;
    const auto at = [w, n](int32_t i) { return lPOINT{w[2 * (i % n)], w[2 * (i % n) + 1]}; };
    lPOINT p = at(0), q = at(1);
    for (int32_t i = 0; i < n; ++i) {
        const lPOINT r = at(i + 2);
        if (q == p || (level != 0 && straight_vertex_goes(p, q, r, level)))
            return false;
        p = q;
        q = r;
    }
    return true;
}

} // namespace

void lPOLY::protect_touch_points() {
    g_protected_points.clear();
    if (!coords)
        return;
    std::vector<lPOINT> pts;
    for (int32_t i = 0; i < used; i += vertex_size(i)) {
        lPOINT p = vertex_point(i);
        if (pts.empty() || pts.back() != p)
            pts.push_back(p);
    }
    if (pts.size() > 1 && pts.back() == pts.front())
        pts.pop_back();
    auto less = [](const lPOINT& a, const lPOINT& b) { return compare_points(a, b) < 0; };
    std::sort(pts.begin(), pts.end(), less);
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        if (pts[i] == pts[i + 1] &&
            (g_protected_points.empty() || g_protected_points.back() != pts[i]))
            g_protected_points.push_back(pts[i]);
}

void clear_protected_points() {
    g_protected_points.clear();
}

bool is_protected_point(lPOINT p) {
    return is_protected(p);
}

bool lPOLY::fix_arc_directions() {
    bool changed = false;
    for (int32_t i = 0; i < used; i += vertex_size(i)) {
        if (coords[i] != ARC_MARKER)
            continue;
        lPOINT c{coords[i + 1], coords[i + 2]};
        lPOINT a = lPOINT{coords[i + 5], coords[i + 6]} - c;
        lPOINT b = vertex_point(next_vertex_index(i)) - c;
        int32_t want = cross64(a, b) > 0 ? (coords[i + 4] | ARC_VERTEX_CCW)
                                         : (coords[i + 4] & ~ARC_VERTEX_CCW);
        if (want != coords[i + 4]) {
            coords[i + 4] = want;
            changed = true;
        }
    }
    return changed;
}

int32_t lPOLY::collapse_pass(int level) {
    if (straight_ring_stays(*this, level))
        return -1;
    std::vector<VERTEX> v = read_vertices(*this);
    const size_t n0 = v.size();
    if (n0 == 0)
        return -1;
    const bool open = is_open();
    // A cyclic doubly linked list over the vertices, so that removals keep the ring order.
    std::vector<size_t> nx(n0), pv(n0);
    std::vector<bool> alive(n0, true);
    for (size_t i = 0; i < n0; ++i) {
        nx[i] = (i + 1) % n0;
        pv[i] = (i + n0 - 1) % n0;
    }
    size_t head = 0, last = n0 - 1, alive_count = n0;
    bool changed = false;
    auto remove = [&](size_t q) {
        alive[q] = false;
        nx[pv[q]] = nx[q];
        pv[nx[q]] = pv[q];
        if (q == last)
            last = pv[q];
        --alive_count;
    };
    size_t P = 0;
    bool emptied = false;
    while (true) {
        if (open && P == last)
            break;
        size_t Q = nx[P];
        if (Q == P) {
            break;
        }
        size_t R = nx[Q];
        bool remove_q = false;
        bool copy_q_into_p = false;
        VERTEX& p = v[P];
        const VERTEX& q = v[Q];
        const VERTEX& r = v[R];
        if (q.p == p.p) {
            copy_q_into_p = true;
        } else if (p.arc) {
            lPOINT c = p.centre();
            if (p.p.x == q.p.x || p.p.y == q.p.y) {
                p.arc = false;
                changed = true;
            } else if (q.arc && q.cx == p.cx && q.cy == p.cy) {
                lPOINT pr = p.p - c, rr = r.p - c;
                bool same_dir = (q.f & ARC_VERTEX_CCW) == (p.f & ARC_VERTEX_CCW);
                if (same_dir) {
                    if (p.r == q.r && signs_compatible(pr.x, pr.y, rr.x, rr.y) &&
                        !is_protected(q.p))
                        remove_q = true;
                } else if (!is_protected(q.p)) {
                    remove_q = true;
                    if (cross64(pr, rr) < 0)
                        p.f &= ~ARC_VERTEX_CCW;
                    else
                        p.f |= ARC_VERTEX_CCW;
                }
                if (remove_q)
                    p.r = std::max(rounded_distance(p.p, c), rounded_distance(r.p, c));
            }
        } else if (!q.arc && level != 0) {
            remove_q = straight_vertex_goes(p.p, q.p, r.p, level);
        }
        if (copy_q_into_p || remove_q) {
            // An open polyline keeps its end points.
            if (open && (Q == head || Q == last)) {
                if (copy_q_into_p && Q == last && P != head) {
                    // Same point: the last vertex stays, its twin before it goes.
                    remove(P);
                    changed = true;
                    break;
                }
                P = nx[P];
                continue;
            }
            if (copy_q_into_p)
                v[P] = v[Q];
            changed = true;
            if (alive_count == 2) {
                // Nothing but P would remain.
                emptied = true;
                break;
            }
            bool wrapped = Q == head;
            remove(Q);
            if (wrapped) {
                // P takes the place of vertex 0 and its predecessor is looked at again.
                head = P;
                size_t back = pv[P];
                if (back == P) {
                    emptied = true;
                    break;
                }
                P = back;
                if (P == head)
                    break;
            }
            continue;
        }
        P = nx[P];
        if (P == head)
            break;
    }
    if (!changed)
        return -1;
    std::vector<VERTEX> out;
    if (!emptied) {
        size_t i = head;
        do {
            out.push_back(v[i]);
            i = nx[i];
        } while (i != head);
    }
    return write_vertices(*this, out);
}

bool lPOLY::normalize(int mode, int level) {
    if (is_degenerate() || (flags & POLY_NORMALIZED))
        return false;
    bool changed = false;
    if (flags & POLY_HAS_ARCS)
        changed = fix_arc_directions();
    if (!(mode & 8)) {
        if (mode & 2)
            protect_touch_points();
        else
            g_protected_points.clear();
    }
    do {
        int32_t r = collapse_pass(level);
        if (r < 0)
            break;
        used = r;
        changed = true;
    } while ((mode & 4) && used != 0);
    flags |= POLY_NORMALIZED;
    if (!changed)
        return false;
    if (used == 0) {
        count = 0;
        return true;
    }
    recount();
    if (is_degenerate())
        return true;
    int32_t lastv = last_vertex_index();
    if (vertex_point(lastv) == vertex_point(0)) {
        used = lastv;
        --count;
    }
    if (is_degenerate())
        return true;
    if (vertex_point(0) == vertex_point(next_vertex_index(0))) {
        remove_vertex_at(0);
        --count;
    }
    return true;
}

bool lPOLY::renormalize(int level) {
    flags &= ~POLY_NORMALIZED;
    recount();
    return normalize(0, level);
}

bool lPOLY::straighten_axis_arcs() {
    if (!has_arcs())
        return false;
    EDGE_CHAIN chain(*this, false);
    bool changed = false;
    chain.for_each_edge([&](lPOLY_EDGE& e) {
        if (e.is_arc() && (e.start.x == e.end.x || e.start.y == e.end.y)) {
            e.to_chord();
            changed = true;
        }
    });
    if (changed)
        assign_edge_chain(chain);
    return changed;
}

bool lPOLY::remove_redundant_vertices(int32_t tolerance) {
    if (is_degenerate() || count < 2)
        return false;
    std::vector<VERTEX> v = read_vertices(*this);
    std::vector<VERTEX> out;
    bool changed = false;
    const bool open = is_open();
    for (size_t i = 0; i < v.size(); ++i) {
        VERTEX cur = v[i];
        const VERTEX& nxt = v[(i + 1) % v.size()];
        bool last = i + 1 == v.size();
        if (!last && nxt.p == cur.p) {
            // The merged vertex keeps the edge that leaves the later one.
            v[i + 1] = nxt;
            changed = true;
            continue;
        }
        if (cur.arc && (cur.p.x == nxt.p.x || cur.p.y == nxt.p.y) &&
            (std::abs(int64_t(cur.p.x) - nxt.p.x) > 2 ||
             std::abs(int64_t(cur.p.y) - nxt.p.y) > 2)) {
            cur.arc = false;
            changed = true;
        }
        if (tolerance > 0 && !cur.arc && !out.empty() && !out.back().arc && !nxt.arc &&
            !(open && (last || i == 0))) {
            lPOINT a = out.back().p - cur.p, b = nxt.p - cur.p;
            if (dot64(a, b) <= 0 &&
                round_to_int(line_distance(cur.p, out.back().p, nxt.p)) <= tolerance) {
                changed = true;
                continue;
            }
        }
        out.push_back(cur);
    }
    if (!changed)
        return false;
    used = write_vertices(*this, out);
    recount_vertices();
    return true;
}

bool lPOLY::scale(double factor) {
    for (int32_t i = 0; i < used; i += vertex_size(i)) {
        int32_t* p = vertex_ptr(i);
        p[0] = round_to_int(p[0] * factor);
        p[1] = round_to_int(p[1] * factor);
        if (coords[i] == ARC_MARKER) {
            coords[i + 1] = round_to_int(coords[i + 1] * factor);
            coords[i + 2] = round_to_int(coords[i + 2] * factor);
            coords[i + 3] =
                rounded_distance(lPOINT{p[0], p[1]}, lPOINT{coords[i + 1], coords[i + 2]});
        }
    }
    flags &= ~POLY_NORMALIZED;
    recount();
    return normalize(0, 3);
}

void lPOLY::apply_mirror_transform() {
    for (int32_t i = 0; i < used; i += vertex_size(i)) {
        int32_t* p = vertex_ptr(i);
        lPOINT v{p[0], p[1]};
        v.transform();
        p[0] = v.x;
        p[1] = v.y;
        if (coords[i] == ARC_MARKER) {
            lPOINT c{coords[i + 1], coords[i + 2]};
            c.transform();
            coords[i + 1] = c.x;
            coords[i + 2] = c.y;
            coords[i + 4] ^= ARC_VERTEX_CCW;
        }
    }
    flags &= ~(POLY_ORIENT_KNOWN | POLY_CLOCKWISE);
    recount();
}

void lPOLY::rotate_quarter_turns(int n) {
    auto map = [n](int32_t& x, int32_t& y) {
        int32_t ox = x, oy = y;
        if (n == 1 || n == -3) {
            x = -oy;
            y = ox;
        } else if (n == 2 || n == -2) {
            x = -ox;
            y = -oy;
        } else if (n == 3 || n == -1) {
            x = oy;
            y = -ox;
        }
    };
    if (n == 0 || n < -3 || n > 3)
        return;
    for (int32_t i = 0; i < used; i += vertex_size(i)) {
        int32_t* p = vertex_ptr(i);
        map(p[0], p[1]);
        if (coords[i] == ARC_MARKER)
            map(coords[i + 1], coords[i + 2]);
    }
    recount();
}

int32_t lPOLY::arc_height(int32_t i) const {
    if (coords[i] != ARC_MARKER)
        return 0;
    int32_t c = rounded_distance(vertex_point(i), vertex_point(next_vertex_index(i)));
    int32_t r = coords[i + 3];
    double h = double(c) / 2;
    double s = double(r) * r - h * h;
    return r - (s > 0 ? round_to_int(std::sqrt(s)) : 0);
}
