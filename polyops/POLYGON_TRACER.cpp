/*
 * Turns the traces and arcs drawn with a polygon-fill D code into closed rings and arranges these
 * as outlines and holes. trace_dcode_polygons stores each open element as two directed records
 * sorted by start point, trace_loop walks them from joint to joint, and closed vertex lists land
 * in trace_poly_list; organise_polygons then flattens, nests, splits and rebuilds that tree. The
 * stages share global lists and g_trace_options, so the options must be set before a trace and
 * runs cannot overlap. A TRACER_RUN on the stack clears the edges when a run ends or the user
 * aborts.
 */
#include "polyops/POLYGON_TRACER.h"

#include "database/APERTURE.h"
#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/LAYER_DATA.h"
#include "database/REGION.h"
#include "database/element_engine.h"
#include "database/element_items.h"
#include "database/element_visits.h"
#include "database/kind_actions.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "geometry/lARC.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

// Sorted by start point while loops are traced, which records_at relies on. Twins refer to each
// other by index, so records must not be moved, inserted or erased once they are linked.
std::vector<POLY_EDGE> g_poly_edges;
std::vector<lPOINT> g_vertex_list;
std::list<TRACED_POLYGON> trace_poly_list;
TRACE_OPTIONS g_trace_options;
bool g_polygon_found = false;
bool g_circle_found = false;
int g_trace_progress = 0;

namespace {

// The largest angle between chord points of an arc: a sagitta of half a unit, at most 5 degrees.
double chord_step(double r) {
    const double limit = 5.0 * M_PI / 180.0;
    // Below a radius of 0.25 the acos argument would fall under -1, and a zero radius would divide
    // by zero. At radius 1000 the half-unit sagitta gives about 3.6 degrees; at 100 it would allow
    // about 11.5, so the 5 degree limit applies.
    if (r <= 0.5)
        return limit;
    return std::min(limit, 2 * std::acos(1 - 0.5 / r));
}

// Points at opposite ends of the int32 range can lie farther apart than 32 bits hold, so the
// result saturates.
uint32_t rounded_distance(lPOINT a, lPOINT b) {
    const double d = std::floor(std::hypot(double(a.x) - b.x, double(a.y) - b.y) + 0.5);
    return d >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(d);
}

// Valid only for records with POLY_EDGE_ARC: the cast is unchecked.
const lARC& arc_of(const POLY_EDGE& e) {
    return static_cast<const ARC_ITEM*>(e.item.item)->arc;
}

// The points of an edge in its direction, its end left out (a straight edge: its start).
void edge_points(const POLY_EDGE& e, std::vector<lPOINT>& out) {
    // Leaving the end out lets consecutive edges be appended without doubling the joint, because
    // the next edge supplies it as its own start.
    out.push_back(e.ends.p1);
    if (!(e.flags & POLY_EDGE_ARC))
        return;
    const lARC& a = arc_of(e);
    const double sweep = a.sweep_angle();
    // A sweep of 92 degrees at the 5 degree limit gives n = 19: the start and 18 points between. A
    // sweep shorter than one step gives only the start.
    const int n = std::max(1, int(std::ceil(sweep / chord_step(a.radius))));
    const bool backward = (e.flags & POLY_EDGE_REVERSED) != 0;
    const lPOINT from = backward ? a.end_abs() : a.start_abs();
    const double a0 = std::atan2(double(from.y) - a.centre.y, double(from.x) - a.centre.x);
    for (int k = 1; k < n; ++k) {
        const double t = a0 + (backward ? 1 : -1) * sweep * k / n; // the arc runs clockwise
        out.emplace_back(int32_t(std::lround(a.centre.x + a.radius * std::cos(t))),
                         int32_t(std::lround(a.centre.y + a.radius * std::sin(t))));
    }
}

// The direction in which an edge leaves its start.
lPOINT leaving_direction(const POLY_EDGE& e) {
    if (!(e.flags & POLY_EDGE_ARC))
        return e.ends.p2 - e.ends.p1;
    // An arc leaves along its first chord, not its tangent, so the direction agrees with the
    // points that go into the ring.
    std::vector<lPOINT> pts;
    edge_points(e, pts);
    const lPOINT next = pts.size() > 1 ? pts[1] : e.ends.p2;
    return next - e.ends.p1;
}

bool start_before(const POLY_EDGE& e, lPOINT p) {
    return e.ends.p1 < p;
}

// The range of records starting at p.
std::pair<size_t, size_t> records_at(lPOINT p) {
    // The comparator looks at the start point alone, so the edges must already be sorted by it.
    // Both indices are equal when nothing starts at p.
    auto lo = std::lower_bound(g_poly_edges.begin(), g_poly_edges.end(), p, start_before);
    auto hi = lo;
    while (hi != g_poly_edges.end() && hi->ends.p1 == p)
        ++hi;
    return {size_t(lo - g_poly_edges.begin()), size_t(hi - g_poly_edges.begin())};
}

// Throws when the user aborts, so callers must leave their state fit for unwinding.
void report_progress(const char* text, int n) {
    show_progress("%s (%d)", text, n);
    throw_if_user_abort();
}

// Both directions are marked together, so an element enters at most one loop, whichever way it is
// walked. POLY_EDGE_IN_LOOP is provisional: trace_loop adds POLY_EDGE_IN_POLYGON when the walk
// succeeds and clears it in either case.
void mark_used(int32_t i) {
    g_poly_edges[size_t(i)].flags |= POLY_EDGE_USED | POLY_EDGE_IN_LOOP;
    const int32_t t = g_poly_edges[size_t(i)].twin;
    if (t >= 0)
        g_poly_edges[size_t(t)].flags |= POLY_EDGE_USED | POLY_EDGE_IN_LOOP;
}

// The element's D-code number, 0 for none.
int32_t dcode_number_of(const REGION* r) {
    return r && r->slot >= 0 && r->slot < k_dcode_slots ? g_dcode_table.entries[r->slot].number : 0;
}

bool is_traced_element(const REGION* r) {
    if (!r || (r->kind != KIND_TRACE && r->kind != KIND_ARC))
        return false;
    // The aperture's x word carries the polygon ID. Several D codes can share one ID, so the
    // D-code number has to match as well.
    const APERTURE* a = aperture_of_slot(r->slot);
    return a && a->shape == k_shape_fill && a->x == g_trace_options.id &&
           dcode_number_of(r) == g_trace_options.dcode;
}

// The traced elements of the current layer (unselected and selected).
DBP_LIST traced_elements() {
    DBP_LIST out;
    const int l = g_trace_options.layer;
    if (l < 1 || l > 255)
        return out;
    // With selected_only the loop starts at table 1 and leaves the unselected elements out.
    for (int table = g_trace_options.selected_only ? 1 : 0; table < 2; ++table)
        for (SUBLAYER* s = ELEMENT_TABLES[table].layers[l].head; s; s = s->next)
            for (REGION* r = s->first; r; r = r->next)
                if (is_traced_element(r))
                    out.add_region_items(r);
    return out;
}

// Deletes the listed elements of the traced layer, selected or not, with undo records.
void remove_sources(DBP_COLLECTION& sources) {
    sources.sort();
    const LAYER_CHOOSER_BASE layer =
        LAYER_CHOOSER_BASE::range_of(g_trace_options.layer, g_trace_options.layer);
    // Neither callback takes an argument: they read the block and the element under the walk from
    // globals. Blocks of kind KIND_SR and above are answered with ACT_SKIP, before their elements
    // are considered.
    const auto groups = [] {
        return g_current_block && g_current_block->kind >= KIND_SR ? ACT_SKIP : ACT_KEEP;
    };
    const auto items = [&sources] {
        return sources.contains(g_walk_cursor) ? ACT_DELETE : ACT_KEEP;
    };
    const OPERATION_SCOPE scope;
    for (int table = 0; table < 2; ++table)
        process_table(ELEMENT_TABLES[table], layer, groups, items);
}

// Fewer than three points are dropped silently and leave g_polygon_found alone. New polygons go to
// the front, so the list runs from the newest to the oldest.
void add_polygon_from(std::vector<lPOINT> pts, int32_t dcode) {
    if (pts.size() < 3)
        return;
    TRACED_POLYGON p;
    p.ring = POINT_RING(std::move(pts));
    p.dcode = dcode;
    trace_poly_list.push_front(std::move(p));
    g_polygon_found = true;
}

} // namespace

