#include "view/RasterPrimitives.h"

#include "geometry/orientation.h"
#include "view/DrawStyles.h"
#include "view/MonoBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

RingSpanWriter g_ring_span_writer = ring_span_minus_interior;
bool g_hole_span_pending = false;
ArcPen g_arc_pen;

namespace {

// Midpoint stepping of one quarter ellipse b^2 x^2 + a^2 y^2 = a^2 b^2, from the top (row offset
// b) towards the centre row: per row the x offset grows while a move along the row keeps the
// error smaller than a move down or diagonally down.
struct EllipseStepper {
    double a2 = 0;
    double b2 = 0;
    int32_t a = 0;
    int32_t x = 0;
    int32_t d = 0;

    double err(double px, double py) const { return b2 * px * px + a2 * py * py - a2 * b2; }
    void run_row() {
        // A move along the row wins while the point is nearer the curve than the one below,
        // i.e. while (x + 1)^2 < a^2 (1 - (d^2 + (d - 1)^2) / 2b^2). The walk jumps to two
        // short of that bound first (the same result as stepping all the way), so that wide,
        // flat ellipses cost a few steps per row rather than a.
        if (d <= 0) {
            // The centre row reaches the semi-axis.
            x = a;
            return;
        }
        if (b2 > 0) {
            const double t = 1.0 - (double(d) * d + double(d - 1) * (d - 1)) / (2 * b2);
            if (t > 0) {
                const double guess = std::floor(a * std::sqrt(t)) - 2;
                if (guess > x)
                    x = int32_t(std::min<double>(guess, a));
            }
        }
        // The x offset never passes the semi-axis (with b = 0 every error on the centre row
        // is 0, so the comparison alone would never stop).
        while (x < a) {
            const double h = std::fabs(err(x + 1.0, d));
            const double v = std::fabs(err(x, d - 1.0));
            const double g = std::fabs(err(x + 1.0, d - 1.0));
            if (!(h < v && h < g))
                break;
            ++x;
        }
    }
    // Row offset t (not above the current one) with its x offset.
    void advance_to(int32_t t) {
        while (d > t) {
            if (x < a && std::fabs(err(x + 1.0, d - 1.0)) <= std::fabs(err(x, d - 1.0)))
                ++x;
            --d;
            run_row();
        }
    }
    // The stepping at row offset d0 (below the top b), or at the top.
    void start(int32_t semi_a, int32_t b, int32_t d0) {
        a = semi_a;
        a2 = double(a) * a;
        b2 = double(b) * b;
        if (d0 < b) {
            d = d0;
            x = round_to_int_saturating(std::sqrt(b2 - double(d0) * d0) * a / b);
        } else {
            d = b;
            x = 0;
        }
        run_row();
    }
};

struct DiscState {
    int32_t a = 0;
    int32_t b = 0;
    int32_t cx = 0;
    int32_t cy = 0;
    bool point = true;
    EllipseStepper step;
    int32_t xo = 0;
    int32_t prev_xo = 0;
};
DiscState g_disc;

struct HoleState {
    int32_t a = 0;
    int32_t b = 0;
    int32_t cx = 0;
    int32_t cy = 0;
    bool point = true;
    int32_t hx = 0;
    int32_t hy = 0;
    EllipseStepper step;
};
HoleState g_hole;

void ring_plain(int32_t row, int32_t x1, int32_t x2) {
    g_ring_span_writer(row, x1, x2, -1);
}

void ring_donut(int32_t row, int32_t x1, int32_t x2) {
    int32_t d = row - g_hole.hy;
    int32_t k;
    if (d == 0) {
        if (g_hole.cy)
            return;
        k = g_hole.a + 1;
    } else {
        if (d > 0) {
            row -= g_hole.cy;
            if (row < 0)
                return;
        }
        d = std::abs(d);
        if (g_hole.point || d > g_hole.b) {
            k = -1;
        } else {
            g_hole.step.advance_to(d - 1);
            k = g_hole.step.x + 1;
        }
    }
    x2 -= g_hole.cx;
    if (x1 > x2)
        return;
    g_ring_span_writer(row, x1, x2, k);
}

void ring_outline(int32_t row, int32_t x1, int32_t x2) {
    const int32_t k = g_disc.prev_xo == 0 ? 0 : std::min(g_disc.prev_xo + 1, g_disc.xo);
    g_ring_span_writer(row, x1, x2, k);
}

int32_t ellipse_x_at(int32_t a, int32_t b, int32_t d) {
    if (d >= b)
        return 0;
    return round_to_int_saturating(std::sqrt(double(b) * b - double(d) * d) * a / b);
}

} // namespace

