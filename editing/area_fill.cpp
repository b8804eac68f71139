#include "editing/area_fill.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "database/aperture_services.h"
#include "database/database_units.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "editing/tool_layers.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "layers_dcodes/layer_data_ops.h"
#include "polyops/DBP_outlines.h"
#include "polyops/POLYGON_TRACER.h"
#include "polyops/polygon_offset.h"
#include "view/VIEW_OVERLAYS.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

FILL_SETTINGS g_fill_setup;
FILL_STATE g_fill_state;

double normalised_fill_angle(double degrees) {
    double a = std::fmod(degrees, 180.0);
    if (a > 90)
        a -= 180;
    if (a < -90)
        a += 180;
    return a;
}

namespace {

struct ROT {
    double c = 1, s = 0;
    explicit ROT(double degrees) {
        const double a = degrees * M_PI / 180.0;
        c = std::cos(a);
        s = std::sin(a);
        if (std::fabs(c) < 1e-15)
            c = 0;
        if (std::fabs(s) < 1e-15)
            s = 0;
    }
    // Into the rotated frame (by -angle) and back.
    dPOINT in(dPOINT p) const { return {p.x * c + p.y * s, -p.x * s + p.y * c}; }
    dPOINT out(dPOINT p) const { return {p.x * c - p.y * s, p.x * s + p.y * c}; }
};

struct INTERVAL {
    double lo, hi;
};

// The x interval of a convex capsule (segment a-b grown by r) on the line y.
bool capsule_interval(dPOINT a, dPOINT b, double r, double y, INTERVAL& out) {
    double lo = INFINITY, hi = -INFINITY;
    auto circle = [&](dPOINT c) {
        const double dy = y - c.y;
        if (!(std::fabs(dy) < r))
            return; // a line that only touches the circle keeps its span
        const double s = std::sqrt(std::max(0.0, r * r - dy * dy));
        lo = std::min(lo, c.x - s);
        hi = std::max(hi, c.x + s);
    };
    circle(a);
    circle(b);
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len > 0) {
        const double ux = dx / len, uy = dy / len;
        // 0 <= (x - ax) ux + (y - ay) uy <= len and -r <= -(x - ax) uy + (y - ay) ux <= r.
        double blo = -INFINITY, bhi = INFINITY;
        auto clip = [&](double coef, double constant, double min, double max) {
            // min <= coef * (x - ax) + constant <= max
            if (coef == 0)
                return constant >= min && constant <= max;
            double u = (min - constant) / coef + a.x, v = (max - constant) / coef + a.x;
            if (u > v)
                std::swap(u, v);
            blo = std::max(blo, u);
            bhi = std::min(bhi, v);
            return blo <= bhi;
        };
        // A line exactly r away only touches the band: it keeps its span.
        const double inner = r - 1e-9 * std::max(1.0, r);
        if (clip(ux, (y - a.y) * uy, 0, len) && clip(-uy, (y - a.y) * ux, -inner, inner)) {
            lo = std::min(lo, blo);
            hi = std::max(hi, bhi);
        }
    }
    if (!(lo < hi))
        return false;
    out = {lo, hi};
    return true;
}

struct ROTATED_OBSTACLE {
    FILL_OBSTACLE o; // in the rotated frame; boxes stay axis-parallel
    double ymin, ymax;
    bool ring_edge = false; // an edge of the polygon's own rings, not an element
};

ROTATED_OBSTACLE rotate_obstacle(const FILL_OBSTACLE& o, const ROT& rot, double angle) {
    ROTATED_OBSTACLE r{o, 0, 0};
    r.o.a = rot.in(o.a);
    r.o.b = rot.in(o.b);
    if (o.shape == 1) {
        const double q = std::fmod(std::fabs(angle), 90.0);
        if (q != 0) {
            r.o.shape = 0; // a box at an odd angle stands in as its circumscribed circle
            r.o.r = std::hypot(o.hx, o.hy);
        } else if (std::fmod(std::fabs(angle), 180.0) == 90.0) {
            std::swap(r.o.hx, r.o.hy);
        }
    }
    for (dPOINT& p : r.o.points)
        p = rot.in(p);
    switch (r.o.shape) {
    case 3:
        r.ymin = INFINITY;
        r.ymax = -INFINITY;
        for (const dPOINT& p : r.o.points) {
            r.ymin = std::min(r.ymin, p.y);
            r.ymax = std::max(r.ymax, p.y);
        }
        break;
    case 0:
        r.ymin = r.o.a.y - r.o.r;
        r.ymax = r.o.a.y + r.o.r;
        break;
    case 1:
        r.ymin = r.o.a.y - r.o.hy;
        r.ymax = r.o.a.y + r.o.hy;
        break;
    default:
        r.ymin = std::min(r.o.a.y, r.o.b.y) - r.o.r;
        r.ymax = std::max(r.o.a.y, r.o.b.y) + r.o.r;
        break;
    }
    return r;
}

bool blocked_interval(const FILL_OBSTACLE& o, double y, INTERVAL& out) {
    switch (o.shape) {
    case 3: {
        // Between the outermost crossings of the line with the polygon's edges.
        double lo = INFINITY, hi = -INFINITY;
        const size_t n = o.points.size();
        for (size_t i = 0; i < n; ++i) {
            const dPOINT a = o.points[i], b = o.points[(i + 1) % n];
            if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y)) {
                const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
        if (!(lo < hi))
            return false;
        out = {lo, hi};
        return true;
    }
    case 0:
        return capsule_interval(o.a, o.a, o.r, y, out);
    case 1:
        if (!(std::fabs(y - o.a.y) < o.hy))
            return false;
        out = {o.a.x - o.hx, o.a.x + o.hx};
        return true;
    default:
        return capsule_interval(o.a, o.b, o.r, y, out);
    }
}

// Sorted, overlapping intervals joined.
std::vector<INTERVAL> merged_intervals(std::vector<INTERVAL> list) {
    std::sort(list.begin(), list.end(),
              [](const INTERVAL& a, const INTERVAL& b) { return a.lo < b.lo; });
    std::vector<INTERVAL> merged;
    for (const INTERVAL& iv : list)
        if (!merged.empty() && iv.lo <= merged.back().hi)
            merged.back().hi = std::max(merged.back().hi, iv.hi);
        else
            merged.push_back(iv);
    return merged;
}

// The runs of [lo, hi) outside the sorted, merged intervals, in order, each to `emit`.
template <class EMIT>
void for_each_free_run(const std::vector<INTERVAL>& merged, double lo, double hi, EMIT&& emit) {
    for (const INTERVAL& iv : merged) {
        if (iv.hi <= lo)
            continue;
        if (iv.lo >= hi)
            break;
        if (iv.lo > lo)
            emit(lo, iv.lo);
        lo = std::max(lo, iv.hi);
        if (lo >= hi)
            return;
    }
    if (lo < hi)
        emit(lo, hi);
}

