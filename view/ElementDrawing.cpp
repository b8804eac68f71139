#include "view/ElementDrawing.h"

#include "database/APERTURE.h"
#include "database/COMP_ITEM_BASE.h"
#include "database/DCODE_TABLE.h"
#include "database/PATH_ITEM.h"
#include "database/REGION.h"
#include "database/aperture_primitives.h"
#include "database/primitive_arc.h"
#include "geometry/lARC.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_EDGE.h"
#include "geometry/orientation.h"
#include "view/ComponentDrawing.h"
#include "view/RasterPrimitives.h"
#include "view/RenderState.h"
#include "view/ScanConversion.h"
#include "view/ThickArcs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <numbers>

bool g_exact_arcs = false;

namespace {

constexpr double k_pi = std::numbers::pi;
// Largest distance in pixels a chord may stray from the arc it stands for, on screen.
constexpr double k_chord_error = 0.05;
// The same while g_exact_arcs is set (the raster checks' renders): there the chords also straddle
// the arc, their vertices half the error outside it and their middles half inside, so that a
// pixel centre lands on the wrong side of a curved edge only within 0.002 pixel of it.
constexpr double k_exact_chord_error = 0.004;
constexpr int k_max_chords = 100000;

double chord_error() {
    return g_exact_arcs ? k_exact_chord_error : k_chord_error;
}

// The radius of the chords' vertices for an arc of radius r cut into chords of angle `step`: r
// itself, or with g_exact_arcs out by half the chords' sagitta, which puts their middles in by as
// much.
double vertex_radius(double r, double step) {
    if (!g_exact_arcs)
        return r;
    return r * 2 / (1 + std::cos(step / 2));
}

// Offset of the step-and-repeat copy being drawn, in database units.
lPOINT s_offset{0, 0};

dPOINT to_px(double x, double y) {
    dPOINT p{x + s_offset.x, y + s_offset.y};
    db_to_screen_f(p);
    return p;
}

// The rings of the shape being drawn, one after another in one array of points: the buffers
// keep their capacity from element to element, so drawing an element allocates nothing once the
// largest shape so far has been met.
class FlatRings {
public:
    void clear() {
        size_ = 0;
        ends_.clear();
        start_ = 0;
    }
    // A new ring starts at the next point pushed.
    void begin() { start_ = size_; }
    void push(const dPOINT& p) { *append(1) = p; }
    // Room for n more points of the current ring, to be written through the pointer.
    dPOINT* append(size_t n) {
        reserve_more(n);
        size_ += n;
        return points_.data() + size_ - n;
    }
    // Appends a vertex unless it lies within the chord error of the ring's last one in both
    // directions: an outline of many more vertices than pixels costs no more than its pixels.
    void push_vertex(const dPOINT& p) {
        const double error = chord_error();
        if (size_ > start_ && std::fabs(p.x - points_[size_ - 1].x) < error &&
            std::fabs(p.y - points_[size_ - 1].y) < error)
            return;
        push(p);
    }
    void drop_last() {
        if (size_ > start_)
            --size_;
    }
    size_t ring_size() const { return size_ - start_; }
    // Ends the ring begun last; a ring of fewer than min_points vertices is dropped.
    void end(size_t min_points = 0) {
        if (ring_size() < min_points) {
            size_ = start_;
            return;
        }
        ends_.push_back(size_);
        start_ = size_;
    }
    void reserve_more(size_t n) {
        if (points_.size() - size_ < n)
            points_.resize(std::max(2 * points_.size(), size_ + n));
    }
    size_t count() const { return ends_.size(); }
    const dPOINT* ring(size_t k, size_t& n) const {
        const size_t from = k == 0 ? 0 : ends_[k - 1];
        n = ends_[k] - from;
        return points_.data() + from;
    }

private:
    // The points in use are the first size_; the rest is room kept for later shapes.
    std::vector<dPOINT> points_;
    size_t size_ = 0;
    std::vector<size_t> ends_;
    size_t start_ = 0;
};

double px_len(double db) {
    return db * g_view_scale.sx;
}

// The chord angle for a radius in pixels; the last radius's angle is kept, as the traces of one
// aperture ask for the same radius again and again.
double chord_step(double radius_px) {
    static double last_radius = -1, last_error = -1, last_step = 0;
    const double error = chord_error();
    if (radius_px != last_radius || error != last_error) {
        last_step = 2 * std::acos(1 - error / radius_px);
        last_radius = radius_px;
        last_error = error;
    }
    return last_step;
}

int chords_for(double radius_px, double sweep) {
    if (radius_px <= chord_error())
        return std::max(1, static_cast<int>(std::ceil(sweep / (k_pi / 2))));
    const double step = chord_step(radius_px);
    const double n = std::ceil(sweep / step);
    return static_cast<int>(std::clamp(n, 4.0, double(k_max_chords)));
}

// cos and sin of an angle, remembered: the chord angles of traces repeat from element to element
// (the same directions, the same aperture sizes), and the values are those std::cos and std::sin
// give, so the pixels are the same with or without the table.
struct CosSin {
    double c, s;
};
CosSin cos_sin(double a) {
    struct Entry {
        uint64_t key;
        CosSin value;
        bool set;
    };
    static Entry table[4096];
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    Entry& e = table[(bits * 0x9E3779B97F4A7C15ull) >> 52];
    if (!e.set || e.key != bits)
        e = {bits, {std::cos(a), std::sin(a)}, true};
    return e.value;
}

// Points of an arc in pixel space from angle a0 over sweep (radians, positive counter-clockwise
// in database orientation), end points included.
void add_arc_points(FlatRings& rings, const dPOINT& centre_db, double r_db, double a0,
                    double sweep) {
    const int n = chords_for(px_len(r_db), std::fabs(sweep));
    const double r = vertex_radius(r_db, std::fabs(sweep) / n);
    rings.reserve_more(size_t(n) + 1);
    for (int k = 0; k <= n; ++k) {
        const CosSin cs = cos_sin(a0 + sweep * k / n);
        rings.push(to_px(centre_db.x + r * cs.c, centre_db.y + r * cs.s));
    }
}

// The direction of (dx, dy) as std::atan2 gives it (0 for no direction). Along the axes the
// value is fixed by the floating-point standard (0, pi/2, pi and their negatives, each the
// nearest double), so the library call is left for the other directions.
double direction_angle(double dx, double dy) {
    if (dy == 0)
        return dx < 0 ? std::copysign(k_pi, dy) : dx > 0 ? dy : 0.0;
    if (dx == 0)
        return std::copysign(k_pi / 2, dy);
    return std::atan2(dy, dx);
}

// The convex shape a disc of radius r sweeps along p1-p2 in direction a, as one ring: the half
// circle around p2 and then the one around p1, mapped to pixels.
void add_stadium_by_angles(FlatRings& rings, const dPOINT& p1, const dPOINT& p2, double r,
                           double a) {
    rings.begin();
    add_arc_points(rings, p2, r, a - k_pi / 2, k_pi);
    add_arc_points(rings, p1, r, a + k_pi / 2, k_pi);
    rings.end();
}

// A stadium's two half circles as offsets from their centres (database units): the points
// add_stadium_by_angles makes, less the centre and the mapping. Traces repeat a few directions
// with a few apertures, so the offsets of the last shapes are kept, keyed by direction, radius
// and scale; a trace's outline is then a few additions per point with the same values, so the
// same pixels. Shapes of more than k_most_chords chords a half go the long way.
class StadiumShapes {
public:
    static constexpr int k_most_chords = 128;
    // The offsets, or null for a shape of more than k_most_chords chords a half.
    const std::vector<dPOINT>* offsets(double a, double r) {
        const double sx = g_view_scale.sx;
        Entry& e = table_[slot(a, r)];
        const bool exact = g_exact_arcs;
        if (!e.valid || !same_bits(e.a, a) || !same_bits(e.r, r) || !same_bits(e.sx, sx) ||
            e.exact != exact) {
            const int n = chords_for(px_len(r), k_pi);
            if (n > k_most_chords)
                return nullptr;
            e.valid = true;
            e.a = a;
            e.r = r;
            e.sx = sx;
            e.exact = exact;
            e.offsets.clear();
            const double rv = vertex_radius(r, k_pi / n);
            half(e.offsets, rv, a - k_pi / 2, n);
            half(e.offsets, rv, a + k_pi / 2, n);
        }
        return &e.offsets;
    }

private:
    struct Entry {
        bool valid = false;
        bool exact = false;
        double a = 0, r = 0, sx = 0;
        std::vector<dPOINT> offsets;
    };
    static bool same_bits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }
    static size_t slot(double a, double r) {
        uint64_t ab, rb;
        std::memcpy(&ab, &a, sizeof ab);
        std::memcpy(&rb, &r, sizeof rb);
        return size_t(((ab ^ (rb * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull) >> 56);
    }
    // add_arc_points' offsets from the centre over half a turn from a0, in n chords.
    static void half(std::vector<dPOINT>& out, double r, double a0, int n) {
        for (int k = 0; k <= n; ++k) {
            const CosSin cs = cos_sin(a0 + k_pi * k / n);
            out.push_back({r * cs.c, r * cs.s});
        }
    }

    std::array<Entry, 256> table_;
};

// The convex shape a disc of radius r sweeps along p1-p2, as one ring (database units).
void add_stadium(FlatRings& rings, const dPOINT& p1, const dPOINT& p2, double r) {
    if (g_draw_without_shortcuts) {
        const double dx = p2.x - p1.x, dy = p2.y - p1.y;
        add_stadium_by_angles(rings, p1, p2, r,
                              (dx == 0 && dy == 0) ? 0.0 : std::atan2(dy, dx));
        return;
    }
    static StadiumShapes shapes;
    const double a = direction_angle(p2.x - p1.x, p2.y - p1.y);
    const std::vector<dPOINT>* offsets = shapes.offsets(a, r);
    if (!offsets) {
        add_stadium_by_angles(rings, p1, p2, r, a);
        return;
    }
    // to_px's sums and mapping, with the view's values taken once.
    const double ox = s_offset.x, oy = s_offset.y;
    const SCREEN_MAPPING map;
    const size_t half = offsets->size() / 2;
    const dPOINT* from = offsets->data();
    rings.begin();
    dPOINT* out = rings.append(2 * half);
    for (const dPOINT& c : {p2, p1})
        for (size_t k = 0; k < half; ++k, ++from, ++out) {
            dPOINT p{(c.x + from->x) + ox, (c.y + from->y) + oy};
            map(p);
            *out = p;
        }
    rings.end();
}

void add_db_circle(FlatRings& rings, const dPOINT& c, double r) {
    rings.begin();
    add_arc_points(rings, c, r, 0, 2 * k_pi);
    rings.drop_last();
    rings.end();
}

void add_ring(FlatRings& rings, std::initializer_list<dPOINT> points) {
    rings.begin();
    for (const dPOINT& p : points)
        rings.push(p);
    rings.end();
}

// The rectangle of width w along p1-p2 (flat ends at the end points).
void add_band(FlatRings& rings, const dPOINT& p1, const dPOINT& p2, double w) {
    const double dx = p2.x - p1.x, dy = p2.y - p1.y;
    const double len = std::hypot(dx, dy);
    if (len == 0) {
        add_ring(rings, {to_px(p1.x - w / 2, p1.y - w / 2), to_px(p1.x + w / 2, p1.y - w / 2),
                         to_px(p1.x + w / 2, p1.y + w / 2), to_px(p1.x - w / 2, p1.y + w / 2)});
        return;
    }
    const double nx = -dy / len * w / 2, ny = dx / len * w / 2;
    add_ring(rings, {to_px(p1.x + nx, p1.y + ny), to_px(p2.x + nx, p2.y + ny),
                     to_px(p2.x - nx, p2.y - ny), to_px(p1.x - nx, p1.y - ny)});
}

// The ring of a thick arc: the band between r - w/2 and r + w/2 from a0 over sweep.
void add_arc_band(FlatRings& rings, const dPOINT& c, double r, double w, double a0, double sweep) {
    const double outer = r + w / 2, inner = std::max(0.0, r - w / 2);
    if (std::fabs(sweep) >= 2 * k_pi) {
        add_db_circle(rings, c, outer);
        if (inner > 0)
            add_db_circle(rings, c, inner);
        return;
    }
    rings.begin();
    add_arc_points(rings, c, outer, a0, sweep);
    if (inner > 0)
        add_arc_points(rings, c, inner, a0 + sweep, -sweep);
    else
        rings.push(to_px(c.x, c.y));
    rings.end();
}

void add_polygon_ring(FlatRings& rings, const lPOLY& poly) {
    rings.begin();
    int32_t i = 0;
    for (int32_t k = 0; k < poly.count; ++k) {
        const lPOINT p = poly.vertex_point(i);
        const int32_t j = poly.next_vertex_index(i);
        if (poly.is_arc_vertex(i)) {
            const lPOINT q = poly.vertex_point(j);
            const dPOINT c{double(poly.coords[i + 1]), double(poly.coords[i + 2])};
            const bool ccw = poly.coords[i + 4] & ARC_VERTEX_CCW;
            const double a0 = std::atan2(p.y - c.y, p.x - c.x);
            const double a1 = std::atan2(q.y - c.y, q.x - c.x);
            double sweep = ccw ? a1 - a0 : a0 - a1;
            while (sweep <= 1e-12)
                sweep += 2 * k_pi;
            const double r = std::hypot(p.x - c.x, p.y - c.y);
            add_arc_points(rings, c, r, a0, ccw ? sweep : -sweep);
            rings.drop_last(); // the next vertex adds the end point
        } else {
            rings.push_vertex(to_px(p.x, p.y));
        }
        i = j;
    }
    rings.end(3);
}

void add_group_rings(FlatRings& rings, const lPOLYGROUP& group) {
    for (const lPOLY* p = group.outline(); p; p = p->next)
        add_polygon_ring(rings, *p);
}

// Clockwise sweep of an lARC in radians (2 pi for a full circle).
double clockwise_sweep(const lARC& arc, double& a0) {
    a0 = std::atan2(double(arc.start.y), double(arc.start.x));
    if (arc.is_full_circle() || arc.start == arc.end)
        return 2 * k_pi;
    const double a1 = std::atan2(double(arc.end.y), double(arc.end.x));
    double sweep = a0 - a1;
    while (sweep <= 0)
        sweep += 2 * k_pi;
    return sweep;
}

struct Edge {
    double y_low, y_high, x_at_low, slope;
};

// Even-odd spans of rings at pixel centres, rows limited to [0, H]. The edge, active and
// crossing lists are kept from shape to shape (one scanner per nesting depth), so a shape's
// scan allocates nothing once the largest shape so far has been met.
class RingScanner {
public:
    void add_ring(const dPOINT* ring, size_t n) {
        for (size_t k = 0; k < n; ++k) {
            dPOINT a = ring[k], b = ring[k + 1 == n ? 0 : k + 1];
            if (a.y == b.y || !std::isfinite(a.x + a.y + b.x + b.y))
                continue;
            if (a.y > b.y)
                std::swap(a, b);
            // An edge that meets no row of the window never crosses a scanned row.
            if (b.y <= 0 || a.y > g_clip_size.h)
                continue;
            edges_.push_back({a.y, b.y, a.x, (b.x - a.x) / (b.y - a.y)});
        }
    }
    void add(const FlatRings& rings) {
        for (size_t k = 0; k < rings.count(); ++k) {
            size_t n = 0;
            const dPOINT* ring = rings.ring(k, n);
            add_ring(ring, n);
        }
    }
    void add(const PixelRings& rings) {
        for (const auto& ring : rings)
            add_ring(ring.data(), ring.size());
    }
    // Hands every span to span(row, x1, x2) and forgets the edges.
    template <class Span> void scan(const Span& span) {
        struct Forget {
            RingScanner& s;
            ~Forget() { s.edges_.clear(); }
        } forget{*this};
        if (edges_.empty())
            return;
        sort_edges();
        const double y_top = edges_.front().y_low;
        double y_bottom = edges_.front().y_high;
        for (const Edge& e : edges_)
            y_bottom = std::max(y_bottom, e.y_high);
        const double first = std::max(std::ceil(y_top), 0.0);
        const double last = std::min(std::ceil(y_bottom) - 1, double(g_clip_size.h));
        if (first > last)
            return;
        active_.clear();
        size_t next = 0;
        const double w = g_clip_size.w;
        for (int32_t row = static_cast<int32_t>(first); row <= static_cast<int32_t>(last); ++row) {
            const double y = row;
            while (next < edges_.size() && edges_[next].y_low <= y)
                active_.push_back(&edges_[next++]);
            std::erase_if(active_, [y](const Edge* e) { return e->y_high <= y; });
            xs_.clear();
            for (const Edge* e : active_)
                if (e->y_low <= y)
                    xs_.push_back(e->x_at_low + (y - e->y_low) * e->slope);
            sort_crossings();
            for (size_t k = 0; k + 1 < xs_.size(); k += 2) {
                const double x1 = std::max(std::ceil(xs_[k]), 0.0);
                const double x2 = std::min(std::ceil(xs_[k + 1]) - 1, w);
                if (x1 <= x2)
                    span(row, static_cast<int32_t>(x1), static_cast<int32_t>(x2));
            }
        }
    }

    // The shortcut for one ring whose vertices, followed around the ring, rise (in y) along one
    // run of edges and fall along the other (every convex ring is one: a trace's stadium or
    // swept rectangle, a round or rectangular pad). Such a ring crosses every row it spans at
    // one edge of each run, so a row has exactly two crossings and one span between them, and
    // no edge list needs sorting and no active list keeping. The crossings are computed from the
    // same edges by the same expression as scan's, so every pixel decision is the same. False,
    // having drawn nothing, for any other ring (or one with a coordinate or slope that is not
    // finite): scan then does the work.
    template <class Span> bool scan_monotone(const dPOINT* ring, size_t n, const Span& span) {
        if (n == 0)
            return true;
        // The lowest vertex (the first of equals), and whether every coordinate is so small that
        // no sum of four overflows (false for one that is not a number), so that every edge's
        // finiteness test below would pass.
        size_t low = 0;
        double low_y = ring[0].y;
        double magnitudes = 0; // not a number, or past k_small, when some coordinate is
        for (size_t k = 0; k < n; ++k) {
            magnitudes += std::fabs(ring[k].x) + std::fabs(ring[k].y);
            if (ring[k].y < low_y) {
                low = k;
                low_y = ring[k].y;
            }
        }
        const bool small = magnitudes <= k_small;
        // Around the ring from the lowest vertex: the edges rise (or keep their height) up to
        // the first one that falls, and from there on none may rise. The rising run's edges are
        // kept from the bottom up; the falling run's come top down and are kept from the end of
        // their array backwards, so that they too go up in y, one after the other.
        if (rise_.size() < n) {
            rise_.resize(n);
            fall_.resize(n);
        }
        Edge* const rise = rise_.data();
        Edge* const fall_end = fall_.data() + n;
        size_t rises = 0, falls = 0;
        bool falling = false;
        // One edge a-b in ring order; false when the ring is not one for this scan.
        const auto take = [&](const dPOINT& a, const dPOINT& b) {
            if (!small && !std::isfinite(a.x + a.y + b.x + b.y))
                return false;
            falling = falling || b.y < a.y;
            if (!falling)
                return !(b.y > a.y) || make_edge(rise[rises++], a, b);
            if (b.y > a.y)
                return false;
            return !(b.y < a.y) ||
                   make_edge(fall_end[-1 - static_cast<ptrdiff_t>(falls++)], b, a);
        };
        for (size_t k = low; k + 1 < n; ++k)
            if (!take(ring[k], ring[k + 1]))
                return false;
        if (!take(ring[n - 1], ring[0]))
            return false;
        for (size_t k = 0; k < low; ++k)
            if (!take(ring[k], ring[k + 1]))
                return false;
        if (rises == 0 && falls == 0)
            return true; // no edge with height: nothing to draw, as scan finds
        const Edge* const fall = fall_end - falls;
        if (rises == 0 || falls == 0 || rise[rises - 1].y_high != fall[falls - 1].y_high)
            return false;
        // The rows scan would visit: those of the window within [lowest y, highest y).
        const double first_row = std::max(std::ceil(rise[0].y_low), 0.0);
        const double last_row = std::min(std::ceil(rise[rises - 1].y_high) - 1, double(g_clip_size.h));
        if (first_row > last_row)
            return true;
        const double w = g_clip_size.w;
        const Edge* er = rise;
        const Edge* ef = fall;
        for (int32_t row = static_cast<int32_t>(first_row); row <= static_cast<int32_t>(last_row);
             ++row) {
            const double y = row;
            while (er->y_high <= y)
                ++er;
            while (ef->y_high <= y)
                ++ef;
            const double xr = er->x_at_low + (y - er->y_low) * er->slope;
            const double xf = ef->x_at_low + (y - ef->y_low) * ef->slope;
            const double x1 = std::max(std::ceil(std::min(xr, xf)), 0.0);
            const double x2 = std::min(std::ceil(std::max(xr, xf)) - 1, w);
            if (x1 <= x2)
                span(row, static_cast<int32_t>(x1), static_cast<int32_t>(x2));
        }
        return true;
    }

private:
    // Coordinates whose magnitudes add up to no more than this add up, four at a time, to a
    // finite sum.
    static constexpr double k_small = 1e300;
    // The edge from a (lower) to b as scan keeps it; false when its slope is not finite.
    static bool make_edge(Edge& e, const dPOINT& a, const dPOINT& b) {
        const double slope = (b.x - a.x) / (b.y - a.y);
        e = {a.y, b.y, a.x, slope};
        return std::isfinite(slope);
    }
    // By their upper ends. A trace's or pad's outline has a few dozen edges: insertion sort
    // beats the general sort there. Edges of equal upper ends may come in another order, which
    // changes nothing, as each row's crossings are sorted by x.
    void sort_edges() {
        const auto lower = [](const Edge& l, const Edge& r) { return l.y_low < r.y_low; };
        if (edges_.size() > 48) {
            std::sort(edges_.begin(), edges_.end(), lower);
            return;
        }
        for (size_t i = 1; i < edges_.size(); ++i) {
            const Edge e = edges_[i];
            size_t j = i;
            for (; j > 0 && lower(e, edges_[j - 1]); --j)
                edges_[j] = edges_[j - 1];
            edges_[j] = e;
        }
    }
    // A row of a trace or pad crosses a handful of edges.
    void sort_crossings() { sort_row_crossings(xs_); }

    std::vector<Edge> edges_;
    std::vector<const Edge*> active_;
    std::vector<double> xs_;
    // The two runs of scan_monotone (as long as the longest ring so far, used from the start).
    std::vector<Edge> rise_, fall_;
};

// The scanner and ring buffer of the shape being drawn. A drawing inside another (a component's
// parts) takes the next level, so no level's buffers change under a scan that uses them.
struct ShapeScratch {
    FlatRings rings;
    RingScanner scanner;
};
int g_scratch_depth = 0;

class SCRATCH_SCOPE {
public:
    SCRATCH_SCOPE() : level_(g_scratch_depth++) {
        if (level_ >= k_levels)
            own_ = std::make_unique<ShapeScratch>();
        scratch().rings.clear();
    }
    ~SCRATCH_SCOPE() { --g_scratch_depth; }
    SCRATCH_SCOPE(const SCRATCH_SCOPE&) = delete;
    SCRATCH_SCOPE& operator=(const SCRATCH_SCOPE&) = delete;
    ShapeScratch& scratch() { return own_ ? *own_ : s_levels[level_]; }
    FlatRings& rings() { return scratch().rings; }
    template <class Span> void fill(const FlatRings& rings, const Span& span) {
        if (rings.count() == 1 && !g_draw_without_shortcuts) {
            size_t n = 0;
            const dPOINT* ring = rings.ring(0, n);
            if (scratch().scanner.scan_monotone(ring, n, span))
                return;
        }
        scratch().scanner.add(rings);
        scratch().scanner.scan(span);
    }
    template <class Span> void fill(const PixelRings& rings, const Span& span) {
        if (rings.size() == 1 && !g_draw_without_shortcuts &&
            scratch().scanner.scan_monotone(rings[0].data(), rings[0].size(), span))
            return;
        scratch().scanner.add(rings);
        scratch().scanner.scan(span);
    }

private:
    static constexpr int k_levels = 4;
    static ShapeScratch s_levels[k_levels];
    int level_;
    std::unique_ptr<ShapeScratch> own_;
};
ShapeScratch SCRATCH_SCOPE::s_levels[SCRATCH_SCOPE::k_levels];

void fill_span_in_window(int32_t row, int32_t x1, int32_t x2) {
    fill_span(row, x1, x2);
}

// Builds one shape's rings with build(FlatRings&) into the scratch buffers and fills them.
template <class Build> void fill_shape(const Build& build) {
    SCRATCH_SCOPE scratch;
    build(scratch.rings());
    scratch.fill(scratch.rings(), fill_span_in_window);
}

// One primitive of a shape list at a position, as the rings of one shape; false for records
// that draw nothing.
bool primitive_rings(const PRIM_TYPE* rec, const dPOINT& at, FlatRings& rings) {
    const int32_t* b = rec->body();
    switch (rec->type) {
    case k_prim_circle:
        add_db_circle(rings, {at.x + b[1], at.y + b[2]}, b[0] / 2.0);
        return true;
    case k_prim_ring:
        add_db_circle(rings, {at.x + b[2], at.y + b[3]}, b[0] / 2.0);
        if (b[1] > 0)
            add_db_circle(rings, {at.x + b[2], at.y + b[3]}, b[1] / 2.0);
        return true;
    case k_prim_rect: {
        const double x1 = at.x + b[2] - b[0] / 2.0, y1 = at.y + b[3] - b[1] / 2.0;
        add_ring(rings, {to_px(x1, y1), to_px(x1 + b[0], y1), to_px(x1 + b[0], y1 + b[1]),
                         to_px(x1, y1 + b[1])});
        return true;
    }
    case k_prim_line_square:
        add_band(rings, {at.x + b[1], at.y + b[2]}, {at.x + b[3], at.y + b[4]}, b[0]);
        return true;
    case k_prim_line_round:
        add_stadium(rings, {at.x + b[1], at.y + b[2]}, {at.x + b[3], at.y + b[4]}, b[0] / 2.0);
        return true;
    case k_prim_outline:
    case k_prim_outline2: {
        rings.begin();
        for (int k = 0; k < rec->vertices; ++k)
            rings.push_vertex(to_px(at.x + b[2 * k], at.y + b[2 * k + 1]));
        rings.end();
        return true;
    }
    case k_prim_arc:
    case k_prim_arc2: {
        const lARC arc = primitive_arc(*rec);
        double a0 = 0;
        const double sweep = clockwise_sweep(arc, a0);
        add_arc_band(rings, {at.x + b[5], at.y + b[6]}, b[7], b[0], a0, -sweep);
        return true;
    }
    case k_prim_polyset: {
        const auto group = rec->to_poly_group();
        if (!group)
            return false;
        lPOLYGROUP moved(*group);
        moved.translate({static_cast<int32_t>(at.x), static_cast<int32_t>(at.y)});
        add_group_rings(rings, moved);
        return true;
    }
    default:
        return false;
    }
}

// A flash with clear parts: the parts are combined in order on a private grid over the
// shape's pixel box, then the grid's runs are drawn.
void draw_mixed_flash(const PRIM_LIST_HEADER* list, const dPOINT& at) {
    lRECT box;
    all_bounding_box(list, box);
    if (box.is_inverted())
        return;
    const dPOINT a = to_px(at.x + box.xmin, at.y + box.ymax);
    const dPOINT c = to_px(at.x + box.xmax, at.y + box.ymin);
    const int32_t x0 = static_cast<int32_t>(std::max(std::floor(a.x) - 1, 0.0));
    const int32_t y0 = static_cast<int32_t>(std::max(std::floor(a.y) - 1, 0.0));
    const int32_t x1 = static_cast<int32_t>(std::min(std::ceil(c.x) + 1, double(g_clip_size.w)));
    const int32_t y1 = static_cast<int32_t>(std::min(std::ceil(c.y) + 1, double(g_clip_size.h)));
    if (x0 > x1 || y0 > y1)
        return;
    const int32_t gw = x1 - x0 + 1, gh = y1 - y0 + 1;
    // The grid is kept from flash to flash and cleared only over the box this flash uses.
    static std::vector<uint8_t> grid;
    grid.assign(static_cast<size_t>(gw) * gh, 0);
    SCRATCH_SCOPE scratch;
    for_each_primitive_fn(list, [&](const PRIM_TYPE* rec) {
        FlatRings& rings = scratch.rings();
        rings.clear();
        if (!primitive_rings(rec, at, rings))
            return true;
        const uint8_t value = rec->polarity ? 1 : 0;
        scratch.fill(rings, [&](int32_t row, int32_t sx1, int32_t sx2) {
            if (row < y0 || row > y1)
                return;
            sx1 = std::max(sx1, x0);
            sx2 = std::min(sx2, x1);
            for (int32_t x = sx1; x <= sx2; ++x)
                grid[static_cast<size_t>(row - y0) * gw + (x - x0)] = value;
        });
        return true;
    });
    for (int32_t r = 0; r < gh; ++r) {
        const uint8_t* line = &grid[static_cast<size_t>(r) * gw];
        for (int32_t x = 0; x < gw;) {
            if (!line[x]) {
                ++x;
                continue;
            }
            int32_t e = x;
            while (e + 1 < gw && line[e + 1])
                ++e;
            fill_span(y0 + r, x0 + x, x0 + e);
            x = e + 1;
        }
    }
}

} // namespace

bool g_draw_without_shortcuts = false;

void fill_pixel_rings(const PixelRings& rings) {
    SCRATCH_SCOPE scratch;
    scratch.fill(rings, fill_span_in_window);
}

void add_pixel_circle(PixelRings& rings, const dPOINT& c, double r) {
    const int n = chords_for(r, 2 * k_pi);
    const double rv = vertex_radius(r, 2 * k_pi / n);
    std::vector<dPOINT> ring;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * k_pi * k / n;
        ring.push_back({c.x + rv * std::cos(a), c.y + rv * std::sin(a)});
    }
    rings.push_back(std::move(ring));
}

