/*
 * Moves, copies, rotates and maps the selected elements, and shifts the whole job for a new
 * origin. Most commands check coordinate limits or target layers first, then open an undo step,
 * change the tables and report a count. ELEMENT_TABLES[1] holds the selection, and copies or
 * transferred elements wait in ELEMENT_TABLES[2] until they are committed. The offset passes
 * between functions in the shared transform_offset, so compute_move_offset or another writer must
 * run before a command that moves by it.
 */
#include "editing/selection_edits.h"

#include "components/COMP_ITEM.h"
#include "database/DBP.h"
#include "database/DCODE_TRANSCODER.h"
#include "database/ELEMENT_TABLE.h"
#include "database/LYDESC.h"
#include "database/db_services.h"
#include "database/element_counts.h"
#include "database/element_engine.h"
#include "database/element_items.h"
#include "database/element_walks.h"
#include "database/layer_operations.h"
#include "database/layer_sets.h"
#include "database/selection_moves.h"
#include "database/undo_execution.h"
#include "database/undo_recording.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "foundation/point_text.h"
#include "foundation/small_numeric.h"
#include "geometry/transform.h"
#include "layers_dcodes/layer_data_ops.h"
#include "layers_dcodes/layer_moves.h"
#include "view/SCREEN_GRID.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/selection_engine.h"
#include "view/selection_state.h"
#include "view/tool_clicks.h"
#include "view/view_window_ops.h"

#include <algorithm>
#include <cmath>
#include <vector>

lPOINT g_last_move_offset;
// False until a move or an offset copy has passed its limit check; g_last_move_offset means
// nothing before that.
bool g_last_move_known = false;
// Null when no layers have been chosen for the layer-moving tool; move_tool_layers tests for that.
std::unique_ptr<LAYER_CHOOSER_BASE> g_tool_layers;
double g_rotate_angle = 90.0;

namespace {

// Parameters of match_transform_point. The transform callback receives only a point, so they have
// to be set here before it is used.
MATCH_TRANSFORM g_match_transform;

// Rotation with uniform scale, then a shift. Both coordinates are read before either is written,
// since the new y also needs the old x.
void match_transform_point(dPOINT* p) {
    const MATCH_TRANSFORM& t = g_match_transform;
    const double x = p->x, y = p->y;
    p->x = t.a * x - t.b * y + t.tx;
    p->y = t.b * x + t.a * y + t.ty;
}

// The sums are made in double because two int32 coordinates can overflow when added. Halves round
// away from zero: 0 to 5 gives 3, and -5 to 0 gives -3.
lPOINT centre_of_box(const lRECT& r) {
    return lPOINT(int32_t(std::lround((double(r.xmin) + double(r.xmax)) / 2.0)),
                  int32_t(std::lround((double(r.ymin) + double(r.ymax)) / 2.0)));
}

// A box moved by the offset stays inside the coordinate limits (an empty box always does).
bool box_fits_after(const lRECT& box, lPOINT offset) {
    if (box.is_inverted())
        return true;
    // The sums are made in 64 bits, so an offset near the int32 limit cannot wrap round and pass
    // as a valid coordinate.
    auto inside = [](int64_t v) { return v >= -MAX_VALID_COORD && v <= MAX_VALID_COORD; };
    return inside(int64_t(box.xmin) + offset.x) && inside(int64_t(box.xmax) + offset.x) &&
           inside(int64_t(box.ymin) + offset.y) && inside(int64_t(box.ymax) + offset.y);
}

// True means the move was refused and the user has been told, so a caller just returns without
// changing anything.
bool refuse_move_past_limits(const lRECT& box, lPOINT offset) {
    if (box_fits_after(box, offset))
        return false;
    sound_warning_beep();
    show_error("The move would carry elements past the coordinate limits (+/-%d)", MAX_VALID_COORD);
    return true;
}

CString offset_text(lPOINT p) {
    CString text;
    point_text(text, p, " ");
    return text;
}

// Every source layer's target for replicate and transfer, ascending; a transfer skips a source
// layer equal to its target (the target then serves the next one). The first target outside
// 1 to 255 is reported (error 98) before anything is touched.
bool plan_targets(const LAYER_CHOOSER_BASE& sources, int mode, int first,
                  std::vector<std::pair<int, int>>& plan) {
    // With sources 3 and 5 and first target 3, a replicate plans 3 to 3 and 5 to 4, while a
    // transfer leaves layer 3 alone and plans 5 to 3. Targets only rise, so none occurs twice in a
    // plan.
    int t = first;
    for (int l : sources.to_vector()) {
        if (t < 1 || t > 255) {
            report_error(98, t);
            return false;
        }
        if (mode == k_transfer_to_layers && l == t)
            continue;
        plan.emplace_back(l, t);
        ++t;
    }
    return true;
}

void notify_changed(bool refresh_layers) {
    g_db_services.mark_data_changed();
    if (refresh_layers)
        RefreshLayersUi();
}

} // namespace

