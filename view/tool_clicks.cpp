/*
 * Turns mouse and key actions into the work of the active tool. dispatch_tool_click sends frame
 * tools to finish_frame_tool, which decides whether the rubber frame was big enough to be a frame
 * and otherwise treats it as a click; other tools reach a built-in action or the handler their
 * owner registered. The functions share g_active_tool, whose step tells which click of a sequence
 * comes next, and the rubber frame in g_edit_tracker. Selection, zoom and pan results are followed
 * by request_view_redraw, which sets the dirty flag and calls the redraw hook if there is one.
 */
#include "view/tool_clicks.h"

#include "database/VIEW_WINDOW.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/FoundationHooks.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "foundation/round_to_int.h"
#include "foundation/small_numeric.h"
#include "view/EDIT_TRACKER.h"
#include "view/RenderState.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/blankout_areas.h"
#include "view/clip_tools.h"
#include "view/screen_calibration.h"
#include "view/selection_engine.h"
#include "view/view_window_ops.h"

#include <cmath>
#include <cstdlib>

bool g_crosshair_follows_mouse = true;

void request_view_redraw() {
    g_view_dirty = 1;
    if (foundation_hooks().redraw_view)
        foundation_hooks().redraw_view();
}

namespace {

// The clicks of tools whose owners sit above the view, by command id.
TOOL_HANDLERS<TOOL_CLICK_HANDLER> g_click_handlers;
// Kept apart from the click handlers, so one tool can have both a click and a drag end.
TOOL_HANDLERS<TOOL_CLICK_HANDLER> g_drag_end_handlers;

// A tool id that has no row, or a row whose owner registered no click (every row of the
// programs has one): an error, nothing changes.
void tool_without_click(uint32_t command) {
    sound_warning_beep();
    if (const TOOL_ROW* row = tool_row(command))
        show_error("The %s tool takes no clicks", row->name);
    else
        show_error("Unknown tool %u", command);
}

} // namespace

const char* frame_kind_name(int kind) {
    switch (kind) {
    case k_frame_crossing:
        return "FrameCrossing";
    case k_frame_line:
        return "Line";
    default:
        return "Frame";
    }
}

int selection_key_mode() {
    const int m = modifier_keys();
    // Ctrl is tested first, so Ctrl and Shift together (3) give -1 and remove.
    return m & 2 ? -1 : m & 1 ? 1 : 0;
}

bool select_crossing_on() {
    return (g_app_settings.get(settings_field::select_flags) & 0x80) != 0;
}

bool frame_drag_expected() {
    const uint32_t c = g_active_tool.command;
    // A press-drag tool frames only at step 0; at later steps its clicks are points of the move,
    // and a frame there would disturb the sequence.
    return is_frame_drag_tool(c) || (is_press_drag_tool(c) && g_active_tool.step == 0);
}

void rubber_frame_at_pixel(bool start, int32_t x, int32_t y) {
    const lPOINT p = pixel_to_db(x, y);
    if (p.is_invalid())
        return;
    const uint32_t c = g_active_tool.command;
    const bool line = c == tool_id::select_by_line || c == tool_id::break_using_line;
    g_edit_tracker.rubber_frame(start ? 1 : 0, line, p);
}

int select_in_frame(int mode, lPOINT a, lPOINT b, int frame_kind, bool with_message) {
    // A line keeps its ends in the given order; only the rectangle kinds are rebuilt from their
    // sorted corners.
    END_PTS frame(a, b);
    if (frame_kind != k_frame_line) {
        // The window modes take the lower-left corner first.
        lRECT r(a.x, a.y, b.x, b.y);
        r.normalize();
        frame = END_PTS(r.xmin, r.ymin, r.xmax, r.ymax);
    }
    // The engine's last argument has the opposite sense of with_message, hence the negation.
    const int n = select_by_frame(mode, operation_layer_set(), &frame, frame_kind, !with_message);
    request_view_redraw();
    return n;
}

void pick_select_at_point(lPOINT p, int mode) {
    select_element_at_point(mode, p, pick_ends_only());
    request_view_redraw();
}