void draw_flash(const APERTURE& aperture, const lPOINT& position) {
    const PRIM_LIST_HEADER* list = aperture.rotated_primitive_list();
    if (!list || list->count == 0)
        return;
    // A shape made only of clear parts takes nothing away from what lies under it and adds
    // nothing: it must not show at all. The list's own summary is not trusted for this.
    int dark = 0, clear = 0;
    for_each_primitive_fn(list, [&](const PRIM_TYPE* rec) {
        if (rec->type != k_prim_filler)
            ++(rec->polarity ? dark : clear);
        return true;
    });
    if (dark == 0)
        return;
    const dPOINT at{double(position.x), double(position.y)};
    if (clear > 0) {
        draw_mixed_flash(list, at);
        return;
    }
    for_each_primitive_fn(list, [&](const PRIM_TYPE* rec) {
        fill_shape([&](FlatRings& rings) { primitive_rings(rec, at, rings); });
        return true;
    });
}

namespace {

// Half of a stroke's width in database units; hairlines still show as one pixel wide.
double stroke_half_width(double width) {
    return std::max(width / 2.0, 0.5 / std::max(g_view_scale.sx, 1e-300));
}

double stroke_radius(const APERTURE& aperture) {
    return stroke_half_width(aperture.x);
}

bool is_rectangular(const APERTURE& aperture) {
    return aperture.shape == k_shape_square || aperture.shape == k_shape_rectangle;
}

// The convex hull of the eight corners a rectangle has at a trace's two ends (monotone chain),
// as one ring; built in place, so a trace allocates nothing.
void add_corner_hull(FlatRings& rings, std::array<dPOINT, 8>& pts) {
    std::sort(pts.begin(), pts.end(), [](const dPOINT& a, const dPOINT& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    const auto cross = [](const dPOINT& o, const dPOINT& a, const dPOINT& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::array<dPOINT, 16> hull;
    size_t k = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0)
            --k;
        hull[k++] = pts[i];
    }
    for (size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0)
            --k;
        hull[k++] = pts[i];
    }
    rings.begin();
    for (size_t i = 0; i < (k > 1 ? k - 1 : k); ++i)
        rings.push(hull[i]);
    rings.end();
}

} // namespace

