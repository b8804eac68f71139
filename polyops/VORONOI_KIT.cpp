#include "polyops/VORONOI_KIT.h"

#include "geometry/EDGE_CHAIN.h"
#include "geometry/edge_builders.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/arc_circles.h"
#include "polyops/set_operations.h"

#include <boost/polygon/segment_data.hpp>
#include <boost/polygon/voronoi.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

VORONOI_KIT g_voronoi_kit;

namespace {

constexpr double PI = 3.14159265358979323846;
// Arc sites become chords of at most this sagitta for the diagram; curved diagram edges are
// sampled within it (database units).
constexpr double CHORD_SAGITTA = 0.25;
// No arc is cut into more chords than this.
constexpr int MAX_CHORDS_PER_ARC = 1 << 16;

struct SITE {
    double sx, sy, ex, ey; // traversal ends
    double cx = 0, cy = 0; // centre of an arc
    int orientation = 0;   // 0 straight, +1 counter-clockwise, -1 clockwise
    bool is_arc() const { return orientation != 0; }
    bool full_circle() const { return is_arc() && sx == ex && sy == ey; }
    double radius() const { return std::hypot(sx - cx, sy - cy); }
};

struct PIECE {
    double x1, y1, x2, y2;
    double cx = 0, cy = 0;
    bool arc = false;
    bool ccw = false;
};
using CURVE = std::vector<PIECE>;

using VPOINT = boost::polygon::point_data<int32_t>;
using VSEGMENT = boost::polygon::segment_data<int32_t>;
using DIAGRAM = boost::polygon::voronoi_diagram<double>;

double angle_of(double x, double y) {
    return std::atan2(y, x);
}

// The counter-clockwise sweep from angle a to angle b in [0, 2 pi); a full turn for equal
// angles when `full` is set.
double ccw_sweep(double a, double b, bool full) {
    double s = b - a;
    while (s < 0)
        s += 2 * PI;
    while (s >= 2 * PI)
        s -= 2 * PI;
    if (s == 0 && full)
        s = 2 * PI;
    return s;
}

// The sweep of an arc site in its own sense (2 pi for a full circle).
double site_sweep(const SITE& s) {
    const double a = angle_of(s.sx - s.cx, s.sy - s.cy), b = angle_of(s.ex - s.cx, s.ey - s.cy);
    return s.orientation > 0 ? ccw_sweep(a, b, s.full_circle()) : ccw_sweep(b, a, s.full_circle());
}

// Unit tangent of a site in its direction of travel at its start (at_end false) or end.
void site_tangent(const SITE& s, bool at_end, double& tx, double& ty) {
    if (!s.is_arc()) {
        const double dx = s.ex - s.sx, dy = s.ey - s.sy, len = std::hypot(dx, dy);
        tx = len > 0 ? dx / len : 0;
        ty = len > 0 ? dy / len : 0;
        return;
    }
    const double px = (at_end ? s.ex : s.sx) - s.cx, py = (at_end ? s.ey : s.sy) - s.cy;
    const double r = std::hypot(px, py);
    // Counter-clockwise travel turns the radius vector left.
    tx = s.orientation > 0 ? -py / r : py / r;
    ty = s.orientation > 0 ? px / r : -px / r;
}

// The distance from (x, y) to the true site.
double distance_to_site(const SITE& s, double x, double y) {
    if (!s.is_arc()) {
        const double dx = s.ex - s.sx, dy = s.ey - s.sy, l2 = dx * dx + dy * dy;
        double t = l2 > 0 ? ((x - s.sx) * dx + (y - s.sy) * dy) / l2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(x - (s.sx + t * dx), y - (s.sy + t * dy));
    }
    const double r = s.radius();
    const double d_end = std::min(std::hypot(x - s.sx, y - s.sy), std::hypot(x - s.ex, y - s.ey));
    const double px = x - s.cx, py = y - s.cy;
    const double rho = std::hypot(px, py);
    if (rho == 0)
        return r;
    if (s.full_circle())
        return std::fabs(rho - r);
    const double a = angle_of(s.sx - s.cx, s.sy - s.cy), q = angle_of(px, py);
    const double within = s.orientation > 0 ? ccw_sweep(a, q, false) : ccw_sweep(q, a, false);
    if (within <= site_sweep(s))
        return std::fabs(rho - r);
    return d_end;
}

lPOINT round_point(double x, double y) {
    return lPOINT{int32_t(std::llround(x)), int32_t(std::llround(y))};
}

} // namespace