TRACER_RUN::~TRACER_RUN() {
    g_poly_edges.clear();
    g_poly_edges.shrink_to_fit();
    g_vertex_list.clear();
    // The list survives only when keep_ asks for it and no more exceptions are in flight than
    // exceptions_ counts, so an abort drops half-finished results.
    if (!keep_ || std::uncaught_exceptions() > exceptions_)
        free_polygon_list();
}

// Setting 0 bridges gaps of whatever length and setting 1 limits them by the tolerance; setting 1
// with tolerance 0 becomes mode 1, where only exact closure counts. Other settings give mode 2,
// which joins the two ends of an open chain, and leave the tolerance as it was.
void init_trace_options(int gap_setting, uint32_t tolerance) {
    if (gap_setting == 0) {
        g_trace_options.gap_mode = 0;
        g_trace_options.gap_tolerance = UINT32_MAX;
    } else if (gap_setting == 1) {
        g_trace_options.gap_tolerance = tolerance;
        g_trace_options.gap_mode = tolerance != 0 ? 0 : 1;
    } else {
        g_trace_options.gap_mode = 2;
    }
    g_polygon_found = false;
    g_circle_found = false;
}

void reset_vertex_list() {
    g_vertex_list.clear();
}

void append_vertex(lPOINT p) {
    g_vertex_list.push_back(p);
}

bool close_vertex_list(int32_t dcode) {
    std::vector<lPOINT> pts;
    // The swap empties the shared list whatever the outcome, so a rejected chain cannot leak
    // points into the next one.
    pts.swap(g_vertex_list);
    if (pts.size() < 3)
        return false;
    add_polygon_from(std::move(pts), dcode);
    return true;
}

void flush_vertex_list() {
    close_vertex_list(0);
    reset_vertex_list();
}

int count_polygons() {
    // Holes count along with outlines: one outline with two holes gives 3. The std::function lets
    // the lambda call itself.
    std::function<int(const std::list<TRACED_POLYGON>&)> count =
        [&count](const std::list<TRACED_POLYGON>& list) {
            int n = 0;
            for (const TRACED_POLYGON& p : list)
                n += 1 + count(p.holes);
            return n;
        };
    return count(trace_poly_list);
}

void free_polygon_list() {
    trace_poly_list.clear();
}