void draw_trace(const APERTURE& aperture, const END_PTS& segment) {
    const dPOINT p1{double(segment.p1.x), double(segment.p1.y)};
    const dPOINT p2{double(segment.p2.x), double(segment.p2.y)};
    fill_shape([&](FlatRings& rings) {
        if (is_rectangular(aperture)) {
            const double hx = aperture.x / 2.0;
            const double hy = (aperture.shape == k_shape_square ? aperture.x : aperture.y) / 2.0;
            std::array<dPOINT, 8> corners;
            size_t n = 0;
            for (const dPOINT& p : {p1, p2})
                for (int sx : {-1, 1})
                    for (int sy : {-1, 1})
                        corners[n++] = to_px(p.x + sx * hx, p.y + sy * hy);
            add_corner_hull(rings, corners);
        } else {
            add_stadium(rings, p1, p2, stroke_radius(aperture));
        }
    });
}

namespace {

// Pixel coordinates and radii up to this size are drawn as integer rings: every sum and square
// of the ring arithmetic stays exact and far inside the 32-bit range. A larger arc (a view
// zoomed in very far on a big one) is stroked in reals instead.
constexpr double k_max_ring_pixels = double(1 << 28);

// The arc pen of a width in database units: its pixel size, and whether it has a width at all
// (a pen whose halves are both 0 pixels draws the one-pixel outline).
PIXEL_SIZE set_arc_pen(int32_t width) {
    set_pixel_size_from_db(width, width);
    g_arc_pen.half_width = g_pixel_size.half_width;
    g_arc_pen.half_height = g_pixel_size.half_height;
    g_arc_pen.width = uint32_t(std::max(width, 0));
    g_arc_pen.has_width = g_arc_pen.half_width != 0 || g_arc_pen.half_height != 0;
    return g_pixel_size;
}

// The current arc (g_current_arc) with the arc pen of `pen`: ends that meet on screen with fewer
// than two axes crossed make one disc of the pen (or one pixel); otherwise the ring of the swept
// angle, and round caps at both ends when the ring asks for them.
void draw_current_arc(const PIXEL_SIZE& pen) {
    const CurrentArc& a = g_current_arc;
    if (a.start_px == a.end_px && nibble_bit_count(a.quadrants) < 2) {
        if (g_arc_pen.has_width) {
            set_disc(pen);
            draw_disc(a.start_px.x, a.start_px.y, k_disc_full);
        } else {
            fill_span(a.start_px.y, a.start_px.x, a.start_px.x);
        }
        return;
    }
    bool caps = false;
    try {
        caps = draw_thick_arc();
    } catch (...) {
        // An abandoned drawing leaves no hole or outline writer behind.
        restore_span_writer();
        throw;
    }
    restore_span_writer();
    if (caps) {
        set_disc(pen);
        draw_disc(a.start_px.x, a.start_px.y, k_disc_full);
        draw_disc(a.end_px.x, a.end_px.y, k_disc_full);
    }
}

// An arc the view draws on screen, as a ring (view/ThickArcs.h) with a pen `width` database
// units wide (0: the one-pixel outline of its circle), moved by the step-and-repeat offset.
// False, having drawn nothing, for a drawing off the screen (a render job keeps its pixels to the
// centre rule, which bitmap files and area measures rest on) and when the arc's pixels are too
// far out for the integer ring: the caller then strokes the arc in reals.
bool draw_arc_ring(const lARC& arc, int32_t width) {
    if (!g_draw_callbacks.on_screen)
        return false;
    const lPOINT centre = arc.centre + s_offset;
    const lPOINT ends[2] = {arc.start_abs() + s_offset, arc.end_abs() + s_offset};
    const double pen_px = std::max(width, 0) * std::max(g_view_scale.sx, g_view_scale.sy);
    const double radius_px = std::max(std::fabs(double(arc.radius)),
                                      std::hypot(double(arc.start.x), double(arc.start.y))) *
                                 std::max(g_view_scale.sx, g_view_scale.sy) +
                             pen_px;
    if (!(radius_px < k_max_ring_pixels))
        return false;
    for (const lPOINT& p : {arc.centre, arc.start_abs(), arc.end_abs()}) {
        const dPOINT q = to_px(p.x, p.y); // with the offset
        if (!(std::fabs(q.x) < k_max_ring_pixels && std::fabs(q.y) < k_max_ring_pixels))
            return false;
    }
    CurrentArc& a = g_current_arc;
    a.centre_px = db_to_screen(centre.x, centre.y);
    a.start_px = db_to_screen(ends[0].x, ends[0].y);
    a.end_px = db_to_screen(ends[1].x, ends[1].y);
    a.start_rel = arc.start;
    a.end_rel = arc.end;
    a.radius = arc.radius;
    a.quadrants = uint8_t(arc.quadrants & ARC_FULL_CIRCLE);
    draw_current_arc(set_arc_pen(width));
    return true;
}

// An arc stroked with a disc of radius `half`: the ring sector and, unless it is a full circle,
// round caps at both ends.
void stroke_arc(const lARC& arc, double half) {
    double a0 = 0;
    const double sweep = clockwise_sweep(arc, a0);
    const double r = std::hypot(double(arc.start.x), double(arc.start.y));
    const dPOINT c{double(arc.centre.x), double(arc.centre.y)};
    fill_shape([&](FlatRings& band) { add_arc_band(band, c, r, 2 * half, a0, -sweep); });
    if (sweep < 2 * k_pi) {
        for (const lPOINT& end : {arc.start_abs(), arc.end_abs()})
            fill_shape([&](FlatRings& cap) {
                add_db_circle(cap, {double(end.x), double(end.y)}, half);
            });
    }
}

// One edge of a routing path swept by the tool (`width` database units, 0 for the centre line):
// a straight edge as a stadium, an arc edge as a ring with round caps. Each edge is filled on
// its own, so overlaps stay dark.
void stroke_edge(lPOLY_EDGE edge, int32_t width, double half) {
    if (edge.is_arc()) {
        edge.to_clockwise_form();
        // A path's edge carries no quadrant byte of its own: it is worked out from its ends.
        lARC arc = edge;
        if (arc.start == arc.end)
            arc.quadrants = ARC_FULL_CIRCLE;
        else
            arc.update_quadrants();
        if (!draw_arc_ring(arc, width))
            stroke_arc(edge, half);
        return;
    }
    const lPOINT a = edge.start_point(), b = edge.end_point();
    fill_shape([&](FlatRings& rings) {
        add_stadium(rings, {double(a.x), double(a.y)}, {double(b.x), double(b.y)}, half);
    });
}

} // namespace

