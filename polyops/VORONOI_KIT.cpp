#include "polyops/VORONOI_KIT.h"

#include "geometry/EDGE_CHAIN.h"
#include "geometry/edge_builders.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/arc_circles.h"
#include "polyops/offset_ring_untangling.h"
#include "polyops/set_operations.h"

#include <boost/polygon/segment_data.hpp>
#include <boost/polygon/voronoi.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>

VORONOI_KIT g_voronoi_kit;
bool g_offset_rings_always_cleaned = false;
bool g_offset_concave_corners_cut = true;
bool g_offset_short_joints_joined = true;
bool g_offset_pockets_closed = true;
size_t g_offset_pockets_closed_count = 0;
size_t g_offset_rings_untangled = 0;

namespace {

constexpr double PI = 3.14159265358979323846;
// Arc sites become chords of at most this sagitta for the diagram; curved diagram edges are
// sampled within it (database units).
constexpr double CHORD_SAGITTA = 0.25;
// No arc is cut into more chords than this.
constexpr int MAX_CHORDS_PER_ARC = 1 << 16;

// The length of (x, y) where it is compared or scaled, not rounded to a whole unit and kept:
// the coordinates lie far from where squaring them overflows, and the library's hypot,
// rounded correctly, costs several square roots. A radius rounded to whole units keeps
// std::hypot (the two differ in the last place for a few pairs).
inline double length_of(double x, double y) {
    return std::sqrt(x * x + y * y);
}

struct SITE {
    double sx, sy, ex, ey; // traversal ends
    double cx = 0, cy = 0; // centre of an arc
    int orientation = 0;   // 0 straight, +1 counter-clockwise, -1 clockwise
    bool is_arc() const { return orientation != 0; }
    bool full_circle() const { return is_arc() && sx == ex && sy == ey; }
    double radius() const { return length_of(sx - cx, sy - cy); }
};

struct PIECE {
    double x1, y1, x2, y2;
    double cx = 0, cy = 0;
    bool arc = false;
    bool ccw = false;
};
using CURVE = std::vector<PIECE>;

// A piece the frame's rounding left with both ends at one point.
bool has_no_length(const PIECE& p) {
    return p.x1 == p.x2 && p.y1 == p.y2;
}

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
        const double dx = s.ex - s.sx, dy = s.ey - s.sy, len = length_of(dx, dy);
        tx = len > 0 ? dx / len : 0;
        ty = len > 0 ? dy / len : 0;
        return;
    }
    const double px = (at_end ? s.ex : s.sx) - s.cx, py = (at_end ? s.ey : s.sy) - s.cy;
    const double r = length_of(px, py);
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
        return length_of(x - (s.sx + t * dx), y - (s.sy + t * dy));
    }
    const double r = s.radius();
    const double d_end = std::min(length_of(x - s.sx, y - s.sy), length_of(x - s.ex, y - s.ey));
    const double px = x - s.cx, py = y - s.cy;
    const double rho = length_of(px, py);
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
    if (length_of(sx - cx, sy - cy) <= 0)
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

// What a piece of a raw offset ring is: a moved site, the arc closing a joint whose moved
// sites part, a piece of the detour through the vertex where they overlap, or a piece of an
// arc site moved past its centre (or of a full circle that shrank to nothing).
enum PIECE_KIND : uint8_t { MOVED_SITE, JOINT_ARC, DETOUR, COLLAPSED };

int meeting_points(const PIECE& p, const PIECE& q, double out[8]);
double piece_sweep(const PIECE& p);
double piece_sweep_from(const PIECE& p, double a);

// The length of a piece.
double piece_length(const PIECE& p) {
    if (!p.arc)
        return length_of(p.x2 - p.x1, p.y2 - p.y1);
    return piece_sweep(p) * length_of(p.x1 - p.cx, p.y1 - p.cy);
}

// How far along a piece (0 at its start, 1 at its end) a point on it lies.
double piece_parameter(const PIECE& p, double x, double y) {
    if (!p.arc) {
        const double dx = p.x2 - p.x1, dy = p.y2 - p.y1, l2 = dx * dx + dy * dy;
        return l2 > 0 ? ((x - p.x1) * dx + (y - p.y1) * dy) / l2 : 0;
    }
    const double a = angle_of(p.x1 - p.cx, p.y1 - p.cy), sweep = piece_sweep_from(p, a);
    if (sweep <= 0)
        return 0;
    const double b = angle_of(x - p.cx, y - p.cy);
    return (p.ccw ? ccw_sweep(a, b, false) : ccw_sweep(b, a, false)) / sweep;
}

