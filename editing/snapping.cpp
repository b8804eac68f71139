/*
 * Moves the points of pads, traces and arcs onto targets computed by an exchangeable point
 * transform. The grid run and the padmaster run each install a transform and pass the item
 * callbacks to a layer walk; a callback reads its item from g_walk_cursor, snaps a copy of the
 * points and records undo just before writing back. The transform, g_padmaster_index and
 * ALL_DCODES_MODE are shared state, set before the walk and put back after it. Changed elements
 * stay pending until the run commits or returns them.
 */
#include "editing/snapping.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_DATA.h"
#include "database/LYDESC.h"
#include "database/QT1P.h"
#include "database/REGION.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_items.h"
#include "database/kind_actions.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/round_to_int.h"
#include "geometry/LINE_ABC.h"
#include "geometry/orientation.h"
#include "geometry/transform.h"
#include "view/SCREEN_GRID.h"

#include <cmath>
#include <cstdlib>

namespace {

// Integer division truncates toward zero, so negative values are rounded by magnitude and negated:
// with step 10, -17 gives -((17 + 5) / 10) = -2 steps, hence -20.
int64_t snap_axis(int64_t v, int64_t step) {
    if (step <= 0)
        return v;
    const int64_t n = v >= 0 ? (v + step / 2) / step : -((-v + step / 2) / step);
    // Halves away from zero: (v + step/2) / step is exact for even steps; for odd ones the half
    // never occurs.
    return n * step;
}

bool coordinate_ok(int64_t v) {
    return v >= -k_snap_coordinate_limit && v <= k_snap_coordinate_limit;
}

void grid_transform(dPOINT* p) {
    const lPOINT q = grid_snapped_point(lPOINT(round_to_int(p->x), round_to_int(p->y)),
                                        g_screen_grid.origin, g_screen_grid.spacing);
    *p = dPOINT(q.x, q.y);
}

// The padmaster index of the running snap.
QT1P<DBP>* g_padmaster_index = nullptr;

// Without an index or a nearest pad the point stays as it is, which snap_point reads as no move.
// The tolerance is applied there, not here.
void padmaster_transform(dPOINT* p) {
    if (!g_padmaster_index)
        return;
    const int32_t x = round_to_int(p->x), y = round_to_int(p->y);
    g_padmaster_index->closest(x, y, UINT32_MAX);
    if (const auto* best = g_padmaster_index->best())
        *p = dPOINT(best->x, best->y);
}

int64_t chord_length(const lPOINT& a, const lPOINT& b) {
    return std::llround(std::hypot(double(b.x) - a.x, double(b.y) - a.y));
}

} // namespace

// Bit 0x80 tells a stored choice of no options (0x80, read back as 0) from a setting never written
// (0, read as the default).
uint8_t snap_padmaster_flags() {
    const uint8_t v = g_app_settings.get(settings_field::snap_padmaster_flags_stored);
    return (v & 0x80) ? uint8_t(v & 0x7F) : SNAP_PM_SELECT_RESULT;
}

void set_snap_padmaster_flags(uint8_t flags) {
    g_app_settings.set(settings_field::snap_padmaster_flags_stored, uint8_t(0x80 | (flags & 0x7F)));
}

// The 64-bit differences cannot overflow. For p.x 1037, origin 10 and spacing 25, 1027 rounds to
// 41 steps, so x becomes 1025 + 10 = 1035. One axis out of range refuses the whole point.
lPOINT grid_snapped_point(lPOINT p, lPOINT origin, lPOINT spacing) {
    const int64_t x = snap_axis(int64_t(p.x) - origin.x, spacing.x) + origin.x;
    const int64_t y = snap_axis(int64_t(p.y) - origin.y, spacing.y) + origin.y;
    if (!coordinate_ok(x) || !coordinate_ok(y))
        return lPOINT::invalid();
    return lPOINT(int32_t(x), int32_t(y));
}

bool snap_point(lPOINT& p) {
    dPOINT d(p.x, p.y);
    current_transform_fn(&d);
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !coordinate_ok(std::llround(d.x)) ||
        !coordinate_ok(std::llround(d.y)))
        return false;
    const lPOINT q(round_to_int(d.x), round_to_int(d.y));
    if (q == p)
        return false;
    // The limit is inclusive: with a tolerance of 100 a shift of (100, 100) is accepted and (101,
    // 0) refused.
    const int32_t tolerance = g_app_settings.get(settings_field::snap_tolerance);
    if (tolerance != 0 &&
        (std::llabs(int64_t(q.x) - p.x) > tolerance || std::llabs(int64_t(q.y) - p.y) > tolerance))
        return false;
    p = q;
    return true;
}

