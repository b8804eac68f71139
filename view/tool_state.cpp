/*
 * Keeps the active tool and one suspended tool, and answers how a tool looks and which group it
 * belongs to. select_tool lets set_tool_record end or suspend the previous tool, then sets the
 * number of steps, refreshes cursor and prompt, and calls the start handler. cancel_current_tool
 * either takes a tool back to its first step or ends it, which brings the suspended one back.
 * Cursors and prompts are derived from the table row, the step and the modifier keys, so a change
 * of any of these needs refresh_tool_cursor before it is seen.
 */
#include "view/tool_state.h"

#include "foundation/APP_SETTINGS.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "view/EDIT_TRACKER.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/blankout_areas.h"
#include "view/coordinate_display.h"
#include "view/distance_mode.h"
#include "view/screen_calibration.h"
#include "view/view_window_seam.h"

#include <algorithm>
#include <iterator>

// A command of 0 means that no tool is active.
TOOL_STATE g_active_tool;
// The tool set aside while a helper tool runs. It is a single place, not a stack: suspending
// another tool ends the feedback of the one held here and replaces it.
TOOL_STATE g_pending_tool;
// Move Trace until select_tool starts another of the trace edit tools.
uint32_t g_last_trace_tool = 33450;
int g_modifier_state = 0;
CString g_tool_prompt;

// Moves to the next step and returns how many cycles this completed. With 3 steps, step 1 goes to
// 2 and returns 0, while step 2 goes to 0 and returns 1. A count of 0 is taken as 1, which avoids
// a division by zero and completes a cycle with each call.
uint32_t TOOL_STATE::advance_tool_step() {
    const uint32_t n = steps == 0 ? 1 : steps;
    const uint32_t wraps = (step + 1) / n;
    step = (step + 1) % n;
    return wraps;
}

