/*
 * Turns one arc into horizontal spans by scan-converting a full elliptical ring and keeping only
 * what the arc sweeps. draw_thick_arc sizes the ring from the radius, the pen and the two ends,
 * then fills the quadrant modes and sector records, which must be complete before draw_disc runs.
 * During that call arc_quadrant_spans sits in the ring slot, splits each row at the centre column
 * and has each half written whole, cut to one or two sectors, or dropped. Arcs whose two ends
 * share a pixel row or column bypass the ring and become plain bars. All of this state is global,
 * so one arc is drawn at a time.
 */
#include "view/ThickArcs.h"

#include "view/DrawStyles.h"
#include "view/MonoBitmap.h"
#include "view/RasterPrimitives.h"
#include "view/RenderState.h"

#include <algorithm>
#include <cstdlib>

CurrentArc g_current_arc;
uint32_t g_arc_quadrant_mode[4];
ARC_SECTOR g_arc_sectors[4];

namespace {

// Radii of the outer ellipse of the arc being drawn.
int32_t g_outer_a = 0;
int32_t g_outer_b = 0;

// All three points coincide on the axis, so a sector bounded by an axis gets no pen-wide slant
// there. It needs g_outer_a and g_outer_b to be set already.
SECTOR_LINE axis_line(int which) {
    const lPOINT p = which == 1 ? lPOINT(g_outer_a, 0) : lPOINT(0, g_outer_b);
    return {p, p, p};
}

// The line through an end in quadrant coordinates: a and b half the pen outside and inside the
// end along its ray (line 0 has its outer point as a, line 1 its inner point).
SECTOR_LINE end_line(int which, const lPOINT& p) {
    const CurrentArc& arc = g_current_arc;
    lPOINT o(0, 0);
    if (arc.radius != 0) {
        // Scales the end's own vector down to half the pen width. With width 20, radius 100 and p
        // = (60, 80), f is 0.2 and o is (6, 8), which is 10 long. A zero radius leaves o at zero,
        // so the three points coincide.
        const double f = double(g_arc_pen.width) / arc.radius;
        o = {round_to_int_saturating(p.x * f) / 2, round_to_int_saturating(p.y * f) / 2};
    }
    if (which == 0)
        return {p + o, p, p - o};
    return {p - o, p, p + o};
}

void set_record_from_end(int q, int which, const lPOINT& p) {
    g_arc_sectors[q].line[which] = end_line(which, p);
    g_arc_sectors[q].line[1 - which] = axis_line(1 - which);
}

void write_rows(int32_t x1, int32_t x2, int64_t y1, int64_t y2) {
    // A bar in place of the ring, clipped to the window.
    if (x2 < 0 || x1 > g_clip_size.w || y2 < 0 || y1 > g_clip_size.h)
        return;
    // The rows come in as 64-bit values because centre, distance and half pen are summed by the
    // caller; after this clipping they fit 32 bits.
    x1 = std::max(x1, 0);
    x2 = std::min(x2, g_clip_size.w);
    const int32_t last = int32_t(std::min<int64_t>(y2, g_clip_size.h));
    for (int32_t y = int32_t(std::max<int64_t>(y1, 0)); y <= last; ++y)
        g_draw_callbacks.span_b(y, x1, x2);
}

bool right_side(int q) {
    return q == 0 || q == 1;
}
bool lower_half(int q) {
    return q == 1 || q == 2;
}

// Left quadrants mirror u, so a growing u means a falling column. The sum is made in 64 bits and
// clamped, since centre and u together can exceed 32 bits.
int32_t column(bool right, int64_t u) {
    const int64_t c =
        right ? int64_t(g_current_arc.centre_px.x) + u : int64_t(g_current_arc.centre_px.x) - u;
    return int32_t(std::clamp<int64_t>(c, INT32_MIN, INT32_MAX));
}

void write_u_range(int32_t y, bool right, int64_t u1, int64_t u2) {
    if (u1 > u2)
        return;
    // On the left the larger u gives the smaller column, so the ends trade places: centre 100 and
    // u 5 to 8 give columns 92 to 95.
    const int32_t c1 = column(right, right ? u1 : u2);
    const int32_t c2 = column(right, right ? u2 : u1);
    g_draw_callbacks.span_b(y, c1, c2);
}

// The piece [x1, x2] of row y on one side, restricted to the sector of one record.
void restrict_piece(int32_t y, int32_t x1, int32_t x2, int32_t k, bool right,
                    const ARC_SECTOR& rec) {
    const int32_t cx = g_current_arc.centre_px.x;
    const int64_t d = std::llabs(int64_t(y) - g_current_arc.centre_px.y);
    const SECTOR_LINE& l0 = rec.line[0];
    const SECTOR_LINE& l1 = rec.line[1];
    if (d > l0.a.y || d < l1.a.y)
        return;
    int64_t inner = std::max<int64_t>(k > 0 ? k : 0, d < l0.b.y ? l0.b.x : l0.a.x);
    int64_t outer = d > l1.b.y ? l1.b.x : l1.a.x;
    const int64_t piece_lo = right ? int64_t(x1) - cx : int64_t(cx) - x2;
    const int64_t piece_hi = right ? int64_t(x2) - cx : int64_t(cx) - x1;
    inner = std::max(inner, piece_lo);
    outer = std::min(outer, piece_hi);

    int64_t remembered[2];
    int n = 0;
    // Only the row through the end itself gets this extra column. In the example above, row d = 80
    // starts at 66 and the loop below adds 60 to 65.
    if (d >= l0.b.y && d == l0.p.y)
        remembered[n++] = l0.p.x;
    if (d <= l1.b.y && d == l1.p.y)
        remembered[n++] = l1.p.x;

    if (inner > outer) {
        // The limits crossed, so the row has no proper span. Beyond an end's own row nothing is
        // drawn; between the ends one pixel is kept, so that a thin or short arc shows no gap on
        // this row.
        if ((d >= l0.b.y && d > l0.p.y) || (d <= l1.b.y && d < l1.p.y))
            return;
        const int64_t lo = std::min(l0.p.x, l1.p.x);
        const int64_t hi = std::max(l0.p.x, l1.p.x);
        const int64_t u = (outer >= lo && outer <= hi) ? outer : inner;
        const int64_t c = column(right, u);
        const bool visible =
            right ? (c >= 0 && c <= g_clip_size.w - 1) : (c >= 1 && c <= g_clip_size.w);
        if (!visible)
            return;
        inner = outer = u;
    }
    write_u_range(y, right, inner, outer);
    // The end's own row reaches out to the end's column.
    const int64_t max_u = right ? int64_t(g_clip_size.w) - cx : int64_t(cx);
    const int64_t min_u = right ? -int64_t(cx) : int64_t(cx) - g_clip_size.w;
    for (int i = n - 1; i >= 0; --i) {
        const int64_t u = std::clamp(remembered[i], min_u, max_u);
        if (u < inner)
            write_u_range(y, right, u, inner - 1);
        else if (u > outer)
            write_u_range(y, right, outer + 1, u);
    }
}

void side_spans(int32_t y, int32_t x1, int32_t x2, int32_t k, int q) {
    if (x1 > x2)
        return;
    const bool right = right_side(q);
    switch (g_arc_quadrant_mode[q]) {
    case 3:
        g_draw_callbacks.span_b(y, x1, x2);
        break;
    case 1:
        restrict_piece(y, x1, x2, k, right, g_arc_sectors[q]);
        break;
    case 2:
        // A quadrant holding both ends of a nearly full arc has two sectors, kept in the two
        // records of its side. The neighbour's record is free for this because that quadrant is
        // drawn whole and never reads it.
        restrict_piece(y, x1, x2, k, right, g_arc_sectors[right ? 0 : 2]);
        restrict_piece(y, x1, x2, k, right, g_arc_sectors[right ? 1 : 3]);
        break;
    default:
        break;
    }
}

// The centre row borders both halves but is written for only one quadrant per side. The lower one
// takes it when it is whole or its single sector reaches the horizontal axis; otherwise the upper
// one does. A lower quadrant in mode 2 can leave it to the upper, which is then whole.
bool lower_quadrant_takes_centre_row(int q) {
    return g_arc_quadrant_mode[q] == 3 ||
           (g_arc_quadrant_mode[q] == 1 && g_arc_sectors[q].line[1].a.y == 0);
}

} // namespace