// The common parts of two sorted lists of disjoint intervals.
std::vector<INTERVAL> intersected_intervals(const std::vector<INTERVAL>& a,
                                            const std::vector<INTERVAL>& b) {
    std::vector<INTERVAL> out;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const double lo = std::max(a[i].lo, b[j].lo), hi = std::min(a[i].hi, b[j].hi);
        if (lo < hi)
            out.push_back({lo, hi});
        if (a[i].hi < b[j].hi)
            ++i;
        else
            ++j;
    }
    return out;
}

lPOINT rounded(dPOINT p) {
    return {static_cast<int32_t>(std::llround(p.x)), static_cast<int32_t>(std::llround(p.y))};
}

} // namespace

std::vector<END_PTS> scan_fill_polygon(const std::vector<std::vector<lPOINT>>& rings,
                                       const std::vector<FILL_OBSTACLE>& obstacles, double angle,
                                       int32_t pitch, int32_t polygon_offset, int32_t shortest,
                                       double grid_y, bool inside) {
    SCAN_FILL_OPTIONS options;
    options.grid_y = grid_y;
    options.inside = inside;
    return scan_fill_polygon(rings, obstacles, angle, pitch, polygon_offset, shortest, options);
}

std::vector<END_PTS> scan_fill_polygon(const std::vector<std::vector<lPOINT>>& rings,
                                       const std::vector<FILL_OBSTACLE>& obstacles, double angle,
                                       int32_t pitch, int32_t polygon_offset, int32_t shortest,
                                       const SCAN_FILL_OPTIONS& options) {
    std::vector<END_PTS> out;
    if (pitch < 1)
        return out;
    const bool inside = options.inside;
    const double step = std::max<int32_t>(1, options.rounding_step);
    const bool rounding = step > 1;
    const bool quarter = std::fmod(angle, 90.0) == 0;
    // Off the axes the stored ends are snapped to the job's grid, which moves a point by up to
    // 0.71 step: obstacles and rings keep that much further away.
    const double margin = rounding && !quarter ? std::ceil(step * 0.7072) : 0.0;
    double line_pitch = pitch;
    if (rounding)
        line_pitch = std::max(step, std::round(pitch / step) * step);
    const ROT rot(angle);
    std::vector<std::vector<dPOINT>> rr;
    double ymin = INFINITY, ymax = -INFINITY, xmin = INFINITY, xmax = -INFINITY;
    for (const auto& ring : rings) {
        if (ring.size() < 3)
            continue;
        std::vector<dPOINT> r;
        for (lPOINT p : ring) {
            const dPOINT q = rot.in(dPOINT{double(p.x), double(p.y)});
            r.push_back(q);
            ymin = std::min(ymin, q.y);
            ymax = std::max(ymax, q.y);
            xmin = std::min(xmin, q.x);
            xmax = std::max(xmax, q.x);
        }
        rr.push_back(std::move(r));
    }
    if (rr.empty())
        return out;
    // The obstacles that can reach the polygon, the rings' own edges included (kept
    // polygon_offset away from), sorted by their lowest y. Only the elements' obstacles pull
    // the lines of a variable step.
    std::vector<ROTATED_OBSTACLE> active_list;
    for (const FILL_OBSTACLE& o : obstacles) {
        ROTATED_OBSTACLE r = rotate_obstacle(o, rot, angle);
        if (margin > 0 && r.o.shape != 3) {
            // Blocking parts grow, the room inside elements shrinks.
            const double m = inside && !r.o.cut ? -margin : margin;
            if (r.o.shape == 1) {
                r.o.hx += m;
                r.o.hy += m;
            } else {
                r.o.r += m;
            }
            r.ymin -= m;
            r.ymax += m;
        }
        if (r.ymax < ymin || r.ymin > ymax)
            continue;
        // Only what meets the polygon's box: an element beside it neither blocks nor pulls.
        double ox0 = std::min(r.o.a.x, r.o.b.x), ox1 = std::max(r.o.a.x, r.o.b.x);
        const double grow = r.o.shape == 1 ? r.o.hx : r.o.r;
        for (const dPOINT& p : r.o.points) {
            ox0 = std::min(ox0, p.x);
            ox1 = std::max(ox1, p.x);
        }
        if (ox1 + grow < xmin || ox0 - grow > xmax)
            continue;
        active_list.push_back(r);
    }
    const double ring_band = polygon_offset + margin;
    if (ring_band > 0)
        for (const auto& ring : rr)
            for (size_t i = 0; i < ring.size(); ++i) {
                FILL_OBSTACLE e;
                e.shape = 2;
                e.cut = true;
                e.a = ring[i];
                e.b = ring[(i + 1) % ring.size()];
                e.r = ring_band;
                ROTATED_OBSTACLE r{e, std::min(e.a.y, e.b.y) - e.r, std::max(e.a.y, e.b.y) + e.r,
                                   true};
                active_list.push_back(r);
            }
    std::sort(active_list.begin(), active_list.end(),
              [](const ROTATED_OBSTACLE& a, const ROTATED_OBSTACLE& b) { return a.ymin < b.ymin; });
    // The element obstacles that pull the lines of a variable step, by their lowest y.
    std::vector<const ROTATED_OBSTACLE*> pullers;
    if (options.variable_step)
        for (const ROTATED_OBSTACLE& r : active_list)
            if (!r.ring_edge)
                pullers.push_back(&r);
    auto grid_up = [&](double v) { return rounding ? std::ceil(v / step - 1e-9) * step : v; };
    auto grid_down = [&](double v) { return rounding ? std::floor(v / step + 1e-9) * step : v; };
    double first = grid_up(std::ceil(ymin + polygon_offset));
    if (std::isfinite(options.grid_y))
        first = options.grid_y + std::ceil((first - options.grid_y) / line_pitch) * line_pitch;
    const double last = grid_down(ymax - polygon_offset);
    const bool variable = !pullers.empty();
    const double half = std::max(step, rounding ? std::round(line_pitch / 2 / step) * step
                                                : std::floor(line_pitch / 2));
    size_t next_obstacle = 0, next_puller = 0;
    std::vector<const ROTATED_OBSTACLE*> active, pulling;
    std::vector<double> xs;
    std::vector<INTERVAL> blocked, allowed;
    double y = first, previous = NAN, current_step = line_pitch;
    bool final_line = false;
    for (int64_t k = 0; y <= last;) {
        // Obstacles that start at or below the line join; those that ended leave.
        while (next_obstacle < active_list.size() && active_list[next_obstacle].ymin <= y)
            active.push_back(&active_list[next_obstacle++]);
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [y](const ROTATED_OBSTACLE* o) { return o->ymax < y; }),
                     active.end());
        xs.clear();
        for (const auto& ring : rr)
            for (size_t i = 0; i < ring.size(); ++i) {
                const dPOINT a = ring[i], b = ring[(i + 1) % ring.size()];
                if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y))
                    xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
            }
        std::sort(xs.begin(), xs.end());
        // Blocked: every obstacle of an ordinary fill; inside elements only the cuts (the
        // ring bands among them), the other obstacles giving the room instead.
        blocked.clear();
        allowed.clear();
        for (const ROTATED_OBSTACLE* o : active) {
            INTERVAL iv;
            if (blocked_interval(o->o, y, iv))
                (inside && !o->o.cut ? allowed : blocked).push_back(iv);
        }
        const std::vector<INTERVAL> merged = merged_intervals(blocked);
        std::vector<INTERVAL> spans;
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            spans.push_back({xs[i], xs[i + 1]});
        if (inside)
            spans = intersected_intervals(spans, merged_intervals(allowed));
        for (const INTERVAL& span : spans) {
            auto emit = [&](double a, double b) {
                if (quarter) {
                    // Quarter turns map integers (and grid points) onto integers: round the
                    // ends inwards.
                    a = rounding ? grid_up(a) : std::ceil(a - 1e-9);
                    b = rounding ? grid_down(b) : std::floor(b + 1e-9);
                } else {
                    // Rounding the ends back into the job's frame moves them by up to 0.71
                    // (and snapping by up to the margin, which the obstacles keep).
                    a += 0.75 + margin;
                    b -= 0.75 + margin;
                }
                if (b - a < std::max<double>(shortest, 1e-9))
                    return;
                lPOINT p1 = rounded(rot.out({a, y})), p2 = rounded(rot.out({b, y}));
                if (rounding && !quarter) {
                    auto snap = [step](int32_t v) {
                        return int32_t(std::llround(std::round(v / step) * step));
                    };
                    p1 = {snap(p1.x), snap(p1.y)};
                    p2 = {snap(p2.x), snap(p2.y)};
                }
                if (!(p1 == p2))
                    out.emplace_back(p1, p2);
            };
            for_each_free_run(merged, span.lo, span.hi, emit);
        }
        if (final_line)
            break;
        if (!variable) {
            // Fixed step: whole pitches from the first line, so that rounding does not add up.
            y = first + double(++k) * line_pitch;
            continue;
        }
        // Variable step: after a short step the next grows to at most twice it; an obstacle
        // whose lowest point, half a pitch below its top (round ones) or top lies between this
        // line and the next pulls the next line back to it.
        const double d = y - previous;
        double next = d > 0 ? y + std::min(2 * d, current_step) : y + current_step;
        previous = y;
        current_step = line_pitch;
        while (next_puller < pullers.size() && pullers[next_puller]->ymin <= next)
            pulling.push_back(pullers[next_puller++]);
        pulling.erase(std::remove_if(pulling.begin(), pulling.end(),
                                     [y](const ROTATED_OBSTACLE* o) { return o->ymax <= y; }),
                      pulling.end());
        for (const ROTATED_OBSTACLE* o : pulling) {
            const bool box = o->o.shape == 1;
            const double candidates[3] = {
                std::floor(grid_down(o->ymin)),
                box || half < step ? NAN
                                   : (rounding ? std::round((o->ymax - half) / step) * step
                                               : std::round(o->ymax - half)),
                std::ceil(grid_up(o->ymax))};
            const double steps[3] = {box ? line_pitch : half, half, line_pitch};
            for (int c = 0; c < 3; ++c)
                if (candidates[c] > y && candidates[c] < next) {
                    next = candidates[c];
                    current_step = steps[c];
                    break;
                } else if (candidates[c] > y && candidates[c] >= next) {
                    break; // this obstacle's first candidate past the line is not nearer
                }
        }
        if (next >= last) {
            // The last line lies on the top of the scan range.
            if (y >= last)
                break;
            next = last;
            final_line = true;
        }
        y = next;
    }
    return out;
}