// Counts the other free records leaving the start of i; i itself is left out even when it is free.
// Zero means a dangling end, 1 a plain joint, more a junction. Passing a twin asks the same about
// the far end of an edge.
int unused_edges_at(int32_t i) {
    const POLY_EDGE& e = g_poly_edges[size_t(i)];
    const auto [lo, hi] = records_at(e.ends.p1);
    int n = 0;
    for (size_t k = lo; k < hi; ++k)
        if (int32_t(k) != i && !(g_poly_edges[k].flags & POLY_EDGE_USED))
            ++n;
    return n;
}

bool corner_of_edges(lPOINT& corner, const END_PTS& a, const END_PTS& b) {
    const double ax = double(a.p2.x) - a.p1.x, ay = double(a.p2.y) - a.p1.y;
    const double bx = double(b.p2.x) - b.p1.x, by = double(b.p2.y) - b.p1.y;
    const double den = ax * by - ay * bx;
    if (den == 0)
        return false;
    // s is the position of the meeting point along a, 1 being its end. For a (0,0)-(10,0) and b
    // (12,3)-(12,10), s = 84/70 = 1.2 and the corner is (12,0); the gap rounds to 4 and the corner
    // lies 2 and 3 from its ends, so it is accepted.
    const double s = ((double(b.p1.x) - a.p1.x) * by - (double(b.p1.y) - a.p1.y) * bx) / den;
    const double x = a.p1.x + s * ax, y = a.p1.y + s * ay;
    if (std::fabs(x) > MAX_VALID_COORD || std::fabs(y) > MAX_VALID_COORD)
        return false;
    const lPOINT c(int32_t(std::lround(x)), int32_t(std::lround(y)));
    // The corner belongs to the gap between a's end and b's start: no farther from either than
    // they are from each other (nearly parallel lines meet far away).
    const uint32_t gap = rounded_distance(a.p2, b.p1);
    if (rounded_distance(c, a.p2) > gap || rounded_distance(c, b.p1) > gap)
        return false;
    corner = c;
    return true;
}

// Picks the free edge that goes on most nearly straight: directions are measured against the way
// back along the arriving edge, so the largest difference wins, and the longer edge wins a tie.
// The argument must be a record starting at the junction, hence the twin of the edge just walked.
// Returns -1 when nothing is free.
int32_t choose_by_direction(int32_t arriving_reversed) {
    const POLY_EDGE& back = g_poly_edges[size_t(arriving_reversed)];
    const lPOINT e = back.ends.p1;
    const lPOINT ref = leaving_direction(back);
    const uint32_t ref_angle = pseudo_angle(ref.x, ref.y);
    const auto [lo, hi] = records_at(e);
    // The first pass accepts only edges whose far end leads on to another free edge, so a dead-end
    // spur is taken only when nothing better is left.
    for (int pass = 0; pass < 2; ++pass) {
        int32_t best = -1;
        uint32_t best_diff = 0;
        uint32_t best_length = 0;
        for (size_t k = lo; k < hi; ++k) {
            const POLY_EDGE& c = g_poly_edges[k];
            if (c.flags & POLY_EDGE_USED)
                continue;
            if (pass == 0 && (c.twin < 0 || unused_edges_at(c.twin) == 0))
                continue;
            const lPOINT d = leaving_direction(c);
            // The 32-bit subtraction wraps across the zero angle; widening to 64 bits before abs
            // keeps the result defined for INT32_MIN.
            const uint32_t diff =
                uint32_t(std::abs(int64_t(int32_t(pseudo_angle(d.x, d.y) - ref_angle))));
            const uint32_t length = rounded_distance(c.ends.p1, c.ends.p2);
            if (best < 0 || diff > best_diff || (diff == best_diff && length > best_length)) {
                best = int32_t(k);
                best_diff = diff;
                best_length = length;
            }
        }
        if (best >= 0)
            return best;
    }
    return -1;
}

int32_t nearest_dangling_start(lPOINT end, lPOINT arrival_start) {
    // Outside gap mode 0 the limit is 0 and nothing can qualify. The comparison below is strict,
    // so with a tolerance of 50 a start 49 away is taken and one 50 away is not.
    uint32_t best = g_trace_options.gap_mode == 0 ? g_trace_options.gap_tolerance : 0;
    int32_t found = -1;
    const auto lo = std::lower_bound(g_poly_edges.begin(), g_poly_edges.end(), end, start_before);
    const int64_t centre = lo - g_poly_edges.begin();
    auto consider = [&](int64_t k) {
        const POLY_EDGE& c = g_poly_edges[size_t(k)];
        // Starts at the point where the arriving edge began are refused, since a bridge there
        // would only lead back along that edge.
        if (c.flags & POLY_EDGE_USED || c.ends.p1 == arrival_start)
            return;
        const uint32_t d = rounded_distance(end, c.ends.p1);
        if (d >= best || unused_edges_at(int32_t(k)) != 0)
            return;
        best = d;
        found = int32_t(k);
    };
    // Both scans go outwards from end and stop once the x distance alone exceeds the best so far,
    // which requires lPOINT to order by x first. Each hit shortens the rest of the search.
    for (int64_t k = centre; k < int64_t(g_poly_edges.size()); ++k) {
        if (std::fabs(double(g_poly_edges[size_t(k)].ends.p1.x) - end.x) > double(best))
            break;
        consider(k);
    }
    for (int64_t k = centre - 1; k >= 0; --k) {
        if (std::fabs(double(g_poly_edges[size_t(k)].ends.p1.x) - end.x) > double(best))
            break;
        consider(k);
    }
    return found;
}