struct VORONOI_KIT::STATE {
    std::vector<SITE> sites;
    std::vector<std::pair<size_t, size_t>> rings; // [first, last) site indices
    bool computed = false;
    std::vector<CURVE> offsets;
    bool offsets_ready = false;

    // The diagram: integer chords of the sites, each with its site.
    bool diagram_built = false;
    double ox = 0, oy = 0, scale = 1;
    std::vector<VSEGMENT> segments;
    std::vector<size_t> segment_site;
    DIAGRAM diagram;
    double sagitta = CHORD_SAGITTA;

    double to_db_x(double x) const { return x / scale + ox; }
    double to_db_y(double y) const { return y / scale + oy; }
};

VORONOI_KIT::VORONOI_KIT() : state_(std::make_unique<STATE>()) {}
VORONOI_KIT::~VORONOI_KIT() = default;

void VORONOI_KIT::reset() {
    state_ = std::make_unique<STATE>();
}

void VORONOI_KIT::release() {
    reset();
}

size_t VORONOI_KIT::site_count() const {
    return state_->sites.size();
}

void VORONOI_KIT::fail(const char* text) {
    release();
    throw std::runtime_error(std::string("Voronoi kit: ") + text);
}

void VORONOI_KIT::AddVoronoiSegment(double x1, double y1, double x2, double y2) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        fail("a segment site has a coordinate that is not a number");
    state_->computed = false;
    state_->sites.push_back(SITE{x1, y1, x2, y2, 0, 0, 0});
}

void VORONOI_KIT::AddVoronoiArc(double sx, double sy, double ex, double ey, double cx, double cy,
                                int orientation) {
    for (double v : {sx, sy, ex, ey, cx, cy})
        if (!std::isfinite(v))
            fail("an arc site has a coordinate that is not a number");
    if (orientation != 1 && orientation != -1)
        fail("an arc site has an orientation other than +1 or -1");
    if (std::hypot(sx - cx, sy - cy) <= 0)
        fail("an arc site has radius 0");
    state_->computed = false;
    state_->sites.push_back(SITE{sx, sy, ex, ey, cx, cy, orientation});
}

void VORONOI_KIT::set_chord_sagitta(double sagitta) {
    if (!(sagitta > 0) || !std::isfinite(sagitta))
        fail("the chord sagitta is not above 0");
    state_->sagitta = sagitta;
    state_->diagram_built = false;
}

void VORONOI_KIT::compute_diagram(int bound) {
    if (bound < 1)
        fail("the region bound is below 1");
    STATE& s = *state_;
    s.rings.clear();
    s.diagram_built = false;
    s.offsets.clear();
    s.offsets_ready = false;
    size_t first = 0;
    for (size_t i = 0; i < s.sites.size(); ++i) {
        const SITE& site = s.sites[i];
        if (i > first) {
            const SITE& before = s.sites[i - 1];
            if (before.ex != site.sx || before.ey != site.sy)
                fail("a site does not start where the site before it ended");
        }
        if (site.ex == s.sites[first].sx && site.ey == s.sites[first].sy) {
            s.rings.push_back({first, i + 1});
            first = i + 1;
        }
    }
    if (first != s.sites.size())
        fail("the sites do not close into rings");
    s.computed = true;
}

void VORONOI_KIT::require_computed(const char* what) {
    if (!state_->computed)
        fail(what);
}