void draw_arc(const APERTURE& aperture, const lARC& arc) {
    if (!draw_arc_ring(arc, aperture.x))
        stroke_arc(arc, stroke_radius(aperture));
}

namespace {

// Centre-line drawing marks where the tool starts: its circle at the first vertex of the
// compensated path and a tick through that point along the direction it enters in.
void mark_tool_start(ROUTING_PATH& path, double hairline) {
    const lPOLY& centre = path.compensated_path();
    if (centre.count < 1)
        return;
    const lPOINT s = centre.vertex_point(0);
    const dPOINT c{double(s.x), double(s.y)};
    const double r = path.tool_diameter() / 2.0;
    fill_shape([&](FlatRings& circle) { add_arc_band(circle, c, r, 2 * hairline, 0, 2 * k_pi); });
    const double len = std::hypot(double(path.entry_direction.x), double(path.entry_direction.y));
    if (len == 0 || r == 0)
        return;
    const dPOINT v{path.entry_direction.x * r / len, path.entry_direction.y * r / len};
    fill_shape([&](FlatRings& tick) {
        add_stadium(tick, {c.x + v.x, c.y + v.y}, {c.x - v.x, c.y - v.y}, hairline);
    });
}

} // namespace

void draw_routing_path(ROUTING_PATH& path) {
    const bool centre_lines = g_draw_callbacks.options & k_draw_zero_width;
    const int32_t width = centre_lines ? 0 : path.tool_diameter();
    const double half = stroke_half_width(width);
    // The tool centre follows the compensated path; an open path has no closing edge.
    path.compensated_path().for_each_edge(
        [&](const lPOLY_EDGE& edge, int32_t) { stroke_edge(edge, width, half); });
    if (path.lead.mode != 0) {
        stroke_edge(path.lead_in, width, half);
        stroke_edge(path.lead_out, width, half);
    }
    if (centre_lines)
        mark_tool_start(path, half);
}