namespace {

void append_outline_obstacles(const DBP& element, int32_t grow, std::vector<FILL_OBSTACLE>& out) {
    const lPOLYGROUP_CHAIN chain = outline_polygons(element);
    CHORD_PARAMS chords;
    chords.mode = 3;
    chords.sagitta = 1;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            lPOLY flat(*p);
            flat.arcs_to_chords(chords, 0xFFFFFFFFu);
            FILL_OBSTACLE inside;
            inside.shape = 3;
            int n = 0;
            for (int32_t i = 0; n < flat.count; i = flat.next_vertex_index(i), ++n) {
                const lPOINT v = flat.vertex_point(i);
                inside.points.push_back({double(v.x), double(v.y)});
            }
            for (size_t k = 0; k < inside.points.size(); ++k) {
                FILL_OBSTACLE edge;
                edge.shape = 2;
                edge.a = inside.points[k];
                edge.b = inside.points[(k + 1) % inside.points.size()];
                // The chords lie within a unit of the outline; shrinking, the edge bands are
                // cut from the inside.
                edge.r = std::abs(double(grow)) + 1;
                edge.cut = grow < 0;
                out.push_back(edge);
            }
            if (inside.points.size() >= 3)
                out.push_back(std::move(inside));
        }
}

} // namespace

std::vector<FILL_OBSTACLE> layer_fill_obstacles(int layer, int32_t grow) {
    std::vector<FILL_OBSTACLE> out;
    if (layer < 1 || layer > 255)
        return out;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                if (r->kind > KIND_ARC)
                    continue;
                const APERTURE* a = aperture_of_slot(r->slot);
                if (!a || a->shape == k_shape_fill)
                    continue;
                int32_t hx = 0, hy = 0;
                aperture_half_size(r->slot, &hx, &hy);
                const char letter = shape_letter(a->shape);
                // Shrunk (filling inside elements), an element narrower than twice the
                // shrink has no inside left.
                auto keep = [&out](const FILL_OBSTACLE& o) {
                    if (o.shape == 1 ? o.hx > 0 && o.hy > 0 : o.r > 0)
                        out.push_back(o);
                };
                for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                    FILL_OBSTACLE o;
                    if (r->kind == KIND_PAD) {
                        const lPOINT p = static_cast<PAD_ITEM*>(i)->pos;
                        o.a = o.b = {double(p.x), double(p.y)};
                        if (letter == 'C' || letter == 'H' || letter == 'N' ||
                            ((letter == 'O' || letter == 'X') && hx == hy)) {
                            o.shape = 0;
                            o.r = double(hx) + grow;
                        } else if (letter == 'O' || letter == 'X') {
                            o.shape = 2;
                            const double core = std::fabs(double(hx) - hy);
                            if (hx > hy) {
                                o.a.x -= core;
                                o.b.x += core;
                            } else {
                                o.a.y -= core;
                                o.b.y += core;
                            }
                            o.r = double(std::min(hx, hy)) + grow;
                        } else if (letter == 'R' || letter == 'S') {
                            o.shape = 1;
                            o.hx = double(hx) + grow;
                            o.hy = double(hy) + grow;
                        } else {
                            // Other shapes by their outline: its inside and its edges grown.
                            append_outline_obstacles(DBP{r, i}, grow, out);
                            continue;
                        }
                        keep(o);
                    } else if (r->kind == KIND_TRACE) {
                        const END_PTS& sgm = static_cast<TRACE_ITEM*>(i)->seg;
                        o.shape = 2;
                        o.a = {double(sgm.p1.x), double(sgm.p1.y)};
                        o.b = {double(sgm.p2.x), double(sgm.p2.y)};
                        // Other than round ends stand in as round ends of the half diagonal
                        // (of the half width when shrinking, which keeps inside them).
                        o.r = (letter == 'C' || grow < 0 ? double(hx)
                                                         : std::hypot(double(hx), double(hy))) +
                              grow;
                        keep(o);
                    } else {
                        const lARC& arc = static_cast<ARC_ITEM*>(i)->arc;
                        CHORD_PARAMS chords;
                        chords.mode = 3;
                        chords.sagitta = std::max<int32_t>(1, int32_t(g_db_units_per_mil * 0.1));
                        const double sag = chords.sagitta;
                        chords.arc_to_chords(arc, true, [&](const END_PTS& c) {
                            FILL_OBSTACLE k;
                            k.shape = 2;
                            k.a = {double(c.p1.x), double(c.p1.y)};
                            k.b = {double(c.p2.x), double(c.p2.y)};
                            // The chord lies inside the arc: reach past it growing, keep
                            // short of it shrinking.
                            k.r = double(hx) + grow + (grow < 0 ? -sag : sag);
                            keep(k);
                        });
                    }
                }
            }
    return out;
}