// Walks from one record until the chain closes or cannot go on, and makes at most one polygon. Its
// edges stay used even when nothing comes of it, so later walks do not try them again. References
// to records stay good throughout because g_poly_edges is not resized here.
void trace_loop(int32_t start) {
    ++g_trace_progress;
    report_progress("Searching for polygons", g_trace_progress);
    reset_vertex_list();
    int32_t r = start;
    bool append_start = true;
    bool made = false;
    int edges_walked = 0;
    // Bounds the number of steps, however the records are linked.
    for (size_t guard = 2 * g_poly_edges.size() + 4; guard > 0; --guard) {
        const POLY_EDGE& edge = g_poly_edges[size_t(r)];
        // append_start is false when a corner has already taken the place of this edge's start.
        if (append_start)
            edge_points(edge, g_vertex_list);
        mark_used(r);
        ++edges_walked;
        const lPOINT e = edge.ends.p2;
        // Back at the first point the loop is closed, even where other edges go on from it:
        // they make loops of their own.
        if (e == g_vertex_list.front()) {
            made = close_vertex_list(g_trace_options.dcode);
            break;
        }
        const auto [lo, hi] = records_at(e);
        int unused = 0;
        int32_t only = -1;
        for (size_t k = lo; k < hi; ++k)
            if (!(g_poly_edges[k].flags & POLY_EDGE_USED)) {
                ++unused;
                only = int32_t(k);
            }
        if (unused == 1) {
            r = only;
            append_start = true;
            continue;
        }
        if (unused > 1) {
            // The arriving edge is already used in both directions, so the choice cannot turn
            // straight back.
            r = choose_by_direction(edge.twin >= 0 ? edge.twin : r);
            append_start = true;
            if (r < 0)
                break;
            continue;
        }
        // A dead end at e.
        if (e == g_vertex_list.front()) {
            made = close_vertex_list(g_trace_options.dcode);
            break;
        }
        auto close_exactly = [&] {
            // Only a loop that comes back to one of its own points closes; the lead-in to it
            // is cut off, an open chain makes nothing.
            const auto at = std::find(g_vertex_list.begin(), g_vertex_list.end(), e);
            if (at == g_vertex_list.end()) {
                reset_vertex_list();
                return false;
            }
            // With A, B, C, D stored and e equal to B, A goes and B, C, D remain as the ring.
            g_vertex_list.erase(g_vertex_list.begin(), at);
            return close_vertex_list(g_trace_options.dcode);
        };
        if (g_trace_options.gap_mode == 1) {
            made = close_exactly();
            break;
        }
        if (g_trace_options.gap_mode == 2) {
            // The walk stores only the starts of edges, so the chain's end is added before a
            // straight side joins it to the first point. A lone straight edge has just two points
            // and makes nothing.
            append_vertex(e);
            made = close_vertex_list(g_trace_options.dcode);
            break;
        }
        const int32_t p = nearest_dangling_start(e, edge.ends.p1);
        const uint32_t to_p = p >= 0 ? rounded_distance(e, g_poly_edges[size_t(p)].ends.p1)
                                     : g_trace_options.gap_tolerance;
        const lPOINT first = g_vertex_list.front();
        // The way back to the first point competes with the nearest dangling start and wins a tie;
        // without such a start the tolerance is the limit. A single edge is kept from closing on
        // its own start.
        if (edges_walked > 1 && rounded_distance(e, first) <= to_p &&
            (p >= 0 || rounded_distance(e, first) <= g_trace_options.gap_tolerance)) {
            // Close over the gap to the first point, through the missing corner when the
            // first edge and the arriving one are straight and meet near the gap.
            const POLY_EDGE& first_edge = g_poly_edges[size_t(start)];
            // A corner overwrites the first point and e is left out, so one point stands for both
            // ends of the gap. Otherwise e is kept and the gap becomes a straight side.
            lPOINT corner;
            if (!(edge.flags & POLY_EDGE_ARC) && !(first_edge.flags & POLY_EDGE_ARC) &&
                corner_of_edges(corner, edge.ends, first_edge.ends))
                g_vertex_list.front() = corner;
            else
                append_vertex(e);
            made = close_vertex_list(g_trace_options.dcode);
            break;
        }
        if (p < 0) {
            made = close_exactly();
            break;
        }
        const POLY_EDGE& next = g_poly_edges[size_t(p)];
        lPOINT corner;
        if (!(edge.flags & POLY_EDGE_ARC) && !(next.flags & POLY_EDGE_ARC) &&
            corner_of_edges(corner, edge.ends, next.ends)) {
            append_vertex(corner);
            // The corner replaces the next edge's start.
            std::vector<lPOINT> pts;
            edge_points(next, pts);
            g_vertex_list.insert(g_vertex_list.end(), pts.begin() + 1, pts.end());
            r = p;
            append_start = false;
            continue;
        }
        // Without a corner both ends of the gap are kept: e here and the start of p on the next
        // round, with a straight side between them.
        append_vertex(e);
        r = p;
        append_start = true;
    }
    // Settles the provisional marks. Edges of a successful walk become candidates for removal, and
    // clearing the marks keeps the next walk from claiming edges of this one.
    for (POLY_EDGE& e : g_poly_edges) {
        if (made && (e.flags & POLY_EDGE_IN_LOOP))
            e.flags |= POLY_EDGE_IN_POLYGON;
        e.flags &= uint8_t(~POLY_EDGE_IN_LOOP);
    }
    reset_vertex_list();
}