bool snap_segment(lPOINT ends[2]) {
    lPOINT a = ends[0], b = ends[1];
    const bool moved_a = snap_point(a);
    const bool moved_b = snap_point(b);
    if (!moved_a && !moved_b)
        return false;
    // With a grid of 100, ends (0, 0) and (20, 0) stay, as only the second moved, while (10, 0)
    // and (20, 0) become (0, 0) and (20, 0). An arc whose two ends coincide also comes through
    // here, leaving its snapped point in ends[0].
    if (a == b) {
        if (moved_a != moved_b)
            return false; // one end landed on the other
        ends[0] = a;      // both landed on one point: only the first moves there
        return a != ends[1];
    }
    ends[0] = a;
    ends[1] = b;
    return true;
}

ACT_V snap_pad_item() {
    auto* pad = static_cast<PAD_ITEM*>(g_walk_cursor.item);
    lPOINT p = pad->pos;
    if (!snap_point(p))
        return ACT_KEEP;
    undo_record_current_item(1);
    pad->pos = p;
    return ACT_MOVE;
}

ACT_V snap_trace_item() {
    auto* trace = static_cast<TRACE_ITEM*>(g_walk_cursor.item);
    lPOINT ends[2] = {trace->seg.p1, trace->seg.p2};
    if (!snap_segment(ends))
        return ACT_KEEP;
    undo_record_current_item(1);
    trace->seg.p1 = ends[0];
    trace->seg.p2 = ends[1];
    return ACT_MOVE;
}

// Works on a copy of the arc, so every ACT_KEEP exit leaves the item untouched and records no
// undo.
ACT_V snap_arc_item() {
    auto* item = static_cast<ARC_ITEM*>(g_walk_cursor.item);
    lARC arc = item->arc;
    const int64_t c0 = chord_length(arc.start, arc.end);
    lPOINT ends[2] = {arc.start_abs(), arc.end_abs()};
    if (!snap_segment(ends))
        return ACT_KEEP;
    if (arc.is_full_circle()) {
        const lPOINT p = ends[0];
        const int64_t r = chord_length(arc.centre, p);
        if (r <= 0 || r > k_snap_coordinate_limit)
            return ACT_KEEP;
        arc.start = arc.end = p - arc.centre;
        arc.radius = int32_t(r);
        arc.quadrants |= ARC_FULL_CIRCLE;
    } else {
        if (c0 <= 0)
            return ACT_KEEP;
        const int64_t c1 = chord_length(ends[0], ends[1]);
        // Scaling the radius with the chord keeps the swept angle: chord 100, radius 80 and new
        // chord 150 give radius 120. The centre must lie that far from both ends, hence the circle
        // intersection.
        const double r = double(c1) * arc.radius / double(c0);
        const dEND_PTS candidates =
            intersect_circles(CIRCLE{ends[0].x, ends[0].y, r}, CIRCLE{ends[1].x, ends[1].y, r});
        if (candidates.is_none())
            return ACT_KEEP;
        // The centre on the side that keeps the arc's bend: a clockwise arc shorter than half a
        // circle turns clockwise (negative cross product) about its centre, a longer one the
        // other way.
        const bool major = arc.is_major();
        // For ends (0, 100) and (100, 0) with radius 100 the candidates are (0, 0), cross product
        // -10000, and (100, 100), cross product +10000; a minor arc takes the first, a major arc
        // the second.
        lPOINT centre(round_to_int(candidates.p1.x), round_to_int(candidates.p1.y));
        if (std::isfinite(candidates.p2.x)) {
            const lPOINT second(round_to_int(candidates.p2.x), round_to_int(candidates.p2.y));
            const bool first_positive = cross_is_positive(ends[0] - centre, ends[1] - centre);
            if (first_positive != major)
                centre = second;
        }
        if (centre.is_invalid())
            return ACT_KEEP;
        arc.centre = centre;
        arc.start = ends[0] - centre;
        arc.end = ends[1] - centre;
        arc.radius = round_to_int(r);
        try {
            // A failure here keeps this one arc as it was instead of ending the whole run.
            arc.complete(false);
        } catch (const std::exception&) {
            return ACT_KEEP;
        }
        arc.update_quadrants();
    }
    undo_record_current_item(1);
    item->arc = arc;
    return ACT_MOVE;
}