// The scan stops at the table's highest_layer, so that value must be current
// (refresh_highest_layers) or selected elements on higher layers are missed.
LAYER_CHOOSER_BASE layers_with_selection() {
    LAYER_CHOOSER_BASE set;
    const ELEMENT_TABLE& table = ELEMENT_TABLES[1];
    for (int l = 1; l <= table.highest_layer && l <= 255; ++l)
        if (table.layers[l].head)
            set.set(l, true);
    return set;
}

// Prepares transform_offset for the move and copy commands: the vector from the mark to the
// snapped cursor.
void compute_move_offset() {
    const lPOINT to = g_screen_grid.snap_cursor();
    const lPOINT mark = g_view_overlays.mark;
    transform_offset = lPOINT(to.x - mark.x, to.y - mark.y);
}

// The meaning of argument depends on the mode: the first target layer for replicate and transfer,
// and for a move a flag that puts the mark at the crosshair. Returns the number of elements, or -1
// when refused.
int move_or_copy_selection(int mode, int argument) {
    // Centring becomes an ordinary move by offset. A selection from 0 to 100 in a frame from 1000
    // to 2000 has centres 50 and 1500, so it moves by 1450. From here on it is also limit-checked
    // and remembered like any other move.
    if (mode == k_centre_on_frame) {
        const lRECT box = ELEMENT_TABLES[1].extent(false, false, true);
        if (box.is_inverted())
            return 0;
        const lPOINT from = centre_of_box(box);
        const lPOINT to = centre_of_box(job_frame());
        transform_offset = lPOINT(to.x - from.x, to.y - from.y);
        mode = k_move_by_offset;
    }
    // Taken once before any change, because a transfer takes elements out of the very layers being
    // listed.
    const LAYER_CHOOSER_BASE sources = layers_with_selection();
    std::vector<std::pair<int, int>> plan;
    if (mode == k_replicate_to_layers || mode == k_transfer_to_layers) {
        if (!plan_targets(sources, mode, argument, plan)) {
            request_view_redraw();
            return -1;
        }
    } else {
        // Moves and copies stay on their own layer, so each source is its own target. Only these
        // modes use the offset, hence the limit check here.
        for (int l : sources.to_vector())
            plan.emplace_back(l, l);
        if (refuse_move_past_limits(ELEMENT_TABLES[1].extent(false, false, true), transform_offset))
            return -1;
    }
    // Stored after the checks, so a refused move leaves the last known offset as it was.
    if (mode == k_move_by_offset || mode == k_copy_prepared_offset) {
        g_last_move_offset = transform_offset;
        g_last_move_known = true;
    }

    UndoStepScope step;
    int count = 0;
    try {
        for (auto [l, t] : plan) {
            LAYER_DATA& selected = ELEMENT_TABLES[1].layers[l];
            switch (mode) {
            case k_move_by_offset:
                // The layer is recorded before and after the translation; the change has to stay
                // between the two calls.
                undo_record_layer(&selected, 1);
                count += selected.translate(transform_offset);
                undo_record_layer(&selected, 0);
                break;
            case k_replicate_to_layers: {
                LAYER_DATA& pending = ELEMENT_TABLES[2].layers[t];
                pending.copy_from(selected);
                // Nothing is counted here; the total for replicate and transfer is taken from the
                // target layers after the loop.
                count = 0;
                break;
            }
            case k_transfer_to_layers: {
                if (!LAYER_DESCRIPTORS[t].is_visible())
                    g_view_dirty = 1;
                undo_record_layer(&selected, 1);
                ELEMENT_TABLES[2].layers[t].move_from(selected, false, false);
                break;
            }
            default: { // copies: in place, moved by the offset
                LAYER_DATA& pending = ELEMENT_TABLES[2].layers[l];
                pending.copy_from(selected);
                count += pending.translate(transform_offset);
                break;
            }
            }
        }
        if (mode == k_replicate_to_layers || mode == k_transfer_to_layers) {
            // Counted while the elements are still in table 2, so this must come before the commit
            // below.
            count = 0;
            for (auto [l, t] : plan)
                count += ELEMENT_TABLES[2].layers[t].count_elements();
        }
        // When nothing was counted there is no commit and the data is not marked as changed; the
        // report still appears.
        if (count > 0) {
            if (mode != k_move_by_offset) {
                refresh_highest_layers(15);
                if (mode == k_transfer_to_layers)
                    commit_pending_swapped(true, true, true);
                else
                    commit_pending_to(false, true, true);
            } else if (argument != 0) {
                const lPOINT c = view_cursor();
                g_view_overlays.set_mark(c.x, c.y, false);
            }
            refresh_highest_layers(15);
            notify_changed(mode != k_move_by_offset);
        }
    } catch (...) {
        // Nothing stays pending: moved elements go back, copies are dropped.
        if (mode == k_transfer_to_layers)
            return_pending_elements();
        else
            clear_pending_tables();
        // The tables have just been emptied or refilled, so their highest layers are brought up to
        // date before the exception goes on to the caller.
        refresh_highest_layers(15);
        g_view_dirty = 1;
        throw;
    }
    // verb may point into the buffer of moved, so moved is declared at this level to outlive the
    // branch that fills it.
    const char* verb = "copied";
    CString moved;
    if (mode == k_move_by_offset) {
        moved.Format("moved by %s", offset_text(transform_offset).GetString());
        verb = moved.GetString();
    } else if (mode == k_replicate_to_layers) {
        verb = "replicated";
    } else if (mode == k_transfer_to_layers) {
        verb = "transferred";
    }
    report_operation_count(count, "element", verb);
    g_view_dirty = 1;
    request_view_redraw();
    return count;
}

