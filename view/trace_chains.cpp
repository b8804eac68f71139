/*
 * Follows traces and arcs from end point to end point and switches the selection of the chain
 * found. Each element is stored as two directed records, one per direction, so that a sorted array
 * answers which elements start at a point by binary search. The array is built by one walk of the
 * database, sorted by ends and thinned of duplicates, followed from the picked end, then sorted
 * again by element so that a second walk can look up which elements to move. The walk callbacks
 * share their data through g_chain_array, and the two sort orders must not be mixed up.
 */
#include "view/trace_chains.h"

#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/number_text.h"
#include "foundation/progress.h"
#include "foundation/units.h"
#include "geometry/lARC.h"
#include "view/RenderState.h"
#include "view/closest_search.h"
#include "view/selection_engine.h"
#include "view/view_window_ops.h"

#include <algorithm>
#include <cmath>
#include <functional>

// Points at the local array of the running search, because the walk callbacks take no arguments.
// It is null between searches.
CHAIN_ARRAY* g_chain_array = nullptr;

namespace {

bool by_start(const CHAIN_EDGE& a, const CHAIN_EDGE& b) {
    return compare_points(a.ends.p1, b.ends.p1) < 0;
}

// The address breaks ties between records with equal ends. Both directions of two coincident
// elements therefore sort in the same element order, and the duplicate step keeps the same element
// for both.
bool by_ends_then_element(const CHAIN_EDGE& a, const CHAIN_EDGE& b) {
    const int c = compare_end_pts(a.ends, b.ends);
    if (c != 0)
        return c < 0;
    return reinterpret_cast<uintptr_t>(a.element.item) <
           reinterpret_cast<uintptr_t>(b.element.item);
}

bool by_element(const CHAIN_EDGE& a, const CHAIN_EDGE& b) {
    return reinterpret_cast<uintptr_t>(a.element.item) <
           reinterpret_cast<uintptr_t>(b.element.item);
}

// The two sentinels stay outside every sort and search, which run over the body only. body_begin
// and body_end rely on both being present.
CHAIN_EDGE sentinel(int32_t x1) {
    CHAIN_EDGE e;
    e.ends = END_PTS(x1, 0, 0, 0);
    return e;
}

// The records between the sentinels.
CHAIN_EDGE* body_begin(CHAIN_ARRAY& a) {
    return a.records.data() + 1;
}
CHAIN_EDGE* body_end(CHAIN_ARRAY& a) {
    return a.records.data() + a.records.size() - 1;
}

ACT_V collect_chain_trace() {
    g_chain_array->add_element();
    return ACT_KEEP;
}

ACT_V collect_chain_arc() {
    // A full circle has no two distinct ends to join a chain by, so it is left out.
    if (!static_cast<ARC_ITEM*>(g_walk_cursor.item)->arc.is_full_circle())
        g_chain_array->add_element();
    return ACT_KEEP;
}

KIND_ACTIONS traces_and_arcs(KIND_ACTION trace, KIND_ACTION arc) {
    KIND_ACTIONS a;
    a.action[KIND_TRACE] = trace;
    a.action[KIND_ARC] = arc;
    return a;
}

bool collect_chain_edges(const CHAIN_REQUEST& request) {
    g_chain_array->records.push_back(sentinel(INT32_MIN));
    // Every active layer: a chain passes between layers where ends coincide.
    g_op_layer_range = LAYER_RANGE{1, 255};
    if (!guarded_layer_operation_dcode(false,
                                       traces_and_arcs(collect_chain_trace, collect_chain_arc),
                                       false, 1u << request.table, false, 0))
        return false;
    g_chain_array->records.push_back(sentinel(INT32_MAX));
    // Two records are just the sentinels: the walk found no usable trace or arc.
    if (g_chain_array->records.size() == 2) {
        report_error(21);
        return false;
    }
    return true;
}

// Runs in the second walk and needs the array sorted by element. An element whose records were
// dropped as duplicates is not found and stays where it is. Any state other than 0 counts as on
// the chain, so the exhausted records marked 2 are moved too.
ACT_V select_chain_element() {
    CHAIN_ARRAY& a = *g_chain_array;
    CHAIN_EDGE key;
    key.element.item = g_walk_cursor.item;
    CHAIN_EDGE* hit = std::lower_bound(body_begin(a), body_end(a), key, by_element);
    if (hit == body_end(a) || hit->element.item != g_walk_cursor.item || hit->state == 0)
        return ACT_KEEP;
    if (g_walk_cursor.kind() == KIND_TRACE) {
        const END_PTS s = static_cast<TRACE_ITEM*>(g_walk_cursor.item)->seg;
        a.total_length += std::hypot(double(s.p2.x) - s.p1.x, double(s.p2.y) - s.p1.y);
    } else {
        const lARC& arc = static_cast<ARC_ITEM*>(g_walk_cursor.item)->arc;
        // Arc length is angle in radians times radius: a quarter circle of radius 100 adds about
        // 157.08.
        a.total_length += arc.sweep_angle() * arc.radius;
    }
    return ACT_MOVE;
}

// Needs the array sorted by ends. Each round takes one unvisited record, marks it and its reverse,
// and looks for another record starting where it ended. With traces (0,0)-(10,0) and
// (10,0)-(10,5), starting at (0,0), the first round finds the second trace at (10,0), the second
// finds nothing at (10,5), and request.ends becomes (0,0) to (10,5). Visited records are never
// taken again, so a closed ring ends too.
void follow_trace_chain(CHAIN_REQUEST& request, CHAIN_EDGE* first) {
    CHAIN_ARRAY& a = *g_chain_array;
    CHAIN_EDGE* const begin = body_begin(a);
    CHAIN_EDGE* const end = body_end(a);
    request.ends.p1 = first->ends.p1;
    CHAIN_EDGE* cur = first;
    while (cur) {
        const lPOINT p = cur->ends.p2;
        request.ends.p2 = p;
        CHAIN_EDGE key;
        // The reversed ends lead to the record that goes back along the current element; marking
        // it keeps the search from turning round.
        key.ends = END_PTS(cur->ends.p2, cur->ends.p1);
        CHAIN_EDGE* twin =
            std::lower_bound(begin, end, key, [](const CHAIN_EDGE& x, const CHAIN_EDGE& y) {
                return compare_end_pts(x.ends, y.ends) < 0;
            });
        cur->state = 1;
        if (twin != end && twin->ends == key.ends)
            twin->state = 1;
        else
            twin = cur; // cannot happen after the duplicate step; keeps the scan below safe
        auto unvisited_at = [&](CHAIN_EDGE* r) { return r->ends.p1 == p && r->state == 0; };
        // The records starting at p lie next to the twin in the order by ends.
        CHAIN_EDGE* after = nullptr;
        int count = 0;
        for (CHAIN_EDGE* r = twin + 1; r < end && r->ends.p1 == p; ++r)
            if (r->state == 0) {
                after = after ? after : r;
                ++count;
            }
        CHAIN_EDGE* before = nullptr;
        for (CHAIN_EDGE* r = twin - 1; r >= begin && r->ends.p1 == p; --r)
            if (unvisited_at(r)) {
                before = before ? before : r;
                ++count;
            }
        // Without branching the chain goes on only when exactly one unvisited record starts here.
        // A junction with two or more ends it, just like a free end.
        if (!request.branching) {
            cur = count == 1 ? (after ? after : before) : nullptr;
            continue;
        }
        cur = after ? after : before;
        if (cur)
            continue;
        // A dead end: go back to the first record on the chain that still has an unvisited
        // record at its start.
        request.ends.swap_ends();
        for (CHAIN_EDGE* r = begin; r < end && !cur; ++r) {
            if (r->state != 1)
                continue;
            cur = a.find_unvisited(r->ends.p1.x, r->ends.p1.y);
            // State 2 means nothing unvisited starts here any more. As no record returns to state
            // 0 during the search, later dead ends can skip it.
            if (!cur)
                r->state = 2;
        }
    }
}

void discard_pending_tables() {
    clear_pending_tables();
}

} // namespace