bool trace_dcode_polygons() {
    // Clears the edges on the way out but keeps the polygons, so several D codes can add to one
    // list.
    const TRACER_RUN run(true);
    // The flag is borrowed to tell whether this run made something; its earlier state is merged
    // back at the end.
    const bool found_before = g_polygon_found;
    g_polygon_found = false;
    g_poly_edges.clear();
    const DBP_LIST elements = traced_elements();
    // Twin indices cannot be set until sorting is over, so the pair number travels with each
    // record to bring the two directions together again.
    struct PENDING {
        POLY_EDGE edge;
        size_t pair;
    };
    std::vector<PENDING> records;
    size_t pairs = 0;
    for (const DBP& d : elements.items) {
        POLY_EDGE f;
        f.item = d;
        if (d.kind() == KIND_ARC) {
            const lARC& a = static_cast<const ARC_ITEM*>(d.item)->arc;
            if (a.is_full_circle()) {
                g_circle_found = true;
                continue;
            }
            f.ends = END_PTS(a.start_abs(), a.end_abs());
            f.flags = POLY_EDGE_ARC;
        } else {
            f.ends = d.segment();
        }
        // An edge without length would close at its own start, and its two records would look like
        // two ways on from that point.
        if (f.ends.p1 == f.ends.p2)
            continue;
        POLY_EDGE b = f;
        b.ends.swap_ends();
        b.flags |= POLY_EDGE_REVERSED;
        records.push_back({f, pairs});
        records.push_back({b, pairs});
        ++pairs;
    }
    // Tells apart arcs that join the same two points with a different centre or radius. Straight
    // edges get zeros; the arc flag is compared before this key, so they are not taken for an arc
    // at the origin.
    auto arc_key = [](const POLY_EDGE& e) {
        if (!(e.flags & POLY_EDGE_ARC))
            return std::tuple<int32_t, int32_t, int32_t>(0, 0, 0);
        const lARC& a = arc_of(e);
        return std::tuple<int32_t, int32_t, int32_t>(a.centre.x, a.centre.y, a.radius);
    };
    // The start leads the key for the sake of the binary searches. The remaining parts put
    // matching edges next to each other, which the removal of doubles needs.
    std::stable_sort(records.begin(), records.end(), [&](const PENDING& a, const PENDING& b) {
        const auto ka = std::make_tuple(a.edge.ends.p1, a.edge.ends.p2,
                                        (a.edge.flags & POLY_EDGE_ARC) != 0, arc_key(a.edge));
        const auto kb = std::make_tuple(b.edge.ends.p1, b.edge.ends.p2,
                                        (b.edge.flags & POLY_EDGE_ARC) != 0, arc_key(b.edge));
        return ka < kb;
    });
    std::vector<int32_t> first_of_pair(pairs, -1);
    g_poly_edges.reserve(records.size());
    for (const PENDING& p : records) {
        const int32_t at = int32_t(g_poly_edges.size());
        g_poly_edges.push_back(p.edge);
        // The first record of a pair leaves its index here; the second one links both.
        if (first_of_pair[p.pair] < 0) {
            first_of_pair[p.pair] = at;
        } else {
            g_poly_edges[size_t(at)].twin = first_of_pair[p.pair];
            g_poly_edges[size_t(first_of_pair[p.pair])].twin = at;
        }
    }
    // Matching neighbours are both taken out, so no copy stays: three equal records all go. The
    // direction of drawing does not matter, because each element also has a reversed record.
    if (g_trace_options.cancel_doubles)
        for (size_t k = 1; k < g_poly_edges.size(); ++k) {
            POLY_EDGE& a = g_poly_edges[k - 1];
            POLY_EDGE& b = g_poly_edges[k];
            if (a.ends == b.ends && (a.flags & POLY_EDGE_ARC) == (b.flags & POLY_EDGE_ARC) &&
                arc_key(a) == arc_key(b)) {
                a.flags |= POLY_EDGE_USED;
                b.flags |= POLY_EDGE_USED;
            }
        }

    g_trace_progress = 0;
    const int32_t n = int32_t(g_poly_edges.size());
    auto unused = [](int32_t k) { return !(g_poly_edges[size_t(k)].flags & POLY_EDGE_USED); };
    // Mode 2 starts at dangling ends first, so an open chain is walked from one end to the other
    // and not from its middle.
    if (g_trace_options.gap_mode == 2) {
        for (int32_t k = 0; k < n; ++k)
            if (unused(k) && unused_edges_at(k) == 0)
                trace_loop(k);
    } else {
        // The other modes begin at junctions, where at least two more free edges start, and then
        // take plain joints; dangling ends wait for the last sweep. The state is tested anew for
        // each k because every walk uses up edges.
        for (int32_t k = 0; k < n; ++k)
            if (unused(k) && unused_edges_at(k) > 1)
                trace_loop(k);
        for (int32_t k = 0; k < n; ++k)
            if (unused(k) && unused_edges_at(k) >= 1)
                trace_loop(k);
    }
    // Takes what the ordered passes left: starts shared with other free edges in mode 2, dangling
    // ones in the other modes.
    for (int32_t k = 0; k < n; ++k)
        if (unused(k))
            trace_loop(k);

    // Read before the circles are added, so circles alone do not trigger the removal of sources.
    const bool made = g_polygon_found;
    if (g_trace_options.remove_sources && made) {
        DBP_COLLECTION sources;
        // Both directions carry the mark, so reversed records are skipped to list each element
        // once. This has to happen before the edges are cleared.
        for (const POLY_EDGE& e : g_poly_edges)
            if ((e.flags & POLY_EDGE_IN_POLYGON) && !(e.flags & POLY_EDGE_REVERSED))
                sources.items.push_back(e.item);
        remove_sources(sources);
    }
    g_poly_edges.clear();

    // Full circles have no ends to join, so they bypass the walk and each becomes a ring of its
    // own. The flag can still be set from an earlier D code, so the elements are tested again one
    // by one.
    if (g_circle_found)
        for (const DBP& d : elements.items) {
            if (d.kind() != KIND_ARC)
                continue;
            const lARC& a = static_cast<const ARC_ITEM*>(d.item)->arc;
            if (!a.is_full_circle())
                continue;
            POLY_EDGE whole;
            whole.item = d;
            whole.flags = POLY_EDGE_ARC;
            whole.ends = END_PTS(a.start_abs(), a.start_abs());
            std::vector<lPOINT> pts;
            // At radius 1000 the step is about 3.6 degrees and the circle gets 100 points. The
            // negative angle below makes them run clockwise, as the arcs do.
            const int steps = std::max(8, int(std::ceil(2 * M_PI / chord_step(a.radius))));
            for (int k = 0; k < steps; ++k) {
                const double t = -2 * M_PI * k / steps;
                pts.emplace_back(int32_t(std::lround(a.centre.x + a.radius * std::cos(t))),
                                 int32_t(std::lround(a.centre.y + a.radius * std::sin(t))));
            }
            add_polygon_from(std::move(pts), g_trace_options.dcode);
        }
    const bool any = g_polygon_found;
    g_polygon_found = g_polygon_found || found_before;
    return any;
}