void draw_polygon_group(const lPOLYGROUP& group) {
    fill_shape([&](FlatRings& rings) { add_group_rings(rings, group); });
}

void draw_pixel_line(const dPOINT& a, const dPOINT& b) {
    if (!g_draw_callbacks.line_c)
        return;
    // Cut to the window (with a margin) in reals first: far-away ends would overflow the
    // integer clip, and pulling them in would bend the line.
    const double lo[2] = {-2.0, -2.0};
    const double hi[2] = {g_clip_size.w + 2.0, g_clip_size.h + 2.0};
    const double p0[2] = {a.x, a.y}, d[2] = {b.x - a.x, b.y - a.y};
    double t0 = 0, t1 = 1;
    for (int k = 0; k < 2; ++k) {
        if (!std::isfinite(p0[k]) || !std::isfinite(d[k]))
            return;
        if (d[k] == 0) {
            if (p0[k] < lo[k] || p0[k] > hi[k])
                return;
            continue;
        }
        double ta = (lo[k] - p0[k]) / d[k], tb = (hi[k] - p0[k]) / d[k];
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1)
            return;
    }
    g_draw_clip.x1 = round_to_int(a.x + t0 * d[0]);
    g_draw_clip.y1 = round_to_int(a.y + t0 * d[1]);
    g_draw_clip.x2 = round_to_int(a.x + t1 * d[0]);
    g_draw_clip.y2 = round_to_int(a.y + t1 * d[1]);
    g_draw_callbacks.line_c();
}

