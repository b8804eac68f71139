#include "fabrication/area_fill.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/EL_PLACE.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "database/db_services.h"
#include "database/element_engine.h"
#include "database/element_insert.h"
#include "database/element_items.h"
#include "fabrication/tool_layers.h"
#include "layers_dcodes/layer_data_ops.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/CHORD_PARAMS.h"
#include "geometry/lPOLY.h"
#include "polyops/DBP_outlines.h"
#include "polyops/POLYGON_TRACER.h"

#include <algorithm>
#include <cmath>

FILL_SETUP g_fill_setup;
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

lPOINT rounded(dPOINT p) {
    return {static_cast<int32_t>(std::llround(p.x)), static_cast<int32_t>(std::llround(p.y))};
}

} // namespace

std::vector<END_PTS> scan_fill_polygon(const std::vector<std::vector<lPOINT>>& rings,
                                       const std::vector<FILL_OBSTACLE>& obstacles, double angle,
                                       int32_t pitch, int32_t polygon_offset, int32_t shortest,
                                       double grid_y) {
    std::vector<END_PTS> out;
    if (pitch < 1)
        return out;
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
    // polygon_offset away from), sorted by their lowest y.
    std::vector<ROTATED_OBSTACLE> active_list;
    for (const FILL_OBSTACLE& o : obstacles) {
        ROTATED_OBSTACLE r = rotate_obstacle(o, rot, angle);
        if (r.ymax < ymin || r.ymin > ymax)
            continue;
        active_list.push_back(r);
    }
    if (polygon_offset > 0)
        for (const auto& ring : rr)
            for (size_t i = 0; i < ring.size(); ++i) {
                FILL_OBSTACLE e;
                e.shape = 2;
                e.a = ring[i];
                e.b = ring[(i + 1) % ring.size()];
                e.r = polygon_offset;
                ROTATED_OBSTACLE r{e, std::min(e.a.y, e.b.y) - e.r, std::max(e.a.y, e.b.y) + e.r};
                active_list.push_back(r);
            }
    std::sort(active_list.begin(), active_list.end(),
              [](const ROTATED_OBSTACLE& a, const ROTATED_OBSTACLE& b) { return a.ymin < b.ymin; });
    double first = std::ceil(ymin + polygon_offset);
    if (std::isfinite(grid_y))
        first = grid_y + std::ceil((first - grid_y) / pitch) * pitch;
    const double last = ymax - polygon_offset;
    size_t next_obstacle = 0;
    std::vector<const ROTATED_OBSTACLE*> active;
    std::vector<double> xs;
    std::vector<INTERVAL> blocked;
    for (int64_t k = 0;; ++k) {
        const double y = first + double(k) * pitch;
        if (y > last)
            break;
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
        blocked.clear();
        for (const ROTATED_OBSTACLE* o : active) {
            INTERVAL iv;
            if (blocked_interval(o->o, y, iv))
                blocked.push_back(iv);
        }
        std::sort(blocked.begin(), blocked.end(),
                  [](const INTERVAL& a, const INTERVAL& b) { return a.lo < b.lo; });
        std::vector<INTERVAL> merged;
        for (const INTERVAL& iv : blocked)
            if (!merged.empty() && iv.lo <= merged.back().hi)
                merged.back().hi = std::max(merged.back().hi, iv.hi);
            else
                merged.push_back(iv);
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            double lo = xs[i];
            const double hi = xs[i + 1];
            auto emit = [&](double a, double b) {
                if (std::fmod(angle, 90.0) == 0) {
                    // Quarter turns map integers onto integers: round the ends inwards.
                    a = std::ceil(a - 1e-9);
                    b = std::floor(b + 1e-9);
                } else {
                    // Rounding the ends back into the job's frame moves them by up to 0.71.
                    a += 0.75;
                    b -= 0.75;
                }
                if (b - a < std::max<double>(shortest, 1e-9))
                    return;
                const lPOINT p1 = rounded(rot.out({a, y})), p2 = rounded(rot.out({b, y}));
                if (!(p1 == p2))
                    out.emplace_back(p1, p2);
            };
            for (const INTERVAL& iv : merged) {
                if (iv.hi <= lo)
                    continue;
                if (iv.lo >= hi)
                    break;
                if (iv.lo > lo)
                    emit(lo, iv.lo);
                lo = std::max(lo, iv.hi);
                if (lo >= hi)
                    break;
            }
            if (lo < hi)
                emit(lo, hi);
        }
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
                edge.r = double(grow) + 1; // the chords lie within a unit of the outline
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
                if (g_db_services.aperture_half_size)
                    g_db_services.aperture_half_size(r->slot, &hx, &hy);
                const char letter = shape_letter(a->shape);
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
                        out.push_back(o);
                    } else if (r->kind == KIND_TRACE) {
                        const END_PTS& sgm = static_cast<TRACE_ITEM*>(i)->seg;
                        o.shape = 2;
                        o.a = {double(sgm.p1.x), double(sgm.p1.y)};
                        o.b = {double(sgm.p2.x), double(sgm.p2.y)};
                        // Other than round ends stand in as round ends of the half diagonal.
                        o.r = (letter == 'C' ? double(hx) : std::hypot(double(hx), double(hy))) +
                              grow;
                        out.push_back(o);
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
                            k.r = double(hx) + grow + sag; // the chord lies inside the arc
                            out.push_back(k);
                        });
                    }
                }
            }
    return out;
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