void arc_quadrant_spans(int32_t y, int32_t x1, int32_t x2, int32_t k) {
    const int32_t cx = g_current_arc.centre_px.x;
    const int32_t cy = g_current_arc.centre_px.y;
    int left_q;
    int right_q;
    if (y < cy) {
        left_q = 3;
        right_q = 0;
    } else if (y > cy) {
        left_q = 2;
        right_q = 1;
    } else {
        left_q = lower_quadrant_takes_centre_row(2) ? 2 : 3;
        right_q = lower_quadrant_takes_centre_row(1) ? 1 : 0;
    }
    // Without a hole on the row both halves include the centre column; with one they stop k
    // columns short of it on either side. A half left with x1 > x2 is dropped by side_spans.
    const int32_t left_end = k > 0 ? int32_t(std::max<int64_t>(int64_t(cx) - k, INT32_MIN)) : cx;
    const int32_t right_start = k > 0 ? int32_t(std::min<int64_t>(int64_t(cx) + k, INT32_MAX)) : cx;
    side_spans(y, x1, std::min(x2, left_end), k, left_q);
    side_spans(y, std::max(x1, right_start), x2, k, right_q);
}

bool draw_thick_arc() {
    const CurrentArc& arc = g_current_arc;
    const ArcPen& pen = g_arc_pen;
    lPOINT r(arc.radius, arc.radius);
    r.scale(dPOINT(g_view_scale.sx, g_view_scale.sy));
    // Quadrant coordinates of the two ends.
    lRECT ends(arc.start_px.x - arc.centre_px.x, arc.start_px.y - arc.centre_px.y,
               arc.end_px.x - arc.centre_px.x, arc.end_px.y - arc.centre_px.y);
    const lPOINT largest = ends.max_abs_corner();
    const lPOINT su(ends.xmin, ends.ymin);
    const lPOINT eu(ends.xmax, ends.ymax);
    // The ends are rounded to pixels separately from the radius, so the ellipse is widened to
    // whichever reaches farther; otherwise an end could fall outside its own ring.
    g_outer_a = std::max(r.x, largest.x) + pen.half_width;
    g_outer_b = std::max(r.y, largest.y) + pen.half_height;
    set_disc(pixel_radii(g_outer_a, g_outer_b));
    const int32_t cx = arc.centre_px.x;
    const int32_t cy = arc.centre_px.y;
    if (!pen.has_width) {
        if (g_outer_a == 0 && g_outer_b == 0) {
            g_element_raster.test_and_set_in_window(cx, cy);
            return false;
        }
        start_outline_spans(cx, cy);
    } else {
        // A scaled radius of 50 with half width 3 gives an outer 53 and a hole of 46. A pen
        // thicker than the arc's radius brings the hole down to 0.
        set_hole(pixel_radii(std::max(g_outer_a - 2 * pen.half_width - 1, 0),
                             std::max(g_outer_b - 2 * pen.half_height - 1, 0)));
        if (!hole_start(cx, cy)) {
            restore_span_writer();
            return false;
        }
    }

    bool caps = pen.has_width;
    // On an axis the start belongs to the quadrant the arc enters, the end to the one it leaves.
    const int qs = arc.start_rel.quadrant();
    const int qe = arc.end_rel.quadrant_end();
    bool ring = true;
    if (arc.quadrants == 31) {
        // The whole ring through the plain ring writers.
        draw_disc(cx, cy, k_disc_full);
        restore_span_writer();
        return false;
    }
    // Both ends lie in one quadrant and the arc stays inside it, so only that quadrant is drawn.
    if (arc.quadrants == 0) {
        const int q = qs;
        std::fill(std::begin(g_arc_quadrant_mode), std::end(g_arc_quadrant_mode), 0u);
        g_arc_quadrant_mode[q] = 1;
        lPOINT p1 = su; // line 1: the start
        lPOINT p0 = eu; // line 0: the end
        if (p0.y < p1.y || (p0.y == p1.y && p0.x > p1.x))
            std::swap(p0, p1);
        const bool right = right_side(q);
        const bool lower = lower_half(q);
        // Ends on one pixel row: a bar of 2h + 1 rows from end to end. After the swap p0 has the
        // smaller u, which is the left column on the right side and the right column on the left
        // side.
        if (p0.y == p1.y) {
            const int64_t d = p0.y;
            const int64_t h = pen.half_height;
            const int32_t c1 = right ? column(true, p0.x) : column(false, p1.x);
            const int32_t c2 = right ? column(true, p1.x) : column(false, p0.x);
            const int64_t row = lower ? int64_t(cy) + d : int64_t(cy) - d;
            write_rows(c1, c2, row - h, row + h);
            ring = false;
            caps = true;
        } else if (p0.x == p1.x) {
            const int64_t c = column(right, p0.x);
            const int64_t w = pen.half_width;
            const int64_t d0 = std::max(p0.y, p1.y);
            const int64_t d1 = std::min(p0.y, p1.y);
            const int32_t x1 = int32_t(std::max<int64_t>(c - w, INT32_MIN));
            const int32_t x2 = int32_t(std::min<int64_t>(c + w, INT32_MAX));
            // Window rows grow downwards, so in the upper half the larger distance is the upper
            // row and the two limits change places.
            if (lower)
                write_rows(x1, x2, int64_t(cy) + d1, int64_t(cy) + d0);
            else
                write_rows(x1, x2, int64_t(cy) - d0, int64_t(cy) - d1);
            ring = false;
            caps = true;
        } else {
            g_arc_sectors[q].line[0] = end_line(0, p0);
            g_arc_sectors[q].line[1] = end_line(1, p1);
        }
    } else if (arc.quadrants == 15) {
        // Both ends share a quadrant but the arc goes the long way round: the other three are
        // whole, and here only the gap between the ends is left out.
        const int q = qs;
        std::fill(std::begin(g_arc_quadrant_mode), std::end(g_arc_quadrant_mode), 3u);
        g_arc_quadrant_mode[q] = 2;
        lPOINT flatter = su;
        lPOINT steeper = eu;
        if (steeper.y < flatter.y || (steeper.y == flatter.y && steeper.x > flatter.x))
            std::swap(steeper, flatter);
        // A steeper end on the vertical axis leaves no sector beyond it, so one sector from the
        // horizontal axis to the flatter end remains. The last branch is the mirrored case, with
        // the flatter end on the horizontal axis.
        if (steeper.x == 0) {
            g_arc_quadrant_mode[q] = 1;
            set_record_from_end(q, 0, flatter);
        } else if (flatter.y != 0) {
            set_record_from_end(q, 0, flatter);
            set_record_from_end(q ^ 1, 1, steeper);
        } else {
            g_arc_quadrant_mode[q] = 1;
            set_record_from_end(q, 1, steeper);
        }
    } else {
        for (int i = 0; i < 4; ++i)
            g_arc_quadrant_mode[i] = (arc.quadrants & (1u << i)) ? 3 : 0;
        g_arc_quadrant_mode[qs] = 1;
        set_record_from_end(qs, qs & 1, su);
        g_arc_quadrant_mode[qe] = 1;
        set_record_from_end(qe, (qe & 1) ^ 1, eu);
    }
    if (ring) {
        // Put back on every way out: a span writer may abandon the drawing by throwing.
        struct RING_SLOT {
            RingSpanWriter saved = g_ring_span_writer;
            ~RING_SLOT() { g_ring_span_writer = saved; }
        } slot;
        g_ring_span_writer = arc_quadrant_spans;
        draw_disc(cx, cy, k_disc_full);
        caps = pen.has_width;
    }
    restore_span_writer();
    return caps;
}