// Goes through the polygon-fill IDs in rising order and traces the D codes of each. With a
// callback, each ID that yields polygons is organised, handed over and freed before the next;
// without one, the traced rings of the IDs gather in trace_poly_list, not yet organised.
bool trace_polygons_by_id(const lRECT* box, const std::function<void()>& callback) {
    TRACER_RUN run(!callback);
    bool anything = false;
    // Each round takes the smallest ID above the last one, so IDs 5, 2 and 9 come as 2, 5, 9, and
    // negative ones are never taken. An id still at INT32_MAX after the search marks the end.
    g_trace_options.id = -1;
    for (;;) {
        int32_t id = INT32_MAX;
        for (int slot = 0; slot < k_dcode_slots; ++slot) {
            const DIX_DESC& d = g_dcode_table.entries[slot];
            if (d.number == 0 || !d.is_used() || d.aperture.shape != k_shape_fill)
                continue;
            if (d.aperture.x > g_trace_options.id && d.aperture.x < id)
                id = d.aperture.x;
        }
        bool fall_back = false;
        if (id == INT32_MAX) {
            if (!box || anything)
                return anything;
            // Nothing traced at all: the box is the one polygon.
            add_polygon_from({{box->xmin, box->ymin},
                              {box->xmax, box->ymin},
                              {box->xmax, box->ymax},
                              {box->xmin, box->ymax}},
                             g_trace_options.dcode);
            fall_back = true;
        } else {
            g_trace_options.id = id;
            if (callback)
                show_progress("Searching for polygons of ID = %d in layer %d", id,
                              g_trace_options.layer);
            std::vector<int32_t> numbers;
            for (int slot = 0; slot < k_dcode_slots; ++slot) {
                const DIX_DESC& d = g_dcode_table.entries[slot];
                if (d.number != 0 && d.is_used() && d.aperture.shape == k_shape_fill &&
                    d.aperture.x == id)
                    numbers.push_back(d.number);
            }
            // The D codes are traced in order of their numbers, not of their table slots.
            std::sort(numbers.begin(), numbers.end());
            bool made = false;
            for (int32_t number : numbers) {
                g_trace_options.dcode = number;
                // The call stands first so that an earlier success cannot short-circuit it.
                made = trace_dcode_polygons() || made;
            }
            anything = anything || made;
            if (!made || !callback)
                continue;
        }
        organise_polygons(fall_back ? 1 : g_trace_options.nesting);
        if (callback)
            callback();
        // The next ID starts from an empty list, so the callback must take what it wants to keep.
        free_polygon_list();
        if (fall_back)
            return true;
    }
}

// ---- Organising ------------------------------------------------------------------------------

namespace {

// A flat form of the polygon tree: parent is an index into the same vector, -1 for a root. Indices
// stay valid because nodes are appended or marked dead, not erased.
struct NODE {
    POINT_RING ring;
    int32_t dcode = 0;
    int parent = -1;
    bool alive = true;
};

void flatten(std::list<TRACED_POLYGON>& list, int parent, std::vector<NODE>& out) {
    for (TRACED_POLYGON& p : list) {
        // A parent is stored ahead of its holes: an outline with two holes gives the parents -1,
        // 0, 0. The rings are moved, not copied, so the source list is of no further use and gets
        // cleared.
        out.push_back(NODE{std::move(p.ring), p.dcode, parent, true});
        flatten(p.holes, int(out.size()) - 1, out);
    }
    list.clear();
}

// The climb starts with k itself, so a dead node takes its whole subtree with it. Like depth_of,
// it ends only if the parents form no cycle.
bool dead_above(const std::vector<NODE>& nodes, int k) {
    for (int p = k; p >= 0; p = nodes[size_t(p)].parent)
        if (!nodes[size_t(p)].alive)
            return true;
    return false;
}

int depth_of(const std::vector<NODE>& nodes, int k) {
    int d = 0;
    for (int p = nodes[size_t(k)].parent; p >= 0; p = nodes[size_t(p)].parent)
        ++d;
    return d;
}

void rebuild(std::vector<NODE>& nodes) {
    // Children before parents would need the parent's list first: build by depth.
    std::vector<std::list<TRACED_POLYGON>*> home(nodes.size(), nullptr);
    std::vector<int> order(nodes.size());
    for (size_t k = 0; k < nodes.size(); ++k)
        order[k] = int(k);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return depth_of(nodes, a) < depth_of(nodes, b); });
    for (int k : order) {
        if (dead_above(nodes, k))
            continue;
        NODE& n = nodes[size_t(k)];
        std::list<TRACED_POLYGON>* list = n.parent < 0 ? &trace_poly_list : home[size_t(n.parent)];
        if (!list)
            continue;
        // Even depth is an outline and odd depth a hole, so a ring inside a hole is an outline
        // again.
        n.ring.outline = depth_of(nodes, k) % 2 == 0 ? 1 : 0;
        list->push_back(TRACED_POLYGON{std::move(n.ring), n.dcode, {}});
        // Elements of a std::list do not move, so this address stays good while siblings are
        // appended.
        home[size_t(k)] = &list->back().holes;
    }
}