namespace {

bool in_list(uint32_t command, std::initializer_list<uint32_t> ids) {
    return std::find(ids.begin(), ids.end(), command) != ids.end();
}

// Both ends belong to the range.
bool in_range(uint32_t command, uint32_t first, uint32_t last) {
    return command >= first && command <= last;
}

// Entries not given are null, here and in the table rows; tool_look stops at the first null, so a
// prompt placed after a gap would not be found.
constexpr const char* k_move_prompts[4] = {"Pick start of move point", "Pick move-to point"};
constexpr const char* k_circle_prompts[4] = {"Pick circle center", "Pick a point on circumference"};
constexpr const char* k_trace_prompts[4] = {"Pick trace startpoint", "Pick trace endpoint"};
constexpr const char* k_rect_prompts[4] = {"Pick first corner (Shift for 3)", "Pick second corner",
                                           "Pick third corner"};
constexpr const char* k_elbow_prompts[4] = {"Pick a trace", "Select elbow point"};
constexpr const char* k_stretch_prompts[4] = {"Pick endpoint(s) to stretch", "Pick move-to point",
                                              "Pick starting point", "Pick move-to point"};
constexpr const char* k_vertex_prompts[4] = {"Pick vertex", "Pick point to move to"};
constexpr const char* k_select_prompt = "Select or add/remove from current selection";
constexpr const char* k_chamfer_moved = "Pick the location where the chamfer will be moved to";

#define P(...)                                                                                     \
    { __VA_ARGS__ }
#define MOVE P(k_move_prompts[0], k_move_prompts[1])
#define CIRCLE P(k_circle_prompts[0], k_circle_prompts[1])
#define TRACE P(k_trace_prompts[0], k_trace_prompts[1])
#define RECT P(k_rect_prompts[0], k_rect_prompts[1], k_rect_prompts[2])
#define ELBOW P(k_elbow_prompts[0], k_elbow_prompts[1])
#define STRETCH                                                                                    \
    P(k_stretch_prompts[0], k_stretch_prompts[1], k_stretch_prompts[2], k_stretch_prompts[3])
#define VERTEX P(k_vertex_prompts[0], k_vertex_prompts[1])
// For tools without a prompt in the table: tool_look leaves the prompt null, and
// refresh_tool_cursor then passes the tool's id to the view instead.
#define OWN P()

// The tool table, ordered by command id.
const TOOL_ROW k_tools[] = {
    {1336, "Zoom Tool", 301, 303, 303, P("Zoom up, down or drag zoom frame"), true},
    {1740, "Relative Origin Tool", 308, 308, 308, OWN, true},
    {32814, "Selection Tool", 283, 309, 310, P(k_select_prompt), true},
    {32815, "Draw New Frame", 304, 304, 304, P("Pick first corner", "Pick second corner"), true},
    {32818, "Insert Pad", 284, 284, 284, OWN, true},
    {32819, "Insert Trace", 295, 295, 295, TRACE, true},
    {32820, "Insert Orthogonal Trace", 293, 293, 293, TRACE, true},
    {32821, "Insert 90-Degree Trace Pair", 285, 285, 285, OWN, true},
    {32823, "Insert Circle", 288, 288, 288, CIRCLE, true},
    {32824, "Insert 3-Point Arc", 286, 286, 286,
     P("Pick first arc point", "Pick second arc point", "Pick third arc point"), true},
    {32825, "Insert Chord And Tangent Arc", 290, 290, 290,
     P("Pick chord start point", "Pick chord end point", "Pick tangent"), true},
    {32826, "Insert Chord And Point Arc", 289, 289, 289,
     P("Pick chord start point", "Pick chord end point", "Pick a point on the arc circumference"),
     true},
    {32827, "Insert Center And Chord Arc", 287, 287, 287,
     P("Pick arc center", "Pick chord start point", "Pick chord end point"), true},
    {32831, "Move", 311, 311, 311, MOVE, true},
    {32836, "Insert Text", 1354, 1354, 1354, P("Select text origin"), false},
    {32837, "Break Traces And Clip Polygons", 305, 305, 305, OWN, false},
    {32840, "Move Layers", 311, 311, 311, MOVE, true},
    {32845, "Insert Elbow", 291, 291, 291, ELBOW, true},
    {32846, "Insert 90-Degree Elbow", 292, 292, 292, ELBOW, true},
    {32862, "Copy Tool", 312, 312, 312,
     P("Pick copy start point", "Pick destination point of copy"), true},
    {32863, "Rotate", 0, 0, 0, OWN, true},
    {32877, "Insert Rectangle Outline", 294, 294, 294, RECT, true},
    {32892, "Mirror X", 313, 313, 313, P("Select point"), true},
    {32893, "Mirror Y", 315, 315, 315, P("Select point"), true},
    {32935, "Frame-Sized Contour", 0, 0, 0, OWN, false},
    {32936, "Insert Contour", 0, 0, 0, OWN, false},
    {33025, "Chain", 306, 1358, 2067, P("Pick starting point"), true},
    {33026, "Chain With Branches", 306, 1358, 2067, P("Pick starting point"), true},
    {33030, "Distance Measurement Tool", 486, 486, 486, P("Pick the starting point of measurement"),
     false},
    {33031, "Stretch Traces", 307, 307, 307, STRETCH, true},
    {33065, "Draw-To-Flash Single Shape", 0, 0, 0, OWN, false},
    {33155, "Insert Blankout", 283, 283, 283, OWN, false},
    {33156, "Delete Blankout", 1353, 1353, 1353, OWN, false},
    {33182, "Move Chosen Layers", 311, 311, 311, MOVE, true},
    {33189, "Calibrate Screen", 0, 0, 0,
     P("Move UR corner to make a 2 inch frame then press Enter"), false},
    {33191, "Clip And Replace", 305, 305, 305, P("Drag (mouse) or construct a frame (Tab)"), false},
    {33210, "Properties Tool", 477, 477, 477, P("Click to align and view properties"), false},
    {33215, "Absolute Origin Tool", 308, 308, 308, OWN, true},
    {33241, "Insert Location", 520, 520, 520, OWN, false},
    {33243, "Wait For Click", 452, 452, 452, OWN, false},
    {33257, "Edge To Edge", 486, 486, 486, P("Pick first element", "Pick second element"), false},
    {33291, "Insert Dimension", 524, 524, 524,
     P("Pick first dimensioning point", "Pick second dimensioning point",
       "Pick dimension text position"),
     false},
    {33299, "Quote Point Pick", 452, 452, 452, OWN, false},
    {33305, "Align", 0, 0, 0, P("Pick element with which to align"), true},
    {33308, "Match Two Points", 0, 0, 0,
     P("Pick first source point", "Pick second source point", "Pick first destination point",
       "Pick second destination point"),
     true},
    {33331, "Move Layer", 311, 311, 311, MOVE, true},
    {33385, "Set Lead-In", 0, 0, 0,
     P("Pick the routing path where the lead-in reaches it", "Pick the start of the lead-in"),
     true},
    {33450, "Move Trace", 567, 567, 567,
     P("Pick a trace", "Pick point to move to", "Pick starting point", "Pick move-to point"),
     true},
    {33451, "Move Endpoint", 568, 568, 568,
     P("Pick trace endpoint", "Pick point to move to", "Pick starting point", "Pick move-to point"),
     true},
    {33452, "Move Vertex", 569, 569, 569, VERTEX, true},
    {33453, "Move Chamfer", 570, 570, 570, P("Pick chamfer to shift", "Pick point to move to"),
     true},
    {33454, "Drag Trace", 573, 573, 573, P("Pick a trace", "Pick point to move to"), true},
    {33455, "Drag Endpoint", 307, 307, 307, STRETCH, true},
    {33456, "Drag Vertex", 571, 571, 571, VERTEX, true},
    {33457, "Drag Chamfer", 572, 572, 572,
     P("Pick the chamfer to be moved. Shift:add new, Ctrl:remove", k_chamfer_moved), true},
    {33458, "Insert Chamfer", 563, 563, 563,
     P("Pick joint where chamfer will be inserted", k_chamfer_moved), true},
    {33459, "Chamfer", 561, 563, 564,
     P("Pick the chamfer to be moved. Shift:add new, Ctrl:remove", k_chamfer_moved), true},
    {33485, "Set Precedence", 0, 0, 0, P("Click the selected routing paths in cutting order"),
     true},
    {33537, "Insert Arrow", 0, 0, 0, P("Pick head of arrow", "Pick tail of arrow"), false},
    {33569, "Select Net", 617, 618, 619, P("Click to select (Shift adds, Ctrl removes)"), false},
    {33636, "Move Layer Tool", 311, 311, 311,
     P("Pick an element from the layer to move", "Pick corresponding element on other layer"),
     false},
    {33655, "Trim Traces", 632, 632, 632, P("Pick first trace", "Pick second trace"), false},
    {33730, "Electrically Connected", 617, 618, 619, P("Click on an element"), false},
    {33732, "Mark Midpoint", 1355, 1355, 1355, P("Pick first point", "Pick second point"), true},
    {33735, "Chamfer Of Radius", 563, 563, 563, P("Pick joint where chamfer will be inserted"),
     true},
    {33738, "Insert Rectangle Polygon", 294, 294, 294, RECT, true},
    {33744, "Connected (Touching)", 306, 1358, 2067, P("Pick a starting element"), true},
    {33755, "Insert Round Polygon", 288, 288, 288, CIRCLE, true},
    {33765, "Shave Pad", 1355, 1355, 1355,
     P("Pick the pad to shave", "Pick the width of the shave ('X' to type)"), false},
    {33937, "Insert Component", 0, 0, 0, OWN, true},
    {33996, "Insert Polygon", 295, 295, 295,
     P("Pick starting point", "Click/Enter for next vertex (to align use: Ctrl+Shift+J)"), true},
    {34000, "Select By Line", 869, 870, 871, P(k_select_prompt), true},
    {34066, "Delete Vertex", 1353, 1353, 1353, P("Pick vertex"), true},
    {34071, "Change Reference Designator", 894, 894, 894, P("Click over a component"), true},
    {34072, "Change Orientation", 610, 610, 610, P("Click over a component"), true},
    {34073, "OCR", 283, 283, 283, P("Drag a frame around the elements"), false},
    {34094, "Break Using Line", 305, 305, 305, P("Pick start of segment", "Pick end of segment"),
     false},
    {34109, "Check Point Tool", 294, 294, 294, RECT, true},
    {34118, "Edge To Edge Dimension", 486, 486, 486, P("Pick first element", "Pick second element"),
     false},
    {34120, "Select By D Code", 610, 611, 612, P("Click on element"), false},
};

#undef P
#undef MOVE
#undef CIRCLE
#undef TRACE
#undef RECT
#undef ELBOW
#undef STRETCH
#undef VERTEX
#undef OWN

} // namespace