// The raw offset ring of one ring of sites: every site moved by t to side sd (+1 right, -1
// left), the joints closed; the kind of every piece in `kinds`.
std::vector<PIECE> raw_offset_ring(const std::vector<SITE>& sites, size_t first, size_t last,
                                   double t, int sd, std::vector<uint8_t>& kinds) {
    // One or two pieces a site, held in place (no allocation per site).
    struct MOVED {
        PIECE pieces[2];
        uint8_t count = 0;
        bool collapsed = false; // a full circle that shrank to nothing: it runs through its centre
        bool reversed = false;  // an arc moved past its centre
        void push_back(const PIECE& p) { pieces[count++] = p; }
        const PIECE& front() const { return pieces[0]; }
        const PIECE& back() const { return pieces[count - 1]; }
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
            m.push_back(PIECE{s.sx + mx, s.sy + my, s.ex + mx, s.ey + my});
            continue;
        }
        const double r = s.radius();
        // Counter-clockwise travel has its centre on the left: a move right grows the radius.
        const double r2 = s.orientation > 0 ? r + sd * t : r - sd * t;
        if (r2 <= 1e-9 && s.full_circle()) {
            m.collapsed = true;
            m.push_back(PIECE{s.sx, s.sy, s.cx, s.cy});
            m.push_back(PIECE{s.cx, s.cy, s.ex, s.ey});
            continue;
        }
        const double f = r2 / r;
        if (r2 <= 1e-9) {
            // An arc moved past its centre: every point moves by t across it, onto the
            // arc of radius t - r on the centre's far side, turning the same way (against
            // the site's travel). Its ends lie t from the site's ends, on the joint arcs about
            // them where the neighbours meet the site at a corner; through the centre alone
            // that corner's disc of radius t was left out of the shrink (copper kept within
            // t of the boundary there). An arc of less than half a unit goes as its chord.
            const PIECE p{s.cx + (s.sx - s.cx) * f,
                          s.cy + (s.sy - s.cy) * f,
                          s.cx + (s.ex - s.cx) * f,
                          s.cy + (s.ey - s.cy) * f,
                          s.cx,
                          s.cy,
                          -r2 >= 0.5,
                          s.orientation > 0};
            m.push_back(p);
            m.reversed = true;
            continue;
        }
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
            m.push_back(PIECE{p.x1, p.y1, hx, hy, s.cx, s.cy, true, p.ccw});
            m.push_back(PIECE{hx, hy, p.x2, p.y2, s.cx, s.cy, true, p.ccw});
        } else {
            m.push_back(p);
        }
    }
    // Arcs that shrank to nothing or to less than a unit of radius, one after another, where
    // the moved neighbours on both sides end at their centres (a round corner of the offset
    // distance between the edges it joins, as on a pad whose corner radius is the shrink, often
    // drawn as two arcs about centres a fraction of a unit apart) are passed through their
    // centres alone: the way out to their ends and back, or round a circle of a fraction of a
    // unit, would lay pieces over one another along their radii, which the clean-up cannot walk.
    constexpr double k_at_centre = 2.0;
    std::vector<uint8_t> through_centre(n, 0);
    auto vanishing = [&](size_t k) {
        const SITE& s = sites[first + k];
        if (!s.is_arc() || s.full_circle())
            return false;
        const double r = s.radius();
        return moved[k].collapsed || (s.orientation > 0 ? r + sd * t : r - sd * t) <= 1.0;
    };
    for (size_t k = 0; k < n; ++k) {
        const size_t before = (k + n - 1) % n;
        if (!vanishing(k) || vanishing(before))
            continue;
        // A run of vanishing arcs from k to j, with moved sites that stay on both sides.
        size_t j = k, len = 1;
        while (len < n && vanishing((j + 1) % n)) {
            j = (j + 1) % n;
            ++len;
        }
        if (len + 2 > n)
            continue;
        const PIECE& in = moved[before].back();
        const PIECE& leave = moved[(j + 1) % n].front();
        const SITE& s0 = sites[first + k];
        const SITE& s1 = sites[first + j];
        bool near = length_of(in.x2 - s0.cx, in.y2 - s0.cy) <= k_at_centre &&
                    length_of(leave.x1 - s1.cx, leave.y1 - s1.cy) <= k_at_centre;
        for (size_t q = k; near && q != j; q = (q + 1) % n) {
            const SITE& u = sites[first + q];
            const SITE& v = sites[first + (q + 1) % n];
            near = length_of(u.cx - v.cx, u.cy - v.cy) <= k_at_centre;
        }
        for (size_t q = k, c = 0; near && c < len; q = (q + 1) % n, ++c)
            through_centre[q] = 1;
    }
    // Where the two moved sites of a joint that does not part cross, they are cut at their
    // crossing and the loop through the vertex is left out. That loop is a closed cycle of its
    // own (the crossing, the first site's moved end, the vertex, the second's moved start):
    // growing it winds round a piece of the region a second time, shrinking it winds the wrong
    // way round a piece outside it, so leaving it out keeps the region the ring winds round. At
    // a near-straight corner (a turn of thousandths of a degree) the loop is a needle the offset
    // distance long and a fraction of a unit wide, which rounding leaves with pieces running
    // side by side; in a run of short sites the needles of neighbouring corners overlap. The
    // crossing taken is the one nearest the first site's end, and it must be the one nearest
    // the second site's start too (where a moved arc crosses the other site twice). A site that
    // the cuts at its two ends would leave shorter than MIN_CUT_LENGTH keeps both of its joints'
    // loops.
    // Where the cuts at both ends of a site cross over (a short site between two that turn
    // the same way, as chords of a circle rounded to whole units, uneven in length, are), the
    // site is swallowed: its neighbours are cut where they cross each other, and it is left
    // out with both its loops, when they cross within both and each keeps MIN_CUT_LENGTH.
    std::vector<uint8_t> dropped(n, 0);
    // joint_arc[k]: the joint before site k is an arc about (joint_cx[k], joint_cy[k]), whatever
    // the turn of the sites on either side (a short site between them left out).
    std::vector<uint8_t> joint_arc(n, 0);
    std::vector<double> joint_cx(n), joint_cy(n);
    if (g_offset_concave_corners_cut && n > 2) {
        constexpr double MIN_CUT_LENGTH = 0.5;
        std::vector<uint8_t> cut(n, 0); // cut[k]: the joint at site k's start is cut
        std::vector<double> at_end(n, 1), at_start(n, 0); // parameters along the moved sites
        std::vector<double> cut_x(n), cut_y(n);
        auto single = [&](size_t k) {
            const MOVED& m = moved[k];
            return m.count == 1 && !m.collapsed && !m.reversed && !through_centre[k];
        };
        // The crossing of p and q nearest p's end, when it is also the one nearest q's start and
        // lies within both.
        auto crossing = [](const PIECE& p, const PIECE& q, double& s, double& u, double& x,
                           double& y) {
            double pts[8];
            const int m = meeting_points(p, q, pts);
            int best = -1;
            double least_u = 2;
            for (int i = 0; i < m; ++i) {
                const double si = piece_parameter(p, pts[2 * i], pts[2 * i + 1]);
                const double ui = piece_parameter(q, pts[2 * i], pts[2 * i + 1]);
                least_u = std::min(least_u, ui);
                if (best < 0 || si > s) {
                    best = i;
                    s = si;
                    u = ui;
                }
            }
            if (best < 0 || u > least_u || !(s > 0 && s < 1) || !(u > 0 && u < 1))
                return false;
            x = pts[2 * best];
            y = pts[2 * best + 1];
            return true;
        };
        for (size_t k = 0; k < n; ++k) {
            const size_t before = (k + n - 1) % n;
            if (!single(k) || !single(before))
                continue;
            const PIECE& p = moved[before].pieces[0];
            const PIECE& q = moved[k].pieces[0];
            if (length_of(p.x2 - q.x1, p.y2 - q.y1) <= 1e-3)
                continue;
            double ux, uy, wx, wy;
            site_tangent(sites[first + before], true, ux, uy);
            site_tangent(sites[first + k], false, wx, wy);
            const double turn = ux * wy - uy * wx;
            if (sd * turn > 1e-12 || (std::fabs(turn) <= 1e-12 && ux * wx + uy * wy < 0))
                continue; // the moved sites part: a joint arc closes them
            double s = 0, u = 0;
            if (!crossing(p, q, s, u, cut_x[k], cut_y[k]))
                continue;
            cut[k] = 1;
            at_end[before] = s;
            at_start[k] = u;
        }
        // Leaves site k out when the sites on either side of it cross and each keeps
        // MIN_CUT_LENGTH beyond its other cut: they are cut at that crossing.
        const auto leave_out_between = [&](size_t k) {
            const size_t a = (k + n - 1) % n, b = (k + 1) % n, c = (k + 2) % n;
            const PIECE& p = moved[a].pieces[0];
            const PIECE& q = moved[b].pieces[0];
            double s = 0, u = 0, x = 0, y = 0;
            if (!crossing(p, q, s, u, x, y))
                return false;
            const double a_from = cut[a] && !dropped[(a + n - 1) % n] ? at_start[a] : 0;
            const double b_to = cut[c] ? at_end[b] : 1;
            if ((s - a_from) * piece_length(p) < MIN_CUT_LENGTH ||
                (b_to - u) * piece_length(q) < MIN_CUT_LENGTH)
                return false;
            dropped[k] = 1;
            at_end[a] = s;
            at_start[b] = u;
            cut_x[b] = x;
            cut_y[b] = y;
            return true;
        };
        // Swallowed sites between two that are not.
        for (size_t k = 0; k < n && n > 3; ++k) {
            const size_t a = (k + n - 1) % n, b = (k + 1) % n;
            if (!cut[k] || !cut[b] || dropped[a] || dropped[b] ||
                (at_end[k] - at_start[k]) * piece_length(moved[k].pieces[0]) >= MIN_CUT_LENGTH)
                continue;
            if (!leave_out_between(k))
                continue;
            cut[k] = 0;
        }
        // An arc moved past its centre (a convex corner rounded tighter than the shrink) between
        // two sites that cross: the arc turns back between them, and with its joints it closes
        // a loop through their crossing that winds the wrong way round a piece outside the
        // region. The sites are cut at their crossing and the arc left out, as a swallowed site
        // is, when each keeps MIN_CUT_LENGTH.
        for (size_t k = 0; k < n && n > 3; ++k) {
            const MOVED& m = moved[k];
            const size_t a = (k + n - 1) % n, b = (k + 1) % n;
            if (!m.reversed || m.count != 1 || through_centre[k] || !single(a) || !single(b) ||
                dropped[a] || dropped[b] || cut[k] || cut[b])
                continue;
            if (!leave_out_between(k))
                continue;
            cut[b] = 1;
        }
        // A site the cuts leave too short keeps the loops at both its ends (and a site left out
        // beyond its end comes back).
        for (size_t k = 0; k < n; ++k) {
            if (dropped[k])
                continue;
            size_t next = (k + 1) % n;
            if (dropped[next])
                next = (next + 1) % n;
            if (!cut[k] && !cut[next])
                continue;
            const double from = cut[k] ? at_start[k] : 0, to = cut[next] ? at_end[k] : 1;
            if ((to - from) * piece_length(moved[k].pieces[0]) < MIN_CUT_LENGTH) {
                cut[k] = cut[next] = 0;
                dropped[(k + 1) % n] = 0;
            }
        }
        // A site left out whose next site lost its cut comes back.
        for (size_t k = 0; k < n; ++k)
            if (dropped[k] && !cut[(k + 1) % n])
                dropped[k] = 0;
        // A site no longer than the offset distance with a joint that parts at one end and
        // one whose moved sites overlap but do not cross at the other (a step of a unit or so in
        // a long side, where the moved sites run nearly in line): the site's neighbour beyond
        // the overlapping joint crosses the joint arc beyond the parting one, at a shallow
        // angle. The neighbour is cut there and the site left out with the loop through its
        // overlapping joint; the rest of the joint arc joins the two neighbours. So is an arc
        // moved past its centre (a shoulder rounded tighter than the shrink) whose neighbours do
        // not cross, when one of them crosses the joint arc beyond it.
        auto parts = [&](size_t before, size_t k) {
            double ux, uy, wx, wy;
            site_tangent(sites[first + before], true, ux, uy);
            site_tangent(sites[first + k], false, wx, wy);
            const double turn = ux * wy - uy * wx;
            return sd * turn > 1e-12 || (std::fabs(turn) <= 1e-12 && ux * wx + uy * wy < 0);
        };
        auto end_apart = [&](size_t before, size_t k) {
            const PIECE& p = moved[before].pieces[0];
            const PIECE& q = moved[k].pieces[0];
            return length_of(p.x2 - q.x1, p.y2 - q.y1) > 1e-3;
        };
        for (size_t k = 0; k < n && n > 3; ++k) {
            const size_t a = (k + n - 1) % n, b = (k + 1) % n, c = (k + 2) % n;
            const bool turned = moved[k].reversed && moved[k].count == 1 && !through_centre[k];
            if (!single(a) || !single(b) || dropped[a] || dropped[k] || dropped[b] ||
                joint_arc[k] || joint_arc[b] || cut[k] || cut[b] || !end_apart(a, k) ||
                !end_apart(k, b) ||
                !(turned || (single(k) && piece_length(moved[k].pieces[0]) <= t)))
                continue;
            const bool parts_before = parts(a, k), parts_after = parts(k, b);
            if (parts_before == parts_after && !(turned && parts_before))
                continue;
            PIECE& pa = moved[a].pieces[0];
            PIECE& pb = moved[b].pieces[0];
            const PIECE& pk = moved[k].pieces[0];
            const double a_from = cut[a] ? at_start[a] : 0;
            const double b_to = cut[c] ? at_end[b] : 1;
            double s = 0, u = 0, x = 0, y = 0;
            // The arc about the site's end crossing the neighbour before, or the arc about its
            // start crossing the neighbour after.
            const SITE& end = sites[first + b];
            const SITE& start = sites[first + k];
            const PIECE after{pk.x2, pk.y2, pb.x1, pb.y1, end.sx, end.sy, true, sd > 0};
            const PIECE before{pa.x2, pa.y2, pk.x1, pk.y1, start.sx, start.sy, true, sd > 0};
            if (parts_after && (turned || !parts_before) && crossing(pa, after, s, u, x, y) &&
                (s - a_from) * piece_length(pa) >= MIN_CUT_LENGTH) {
                at_end[a] = s;
                pa.x2 = x;
                pa.y2 = y;
                joint_cx[b] = end.sx;
                joint_cy[b] = end.sy;
            } else if (parts_before && (turned || !parts_after) &&
                       crossing(before, pb, s, u, x, y) &&
                       (b_to - u) * piece_length(pb) >= MIN_CUT_LENGTH) {
                at_start[b] = u;
                pb.x1 = x;
                pb.y1 = y;
                joint_cx[b] = start.sx;
                joint_cy[b] = start.sy;
            } else {
                continue;
            }
            dropped[k] = 1;
            joint_arc[b] = 1;
        }
        // A corner rounded tighter than the shrink and drawn as two or three pieces (arcs moved
        // past their centres, sites no longer than the offset distance between them, at least
        // one arc): the sites on either side of the run cross, and are cut there with the run
        // left out, as a single arc moved past its centre is.
        for (size_t k = 0; k < n && n > 5; ++k) {
            const size_t a = (k + n - 1) % n;
            if (!single(a) || dropped[a] || dropped[k] || cut[k] || joint_arc[k])
                continue;
            auto droppable = [&](size_t i) {
                if (dropped[i] || joint_arc[i] || through_centre[i] || moved[i].count != 1)
                    return false;
                return moved[i].reversed || (single(i) && piece_length(moved[i].pieces[0]) <= t);
            };
            size_t j = k, len = 0;
            bool any_turned = false;
            while (len < 3 && droppable(j) && !cut[(j + 1) % n]) {
                any_turned = any_turned || moved[j].reversed;
                j = (j + 1) % n;
                ++len;
            }
            // j: the site after the run.
            if (len < 2 || !any_turned || !single(j) || dropped[j] || j == a || joint_arc[j])
                continue;
            const size_t b = j, c = (b + 1) % n;
            PIECE& pa = moved[a].pieces[0];
            PIECE& pb = moved[b].pieces[0];
            double s = 0, u = 0, x = 0, y = 0;
            if (!crossing(pa, pb, s, u, x, y))
                continue;
            const double a_from = cut[a] ? at_start[a] : 0;
            const double b_to = cut[c] ? at_end[b] : 1;
            if ((s - a_from) * piece_length(pa) < MIN_CUT_LENGTH ||
                (b_to - u) * piece_length(pb) < MIN_CUT_LENGTH)
                continue;
            at_end[a] = s;
            at_start[b] = u;
            pa.x2 = pb.x1 = x;
            pa.y2 = pb.y1 = y;
            for (size_t i = k; i != b; i = (i + 1) % n)
                dropped[i] = 1;
        }
        for (size_t k = 0; k < n; ++k) {
            if (!cut[k] || dropped[k])
                continue;
            size_t before = (k + n - 1) % n;
            if (dropped[before])
                before = (before + n - 1) % n;
            PIECE& p = moved[before].pieces[0];
            PIECE& q = moved[k].pieces[0];
            p.x2 = q.x1 = cut_x[k];
            p.y2 = q.y1 = cut_y[k];
        }
    }
    std::vector<PIECE> out;
    out.reserve(n * 3);
    kinds.clear();
    kinds.reserve(n * 3);
    // A site's moved pieces (an arc moved past its centre onto a point goes as nothing).
    auto emit = [&](const MOVED& m) {
        for (uint8_t q = 0; q < m.count; ++q) {
            const PIECE& p = m.pieces[q];
            if (m.reversed && length_of(p.x2 - p.x1, p.y2 - p.y1) <= 1e-9)
                continue;
            if (m.reversed && !m.collapsed) {
                // An arc moved past its centre (radius t - r about the centre c) goes as its
                // chord, a detour like the loop through a vertex. Every point of the segment
                // between them lies within t - r of c, so within t of every point of the site:
                // outside a shrink, inside a grow. The arc turns the site's way about c, so its
                // chord lowers the winding in the segment by one where the ring winds the input's
                // way round it (a shrink) and raises it where it winds against it (a grow): the
                // region the ring winds round stays the same.
                out.push_back(PIECE{p.x1, p.y1, p.x2, p.y2});
                kinds.push_back(DETOUR);
                continue;
            }
            out.push_back(p);
            kinds.push_back(m.collapsed ? COLLAPSED : MOVED_SITE);
        }
    };
    for (size_t k = 0; k < n; ++k) {
        if (dropped[k])
            continue;
        size_t before = (k + n - 1) % n;
        for (size_t guard = 0; dropped[before] && guard < n; ++guard)
            before = (before + n - 1) % n;
        const MOVED& prev = moved[before];
        const MOVED& cur = moved[k];
        const SITE& a = sites[first + before];
        const SITE& b = sites[first + k];
        const double ax = prev.back().x2, ay = prev.back().y2;
        const double bx = cur.front().x1, by = cur.front().y1;
        const double vx = b.sx, vy = b.sy; // the joint's vertex
        if (joint_arc[k]) {
            if (length_of(ax - bx, ay - by) > 1e-3) {
                out.push_back(PIECE{ax, ay, bx, by, joint_cx[k], joint_cy[k], true, sd > 0});
                kinds.push_back(JOINT_ARC);
            }
            emit(cur);
            continue;
        }
        if (through_centre[k]) {
            // On to the centre, from the moved site before or the centre of the arc before; the
            // arc itself and the way out to its end are left out.
            const double fx = through_centre[before] ? a.cx : ax;
            const double fy = through_centre[before] ? a.cy : ay;
            if (length_of(fx - b.cx, fy - b.cy) > 1e-9) {
                out.push_back(PIECE{fx, fy, b.cx, b.cy});
                kinds.push_back(DETOUR);
            }
            continue;
        }
        if (through_centre[before]) {
            // Out of the centre of the arc before to the moved start of this site.
            if (length_of(bx - a.cx, by - a.cy) > 1e-9) {
                out.push_back(PIECE{a.cx, a.cy, bx, by});
                kinds.push_back(DETOUR);
            }
            emit(cur);
            continue;
        }
        // Ends closer than this meet after rounding anyway; a detour through the vertex would
        // only add a needle.
        if (length_of(ax - bx, ay - by) > 1e-3) {
            double ux, uy, wx, wy;
            site_tangent(a, true, ux, uy);
            site_tangent(b, false, wx, wy);
            const double cross = ux * wy - uy * wx, dot = ux * wx + uy * wy;
            bool separate = sd * cross > 1e-12;
            if (std::fabs(cross) <= 1e-12 && dot < 0)
                separate = true; // a reversal parts on the offset side
            if (separate && !prev.collapsed && !cur.collapsed) {
                out.push_back(PIECE{ax, ay, bx, by, vx, vy, true, sd > 0});
                kinds.push_back(JOINT_ARC);
            } else {
                // Where the moved sites overlap, the loop through the vertex winds the wrong
                // way round and goes with the clean-up.
                if (length_of(ax - vx, ay - vy) > 1e-9) {
                    out.push_back(PIECE{ax, ay, vx, vy});
                    kinds.push_back(DETOUR);
                }
                if (length_of(bx - vx, by - vy) > 1e-9) {
                    out.push_back(PIECE{vx, vy, bx, by});
                    kinds.push_back(DETOUR);
                }
            }
        }
        emit(cur);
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
                const double r = length_of(p.x1 - p.cx, p.y1 - p.cy);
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
    std::vector<lPOLY_EDGE> edges = edge_array_of(ring, true);
    c.reserve(edges.size());
    for (lPOLY_EDGE& e : edges) {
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

// The pieces of a raw offset ring in the frame, ends and centres at whole steps. Each vertex
// next to an arc moves, by up to two steps of the frame (an eighth of a unit), to an integer
// point on the rounded radius of every arc meeting there, so that completing the arcs keeps
// their centres: a joint arc of nearly half a turn (round a needle tip) would otherwise have
// its centre moved along the chord's bisector by tens of steps to fit ends rounded off its
// circle.
std::vector<PIECE> pieces_in_frame(const std::vector<PIECE>& raw, const RING_FRAME& frame) {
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
    std::vector<ARC_CIRCLE> circles; // of the vertex at hand, kept for the whole ring
    circles.reserve(2);
    for (size_t k = 0; k < n; ++k) {
        const PIECE& before = pieces[(k + n - 1) % n];
        const PIECE& here = pieces[k];
        // Only where the pieces meet (a raw ring is closed, but be safe).
        if (round_point(before.x2, before.y2) != vertex[k])
            continue;
        circles.clear();
        if (here.arc)
            circles.push_back(circle_of(here));
        if (before.arc && n > 1)
            circles.push_back(circle_of(before));
        if (!circles.empty())
            vertex[k] = point_on_circles(vertex[k], dPOINT(here.x1, here.y1), circles, 2);
    }
    std::vector<PIECE> out;
    out.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        const PIECE& p = pieces[k];
        const lPOINT a = vertex[k];
        const lPOINT b = round_point(p.x2, p.y2) == vertex[(k + 1) % n] || n == 1
                             ? vertex[(k + 1) % n]
                             : round_point(p.x2, p.y2);
        const lPOINT c = round_point(p.cx, p.cy);
        out.push_back(PIECE{double(a.x), double(a.y), double(b.x), double(b.y), double(c.x),
                            double(c.y), p.arc, p.ccw});
    }
    return out;
}

lPOINT start_of(const PIECE& p) {
    return lPOINT{int32_t(p.x1), int32_t(p.y1)};
}
lPOINT end_of(const PIECE& p) {
    return lPOINT{int32_t(p.x2), int32_t(p.y2)};
}

lPOLY_EDGE edge_of_piece(const PIECE& p) {
    return p.arc ? arc_edge_about(round_point(p.cx, p.cy), start_of(p), end_of(p), p.ccw)
                 : straight_edge(start_of(p), end_of(p));
}

// Within this many steps of the frame, pieces of a ring count as meeting: the Boolean engine
// rounds crossings to whole steps and moves pieces that pass within a step of a rounded point
// onto it, so a ring that comes this close to itself is left to it.
constexpr double NEAR_STEPS = 4;
// Pieces leaving one point closer in direction than this (radians) may run along each other.
constexpr double MIN_PARTING = 0.01;
// Where two pieces cross to cut a loop off the ring, and where the loop leaves the ring there,
// they may part at a tenth of that: the loop goes, and the ring turns by the crossing's angle
// at a point rounded to a whole step, moved along the pieces by at most half a step over the
// angle (500 steps here) and across them by half a step. The checks after the cuts still keep
// the ring's pieces and the loops apart everywhere else. (A side that steps by a unit, where a
// joint arc of a large offset crosses the moved side beyond it, went to the engine whole.)
constexpr double MIN_CROSSING_PARTING = 0.001;

using i128 = __int128;

// Whether two unit vectors lie closer in direction than MIN_PARTING. The arc tangent is taken
// only near the limit: for a positive dot product d the angle is atan(c / d) of the cross
// product's size c, above the limit when c > 0.02 d and below it when c < 0.005 d; a negative
// dot product parts them by more than a right angle.
bool closer_than_parting(double ux, double uy, double wx, double wy) {
    static_assert(MIN_PARTING > 0.005 && MIN_PARTING < 0.0199);
    const double c = std::fabs(ux * wy - uy * wx), d = ux * wx + uy * wy;
    if (d > 0) {
        if (c > 0.02 * d)
            return false;
        if (c < 0.005 * d)
            return true;
    } else if (d < 0) {
        return false;
    }
    return std::fabs(std::atan2(ux * wy - uy * wx, d)) < MIN_PARTING;
}

double arc_radius(const PIECE& p) {
    return std::max(length_of(p.x1 - p.cx, p.y1 - p.cy), length_of(p.x2 - p.cx, p.y2 - p.cy));
}

// The sweep of an arc piece in its own sense, its start's angle `a` already taken.
double piece_sweep_from(const PIECE& p, double a) {
    const double b = angle_of(p.x2 - p.cx, p.y2 - p.cy);
    return p.ccw ? ccw_sweep(a, b, false) : ccw_sweep(b, a, false);
}

// The sweep of an arc piece in its own sense.
double piece_sweep(const PIECE& p) {
    return piece_sweep_from(p, angle_of(p.x1 - p.cx, p.y1 - p.cy));
}

// Whether the direction (dx, dy) from the centre lies within the arc's sweep.
bool within_sweep(const PIECE& p, double dx, double dy) {
    const double a = angle_of(p.x1 - p.cx, p.y1 - p.cy), q = angle_of(dx, dy);
    return (p.ccw ? ccw_sweep(a, q, false) : ccw_sweep(q, a, false)) <= piece_sweep_from(p, a);
}

struct BOX {
    double x0, y0, x1, y1;
};

BOX box_of(const PIECE& p) {
    BOX b{std::min(p.x1, p.x2), std::min(p.y1, p.y2), std::max(p.x1, p.x2), std::max(p.y1, p.y2)};
    if (p.arc) {
        const double r = arc_radius(p);
        // within_sweep for the four axis directions, the arc's angles taken once.
        const double a = angle_of(p.x1 - p.cx, p.y1 - p.cy), sweep = piece_sweep_from(p, a);
        auto within = [&](double x, double y) {
            const double q = angle_of(x, y);
            return (p.ccw ? ccw_sweep(a, q, false) : ccw_sweep(q, a, false)) <= sweep;
        };
        if (within(1, 0))
            b.x1 = std::max(b.x1, p.cx + r);
        if (within(-1, 0))
            b.x0 = std::min(b.x0, p.cx - r);
        if (within(0, 1))
            b.y1 = std::max(b.y1, p.cy + r);
        if (within(0, -1))
            b.y0 = std::min(b.y0, p.cy - r);
    }
    return b;
}

double point_segment_distance(double px, double py, const PIECE& s) {
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((px - s.x1) * dx + (py - s.y1) * dy) / l2, 0.0, 1.0) : 0;
    return length_of(px - (s.x1 + t * dx), py - (s.y1 + t * dy));
}