int replicate_selection_to_layers(int source, const LAYER_CHOOSER_BASE& targets) {
    if (source < 1 || source > 255)
        return 0;
    const LAYER_DATA& selected = ELEMENT_TABLES[1].layers[source];
    const std::vector<int> layers = targets.to_vector();
    if (layers.empty() || !selected.head)
        return 0;
    // Counts the source once, whatever the number of targets: 5 elements replicated to 3 layers
    // are reported as 5.
    const int n = selected.count_elements();
    {
        // The inner block ends the undo step before the result is reported.
        UndoStepScope step;
        try {
            for (int t : layers) {
                if (!LAYER_DESCRIPTORS[t].is_visible())
                    g_view_dirty = 1;
                // The copies gather in table 2 and are committed together after the loop, so a
                // failure on a later target can drop them all.
                ELEMENT_TABLES[2].layers[t].copy_from(selected);
            }
            refresh_highest_layers(15);
            commit_pending_to(false, true, true);
            refresh_highest_layers(15);
            notify_changed(true);
        } catch (...) {
            clear_pending_tables();
            refresh_highest_layers(15);
            g_view_dirty = 1;
            throw;
        }
    }
    CString verb;
    verb.Format("replicated to %s", describe(targets, false).GetString());
    report_operation_count(n, "element", verb.GetString());
    g_view_dirty = 1;
    request_view_redraw();
    return n;
}