// The tools that can be used in the middle of another one: set_tool_record suspends the other tool
// rather than ending it.
bool is_helper_tool(uint32_t c) {
    return in_list(c, {1336, 32814, 32815, 33030, 34000, 34120});
}

// The tools whose feedback the edit tracker carries, so ending one also ends the tracker, and
// cancelling one in mid-sequence resets it to the first step.
bool is_tracker_tool(uint32_t c) {
    return in_range(c, 32818, 32821) || in_range(c, 32823, 32827) || in_range(c, 33450, 33459) ||
           in_list(c, {32845, 32846, 32877, 33031, 33385, 33537, 33735, 33738, 33755, 33937, 33996,
                       34066, 34094, 34109});
}

bool is_insert_tool(uint32_t c) {
    return in_range(c, 32818, 32821) || in_range(c, 32823, 32827) ||
           in_list(c, {32836, 32845, 32846, 32876, 32877, 32935, 32936, 33241, 33291, 33537, 33738,
                       33755, 33937, 33996, 34109, 34118});
}

// A tool listed here has its clicks routed through finish_frame_tool, and loses any leftover
// rubber frame when it ends.
bool is_frame_drag_tool(uint32_t c) {
    return in_list(c, {1336, 32814, 32815, 32837, 33155, 33191, 34000, 34073});
}