double point_arc_distance(double px, double py, const PIECE& a) {
    const double dx = px - a.cx, dy = py - a.cy;
    const double ends = std::min(length_of(px - a.x1, py - a.y1), length_of(px - a.x2, py - a.y2));
    if ((dx != 0 || dy != 0) && within_sweep(a, dx, dy))
        return std::min(ends, std::fabs(length_of(dx, dy) - arc_radius(a)));
    return ends;
}

double point_piece_distance(double px, double py, const PIECE& p) {
    return p.arc ? point_arc_distance(px, py, p) : point_segment_distance(px, py, p);
}

double side_of(const PIECE& s, double px, double py) {
    return (s.x2 - s.x1) * (py - s.y1) - (s.y2 - s.y1) * (px - s.x1);
}

// The points where the circle of arc `a` meets the segment's line within the segment.
int segment_circle_points(const PIECE& s, const PIECE& a, double out[4]) {
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1, l2 = dx * dx + dy * dy;
    if (l2 == 0)
        return 0;
    const double r = arc_radius(a);
    const double t0 = ((a.cx - s.x1) * dx + (a.cy - s.y1) * dy) / l2;
    const double fx = s.x1 + t0 * dx - a.cx, fy = s.y1 + t0 * dy - a.cy;
    const double h2 = r * r - (fx * fx + fy * fy);
    if (h2 < 0)
        return 0;
    const double dt = std::sqrt(h2 / l2);
    int n = 0;
    for (double t : {t0 - dt, t0 + dt})
        if (t >= 0 && t <= 1) {
            out[2 * n] = s.x1 + t * dx;
            out[2 * n + 1] = s.y1 + t * dy;
            ++n;
        }
    return n;
}