void ring_span_minus_interior(int32_t row, int32_t x1, int32_t x2, int32_t k) {
    const SpanWriter out = g_draw_callbacks.span_b;
    const int32_t hx = g_hole.hx;
    if (k > 0 && hx - k < x2 && hx + k > x1) {
        if (hx - k >= x1)
            out(row, x1, hx - k);
        if (hx + k <= x2)
            out(row, hx + k, x2);
        return;
    }
    out(row, x1, x2);
}

void restore_span_writer() {
    g_draw_callbacks.span_a = g_draw_callbacks.span_b;
    g_hole_span_pending = false;
}

void fill_span(int32_t row, int32_t x1, int32_t x2) {
    x1 = std::max(x1, 0);
    x2 = std::min(x2, g_clip_size.w);
    if (x1 <= x2)
        g_draw_callbacks.span_a(row, x1, x2);
}

void fill_box(int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
    if (x2 < 0 || x1 > g_clip_size.w || y2 < 0 || y1 > g_clip_size.h)
        return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, g_clip_size.w);
    y1 = std::max(y1, 0);
    y2 = std::min(y2, g_clip_size.h);
    if (x1 == x2) {
        for (int32_t y = y1; y <= y2; ++y)
            g_element_raster.test_and_set_in_window(x1, y);
        return;
    }
    for (int32_t y = y1; y <= y2; ++y)
        g_draw_callbacks.span_a(y, x1, x2);
}

void fill_rect(const lRECT& box) {
    if (box.xmax < 0 || box.xmin > g_clip_size.w || box.ymax < 0 || box.ymin > g_clip_size.h)
        return;
    const int32_t x1 = std::max(box.xmin, 0);
    const int32_t x2 = std::min(box.xmax, g_clip_size.w);
    const int32_t y2 = std::min(box.ymax, g_clip_size.h);
    for (int32_t y = std::max(box.ymin, 0); y <= y2; ++y)
        g_draw_callbacks.span_a(y, x1, x2);
}

void set_disc(const PIXEL_SIZE& size) {
    g_disc.a = size.half_width;
    g_disc.b = size.half_height;
    g_disc.cx = size.x_even;
    g_disc.cy = size.y_even;
    g_disc.point = g_disc.a == 0 && g_disc.b == 0;
}

int32_t disc_x_offset() {
    return g_disc.xo;
}
int32_t disc_previous_x_offset() {
    return g_disc.prev_xo;
}

void draw_disc(int32_t x, int32_t y, int mask) {
    const int32_t W = g_clip_size.w;
    const int32_t H = g_clip_size.h;
    const int32_t a = g_disc.a;
    const int32_t b = g_disc.b;
    if (int64_t(x) < -int64_t(a) || int64_t(x) - a > W || g_disc.point)
        return;
    int32_t lo = 0;
    int32_t hi = W;
    int32_t right_corr = g_disc.cx;
    int32_t lower_corr = g_disc.cy;
    switch (mask) {
    case k_disc_left:
        hi = std::clamp(x, 0, W);
        right_corr = 0;
        break;
    case k_disc_right:
        lo = std::clamp(x, 0, W);
        right_corr = 0;
        break;
    case k_disc_lower:
    case k_disc_upper:
        lower_corr = 0;
        break;
    default:
        break;
    }
    const SpanWriter span = g_draw_callbacks.span_a;
    // Rows farther from the centre than both window edges are never visible: the stepping
    // starts at the farther edge.
    const int32_t d0 = int32_t(std::min<int64_t>(std::max<int64_t>(int64_t(H) - y, y), b));
    g_disc.step.start(a, b, d0);
    g_disc.prev_xo = ellipse_x_at(a, b, d0 + 1);
    for (int32_t d = d0; d >= 1; --d) {
        g_disc.step.advance_to(d);
        g_disc.xo = g_disc.step.x;
        const int64_t upper = int64_t(y) - d;
        const int64_t lower = int64_t(y) + d - lower_corr;
        if (upper > H || lower < 0)
            break;
        const int32_t x1 = int32_t(std::max<int64_t>(int64_t(x) - g_disc.xo, lo));
        const int32_t x2 = int32_t(std::min<int64_t>(int64_t(x) + g_disc.xo - right_corr, hi));
        if (x1 <= x2) {
            if (upper >= 0 && mask != k_disc_lower)
                span(int32_t(upper), x1, x2);
            if (lower <= H && mask != k_disc_upper)
                span(int32_t(lower), x1, x2);
        }
        g_disc.prev_xo = g_disc.xo;
    }
    if (lower_corr == 0 && y >= 0 && y <= H) {
        g_disc.xo = a;
        const int32_t x1 = int32_t(std::max<int64_t>(int64_t(x) - a, lo));
        const int32_t x2 = int32_t(std::min<int64_t>(int64_t(x) + a - right_corr, hi));
        if (x1 <= x2)
            span(y, x1, x2);
    }
}