// These frame only at their first step; after that their clicks go to the registered handler.
bool is_press_drag_tool(uint32_t c) {
    return in_list(c, {33031, 33450, 33451, 33455});
}

bool is_trace_edit_tool(uint32_t c) {
    return in_range(c, 33450, 33459) || c == 34066;
}

const TOOL_ROW* tool_row(uint32_t command) {
    // The binary search relies on the table being in ascending order of id; a row added out of
    // place could make itself or others impossible to find. The equality test afterwards rejects
    // an id that falls between two rows.
    const auto it = std::lower_bound(std::begin(k_tools), std::end(k_tools), command,
                                     [](const TOOL_ROW& r, uint32_t c) { return r.command < c; });
    return it != std::end(k_tools) && it->command == command ? &*it : nullptr;
}

void for_each_tool(const std::function<void(const TOOL_ROW&)>& visit) {
    for (const TOOL_ROW& row : k_tools)
        visit(row);
}

// Works out cursor and prompt without changing anything. No tool, or an id without a row, gives
// the default look.
TOOL_LOOK tool_look(const TOOL_STATE& tool, int modifiers) {
    TOOL_LOOK look;
    if (tool.command == 0)
        return look;
    const TOOL_ROW* row = tool_row(tool.command);
    if (!row)
        return look;
    const bool shift = modifiers & 1;
    const bool ctrl = modifiers & 2;
    // Ctrl takes precedence when Shift is held as well, as it does in selection_key_mode.
    look.cursor = ctrl ? row->ctrl_cursor : shift ? row->shift_cursor : row->cursor;
    // Zoom reacts to any of three modifier bits, while the line above knows two. With modifiers 4
    // alone that line would choose the plain cursor, although a click zooms out.
    if (tool.command == tool_id::zoom)
        look.cursor = modifiers & 7 ? 303 : 301;
    // The step's prompt; the last one given holds for later steps.
    int last = -1;
    for (int i = 0; i < 4 && row->prompts[i]; ++i)
        last = i;
    // The step is capped at the last prompt: at step 3 a tool with two prompts still shows the
    // second. A tool without prompts keeps null.
    if (last >= 0)
        look.prompt = row->prompts[std::min<int>(int(tool.step), last)];
    switch (tool.command) {
    case 32892:
    case 32893:
        // Mirror shows its cursor and prompt at the first step only.
        if (tool.step != 0) {
            look.cursor = 0;
            look.prompt = nullptr;
        }
        break;
    case 33189:
        if (g_app_settings.get(settings_field::user_unit) != 0)
            look.prompt = "Move UR corner to make a 6 cm frame then press Enter";
        break;
    case 33030:
        if (g_distance_from_edge)
            look.prompt = "Pick an element";
        break;
    case 33459:
        // Ctrl changes the prompt at every step, Shift only at the first, so the location prompt
        // of the second step stays while Shift is held.
        if (ctrl)
            look.prompt = "Pick the chamfer trace to remove";
        else if (shift && tool.step == 0)
            look.prompt = "Pick joint where chamfer will be inserted";
        break;
    default:
        break;
    }
    return look;
}