namespace {

// Twice the signed area of a ring of sites (counter-clockwise positive), arcs included.
double ring_area2(const std::vector<SITE>& sites, size_t first, size_t last) {
    double a = 0;
    for (size_t i = first; i < last; ++i) {
        const SITE& s = sites[i];
        a += s.sx * s.ey - s.ex * s.sy;
        if (s.is_arc()) {
            const double r = s.radius(), sweep = site_sweep(s);
            // The circular segment between the chord and the arc, on the arc's turning side.
            a += double(s.orientation) * r * r * (sweep - std::sin(sweep));
        }
    }
    return a;
}

// The raw offset ring of one ring of sites: every site moved by t to side sd (+1 right, -1
// left), the joints closed.
std::vector<PIECE> raw_offset_ring(const std::vector<SITE>& sites, size_t first, size_t last,
                                   double t, int sd) {
    struct MOVED {
        std::vector<PIECE> pieces; // empty: never
        bool collapsed = false;    // an arc that shrank to nothing: the pieces run through it
    };
    const size_t n = last - first;
    std::vector<MOVED> moved(n);
    for (size_t k = 0; k < n; ++k) {
        const SITE& s = sites[first + k];
        MOVED& m = moved[k];
        if (!s.is_arc()) {
            double tx, ty;
            site_tangent(s, false, tx, ty);
            // The right normal of the direction (tx, ty) is (ty, -tx).
            const double mx = sd * t * ty, my = -sd * t * tx;
            m.pieces.push_back(PIECE{s.sx + mx, s.sy + my, s.ex + mx, s.ey + my});
            continue;
        }
        const double r = s.radius();
        // Counter-clockwise travel has its centre on the left: a move right grows the radius.
        const double r2 = s.orientation > 0 ? r + sd * t : r - sd * t;
        if (r2 <= 1e-9) {
            m.collapsed = true;
            m.pieces.push_back(PIECE{s.sx, s.sy, s.cx, s.cy});
            m.pieces.push_back(PIECE{s.cx, s.cy, s.ex, s.ey});
            continue;
        }
        const double f = r2 / r;
        PIECE p{s.cx + (s.sx - s.cx) * f,
                s.cy + (s.sy - s.cy) * f,
                s.cx + (s.ex - s.cx) * f,
                s.cy + (s.ey - s.cy) * f,
                s.cx,
                s.cy,
                true,
                s.orientation > 0};
        if (s.full_circle()) {
            // Two halves, so that no piece has equal ends.
            const double hx = s.cx - (p.x1 - s.cx), hy = s.cy - (p.y1 - s.cy);
            m.pieces.push_back(PIECE{p.x1, p.y1, hx, hy, s.cx, s.cy, true, p.ccw});
            m.pieces.push_back(PIECE{hx, hy, p.x2, p.y2, s.cx, s.cy, true, p.ccw});
        } else {
            m.pieces.push_back(p);
        }
    }
    std::vector<PIECE> out;
    out.reserve(n * 3);
    for (size_t k = 0; k < n; ++k) {
        const MOVED& prev = moved[(k + n - 1) % n];
        const MOVED& cur = moved[k];
        const SITE& a = sites[first + (k + n - 1) % n];
        const SITE& b = sites[first + k];
        const double ax = prev.pieces.back().x2, ay = prev.pieces.back().y2;
        const double bx = cur.pieces.front().x1, by = cur.pieces.front().y1;
        const double vx = b.sx, vy = b.sy; // the joint's vertex
        // Ends closer than this meet after rounding anyway; a detour through the vertex would
        // only add a needle.
        if (std::hypot(ax - bx, ay - by) > 1e-3) {
            double ux, uy, wx, wy;
            site_tangent(a, true, ux, uy);
            site_tangent(b, false, wx, wy);
            const double cross = ux * wy - uy * wx, dot = ux * wx + uy * wy;
            bool separate = sd * cross > 1e-12;
            if (std::fabs(cross) <= 1e-12 && dot < 0)
                separate = true; // a reversal parts on the offset side
            if (separate && !prev.collapsed && !cur.collapsed) {
                out.push_back(PIECE{ax, ay, bx, by, vx, vy, true, sd > 0});
            } else {
                // Where the moved sites overlap, the loop through the vertex winds the wrong
                // way round and goes with the clean-up.
                if (std::hypot(ax - vx, ay - vy) > 1e-9)
                    out.push_back(PIECE{ax, ay, vx, vy});
                if (std::hypot(bx - vx, by - vy) > 1e-9)
                    out.push_back(PIECE{vx, vy, bx, by});
            }
        }
        out.insert(out.end(), cur.pieces.begin(), cur.pieces.end());
    }
    return out;
}

// The shift and power-of-two scale under which a raw offset ring meets the Boolean engine: its
// box centre at the origin and up to 16 steps per unit, so that the engine's rounding to whole
// steps moves nothing by more than a sixteenth of a unit and keeps needle tips a few units wide.
struct RING_FRAME {
    double ox = 0, oy = 0, scale = 1;