// The points where the circles of two arcs meet.
int circle_points(const PIECE& a, const PIECE& b, double out[4]) {
    const double ra = arc_radius(a), rb = arc_radius(b);
    const double dx = b.cx - a.cx, dy = b.cy - a.cy, d = length_of(dx, dy);
    if (d == 0 || d > ra + rb || d < std::fabs(ra - rb))
        return 0;
    const double along = (d * d + ra * ra - rb * rb) / (2 * d);
    const double h = std::sqrt(std::max(0.0, ra * ra - along * along));
    const double mx = a.cx + along * dx / d, my = a.cy + along * dy / d;
    out[0] = mx - h * dy / d;
    out[1] = my + h * dx / d;
    out[2] = mx + h * dy / d;
    out[3] = my - h * dx / d;
    return 2;
}

// The points where the circles (or lines) of two pieces, one of them an arc, meet within the
// straight one: candidates of meeting_points before the arcs' sweeps are tested.
int circle_meeting_points(const PIECE& p, const PIECE& q, double pts[4]) {
    return !p.arc ? segment_circle_points(p, q, pts)
           : !q.arc ? segment_circle_points(q, p, pts)
                    : circle_points(p, q, pts);
}

// Whether a point of the circles lies within the sweep of every arc of the two.
bool within_sweeps(const PIECE& p, const PIECE& q, double x, double y) {
    return (!p.arc || within_sweep(p, x - p.cx, y - p.cy)) &&
           (!q.arc || within_sweep(q, x - q.cx, y - q.cy));
}

// The points where two pieces meet (at most four; straight pieces that cross give one).
int meeting_points(const PIECE& p, const PIECE& q, double out[8]) {
    if (!p.arc && !q.arc) {
        const double d1 = side_of(p, q.x1, q.y1), d2 = side_of(p, q.x2, q.y2);
        const double d3 = side_of(q, p.x1, p.y1), d4 = side_of(q, p.x2, p.y2);
        if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) &&
            ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
            const double t = d3 / (d3 - d4);
            out[0] = p.x1 + t * (p.x2 - p.x1);
            out[1] = p.y1 + t * (p.y2 - p.y1);
            return 1;
        }
        return 0;
    }
    double pts[4];
    const int n = circle_meeting_points(p, q, pts);
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const double x = pts[2 * i], y = pts[2 * i + 1];
        if (!within_sweeps(p, q, x, y))
            continue;
        out[2 * m] = x;
        out[2 * m + 1] = y;
        ++m;
    }
    return m;
}

// The distance between two pieces (0 where they meet).
double piece_distance(const PIECE& p, const PIECE& q) {
    double pts[8];
    if (meeting_points(p, q, pts) > 0)
        return 0;
    double d = std::min({point_piece_distance(p.x1, p.y1, q), point_piece_distance(p.x2, p.y2, q),
                         point_piece_distance(q.x1, q.y1, p), point_piece_distance(q.x2, q.y2, p)});
    if (p.arc != q.arc) {
        // The arc's point nearest the segment's line, where that lies beside the segment.
        const PIECE& s = p.arc ? q : p;
        const PIECE& a = p.arc ? p : q;
        const double dx = s.x2 - s.x1, dy = s.y2 - s.y1, l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? ((a.cx - s.x1) * dx + (a.cy - s.y1) * dy) / l2 : -1;
        if (t > 0 && t < 1) {
            const double fx = s.x1 + t * dx - a.cx, fy = s.y1 + t * dy - a.cy;
            const double f = length_of(fx, fy);
            if (f > 0 && within_sweep(a, fx, fy))
                d = std::min(d, std::fabs(f - arc_radius(a)));
        }
    } else if (p.arc) {
        // Nearest points of two circles lie on the line through their centres.
        const double dx = q.cx - p.cx, dy = q.cy - p.cy, len = length_of(dx, dy);
        if (len > 0) {
            const double ux = dx / len, uy = dy / len, rp = arc_radius(p), rq = arc_radius(q);
            for (int sp : {-1, 1})
                for (int sq : {-1, 1})
                    if (within_sweep(p, sp * ux, sp * uy) && within_sweep(q, sq * ux, sq * uy))
                        d = std::min(d, length_of(p.cx + sp * rp * ux - (q.cx + sq * rq * ux),
                                                  p.cy + sp * rp * uy - (q.cy + sq * rq * uy)));
        } else if (std::fabs(arc_radius(p) - arc_radius(q)) < d) {
            // Concentric: apart by the radii where their sweeps overlap.
            for (const PIECE* a : {&p, &q}) {
                const PIECE& o = a == &p ? q : p;
                if (within_sweep(o, a->x1 - a->cx, a->y1 - a->cy) ||
                    within_sweep(o, a->x2 - a->cx, a->y2 - a->cy))
                    d = std::min(d, std::fabs(arc_radius(p) - arc_radius(q)));
            }
        }
    }
    return d;
}

// The unit direction in which a piece leaves its end (at_end) or its start.
void leaving_direction(const PIECE& p, bool at_end, double& dx, double& dy) {
    if (!p.arc) {
        const double len = length_of(p.x2 - p.x1, p.y2 - p.y1);
        dx = (p.x2 - p.x1) / len * (at_end ? -1 : 1);
        dy = (p.y2 - p.y1) / len * (at_end ? -1 : 1);
        return;
    }
    const double rx = (at_end ? p.x2 : p.x1) - p.cx, ry = (at_end ? p.y2 : p.y1) - p.cy;
    const double r = length_of(rx, ry);
    // Counter-clockwise travel turns the radius vector left; leaving by the end goes back.
    const bool left = p.ccw != at_end;
    dx = left ? -ry / r : ry / r;
    dy = left ? rx / r : -rx / r;
}

// Two pieces that share the point (x, y) part there and meet nowhere else.
bool part_cleanly(const PIECE& p, bool p_at_end, const PIECE& q, bool q_at_end, double x,
                  double y) {
    double ux, uy, wx, wy;
    leaving_direction(p, p_at_end, ux, uy);
    leaving_direction(q, q_at_end, wx, wy);
    if (closer_than_parting(ux, uy, wx, wy))
        return false;
    if (!p.arc && !q.arc)
        return true;
    // One of the circles' meeting points is usually the shared point itself: the sweeps (arc
    // tangents) are tested only for those farther away.
    double pts[4];
    const int n = circle_meeting_points(p, q, pts);
    for (int i = 0; i < n; ++i)
        if (length_of(pts[2 * i] - x, pts[2 * i + 1] - y) > NEAR_STEPS &&
            within_sweeps(p, q, pts[2 * i], pts[2 * i + 1]))
            return false;
    return true;
}

// Where a crossing cuts a loop off the ring: whether a ring piece and a piece of the loop that
// share the rounded crossing (x, y) part there by at least MIN_CROSSING_PARTING and meet
// nowhere else. The crossing was worked out on the pieces' circles (an arc's radius is its
// farther end's) and rounded, so each circle passes within about 0.7 step of (x, y), and where
// the pieces leave (x, y) at a small angle their circles meet again within a step or two over
// its sine, up to a hundred steps away at a few thousandths of a radian: that meeting point,
// the nearest within NEAR_STEPS over the sine, is the crossing itself moved by the rounding
// (where the pieces do cross there, the region changes by a lens under two steps across). Any
// other meeting point within both sweeps and farther than NEAR_STEPS is a meeting.
bool part_cleanly_at_crossing(const PIECE& p, bool p_at_end, const PIECE& q, bool q_at_end,
                              double x, double y) {
    double ux, uy, wx, wy;
    leaving_direction(p, p_at_end, ux, uy);
    leaving_direction(q, q_at_end, wx, wy);
    const double cross = std::fabs(ux * wy - uy * wx), dot = ux * wx + uy * wy;
    if (std::atan2(cross, dot) < MIN_CROSSING_PARTING)
        return false;
    if (!p.arc && !q.arc)
        return true;
    // Pieces leaving at more than a right angle do not run along each other near (x, y).
    const double reach = dot > 0 ? std::max(NEAR_STEPS, NEAR_STEPS / cross) : NEAR_STEPS;
    double pts[4];
    const int n = circle_meeting_points(p, q, pts);
    int crossing = -1;
    double nearest = reach, d[2] = {0, 0};
    for (int i = 0; i < n; ++i) {
        d[i] = length_of(pts[2 * i] - x, pts[2 * i + 1] - y);
        if (d[i] <= nearest) {
            nearest = d[i];
            crossing = i;
        }
    }
    for (int i = 0; i < n; ++i)
        if (i != crossing && d[i] > NEAR_STEPS && within_sweeps(p, q, pts[2 * i], pts[2 * i + 1]))
            return false;
    return true;
}

// The direction of travel (not of unit length) of a piece at its point (x, y).
void travel_direction(const PIECE& p, double x, double y, double& dx, double& dy) {
    if (!p.arc) {
        dx = p.x2 - p.x1;
        dy = p.y2 - p.y1;
        return;
    }
    const double rx = x - p.cx, ry = y - p.cy;
    dx = p.ccw ? -ry : ry;
    dy = p.ccw ? rx : -rx;
}

// Leaves out the pieces marked gone, keeping the order of the others and their kinds.
void drop_marked(std::vector<PIECE>& pieces, std::vector<uint8_t>& kinds,
                 const std::vector<uint8_t>& gone) {
    size_t w = 0;
    for (size_t k = 0; k < pieces.size(); ++k)
        if (!gone[k]) {
            pieces[w] = pieces[k];
            kinds[w] = kinds[k];
            ++w;
        }
    pieces.resize(w);
    kinds.resize(w);
}