bool finish_frame_tool() {
    const uint32_t c = g_active_tool.command;
    EDIT_TRACKER& t = g_edit_tracker;
    lPOINT click = view_cursor();
    if (c == tool_id::select_by_line) {
        const bool was_shown = t.rubber.shown;
        // Both ends are copied before the rubber line is dropped, so the selection below does not
        // depend on what dropping it leaves in the tracker.
        const lPOINT a = t.rubber.anchor, b = t.rubber.current;
        t.rubber_frame(2, true, b);
        // A line without length, or none at all, falls through to a pick at the crosshair and
        // reports false.
        if (was_shown && a != b) {
            select_in_frame(selection_key_mode(), a, b, k_frame_line, true);
            return true;
        }
        pick_select_at_point(view_cursor(), selection_key_mode());
        return false;
    }
    bool framed = false;
    lRECT r;
    if (t.rubber.shown) {
        r = t.rubber_rect();
        // The frame is measured in screen pixels, so the same drag counts alike at any zoom. At 4
        // calibrated pixels per mm the limit is 6: a drag of 6 by 6 pixels is a frame, one of 40
        // by 5 is a click.
        const int w = round_to_int(double(r.xmax - r.xmin) * g_view_scale.sx);
        const int h = round_to_int(double(r.ymax - r.ymin) * g_view_scale.sy);
        const int min_w = round_to_int(1.5 * g_view_calibration.pixels_per_mm_x);
        const int min_h = round_to_int(1.5 * g_view_calibration.pixels_per_mm_y);
        framed = w >= min_w && h >= min_h;
        if (!framed)
            click = lPOINT(r.xmin, r.ymin);
        // The press-drag tools keep a real frame drawn for their next steps.
        t.rubber_frame(framed && is_press_drag_tool(c) ? -1 : 2, false, t.rubber.current);
        // Set again after the call above, because the frame has to stay visible while the tool's
        // next two clicks are awaited.
        if (framed && is_press_drag_tool(c))
            t.rubber.shown = true;
    }
    if (framed) {
        switch (c) {
        case tool_id::new_frame:
            set_frame_rect(r);
            g_view_overlays.frame_shown = true;
            request_view_redraw();
            break;
        case tool_id::zoom:
            zoom_to_rect(r, g_crosshair_follows_mouse ? 0 : 1, true);
            request_view_redraw();
            break;
        case tool_id::selection:
            select_in_frame(selection_key_mode(), lPOINT(r.xmin, r.ymin), lPOINT(r.xmax, r.ymax),
                            select_crossing_on() ? k_frame_crossing : k_frame_inside, true);
            break;
        case tool_id::blankout_insert:
            insert_blankout(r);
            break;
        case tool_id::break_traces:
        case tool_id::clip_replace:
            clip_tool_frame(c, r, modifier_keys());
            request_view_redraw();
            break;
        case tool_id::ocr:
            // The frame is the text recognition's, which takes no elements in this program: the
            // tool only frames and nothing changes.
            break;
        default:
            if (is_press_drag_tool(c)) {
                // The frame selects what the next two clicks move (Move Trace inside it, the
                // others inside or crossing it); the frame stays shown until then.
                const int kind = c == 33450 ? k_frame_inside : k_frame_crossing;
                // With something selected the tool jumps to step 2, past the two clicks that pick
                // a single element. With nothing selected it stays at step 0 and the frame is
                // dropped, so the user can try again.
                if (select_in_frame(0, lPOINT(r.xmin, r.ymin), lPOINT(r.xmax, r.ymax), kind,
                                    true) > 0)
                    g_active_tool.step = 2;
                else
                    t.rubber_frame(2, false, t.rubber.current);
                break;
            }
            tool_without_click(c);
            break;
        }
        return true;
    }
    switch (c) {
    case tool_id::zoom: {
        // Any of the three modifier bits turns the click into a zoom out; tool_look uses the same
        // mask for the zoom cursor.
        const bool out = (modifier_keys() & 7) != 0;
        const lPOINT pixel = db_to_screen(click.x, click.y);
        zoom_step(!out, &pixel, 0);
        request_view_redraw();
        break;
    }
    case tool_id::selection:
        pick_select_at_point(click, selection_key_mode());
        break;
    // Nothing happens here because dispatch_tool_click passes a false result for this tool on to
    // new_frame_click.
    case tool_id::new_frame:
        break;
    case tool_id::break_traces:
        // The click breaks the trace under the crosshair (the edit tools' own click).
        if (const TOOL_CLICK_HANDLER handler = tool_click_handler(c))
            handler(g_active_tool);
        else
            tool_without_click(c);
        request_view_redraw();
        break;
    case tool_id::blankout_insert:
    case tool_id::clip_replace:
    case tool_id::ocr:
        sound_warning_beep();
        show_error("A frame is needed for this operations");
        break;
    // A press-drag tool gets no error: the false result lets dispatch_tool_click call its own
    // click handler.
    default:
        if (!is_press_drag_tool(c))
            tool_without_click(c);
        break;
    }
    return false;
}