    explicit RING_FRAME(const std::vector<PIECE>& ring) {
        double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
        auto take = [&](double x, double y) {
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        };
        for (const PIECE& p : ring) {
            take(p.x1, p.y1);
            take(p.x2, p.y2);
            if (p.arc) {
                const double r = std::hypot(p.x1 - p.cx, p.y1 - p.cy);
                take(p.cx - r, p.cy - r);
                take(p.cx + r, p.cy + r);
            }
        }
        ox = std::floor((x0 + x1) / 2);
        oy = std::floor((y0 + y1) / 2);
        const double half = std::max({x1 - ox, ox - x0, y1 - oy, oy - y0, 1.0});
        scale = 16;
        while (scale > 1 && half * scale > double(1 << 29))
            scale /= 2;
    }
    PIECE to_frame(PIECE p) const {
        p.x1 = (p.x1 - ox) * scale;
        p.y1 = (p.y1 - oy) * scale;
        p.x2 = (p.x2 - ox) * scale;
        p.y2 = (p.y2 - oy) * scale;
        p.cx = (p.cx - ox) * scale;
        p.cy = (p.cy - oy) * scale;
        return p;
    }
    double x_of(int32_t x) const { return x / scale + ox; }
    double y_of(int32_t y) const { return y / scale + oy; }
};

// A ring of the clean-up's result (in the frame) as a closed curve in database units.
CURVE curve_of_ring(const lPOLY& ring, const RING_FRAME& frame) {
    CURVE c;
    EDGE_CHAIN chain(ring, true);
    for (lPOLY_EDGE e : chain.edges) {
        e.from_clockwise_form();
        const lPOINT a = e.start_point(), b = e.end_point();
        PIECE p{frame.x_of(a.x), frame.y_of(a.y), frame.x_of(b.x), frame.y_of(b.y)};
        if (e.is_arc()) {
            p.cx = frame.x_of(e.centre.x);
            p.cy = frame.y_of(e.centre.y);
            p.arc = true;
            p.ccw = e.is_ccw();
        }
        c.push_back(p);
    }
    return c;
}

// The integer edges of a raw offset ring in the frame. Each vertex next to an arc moves, by up to
// two steps of the frame (an eighth of a unit), to an integer point on the rounded radius of
// every arc meeting there, so that completing the arcs keeps their centres: a joint arc of
// nearly half a turn (round a needle tip) would otherwise have its centre moved along the
// chord's bisector by tens of steps to fit ends rounded off its circle.
std::vector<lPOLY_EDGE> edges_in_frame(const std::vector<PIECE>& raw, const RING_FRAME& frame) {
    const size_t n = raw.size();
    std::vector<PIECE> pieces(n);
    std::vector<lPOINT> vertex(n);
    for (size_t k = 0; k < n; ++k) {
        pieces[k] = frame.to_frame(raw[k]);
        vertex[k] = round_point(pieces[k].x1, pieces[k].y1);
    }
    auto circle_of = [](const PIECE& p) {
        return ARC_CIRCLE{round_point(p.cx, p.cy),
                          int32_t(std::llround(std::hypot(p.x1 - p.cx, p.y1 - p.cy)))};
    };
    for (size_t k = 0; k < n; ++k) {
        const PIECE& before = pieces[(k + n - 1) % n];
        const PIECE& here = pieces[k];
        // Only where the pieces meet (a raw ring is closed, but be safe).
        if (round_point(before.x2, before.y2) != vertex[k])
            continue;
        std::vector<ARC_CIRCLE> circles;
        if (here.arc)
            circles.push_back(circle_of(here));
        if (before.arc && n > 1)
            circles.push_back(circle_of(before));
        if (!circles.empty())
            vertex[k] = point_on_circles(vertex[k], dPOINT(here.x1, here.y1), circles, 2);
    }
    std::vector<lPOLY_EDGE> out;
    out.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        const PIECE& p = pieces[k];
        const lPOINT a = vertex[k];
        const lPOINT b = round_point(p.x2, p.y2) == vertex[(k + 1) % n] || n == 1
                             ? vertex[(k + 1) % n]
                             : round_point(p.x2, p.y2);
        out.push_back(p.arc ? arc_edge_about(round_point(p.cx, p.cy), a, b, p.ccw)
                            : straight_edge(a, b));
    }
    return out;
}

} // namespace

