/*
 * Runs a caller's fill over the traced polygons, in one or more passes per target layer as the
 * pattern asks, and commits the pending elements after the last layer. Slanted fill lines come
 * from turning the polygons in trace_poly_list themselves, with g_fill_rotation holding the sum of
 * the turns. The pass and the scan-line test share g_fill_parameters, which has to be set before
 * either is called.
 */
#include "polyops/fill_passes.h"

#include "database/element_engine.h"
#include "database/layer_operations.h"
#include "database/selection_moves.h"
#include "foundation/messages.h"

#include <cmath>
#include <new>

FILL_PARAMETERS g_fill_parameters;
double g_fill_rotation = 0;

namespace {

// Points are rounded to whole units, so a turn and its reverse need not give the same point: (5,
// 0) turned by 45 degrees becomes (4, 4), and turned back (6, 0).
void rotate_ring(POINT_RING& ring, double degrees) {
    const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    for (lPOINT& p : ring.points) {
        const double x = p.x, y = p.y;
        p = lPOINT(int32_t(std::lround(x * c - y * s)), int32_t(std::lround(x * s + y * c)));
    }
    ring.update();
}

void rotate_all(std::list<TRACED_POLYGON>& list, double degrees) {
    for (TRACED_POLYGON& p : list) {
        rotate_ring(p.ring, degrees);
        rotate_all(p.holes, degrees);
    }
}

void apply_rotation(double degrees) {
    if (degrees == 0)
        return;
    rotate_all(trace_poly_list, degrees);
    g_fill_rotation += degrees;
}

void fill_each(std::list<TRACED_POLYGON>& list, const PER_POLYGON_FILL& fill) {
    for (TRACED_POLYGON& p : list) {
        fill(p);
        fill_each(p.holes, fill);
    }
}

void fill_top_level(const PER_POLYGON_FILL& fill) {
    for (TRACED_POLYGON& p : trace_poly_list)
        fill(p);
}

int sign(int64_t v) {
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

} // namespace

void fill_all_traced(const PER_POLYGON_FILL& fill) {
    fill_each(trace_poly_list, fill);
}

void rotate_traced_polygons(double degrees) {
    // Turning the polygons by -30 degrees makes a horizontal line in their frame stand at +30
    // degrees in the job's frame, hence the sign.
    apply_rotation(-degrees);
}

void reset_fill_rotation() {
    apply_rotation(-g_fill_rotation);
    g_fill_rotation = 0;
}

void set_outline_flags() {
    g_fill_parameters.draw_outlines = g_fill_parameters.outline_outlines;
    g_fill_parameters.draw_holes = g_fill_parameters.outline_holes;
}

void remember_fill_target(int layer, bool outline, int32_t value) {
    g_fill_parameters.output_layer = layer;
    g_fill_parameters.output_outline = outline;
    g_fill_parameters.output_value = value;
    g_fill_parameters.output_mode = 2;
}

// Edge crossings are appended first, then those at vertices, each in ring order and not sorted by
// x. The ring's box must match its points, since it decides the early return.
void scan_line_crossings(const POINT_RING& ring, std::vector<int32_t>& xs) {
    const int64_t y = g_fill_parameters.scan_y;
    const size_t n = ring.points.size();
    if (n < 2 || y < ring.box.ymin || y > ring.box.ymax)
        return;
    auto at = [&](size_t k) -> const lPOINT& { return ring.points[k % n]; };
    for (size_t k = 0; k < n; ++k) {
        const lPOINT& a = at(k);
        const lPOINT& b = at(k + 1);
        if (a.y == b.y)
            continue;
        const int64_t lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
        if (y > lo && y < hi) {
            // The product is formed in 64 bits and the quotient drops its fraction: from (0, 0) to
            // (10, 4) at y = 1, 10 / 4 gives x = 2.
            const int64_t num = (y - a.y) * (int64_t(b.x) - a.x);
            xs.push_back(int32_t(a.x + num / (int64_t(b.y) - a.y)));
        }
    }
    for (size_t k = 0; k < n; ++k) {
        const lPOINT& v = at(k);
        if (v.y != y)
            continue;
        const lPOINT& prev = at(k + n - 1);
        if (prev.y == y)
            continue; // inside a horizontal run: the run's first vertex speaks for it
        // Follow a horizontal run to the side after it.
        size_t j = k;
        while (at(j + 1).y == y && j < k + n)
            ++j;
        const lPOINT& last = at(j);
        const lPOINT& after = at(j + 1);
        // These two ends come on top of the crossing the test below may add, so they leave an odd
        // or even count as it was.
        if (j != k && g_fill_parameters.both_ends) {
            xs.push_back(v.x);
            xs.push_back(last.x);
        }
        // The vertex counts when the ring passes from one side to the other. With y = 5,
        // neighbours at 8 and 2 give signs 1 and 1, a crossing; neighbours at 2 and 2 give -1 and
        // 1, a mere touch that adds nothing.
        if (sign(int64_t(prev.y) - y) == sign(y - int64_t(after.y)))
            xs.push_back(v.x);
    }
}

void fill_traced_polygons(const PER_POLYGON_FILL& fill) {
    FILL_PARAMETERS& f = g_fill_parameters;
    try {
        for (;;) {
            show_progress("Filling polygons");
            if (f.pattern >= 4)
                rotate_traced_polygons(f.angle1);
            bool top_level_only = false;
            bool second_angle = true;
            switch (f.pattern) {
            case 0:
            case 1: {
                // With first_layer 1, target_layer 4, layer_shift 50 and pitch_x 60, s is 75 and
                // phase_x 15. A pitch of 0 skips the remainder, which would divide by zero.
                const int64_t s = (int64_t(f.target_layer - f.first_layer) * f.layer_shift) / 2;
                f.phase_x = f.pitch_x ? int32_t(s % f.pitch_x) : 0;
                f.phase_y = f.pitch_y ? int32_t(s % f.pitch_y) : 0;
                fill_all_traced(fill);
                break;
            }
            case 2: {
                set_outline_flags();
                for (TRACED_POLYGON& p : trace_poly_list) {
                    const int32_t saved = p.ring.box.ymin;
                    const int64_t w = p.ring.box.width();
                    // The lower edge of the box is raised for this one fill and then put back: a
                    // width of 250 with pitch_y 40 raises it by (250 % 80) / 2 = 5.
                    if (f.pitch_y > 0)
                        p.ring.box.ymin += int32_t((w % (2 * int64_t(f.pitch_y))) / 2);
                    fill(p);
                    p.ring.box.ymin = saved;
                }
                f.diagonal_pitch = int32_t(std::lround(f.pitch_y * std::sqrt(2.0)));
                f.line_offset = 0;
                // The turns add up: 45 and then -90 leave the polygons 45 degrees to either side
                // of where they began, for the two diagonal passes.
                rotate_traced_polygons(45);
                fill_all_traced(fill);
                rotate_traced_polygons(-90);
                fill_all_traced(fill);
                f.line_offset = f.pitch_y;
                second_angle = false;
                break;
            }
            case 3:
            case 4:
                f.draw_outlines = f.draw_holes = f.pattern == 4;
                fill_all_traced(fill);
                second_angle = false;
                break;
            case 5:
                set_outline_flags();
                fill_all_traced(fill);
                second_angle = false;
                break;
            case 6:
                set_outline_flags();
                fill_all_traced(fill);
                break;
            case 11:
                f.draw_outlines = f.draw_holes = false;
                fill_top_level(fill);
                top_level_only = true;
                break;
            default:
                f.draw_outlines = f.draw_holes = f.outline_general;
                fill_top_level(fill);
                top_level_only = true;
                break;
            }
            // angle2 counts from the position the first pass left: angle1 30 and angle2 90 put the
            // second lines at 120 degrees for patterns that use both. The second pass covers the
            // same polygons as the first.
            if (second_angle && !f.solid && f.angle2 != 0) {
                rotate_traced_polygons(f.angle2);
                if (top_level_only)
                    fill_top_level(fill);
                else
                    fill_all_traced(fill);
            }
            if (!f.all_layers || f.target_layer + 1 > f.last_layer)
                break;
            ++f.target_layer;
            // Without this the next layer's angles would be added to those of the layer just
            // filled.
            reset_fill_rotation();
        }
        show_progress("Storing elements");
        commit_pending(true, false);
    } catch (const std::bad_alloc& e) {
        clear_pending_tables();
        report_database_exception(&e, 0);
    }
}