// With this preference set, set_tool_record suspends nothing, and choosing a helper tool ends the
// active one.
bool only_one_tool_active() {
    return (g_app_settings.get(settings_field::select_flags) & 0x10) != 0;
}

// Changes the two tool records and ends the feedback of tools that are left, without touching
// cursor or start handler. Command 0 ends the active tool and brings back the suspended one.
// Returns false, with both records unchanged, when a waiting tool refuses the change.
bool set_tool_record(int command) {
    uint32_t next = uint32_t(command);
    clear_progress_text();
    const uint32_t active = g_active_tool.command;
    if (active == tool_id::wait_for_click || active == tool_id::quote_pick) {
        // The two waiting tools refuse every other command, 0 included. Naming the waiting tool
        // again is what ends it, so the request is then turned into 0.
        if (next != active)
            return false;
        next = 0;
    }
    // The insert layer set (g_insert_layers) outlives the tool: nothing to free here.
    bool suspend = false;
    // The two edge tools never suspend anything. Draw-to-flash works the other way round from the
    // rest: it suspends an active helper, while a helper suspends a tool that is not one. Choosing
    // Zoom during Move therefore suspends Move, but choosing Zoom during Selection ends Selection.
    if (!only_one_tool_active() && next != 0 && next != tool_id::edge_to_edge &&
        next != tool_id::edge_dimension) {
        if (next == tool_id::draw_to_flash)
            suspend = is_helper_tool(active);
        else
            suspend = is_helper_tool(next) && !is_helper_tool(active);
    }
    // A suspended tool keeps its feedback, so that it can go on where it stopped.
    if (!suspend)
        end_tool_feedback(int(active));
    if (next != 0) {
        end_tool_feedback(int(g_pending_tool.command));
        // The active record moves to the suspended place with its step intact. If the tool asked
        // for is itself the suspended one, it is started afresh instead and the suspended place is
        // emptied.
        if (suspend && g_pending_tool.command != next) {
            g_pending_tool = g_active_tool;
        } else {
            // When suspending was intended, the active tool has not been ended above, so it is
            // ended here before its record is overwritten.
            if (g_pending_tool.command == next)
                end_tool_feedback(int(g_active_tool.command));
            g_pending_tool.clear();
        }
        g_active_tool = TOOL_STATE{next, 0, 1};
    } else {
        // The suspended tool returns with the step it had: a Move interrupted by Zoom after its
        // first click still waits for the second. With nothing suspended the record becomes empty.
        g_active_tool = g_pending_tool;
        g_pending_tool.clear();
    }
    return true;
}