void CHAIN_ARRAY::add_element() {
    if (progress_interval_elapsed()) {
        throw_if_user_abort();
        // One sentinel and two records per element are stored so far, so the division gives the
        // element count: 7 / 2 is 3.
        show_progress("Collecting traces: %d", int(records.size() / 2));
    }
    CHAIN_EDGE e;
    e.ends = g_walk_cursor.segment();
    e.element = g_walk_cursor;
    records.push_back(e);
    e.ends.swap_ends();
    records.push_back(e);
}

// Matches the point exactly, without tolerance, and needs the array sorted by ends. Only p1 of the
// key matters, since by_start ignores the other end. Null means that nothing starts there or that
// everything there was visited.
CHAIN_EDGE* CHAIN_ARRAY::find_unvisited(int32_t x, int32_t y) {
    CHAIN_EDGE* const begin = body_begin(*this);
    CHAIN_EDGE* const end = body_end(*this);
    CHAIN_EDGE key;
    key.ends.p1 = lPOINT(x, y);
    CHAIN_EDGE* hit = std::lower_bound(begin, end, key, by_start);
    if (hit == end || hit->ends.p1 != key.ends.p1)
        return nullptr;
    for (CHAIN_EDGE* r = hit; r < end && r->ends.p1 == key.ends.p1; ++r)
        if (r->state == 0)
            return r;
    for (CHAIN_EDGE* r = hit - 1; r >= begin && r->ends.p1 == key.ends.p1; --r)
        if (r->state == 0)
            return r;
    return nullptr;
}