namespace {

double signed_area(const std::vector<lPOINT>& ring) {
    double a = 0;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        const lPOINT p = ring[i], q = ring[(i + 1) % n];
        a += double(p.x) * q.y - double(q.x) * p.y;
    }
    return a / 2;
}

// A ring as a polygon turning the given way (outlines counter-clockwise, holes clockwise).
lPOLY* oriented_polygon(std::vector<lPOINT> ring, bool counter_clockwise) {
    if ((signed_area(ring) > 0) != counter_clockwise)
        std::reverse(ring.begin(), ring.end());
    return new lPOLY(ring.data(), int(ring.size()));
}

// The job-frame box of an obstacle, rounded outwards.
lRECT obstacle_box(const FILL_OBSTACLE& o) {
    double x0 = std::min(o.a.x, o.b.x), x1 = std::max(o.a.x, o.b.x);
    double y0 = std::min(o.a.y, o.b.y), y1 = std::max(o.a.y, o.b.y);
    double gx = o.r, gy = o.r;
    if (o.shape == 1) {
        gx = o.hx;
        gy = o.hy;
    }
    for (const dPOINT& p : o.points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    auto lo = [](double v) { return int32_t(std::max(-2e9, std::floor(v) - 1)); };
    auto hi = [](double v) { return int32_t(std::min(2e9, std::ceil(v) + 1)); };
    return lRECT{lo(x0 - gx), lo(y0 - gy), hi(x1 + gx), hi(y1 + gy)};
}

// An obstacle as a clockwise ring that holds it: round parts as polygons drawn round their
// circles (every edge at least r from the centre, at most about `sag` further), so that a
// boundary along the ring keeps out of the obstacle.
std::vector<lPOINT> obstacle_ring(const FILL_OBSTACLE& o, double sag) {
    std::vector<dPOINT> pts;
    auto arc = [&](dPOINT c, double from, double sweep) {
        // sweep radians counter-clockwise from `from`, the polygon's edges outside the circle
        const double r = o.r;
        const double n_full = std::clamp(std::ceil(M_PI / std::acos(r / (r + sag))), 8.0, 256.0);
        const int n = std::max(2, int(std::ceil(n_full * sweep / (2 * M_PI))));
        const double da = sweep / n;
        const double big = r / std::cos(da / 2) + 1;
        pts.push_back({c.x + (r + 1) * std::cos(from), c.y + (r + 1) * std::sin(from)});
        for (int k = 0; k < n; ++k) {
            const double a = from + (k + 0.5) * da;
            pts.push_back({c.x + big * std::cos(a), c.y + big * std::sin(a)});
        }
        pts.push_back(
            {c.x + (r + 1) * std::cos(from + sweep), c.y + (r + 1) * std::sin(from + sweep)});
    };
    switch (o.shape) {
    case 0:
        arc(o.a, 0, 2 * M_PI);
        pts.pop_back();
        break;
    case 1:
        pts = {{o.a.x - o.hx - 1, o.a.y - o.hy - 1},
               {o.a.x + o.hx + 1, o.a.y - o.hy - 1},
               {o.a.x + o.hx + 1, o.a.y + o.hy + 1},
               {o.a.x - o.hx - 1, o.a.y + o.hy + 1}};
        break;
    case 3:
        return {}; // bounded by its edges' capsules, each an obstacle of its own
    default: {
        const double t = std::atan2(o.b.y - o.a.y, o.b.x - o.a.x);
        arc(o.b, t - M_PI / 2, M_PI);
        arc(o.a, t + M_PI / 2, M_PI);
        break;
    }
    }
    std::vector<lPOINT> ring;
    for (const dPOINT& p : pts) {
        const lPOINT q = rounded(p);
        if (ring.empty() || !(ring.back() == q))
            ring.push_back(q);
    }
    while (ring.size() > 1 && ring.front() == ring.back())
        ring.pop_back();
    if (signed_area(ring) > 0)
        std::reverse(ring.begin(), ring.end());
    return ring;
}

// The vertices of a polygon without repeats.
std::vector<lPOINT> ring_points(const lPOLY& p) {
    std::vector<lPOINT> ring;
    p.for_each_vertex([&ring](lPOINT v) {
        if (ring.empty() || !(ring.back() == v))
            ring.push_back(v);
    });
    while (ring.size() > 1 && ring.front() == ring.back())
        ring.pop_back();
    return ring;
}

void add_ring_traces(const std::vector<lPOINT>& ring, std::vector<END_PTS>& out) {
    for (size_t i = 0; ring.size() >= 2 && i < ring.size(); ++i) {
        const lPOINT a = ring[i], b = ring[(i + 1) % ring.size()];
        if (!(a == b) && (ring.size() > 2 || i == 0))
            out.emplace_back(a, b);
    }
}

bool boxes_meet(const lRECT& a, const lRECT& b) {
    return !(a.xmax < b.xmin || a.xmin > b.xmax || a.ymax < b.ymin || a.ymin > b.ymax);
}

// Boxes bucketed on a grid, so that a query looks only at the boxes near it.
class BOX_GRID {
public:
    explicit BOX_GRID(const std::vector<lRECT>& boxes) : boxes_(boxes), seen_(boxes.size(), 0) {
        for (const lRECT& b : boxes) {
            all_.include_point(b.xmin, b.ymin);
            all_.include_point(b.xmax, b.ymax);
        }
        if (boxes.empty())
            return;
        const double side = std::max<double>({1.0, double(all_.width()), double(all_.height())});
        n_ = int(std::clamp(std::sqrt(double(boxes.size())), 1.0, 256.0));
        cell_ = side / n_ + 1;
        cells_.resize(size_t(n_) * n_);
        for (size_t k = 0; k < boxes.size(); ++k)
            for_cells(boxes[k], [&](std::vector<int>& c) { c.push_back(int(k)); });
    }
    // Calls f(index) once for every box that meets `box`.
    template <class F> void query(const lRECT& box, F&& f) {
        if (boxes_.empty() || !boxes_meet(box, all_))
            return;
        ++tick_;
        for_cells(box, [&](std::vector<int>& c) {
            for (int k : c)
                if (seen_[size_t(k)] != tick_) {
                    seen_[size_t(k)] = tick_;
                    if (boxes_meet(boxes_[size_t(k)], box))
                        f(size_t(k));
                }
        });
    }

private:
    template <class F> void for_cells(const lRECT& b, F&& f) {
        auto index = [&](double v, int32_t origin) {
            return std::clamp(int((v - origin) / cell_), 0, n_ - 1);
        };
        const int x0 = index(b.xmin, all_.xmin), x1 = index(b.xmax, all_.xmin);
        const int y0 = index(b.ymin, all_.ymin), y1 = index(b.ymax, all_.ymin);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                f(cells_[size_t(y) * n_ + x]);
    }
    const std::vector<lRECT>& boxes_;
    lRECT all_;
    int n_ = 1;
    double cell_ = 1;
    std::vector<std::vector<int>> cells_;
    std::vector<int> seen_;
    int tick_ = 0;
};

// The rings of the shrunk polygon with their edges' boxes, for clipping and inside tests.
struct CLIP_RINGS {
    std::vector<END_PTS> edges;
    std::vector<lRECT> boxes;
    bool contains(dPOINT p) const {
        bool in = false;
        for (const END_PTS& e : edges) {
            const double ax = e.p1.x, ay = e.p1.y, bx = e.p2.x, by = e.p2.y;
            if ((ay <= p.y && p.y < by) || (by <= p.y && p.y < ay))
                if (p.x < ax + (p.y - ay) * (bx - ax) / (by - ay))
                    in = !in;
        }
        return in;
    }
};

// The stretches of the segment a-b that lie inside the clip rings (all of it when `clip` is
// null) and outside every obstacle, appended as traces; ends that meet an obstacle or a ring
// keep 0.75 inside, as rounding back into the job's frame moves them by up to 0.71.
//
// The segment may be an edge of obstacle `self`'s ring: the ring lies just outside that obstacle
// (it is not tested), and where two obstacles share a boundary (a repeated pad, the joint of two
// traces) the one listed first draws it: obstacles before `self` block grown by `tie`.
//
// With `touched`, the obstacles that block some of the segment and the clip edges that cross it
// are listed there (obstacle indices, then clip edge indices plus obstacles.size()): the outline
// goes on along them where the segment's stretch ends.
void add_free_stretches(lPOINT a, lPOINT b, const std::vector<FILL_OBSTACLE>& obstacles,
                        BOX_GRID& obstacle_grid, const CLIP_RINGS* clip, BOX_GRID* clip_grid,
                        std::vector<END_PTS>& out, size_t self = SIZE_MAX, double tie = 0,
                        std::vector<size_t>* touched = nullptr) {
    if (a == b)
        return;
    lRECT edge_box = lRECT::of_point(a);
    edge_box.include_point(b);
    const double angle = std::atan2(double(b.y) - a.y, double(b.x) - a.x) * 180.0 / M_PI;
    const ROT rot(angle);
    const dPOINT ra = rot.in({double(a.x), double(a.y)}), rb = rot.in({double(b.x), double(b.y)});
    const double y = (ra.y + rb.y) / 2;
    const double lo = std::min(ra.x, rb.x), hi = std::max(ra.x, rb.x);
    std::vector<INTERVAL> blocked;
    lRECT query_box = edge_box;
    if (tie > 0) {
        const int32_t t = int32_t(std::ceil(tie));
        query_box = {edge_box.xmin - t, edge_box.ymin - t, edge_box.xmax + t, edge_box.ymax + t};
    }
    obstacle_grid.query(query_box, [&](size_t k) {
        if (k == self)
            return;
        INTERVAL iv;
        if (obstacles[k].shape == 3) {
            // A polygon's inside, its points turned on the fly (no copy of them per edge).
            const std::vector<dPOINT>& pts = obstacles[k].points;
            double from = INFINITY, to = -INFINITY;
            for (size_t i = 0, n = pts.size(); i < n; ++i) {
                const dPOINT p = rot.in(pts[i]), q = rot.in(pts[(i + 1) % n]);
                if ((p.y <= y && y < q.y) || (q.y <= y && y < p.y)) {
                    const double x = p.x + (y - p.y) * (q.x - p.x) / (q.y - p.y);
                    from = std::min(from, x);
                    to = std::max(to, x);
                }
            }
            if (from < to) {
                blocked.push_back({from, to});
                if (touched && from < hi && to > lo)
                    touched->push_back(k);
            }
            return;
        }
        ROTATED_OBSTACLE r = rotate_obstacle(obstacles[k], rot, angle);
        if (k < self && tie > 0) {
            if (r.o.shape == 1) {
                r.o.hx += tie;
                r.o.hy += tie;
            } else {
                r.o.r += tie;
            }
        }
        if (blocked_interval(r.o, y, iv)) {
            blocked.push_back(iv);
            if (touched && iv.lo < hi && iv.hi > lo)
                touched->push_back(k);
        }
    });
    std::vector<INTERVAL> inside{{lo, hi}};
    if (clip) {
        // Split where the clip rings cross the segment; each piece inside by its middle.
        std::vector<double> cuts{lo, hi};
        clip_grid->query(edge_box, [&](size_t k) {
            const END_PTS& e = clip->edges[k];
            const double ex = double(e.p2.x) - e.p1.x, ey = double(e.p2.y) - e.p1.y;
            const double sx = double(b.x) - a.x, sy = double(b.y) - a.y;
            const double den = sx * ey - sy * ex;
            if (den == 0)
                return;
            const double qx = double(e.p1.x) - a.x, qy = double(e.p1.y) - a.y;
            const double t = (qx * ey - qy * ex) / den, u = (qx * sy - qy * sx) / den;
            if (t > 0 && t < 1 && u >= 0 && u <= 1) {
                cuts.push_back(lo + t * (hi - lo));
                if (touched)
                    touched->push_back(obstacles.size() + k);
            }
        });
        std::sort(cuts.begin(), cuts.end());
        inside.clear();
        for (size_t i = 0; i + 1 < cuts.size(); ++i) {
            if (!(cuts[i + 1] > cuts[i]))
                continue;
            const dPOINT mid = rot.out({(cuts[i] + cuts[i + 1]) / 2, y});
            if (clip->contains(mid)) {
                if (!inside.empty() && inside.back().hi == cuts[i])
                    inside.back().hi = cuts[i + 1];
                else
                    inside.push_back({cuts[i], cuts[i + 1]});
            }
        }
    }
    const std::vector<INTERVAL> merged = merged_intervals(std::move(blocked));
    auto emit = [&](double from, double to) {
        if (from != lo)
            from += 0.75;
        if (to != hi)
            to -= 0.75;
        if (!(to > from))
            return;
        const lPOINT p1 = rounded(rot.out({from, y})), p2 = rounded(rot.out({to, y}));
        if (!(p1 == p2))
            out.emplace_back(p1, p2);
    };
    for (const INTERVAL& piece : inside)
        for_each_free_run(merged, piece.lo, piece.hi, emit);
}

} // namespace