// Mode 1 is the reverse used by undo: it adds (x, y), where the other modes subtract it. With the
// new origin at (500, 200), an element at (700, 200) goes to (200, 0), and mode 1 with the same
// values takes it back. Mode 0 also shows a message. Returns false, with nothing changed, when
// elements would pass the limits.
bool set_absolute_origin(int32_t x, int32_t y, int mode) {
    const lPOINT offset = mode == 1 ? lPOINT(x, y) : lPOINT(-x, -y);
    lRECT all = ELEMENT_TABLES[0].extent(false, false, true);
    const lRECT sel = ELEMENT_TABLES[1].extent(false, false, true);
    // An empty box is inverted and must not enter the min and max below, or it would distort the
    // combined box.
    if (!sel.is_inverted()) {
        if (all.is_inverted())
            all = sel;
        else
            all = lRECT(std::min(all.xmin, sel.xmin), std::min(all.ymin, sel.ymin),
                        std::max(all.xmax, sel.xmax), std::max(all.ymax, sel.ymax));
    }
    if (refuse_move_past_limits(all, offset))
        return false;
    // This overwrites any offset prepared earlier; a later move by offset needs a new one.
    transform_offset = offset;
    {
        // The step stays null in mode 1, which is itself the undo. Otherwise only x and y are
        // recorded, not the layers, because the opposite shift restores them. The pointer lives to
        // the end of the block so that the step covers the translations.
        std::unique_ptr<UndoStepScope> step;
        if (mode != 1) {
            step = std::make_unique<UndoStepScope>();
            const int32_t payload[2] = {x, y};
            undo_record_payload(k_undo_absolute_origin, payload);
        }
        // Unselected and selected elements move alike on all 255 layers, so their relative
        // positions are kept.
        for (int t = 0; t < 2; ++t)
            for (int l = 1; l <= 255; ++l)
                ELEMENT_TABLES[t].layers[l].translate(offset);
    }
    // The views that follow the origin: the crosshair, the mark, the job frame and the window.
    auto moved = [&](lPOINT p) {
        // The limit check covered only the elements; the cursor, mark, frame and centre may lie
        // further out, so they are clamped to the limits instead.
        return lPOINT(int32_t(std::clamp<int64_t>(int64_t(p.x) + offset.x, -MAX_VALID_COORD,
                                                  MAX_VALID_COORD)),
                      int32_t(std::clamp<int64_t>(int64_t(p.y) + offset.y, -MAX_VALID_COORD,
                                                  MAX_VALID_COORD)));
    };
    // Read before set_center changes the view, so that it is the old crosshair position that gets
    // shifted.
    const lPOINT cursor = moved(view_cursor());
    g_view_overlays.mark = moved(g_view_overlays.mark);
    const lRECT frame = job_frame();
    if (!frame.is_inverted()) {
        const lPOINT a = moved(lPOINT(frame.xmin, frame.ymin));
        const lPOINT b = moved(lPOINT(frame.xmax, frame.ymax));
        set_frame_rect(lRECT(a.x, a.y, b.x, b.y));
    }
    // Centre and crosshair move together, so the crosshair keeps its pixel.
    const lPOINT centre = moved(g_view_window.centre);
    set_center(centre.x, centre.y);
    g_view_window.previous_centre = cursor;
    g_view_dirty = 1;
    if (mode == 0)
        show_info("Absolute origin set at crosshair location\nOrigin has been displaced by %s",
                  offset_text(offset).GetString());
    if (mode != 1)
        g_db_services.mark_data_changed();
    request_view_redraw();
    return true;
}

// Connects the payload recorded by set_absolute_origin with its reversal. Mode 1 keeps the replay
// from recording another undo step.
void install_selection_edit_undo_actions() {
    g_undo_payload_actions.move_absolute_origin = [](int32_t x, int32_t y) {
        return set_absolute_origin(x, y, 1);
    };
}