void set_hole(const PIXEL_SIZE& size) {
    g_hole.a = size.half_width;
    g_hole.b = size.half_height;
    g_hole.cx = size.x_even;
    g_hole.cy = size.y_even;
    g_hole.point = g_hole.a == 0 && g_hole.b == 0;
    if (g_hole.point)
        g_draw_callbacks.span_a = ring_plain;
    else if (g_hole.a < g_disc.a && g_hole.b < g_disc.b)
        g_draw_callbacks.span_a = ring_donut;
    else
        g_draw_callbacks.span_a = ring_outline;
    g_hole_span_pending = true;
}

bool hole_start(int32_t x, int32_t y) {
    g_hole.hx = x;
    g_hole.hy = y;
    const int64_t d = std::max<int64_t>(int64_t(g_clip_size.h) - y, y);
    if (d < g_hole.b) {
        const int32_t offset = ellipse_x_at(g_hole.a, g_hole.b, int32_t(d));
        if (int64_t(x) + offset > g_clip_size.w && x < offset)
            return false;
        g_hole.step.start(g_hole.a, g_hole.b, int32_t(d));
    } else {
        g_hole.step.start(g_hole.a, g_hole.b, g_hole.b);
    }
    return true;
}

int32_t hole_centre_x() {
    return g_hole.hx;
}

void start_outline_spans(int32_t x, int32_t y) {
    g_hole.hx = x;
    g_hole.hy = y;
    g_draw_callbacks.span_a = ring_outline;
    g_hole_span_pending = true;
}

void draw_circle_outline(int32_t x, int32_t y) {
    start_outline_spans(x, y);
    if (!g_disc.point)
        draw_disc(x, y, k_disc_full);
    else
        g_element_raster.test_and_set_in_window(x, y);
    restore_span_writer();
}

void draw_ellipse_outline(int32_t x, int32_t y, int32_t rx, int32_t ry) {
    set_disc(pixel_radii(rx, ry));
    g_arc_pen.half_width = g_arc_pen.half_height = 0;
    g_arc_pen.width = 0;
    g_arc_pen.has_width = false;
    draw_circle_outline(x, y);
}