namespace {

// Union-find over the rings and obstacles of one outline.
struct JOINED {
    std::vector<size_t> parent;
    explicit JOINED(size_t n) : parent(n) {
        for (size_t i = 0; i < n; ++i)
            parent[i] = i;
    }
    size_t root(size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    }
    void join(size_t a, size_t b) { parent[root(a)] = root(b); }
};

std::vector<END_PTS> outline_traces(const TRACED_POLYGON& polygon,
                                    const std::vector<FILL_OBSTACLE>& obstacles,
                                    int32_t polygon_offset, bool outer, bool holes) {
    std::vector<END_PTS> out;
    if (!outer && !holes)
        return out;
    const std::vector<FILL_OUTLINE_RING> rings = fill_outline_rings(polygon, polygon_offset);
    // The boundary of the shrunk polygon less the obstacles is made of the polygon's rings
    // outside every obstacle and the obstacles' rings (drawn round them) inside the polygon and
    // outside every other obstacle.
    CLIP_RINGS clip;
    lRECT area = lRECT::empty();
    for (const FILL_OUTLINE_RING& ring : rings)
        for (size_t i = 0, n = ring.points.size(); n >= 2 && i < n; ++i) {
            const END_PTS e(ring.points[i], ring.points[(i + 1) % n]);
            clip.edges.push_back(e);
            clip.boxes.emplace_back(e);
            area.include_point(e.p1);
        }
    std::vector<lRECT> boxes;
    std::vector<size_t> near;
    for (size_t k = 0; k < obstacles.size(); ++k) {
        boxes.push_back(obstacle_box(obstacles[k]));
        if (boxes_meet(boxes.back(), area))
            near.push_back(k);
    }
    BOX_GRID obstacle_grid(boxes);
    BOX_GRID clip_grid(clip.boxes);
    if (obstacles.empty()) {
        for (const FILL_OUTLINE_RING& ring : rings)
            if (ring.hole ? holes : outer)
                add_ring_traces(ring.points, out);
        return out;
    }
    // Each stretch belongs to a ring or an obstacle (obstacle k is node rings.size() + k). Where
    // an obstacle cuts a ring, or two obstacles overlap, their stretches join into one boundary:
    // the outer boundary when it takes in a polygon's outer ring, else an inner one (a hole, or
    // elements standing free inside). "Outer" and "holes" pick those boundaries whole, so that
    // an outer outline goes round the elements that cut it.
    const bool both = outer && holes;
    const size_t n_rings = rings.size();
    std::vector<size_t> clip_ring;
    for (size_t r = 0; r < n_rings; ++r)
        for (size_t i = 0, n = rings[r].points.size(); n >= 2 && i < n; ++i)
            clip_ring.push_back(r);
    JOINED joined(n_rings + obstacles.size());
    std::vector<size_t> owner, touched;
    std::vector<size_t>* touch = both ? nullptr : &touched;
    auto take = [&](size_t node) {
        owner.resize(out.size(), node);
        for (size_t t : touched)
            joined.join(node, t < obstacles.size() ? n_rings + t : clip_ring[t - obstacles.size()]);
        touched.clear();
    };
    for (size_t r = 0; r < n_rings; ++r) {
        const FILL_OUTLINE_RING& ring = rings[r];
        for (size_t i = 0, n = ring.points.size(); n >= 2 && i < n; ++i) {
            add_free_stretches(ring.points[i], ring.points[(i + 1) % n], obstacles, obstacle_grid,
                               nullptr, nullptr, out, SIZE_MAX, 0, touch);
            take(r);
        }
    }
    const double sag = std::max(1.0, 0.1 * g_db_units_per_mil);
    for (size_t k : near) {
        const std::vector<lPOINT> ring = obstacle_ring(obstacles[k], sag);
        if (ring.size() < 3)
            continue;
        // A ring whose box no clip edge meets lies wholly inside or outside.
        bool crossed = false;
        clip_grid.query(boxes[k], [&](size_t) { crossed = true; });
        if (!crossed && !clip.contains({double(ring[0].x), double(ring[0].y)}))
            continue;
        for (size_t i = 0; i < ring.size(); ++i) {
            add_free_stretches(ring[i], ring[(i + 1) % ring.size()], obstacles, obstacle_grid,
                               crossed ? &clip : nullptr, &clip_grid, out, k, sag + 2, touch);
            take(n_rings + k);
        }
    }
    if (!both) {
        std::vector<char> outside(joined.parent.size(), 0);
        for (size_t r = 0; r < n_rings; ++r)
            if (!rings[r].hole)
                outside[joined.root(r)] = 1;
        std::vector<END_PTS> picked;
        for (size_t i = 0; i < out.size(); ++i)
            if (outside[joined.root(owner[i])] ? outer : holes)
                picked.push_back(out[i]);
        out = std::move(picked);
    }
    return out;
}

} // namespace

