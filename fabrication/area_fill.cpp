/*
 * Fills traced polygons with parallel traces, outline traces or both, keeping clear of the
 * elements on the layer or staying inside them. A run checks its settings, defines the round D
 * code, loads the shared run state, then traces each source layer; for each polygon found, scan
 * lines and outline edges are cut against a list of obstacles and the remaining stretches are
 * stored as traces. Both cutters rotate the geometry so that the line under test is horizontal,
 * which reduces clearance to intervals along x. Settings persist between runs, while the run state
 * is reset for each one and must be loaded before traces are stored.
 */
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
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "fabrication/tool_layers.h"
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

// The setup holds the chosen settings and is only read during a run; the state holds what one run
// derived from them, along with its counters.
FILL_SETUP g_fill_setup;
FILL_STATE g_fill_state;

// A line looks the same after half a turn, so the angle is folded into -90..90: 135 becomes -45,
// and 270 first becomes 90 and stays there. Both -90 and 90 can come out.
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
        // The cosine of 90 degrees comes out near 6e-17, not 0. Snapping it makes quarter turns
        // exact, so whole coordinates stay whole in the rotated frame.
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
    // The capsule is two end circles and the band between them. It is convex, so the lowest and
    // highest x of the three parts bound the whole cut. With a = (0,0), b = (10,0), r = 5 and y =
    // 3, the circles give -4..4 and 6..14, the band 0..10, and the result is -4..14.
    double lo = INFINITY, hi = -INFINITY;
    auto circle = [&](dPOINT c) {
        const double dy = y - c.y;
        // Written as a negated comparison, this also turns away a zero or negative radius.
        if (!(std::fabs(dy) < r))
            return; // a line that only touches the circle keeps its span
        const double s = std::sqrt(std::max(0.0, r * r - dy * dy));
        lo = std::min(lo, c.x - s);
        hi = std::max(hi, c.x + s);
    };
    circle(a);
    circle(b);
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    // Equal ends leave a plain circle, which has no direction to divide by.
    if (len > 0) {
        const double ux = dx / len, uy = dy / len;
        // 0 <= (x - ax) ux + (y - ay) uy <= len and -r <= -(x - ax) uy + (y - ay) ux <= r.
        double blo = -INFINITY, bhi = INFINITY;
        // Narrows blo..bhi to the x range that meets one pair of limits, and returns false when
        // nothing is left. A zero coefficient means that x has no influence, so the limits hold
        // for the whole line or for none of it.
        auto clip = [&](double coef, double constant, double min, double max) {
            // min <= coef * (x - ax) + constant <= max
            if (coef == 0)
                return constant >= min && constant <= max;
            double u = (min - constant) / coef + a.x, v = (max - constant) / coef + a.x;
            // A negative coefficient reverses the two bounds.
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
    // Also catches the untouched infinities when no part meets the line; `out` is then left as it
    // was.
    if (!(lo < hi))
        return false;
    out = {lo, hi};
    return true;
}

// The y extent lets the scan take up and drop obstacles as its line moves, without testing their
// shapes.
struct ROTATED_OBSTACLE {
    FILL_OBSTACLE o; // in the rotated frame; boxes stay axis-parallel
    double ymin, ymax;
};

// `angle` must be the one `rot` was built from: the points turn through `rot`, but the box case is
// decided from the angle itself.
ROTATED_OBSTACLE rotate_obstacle(const FILL_OBSTACLE& o, const ROT& rot, double angle) {
    ROTATED_OBSTACLE r{o, 0, 0};
    r.o.a = rot.in(o.a);
    r.o.b = rot.in(o.b);
    if (o.shape == 1) {
        // Multiples of 90 keep a box a box, and odd multiples swap its half sizes. At any other
        // angle a box of half sizes 30 and 40 becomes a circle of radius 50.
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
    // A polygon without points keeps ymin above ymax, so the scan's range test drops it.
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
            // Each edge includes its lower end and excludes its upper one. A vertex where the
            // outline passes through the line is therefore counted once, and a horizontal edge is
            // skipped, which also keeps the division below from dividing by zero.
            if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y)) {
                const double x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
                // Only the extremes are kept, so a notch in a concave outline counts as blocked
                // too.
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
        // A line running exactly along the box's side is not blocked.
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
    // Intervals that merely touch are joined as well: 0..5, 5..8 and 10..12 become 0..8 and
    // 10..12. The larger end is kept because a later interval may lie wholly inside the previous
    // one.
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
    // `lo` moves forward past each blocked interval, which is why the list must be sorted. From 0
    // to 20 with 3..5 and 8..25 blocked, the runs are 0..3 and 5..8; then `lo` reaches 25 and the
    // walk ends.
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
        // The interval that ends first can meet nothing further in the other list, while the
        // longer one may still overlap the next.
        if (a[i].hi < b[j].hi)
            ++i;
        else
            ++j;
    }
    return out;
}