namespace {

// Builds one shape's rings with build(FlatRings&) and draws their edges as bands one pixel wide,
// each filled through the current span writer as the filled shapes are (the element raster, or
// the stamp of a pad pass).
// The segment a-b (pixels) as a band one pixel wide, filled through the current span writer.
void pixel_band(const dPOINT& a, const dPOINT& b) {
    // Half a pixel along the edge (u) and across it (v); a point is a pixel's square.
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    const dPOINT u =
        len > 1e-9 ? dPOINT{(b.x - a.x) * 0.5 / len, (b.y - a.y) * 0.5 / len} : dPOINT{0.5, 0};
    const dPOINT v{-u.y, u.x};
    fill_shape([&](FlatRings& band) {
        band.begin();
        band.push({a.x - u.x + v.x, a.y - u.y + v.y});
        band.push({b.x + u.x + v.x, b.y + u.y + v.y});
        band.push({b.x + u.x - v.x, b.y + u.y - v.y});
        band.push({a.x - u.x - v.x, a.y - u.y - v.y});
        band.end();
    });
}

template <class Build> void outline_shape(const Build& build) {
    SCRATCH_SCOPE scratch;
    FlatRings& rings = scratch.rings();
    build(rings);
    for (size_t k = 0; k < rings.count(); ++k) {
        size_t n = 0;
        const dPOINT* ring = rings.ring(k, n);
        for (size_t i = 0; i < n; ++i)
            pixel_band(ring[i], ring[(i + 1) % n]);
    }
}

// A polygon group at "Zero Width" on screen, edge by edge: a straight edge as a band one pixel
// wide, an arc edge as the one-pixel outline of its circle within its sweep (the ring without a
// pen, its quadrant byte worked out from its ends); an arc too large for the integer ring is
// banded chord by chord.
void outline_polygon_edges(const lPOLYGROUP& group) {
    for (const lPOLY* p = group.outline(); p; p = p->next) {
        if (!p->coords || p->count < 3)
            continue;
        p->for_each_edge([&](const lPOLY_EDGE& e, int32_t) {
            if (!e.is_arc()) {
                const lPOINT a = e.start_point(), b = e.end_point();
                pixel_band(to_px(a.x, a.y), to_px(b.x, b.y));
                return;
            }
            lPOLY_EDGE cw = e;
            cw.to_clockwise_form();
            lARC arc = cw;
            if (arc.start == arc.end)
                arc.quadrants = ARC_FULL_CIRCLE;
            else
                arc.update_quadrants();
            if (draw_arc_ring(arc, 0))
                return;
            SCRATCH_SCOPE scratch;
            FlatRings& chords = scratch.rings();
            double a0 = 0;
            const double sweep = clockwise_sweep(arc, a0);
            chords.begin();
            add_arc_points(chords, {double(arc.centre.x), double(arc.centre.y)},
                           std::hypot(double(arc.start.x), double(arc.start.y)), a0, -sweep);
            chords.end();
            size_t n = 0;
            const dPOINT* q = chords.ring(0, n);
            for (size_t i = 0; i + 1 < n; ++i)
                pixel_band(q[i], q[i + 1]);
        });
    }
}

// A pad drawn as the outlines of its aperture's parts (the view's "Pads Outlined"): each part's
// rings, holes included, as lines. A shape of only clear parts shows nothing, as when filled.
void outline_flash(const APERTURE& aperture, const lPOINT& position) {
    const PRIM_LIST_HEADER* list = aperture.rotated_primitive_list();
    if (!list || list->count == 0)
        return;
    bool dark = false;
    for_each_primitive_fn(list, [&](const PRIM_TYPE* rec) {
        dark = dark || (rec->type != k_prim_filler && rec->polarity);
        return !dark;
    });
    if (!dark)
        return;
    const dPOINT at{double(position.x), double(position.y)};
    for_each_primitive_fn(list, [&](const PRIM_TYPE* rec) {
        if (rec->type != k_prim_filler)
            outline_shape([&](FlatRings& rings) { primitive_rings(rec, at, rings); });
        return true;
    });
}

// A trace or an arc at zero width (the view's "Zero Width"): its centre line, one pixel wide.
void draw_centre_line(const END_PTS& segment) {
    const double half = stroke_half_width(0);
    fill_shape([&](FlatRings& rings) {
        add_stadium(rings, {double(segment.p1.x), double(segment.p1.y)},
                    {double(segment.p2.x), double(segment.p2.y)}, half);
    });
}

} // namespace