std::vector<END_PTS> fill_outline_traces(const TRACED_POLYGON& polygon,
                                         const std::vector<FILL_OBSTACLE>& obstacles,
                                         int32_t polygon_offset, bool outer, bool holes,
                                         int32_t rounding_step) {
    std::vector<END_PTS> out = outline_traces(polygon, obstacles, polygon_offset, outer, holes);
    if (rounding_step <= 1)
        return out;
    const int64_t step = rounding_step;
    auto on_grid = [step](lPOINT p) { return p.x % step == 0 && p.y % step == 0; };
    if (std::all_of(out.begin(), out.end(),
                    [&](const END_PTS& t) { return on_grid(t.p1) && on_grid(t.p2); }))
        return out;
    // Snapping moves a point by up to 0.71 step, and a trace between two moved ends by no more:
    // the outline is drawn that much further from the polygon and the elements first.
    const int32_t margin = int32_t(std::ceil(double(step) * 0.7072));
    std::vector<FILL_OBSTACLE> grown(obstacles);
    for (FILL_OBSTACLE& o : grown) {
        if (o.shape == 1) {
            o.hx += margin;
            o.hy += margin;
        } else if (o.shape != 3) {
            o.r += margin; // a polygon's edges come as capsules of their own
        }
    }
    out = outline_traces(polygon, grown, polygon_offset + margin, outer, holes);
    auto snap = [step](int32_t v) {
        return int32_t(std::llround(std::round(double(v) / double(step)) * double(step)));
    };
    std::vector<END_PTS> kept;
    kept.reserve(out.size());
    for (const END_PTS& t : out) {
        const lPOINT a{snap(t.p1.x), snap(t.p1.y)}, b{snap(t.p2.x), snap(t.p2.y)};
        if (!(a == b))
            kept.emplace_back(a, b);
    }
    return kept;
}