bool fill_thick_segment(const lPOINT& p1, const lPOINT& p2, int32_t ox, int32_t oy) {
    int32_t hx = ox >> 1;
    int32_t hy = oy >> 1;
    // Pixel coordinates may lie anywhere in the 32-bit range: the box and the corners are
    // worked out in 64 bits (corners saturate, which only touches points far off the window).
    const int64_t gx = int64_t(ox) - hx;
    const int64_t gy = int64_t(oy) - hy;
    const int64_t bx1 = std::min(p1.x, p2.x) - gx;
    const int64_t bx2 = std::max(p1.x, p2.x) + gx;
    const int64_t by1 = std::min(p1.y, p2.y) - gy;
    const int64_t by2 = std::max(p1.y, p2.y) + gy;
    if (bx2 < 0 || by2 < 0 || bx1 > g_clip_size.w || by1 > g_clip_size.h)
        return false;
    if ((ox != 0 || oy != 0) && (p1.x != p2.x || ox != 0) && (p1.y != p2.y || oy != 0)) {
        // The pen's diagonal is laid across the direction of travel.
        if (p2.x > p1.x) {
            oy = -oy;
            hy = -hy;
        }
        if (p2.y > p1.y) {
            ox = -ox;
            hx = -hx;
        }
        auto corner = [](int64_t x, int64_t y) {
            return lPOINT(int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                          int32_t(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)));
        };
        const lPOINT c3 = corner(int64_t(p1.x) - hx, int64_t(p1.y) - hy);
        const lPOINT c0 = corner(int64_t(p1.x) - hx + ox, int64_t(p1.y) - hy + oy);
        const lPOINT c2 = corner(int64_t(p2.x) - hx, int64_t(p2.y) - hy);
        const lPOINT c1 = corner(int64_t(p2.x) - hx + ox, int64_t(p2.y) - hy + oy);
        const PixelRing ring{c0, c1, c2, c3};
        if (bx1 >= 0 && by1 >= 0 && bx2 <= g_clip_size.w && by2 <= g_clip_size.h)
            fill_ring(ring);
        else
            fill_ring_clipped(ring);
        return true;
    }
    g_draw_clip.x1 = p1.x;
    g_draw_clip.y1 = p1.y;
    g_draw_clip.x2 = p2.x;
    g_draw_clip.y2 = p2.y;
    if (g_draw_callbacks.line_c)
        g_draw_callbacks.line_c();
    return false;
}

namespace {

// One Sutherland-Hodgman stage: keeps the side of one window edge and feeds the next stage.
struct ClipStage {
    int edge = 0; // 3 y >= 0, 2 x <= W, 1 y <= H, 0 x >= 0
    bool first_pending = true;
    lPOINT first;
    lPOINT last;
};

bool inside(int edge, const lPOINT& p) {
    switch (edge) {
    case 3:
        return p.y >= 0;
    case 2:
        return p.x <= g_clip_size.w;
    case 1:
        return p.y <= g_clip_size.h;
    default:
        return p.x >= 0;
    }
}

// Signed distance to the edge line (0 on it), positive inside.
int64_t edge_side(int edge, const lPOINT& p) {
    switch (edge) {
    case 3:
        return p.y;
    case 2:
        return int64_t(g_clip_size.w) - p.x;
    case 1:
        return int64_t(g_clip_size.h) - p.y;
    default:
        return p.x;
    }
}

int32_t round_ratio(double num, double den) {
    return round_to_int_saturating(num / den);
}

lPOINT intersect_edge(int edge, const lPOINT& p1, const lPOINT& p2) {
    const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
    const double W = g_clip_size.w, H = g_clip_size.h;
    switch (edge) {
    case 0:
        return {0, int32_t(p2.y - round_ratio((y2 - y1) * x2, x2 - x1))};
    case 2:
        return {g_clip_size.w, int32_t(p1.y - round_ratio((y2 - y1) * (x1 - W), x2 - x1))};
    case 3:
        return {int32_t(p1.x - round_ratio((x2 - x1) * y1, y2 - y1)), 0};
    default:
        return {int32_t(p1.x - round_ratio((x2 - x1) * (y1 - H), y2 - y1)), g_clip_size.h};
    }
}

struct RingClipper {
    ClipStage stages[4]; // indexed by edge
    PixelRing* out;

    void emit(int edge, const lPOINT& p) {
        if (edge < 0) {
            out->push_back(p);
            return;
        }
        feed(edge, p);
    }
    void feed(int edge, const lPOINT& p) {
        ClipStage& s = stages[edge];
        if (s.first_pending) {
            s.first_pending = false;
            s.first = p;
        } else {
            cross(edge, s.last, p);
        }
        s.last = p;
        if (inside(edge, p))
            emit(edge - 1, p);
    }
    // The segment crosses the edge strictly: both ends off the line, on opposite sides.
    void cross(int edge, const lPOINT& from, const lPOINT& to) {
        const int64_t a = edge_side(edge, from);
        const int64_t b = edge_side(edge, to);
        if (a != 0 && b != 0 && ((a < 0) != (b < 0)))
            emit(edge - 1, intersect_edge(edge, from, to));
    }
    void close() {
        for (int edge = 3; edge >= 0; --edge) {
            ClipStage& s = stages[edge];
            if (!s.first_pending)
                cross(edge, s.last, s.first);
        }
    }
};

} // namespace