// A joint arc whose ends the frame's rounding leaves within NEAR_STEPS of each other (two moved
// sites that nearly meet, as two arcs of a pad's clearance do where they turn a thousandth of
// a degree) is left out and the sites meet at the middle of its chord, no more than half of
// NEAR_STEPS from either site. Kept, it lies so close to both that the untangling reads the two
// sites as running along each other and hands the whole ring to the Boolean engine, whose
// snapping joins them the same way.
void join_short_joints(std::vector<PIECE>& pieces, std::vector<uint8_t>& kinds) {
    const size_t n = pieces.size();
    if (n < 5 || kinds.size() != n)
        return;
    auto length = [](const PIECE& p) { return length_of(p.x2 - p.x1, p.y2 - p.y1); };
    std::vector<uint8_t> gone(n, 0);
    size_t left = n;
    for (size_t k = 0; k < n && left > 4; ++k) {
        const PIECE& j = pieces[k];
        if (kinds[k] != JOINT_ARC || length(j) > NEAR_STEPS)
            continue;
        const size_t before = (k + n - 1) % n, after = (k + 1) % n;
        // Not near a detour, whose loop may be cut off where a site crosses this joint.
        if (gone[before] || gone[after] || kinds[before] != MOVED_SITE ||
            kinds[after] != MOVED_SITE || kinds[(k + n - 2) % n] == DETOUR ||
            kinds[(k + 2) % n] == DETOUR || length(pieces[before]) <= 4 * NEAR_STEPS ||
            length(pieces[after]) <= 4 * NEAR_STEPS)
            continue;
        const double mx = std::round((j.x1 + j.x2) / 2), my = std::round((j.y1 + j.y2) / 2);
        pieces[before].x2 = pieces[after].x1 = mx;
        pieces[before].y2 = pieces[after].y1 = my;
        gone[k] = 1;
        --left;
    }
    if (left != n)
        drop_marked(pieces, kinds, gone);
}

// A detour through a vertex whose two ends rounded to one point (two moved arcs of nearly one
// circle meeting at a tangent) is a needle of no width: left out, the pieces on either side meet
// there.
void drop_returning_detours(std::vector<PIECE>& pieces, std::vector<uint8_t>& kinds) {
    const size_t n = pieces.size();
    if (n < 5 || kinds.size() != n)
        return;
    std::vector<uint8_t> gone(n, 0);
    size_t left = n;
    for (size_t k = 0; k + 1 < n && left > 4; ++k) {
        const PIECE& p = pieces[k];
        const PIECE& q = pieces[k + 1];
        if (kinds[k] == DETOUR && kinds[k + 1] == DETOUR && p.x1 == q.x2 &&
            p.y1 == q.y2 && (k == 0 || kinds[k - 1] != DETOUR) &&
            (k + 2 == n || kinds[k + 2] != DETOUR)) {
            gone[k] = gone[k + 1] = 1;
            left -= 2;
        }
    }
    if (left != n)
        drop_marked(pieces, kinds, gone);
}

double shoelace2(const std::vector<PIECE>& ring) {
    double a = 0;
    for (const PIECE& p : ring) {
        a += p.x1 * p.y2 - p.x2 * p.y1;
        if (p.arc) {
            const double r = arc_radius(p), sweep = piece_sweep(p);
            a += (p.ccw ? 1 : -1) * r * r * (sweep - std::sin(sweep));
        }
    }
    return a;
}

// The number of times a closed chain of pieces winds counter-clockwise round a point that lies
// on none of them: the angles its pieces' chords subtend there, and a whole turn more for an
// arc whose segment between chord and arc holds the point.
int winding_round(const std::vector<PIECE>& chain, double x, double y) {
    double total = 0;
    for (const PIECE& p : chain) {
        const double ax = p.x1 - x, ay = p.y1 - y, bx = p.x2 - x, by = p.y2 - y;
        total += std::atan2(ax * by - ay * bx, ax * bx + ay * by);
        if (p.arc && length_of(x - p.cx, y - p.cy) < arc_radius(p)) {
            // A counter-clockwise arc runs to the right of its chord, a clockwise one to the
            // left.
            const double side = (p.x2 - p.x1) * (y - p.y1) - (p.y2 - p.y1) * (x - p.x1);
            if (p.ccw ? side < 0 : side > 0)
                total += p.ccw ? 2 * PI : -2 * PI;
        }
    }
    return int(std::lround(total / (2 * PI)));
}

// Whether a loop cut off the ring winds `sign`'s way (+1 counter-clockwise) round every point it
// winds round at all: its pieces, but for consecutive ones, keep more than half a step apart,
// or two of them meet at a single point and the loop split there into two loops (each running
// from that point round to it again) does so on both sides. The loop's winding is the sum of
// its two parts' wherever they meet, each a simple loop winding `sign`'s way round its inside.
// A concave corner's loop whose swallowed sites cross each other is split so, and so is one
// whose joint arc crosses a moved side or another joint arc (beside a via, a pad's round
// corner); anything else near itself (two pieces meeting twice, or coming within half a step
// without meeting) is left to the engine.
bool loop_winds_one_way(const std::vector<PIECE>& loop, int sign, int depth = 0) {
    const size_t n = loop.size();
    if (n < 3 || n > 64)
        return false;
    std::vector<BOX> boxes(n);
    for (size_t k = 0; k < n; ++k)
        boxes[k] = box_of(loop[k]);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j + 1 == n)
                continue; // consecutive round the loop's end
            const BOX& a = boxes[i];
            const BOX& b = boxes[j];
            if (b.x0 > a.x1 + 1 || b.x1 < a.x0 - 1 || b.y0 > a.y1 + 1 || b.y1 < a.y0 - 1)
                continue;
            if (piece_distance(loop[i], loop[j]) > 0.5)
                continue;
            double pts[8];
            if (depth >= 8 || meeting_points(loop[i], loop[j], pts) != 1)
                return false;
            const double x = pts[0], y = pts[1];
            PIECE i_to = loop[i], i_from = loop[i], j_to = loop[j], j_from = loop[j];
            i_to.x2 = i_from.x1 = j_to.x2 = j_from.x1 = x;
            i_to.y2 = i_from.y1 = j_to.y2 = j_from.y1 = y;
            for (const PIECE* p : {&i_to, &i_from, &j_to, &j_from})
                if (!(length_of(p->x2 - p->x1, p->y2 - p->y1) > 0))
                    return false;
            std::vector<PIECE> inner{i_from}, outer{j_from};
            for (size_t k = i + 1; k < j; ++k)
                inner.push_back(loop[k]);
            inner.push_back(j_to);
            for (size_t k = j + 1; k < n; ++k)
                outer.push_back(loop[k]);
            for (size_t k = 0; k < i; ++k)
                outer.push_back(loop[k]);
            outer.push_back(i_to);
            return loop_winds_one_way(inner, sign, depth + 1) &&
                   loop_winds_one_way(outer, sign, depth + 1);
        }
    return sign * shoelace2(loop) > 0;
}