// Each coordinate moves by at most 0.5, so a point moves by at most 0.71; the 0.75 margins used by
// the callers come from this.
lPOINT rounded(dPOINT p) {
    return {static_cast<int32_t>(std::llround(p.x)), static_cast<int32_t>(std::llround(p.y))};
}

} // namespace

// Rings and obstacles are turned by -angle, horizontal lines are laid `pitch` apart from bottom to
// top, and each line's even-odd spans lose their blocked parts. What remains is turned back and
// rounded. The traces come out line by line, so their order follows the rotated frame.
std::vector<END_PTS> scan_fill_polygon(const std::vector<std::vector<lPOINT>>& rings,
                                       const std::vector<FILL_OBSTACLE>& obstacles, double angle,
                                       int32_t pitch, int32_t polygon_offset, int32_t shortest,
                                       double grid_y, bool inside) {
    std::vector<END_PTS> out;
    // With a pitch of 0 the line would never pass the top and the loop below would not end.
    if (pitch < 1)
        return out;
    const ROT rot(angle);
    std::vector<std::vector<dPOINT>> rr;
    double ymin = INFINITY, ymax = -INFINITY, xmin = INFINITY, xmax = -INFINITY;
    for (const auto& ring : rings) {
        // Fewer than three points enclose no area.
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
        // Only the y range is tested; an obstacle far to one side stays in the list and merely
        // blocks x values outside the spans.
        if (r.ymax < ymin || r.ymin > ymax)
            continue;
        active_list.push_back(r);
    }
    if (polygon_offset > 0)
        for (const auto& ring : rr)
            for (size_t i = 0; i < ring.size(); ++i) {
                FILL_OBSTACLE e;
                // Each edge becomes a capsule of the offset's radius. Marked as a cut, it still
                // blocks when the fill runs inside elements. With an offset of 0 or less none are
                // added and the spans reach the ring itself.
                e.shape = 2;
                e.cut = true;
                e.a = ring[i];
                e.b = ring[(i + 1) % ring.size()];
                e.r = polygon_offset;
                ROTATED_OBSTACLE r{e, std::min(e.a.y, e.b.y) - e.r, std::max(e.a.y, e.b.y) + e.r};
                active_list.push_back(r);
            }
    // The order lets next_obstacle move forward only, so each obstacle is taken up once. `active`
    // points into this list, so it must not change after the sort.
    std::sort(active_list.begin(), active_list.end(),
              [](const ROTATED_OBSTACLE& a, const ROTATED_OBSTACLE& b) { return a.ymin < b.ymin; });
    // Nothing lower could keep the offset from the lowest point, and the rounding up starts the
    // lines on a whole coordinate.
    double first = std::ceil(ymin + polygon_offset);
    // A finite grid_y moves the first line up to the next grid line, so polygons scanned
    // separately share one set of lines. With grid_y 5, pitch 10 and a first line at 23, the scan
    // starts at 25. NAN leaves each polygon its own start.
    if (std::isfinite(grid_y))
        first = grid_y + std::ceil((first - grid_y) / pitch) * pitch;
    const double last = ymax - polygon_offset;
    size_t next_obstacle = 0;
    std::vector<const ROTATED_OBSTACLE*> active;
    std::vector<double> xs;
    std::vector<INTERVAL> blocked, allowed;
    // The position is computed afresh from k, so rounding errors do not build up over many lines.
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
                // The same half-open test as for polygon obstacles gives an even number of
                // crossings for each closed ring, which the pairing below relies on.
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
        // Even-odd pairing over all rings together: an outer ring crossed at 0 and 100 with a hole
        // at 40 and 60 gives 0..40 and 60..100. An island inside the hole becomes a span again.
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            spans.push_back({xs[i], xs[i + 1]});
        // With no element under the line `allowed` is empty, and so the line gives nothing.
        if (inside)
            spans = intersected_intervals(spans, merged_intervals(allowed));
        for (const INTERVAL& span : spans) {
            const double lo = span.lo;
            const double hi = span.hi;
            auto emit = [&](double a, double b) {
                // A run from 10.2 to 20.8 becomes 11..20. The 1e-9 keeps an end that is whole but
                // for floating-point noise from losing a full unit.
                if (std::fmod(angle, 90.0) == 0) {
                    // Quarter turns map integers onto integers: round the ends inwards.
                    a = std::ceil(a - 1e-9);
                    b = std::floor(b + 1e-9);
                } else {
                    // Rounding the ends back into the job's frame moves them by up to 0.71.
                    a += 0.75;
                    b -= 0.75;
                }
                // The length is measured after the trimming. The tiny lower bound drops empty and
                // inverted runs even when `shortest` is 0.
                if (b - a < std::max<double>(shortest, 1e-9))
                    return;
                const lPOINT p1 = rounded(rot.out({a, y})), p2 = rounded(rot.out({b, y}));
                // Both ends can round to the same point, which would be a trace without length.
                if (!(p1 == p2))
                    out.emplace_back(p1, p2);
            };
            for_each_free_run(merged, lo, hi, emit);
        }
    }
    return out;
}