void VORONOI_KIT::compute_offset(double t, bool left_side) {
    require_computed("an offset was asked for before the diagram was computed");
    if (!(t > 0) || !std::isfinite(t))
        fail("the offset distance is not above 0");
    STATE& s = *state_;
    s.offsets.clear();
    const int sd = left_side ? -1 : 1;
    try {
        for (const auto& [first, last] : s.rings) {
            const double area2 = ring_area2(s.sites, first, last);
            if (area2 == 0)
                continue;
            const std::vector<PIECE> raw = raw_offset_ring(s.sites, first, last, t, sd);
            const RING_FRAME frame(raw);
            EDGE_CHAIN chain;
            for (const lPOLY_EDGE& e : edges_in_frame(raw, frame))
                chain.append_edge(e);
            if (chain.size() < 2)
                continue;
            lPOLY ring;
            ring.assign_edge_chain(chain);
            if (ring.count < 3 || ring.is_degenerate())
                continue;
            // The region lies where the raw ring winds in the input ring's sense: counted
            // positive after a clockwise ring is turned round.
            if (area2 < 0)
                ring.reverse();
            lPOLYGROUP group(ring);
            lPOLYGROUP_CHAIN kept;
            clean_group_positive(group, kept);
            for (const lPOLYGROUP* g = kept.head; g; g = g->next)
                for (const lPOLY* p = g->polygons; p; p = p->next)
                    if (p->count >= 2)
                        s.offsets.push_back(curve_of_ring(*p, frame));
        }
    } catch (const std::bad_alloc&) {
        release();
        throw;
    } catch (const std::exception& e) {
        fail((std::string("the offset failed: ") + e.what()).c_str());
    }
    s.offsets_ready = true;
}

void VORONOI_KIT::EmitOffsetsToSink(iOFFSETS_TO_POLYGONS& sink) const {
    if (!state_->offsets_ready)
        const_cast<VORONOI_KIT*>(this)->fail("offsets were asked for before one was computed");
    for (const CURVE& c : state_->offsets) {
        sink.begin_curve();
        for (const PIECE& p : c) {
            if (p.arc && std::hypot(p.x2 - p.x1, p.y2 - p.y1) > 1e-5)
                sink.add_arc(p.x1, p.y1, p.x2, p.y2, p.cx, p.cy, p.ccw);
            else
                sink.add_line(p.x1, p.y1, p.x2, p.y2);
        }
        sink.end_curve();
    }
}