// Needs a prepared transform_offset; a zero one is refused with error 86 and -1.
int move_active_layers() {
    if (transform_offset.x == 0 && transform_offset.y == 0) {
        report_error(86);
        return -1;
    }
    const int n = move_layers_by(transform_offset.x, transform_offset.y, operation_layer_set());
    request_view_redraw();
    return n;
}

int move_tool_layers() {
    if (!g_tool_layers) {
        show_error("There are no layers to move");
        return -1;
    }
    if (transform_offset.x == 0 && transform_offset.y == 0) {
        report_error(86);
        return -1;
    }
    const int n = move_layers_by(transform_offset.x, transform_offset.y, *g_tool_layers);
    // g_tool_layers is still set after the move, so the progress text naming those layers is put
    // back.
    show_moving_layers();
    request_view_redraw();
    return n;
}

void show_moving_layers() {
    if (g_tool_layers)
        show_progress("Moving %s", describe(*g_tool_layers, false).GetString());
}

// Returns the lowest matching layer; 0 can stand for none because layer numbers start at 1.
int first_active_layer_of_type(int layer_type) {
    for (int l = 1; l <= 255; ++l)
        if (LAYER_DESCRIPTORS[l].type == layer_type && is_layer_active_with_data(l))
            return l;
    return 0;
}

// Fills the outputs only for a single selected pad or trace and leaves them untouched on false.
// apply_changed_coordinates takes the edited points back.
bool change_coordinates_points(END_PTS* points, bool* is_trace) {
    const DBP e = single_selected_element();
    if (e.empty() || (e.kind() != KIND_PAD && e.kind() != KIND_TRACE))
        return false;
    *points = e.segment();
    *is_trace = e.kind() == KIND_TRACE;
    return true;
}

bool apply_changed_coordinates(const END_PTS& points) {
    // The element is looked up again instead of being kept from change_coordinates_points, as the
    // selection may have changed in between.
    const DBP e = single_selected_element();
    if (e.empty() || (e.kind() != KIND_PAD && e.kind() != KIND_TRACE))
        return false;
    const END_PTS old = e.segment();
    const bool trace = e.kind() == KIND_TRACE;
    // Unchanged coordinates return false before an undo step is opened. For a pad only p1 counts.
    if (old.p1 == points.p1 && (!trace || old.p2 == points.p2))
        return false;
    // Both points are checked even for a pad, so a caller must supply a valid p2 there too.
    for (lPOINT p : {points.p1, points.p2})
        if (!is_valid_point(p.x, p.y)) {
            show_error("Coordinates must lie within +/-%d", MAX_VALID_COORD);
            return false;
        }
    LAYER_DATA& layer = ELEMENT_TABLES[1].layers[e.region->layer()];
    UndoStepScope step;
    undo_record_layer(&layer, 1);
    // The use counts are updated once with the old coordinates and once with the new ones, so the
    // item may only be written between these two calls.
    update_region_use_counts(e.region, true);
    if (trace)
        static_cast<TRACE_ITEM*>(e.item)->seg = END_PTS(points.p1, points.p2);
    else
        static_cast<PAD_ITEM*>(e.item)->pos = points.p1;
    update_region_use_counts(e.region, false);
    // The item was written directly, so the region's box still describes the old position until
    // this call.
    e.region->recompute_extent();
    undo_record_layer(&layer, 0);
    g_view_dirty = 1;
    notify_changed(true);
    request_view_redraw();
    return true;
}

// A single component turns about its own centre even when the cursor was asked for. Otherwise the
// box centre is used unless around_cursor is set, and an empty selection falls back to the
// crosshair.
lPOINT rotation_centre(bool around_cursor) {
    const DBP single = single_selected_element();
    if (!single.empty() && single.kind() == KIND_COMPONENT)
        return static_cast<const COMP_ITEM*>(single.item)->center();
    if (!around_cursor) {
        const lRECT box = ELEMENT_TABLES[1].extent(false, false, true);
        if (!box.is_inverted())
            return centre_of_box(box);
    }
    return view_cursor();
}