std::vector<FILL_OUTLINE_RING> fill_outline_rings(const TRACED_POLYGON& polygon, int32_t shrink) {
    std::vector<FILL_OUTLINE_RING> out;
    if (polygon.ring.points.size() >= 3) {
        lPOLYGROUP group;
        group.polygons = oriented_polygon(polygon.ring.points, true);
        for (const TRACED_POLYGON& h : polygon.holes)
            if (h.ring.points.size() >= 3)
                group.add_hole(oriented_polygon(h.ring.points, false));
        lPOLYGROUP_CHAIN shrunk(shrink != 0 ? offset_group(group, -2 * shrink, false)
                                            : new lPOLYGROUP(group));
        // Chords a unit below their arcs: the outline keeps the clearance within a unit.
        CHORD_PARAMS chords;
        chords.mode = 3;
        chords.sagitta = 1;
        for (lPOLYGROUP* g = shrunk.head; g; g = g->next) {
            g->arcs_to_chords(chords);
            for (const lPOLY* p = g->polygons; p; p = p->next) {
                std::vector<lPOINT> ring = ring_points(*p);
                if (ring.size() >= 2)
                    out.push_back({std::move(ring), p != g->polygons});
            }
        }
    }
    // Islands inside the holes are polygons of their own.
    for (const TRACED_POLYGON& h : polygon.holes)
        for (const TRACED_POLYGON& island : h.holes) {
            std::vector<FILL_OUTLINE_RING> more = fill_outline_rings(island, shrink);
            std::move(more.begin(), more.end(), std::back_inserter(out));
        }
    return out;
}

POLYGON_SELECTION polygon_selection_values() {
    const FILL_SETTINGS& f = g_fill_setup;
    POLYGON_SELECTION v;
    v.frame = (f.flags & k_fill_use_frame) != 0;
    v.selected = (f.flags & k_fill_select_polygons) != 0;
    v.ignore_duplicates = (f.flags & k_fill_ignore_duplicates) != 0;
    v.gap_choice = f.gap_mode == 0 ? 1 : f.gap_mode == 2 ? 2 : f.gap_tolerance > 0 ? 3 : 0;
    v.tolerance = f.gap_tolerance;
    v.nesting = f.nesting;
    return v;
}

void fill_setup_polygon(const POLYGON_SELECTION& v) {
    FILL_SETTINGS& f = g_fill_setup;
    uint16_t flags =
        f.flags & ~(k_fill_use_frame | k_fill_select_polygons | k_fill_ignore_duplicates);
    if (v.frame)
        flags |= k_fill_use_frame;
    if (v.selected)
        flags |= k_fill_select_polygons;
    if (v.ignore_duplicates)
        flags |= k_fill_ignore_duplicates;
    f.flags = flags;
    int32_t tolerance = v.tolerance;
    switch (v.gap_choice) {
    case 1:
        f.gap_mode = 0;
        break;
    case 2:
        f.gap_mode = 2;
        break;
    case 3:
        f.gap_mode = 1;
        break;
    default:
        f.gap_mode = 1;
        tolerance = 0;
        break;
    }
    f.gap_tolerance = tolerance;
    f.nesting = int8_t(std::clamp(v.nesting, 0, 2));
}

FILL_TRACING::FILL_TRACING(uint16_t flags) : kept_(g_trace_options) {
    const FILL_SETTINGS& f = g_fill_setup;
    init_trace_options(f.gap_mode, uint32_t(f.gap_tolerance));
    g_trace_options.cancel_doubles = (flags & k_fill_ignore_duplicates) != 0;
    g_trace_options.selected_only = (flags & k_fill_select_polygons) != 0;
    g_trace_options.nesting = uint8_t(f.nesting);
    if (flags & k_fill_use_frame) {
        frame_ = job_frame();
        framed_ = frame_.xmin < frame_.xmax && frame_.ymin < frame_.ymax; // a frame is set
    }
}

FILL_TRACING::~FILL_TRACING() {
    g_trace_options = kept_;
}

bool FILL_TRACING::trace(int layer, const std::function<void()>& per_id) {
    g_trace_options.layer = layer;
    return trace_polygons_by_id(framed_ ? &frame_ : nullptr, per_id);
}

std::vector<std::vector<lPOINT>> rings_of(const TRACED_POLYGON& polygon) {
    std::vector<std::vector<lPOINT>> rings{polygon.ring.points};
    collect_rings(polygon.holes, rings);
    return rings;
}

void collect_rings(const std::list<TRACED_POLYGON>& list, std::vector<std::vector<lPOINT>>& rings) {
    for (const TRACED_POLYGON& p : list) {
        rings.push_back(p.ring.points);
        collect_rings(p.holes, rings);
    }
}

void store_traces(const std::vector<END_PTS>& traces, int layer) {
    for (const END_PTS& s : traces) {
        EL_PLACE{2, layer, 1}.add_region(KIND_TRACE, g_fill_state.primary_slot);
        if (add_trace_item(s))
            ++g_fill_state.traces;
    }
}

// Makes D code `number` round of diameter `size`; false when refused.
bool define_fill_dcode(int number, const APERTURE& aperture) {
    const int slot = dcode_slot_of(number);
    if (slot >= 0 && slot < k_dcode_slots) {
        const DIX_DESC& d = g_dcode_table.entries[slot];
        if (d.aperture.shape == aperture.shape && d.aperture.equals(aperture) == 1 &&
            d.aperture.same_as(aperture, 0.0))
            return true;
        if (d.is_used() && !ask_warning(12, 1, number))
            return false;
        return redefine_dcode(number, aperture);
    }
    return define_dcode(aperture, number);
}

bool define_round_dcode(int number, int32_t size) {
    APERTURE round;
    round.reset(k_shape_circle);
    round.x = size;
    round.y = 0;
    return define_fill_dcode(number, round);
}

int32_t fill_rounding_step(int round_index) {
    const int exponent = db_unit_decimals() - 2 - std::clamp(round_index, 0, 4);
    int32_t step = 1;
    for (int k = 0; k < exponent; ++k)
        step *= 10;
    return step;
}

namespace {

// The rings of a traced polygon grown by `grow` (its holes shrinking), by even-odd.
std::vector<std::vector<lPOINT>> grown_rings(const TRACED_POLYGON& polygon, int32_t grow) {
    std::vector<std::vector<lPOINT>> rings;
    for (FILL_OUTLINE_RING& r : fill_outline_rings(polygon, -grow))
        if (r.points.size() >= 3)
            rings.push_back(std::move(r.points));
    return rings;
}

// Whether an obstacle reaches the box of the rings.
bool obstacles_reach(const std::vector<FILL_OBSTACLE>& obstacles,
                     const std::vector<std::vector<lPOINT>>& rings) {
    lRECT box = lRECT::empty();
    for (const auto& ring : rings)
        for (lPOINT p : ring)
            box.include_point(p);
    for (const FILL_OBSTACLE& o : obstacles) {
        const lRECT b = obstacle_box(o);
        if (!(b.xmax < box.xmin || b.xmin > box.xmax || b.ymax < box.ymin || b.ymin > box.ymax))
            return true;
    }
    return false;
}

// Stores traces of the D code in `slot` (the second D code's rings).
void store_traces_of_slot(const std::vector<END_PTS>& traces, int layer, int32_t slot) {
    const int32_t kept = g_fill_state.primary_slot;
    g_fill_state.primary_slot = slot;
    store_traces(traces, layer);
    g_fill_state.primary_slot = kept;
}

} // namespace