namespace {

// Describes an element by its outline: a capsule along each edge for the grown or shrunk margin,
// and the polygon itself for the area within. The edges alone would leave the middle of a large
// shape free.
void append_outline_obstacles(const DBP& element, int32_t grow, std::vector<FILL_OBSTACLE>& out) {
    const lPOLYGROUP_CHAIN chain = outline_polygons(element);
    CHORD_PARAMS chords;
    chords.mode = 3;
    chords.sagitta = 1;
    for (const lPOLYGROUP* g = chain.head; g; g = g->next)
        for (const lPOLY* p = g->polygons; p; p = p->next) {
            // Arcs are turned into chords in a copy, because the conversion changes the polygon in
            // place.
            lPOLY flat(*p);
            flat.arcs_to_chords(chords, 0xFFFFFFFFu);
            FILL_OBSTACLE inside;
            inside.shape = 3;
            int n = 0;
            // The walk follows next_vertex_index and is bounded by the count, so it goes round the
            // ring once.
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
            // Moved last, since the loop above still reads its points. Fewer than three points
            // give edges only.
            if (inside.points.size() >= 3)
                out.push_back(std::move(inside));
        }
}

} // namespace

// Turns the pads, traces and arcs of a layer into obstacles in the job's frame. A positive `grow`
// is the clearance added around them; a negative one leaves the room within them where a trace's
// centre line may run.
std::vector<FILL_OBSTACLE> layer_fill_obstacles(int layer, int32_t grow) {
    std::vector<FILL_OBSTACLE> out;
    if (layer < 1 || layer > 255)
        return out;
    for (int t = 0; t < 2; ++t)
        for (SUBLAYER* s = ELEMENT_TABLES[t].layers[layer].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next) {
                // Regions of later kinds are not treated as obstacles, nor are those without an
                // aperture or with the fill shape.
                if (r->kind > KIND_ARC)
                    continue;
                const APERTURE* a = aperture_of_slot(r->slot);
                if (!a || a->shape == k_shape_fill)
                    continue;
                // The half sizes stay 0 when the service is not installed; `grow` alone then sets
                // the size.
                int32_t hx = 0, hy = 0;
                if (g_db_services.aperture_half_size)
                    g_db_services.aperture_half_size(r->slot, &hx, &hy);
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
                            // A long pad is a capsule whose ends lie so far from the centre that
                            // the rounding reaches the full length. With hx 50 and hy 20 the ends
                            // lie 30 out and the radius is 20, so the pad reaches 50.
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
                            // The box is enlarged with square corners, so the distance kept at a
                            // corner is up to 1.41 times `grow`.
                            o.shape = 1;
                            o.hx = double(hx) + grow;
                            o.hy = double(hy) + grow;
                        } else {
                            // Other shapes by their outline: its inside and its edges grown.
                            append_outline_obstacles(DBP{r, i}, grow, out);
                            // The outline call has already added its obstacles, and `o` was given
                            // no shape to keep.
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
                        // A tenth of a mil, but at least one unit, as a sagitta of 0 would allow
                        // no deviation from the arc.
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

// The shoelace sum, positive for a counter-clockwise ring: (0,0), (10,0), (10,10) gives 50.
// Products are taken in double because those of 32-bit coordinates would overflow an integer of
// that size.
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
    // Offsetting needs outlines and holes that turn opposite ways, and traced rings are not relied
    // on for that. The ring is a by-value copy, so reversing it leaves the caller's points alone.
    if ((signed_area(ring) > 0) != counter_clockwise)
        std::reverse(ring.begin(), ring.end());
    return new lPOLY(ring.data(), int(ring.size()));
}

// The stretches of the segment a-b that stay out of every obstacle (a box turned off the axes
// stands in as its circumscribed circle, which only shortens the stretches).
void add_free_stretches(lPOINT a, lPOINT b, const std::vector<FILL_OBSTACLE>& obstacles,
                        const std::vector<lRECT>& boxes, std::vector<END_PTS>& out) {
    if (a == b)
        return;
    // Turning an obstacle costs a copy and trigonometry, so a box comparison first rules out those
    // that cannot reach the edge. `boxes` must match `obstacles` index by index.
    lRECT edge_box = lRECT::of_point(a);
    edge_box.include_point(b);
    // Turned by its own direction the edge lies flat, running from ra to rb with rising x. The two
    // y values differ by rounding at most, and their mean is used as the line.
    const double angle = std::atan2(double(b.y) - a.y, double(b.x) - a.x) * 180.0 / M_PI;
    const ROT rot(angle);
    const dPOINT ra = rot.in({double(a.x), double(a.y)}), rb = rot.in({double(b.x), double(b.y)});
    const double y = (ra.y + rb.y) / 2;
    std::vector<INTERVAL> blocked;
    for (size_t k = 0; k < obstacles.size(); ++k) {
        const lRECT& box = boxes[k];
        if (box.xmax < edge_box.xmin || box.xmin > edge_box.xmax || box.ymax < edge_box.ymin ||
            box.ymin > edge_box.ymax)
            continue;
        INTERVAL iv;
        if (blocked_interval(rotate_obstacle(obstacles[k], rot, angle).o, y, iv))
            blocked.push_back(iv);
    }
    const double lo = std::min(ra.x, rb.x);
    const double hi = std::max(ra.x, rb.x);
    auto emit = [&](double from, double to) {
        // Rounding the ends back into the job's frame moves them by up to 0.71.
        if (from != std::min(ra.x, rb.x))
            from += 0.75;
        if (to != hi)
            to -= 0.75;
        if (!(to > from))
            return;
        const lPOINT p1 = rounded(rot.out({from, y})), p2 = rounded(rot.out({to, y}));
        if (!(p1 == p2))
            out.emplace_back(p1, p2);
    };
    for_each_free_run(merged_intervals(std::move(blocked)), lo, hi, emit);
}

// The job-frame box of an obstacle, rounded outwards.
lRECT obstacle_box(const FILL_OBSTACLE& o) {
    double x0 = std::min(o.a.x, o.b.x), x1 = std::max(o.a.x, o.b.x);
    double y0 = std::min(o.a.y, o.b.y), y1 = std::max(o.a.y, o.b.y);
    // A box reaches out by its half sizes, other shapes by their radius.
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
    // Clamping comes before the cast, since a double outside the 32-bit range has no defined
    // conversion. The extra unit keeps the quick rejection from missing an obstacle at the very
    // edge.
    auto lo = [](double v) { return int32_t(std::max(-2e9, std::floor(v) - 1)); };
    auto hi = [](double v) { return int32_t(std::min(2e9, std::ceil(v) + 1)); };
    return lRECT{lo(x0 - gx), lo(y0 - gy), hi(x1 + gx), hi(y1 + gy)};
}

} // namespace