// A ring whose only tangles are the loops through the vertices of joints whose moved sites
// overlap needs no clean-up: each loop is cut off where its two pieces cross, and what is left
// is the region. This holds when the trimmed ring is simple and turns the input's way (sense
// +1 or -1), each loop lies outside it and winds the other way or lies inside it and winds its
// way (which side follows from the ring's turn where the loop was cut off), and nothing else
// comes within a few steps of anything. The region's ring, in database units and turning the
// input's way, is then appended to `out` and true returned; false leaves `out` alone (the
// Boolean engine is needed).
bool untangled_offset_ring(const std::vector<PIECE>& pieces, const std::vector<uint8_t>& kinds,
                           int sense, const RING_FRAME& frame, std::vector<CURVE>& out) {
    const size_t n = pieces.size();
    if (n < 3 || kinds.size() != n)
        return false;
    for (size_t k = 0; k < n; ++k) {
        const PIECE& p = pieces[k];
        if (kinds[k] == COLLAPSED)
            return false;
        if (has_no_length(p)) {
            // A piece the frame's rounding left with no length (a joint arc or a detour of a
            // fraction of a step) is nothing: its neighbours meet there.
            std::vector<PIECE> kept_pieces;
            std::vector<uint8_t> kept_kinds;
            for (size_t j = 0; j < n; ++j)
                if (!has_no_length(pieces[j])) {
                    kept_pieces.push_back(pieces[j]);
                    kept_kinds.push_back(kinds[j]);
                }
            return untangled_offset_ring(kept_pieces, kept_kinds, sense, frame, out);
        }
        if (p.arc && (arc_radius(p) <= NEAR_STEPS || piece_sweep(p) > PI))
            return false;
    }
    // The pieces are taken from the longest straight site on, which no loop swallows.
    size_t start = n;
    double longest = -1;
    for (size_t k = 0; k < n; ++k) {
        const PIECE& p = pieces[k];
        const double len = length_of(p.x2 - p.x1, p.y2 - p.y1);
        if (kinds[k] == MOVED_SITE && !p.arc && len > longest) {
            longest = len;
            start = k;
        }
    }
    if (start == n)
        return false;
    auto at = [&](size_t i) -> const PIECE& { return pieces[(start + i) % n]; };
    auto kind = [&](size_t i) { return kinds[(start + i) % n]; };
    // A loop is cut off where two pieces of the ring cross: moved sites, straight or arcs, and
    // the joint arcs between them (beyond a swallowed short site, the site on one side often
    // crosses the joint arc on the other).
    auto cuts = [&](size_t i) { return kind(i) == MOVED_SITE || kind(i) == JOINT_ARC; };
    auto crossing_of = [](const PIECE& a, const PIECE& b, double& x, double& y) {
        if (!a.arc && !b.arc) {
            const double d1 = side_of(a, b.x1, b.y1), d2 = side_of(a, b.x2, b.y2);
            const double d3 = side_of(b, a.x1, a.y1), d4 = side_of(b, a.x2, a.y2);
            if (!(((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) &&
                  ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))))
                return false;
            const double ta = d3 / (d3 - d4);
            x = std::round(a.x1 + ta * (a.x2 - a.x1));
            y = std::round(a.y1 + ta * (a.y2 - a.y1));
            return true;
        }
        // With an arc: of the points where the pieces cross (not touch), the one nearest the
        // end of `a`, so that the loop is the smallest; a wrong pick fails the checks below.
        double pts[8];
        const int count = meeting_points(a, b, pts);
        double nearest = std::numeric_limits<double>::max();
        for (int k = 0; k < count; ++k) {
            const double px = pts[2 * k], py = pts[2 * k + 1];
            double ux, uy, wx, wy;
            travel_direction(a, px, py, ux, uy);
            travel_direction(b, px, py, wx, wy);
            const double turn = std::atan2(std::fabs(ux * wy - uy * wx), ux * wx + uy * wy);
            if (std::min(turn, PI - turn) < MIN_CROSSING_PARTING)
                continue;
            const double to_end =
                a.arc ? (a.ccw ? ccw_sweep(angle_of(px - a.cx, py - a.cy),
                                           angle_of(a.x2 - a.cx, a.y2 - a.cy), false)
                               : ccw_sweep(angle_of(a.x2 - a.cx, a.y2 - a.cy),
                                           angle_of(px - a.cx, py - a.cy), false)) *
                            arc_radius(a)
                      : length_of(a.x2 - px, a.y2 - py);
            if (to_end < nearest) {
                nearest = to_end;
                x = std::round(px);
                y = std::round(py);
            }
        }
        return nearest < std::numeric_limits<double>::max();
    };
    // Each loop runs from the site before it (first) to the site after it (last), which cross
    // at (x, y). Where sites shorter than the offset are swallowed, the sites that cross lie
    // a few sites away from the detour on either side, and everything between goes with the
    // loop; loops that overlap become one.
    struct LOOP {
        size_t first, last; // indices from the start
        double x, y;
    };
    std::vector<LOOP> spans;
    constexpr size_t REACH = 32;
    // The candidates of cross_between, kept for the whole ring.
    std::vector<size_t> before, after;
    before.reserve(REACH);
    after.reserve(REACH);
    for (size_t i = 1; i < n; ++i) {
        if (kind(i) != DETOUR || kind(i - 1) == DETOUR)
            continue;
        size_t d_end = i;
        while (d_end < n && kind(d_end) == DETOUR)
            ++d_end;
        // The nearest straight sites at or before `lo` and at or after `hi` that cross.
        auto cross_between = [&](size_t lo, size_t hi, LOOP& loop) {
            before.clear();
            after.clear();
            for (size_t k = lo + 1; k-- > 0 && before.size() < REACH;)
                if (cuts(k))
                    before.push_back(k);
            for (size_t k = hi; k <= n && after.size() < REACH; ++k)
                if (k == n || cuts(k))
                    after.push_back(k);
            for (size_t sum = 0; sum + 1 < before.size() + after.size(); ++sum)
                for (size_t p = 0; p <= sum; ++p) {
                    const size_t q = sum - p;
                    if (p < before.size() && q < after.size() &&
                        crossing_of(at(before[p]), at(after[q]), loop.x, loop.y)) {
                        loop.first = before[p];
                        loop.last = after[q];
                        return true;
                    }
                }
            return false;
        };
        LOOP loop{};
        if (!cross_between(i - 1, d_end, loop))
            return false;
        // Loops that overlap become one, cut off where sites beyond both cross; so do two
        // loops that cut one site between them at crossings in the wrong order (the site is
        // swallowed too).
        auto overlaps = [&](const LOOP& before, const LOOP& after) {
            if (before.last != after.first)
                return before.last > after.first;
            const PIECE& p = at(after.first);
            return (after.x - before.x) * (p.x2 - p.x1) + (after.y - before.y) * (p.y2 - p.y1) <= 0;
        };
        while (!spans.empty() && overlaps(spans.back(), loop)) {
            const size_t lo = std::min(loop.first, spans.back().first);
            const size_t hi = std::max(loop.last, spans.back().last);
            spans.pop_back();
            if (!cross_between(lo, hi, loop))
                return false;
        }
        spans.push_back(loop);
        i = d_end;
    }
    // The ring: the sites and joints outside the loops, the sites on either side of a loop
    // cut at its crossing (a site between two loops at both ends, still running its way).
    std::vector<PIECE> trimmed(n);
    std::vector<char> swallowed(n, 0);
    for (size_t i = 0; i < n; ++i)
        trimmed[i] = at(i);
    for (const LOOP& loop : spans) {
        for (size_t k = loop.first + 1; k < loop.last; ++k)
            swallowed[k] = 1;
        trimmed[loop.first].x2 = loop.x;
        trimmed[loop.first].y2 = loop.y;
        trimmed[loop.last % n].x1 = loop.x;
        trimmed[loop.last % n].y1 = loop.y;
    }
    std::vector<PIECE> ring;
    std::vector<size_t> ring_index(n, 0);
    ring.reserve(n);
    // A piece cut down to nothing (a crossing rounded onto its other end) goes: the pieces on
    // either side of it meet at the crossing.
    std::vector<char> emptied(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (swallowed[i])
            continue;
        const PIECE& p = trimmed[i];
        if (has_no_length(p)) {
            emptied[i] = 1;
            continue;
        }
        // A cut piece still runs its way: a straight one in its direction, an arc within its
        // sweep (a crossing rounded past an end turns it nearly all the way round).
        if (!p.arc &&
            ((p.x2 - p.x1) * (at(i).x2 - at(i).x1) + (p.y2 - p.y1) * (at(i).y2 - at(i).y1) <= 0))
            return false;
        if (p.arc && piece_sweep(p) > piece_sweep(at(i)) + 1e-9)
            return false;
        ring_index[i] = ring.size();
        ring.push_back(p);
    }
    struct RING_LOOP {
        size_t before, after; // the ring pieces that cross there
        std::vector<PIECE> pieces;
        bool inward = false; // inside the ring, winding its way
    };
    std::vector<RING_LOOP> loops;
    for (const LOOP& span : spans) {
        RING_LOOP loop;
        loop.before = ring_index[span.first];
        loop.after = ring_index[span.last % n];
        // Where the piece cut at the crossing went, the ring piece before it ends there (the
        // one after it starts there).
        if (emptied[span.first] || emptied[span.last % n]) {
            if (ring.empty())
                return false;
            auto kept = [&](size_t i, size_t step) {
                for (size_t c = 0; c < n && (swallowed[i] || emptied[i]); ++c)
                    i = (i + step) % n;
                return swallowed[i] || emptied[i] ? ring.size() : ring_index[i];
            };
            if (emptied[span.first])
                loop.before = kept(span.first, n - 1);
            if (emptied[span.last % n])
                loop.after = kept(span.last % n, 1);
            if (loop.before == ring.size() || loop.after == ring.size() ||
                ring[loop.before].x2 != span.x || ring[loop.before].y2 != span.y ||
                ring[loop.after].x1 != span.x || ring[loop.after].y1 != span.y)
                return false;
        }
        const PIECE& a = at(span.first);
        const PIECE& b = at(span.last);
        // Where the ring turns the input's way, the loop leaves it outwards and must wind the
        // other way; where it turns against it (a concave corner of the offset, as where an
        // outline grows round a notch), the loop leaves it inwards and must wind the input's
        // way: either way the region is what the ring holds.
        double ux, uy, wx, wy;
        travel_direction(a, span.x, span.y, ux, uy);
        travel_direction(b, span.x, span.y, wx, wy);
        const double turn = sense * (ux * wy - uy * wx);
        if (turn == 0)
            return false;
        loop.inward = turn < 0;
        PIECE rest_of_a = a, start_of_b = b;
        rest_of_a.x1 = span.x;
        rest_of_a.y1 = span.y;
        start_of_b.x2 = span.x;
        start_of_b.y2 = span.y;
        // A crossing rounded onto the end of `a` (or the start of `b`) leaves nothing of it in
        // the loop, which then begins (or ends) with the piece after it, at the crossing still.
        if (!has_no_length(rest_of_a))
            loop.pieces.push_back(rest_of_a);
        for (size_t k = span.first + 1; k < span.last; ++k)
            loop.pieces.push_back(at(k));
        if (!has_no_length(start_of_b))
            loop.pieces.push_back(start_of_b);
        if (loop.pieces.size() < 2)
            return false;
        loops.push_back(std::move(loop));
    }
    if (ring.size() < 3)
        return false;
    const size_t m = ring.size();
    for (const PIECE& p : ring)
        if (has_no_length(p))
            return false;
    for (const RING_LOOP& loop : loops) {
        for (const PIECE& p : loop.pieces)
            if (has_no_length(p))
                return false;
        const double winding = sense * shoelace2(loop.pieces);
        if (loop.inward ? winding < 0 : winding > 0)
            return false;
    }
    if (sense * shoelace2(ring) < 1)
        return false;

    // Pieces that share an end part cleanly there; other pieces of the ring keep apart, and a
    // loop meets neither the ring nor itself.
    struct ENTRY {
        const PIECE* piece;
        BOX box;
        int chain;    // 0 the ring, l + 1 loop l
        size_t index; // within its chain
    };
    std::vector<ENTRY> all;
    for (size_t k = 0; k < m; ++k)
        all.push_back(ENTRY{&ring[k], box_of(ring[k]), 0, k});
    for (size_t l = 0; l < loops.size(); ++l)
        for (size_t k = 0; k < loops[l].pieces.size(); ++k)
            all.push_back(ENTRY{&loops[l].pieces[k], box_of(loops[l].pieces[k]), int(l + 1), k});
    auto chain_size = [&](int chain) { return chain == 0 ? m : loops[chain - 1].pieces.size(); };
    // Pieces that follow each other in one chain share the first's end and the second's start.
    auto follow = [&](const ENTRY& e, const ENTRY& f, bool& e_end, bool& f_end) {
        if (e.chain != f.chain)
            return false;
        const size_t size = chain_size(e.chain);
        e_end = (e.index + 1) % size == f.index;
        f_end = (f.index + 1) % size == e.index;
        if (e_end && f_end)
            return false; // a chain of two
        return e_end || f_end;
    };
    // At a crossing the two ring pieces and the loop's first and last piece meet.
    auto at_crossing = [&](const ENTRY& r, const ENTRY& o, bool& r_end, bool& o_end) {
        const RING_LOOP& loop = loops[o.chain - 1];
        const bool first = o.index == 0, last = o.index + 1 == loop.pieces.size();
        if ((!first && !last) || (r.index != loop.before && r.index != loop.after))
            return false;
        r_end = r.index == loop.before;
        o_end = !first;
        return true;
    };
    std::sort(all.begin(), all.end(),
              [](const ENTRY& a, const ENTRY& b) { return a.box.x0 < b.box.x0; });
    std::vector<uint8_t> self_meeting(loops.size(), 0);
    for (size_t i = 0; i < all.size(); ++i) {
        const ENTRY& e = all[i];
        for (size_t j = i + 1; j < all.size() && all[j].box.x0 <= e.box.x1 + NEAR_STEPS; ++j) {
            const ENTRY& f = all[j];
            if (f.box.y0 > e.box.y1 + NEAR_STEPS || f.box.y1 < e.box.y0 - NEAR_STEPS)
                continue;
            // Two loops overlap only on one side of the ring, where they wind alike: the
            // region is the same either way.
            if (e.chain != 0 && f.chain != 0 && e.chain != f.chain)
                continue;
            bool e_end = false, f_end = false;
            if (follow(e, f, e_end, f_end)) {
                if (e.chain != 0)
                    continue;
                const double x = e_end ? e.piece->x2 : e.piece->x1;
                const double y = e_end ? e.piece->y2 : e.piece->y1;
                if (!part_cleanly(*e.piece, e_end, *f.piece, f_end, x, y))
                    return false;
                continue;
            }
            if (e.chain == 0 && f.chain == 0) {
                if (piece_distance(*e.piece, *f.piece) <= NEAR_STEPS)
                    return false;
                continue;
            }
            if ((e.chain == 0) != (f.chain == 0)) {
                const ENTRY& r = e.chain == 0 ? e : f;
                const ENTRY& o = e.chain == 0 ? f : e;
                bool r_end = false, o_end = false;
                if (at_crossing(r, o, r_end, o_end)) {
                    const double x = r_end ? r.piece->x2 : r.piece->x1;
                    const double y = r_end ? r.piece->y2 : r.piece->y1;
                    if (!part_cleanly_at_crossing(*r.piece, r_end, *o.piece, o_end, x, y))
                        return false;
                    continue;
                }
            }
            // A loop meeting the ring, or itself, away from its crossing (where it crosses
            // itself, it is split below).
            if (piece_distance(*e.piece, *f.piece) <= 0.5) {
                if (e.chain == 0 || e.chain != f.chain)
                    return false;
                self_meeting[size_t(e.chain - 1)] = 1;
            }
        }
    }
    for (size_t l = 0; l < loops.size(); ++l)
        if (self_meeting[l] &&
            !loop_winds_one_way(loops[l].pieces, loops[l].inward ? sense : -sense))
            return false;
    // A loop that leaves the ring outwards and meets it nowhere else may still go round it (a
    // large loop round a small grown hole): its winding is the same at every point of the
    // ring, and there it must be nothing. A point where the ring piece after its crossing ends
    // keeps clear of it (the pieces beyond its crossing's two were kept more than half a step
    // from it).
    for (const RING_LOOP& loop : loops) {
        if (loop.inward)
            continue;
        const PIECE& beyond = ring[(loop.after + 1) % m];
        if (winding_round(loop.pieces, beyond.x1, beyond.y1) != 0)
            return false;
    }

    // Pieces in line become one and arcs flatter than half a step their chords, as the engine
    // gives them; the ring goes out turning the input's way.
    std::vector<PIECE> merged;
    for (PIECE p : ring) {
        if (p.arc) {
            const double half2 = (std::pow(p.x2 - p.x1, 2) + std::pow(p.y2 - p.y1, 2)) / 4;
            const double r = arc_radius(p);
            if (half2 < r * r && half2 / (r + std::sqrt(r * r - half2)) < 0.5)
                p.arc = false;
        }
        if (!merged.empty() && !p.arc && !merged.back().arc) {
            const PIECE& q = merged.back();
            const int64_t ux = int64_t(q.x2 - q.x1), uy = int64_t(q.y2 - q.y1);
            const int64_t vx = int64_t(p.x2 - p.x1), vy = int64_t(p.y2 - p.y1);
            if (i128(ux) * vy - i128(uy) * vx == 0 && i128(ux) * vx + i128(uy) * vy > 0) {
                merged.back().x2 = p.x2;
                merged.back().y2 = p.y2;
                continue;
            }
        }
        merged.push_back(p);
    }
    if (merged.size() > 1 && !merged.front().arc && !merged.back().arc) {
        const PIECE& q = merged.back();
        const PIECE& p = merged.front();
        const int64_t ux = int64_t(q.x2 - q.x1), uy = int64_t(q.y2 - q.y1);
        const int64_t vx = int64_t(p.x2 - p.x1), vy = int64_t(p.y2 - p.y1);
        if (i128(ux) * vy - i128(uy) * vx == 0 && i128(ux) * vx + i128(uy) * vy > 0) {
            merged.front().x1 = q.x1;
            merged.front().y1 = q.y1;
            merged.pop_back();
        }
    }
    if (merged.size() < 2)
        return false;
    CURVE c;
    c.reserve(merged.size());
    auto in_db = [&](const PIECE& p) {
        return PIECE{frame.x_of(int32_t(p.x1)),
                     frame.y_of(int32_t(p.y1)),
                     frame.x_of(int32_t(p.x2)),
                     frame.y_of(int32_t(p.y2)),
                     frame.x_of(int32_t(p.cx)),
                     frame.y_of(int32_t(p.cy)),
                     p.arc,
                     p.ccw};
    };
    if (sense > 0) {
        for (const PIECE& p : merged)
            c.push_back(in_db(p));
    } else {
        for (auto it = merged.rbegin(); it != merged.rend(); ++it) {
            PIECE p = in_db(*it);
            std::swap(p.x1, p.x2);
            std::swap(p.y1, p.y2);
            p.ccw = !p.ccw;
            c.push_back(p);
        }
    }
    out.push_back(std::move(c));
    ++g_offset_rings_untangled;
    return true;
}