bool snap_selection_to_grid() {
    const BUSY_GUARD busy(1);
    UndoStepScope undo;
    TRANSFORM_STATE transform;
    set_transform_function(grid_transform);
    KIND_ACTIONS actions;
    actions.action[KIND_PAD] = snap_pad_item;
    actions.action[KIND_TRACE] = snap_trace_item;
    actions.action[KIND_ARC] = snap_arc_item;
    const bool ok = run_on_selected_layers(actions);
    transform.restore();
    if (!ok) {
        return_pending_elements();
        return false;
    }
    const int n = g_op_count;
    CString verb = "snapped to grid=";
    verb += grid_spacing_text(false);
    // The selection can be cleared only now, because the walk needed it to find its elements.
    select_all(false);
    commit_pending(true, false);
    report_operation_count(n, nullptr, verb.GetString());
    g_db_services.redraw_view();
    return true;
}

int snap_to_padmaster(int padmaster, const LAYER_CHOOSER_BASE& picked, uint8_t flags) {
    lRECT box;
    // The index gets its bounds before its first insert, hence a separate pass. It takes region
    // boxes of any kind or visibility; only visible pads become targets below.
    for (int t = 0; t < 2; ++t)
        if (padmaster <= ELEMENT_TABLES[t].highest_layer)
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[padmaster].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (!r->box.is_inverted())
                        box = box.union_with(r->box);
    QT1P<DBP> index;
    int inserted = 0;
    if (!box.is_inverted()) {
        index.set_bounds(box);
        for (int t = 0; t < 2; ++t) {
            if (!is_table_shown(t) || padmaster > ELEMENT_TABLES[t].highest_layer)
                continue;
            for (SUBLAYER* s = ELEMENT_TABLES[t].layers[padmaster].head; s; s = s->next)
                for (REGION* r = s->first; r; r = r->next)
                    if (r->kind == KIND_PAD && r->is_visible())
                        for (ITEM_LINK* i = r->first_item(); i; i = i->next) {
                            const lPOINT c = static_cast<PAD_ITEM*>(i)->pos;
                            index.insert(DBP{r, i}, c.x, c.y);
                            ++inserted;
                        }
        }
    }
    if (inserted == 0) {
        report_error(52, padmaster);
        return -1;
    }
    const BUSY_GUARD busy(1);
    UndoStepScope undo;
    KIND_ACTIONS actions;
    actions.action[KIND_PAD] = snap_pad_item;
    if (flags & SNAP_PM_TRACES) {
        actions.action[KIND_TRACE] = snap_trace_item;
        actions.action[KIND_ARC] = snap_arc_item;
    }
    TRANSFORM_STATE transform;
    // Points at a local, so it must be cleared on both the normal and the exception path before
    // this function ends.
    g_padmaster_index = &index;
    set_transform_function(padmaster_transform);
    const bool saved_dcodes = ALL_DCODES_MODE;
    ALL_DCODES_MODE = !(flags & SNAP_PM_CURRENT_DCODE);
    LAYER_CHOOSER_BASE layers = picked;
    // The padmaster's own pads are the targets and must stay put while the index refers to them.
    layers.set(padmaster, false);
    // This walk goes by the picked layers, so the old selection can be dropped before it starts.
    if (flags & SNAP_PM_SELECT_RESULT)
        select_all(false);
    bool ok = false;
    try {
        ok = run_guarded_on_layer_set((flags & SNAP_PM_IN_FRAME) != 0, actions, layers);
    } catch (...) {
        g_padmaster_index = nullptr;
        ALL_DCODES_MODE = saved_dcodes;
        return_pending_elements();
        throw;
    }
    g_padmaster_index = nullptr;
    transform.restore();
    ALL_DCODES_MODE = saved_dcodes;
    if (!ok) {
        return_pending_elements();
        g_db_services.redraw_view();
        return -1;
    }
    const int n = commit_pending_redraw((flags & SNAP_PM_SELECT_RESULT) != 0, true, false);
    report_operation_count(n, nullptr, "snapped");
    g_db_services.redraw_view();
    return n;
}