// A point of the ring strictly inside `outer`, or the ring's first point.
bool ring_inside(const POINT_RING& inner, const POINT_RING& outer) {
    // The first point of inner that is not a vertex of outer decides, and a point on an edge
    // counts as inside. When all points are vertices of outer the answer is false.
    for (const lPOINT& p : inner.points) {
        const int where = point_in_trace_poly(p.x, p.y, outer);
        if (where == 0)
            return false;
        if (where == 1)
            return true;
    }
    return false;
}

// The group value of a traced polygon's D code: the Y word of a polygon-outline (F) aperture
// (boundary D codes carry 1 for exterior and 2 for interior boundaries); 0 for anything else.
int32_t group_value(int32_t dcode) {
    if (dcode == 0)
        return 0;
    const APERTURE* a = find_dcode_aperture(dcode);
    return a && a->shape == k_shape_fill ? a->y : 0;
}

// The signed pseudo-angle of the direction from `from` to `to` in [0, 4), or -1 for no direction.
double pseudo_angle(lPOINT from, lPOINT to) {
    const double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
    if (dx == 0 && dy == 0)
        return -1;
    // Keeps the order of angles without trigonometry: right gives 0, up 1, left 2, down 3, and the
    // direction (1,-1) gives 3.5. The values serve for order and equality, not as an angular
    // measure.
    const double t = dy / (std::fabs(dx) + std::fabs(dy));
    return dx >= 0 ? (dy >= 0 ? t : 4 + t) : 2 - t;
}

// True when the two passes through a vertex (in1 -> v -> out1, in2 -> v -> out2) cross there:
// the directions of one pass separate those of the other. Touching or degenerate passes: false.
bool passes_cross(lPOINT v, lPOINT in1, lPOINT out1, lPOINT in2, lPOINT out2) {
    const double a = pseudo_angle(v, in1), b = pseudo_angle(v, out1);
    const double c = pseudo_angle(v, in2), d = pseudo_angle(v, out2);
    if (a < 0 || b < 0 || c < 0 || d < 0 || a == b || c == d || a == c || a == d || b == c ||
        b == d)
        return false;
    // With one pass from right (0) to left (2), directions up (1) and down (3) fall on different
    // sides and cross; 1 and 1.5 fall on the same side and only touch.
    const double lo = std::min(a, b), hi = std::max(a, b);
    const bool c_in = c > lo && c<hi, d_in = d> lo && d < hi;
    return c_in != d_in;
}

// A hole that passes a vertex twice is kept as one loop; where its two passes cross at that
// vertex, the vertices between the two occurrences are reversed so the loop only touches itself.
// False when the repaired loop does not survive normalising.
bool uncross_hole(POINT_RING& ring) {
    std::vector<lPOINT>& pts = ring.points;
    const size_t n = pts.size();
    bool changed = false;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 3; j < n; ++j) {
            // Going round from one occurrence to the other must take at least three steps either
            // way, so that neither part is a mere spike.
            if (!(pts[i] == pts[j]) || j - i > n - 3)
                continue;
            const lPOINT in1 = pts[(i + n - 1) % n], out1 = pts[i + 1];
            const lPOINT in2 = pts[j - 1], out2 = pts[(j + 1) % n];
            if (passes_cross(pts[i], in1, out1, in2, out2)) {
                // The two occurrences stay in place. The pass from in1 now goes on to in2, and the
                // one from out1 goes on to out2, which undoes the crossing.
                std::reverse(pts.begin() + long(i) + 1, pts.begin() + long(j));
                changed = true;
            }
        }
    // A reversal can change the turns, so normalising also serves to refresh the cached flags.
    return !changed || ring.normalize(2);
}