void outline_polygon_group(const lPOLYGROUP& group) {
    SCRATCH_SCOPE scratch;
    FlatRings& rings = scratch.rings();
    add_group_rings(rings, group);
    for (size_t k = 0; k < rings.count(); ++k) {
        size_t n = 0;
        const dPOINT* ring = rings.ring(k, n);
        for (size_t i = 0; i < n; ++i)
            draw_pixel_line(ring[i], ring[(i + 1) % n]);
    }
}

namespace {

// An outline without arcs whose vertex box (kept with the polygon) lies beyond one side of the
// view box grown by two pixels draws nothing: a frame of a large layer need not scan every
// polygon of it.
bool polygon_misses_view(const lPOLYGROUP& group) {
    const lPOLY* outline = group.polygons;
    if (!outline || !outline->coords || outline->used < 2 || outline->has_arcs() ||
        outline->box.is_inverted() || !(g_view_scale.sx > 0))
        return false;
    const double margin = 2.0 / g_view_scale.sx;
    const lRECT& b = outline->box;
    return double(b.xmax) + s_offset.x < g_view_box.xmin - margin ||
           double(b.xmin) + s_offset.x > g_view_box.xmax + margin ||
           double(b.ymax) + s_offset.y < g_view_box.ymin - margin ||
           double(b.ymin) + s_offset.y > g_view_box.ymax + margin;
}

} // namespace