namespace {

using i128 = __int128;

int64_t cross3(const VPOINT& a, const VPOINT& b, const VPOINT& c) {
    const int64_t abx = int64_t(b.x()) - a.x(), aby = int64_t(b.y()) - a.y();
    const int64_t acx = int64_t(c.x()) - a.x(), acy = int64_t(c.y()) - a.y();
    const i128 v = i128(abx) * acy - i128(aby) * acx;
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

bool on_segment(const VPOINT& a, const VPOINT& b, const VPOINT& p) {
    return std::min(a.x(), b.x()) <= p.x() && p.x() <= std::max(a.x(), b.x()) &&
           std::min(a.y(), b.y()) <= p.y() && p.y() <= std::max(a.y(), b.y());
}

// The segments meet other than at one shared end (which Boost.Polygon allows).
bool segments_clash(const VSEGMENT& s, const VSEGMENT& t) {
    const VPOINT a = s.low(), b = s.high(), c = t.low(), d = t.high();
    const int64_t d1 = cross3(a, b, c), d2 = cross3(a, b, d);
    const int64_t d3 = cross3(c, d, a), d4 = cross3(c, d, b);
    const bool shared = a == c || a == d || b == c || b == d;
    if (d1 == 0 && d2 == 0) {
        // Collinear: they clash when they overlap in more than a shared end.
        const bool c_in = on_segment(a, b, c), d_in = on_segment(a, b, d);
        const bool a_in = on_segment(c, d, a), b_in = on_segment(c, d, b);
        int touching = int(c_in) + int(d_in) + int(a_in) + int(b_in);
        if (touching == 0)
            return false;
        return !(shared && touching == 2 && (a == c || a == d) != (b == c || b == d));
    }
    if (shared) {
        // One shared end: a clash only when the other end of one lies on the other.
        const bool a_shared = a == c || a == d;
        const VPOINT& free_s = a_shared ? b : a;
        const bool c_shared = c == a || c == b;
        const VPOINT& free_t = c_shared ? d : c;
        return (cross3(c, d, free_s) == 0 && on_segment(c, d, free_s)) ||
               (cross3(a, b, free_t) == 0 && on_segment(a, b, free_t));
    }
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    return (d1 == 0 && on_segment(a, b, c)) || (d2 == 0 && on_segment(a, b, d)) ||
           (d3 == 0 && on_segment(c, d, a)) || (d4 == 0 && on_segment(c, d, b));
}

// The index of the first pair of segments that clash, or -1: a sweep over the boxes.
bool any_clash(const std::vector<VSEGMENT>& segs) {
    std::vector<size_t> order(segs.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto xmin = [&](size_t i) { return std::min(segs[i].low().x(), segs[i].high().x()); };
    auto xmax = [&](size_t i) { return std::max(segs[i].low().x(), segs[i].high().x()); };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return xmin(a) < xmin(b); });
    for (size_t i = 0; i < order.size(); ++i) {
        const size_t a = order[i];
        const int32_t right = xmax(a);
        const int32_t ay0 = std::min(segs[a].low().y(), segs[a].high().y());
        const int32_t ay1 = std::max(segs[a].low().y(), segs[a].high().y());
        for (size_t j = i + 1; j < order.size() && xmin(order[j]) <= right; ++j) {
            const VSEGMENT& t = segs[order[j]];
            if (std::max(t.low().y(), t.high().y()) < ay0 ||
                std::min(t.low().y(), t.high().y()) > ay1)
                continue;
            if (segments_clash(segs[a], t))
                return true;
        }
    }
    return false;
}

} // namespace

void VORONOI_KIT::build_diagram() {
    STATE& s = *state_;
    if (s.diagram_built)
        return;
    // The box of the sites, arcs by their circles.
    double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const SITE& site : s.sites) {
        auto take = [&](double x, double y) {
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        };
        take(site.sx, site.sy);
        take(site.ex, site.ey);
        if (site.is_arc()) {
            const double r = site.radius();
            take(site.cx - r, site.cy - r);
            take(site.cx + r, site.cy + r);
        }
    }
    s.ox = std::floor((x0 + x1) / 2);
    s.oy = std::floor((y0 + y1) / 2);
    const double half = std::max({x1 - s.ox, s.ox - x0, y1 - s.oy, s.oy - y0, 1.0});
    s.scale = 16;
    while (half * s.scale > double(1 << 29))
        s.scale /= 2;
    auto to_int = [&](double x, double y) {
        return VPOINT(int32_t(std::llround((x - s.ox) * s.scale)),
                      int32_t(std::llround((y - s.oy) * s.scale)));
    };
    s.segments.clear();
    s.segment_site.clear();
    for (size_t i = 0; i < s.sites.size(); ++i) {
        const SITE& site = s.sites[i];
        std::vector<VPOINT> pts;
        pts.push_back(to_int(site.sx, site.sy));
        if (site.is_arc()) {
            const double r = site.radius(), sweep = site_sweep(site);
            const double step = r > s.sagitta ? 2 * std::acos(1 - s.sagitta / r) : PI / 2;
            int n = int(std::ceil(sweep / step));
            n = std::clamp(n, site.full_circle() ? 3 : 1, MAX_CHORDS_PER_ARC);
            const double a0 = angle_of(site.sx - site.cx, site.sy - site.cy);
            for (int k = 1; k < n; ++k) {
                const double a = a0 + site.orientation * sweep * k / n;
                pts.push_back(to_int(site.cx + r * std::cos(a), site.cy + r * std::sin(a)));
            }
        }
        pts.push_back(to_int(site.ex, site.ey));
        for (size_t k = 1; k < pts.size(); ++k) {
            if (pts[k] == pts[k - 1])
                continue;
            s.segments.emplace_back(pts[k - 1], pts[k]);
            s.segment_site.push_back(i);
        }
    }
    if (any_clash(s.segments))
        fail("sites cross or touch other than at their ends");
    s.diagram.clear();
    boost::polygon::construct_voronoi(s.segments.begin(), s.segments.end(), &s.diagram);
    s.diagram_built = true;
}