namespace {

// Draw New Frame without a drag: the first click anchors a point frame at the crosshair, the
// second finishes it (a frame still a single point gets 20 pixels in x and y).
void new_frame_click(TOOL_STATE& active) {
    const lPOINT p = view_cursor();
    // The step alternates between 0 and 1. The frame stays grabbed from the first click to the
    // second, which releases it and reads the job frame as it then stands.
    if (active.step == 0) {
        set_frame_rect(lRECT(p.x, p.y, p.x, p.y));
        g_view_overlays.frame_anchor = p;
        g_view_overlays.frame_grab = 2;
        g_view_overlays.frame_shown = true;
        active.step = 1;
    } else {
        g_view_overlays.frame_grab = 0;
        lRECT f = job_frame();
        if (f.xmin == f.xmax && f.ymin == f.ymax) {
            // Pixels are turned into database units by dividing by the scale: at 0.5 pixels per
            // unit, 20 pixels add 40 units.
            f.xmax += round_to_int(20.0 / g_view_scale.sx);
            f.ymax += round_to_int(20.0 / g_view_scale.sy);
            set_frame_rect(f);
        }
        active.step = 0;
    }
    request_view_redraw();
}

} // namespace

void dispatch_tool_click(TOOL_STATE& active) {
    if (g_ui_lock != 0)
        return;
    const uint32_t c = active.command;
    if (c == 0)
        return;
    if (is_frame_drag_tool(c)) {
        // The frame tools end here whatever the result, except Draw New Frame, which can also be
        // built from two clicks. A dragged frame resets its step, so a frame begun by a single
        // click is not continued by the next one.
        const bool framed = finish_frame_tool();
        if (c != tool_id::new_frame)
            return;
        if (framed)
            active.step = 0;
        else
            new_frame_click(active);
        refresh_tool_cursor(3);
        return;
    }
    // finish_frame_tool is evaluated first and for its effects, so the rubber frame is finished
    // even for a tool without a handler. If it was no frame and a handler exists, control goes on
    // to the handler call further down.
    if (is_press_drag_tool(c) && active.step == 0 && g_edit_tracker.rubber.shown) {
        // A drag too short to be a frame is the tool's own click, when its owner takes clicks.
        if (finish_frame_tool() || !tool_click_handler(c)) {
            refresh_tool_cursor(3);
            return;
        }
    }
    if (c == tool_id::blankout_delete) {
        delete_closest_blankout();
        return;
    }
    if (c == tool_id::calibrate) {
        // The corner is released before the calibration is finished, and the tool is ended
        // afterwards, so the next click belongs to whatever tool is then active.
        g_view_overlays.frame_grab = 0;
        calibrate_screen(true, g_view_calibration.os_pixels_per_mm_x,
                         g_view_calibration.os_pixels_per_mm_y);
        select_tool(0, 0);
        request_view_redraw();
        return;
    }
    // The handler may end or change the tool through the record, so the cursor and prompt are
    // refreshed after it returns.
    if (const TOOL_CLICK_HANDLER handler = tool_click_handler(c)) {
        handler(active);
        refresh_tool_cursor(3);
        return;
    }
    tool_without_click(c);
    refresh_tool_cursor(3);
}

void register_tool_click(uint32_t command, TOOL_CLICK_HANDLER handler) {
    g_click_handlers.set(command, handler);
}

TOOL_CLICK_HANDLER tool_click_handler(uint32_t command) {
    return g_click_handlers.find(command);
}

void register_tool_drag_end(uint32_t command, TOOL_CLICK_HANDLER handler) {
    g_drag_end_handlers.set(command, handler);
}

TOOL_CLICK_HANDLER tool_drag_end_handler(uint32_t command) {
    return g_drag_end_handlers.find(command);
}

uint8_t g_view_drag = 0;
lPOINT g_drag_origin;

void pan_by_pixels(int32_t x, int32_t y) {
    const int64_t dx = int64_t(x) - g_drag_origin.x;
    const int64_t dy = int64_t(y) - g_drag_origin.y;
    // The origin moves on before any return, so each call pans only by the movement since the last
    // one. With the origin at (100, 50), a call with (110, 50) at 0.5 pixels per unit moves the
    // centre 20 units to the left.
    g_drag_origin = lPOINT(x, y);
    if (dx == 0 && dy == 0)
        return;
    // Dragging the picture right moves the window left; pixel y grows downwards.
    const lPOINT c = g_view_window.centre;
    const int32_t nx = round_to_int(double(c.x) - double(dx) / g_view_scale.sx);
    const int32_t ny = round_to_int(double(c.y) + double(dy) / g_view_scale.sy);
    // A centre outside the coordinate limits leaves the window as it was. The origin has already
    // advanced, so the refused distance is not made up by the next call.
    if (!is_valid_point(nx, ny)) {
        sound_warning_beep();
        return;
    }
    set_center_at(nx, ny);
    request_view_redraw();
}
