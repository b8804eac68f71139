/*
 * Moves the selected elements by transform_offset in one guarded run over the layers, which calls
 * one handler for each element kind. A handler takes its element from the shared g_walk_cursor,
 * tests it against g_selection_frame and g_select_inside, and answers with an action that says
 * whether the element stays, moves or is discarded. stretch_selection_in_frame installs the frame
 * those tests read, fills the action table, and commits the pending elements or hands them back.
 */
#include "database/selection_stretch.h"

#include "database/ELEMENT_TABLE.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/kind_actions.h"
#include "database/selection_frame.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "geometry/lARC.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/transform.h"

namespace {

// A point of the element is selected: in the window with select inside, outside it else.
bool point_selected(const lPOINT& p) {
    const lRECT window(*g_selection_frame);
    return window.contains(p) == (g_select_inside != 0);
}

ACT_V moved() {
    return ACT_MOVE;
}

void record() {
    undo_record_current_item(1);
}

ACT_V stretch_pad() {
    auto* pad = static_cast<PAD_ITEM*>(g_walk_cursor.item);
    if (!point_selected(pad->pos))
        return ACT_KEEP;
    // Recorded before the position changes, so that undo holds the old one; the other handlers
    // keep the same order.
    record();
    pad->pos += transform_offset;
    return moved();
}

ACT_V stretch_trace() {
    auto* trace = static_cast<TRACE_ITEM*>(g_walk_cursor.item);
    END_PTS& s = trace->seg;
    // Must come before the single-end tests: each of those returns after moving one end, so a
    // wholly selected trace would be bent instead of moved.
    if (frame_box_test(lRECT(s))) {
        record();
        s.p1 += transform_offset;
        s.p2 += transform_offset;
        return moved();
    }
    if (point_selected(s.p1)) {
        record();
        s.p1 += transform_offset;
        return moved();
    }
    if (point_selected(s.p2)) {
        record();
        s.p2 += transform_offset;
        return moved();
    }
    return ACT_KEEP;
}

ACT_V stretch_arc() {
    auto* item = static_cast<ARC_ITEM*>(g_walk_cursor.item);
    lARC& arc = item->arc;
    if (frame_box_test(arc.bounding_box())) {
        record();
        arc.centre += transform_offset;
        return moved();
    }
    // The start is tried before the end, and the first selected one returns, so one run stretches
    // at most one end.
    for (bool end : {false, true}) {
        if (!point_selected(end ? arc.end_abs() : arc.start_abs()))
            continue;
        record();
        // The undo record is written: an arc that cannot keep its shape goes.
        return arc.stretch_end(end) ? moved() : ACT_DISCARD;
    }
    return ACT_KEEP;
}

ACT_V stretch_polygon() {
    auto* item = static_cast<POLY_ITEM*>(g_walk_cursor.item);
    const lPOLY* outline = item->group.outline();
    if (!outline || !frame_box_test(outline->box))
        return ACT_KEEP;
    record();
    item->group.translate(transform_offset);
    return moved();
}

} // namespace

bool stretch_selection_in_frame(const END_PTS* frame) {
    const END_PTS* saved = g_selection_frame;
    if (frame) {
        g_selection_frame = frame;
        g_frame_mode = 0;
    }
    // The destructor puts the caller's frame back on every way out, the early return below and an
    // exception included.
    struct RESTORE {
        const END_PTS* frame;
        ~RESTORE() {
            g_selection_frame = frame;
            g_frame_mode = 0;
        }
    } restore{saved};
    if (!g_selection_frame)
        return false;
    BUSY_GUARD busy(1);
    UndoStepScope undo;
    KIND_ACTIONS actions;
    actions.action[KIND_PAD] = stretch_pad;
    actions.action[KIND_TRACE] = stretch_trace;
    actions.action[KIND_ARC] = stretch_arc;
    actions.action[KIND_POLYGON] = stretch_polygon;
    const bool ok = guarded_layer_set_operation(
        false, actions, 1, 3, LAYER_CHOOSER_BASE::range_of(1, ELEMENT_TABLES[1].highest_layer));
    if (ok) {
        commit_pending(true, false);
        report_operation_count(g_op_count, nullptr, "moved");
    } else {
        // What was moved so far goes back to the tables it came from: nothing is dropped.
        return_pending_elements();
    }
    g_db_services.redraw_view();
    return ok;
}