bool fill_polygons(int method, const LAYER_CHOOSER_BASE& sources, bool clear_first, int dcode,
                   int32_t size) {
    if (method == 1 || method == 4) {
        show_error("%s is not built in this program yet",
                   method == 1 ? "Polygon fill with outlines only" : "Polygon fill inside elements");
        return false;
    }
    if (method < 0 || method > 4)
        return false;
    const std::vector<int> layers = sources.to_vector();
    if (layers.empty()) {
        report_error(93);
        return false;
    }
    const FILL_SETUP& setup = g_fill_setup;
    // The method's own settings hold for this run only.
    uint16_t flags = setup.flags & ~(k_fill_crosshatch | k_fill_inside_elements);
    if (method == 3)
        flags |= k_fill_crosshatch;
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
    st.pitch = size - overlap;
    st.angle = setup.angle;
    st.second_angle = (flags & k_fill_crosshatch) ? setup.crosshatch_angle : 0;
    st.shortest = setup.shortest;
    st.destination_layer = g_destination_layer;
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
    try {
        for (int layer : layers) {
            check_user_abort();
            const int dest = st.destination_layer ? st.destination_layer : layer;
            const std::vector<FILL_OBSTACLE> obstacles =
                (flags & k_fill_over_elements) ? std::vector<FILL_OBSTACLE>{}
                                               : layer_fill_obstacles(layer, st.element_offset);
            init_trace_options(setup.gap_mode, uint32_t(setup.gap_tolerance));
            g_trace_options.layer = layer;
            trace_polygons_by_id(nullptr, [&] {
                std::vector<std::vector<lPOINT>> rings;
                collect_rings(trace_poly_list, rings);
                st.polygons += static_cast<int32_t>(trace_poly_list.size());
                show_progress("Filling polygons");
                store_traces(scan_fill_polygon(rings, obstacles, st.angle, st.pitch,
                                               st.polygon_offset, st.shortest),
                             dest);
                if (st.second_angle != 0)
                    store_traces(scan_fill_polygon(rings, obstacles, st.angle + st.second_angle,
                                                   st.pitch, st.polygon_offset, st.shortest),
                                 dest);
            });
        }
    } catch (...) {
        // What was made before a failure is dropped with the pending elements.
        clear_pending_tables();
        throw;
    }
    return finish_fill_run();
}

bool finish_fill_run() {
    clear_progress_text();
    commit_pending_redraw(false, true, false);
    if (g_fill_state.polygons == 0) {
        report_error(49, "");
        return false;
    }
    show_status("Done");
    return true;
}