// Shrinks the polygon with its holes by the offset, then traces the rings that result, cut at the
// obstacles. `outer` and `holes` choose which rings are drawn, and both choices carry over to the
// islands. Unlike the scan lines, these traces have no minimum length.
std::vector<END_PTS> fill_outline_traces(const TRACED_POLYGON& polygon,
                                         const std::vector<FILL_OBSTACLE>& obstacles,
                                         int32_t polygon_offset, bool outer, bool holes) {
    std::vector<END_PTS> out;
    if (!outer && !holes)
        return out;
    // Worked out once here, because each edge of the outline is compared with all of them.
    std::vector<lRECT> boxes;
    boxes.reserve(obstacles.size());
    for (const FILL_OBSTACLE& o : obstacles)
        boxes.push_back(obstacle_box(o));
    // A degenerate outer ring is passed over, but islands in its holes are still visited below.
    if (polygon.ring.points.size() >= 3) {
        lPOLYGROUP group;
        group.polygons = oriented_polygon(polygon.ring.points, true);
        for (const TRACED_POLYGON& h : polygon.holes)
            if (h.ring.points.size() >= 3)
                group.add_hole(oriented_polygon(h.ring.points, false));
        // Without an offset a plain copy takes the same path, so its arcs become chords too.
        lPOLYGROUP_CHAIN shrunk(polygon_offset > 0 ? offset_group(group, -2 * polygon_offset, false)
                                                   : new lPOLYGROUP(group));
        // Chords a unit below their arcs: the outline keeps the clearance within a unit.
        CHORD_PARAMS chords;
        chords.mode = 3;
        chords.sagitta = 1;
        // Shrinking may leave one group, several or none, so the whole chain is walked.
        for (lPOLYGROUP* g = shrunk.head; g; g = g->next) {
            g->arcs_to_chords(chords);
            for (const lPOLY* p = g->polygons; p; p = p->next) {
                // The first polygon of a group is its outline and the rest are its holes.
                if (!(p == g->polygons ? outer : holes))
                    continue;
                std::vector<lPOINT> ring;
                p->for_each_vertex([&ring](lPOINT v) {
                    // Repeated points would give edges without length. A last point equal to the
                    // first is caught by add_free_stretches instead.
                    if (ring.empty() || !(ring.back() == v))
                        ring.push_back(v);
                });
                for (size_t i = 0; ring.size() >= 2 && i < ring.size(); ++i)
                    add_free_stretches(ring[i], ring[(i + 1) % ring.size()], obstacles, boxes, out);
            }
        }
    }
    // Islands inside the holes are polygons of their own.
    for (const TRACED_POLYGON& h : polygon.holes)
        for (const TRACED_POLYGON& island : h.holes) {
            const std::vector<END_PTS> more =
                fill_outline_traces(island, obstacles, polygon_offset, outer, holes);
            out.insert(out.end(), more.begin(), more.end());
        }
    return out;
}

