#include "polyops/crossing_rings_union.h"

#include "geometry/EDGE_CHAIN.h"
#include "geometry/edge_builders.h"
#include "geometry/edge_intersection.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace crossing_rings {
namespace {

constexpr double PI = 3.14159265358979323846;
// Edges of different rings that do not cross keep at least this far apart: nearer, the
// engine would join them, and a test point beside them would be ill-conditioned.
constexpr double NEAR = 2;
// The sine of the least angle at which two edges may cross: shallower, the crossing's place
// moves far along the edges for a small move across them.
constexpr double MIN_SINE = 0.1;

dPOINT operator*(double k, dPOINT a) {
    return a * k;
}
double dot(dPOINT a, dPOINT b) {
    return a.x * b.x + a.y * b.y;
}
double cross(dPOINT a, dPOINT b) {
    return a.x * b.y - a.y * b.x;
}
double norm(dPOINT a) {
    return std::sqrt(dot(a, a));
}
// An angle taken into [0, 2 pi).
double wrapped(double a) {
    a = std::fmod(a, 2 * PI);
    return a < 0 ? a + 2 * PI : a;
}

// One edge of a ring, with what the tests need: its ends, and for an arc its circle, start
// angle and sweep (positive, turning the arc's way).
struct EDGE {
    lPOLY_EDGE e;
    dPOINT a, b;
    bool arc = false;
    bool ccw = false;
    dPOINT c{0, 0};
    double r = 0, start = 0, sweep = 0, length = 0;
    lRECT box;
    size_t ring = 0, index = 0;