// Command 0 ends the current tool. The step count has to be set after set_tool_record, which
// starts a fresh record.
void select_tool(int command, int argument) {
    (void)argument;
    if (set_tool_record(command) && command != 0) {
        const uint32_t c = uint32_t(command);
        if (is_trace_edit_tool(c))
            g_last_trace_tool = c;
        // The blankout areas are switched on, as the user could not otherwise see what is being
        // inserted. They stay on when the tool ends.
        if (c == tool_id::blankout_insert && !g_blankouts_shown) {
            g_blankouts_shown = true;
            g_view_dirty = 1;
        }
        if (c == tool_id::calibrate) {
            // The reference square becomes the job frame; its upper-right corner follows the
            // crosshair until the click that finishes. Declined: the tool ends.
            if (calibrate_screen(false, g_view_calibration.os_pixels_per_mm_x,
                                 g_view_calibration.os_pixels_per_mm_y)) {
                g_view_overlays.frame_shown = true;
                g_view_overlays.frame_grab = 1;
            } else {
                // After this the active command differs from the one asked for, so the start
                // handler below is skipped.
                set_tool_record(0);
            }
        }
        // Tools that cycle through a fixed number of clicks.
        if (c == 32823)
            g_active_tool.set_tool_steps(2);
        else if (in_range(c, 32824, 32827))
            g_active_tool.set_tool_steps(3);
        else if (in_list(c, {32845, 32846, 33385, 33452, 33453, 33454, 33456, 33457, 33458, 33459,
                             33537, 33755}))
            g_active_tool.set_tool_steps(2);
    }
    refresh_tool_cursor(3);
    // The tool asked for need not be active by now: the change may have been refused, the
    // calibration declined, or a waiting tool ended by naming it again. The start handler runs
    // only if it is.
    if (command != 0 && g_active_tool.command == uint32_t(command))
        if (const TOOL_START_HANDLER start = tool_start_handler(uint32_t(command)))
            start(g_active_tool);
}

namespace {

TOOL_HANDLERS<TOOL_START_HANDLER> g_start_handlers;
// One end handler per command id, called by end_tool_feedback in addition to the cleaning up done
// there.
TOOL_HANDLERS<TOOL_END_HANDLER> g_end_handlers;

} // namespace

void register_tool_end(uint32_t command, TOOL_END_HANDLER handler) {
    g_end_handlers.set(command, handler);
}

void register_tool_start(uint32_t command, TOOL_START_HANDLER handler) {
    g_start_handlers.set(command, handler);
}

TOOL_START_HANDLER tool_start_handler(uint32_t command) {
    return g_start_handlers.find(command);
}

// Removes what a tool has left on the view; the tool records are not changed here, which is the
// caller's part. Command 0 does nothing, so an empty record can be passed without a test.
void end_tool_feedback(int command) {
    const uint32_t c = uint32_t(command);
    if (c == 0)
        return;
    // Two more tools use the tracker for their feedback without being in the tracker group, so
    // they are named here.
    if (is_tracker_tool(c) || c == 33636 || c == 33732)
        g_edit_tracker.end(true);
    if (const TOOL_END_HANDLER end = g_end_handlers.find(c))
        end(c);
    // Both tools can leave with a corner or frame still grabbed, which would go on following the
    // crosshair.
    if (c == tool_id::new_frame || c == tool_id::calibrate)
        g_view_overlays.frame_grab = 0;
    // The frame-drag tools drop a rubber frame left behind.
    if (is_frame_drag_tool(c) || is_press_drag_tool(c))
        g_edit_tracker.rubber_frame(2, false, {});
}