bool draw_region_item(const REGION& region, const APERTURE* aperture, ITEM_LINK* item,
                      const lPOINT& offset) {
    s_offset = offset;
    // The view's outline modes: "Zero Width" draws traces and arcs as their centre lines and
    // polygons as their outlines; "Pads Outlined" (with it) draws pads as their outlines.
    const bool zero_width = g_draw_callbacks.options & k_draw_zero_width;
    bool drawn = true;
    switch (region.kind) {
    case KIND_PAD:
        if (aperture && (g_draw_callbacks.options & k_draw_pads_outlined))
            outline_flash(*aperture, static_cast<PAD_ITEM*>(item)->pos);
        else if (aperture)
            draw_flash(*aperture, static_cast<PAD_ITEM*>(item)->pos);
        break;
    case KIND_TRACE:
        if (aperture && zero_width)
            draw_centre_line(static_cast<TRACE_ITEM*>(item)->seg);
        else if (aperture)
            draw_trace(*aperture, static_cast<TRACE_ITEM*>(item)->seg);
        break;
    case KIND_ARC:
        if (aperture && zero_width) {
            const lARC& arc = static_cast<ARC_ITEM*>(item)->arc;
            if (!draw_arc_ring(arc, 0))
                stroke_arc(arc, stroke_half_width(0));
        } else if (aperture)
            draw_arc(*aperture, static_cast<ARC_ITEM*>(item)->arc);
        break;
    case KIND_POLYGON: {
        const lPOLYGROUP& group = static_cast<POLY_ITEM*>(item)->group;
        if (polygon_misses_view(group))
            break;
        if (zero_width && g_draw_callbacks.on_screen)
            outline_polygon_edges(group);
        else if (zero_width)
            outline_shape([&](FlatRings& rings) { add_group_rings(rings, group); });
        else
            draw_polygon_group(group);
        break;
    }
    case KIND_COMPONENT:
        draw_component(*static_cast<COMP_ITEM_BASE*>(item), offset);
        break;
    case KIND_PATH:
        draw_routing_path(static_cast<PATH_ITEM*>(item)->path);
        break;
    default:
        drawn = false;
        break;
    }
    s_offset = {0, 0};
    return drawn;
}

bool draw_region_elements(const REGION& region, const lPOINT& offset) {
    const APERTURE* aperture = aperture_of_slot(region.slot);
    for (ITEM_LINK* item = region.first_item(); item; item = item->next)
        if (!draw_region_item(region, aperture, item, offset))
            return false;
    return region.is_leaf();
}