namespace {

struct SCALED {
    double x, y;
};

SCALED vertex_point(const DIAGRAM::vertex_type& v) {
    return SCALED{v.x(), v.y()};
}

// The point of a cell's site (scaled) nearest to p.
SCALED nearest_on_cell_site(const DIAGRAM::cell_type& cell, const std::vector<VSEGMENT>& segs,
                            SCALED p) {
    const VSEGMENT& seg = segs[cell.source_index()];
    if (cell.source_category() == boost::polygon::SOURCE_CATEGORY_SEGMENT_START_POINT)
        return SCALED{double(seg.low().x()), double(seg.low().y())};
    if (cell.source_category() == boost::polygon::SOURCE_CATEGORY_SEGMENT_END_POINT)
        return SCALED{double(seg.high().x()), double(seg.high().y())};
    const double ax = seg.low().x(), ay = seg.low().y();
    const double dx = seg.high().x() - ax, dy = seg.high().y() - ay;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - ax) * dx + (p.y - ay) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return SCALED{ax + t * dx, ay + t * dy};
}

// +1 when p lies left of the cell's segment (inside the region), -1 right, 0 on its line or
// when the cell is a point's.
int side_of_cell_segment(const DIAGRAM::cell_type& cell, const std::vector<VSEGMENT>& segs,
                         SCALED p) {
    if (!cell.contains_segment())
        return 0;
    const VSEGMENT& seg = segs[cell.source_index()];
    const double ax = seg.low().x(), ay = seg.low().y();
    const double c = (seg.high().x() - ax) * (p.y - ay) - (seg.high().y() - ay) * (p.x - ax);
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

// Even-odd test of p against all the chords (the rare fallback).
bool inside_by_parity(const std::vector<VSEGMENT>& segs, SCALED p) {
    bool in = false;
    for (const VSEGMENT& s : segs) {
        const double x0 = s.low().x(), y0 = s.low().y(), x1 = s.high().x(), y1 = s.high().y();
        if ((y0 > p.y) != (y1 > p.y)) {
            const double x = x0 + (p.y - y0) * (x1 - x0) / (y1 - y0);
            if (x > p.x)
                in = !in;
        }
    }
    return in;
}

bool edge_inside(const DIAGRAM::edge_type& e, const std::vector<VSEGMENT>& segs, SCALED a,
                 SCALED b) {
    const SCALED m{(a.x + b.x) / 2, (a.y + b.y) / 2};
    for (const DIAGRAM::cell_type* c : {e.cell(), e.twin()->cell()}) {
        for (const SCALED& p : {m, a, b}) {
            const int side = side_of_cell_segment(*c, segs, p);
            if (side != 0)
                return side > 0;
        }
    }
    return inside_by_parity(segs, m);
}

// The points of a curved edge (between a point site and a segment site), a to b, sampled
// so that no chord leaves the parabola by more than `tolerance`.
std::vector<SCALED> sample_parabola(SCALED focus, const VSEGMENT& seg, SCALED a, SCALED b,
                                    double tolerance) {
    const double lx = seg.low().x(), ly = seg.low().y();
    double dx = seg.high().x() - lx, dy = seg.high().y() - ly;
    const double len = std::hypot(dx, dy);
    dx /= len;
    dy /= len;
    // Local frame: u along the segment's line from the focus's foot, w toward the focus.
    const double fu = (focus.x - lx) * dx + (focus.y - ly) * dy;
    const double fw = -(focus.x - lx) * dy + (focus.y - ly) * dx;
    const double h = std::fabs(fw), sgn = fw >= 0 ? 1 : -1;
    auto u_of = [&](SCALED p) { return (p.x - lx) * dx + (p.y - ly) * dy - fu; };
    const double u0 = u_of(a), u1 = u_of(b);
    std::vector<SCALED> out{a};
    if (h > 0) {
        // The parabola w = (u^2 + h^2) / 2h has curvature at most 1 / h.
        const double step = std::sqrt(8 * tolerance * h);
        const int n = std::clamp(int(std::ceil(std::fabs(u1 - u0) / step)), 1, 10000);
        for (int k = 1; k < n; ++k) {
            const double u = u0 + (u1 - u0) * k / n;
            const double w = sgn * (u * u + h * h) / (2 * h);
            const double pu = fu + u;
            out.push_back(SCALED{lx + pu * dx - w * dy, ly + pu * dy + w * dx});
        }
    }
    out.push_back(b);
    return out;
}

double spoke_angle(const DIAGRAM::edge_type& e, const std::vector<VSEGMENT>& segs, SCALED p) {
    const SCALED q1 = nearest_on_cell_site(*e.cell(), segs, p);
    const SCALED q2 = nearest_on_cell_site(*e.twin()->cell(), segs, p);
    const double ax = q1.x - p.x, ay = q1.y - p.y, bx = q2.x - p.x, by = q2.y - p.y;
    return std::fabs(std::atan2(ax * by - ay * bx, ax * bx + ay * by));
}

} // namespace