bool fill_polygons(int method, const LAYER_CHOOSER_BASE& sources, bool clear_first, int dcode,
                   int32_t size) {
    if (method < 0 || method > 4)
        return false;
    const std::vector<int> layers = sources.to_vector();
    if (layers.empty()) {
        report_error(93);
        return false;
    }
    const FILL_SETTINGS& setup = g_fill_setup;
    // The method's own settings hold for this run only: Outlines Only runs outline mode 1,
    // Inside Elements fills inside the elements (never over them).
    uint16_t flags = setup.flags & ~(k_fill_crosshatch | k_fill_inside_elements);
    if (method == 3)
        flags |= k_fill_crosshatch;
    if (method == 4)
        flags = uint16_t((flags | k_fill_inside_elements) & ~k_fill_over_elements);
    const int outline_mode = method == 1 ? 1 : setup.outline_mode;
    const bool inside = method == 4;
    const int32_t overlap = method == 2 || method == 3 ? -setup.hatch_spacing : setup.overlap;
    // Checked before the D code is touched, so that a refused fill changes nothing.
    if (size - overlap < 1) {
        show_error("Overlap exceeds fill size");
        return false;
    }
    if (size <= 0) {
        report_error(11, dcode);
        return false;
    }
    UndoStepScope step;
    if (!define_round_dcode(dcode, size))
        return false;
    const int slot = dcode_slot_of(dcode);
    if (slot < 0 || slot >= k_dcode_slots) {
        report_error(11, dcode);
        return false;
    }
    FILL_STATE& st = g_fill_state;
    st = FILL_STATE{};
    st.flags = flags;
    st.primary_slot = slot;
    st.trace_width = size;
    st.polygon_offset = setup.polygon_clearance + size / 2;
    st.element_offset = setup.element_clearance + (size + 1) / 2;
    if (inside) {
        // Inside the elements both offsets turn round: the elements shrink by theirs, the
        // polygon grows by its own, so that elements on its edge are filled to their edges.
        st.polygon_offset = -st.polygon_offset;
        st.element_offset = -st.element_offset;
    }
    st.pitch = size - overlap;
    st.angle = setup.angle;
    st.second_angle = (flags & k_fill_crosshatch) ? setup.crosshatch_angle : 0;
    st.shortest = setup.shortest;
    st.destination_layer = g_destination_layer;
    st.rounding_step = fill_rounding_step(setup.round_index);
    // The second D code (the fill D code's number + 1) draws the outline as rings of its own
    // when it is round and smaller than the fill D code.
    if ((flags & k_fill_two_dcodes) && outline_mode != 0 && !inside) {
        const int second = dcode + 1;
        const int second_slot = dcode_slot_of(second);
        const APERTURE* a = second_slot >= 0 && second_slot < k_dcode_slots
                                ? &g_dcode_table.entries[second_slot].aperture
                                : nullptr;
        if (!a || a->shape != k_shape_circle || a->x <= 0)
            ask_warning(3, 0, second, "Not circular");
        else if (a->x / 2 >= size / 2)
            ask_warning(3, 0, second, "must be smaller than first");
        else {
            st.second_slot = second_slot;
            st.second_radius = a->x / 2;
        }
    }
    SCAN_FILL_OPTIONS scan;
    scan.inside = inside;
    scan.rounding_step = st.rounding_step;
    // Variable overlap: solid rows hug the elements (a gap between rows has nothing to hug).
    scan.variable_step = (flags & k_fill_variable_overlap) && overlap >= 0;
    if (clear_first) {
        LAYER_CHOOSER_BASE cleared;
        for (int l : layers) {
            const int dest = st.destination_layer ? st.destination_layer : l;
            if (!cleared.contains(dest)) {
                cleared.set(dest, true);
                delete_layer_data(dest);
            }
        }
    }
    bool framed = false;
    bool second_dropped = false;
    try {
        FILL_TRACING tracing(flags);
        framed = tracing.framed();
        for (int layer : layers) {
            check_user_abort();
            const int dest = st.destination_layer ? st.destination_layer : layer;
            const std::vector<FILL_OBSTACLE> obstacles =
                (flags & k_fill_over_elements) ? std::vector<FILL_OBSTACLE>{}
                                               : layer_fill_obstacles(layer, st.element_offset);
            tracing.trace(layer, [&] {
                st.polygons += static_cast<int32_t>(trace_poly_list.size());
                show_progress("Filling polygons");
                // Polygon by polygon (its holes and their islands by even-odd), so that
                // polygons left unnested are each filled whole.
                for (const TRACED_POLYGON& polygon : trace_poly_list) {
                    check_user_abort();
                    std::vector<std::vector<lPOINT>> rings =
                        inside ? grown_rings(polygon, -st.polygon_offset) : rings_of(polygon);
                    int32_t shrink = inside ? 0 : st.polygon_offset;
                    if (st.second_slot >= 0 && obstacles_reach(obstacles, rings)) {
                        // The outline runs round the elements with the fill D code instead.
                        if (!second_dropped)
                            ask_warning(3, 0, dcode + 1, "circuit elements found");
                        second_dropped = true;
                    } else if (st.second_slot >= 0) {
                        // Rings of the second D code from the polygon clearance inwards, each
                        // a second radius further in, while they lie within the fill's own
                        // offset; the fill and its outline follow the last ring.
                        int32_t t = setup.polygon_clearance + st.second_radius;
                        for (; t < st.polygon_offset; t += st.second_radius) {
                            const std::vector<END_PTS> ring =
                                fill_outline_traces(polygon, {}, t, true, true, st.rounding_step);
                            if (!ring.empty())
                                ++st.rings;
                            store_traces_of_slot(ring, dest, st.second_slot);
                        }
                        shrink = t;
                    }
                    if (outline_mode != 1) {
                        store_traces(scan_fill_polygon(rings, obstacles, st.angle, st.pitch, shrink,
                                                       st.shortest, scan),
                                     dest);
                        if (st.second_angle != 0)
                            store_traces(scan_fill_polygon(rings, obstacles,
                                                           st.angle + st.second_angle, st.pitch,
                                                           shrink, st.shortest, scan),
                                         dest);
                    }
                    // The outline along the polygon, traced round the elements at their
                    // clearance as the fill is; inside the elements their own edges bound the
                    // fill.
                    if (outline_mode != 0 && !inside)
                        store_traces(fill_outline_traces(polygon, obstacles, shrink, true, true,
                                                         st.rounding_step),
                                     dest);
                }
            });
        }
    } catch (...) {
        // What was made before a failure is dropped with the pending elements.
        clear_pending_tables();
        throw;
    }
    return finish_fill_run(framed);
}

bool finish_fill_run(bool framed) {
    clear_progress_text();
    commit_pending_redraw(false, true, false);
    if (g_fill_state.polygons == 0) {
        report_error(49, framed ? " inside frame" : "");
        return false;
    }
    show_status("Done");
    return true;
}