CString transcode_report_path() {
    if (g_app_settings.get(selection_edit_field::transcode_report) == 0)
        return CString();
    return program_transcode_report_path();
}

lPOINT selection_centre() {
    return rotation_centre(false);
}

// Finds the rotation, uniform scale and shift that take s1 to d1 and s2 to d2. On false, *t is not
// written.
bool match_transform_from_points(lPOINT s1, lPOINT s2, lPOINT d1, lPOINT d2, MATCH_TRANSFORM* t) {
    const double sdx = double(s2.x) - s1.x, sdy = double(s2.y) - s1.y;
    const double ddx = double(d2.x) - d1.x, ddy = double(d2.y) - d1.y;
    if (sdx == 0 && sdy == 0) {
        show_error("Source points are the same");
        return false;
    }
    if (ddx == 0 && ddy == 0) {
        show_error("Destination points are the same");
        return false;
    }
    // The squared source length, not zero after the check above. For (0, 0), (10, 0) going to (5,
    // 5), (5, 25) it is 100, so a = 0, b = 200 / 100 = 2 and the shift is (5, 5): a quarter turn
    // at double size. Then (10, 0) maps to x = 5 and y = 2 * 10 + 5 = 25, as wanted.
    const double l = sdx * sdx + sdy * sdy;
    t->a = (sdx * ddx + sdy * ddy) / l;
    t->b = (sdx * ddy - sdy * ddx) / l;
    t->tx = d1.x - t->a * s1.x + t->b * s1.y;
    t->ty = d1.y - t->b * s1.x - t->a * s1.y;
    return true;
}

int transform_by_points(lPOINT s1, lPOINT s2, lPOINT d1, lPOINT d2) {
    MATCH_TRANSFORM t;
    if (!match_transform_from_points(s1, s2, d1, d2, &t))
        return -1;
    if (!confirm_selection_without_sr())
        return -1;
    // The whole selection must stay inside the coordinate limits after the mapping.
    const lRECT box = ELEMENT_TABLES[1].extent(false, false, true);
    if (!box.is_inverted()) {
        g_match_transform = t;
        // Four corners are enough because a linear mapping keeps everything in the box within its
        // mapped corners. The test is on the strict side: a corner that no element reaches can
        // still cause a refusal.
        for (lPOINT c : {lPOINT(box.xmin, box.ymin), lPOINT(box.xmax, box.ymin),
                         lPOINT(box.xmin, box.ymax), lPOINT(box.xmax, box.ymax)}) {
            dPOINT p{double(c.x), double(c.y)};
            match_transform_point(&p);
            if (std::fabs(p.x) > MAX_VALID_COORD || std::fabs(p.y) > MAX_VALID_COORD) {
                sound_warning_beep();
                show_error("The transformation would carry elements past the coordinate "
                           "limits (+/-%d)",
                           MAX_VALID_COORD);
                return -1;
            }
        }
    }
    UndoStepScope step;
    // Set again because the check above is skipped when the selection's box is empty.
    g_match_transform = t;
    // Declared before the callback is installed, so that restore() after the loop brings back the
    // previous transform state.
    TRANSFORM_STATE saved;
    set_transform_function(match_transform_point);
    int count = 0;
    for (int l : layers_with_selection().to_vector()) {
        LAYER_DATA& selected = ELEMENT_TABLES[1].layers[l];
        undo_record_layer(&selected, 1);
        count += selected.count_elements();
        transform_layer(selected);
        undo_record_layer(&selected, 0);
    }
    saved.restore();
    refresh_highest_layers(15);
    if (count > 0)
        notify_changed(true);
    report_operation_count(count, "element", "transformed");
    g_view_dirty = 1;
    request_view_redraw();
    return count;
}