void VORONOI_KIT::medial_axis(double angle, double distance, const MEDIAL_AXIS_CALLBACK& callback) {
    require_computed("the medial axis was asked for before the diagram was computed");
    STATE& s = *state_;
    build_diagram();
    const double tolerance = s.sagitta * s.scale;
    for (const DIAGRAM::edge_type& e : s.diagram.edges()) {
        if (!e.is_primary() || !e.is_finite() || &e > e.twin())
            continue;
        const SCALED a = vertex_point(*e.vertex0()), b = vertex_point(*e.vertex1());
        if (!edge_inside(e, s.segments, a, b))
            continue;
        std::vector<SCALED> pts{a, b};
        if (e.is_curved()) {
            const DIAGRAM::cell_type* pc = e.cell()->contains_point() ? e.cell() : e.twin()->cell();
            const DIAGRAM::cell_type* sc = e.cell()->contains_point() ? e.twin()->cell() : e.cell();
            const SCALED focus = nearest_on_cell_site(*pc, s.segments, a);
            pts = sample_parabola(focus, s.segments[sc->source_index()], a, b, tolerance);
        }
        // Spokes are measured inside the edge: at a vertex they may meet at the boundary.
        const SCALED mid =
            pts.size() == 2 ? SCALED{(a.x + b.x) / 2, (a.y + b.y) / 2} : pts[pts.size() / 2];
        if (angle > 0 && spoke_angle(e, s.segments, mid) < angle)
            continue;
        if (distance > 0) {
            double clearance = 0;
            for (const SCALED& p : pts) {
                const SCALED q = nearest_on_cell_site(*e.cell(), s.segments, p);
                clearance = std::max(clearance, std::hypot(q.x - p.x, q.y - p.y) / s.scale);
            }
            if (clearance < distance)
                continue;
        }
        for (size_t k = 1; k < pts.size(); ++k)
            callback(s.to_db_x(pts[k - 1].x), s.to_db_y(pts[k - 1].y), s.to_db_x(pts[k].x),
                     s.to_db_y(pts[k].y));
    }
}

void VORONOI_KIT::inscribed_circle(double& cx, double& cy, double& radius) {
    require_computed("the inscribed circle was asked for before the diagram was computed");
    STATE& s = *state_;
    cx = cy = radius = 0;
    if (s.sites.size() == 1 && s.sites[0].full_circle()) {
        cx = s.sites[0].cx;
        cy = s.sites[0].cy;
        radius = s.sites[0].radius();
        return;
    }
    build_diagram();
    double best = -1;
    for (const DIAGRAM::vertex_type& v : s.diagram.vertices()) {
        const SCALED p = vertex_point(v);
        int side = 0;
        double clearance = std::numeric_limits<double>::max();
        const double x = s.to_db_x(p.x), y = s.to_db_y(p.y);
        const DIAGRAM::edge_type* e = v.incident_edge();
        do {
            const DIAGRAM::cell_type& c = *e->cell();
            if (side == 0)
                side = side_of_cell_segment(c, s.segments, p);
            clearance = std::min(clearance,
                                 distance_to_site(s.sites[s.segment_site[c.source_index()]], x, y));
            e = e->rot_next();
        } while (e != v.incident_edge());
        if (side == 0 && !inside_by_parity(s.segments, p))
            continue;
        if (side < 0)
            continue;
        if (clearance > best) {
            best = clearance;
            cx = x;
            cy = y;
        }
    }
    radius = std::max(best, 0.0);
}