void select_trace_chain_from(CHAIN_REQUEST& request, lPOINT pick_point) {
    CHAIN_ARRAY array;
    g_chain_array = &array;
    // Declared after the array, so it is destroyed first and g_chain_array never outlives what it
    // points to. It covers the early returns and the caught exceptions alike.
    struct CLEAN_UP {
        ~CLEAN_UP() {
            g_chain_array = nullptr;
            clear_pending_tables();
        }
    } clean_up;
    try {
        set_progress_interval(3);
        show_progress("Searching chain");
        if (!collect_chain_edges(request)) {
            discard_pending_tables();
            return;
        }
        show_progress("Sorting");
        std::sort(body_begin(array), body_end(array), by_ends_then_element);
        // Equal ends on the same layer: one record stays.
        std::vector<CHAIN_EDGE> kept;
        kept.reserve(array.records.size());
        kept.push_back(array.records.front());
        for (CHAIN_EDGE* r = body_begin(array); r < body_end(array); ++r) {
            const CHAIN_EDGE& last = kept.back();
            // The size test keeps the front sentinel from being compared or replaced. Of equal
            // neighbours the later one stays, which is the one with the higher item address.
            if (kept.size() > 1 && last.ends == r->ends &&
                region_layer(last.element.region) == region_layer(r->element.region))
                kept.back() = *r;
            else
                kept.push_back(*r);
        }
        kept.push_back(array.records.back());
        array.records.swap(kept);
        CHAIN_EDGE* first =
            array.records.size() > 2 ? array.find_unvisited(pick_point.x, pick_point.y) : nullptr;
        if (!first) {
            report_error(114);
            return;
        }
        show_progress("Finding chain");
        follow_trace_chain(request, first);
        // This sort destroys the order by ends, so find_unvisited and follow_trace_chain must not
        // be used after it. The states travel with their records.
        std::sort(body_begin(array), body_end(array), by_element);
        g_op_layer_range = LAYER_RANGE{1, 255};
        if (!guarded_layer_operation_dcode(
                false, traces_and_arcs(select_chain_element, select_chain_element), false,
                1u << request.table, false, 0))
            return;
        show_status(
            "Chain length = %s %s (%s)",
            format_real_trimmed(array.total_length / g_user_unit_factor, g_user_unit_decimals)
                .GetString(),
            current_unit_name(), count_noun_text(g_op_count, "trace", false).GetString());
        if (g_op_count != 0) {
            if (request.table == 1)
                g_view_dirty = 1;
            commit_pending_swapped(true, false, false);
        }
    } catch (...) {
        report_current_exception();
    }
}

void select_trace_chain(CHAIN_REQUEST& request) {
    const lPOINT cursor = view_cursor();
    find_closest_element(cursor, 0xFFFFFFFFu, int(request.table), pick_ends_only(), 0);
    const DBP* picked = nullptr;
    for (const CLOSEST_CANDIDATE& c : g_closest_candidates)
        if (c.element.kind() == KIND_TRACE || c.element.kind() == KIND_ARC) {
            picked = &c.element;
            break;
        }
    if (!picked) {
        g_closest_candidates.clear();
        return;
    }
    // The ends are copied before the candidate list is cleared, because `picked` points into that
    // list.
    const END_PTS ends = picked->segment();
    g_closest_candidates.clear();
    // Computed in double, as squared differences of 32-bit coordinates would overflow an integer.
    // With the cursor at (9,0) and ends (0,0) and (10,0) the squares are 81 and 1, so the search
    // starts at (10,0); a tie takes p1.
    auto d2 = [&](const lPOINT& p) {
        const double dx = double(p.x) - cursor.x, dy = double(p.y) - cursor.y;
        return dx * dx + dy * dy;
    };
    select_trace_chain_from(request, d2(ends.p2) < d2(ends.p1) ? ends.p2 : ends.p1);
}