// Splits outlines that pass a vertex twice (at least three vertices apart) into two; holes are
// repaired in place (uncross_hole).
void split_touching(std::vector<NODE>& nodes, size_t k) {
    if (depth_of(nodes, int(k)) % 2 == 1) {
        if (!uncross_hole(nodes[k].ring))
            nodes[k].alive = false;
        return;
    }
    // Each round cuts one repeat out of ring k and searches the remainder again; the count bounds
    // the rounds.
    for (size_t guard = 0; guard < 1000; ++guard) {
        const std::vector<lPOINT>& pts = nodes[k].ring.points;
        size_t a = 0, b = 0;
        bool found = false;
        for (size_t i = 0; i < pts.size() && !found; ++i)
            for (size_t j = i + 3; j < pts.size(); ++j)
                if (pts[i] == pts[j] && j - i <= pts.size() - 3) {
                    a = i;
                    b = j;
                    found = true;
                    break;
                }
        if (!found)
            return;
        // Each part gets the shared vertex once. With 8 points and the repeat at 1 and 5, inner is
        // points 1 to 4 and rest is 0, 5, 6, 7.
        std::vector<lPOINT> inner(pts.begin() + long(a), pts.begin() + long(b));
        std::vector<lPOINT> rest(pts.begin(), pts.begin() + long(a));
        rest.insert(rest.end(), pts.begin() + long(b), pts.end());
        POINT_RING first(std::move(rest)), second(std::move(inner));
        const bool keep_first = first.normalize(2);
        const bool keep_second = second.normalize(2);
        if (!keep_first && !keep_second) {
            nodes[k].alive = false;
            return;
        }
        if (!keep_second) {
            nodes[k].ring = std::move(first);
            continue;
        }
        if (!keep_first) {
            nodes[k].ring = std::move(second);
            continue;
        }
        const int parent = nodes[k].parent;
        nodes[k].ring = std::move(first);
        NODE extra{std::move(second), nodes[k].dcode, parent, true};
        const int relation = extra.ring.relation(nodes[k].ring, false);
        if (relation == 2)
            continue; // coincident: one of them is enough
        // Appending can reallocate nodes, so pts and other references into the vector must not be
        // used from here on; the code goes by index.
        nodes.push_back(std::move(extra));
        const size_t added = nodes.size() - 1;
        // A new ring inside k becomes its child. If k is inside the new ring instead, the new one
        // takes k's place in the tree and k moves below it; otherwise the two stay siblings.
        if (relation == 1)
            nodes[added].parent = int(k);
        else if (nodes[k].ring.relation(nodes[added].ring, false) == 1) {
            nodes[k].parent = int(added);
            nodes[added].parent = parent;
        }
        // The holes go to the ring that holds them.
        for (size_t h = 0; h < nodes.size(); ++h)
            if (nodes[h].alive && nodes[h].parent == int(k) && h != added &&
                ring_inside(nodes[h].ring, nodes[added].ring) &&
                !ring_inside(nodes[added].ring, nodes[h].ring))
                nodes[h].parent = int(added);
        // The part cut off can hold repeats of its own, or may now count as a hole.
        split_touching(nodes, added);
    }
}

} // namespace

// Mode 0 keeps the nesting it finds and only tidies the rings; other modes nest the roots, and
// mode 2 does so with the quick containment test. flatten empties trace_poly_list, so an abort
// before rebuild leaves it empty.
void organise_polygons(int mode) {
    std::vector<NODE> nodes;
    flatten(trace_poly_list, -1, nodes);
    int left = int(nodes.size());
    for (NODE& n : nodes) {
        report_progress("Normalizing", left--);
        if (!n.ring.normalize(2))
            n.alive = false;
    }
    if (mode != 0) {
        report_progress("Sorting", int(nodes.size()));
        std::vector<size_t> order;
        for (size_t k = 0; k < nodes.size(); ++k)
            if (nodes[k].alive && nodes[k].parent < 0)
                order.push_back(k);
        // A ring cannot lie inside one with a smaller box, so with the sizes rising a container
        // needs to be sought only further on in the order.
        auto half_perimeter = [&](size_t k) {
            const lRECT& b = nodes[k].ring.box;
            return b.width() + b.height();
        };
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return half_perimeter(a) < half_perimeter(b); });
        left = int(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            report_progress("Grouping polygons", left--);
            // References into nodes hold in this phase because nothing is appended until the
            // splitting below.
            NODE& p = nodes[order[i]];
            if (!p.alive || p.ring.count() == 0)
                continue;
            for (size_t j = i + 1; j < order.size(); ++j) {
                NODE& q = nodes[order[j]];
                if (!q.alive || q.ring.count() == 0)
                    continue;
                // Polygons of one boundary group are never nested in each other.
                const int32_t group = group_value(p.dcode);
                if (group != 0 && group == group_value(q.dcode))
                    continue;
                const int relation = p.ring.relation(q.ring, mode == 2);
                if (relation == 1) {
                    // Inside: a hole of the smallest larger polygon that holds it.
                    p.parent = int(order[j]);
                    // Squares of side 10, 20 and 30 around one another give 10 the parent 20 and
                    // 20 the parent 30. Only the direct container is recorded, and the depths then
                    // make 30 an outline, 20 a hole and 10 an outline again.
                    break;
                }
                // Of two coinciding rings the later one is dropped, and holes it already had go
                // with it.
                if (relation == 2)
                    q.alive = false;
            }
        }
        left = int(nodes.size());
        // The size is read anew on each round because split_touching appends nodes.
        for (size_t k = 0; k < nodes.size(); ++k) {
            report_progress("Tracing polygons", left--);
            if (nodes[k].alive && !dead_above(nodes, int(k)))
                split_touching(nodes, k);
        }
    }
    left = int(nodes.size());
    for (NODE& n : nodes) {
        report_progress("Normalizing", left--);
        // Collinear points go only now: a vertex where a ring touches itself can lie on a straight
        // side, and dropping it earlier would hide the repeat from split_touching.
        if (n.alive && !n.ring.normalize(1))
            n.alive = false;
    }
    rebuild(nodes);
}
