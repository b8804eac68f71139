/*
 * Brackets edits with the bookkeeping they share and gives them a few storing and drawing helpers.
 * run_layer_job resets the counters and opens a recovery point; a job inside it can call the
 * one-layer runners, which turn a failed run into an abort that unwinds to that point. Deletion
 * and storing work through globals such as the current element value and the walk cursor, so the
 * order of their calls matters. The commit helpers refresh the layer display if something moved.
 */
#include "editing/edit_scaffolding.h"

#include "database/DCODE_TABLE.h"
#include "database/ELEMENT_TABLE.h"
#include "database/ELEMENT_VALUE.h"
#include "database/EL_PLACE.h"
#include "database/db_services.h"
#include "database/element_insert.h"
#include "database/element_values.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "database/undo_recording.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "layers_dcodes/layer_data_ops.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/element_insertion.h"

#include <new>

int32_t g_job_result_count = 0;

namespace {

// Read by both one-layer runners; run_layer_job does not reset it, so a job also sees the setting
// left by an earlier one.
bool g_layer_job_hidden = false;

// Closes an undo step the job left open and clears the progress text, on every way out.
struct LAYER_JOB_SCOPE {
    // Remembers the caller's state, so that a step the caller opened itself stays open for it to
    // close.
    uint8_t step_was_open = g_undo.step_open;
    ~LAYER_JOB_SCOPE() {
        if (g_undo.step_open && !step_was_open)
            undo_step(false);
        clear_progress_text();
    }
};

} // namespace

int run_layer_job(void (*job)(int), bool clear_target, int target_layer) {
    LAYER_JOB_SCOPE scope;
    show_working();
    // Reset before the deletion below, so that an error raised there is told from an old one and
    // keeps the job from running.
    g_last_error_code = 0;
    g_op_count = 0;
    clear_all_dcode_flags();
    g_job_result_count = 0;
    init_operation_layer_range();
    return run_at_recovery_point([&] {
        if (clear_target && target_layer >= 1 && target_layer <= 255)
            delete_layer_data(target_layer);
        if (g_last_error_code != 0 || !job)
            return;
        BUSY_GUARD busy(1);
        try {
            job(target_layer);
        } catch (const std::bad_alloc&) {
            abort_operation(43);
        }
    });
}

void set_layer_job_hidden(bool on) {
    g_layer_job_hidden = on;
    if (on)
        g_view_dirty = 1;
}

bool layer_job_hidden() {
    return g_layer_job_hidden;
}

void process_layer_or_abort(const KIND_ACTIONS& actions, int layer, int dcode) {
    g_op_layer_range = LAYER_RANGE{layer, layer};
    bool ok = false;
    try {
        ok = guarded_layer_operation_dcode(g_layer_job_hidden, actions, false, 3, false, dcode);
    } catch (const std::bad_alloc&) {
        // abort_operation throws, so 43 is not followed by the -1 below.
        abort_operation(43);
    }
    if (!ok)
        abort_operation(-1);
}

void run_filtered_or_abort(const KIND_ACTIONS& actions, const std::function<bool(REGION*)>& filter,
                           int layer, int dcode) {
    g_op_layer_range = LAYER_RANGE{layer, layer};
    bool ok = false;
    try {
        ok = run_with_element_filter(g_layer_job_hidden, actions, filter, dcode);
    } catch (const std::bad_alloc&) {
        abort_operation(43);
    }
    if (!ok)
        abort_operation(-1);
}

bool undo_and_delete_current(const ELEMENT_VALUE& v) {
    if (&v != &g_element_value)
        g_element_value = v;
    // One bit per table: table number 3 is odd and gives mask 2, which is table 1; number 2 gives
    // mask 1, table 0.
    const unsigned mask = (g_element_value.table & 1) ? 2u : 1u;
    if (!find_value_in_tables(g_element_value, mask))
        return false;
    // Recorded while the element still stands in its group, so that Undo puts it back there.
    undo_record_current_item(1);
    const int kind = g_element_value.kind;
    if (!remove_value_element(g_element_value, mask, false))
        return false;
    free_item(kind, g_walk_cursor.item);
    // The item is freed; clearing the cursor keeps later code from reaching it.
    g_walk_cursor.item = nullptr;
    g_view_dirty = 1;
    return true;
}

int commit_and_refresh_layers(bool redraw) {
    const int moved =
        redraw ? commit_pending_redraw(false, true, true) : commit_pending_to(false, true, true);
    if (moved > 0)
        RefreshLayersUi();
    return moved;
}

int commit_with_undo(bool redraw) {
    UndoStepScope step;
    return commit_and_refresh_layers(redraw);
}

int store_polyline_traces(int dcode_slot, bool to_insert_layers, const lPOINT* last,
                          const lPOINT* first, bool to_pending, bool recompute_sublayer) {
    if (!last || !first || last <= first)
        return 0;
    const int layer = g_db_services.current_layer ? g_db_services.current_layer() : 1;
    int stored = 0;
    // Three points a, b, c are stored as c-b, then b-a.
    for (const lPOINT* p = last; p > first; --p) {
        const END_PTS segment(*p, *(p - 1));
        if (segment.p1 == segment.p2)
            continue;
        if (to_pending) {
            const int sublayer = choose_sublayer_number(g_insert_as_scratch != 0, layer,
                                                        lRECT(segment));
            // Table 3 is used until a trace has been stored, so a refused first segment passes
            // that place to the next one.
            EL_PLACE{stored == 0 ? 3 : 2, layer, sublayer}.add_region(KIND_TRACE, dcode_slot);
            if (add_trace_item(segment))
                ++stored;
        } else if (to_insert_layers) {
            ELEMENT_VALUE value;
            value.kind = KIND_TRACE;
            value.slot = dcode_slot;
            value.seg = segment;
            if (add_to_layers(value, insertion_layer_set(), true) <= 0)
                break;
            ++stored;
        } else {
            // Without a new choice, the sublayer of the current element value is reused if that
            // value is on the same layer and its sublayer is not 0; otherwise -1 is passed.
            const int sublayer =
                recompute_sublayer
                    ? choose_sublayer_number(g_insert_as_scratch != 0, layer, lRECT(segment))
                    : (g_element_value.layer == layer && g_element_value.sublayer != 0
                           ? g_element_value.sublayer
                           : -1);
            EL_PLACE{0, layer, sublayer}.add_region(KIND_TRACE, dcode_slot);
            if (!add_trace_item(segment)) {
                delete_current_region();
                break;
            }
            ++stored;
        }
    }
    return stored;
}

void xor_draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (x1 == x2 && y1 == y2)
        return;
    g_view_overlays.toggle_xor_line(END_PTS(x1, y1, x2, y2));
}

void xor_draw_box(const END_PTS& box) {
    lRECT r(box);
    r.normalize();
    lPOINT corners[4];
    const lPOINT* end = lRECT::outline_points(corners, r);
    // `end` points at the last corner, not past it, hence the + 1.
    const int n = static_cast<int>(end - corners) + 1;
    if (n < 2)
        return;
    for (int i = 0; i < n; ++i) {
        const lPOINT& a = corners[i];
        const lPOINT& b = corners[(i + 1) % n];
        // With two corners the way back would toggle the same line a second time and erase it.
        if (n == 2 && i == 1)
            break;
        xor_draw_line(a.x, a.y, b.x, b.y);
    }
}