    // How far along the arc's turn the direction to p lies from the start (0 to 2 pi).
    double turn_to(dPOINT p) const {
        const double phi = std::atan2(p.y - c.y, p.x - c.x);
        return wrapped(ccw ? phi - start : start - phi);
    }
    bool within_sweep(dPOINT p) const { return turn_to(p) <= sweep; }
    // The distance along the edge from its start to the point p on it.
    double along(dPOINT p) const { return arc ? turn_to(p) * r : dot(p - a, b - a) / length; }
    // The unit direction of travel at p on the edge.
    dPOINT direction_at(dPOINT p) const {
        if (!arc)
            return (1 / length) * (b - a);
        const dPOINT radial = (1 / r) * (p - c);
        return ccw ? dPOINT{-radial.y, radial.x} : dPOINT{radial.y, -radial.x};
    }
    double distance_to(dPOINT p) const {
        if (!arc) {
            const double t = std::clamp(dot(p - a, b - a) / (length * length), 0.0, 1.0);
            return norm(p - (a + t * (b - a)));
        }
        if (within_sweep(p))
            return std::fabs(norm(p - c) - r);
        return std::min(norm(p - a), norm(p - b));
    }
};

EDGE edge_record(const lPOLY_EDGE& e, size_t ring, size_t index) {
    EDGE r;
    r.e = e;
    r.a = dPOINT(e.start_point());
    r.b = dPOINT(e.end_point());
    r.ring = ring;
    r.index = index;
    r.box = e.bounding_box();
    r.arc = e.is_arc();
    if (!r.arc) {
        r.length = norm(r.b - r.a);
        return r;
    }
    r.ccw = e.is_ccw();
    r.c = dPOINT(e.centre);
    r.r = double(e.radius);
    r.start = std::atan2(r.a.y - r.c.y, r.a.x - r.c.x);
    r.sweep = r.turn_to(r.b);
    r.length = r.sweep * r.r;
    return r;
}

// Where two edges meet: up to two crossing points; `clean` false where they touch, overlap,
// cross too shallowly or too near an end, or come nearer than NEAR without crossing.
struct MEETING {
    dPOINT at[2];
    int count = 0;
    bool clean = true;
};

// The least distance of either edge's ends from the other edge.
double ends_apart(const EDGE& p, const EDGE& q) {
    return std::min(
        {q.distance_to(p.a), q.distance_to(p.b), p.distance_to(q.a), p.distance_to(q.b)});
}

// The least distance between two edges that do not cross (their ends against the other edge,
// and the pairs of points where both edges' normals run along one line).
double apart(const EDGE& p, const EDGE& q) {
    double d = ends_apart(p, q);
    if (p.arc && q.arc) {
        const dPOINT cc = q.c - p.c;
        const double l = norm(cc);
        if (l > 0) {
            const dPOINT u = (1 / l) * cc;
            for (const double sp : {1.0, -1.0})
                for (const double sq : {1.0, -1.0}) {
                    const dPOINT on_p = p.c + (sp * p.r) * u, on_q = q.c + (sq * q.r) * u;
                    if (p.within_sweep(on_p) && q.within_sweep(on_q))
                        d = std::min(d, norm(on_p - on_q));
                }
        }
    } else if (p.arc != q.arc) {
        const EDGE& s = p.arc ? q : p;
        const EDGE& arc = p.arc ? p : q;
        const dPOINT u = (1 / s.length) * (s.b - s.a);
        const double t = dot(arc.c - s.a, u);
        if (t > 0 && t < s.length) {
            const dPOINT foot = s.a + t * u;
            const double l = norm(foot - arc.c);
            if (l > 0) {
                const dPOINT on_arc = arc.c + (arc.r / l) * (foot - arc.c);
                if (arc.within_sweep(on_arc))
                    d = std::min(d, std::fabs(l - arc.r));
            }
        }
    }
    return d;
}

MEETING meet(const EDGE& p, const EDGE& q) {
    MEETING m;
    dPOINT found[2];
    int n = 0;
    if (p.arc && q.arc && p.e.centre == q.e.centre) {
        // One circle: the arcs may overlap; only apart is clean.
        m.clean = apart(p, q) >= NEAR;
        return m;
    }
    // Where the courses meet within both edges.
    const dEND_PTS courses = edge_courses_meet(p.e, q.e);
    for (const dPOINT& at : {courses.p1, courses.p2})
        if (std::isfinite(at.x))
            found[n++] = dPOINT{at.x, at.y};
    if (n == 0) {
        m.clean = apart(p, q) >= NEAR;
        return m;
    }
    for (int k = 0; k < n; ++k) {
        const dPOINT at = found[k];
        const double sine = std::fabs(cross(p.direction_at(at), q.direction_at(at)));
        const double on_p = p.along(at), on_q = q.along(at);
        if (sine < MIN_SINE || on_p < CROSSING_RINGS_END_GAP ||
            on_p > p.length - CROSSING_RINGS_END_GAP || on_q < CROSSING_RINGS_END_GAP ||
            on_q > q.length - CROSSING_RINGS_END_GAP) {
            m.clean = false;
            return m;
        }
        m.at[m.count++] = at;
    }
    // Apart from their crossings, the edges keep their ends clear of each other (an arc of a
    // small radius may bend back towards the other edge's end).
    if ((n == 2 && norm(found[0] - found[1]) < CROSSING_RINGS_END_GAP) || ends_apart(p, q) < NEAR)
        m.clean = false;
    return m;
}

// Whether p lies inside the ring (its edges, each within one quadrant, so monotone in y):
// the parity of the ring's crossings with the ray from p towards +x, each edge counted where
// it spans p's y half-open.
// A long ring's edges listed by the bands of y they span (each band BAND_EDGES edges high on
// average), so that a point is tested against the edges of its band only.
struct BANDS {
    static constexpr size_t BAND_EDGES = 8;
    double y0 = 0, height = 0;
    std::vector<uint32_t> first; // each band's start in `edge`, and the end
    std::vector<uint32_t> edge;
};

BANDS bands_of(const std::vector<EDGE>& ring, const lRECT& box) {
    BANDS b;
    const size_t count = ring.size() / BANDS::BAND_EDGES;
    if (count < 4)
        return b;
    b.y0 = box.ymin;
    b.height = (double(box.ymax) - box.ymin) / double(count);
    if (!(b.height > 0))
        return b;
    auto band = [&b, count](double y) {
        return std::min(count - 1, size_t(std::max(0.0, (y - b.y0) / b.height)));
    };
    std::vector<uint32_t> sizes(count + 1, 0);
    for (const EDGE& e : ring)
        for (size_t k = band(std::min(e.a.y, e.b.y)), last = band(std::max(e.a.y, e.b.y));
             k <= last; ++k)
            ++sizes[k + 1];
    for (size_t k = 0; k < count; ++k)
        sizes[k + 1] += sizes[k];
    b.first = sizes;
    b.edge.resize(sizes[count]);
    for (uint32_t i = 0; i < ring.size(); ++i) {
        const EDGE& e = ring[i];
        for (size_t k = band(std::min(e.a.y, e.b.y)), last = band(std::max(e.a.y, e.b.y));
             k <= last; ++k)
            b.edge[sizes[k]++] = i;
    }
    return b;
}

bool inside(const std::vector<EDGE>& ring, const lRECT& box, const BANDS& bands, dPOINT p) {
    if (p.x < box.xmin || p.x > box.xmax || p.y < box.ymin || p.y > box.ymax)
        return false;
    bool in = false;
    const bool banded = !bands.first.empty();
    const size_t count = banded ? bands.first.size() - 1 : 0;
    const size_t k =
        banded ? std::min(count - 1, size_t(std::max(0.0, (p.y - bands.y0) / bands.height))) : 0;
    const size_t from = banded ? bands.first[k] : 0, to = banded ? bands.first[k + 1] : ring.size();
    for (size_t i = from; i < to; ++i) {
        const EDGE& e = ring[banded ? bands.edge[i] : i];
        if ((e.a.y > p.y) == (e.b.y > p.y))
            continue;
        double x;
        if (!e.arc) {
            x = e.a.x + (p.y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y);
        } else {
            const double dy = p.y - e.c.y;
            const double dx = std::sqrt(std::max(0.0, e.r * e.r - dy * dy));
            // The arc keeps to one side of its centre; its chord's midpoint tells which.
            x = (e.a.x + e.b.x) / 2 >= e.c.x ? e.c.x + dx : e.c.x - dx;
        }
        if (x > p.x)
            in = !in;
    }
    return in;
}

struct CROSSING {
    dPOINT exact;
    lPOINT at;
    size_t edge[2]; // the ring (high 32 bits) and its edge, on each side
};

// A place where a ring is cut: a crossing, on one of its edges.
struct CUT {
    size_t edge; // index within the ring
    double along;
    size_t crossing;
    int side; // which of the crossing's two edges
};

// A ring's stretch from one cut to the next.
struct PIECE {
    size_t ring;
    size_t from, to; // indices into the ring's cuts
    bool kept = false;
    size_t next = SIZE_MAX; // the kept piece that follows at its end
    bool used = false;
};

// The pairs (i, j), i < j, of edges of different areas (`all` in order of their boxes' xmin)
// whose boxes come within `reach`, in order of i, then j: by a sweep in x, or for many edges
// through a grid of cells (an edge listed in every cell its box, grown by `reach` towards +x
// and +y, meets; a pair taken only in the cell of its boxes' greatest xmin and ymin), which
// spares the long edges' sweep across every edge in their span of x.
std::vector<std::pair<uint32_t, uint32_t>>
pairs_within(const std::vector<const EDGE*>& all, const std::vector<size_t>& owner, int32_t reach) {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    const size_t n = all.size();
    auto within = [&](const EDGE& p, const EDGE& q) {
        return owner[q.ring] != owner[p.ring] &&
               int64_t(q.box.ymin) <= int64_t(p.box.ymax) + reach &&
               int64_t(p.box.ymin) <= int64_t(q.box.ymax) + reach &&
               int64_t(q.box.xmin) <= int64_t(p.box.xmax) + reach &&
               int64_t(p.box.xmin) <= int64_t(q.box.xmax) + reach;
    };
    constexpr size_t GRID_EDGES = 512;
    if (n < GRID_EDGES) {
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1;
                 j < n && int64_t(all[j]->box.xmin) <= int64_t(all[i]->box.xmax) + reach; ++j)
                if (within(*all[i], *all[j]))
                    pairs.emplace_back(uint32_t(i), uint32_t(j));
        return pairs;
    }
    int64_t x0 = all.front()->box.xmin, y0 = all.front()->box.ymin, x1 = x0, y1 = y0;
    for (const EDGE* e : all) {
        x0 = std::min<int64_t>(x0, e->box.xmin);
        y0 = std::min<int64_t>(y0, e->box.ymin);
        x1 = std::max<int64_t>(x1, int64_t(e->box.xmax) + reach);
        y1 = std::max<int64_t>(y1, int64_t(e->box.ymax) + reach);
    }
    // Cells about as many as the edges.
    const double side =
        std::max(64.0, std::ceil(std::sqrt(double(x1 - x0 + 1) * double(y1 - y0 + 1) / double(n))));
    const int64_t cell = int64_t(side);
    const int64_t nx = (x1 - x0) / cell + 1, ny = (y1 - y0) / cell + 1;
    auto cx = [&](int64_t x) { return (x - x0) / cell; };
    auto cy = [&](int64_t y) { return (y - y0) / cell; };
    std::vector<uint32_t> start(size_t(nx * ny) + 1, 0);
    for (const EDGE* e : all)
        for (int64_t y = cy(e->box.ymin), ye = cy(int64_t(e->box.ymax) + reach); y <= ye; ++y)
            for (int64_t x = cx(e->box.xmin), xe = cx(int64_t(e->box.xmax) + reach); x <= xe; ++x)
                ++start[size_t(y * nx + x) + 1];
    for (size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    std::vector<uint32_t> listed(start.back()), fill(start.begin(), start.end() - 1);
    for (uint32_t i = 0; i < n; ++i) {
        const EDGE* e = all[i];
        for (int64_t y = cy(e->box.ymin), ye = cy(int64_t(e->box.ymax) + reach); y <= ye; ++y)
            for (int64_t x = cx(e->box.xmin), xe = cx(int64_t(e->box.xmax) + reach); x <= xe; ++x)
                listed[fill[size_t(y * nx + x)]++] = i;
    }
    for (int64_t y = 0; y < ny; ++y)
        for (int64_t x = 0; x < nx; ++x) {
            const size_t c = size_t(y * nx + x);
            for (uint32_t a = start[c]; a < start[c + 1]; ++a)
                for (uint32_t b = a + 1; b < start[c + 1]; ++b) {
                    const EDGE& p = *all[listed[a]];
                    const EDGE& q = *all[listed[b]];
                    if (!within(p, q) || cx(std::max<int64_t>(p.box.xmin, q.box.xmin)) != x ||
                        cy(std::max<int64_t>(p.box.ymin, q.box.ymin)) != y)
                        continue;
                    pairs.emplace_back(std::min(listed[a], listed[b]),
                                       std::max(listed[a], listed[b]));
                }
        }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

// The union of areas, each an outline and its holes (`owner[r]` the area of ring r, an area's
// outline its first ring, before its holes).
bool walked_union(const std::vector<const lPOLY*>& rings, const std::vector<size_t>& owner,
                  lPOLYGROUP_CHAIN& out, std::vector<std::pair<lPOINT, dPOINT>>& places,
                  std::vector<lPOINT>& cut_ends) {
    const size_t nr = rings.size();
    std::vector<std::vector<EDGE>> edges(nr);
    std::vector<const EDGE*> all;
    for (size_t r = 0; r < nr; ++r) {
        const lPOLY& ring = *rings[r];
        // An outline oriented counter-clockwise, as the offsets leave a grown hole, a hole
        // clockwise.
        const bool hole = r > 0 && owner[r] == owner[r - 1];
        if (ring.count < 3 || ring.is_open() || (ring.flags & POLY_ORIENT_KNOWN) == 0 ||
            ((ring.flags & POLY_CLOCKWISE) != 0) != hole)
            return false;
        std::vector<lPOLY_EDGE> ring_edges = edge_array_of(ring, false);
        edges[r].reserve(ring_edges.size());
        for (lPOLY_EDGE& e : ring_edges) {
            e.from_clockwise_form();
            edges[r].push_back(edge_record(e, r, edges[r].size()));
            if (!(edges[r].back().length > 0) || (edges[r].back().arc && edges[r].back().r <= 0))
                return false;
        }
        if (edges[r].size() < 2)
            return false;
    }
    std::vector<lRECT> boxes(nr);
    std::vector<BANDS> bands(nr);
    for (size_t r = 0; r < nr; ++r) {
        boxes[r] = edges[r].front().box;
        for (const EDGE& e : edges[r]) {
            all.push_back(&e);
            boxes[r] = boxes[r].union_with(e.box);
        }
        bands[r] = bands_of(edges[r], boxes[r]);
    }
    std::sort(all.begin(), all.end(),
              [](const EDGE* l, const EDGE* r) { return l->box.xmin < r->box.xmin; });
    // Every pair of edges of different rings whose boxes come within NEAR, met; an edge pair
    // that is not clean declines the whole union.
    std::vector<CROSSING> crossings;
    const int32_t reach = int32_t(NEAR) + 1;
    const std::vector<std::pair<uint32_t, uint32_t>> pairs = pairs_within(all, owner, reach);
    for (const auto& [i, j] : pairs) {
        const EDGE& p = *all[i];
        const EDGE& q = *all[j];
        const MEETING m = meet(p, q);
        if (!m.clean)
            return false;
        for (int k = 0; k < m.count; ++k) {
            CROSSING c;
            c.exact = m.at[k];
            c.at = lPOINT{int32_t(std::llround(c.exact.x)), int32_t(std::llround(c.exact.y))};
            c.edge[0] = (p.ring << 32) | p.index;
            c.edge[1] = (q.ring << 32) | q.index;
            crossings.push_back(c);
        }
    }
    // Crossings apart from one another (those within the gap in x met, in order of x).
    std::vector<size_t> by_x(crossings.size());
    for (size_t k = 0; k < by_x.size(); ++k)
        by_x[k] = k;
    std::sort(by_x.begin(), by_x.end(), [&crossings](size_t l, size_t r) {
        return crossings[l].exact.x < crossings[r].exact.x;
    });
    for (size_t i = 0; i < by_x.size(); ++i)
        for (size_t j = i + 1;
             j < by_x.size() &&
             crossings[by_x[j]].exact.x - crossings[by_x[i]].exact.x < CROSSING_RINGS_END_GAP;
             ++j)
            if (norm(crossings[by_x[i]].exact - crossings[by_x[j]].exact) < CROSSING_RINGS_END_GAP)
                return false;
    // Each ring's cuts in order along it.
    std::vector<std::vector<CUT>> cuts(nr);
    for (size_t k = 0; k < crossings.size(); ++k)
        for (int side = 0; side < 2; ++side) {
            const size_t r = size_t(crossings[k].edge[side] >> 32);
            const size_t e = size_t(crossings[k].edge[side] & 0xffffffffull);
            cuts[r].push_back(CUT{e, edges[r][e].along(crossings[k].exact), k, side});
        }
    for (auto& c : cuts)
        std::sort(c.begin(), c.end(), [](const CUT& l, const CUT& r) {
            return l.edge != r.edge ? l.edge < r.edge : l.along < r.along;
        });
    // The pieces, each told kept where a point of it lies inside no other area (inside an
    // odd number of its rings).
    auto outside_others = [&](size_t r, dPOINT p) {
        for (size_t o = 0; o < nr;) {
            if (owner[o] == owner[r]) {
                ++o;
                continue;
            }
            bool in = false;
            const size_t area = owner[o];
            for (; o < nr && owner[o] == area; ++o)
                in ^= inside(edges[o], boxes[o], bands[o], p);
            if (in)
                return false;
        }
        return true;
    };
    std::vector<PIECE> pieces;
    // For each crossing and side: the piece arriving there and the piece leaving.
    std::vector<size_t> arriving(2 * crossings.size(), SIZE_MAX),
        leaving(2 * crossings.size(), SIZE_MAX);
    std::vector<uint8_t> whole(nr, 0);
    for (size_t r = 0; r < nr; ++r) {
        const std::vector<CUT>& c = cuts[r];
        const std::vector<EDGE>& ring = edges[r];
        if (c.empty()) {
            whole[r] = outside_others(r, ring.front().a) ? 1 : 0;
            continue;
        }
        for (size_t k = 0; k < c.size(); ++k) {
            const CUT& from = c[k];
            const CUT& to = c[(k + 1) % c.size()];
            dPOINT probe;
            if (from.edge == to.edge && to.along > from.along) {
                const EDGE& e = ring[from.edge];
                const double mid = (from.along + to.along) / 2;
                if (e.arc) {
                    const double a = e.start + (e.ccw ? 1 : -1) * mid / e.r;
                    probe = e.c + e.r * dPOINT{std::cos(a), std::sin(a)};
                } else {
                    probe = e.a + (mid / e.length) * (e.b - e.a);
                }
            } else {
                // The vertex midway along the piece (its vertices are the starts of the edges
                // after the first cut's up to the second cut's).
                const size_t n = ring.size();
                const size_t span = (to.edge + n - from.edge) % n;
                const size_t count = span == 0 ? n : span;
                probe = ring[(from.edge + 1 + (count - 1) / 2) % n].a;
            }
            PIECE p;
            p.ring = r;
            p.from = k;
            p.to = (k + 1) % c.size();
            p.kept = outside_others(r, probe);
            leaving[2 * from.crossing + size_t(from.side)] = pieces.size();
            arriving[2 * to.crossing + size_t(to.side)] = pieces.size();
            pieces.push_back(p);
        }
    }
    // At each crossing the boundary arrives on one ring and leaves on the other, or the
    // crossing lies inside a third ring and no kept piece meets it.
    for (size_t k = 0; k < crossings.size(); ++k) {
        const size_t in0 = arriving[2 * k], in1 = arriving[2 * k + 1];
        const size_t out0 = leaving[2 * k], out1 = leaving[2 * k + 1];
        if (in0 == SIZE_MAX || in1 == SIZE_MAX || out0 == SIZE_MAX || out1 == SIZE_MAX)
            return false;
        const int ins = int(pieces[in0].kept) + int(pieces[in1].kept);
        const int outs = int(pieces[out0].kept) + int(pieces[out1].kept);
        if (ins != outs || ins > 1)
            return false;
        if (ins == 0)
            continue;
        const size_t in = pieces[in0].kept ? in0 : in1;
        const size_t leave = pieces[out0].kept ? out0 : out1;
        if (owner[pieces[in].ring] == owner[pieces[leave].ring])
            return false;
        pieces[in].next = leave;
    }
    // The rings of the union: the kept pieces walked, and the whole rings kept.
    auto part = [](const EDGE& e, lPOINT from, lPOINT to) {
        return e.arc ? arc_edge_about(e.e.centre, from, to, e.ccw) : straight_edge(from, to);
    };
    std::vector<std::unique_ptr<lPOLY>> walked;
    for (size_t start = 0; start < pieces.size(); ++start) {
        if (!pieces[start].kept || pieces[start].used)
            continue;
        std::vector<lPOLY_EDGE> chain;
        auto append = [&chain](const lPOLY_EDGE& e) {
            if (!e.is_degenerate())
                chain.push_back(e);
        };
        size_t at = start;
        do {
            PIECE& p = pieces[at];
            if (!p.kept || p.used || p.next == SIZE_MAX)
                return false;
            p.used = true;
            const std::vector<EDGE>& ring = edges[p.ring];
            const CUT& from = cuts[p.ring][p.from];
            const CUT& to = cuts[p.ring][p.to];
            const lPOINT a = crossings[from.crossing].at, b = crossings[to.crossing].at;
            if (from.edge == to.edge && to.along > from.along) {
                append(part(ring[from.edge], a, b));
            } else {
                const size_t n = ring.size();
                append(part(ring[from.edge], a, ring[from.edge].e.end_point()));
                for (size_t e = (from.edge + 1) % n; e != to.edge; e = (e + 1) % n)
                    append(ring[e].e);
                append(part(ring[to.edge], ring[to.edge].e.start_point(), b));
            }
            at = p.next;
        } while (at != start);
        auto poly = std::make_unique<lPOLY>();
        assign_edge_array(*poly, chain, false);
        if (poly->is_degenerate())
            return false;
        walked.push_back(std::move(poly));
    }
    for (size_t r = 0; r < nr; ++r)
        if (whole[r])
            walked.push_back(std::make_unique<lPOLY>(*rings[r]));
    // Each ring's sense comes from its signed area, not from the turn at its extreme vertex: an
    // offset ring whose two vertices at a thin tip, rounded to whole units, crossed its sides
    // turns there the other way, round a loop of under a square unit (a shrunk hole's part 90
    // units long was taken for a hole of the part beside it, and the cut left it out). A ring
    // that encloses nothing has no sense, and the engine takes the union.
    std::vector<std::unique_ptr<lPOLY>> outlines, holes;
    for (auto& p : walked) {
        p->next = nullptr;
        const double area = p->area();
        if (area == 0)
            return false;
        p->set_orientation_flag(area < 0);
        (area < 0 ? holes : outlines).push_back(std::move(p));
    }
    if (outlines.empty() || (outlines.size() > 1 && !holes.empty()))
        return false;
    for (const CROSSING& c : crossings) {
        places.emplace_back(c.at, c.exact);
        for (const size_t side : c.edge) {
            const lPOLY_EDGE& e = edges[side >> 32][side & 0xffffffffull].e;
            cut_ends.push_back(e.start_point());
            cut_ends.push_back(e.end_point());
        }
    }
    for (auto& o : outlines) {
        lPOLYGROUP* g = new_poly_group(o.release());
        out.push_back(g);
        if (outlines.size() == 1)
            for (auto& h : holes)
                g->add_hole(h.release());
    }
    return true;
}

} // namespace
} // namespace crossing_rings

bool union_of_crossing_rings(const std::vector<const lPOLY*>& rings, lPOLYGROUP_CHAIN& out,
                             std::vector<std::pair<lPOINT, dPOINT>>& places,
                             std::vector<lPOINT>& cut_ends) {
    std::vector<size_t> owner(rings.size());
    for (size_t r = 0; r < rings.size(); ++r)
        owner[r] = r;
    return crossing_rings::walked_union(rings, owner, out, places, cut_ends);
}

bool union_of_crossing_areas(const std::vector<const lPOLYGROUP*>& areas, lPOLYGROUP_CHAIN& out,
                             std::vector<std::pair<lPOINT, dPOINT>>& places,
                             std::vector<lPOINT>& cut_ends) {
    std::vector<const lPOLY*> rings;
    std::vector<size_t> owner;
    for (size_t a = 0; a < areas.size(); ++a) {
        if (!areas[a]->outline())
            return false;
        for (const lPOLY* p = areas[a]->polygons; p; p = p->next) {
            rings.push_back(p);
            owner.push_back(a);
        }
    }
    return crossing_rings::walked_union(rings, owner, out, places, cut_ends);
}