// Gives the settings in the form the selection page uses, the reverse of fill_setup_polygon.
// Choices 0 and 3 share one gap mode and differ only in the tolerance, so choice 3 stored with a
// tolerance of 0 reads back as 0.
POLYGON_SELECTION polygon_selection_values() {
    const FILL_SETUP& f = g_fill_setup;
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
    FILL_SETUP& f = g_fill_setup;
    // Only the three flags of this page are cleared; the others keep their values.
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
        // The zero tolerance is what marks this choice when the settings are read back.
        tolerance = 0;
        break;
    }
    f.gap_tolerance = tolerance;
    // Clamped before it is narrowed to 8 bits, where a large value could change its meaning.
    f.nesting = int8_t(std::clamp(v.nesting, 0, 2));
}

// Takes over the global trace options for its lifetime. The old ones are saved in the initialiser
// list, before init_trace_options overwrites them, and the destructor puts them back, on an
// exception as well. The flags come from the run, not from the setup, because a run may change
// some of them.
FILL_TRACING::FILL_TRACING(uint16_t flags) : kept_(g_trace_options) {
    const FILL_SETUP& f = g_fill_setup;
    init_trace_options(f.gap_mode, uint32_t(f.gap_tolerance));
    g_trace_options.cancel_doubles = (flags & k_fill_ignore_duplicates) != 0;
    g_trace_options.selected_only = (flags & k_fill_select_polygons) != 0;
    g_trace_options.nesting = uint8_t(f.nesting);
    if (flags & k_fill_use_frame) {
        frame_ = job_frame();
        // An empty or inverted frame counts as no frame, and the whole layer is then traced.
        framed_ = frame_.xmin < frame_.xmax && frame_.ymin < frame_.ymax; // a frame is set
    }
}