// The box of a site: an arc's ends and the points where it crosses its circle's axes.
std::array<double, 4> site_box(const SITE& st) {
    double x0, y0, x1, y1;
    if (st.is_arc()) {
        // The ends and the points where the arc crosses its circle's axes.
        const double r = st.radius();
        x0 = std::min(st.sx, st.ex);
        x1 = std::max(st.sx, st.ex);
        y0 = std::min(st.sy, st.ey);
        y1 = std::max(st.sy, st.ey);
        const double from = angle_of(st.sx - st.cx, st.sy - st.cy), sweep = site_sweep(st);
        for (int q = 0; q < 4; ++q) {
            const double at = q * PI / 2;
            const double along =
                st.orientation > 0 ? ccw_sweep(from, at, false) : ccw_sweep(at, from, false);
            if (along <= sweep) {
                const double x = st.cx + r * std::cos(at), y = st.cy + r * std::sin(at);
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    } else {
        x0 = std::min(st.sx, st.ex);
        x1 = std::max(st.sx, st.ex);
        y0 = std::min(st.sy, st.ey);
        y1 = std::max(st.sy, st.ey);
    }
    return {x0, y0, x1, y1};
}

// A pocket on the offset side of a ring: a run of straight sites a, inner ones, b whose joints
// all turn away from that side (a slot or notch the offset fills, the far end of a finger the
// shrink takes away), cut off by a segment Q from the point A of a, da before its end, to the
// point B of b, db after its start. Where every point within t of Q and every point of the
// pocket lies within t of the ring, the ring with the pocket cut off (a up to A, Q, b from B)
// has the same offset: a grow of the ring with the pocket filled adds only points within t of
// the pocket, which lie within t of the ring already (a shrink likewise, with the ring's
// outside for its inside). Its raw ring has no loops in the pocket: the short sites at the end
// of a slot narrower than twice the offset each left a loop through their vertices crossing
// every other, hundreds of crossings a slot for the Boolean engine.
//
// The test samples the pocket and Q's band on a grid of step h in Q's own axes: the distance to
// the ring changes by at most h / sqrt 2 between a point and its nearest sample, so every sample
// must lie within t - h of a site or beyond the ring from Q. No other site may come within the
// pocket's box. Where the test cannot tell, it declines.
bool pocket_closes(const std::vector<SITE>& sites, size_t first, size_t last, size_t ia, size_t ib,
                   size_t run, size_t run_end, double da, double db, double t, int sd,
                   const std::vector<std::array<double, 4>>& boxes, SITE& cut_a, SITE& q,
                   SITE& cut_b) {
    const size_t n = last - first;
    const SITE& a = sites[first + ia];
    const SITE& b = sites[first + ib];
    const double la = length_of(a.ex - a.sx, a.ey - a.sy);
    const double lb = length_of(b.ex - b.sx, b.ey - b.sy);
    if (!(da > 0 && da < la && db > 0 && db < lb))
        return false;
    const double ax = a.ex - (a.ex - a.sx) * (da / la), ay = a.ey - (a.ey - a.sy) * (da / la);
    const double bx = b.sx + (b.ex - b.sx) * (db / lb), by = b.sy + (b.ey - b.sy) * (db / lb);
    const double ql = length_of(bx - ax, by - ay);
    if (!(ql > 0))
        return false;
    // The pocket: A, a's end, the inner sites' ends (the last is b's start), B.
    std::vector<dPOINT> pocket{dPOINT(ax, ay), dPOINT(a.ex, a.ey)};
    for (size_t k = (ia + 1) % n; k != ib; k = (k + 1) % n)
        pocket.push_back(dPOINT(sites[first + k].ex, sites[first + k].ey));
    pocket.push_back(dPOINT(bx, by));
    double area2 = 0;
    for (size_t k = 0; k < pocket.size(); ++k) {
        const dPOINT& p0 = pocket[k];
        const dPOINT& p1 = pocket[(k + 1) % pocket.size()];
        area2 += p0.x * p1.y - p1.x * p0.y;
    }
    // The run has the pocket on the offset side (right of travel for sd +1): the pocket turns
    // clockwise for sd +1, so lies left of A -> B, and counter-clockwise for sd -1.
    if (!(area2 * sd < 0))
        return false;
    // Q's axes: u along A -> B, v across it towards the pocket, where every vertex of the
    // pocket but A and B must lie.
    const double ux = (bx - ax) / ql, uy = (by - ay) / ql;
    const double vx = area2 < 0 ? -uy : uy, vy = area2 < 0 ? ux : -ux;
    double umin = 0, umax = ql, vmax = 0;
    for (size_t k = 1; k + 1 < pocket.size(); ++k) {
        const double du = pocket[k].x - ax, dv = pocket[k].y - ay;
        const double u = du * ux + dv * uy, v = du * vx + dv * vy;
        if (!(v > 0))
            return false;
        umin = std::min(umin, u);
        umax = std::max(umax, u);
        vmax = std::max(vmax, v);
    }
    const double h = t / 8, reach = t - h;
    const double u0 = std::min(umin, -t) - h, u1 = std::max(umax, ql + t) + h;
    const double v0 = -t - h, v1 = std::max(vmax, t) + h;
    const size_t nu = size_t(std::ceil((u1 - u0) / h)) + 1;
    const size_t nv = size_t(std::ceil((v1 - v0) / h)) + 1;
    if (nu * nv > 6000)
        return false;
    auto at = [&](double cu, double cv) {
        return dPOINT(ax + cu * ux + cv * vx, ay + cu * uy + cv * vy);
    };
    // The sites of the run about the pocket (from `run` to `run_end`), which most samples lie
    // within reach of.
    std::vector<const SITE*> near;
    for (size_t k = run;; k = (k + 1) % n) {
        near.push_back(&sites[first + k]);
        if (k == run_end)
            break;
    }
    const size_t run_sites = near.size();
    auto within_reach = [&](dPOINT p, size_t count) {
        for (size_t k = 0; k < count; ++k)
            if (distance_to_site(*near[k], p.x, p.y) <= reach)
                return true;
        return false;
    };
    // A quick look first: the far side of Q's band, measured to the run's sites alone.
    for (const double cu : {0.0, ql / 2, ql})
        if (!within_reach(at(cu, -t), run_sites))
            return false;
    // The other sites that can come within t of the sampled box; none may meet the pocket's.
    double sx0 = std::numeric_limits<double>::max(), sy0 = sx0, sx1 = -sx0, sy1 = -sx0;
    for (const double cu : {u0, u1})
        for (const double cv : {v0, v1}) {
            const dPOINT p = at(cu, cv);
            sx0 = std::min(sx0, p.x);
            sx1 = std::max(sx1, p.x);
            sy0 = std::min(sy0, p.y);
            sy1 = std::max(sy1, p.y);
        }
    double px0 = std::numeric_limits<double>::max(), py0 = px0, px1 = -px0, py1 = -px0;
    for (const dPOINT& p : pocket) {
        px0 = std::min(px0, p.x);
        px1 = std::max(px1, p.x);
        py0 = std::min(py0, p.y);
        py1 = std::max(py1, p.y);
    }
    for (size_t k = 0; k < n; ++k) {
        const auto& [x0, y0, x1, y1] = boxes[k];
        if ((k + n - run) % n <= (run_end + n - run) % n) {
            if ((k + n - ia) % n <= (ib + n - ia) % n)
                continue; // a site about the pocket
            if (x1 >= px0 - 1 && x0 <= px1 + 1 && y1 >= py0 - 1 && y0 <= py1 + 1)
                return false;
            continue; // in `near` already
        }
        if (x1 >= px0 - 1 && x0 <= px1 + 1 && y1 >= py0 - 1 && y0 <= py1 + 1)
            return false;
        if (x1 >= sx0 - t && x0 <= sx1 + t && y1 >= sy0 - t && y0 <= sy1 + t)
            near.push_back(&sites[first + k]);
    }
    auto inside_pocket = [&](dPOINT p) {
        bool in = false;
        for (size_t k = 0, j = pocket.size() - 1; k < pocket.size(); j = k++) {
            const dPOINT& p0 = pocket[j];
            const dPOINT& p1 = pocket[k];
            if ((p0.y > p.y) != (p1.y > p.y) &&
                p.x < p0.x + (p.y - p0.y) * (p1.x - p0.x) / (p1.y - p0.y))
                in = !in;
        }
        return in;
    };
    // Whether a point lies on the far side of the ring from Q (inside the ring's region for a
    // grow, outside it for a shrink), by the parity of the sites the segment to it from Q's
    // middle crosses: 1 far side, 0 Q's side, -1 where the segment comes too near a site's end
    // or touches a site (not told). The offset keeps (a grow) or leaves out (a shrink) every
    // point of the far side, and a point of Q's side within h / sqrt 2 of one lies within that
    // of the ring.
    const dPOINT mid = at(ql / 2, 0);
    auto in_region = [&](dPOINT p) {
        const double dx = p.x - mid.x, dy = p.y - mid.y, len = length_of(dx, dy);
        constexpr double CLEAR = 1e-6;
        int crossings = 0;
        for (const SITE* st : near) {
            if (!st->is_arc()) {
                const double ex = st->ex - st->sx, ey = st->ey - st->sy;
                const double d1 = dx * (st->sy - mid.y) - dy * (st->sx - mid.x);
                const double d2 = dx * (st->ey - mid.y) - dy * (st->ex - mid.x);
                const double d3 = ex * (mid.y - st->sy) - ey * (mid.x - st->sx);
                const double d4 = ex * (p.y - st->sy) - ey * (p.x - st->sx);
                const double el = length_of(ex, ey);
                if (std::fabs(d1) <= CLEAR * len || std::fabs(d2) <= CLEAR * len ||
                    std::fabs(d3) <= CLEAR * el || std::fabs(d4) <= CLEAR * el) {
                    // On a line through the other: crossing only where both straddle.
                    if ((d1 > 0) != (d2 > 0) && (d3 > 0) != (d4 > 0))
                        return -1;
                    if (std::fabs(d1) <= CLEAR * len && std::fabs(d2) <= CLEAR * len)
                        continue; // in line, apart or not: counted by its neighbours' ends
                    const bool near_s =
                        distance_to_site(SITE{mid.x, mid.y, p.x, p.y}, st->sx, st->sy) <= 1;
                    const bool near_e =
                        distance_to_site(SITE{mid.x, mid.y, p.x, p.y}, st->ex, st->ey) <= 1;
                    if (near_s || near_e || distance_to_site(*st, p.x, p.y) <= 1 ||
                        distance_to_site(*st, mid.x, mid.y) <= 1)
                        return -1;
                    continue;
                }
                if ((d1 > 0) != (d2 > 0) && (d3 > 0) != (d4 > 0))
                    ++crossings;
                continue;
            }
            // The segment's points at the arc's radius, within its sweep.
            const double r = st->radius();
            const double fx = mid.x - st->cx, fy = mid.y - st->cy;
            const double qa = dx * dx + dy * dy, qb = 2 * (fx * dx + fy * dy);
            const double qc = fx * fx + fy * fy - r * r;
            const double disc = qb * qb - 4 * qa * qc;
            if (qa == 0)
                return -1;
            if (disc < 0) {
                if (disc > -1e-9 * qb * qb)
                    return -1;
                continue;
            }
            const double root = std::sqrt(disc);
            if (root <= 1e-9 * std::fabs(qb))
                return -1; // tangent
            for (const double sgn : {-1.0, 1.0}) {
                const double w = (-qb + sgn * root) / (2 * qa);
                if (w < -1e-9 || w > 1 + 1e-9)
                    continue;
                if (w < 1e-9 || w > 1 - 1e-9)
                    return -1;
                const double x = mid.x + w * dx, y = mid.y + w * dy;
                if (length_of(x - st->sx, y - st->sy) <= 1 ||
                    length_of(x - st->ex, y - st->ey) <= 1)
                    return -1;
                const double from = angle_of(st->sx - st->cx, st->sy - st->cy);
                const double along = st->orientation > 0
                                         ? ccw_sweep(from, angle_of(x - st->cx, y - st->cy), false)
                                         : ccw_sweep(angle_of(x - st->cx, y - st->cy), from, false);
                if (st->full_circle() || along <= site_sweep(*st))
                    ++crossings;
            }
        }
        return crossings % 2;
    };
    for (size_t i = 0; i < nu; ++i) {
        const double cu = u0 + double(i) * h;
        const double off_q = cu < 0 ? -cu : (cu > ql ? cu - ql : 0);
        for (size_t j = 0; j < nv; ++j) {
            const double cv = v0 + double(j) * h;
            const dPOINT p = at(cu, cv);
            const bool by_q = length_of(off_q, cv) <= t + h;
            if (!by_q && !inside_pocket(p))
                continue;
            if (!within_reach(p, near.size()) && !(by_q && in_region(p) == 1))
                return false;
        }
    }
    cut_a = a;
    cut_a.ex = ax;
    cut_a.ey = ay;
    q = SITE{ax, ay, bx, by};
    cut_b = b;
    cut_b.sx = bx;
    cut_b.sy = by;
    return true;
}

// The ring's sites with the pockets that pocket_closes allows cut off, in `out`; false (out
// untouched) where there is none.
bool close_pockets(const std::vector<SITE>& sites, size_t first, size_t last, double t, int sd,
                   std::vector<SITE>& out) {
    const size_t n = last - first;
    if (n < 6)
        return false;
    // parts[k]: the joint before site k parts (a joint arc closes it).
    std::vector<uint8_t> parts(n);
    for (size_t k = 0; k < n; ++k) {
        double ux, uy, wx, wy;
        site_tangent(sites[first + (k + n - 1) % n], true, ux, uy);
        site_tangent(sites[first + k], false, wx, wy);
        const double turn = ux * wy - uy * wx;
        parts[k] = sd * turn > 1e-12 || (std::fabs(turn) <= 1e-12 && ux * wx + uy * wy < 0);
    }
    size_t start = n;
    for (size_t k = 0; k < n; ++k)
        if (parts[k]) {
            start = k;
            break;
        }
    if (start == n)
        return false;
    struct CUT {
        size_t ia, ib;
        SITE a, q, b;
    };
    std::vector<CUT> cuts;
    std::vector<std::array<double, 4>> boxes;
    // The runs of sites between one parting joint and the next.
    for (size_t c = 0; c < n;) {
        const size_t run = (start + c) % n;
        size_t len = 1;
        while (len < n && !parts[(run + len) % n])
            ++len;
        c += len;
        if (len < 5 || len + 2 > n)
            continue;
        // a and b: the longest straight sites of the run's two halves, with at least three
        // sites between them, all straight.
        auto length_at = [&](size_t k) {
            const SITE& st = sites[first + (run + k) % n];
            return st.is_arc() ? -1.0 : length_of(st.ex - st.sx, st.ey - st.sy);
        };
        size_t ka = 0, kb = len - 1;
        for (size_t k = 0; k < len / 2; ++k)
            if (length_at(k) > length_at(ka))
                ka = k;
        for (size_t k = len / 2; k < len; ++k)
            if (length_at(k) > length_at(kb))
                kb = k;
        if (kb < ka + 4 || length_at(ka) <= 0 || length_at(kb) <= 0)
            continue;
        bool straight = true;
        for (size_t k = ka + 1; k < kb && straight; ++k)
            straight = length_at(k) >= 0;
        if (!straight)
            continue;
        // Q from a to b first; where that does not close, between sites nearer the run's
        // middle (a slot whose short walls leave its mouth too wide: Q deeper in its end).
        for (size_t j = 0; kb >= ka + 2 * j + 4 && j < 8; ++j) {
            const size_t ia = (run + ka + j) % n, ib = (run + kb - j) % n;
            const double m = std::min(length_at(ka + j), length_at(kb - j));
            CUT cut{ia, ib, {}, {}, {}};
            if (boxes.empty())
                for (size_t k = 0; k < n; ++k)
                    boxes.push_back(site_box(sites[first + k]));
            if (pocket_closes(sites, first, last, ia, ib, run, (run + len - 1) % n, m / 2, m / 2, t,
                              sd, boxes, cut.a, cut.q, cut.b)) {
                cuts.push_back(cut);
                break;
            }
        }
    }
    if (cuts.empty())
        return false;
    std::vector<int> cut_at(n, -1);
    std::vector<uint8_t> gone(n, 0);
    for (size_t c = 0; c < cuts.size(); ++c) {
        cut_at[cuts[c].ia] = int(c);
        for (size_t k = (cuts[c].ia + 1) % n; k != cuts[c].ib; k = (k + 1) % n)
            gone[k] = 1;
        gone[cuts[c].ib] = 1;
    }
    out.clear();
    // From a site that stays whole, so that each cut's three sites go in order.
    size_t from = n;
    for (size_t k = 0; k < n; ++k)
        if (!gone[k] && cut_at[k] < 0) {
            from = k;
            break;
        }
    if (from == n)
        return false;
    for (size_t c = 0; c < n; ++c) {
        const size_t k = (from + c) % n;
        if (gone[k])
            continue;
        if (cut_at[k] >= 0) {
            const CUT& cut = cuts[size_t(cut_at[k])];
            out.push_back(cut.a);
            out.push_back(cut.q);
            out.push_back(cut.b);
        } else {
            out.push_back(sites[first + k]);
        }
    }
    g_offset_pockets_closed_count += cuts.size();
    return true;
}

} // namespace

void VORONOI_KIT::compute_offset(double t, bool left_side) {
    require_computed("an offset was asked for before the diagram was computed");
    if (!(t > 0) || !std::isfinite(t))
        fail("the offset distance is not above 0");
    STATE& s = *state_;
    s.offsets.clear();
    const int sd = left_side ? -1 : 1;
    std::vector<uint8_t> kinds;
    try {
        for (const auto& [first, last] : s.rings) {
            const double area2 = ring_area2(s.sites, first, last);
            if (area2 == 0)
                continue;
            std::vector<SITE> closed;
            const bool pockets = g_offset_pockets_closed && !g_offset_rings_always_cleaned &&
                                 close_pockets(s.sites, first, last, t, sd, closed);
            const std::vector<PIECE> raw =
                pockets ? raw_offset_ring(closed, 0, closed.size(), t, sd, kinds)
                        : raw_offset_ring(s.sites, first, last, t, sd, kinds);
            const RING_FRAME frame(raw);
            std::vector<PIECE> pieces = pieces_in_frame(raw, frame);
            if (g_offset_short_joints_joined)
                join_short_joints(pieces, kinds);
            if (g_offset_concave_corners_cut)
                drop_returning_detours(pieces, kinds);
            if (!g_offset_rings_always_cleaned &&
                untangled_offset_ring(pieces, kinds, area2 > 0 ? 1 : -1, frame, s.offsets))
                continue;
            std::vector<lPOLY_EDGE> edges;
            edges.reserve(pieces.size());
            for (const PIECE& p : pieces)
                if (const lPOLY_EDGE e = edge_of_piece(p); !e.is_degenerate())
                    edges.push_back(e);
            if (edges.size() < 2)
                continue;
            lPOLY ring;
            assign_edge_array(ring, edges, false);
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
            if (p.arc && length_of(p.x2 - p.x1, p.y2 - p.y1) > 1e-5)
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
    const double len = length_of(dx, dy);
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
                clearance = std::max(clearance, length_of(q.x - p.x, q.y - p.y) / s.scale);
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