bool make_ring(PixelRing& points, bool simplify_steps) {
    PixelRing r;
    r.reserve(points.size());
    for (const lPOINT& p : points)
        if (r.empty() || r.back() != p)
            r.push_back(p);
    while (r.size() > 1 && r.back() == r.front())
        r.pop_back();
    if (r.size() < 2) {
        points.clear();
        return false;
    }
    // Walk once round the ring; a vertex followed by one of the same y goes when it sits in a
    // horizontal run, or (with simplify_steps) when it is a single step of a staircase.
    size_t i = 0;
    size_t visited = 0;
    const size_t total = r.size();
    while (r.size() > 2 && visited < total) {
        const size_t n = r.size();
        const size_t next = (i + 1) % n;
        const size_t prev = (i + n - 1) % n;
        const size_t after = (i + 2) % n;
        const int32_t y = r[i].y;
        bool remove = false;
        if (r[next].y == y) {
            if (r[prev].y == y)
                remove = true;
            else if (simplify_steps) {
                const int64_t s1 = int64_t(r[after].y) - y;
                const int64_t s2 = int64_t(r[prev].y) - y;
                remove = (s1 < 0 && s2 > 0) || (s1 > 0 && s2 < 0);
            }
        }
        ++visited;
        if (remove) {
            r.erase(r.begin() + std::ptrdiff_t(i));
            if (i >= r.size())
                i = 0;
        } else {
            i = (i + 1) % r.size();
        }
    }
    points = std::move(r);
    return true;
}

bool clip_ring_to_window(const PixelRing& ring, PixelRing& out) {
    out.clear();
    RingClipper clipper;
    for (int e = 0; e < 4; ++e)
        clipper.stages[e].edge = e;
    clipper.out = &out;
    for (const lPOINT& p : ring)
        clipper.feed(3, p);
    clipper.close();
    return make_ring(out, true);
}

void fill_ring(const PixelRing& ring) {
    if (ring.empty())
        return;
    int32_t top = ring[0].y;
    int32_t bottom = ring[0].y;
    int32_t left_x = ring[0].x;
    int32_t right_x = ring[0].x;
    for (const lPOINT& p : ring) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
        left_x = std::min(left_x, p.x);
        right_x = std::max(right_x, p.x);
    }
    // A ring reaching outside the window is clipped first, so the row table stays as small
    // as the window.
    if (top < 0 || bottom > g_clip_size.h || left_x < 0 || right_x > g_clip_size.w) {
        PixelRing clipped;
        if (clip_ring_to_window(ring, clipped) && clipped != ring)
            fill_ring(clipped);
        return;
    }
    const size_t rows = size_t(int64_t(bottom) - top + 1);
    std::vector<int32_t> left(rows, INT32_MAX);
    std::vector<int32_t> right(rows, INT32_MIN);
    // Every edge is stepped pixel by pixel; each row keeps the outermost pixels of the edges
    // that reach it, which for a y-monotone ring are those of its two chains.
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const lPOINT& a = ring[i];
        const lPOINT& b = ring[(i + 1) % n];
        const int64_t dx = std::llabs(int64_t(b.x) - a.x);
        const int64_t dy = -std::llabs(int64_t(b.y) - a.y);
        const int32_t sx = a.x < b.x ? 1 : -1;
        const int32_t sy = a.y < b.y ? 1 : -1;
        int64_t err = dx + dy;
        int32_t x = a.x;
        int32_t y = a.y;
        for (;;) {
            const size_t r = size_t(int64_t(y) - top);
            left[r] = std::min(left[r], x);
            right[r] = std::max(right[r], x);
            if (x == b.x && y == b.y)
                break;
            const int64_t e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }
    const SpanWriter span = g_draw_callbacks.span_a;
    for (size_t r = 0; r < rows; ++r)
        if (left[r] <= right[r])
            span(int32_t(top + int64_t(r)), left[r], right[r]);
}

void fill_ring_clipped(const PixelRing& ring) {
    PixelRing clipped;
    if (clip_ring_to_window(ring, clipped))
        fill_ring(clipped);
}