// Takes one step back, as Esc does. Returns true if something was cancelled with no tool active,
// if the tool went back to its first step, or if a tool is active afterwards; false tells the
// caller that no tool is left, or that nothing was done.
bool cancel_current_tool(TOOL_STATE& record, bool keep_status, int next_command) {
    if (g_view_window_seam.view_exists && !g_view_window_seam.view_exists())
        return false;
    // When draw-to-flash is about to start, an active helper is left alone, because
    // set_tool_record will suspend it for the duration.
    if (next_command == int(tool_id::draw_to_flash) &&
        in_list(g_active_tool.command, {1336, 32814, 32815, 33030, 34000, 34120}))
        return false;
    if (record.command == 0) {
        // Without a tool, a leftover rubber frame or grabbed job frame is still worth a cancel. A
        // second call finds neither and returns false.
        if (g_edit_tracker.rubber.shown || g_view_overlays.frame_grab != 0) {
            g_edit_tracker.rubber_frame(2, false, {});
            g_view_overlays.frame_grab = 0;
            return true;
        }
        return false;
    }
    const uint32_t c = record.command;
    if (in_list(c, {33155, 33191, 34000, 32814, 32815, 1336, 32837, 34073}))
        g_edit_tracker.rubber_frame(2, false, {});
    else if (is_tracker_tool(c)) {
        // Mid-cycle, Esc goes back to carrying the tool's shape; the entered vertices go.
        if (c != 34109 && record.step != 0) {
            // The tracker is stopped rather than ended, because the tool stays active and will use
            // it again from step 0.
            g_edit_tracker.stop(false);
            g_edit_tracker.polygon.clear();
        } else {
            g_edit_tracker.end(true);
        }
        // Returns before the tool is ended, so leaving such a tool in mid-sequence takes two
        // cancels: the first goes to step 0, the second ends it. Tool 34109 is exempt and ends at
        // once from any step.
        if (c != 34109 && record.step != 0) {
            record.step = 0;
            refresh_tool_cursor(3);
            return true;
        }
    }
    // The record is recognised by its address, so callers must pass one of the two globals and not
    // a copy. The suspended tool is simply dropped; ending the active one brings the suspended
    // tool back.
    if (&record == &g_pending_tool) {
        g_pending_tool.clear();
    } else {
        select_tool(0, 0);
        // A readout left on by a distance tool that was dropped while suspended: the tool that
        // shows it becomes active again.
        if (g_active_tool.command == 0 && g_coordinate_display.delta &&
            (g_edit_tracker.flags & tracker_flag::closest_distance))
            g_active_tool = TOOL_STATE{tool_id::distance, 0, 1};
    }
    if (!keep_status)
        clear_status();
    refresh_tool_cursor(3);
    // True here usually means that the suspended tool has become active again.
    return g_active_tool.command != 0;
}

// Acts on the given tool wherever it is held: an active one goes through the full cancel, a
// suspended one is dropped without disturbing the active tool. Command 0 must return early, as it
// would match an empty record.
void cancel_tool_if(int command) {
    if (command == 0)
        return;
    if (g_active_tool.command == uint32_t(command))
        cancel_current_tool(g_active_tool, false, 0);
    else if (g_pending_tool.command == uint32_t(command))
        g_pending_tool.clear();
}

// Only the active tool is switched off; a suspended one is started afresh by select_tool. Because
// the switching off is a cancel, a tracker tool in mid-sequence goes back to its first step and
// stays active: Insert Circle at step 1 needs a second call to end.
void toggle_tool(int command, int argument) {
    if (command != 0 && g_active_tool.command == uint32_t(command))
        cancel_current_tool(g_active_tool, false, 0);
    else
        select_tool(command, argument);
}

// Leaves a suspended precedence tool and any other active tool alone.
void end_precedence_tool() {
    if (g_active_tool.command == tool_id::set_precedence)
        cancel_current_tool(g_active_tool, false, 0);
}

// Bit 1 of the flags refreshes the prompt, bit 2 the cursor, and 3 both. During a drag in the view
// nothing is changed, so the drag keeps its cursor. The modifier keys are read at this moment, so
// a pressed or released key shows once this is called again.
void refresh_tool_cursor(int flags) {
    if (flags == 0 || (g_view_window_seam.view_dragging && g_view_window_seam.view_dragging()))
        return;
    const TOOL_LOOK look = tool_look(g_active_tool, modifier_keys());
    if ((flags & 2) && g_view_window_seam.set_view_cursor)
        g_view_window_seam.set_view_cursor(look.cursor);
    if (flags & 1) {
        // The prompt is kept as an empty string when there is none, while the view receives the
        // null together with the tool's id. With a prompt the id passed is 0.
        g_tool_prompt = look.prompt ? look.prompt : "";
        if (g_view_window_seam.set_idle_prompt)
            g_view_window_seam.set_idle_prompt(look.prompt,
                                               look.prompt ? 0 : g_active_tool.command);
    }
}