FILL_TRACING::~FILL_TRACING() {
    g_trace_options = kept_;
}

// Works layer by layer under the same options. `per_id` is called during the tracing and reads its
// polygons from trace_poly_list, so results must be used inside the callback.
bool FILL_TRACING::trace(int layer, const std::function<void()>& per_id) {
    g_trace_options.layer = layer;
    return trace_polygons_by_id(framed_ ? &frame_ : nullptr, per_id);
}

// The outer ring comes first, followed by holes and islands of all depths in one flat list.
// Nesting need not be kept, since the scan's even-odd rule recovers it.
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

// Each trace gets its place under the run's D code slot, so primary_slot must be set first. The
// counter goes up only for traces that were accepted.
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
    // An aperture that already matches is left alone, so repeating a fill with the same size asks
    // nothing. A different one in use needs the user's consent, as redefining it changes the
    // elements drawn with it.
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

// Runs one fill over the chosen layers. Methods 2 and 3 are hatches, the latter with a second
// direction, method 1 draws outlines alone and method 4 fills inside elements. It returns false
// when refused or when no polygon was found; other failures leave as exceptions.
bool fill_polygons(int method, const LAYER_CHOOSER_BASE& sources, bool clear_first, int dcode,
                   int32_t size) {
    if (method < 0 || method > 4)
        return false;
    const std::vector<int> layers = sources.to_vector();
    if (layers.empty()) {
        report_error(93);
        return false;
    }
    const FILL_SETUP& setup = g_fill_setup;
    // The method's own settings hold for this run only: Outlines Only runs outline mode 1,
    // Inside Elements fills inside the elements (never over them).
    uint16_t flags = setup.flags & ~(k_fill_crosshatch | k_fill_inside_elements);
    if (method == 3)
        flags |= k_fill_crosshatch;
    if (method == 4)
        flags = uint16_t((flags | k_fill_inside_elements) & ~k_fill_over_elements);
    const int outline_mode = method == 1 ? 1 : setup.outline_mode;
    const bool inside = method == 4;
    // A hatch is a fill with negative overlap: size 10 and spacing 40 give a pitch of 50, while an
    // ordinary fill with overlap 2 gives 8.
    const int32_t overlap = method == 2 || method == 3 ? -setup.hatch_spacing : setup.overlap;
    // Checked before the D code is touched, so that a refused fill changes nothing.
    if (size - overlap < 1) {
        show_error("Overlap exceeds fill size");
        return false;
    }
    // With a hatch's negative overlap a size of 0 gets past the test above, so the size is tested
    // by itself.
    if (size <= 0) {
        report_error(11, dcode);
        return false;
    }
    // Opened before the D code changes, so that its definition, the clearing and the new traces
    // fall within one scope.
    UndoStepScope step;
    if (!define_round_dcode(dcode, size))
        return false;
    // Looked up after the definition, because a new D code has no slot before it.
    const int slot = dcode_slot_of(dcode);
    if (slot < 0 || slot >= k_dcode_slots) {
        report_error(11, dcode);
        return false;
    }
    FILL_STATE& st = g_fill_state;
    // Clears the counters and values of the previous run; finish_fill_run relies on the polygon
    // count starting afresh.
    st = FILL_STATE{};
    st.flags = flags;
    st.primary_slot = slot;
    st.trace_width = size;
    st.polygon_offset = setup.polygon_clearance + size / 2;
    // Half the trace width is added because obstacles limit the centre line. Here it is rounded
    // up: for size 7 and a clearance of 10 the element offset is 14, while the polygon offset is
    // 13.
    st.element_offset = setup.element_clearance + (size + 1) / 2;
    if (inside) {
        // The elements give the room: their edges less the offset bound the traces, the
        // polygon only its clearance.
        st.polygon_offset = std::max(0, setup.polygon_clearance);
        // The negative offset makes layer_fill_obstacles shrink the elements rather than grow
        // them.
        st.element_offset = -st.element_offset;
    }
    st.pitch = size - overlap;
    st.angle = setup.angle;
    // A zero here means that no second pass is made, which also covers a crosshatch angle set to
    // 0.
    st.second_angle = (flags & k_fill_crosshatch) ? setup.crosshatch_angle : 0;
    st.shortest = setup.shortest;
    st.destination_layer = g_destination_layer;
    if (clear_first) {
        // Several sources can share one destination, which is then cleared once.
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
    try {
        // Lives inside the try block, so the global trace options are already restored when the
        // catch block runs.
        FILL_TRACING tracing(flags);
        framed = tracing.framed();
        for (int layer : layers) {
            check_user_abort();
            const int dest = st.destination_layer ? st.destination_layer : layer;
            // Built once per layer and shared by its polygons. Filling over elements simply means
            // an empty list.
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
                    const std::vector<std::vector<lPOINT>> rings = rings_of(polygon);
                    // Mode 1 leaves out the scan lines, mode 0 leaves out the outline below, and
                    // any other value draws both.
                    if (outline_mode != 1) {
                        store_traces(scan_fill_polygon(rings, obstacles, st.angle, st.pitch,
                                                       st.polygon_offset, st.shortest, NAN, inside),
                                     dest);
                        // The second angle is relative to the first: 45 with a crosshatch angle of
                        // 90 scans at 135. Both passes use the same pitch, offsets and obstacles.
                        if (st.second_angle != 0)
                            store_traces(scan_fill_polygon(
                                             rings, obstacles, st.angle + st.second_angle, st.pitch,
                                             st.polygon_offset, st.shortest, NAN, inside),
                                         dest);
                    }
                    // The outline along the polygon, kept away from the elements as the fill
                    // is; inside the elements their own edges bound the fill.
                    if (outline_mode != 0 && !inside)
                        store_traces(
                            fill_outline_traces(polygon, obstacles, st.polygon_offset, true, true),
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

// Ends a run whose traces are pending. The commit comes before the polygon count is checked, so it
// happens for a run that found nothing as well.
bool finish_fill_run(bool framed) {
    clear_progress_text();
    commit_pending_redraw(false, true, false);
    // Polygons decide, not traces: a run whose polygons left no room for a trace still counts as
    // done.
    if (g_fill_state.polygons == 0) {
        report_error(49, framed ? " inside frame" : "");
        return false;
    }
    // The Overlap page's Variable overlap (lines hugging the obstacles) is not built: the fill
    // used the set overlap, and the status line says so rather than a plain "Done".
    if (g_fill_state.flags & k_fill_variable_overlap)
        show_status("Done; variable overlap is not built in this program yet, the set overlap "
                    "was used");
    else
        show_status("Done");
    return true;
}
