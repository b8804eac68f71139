#include "view/view_keys.h"

#include "database/ELEMENT_VALUE.h"
#include "foundation/BUSY_GUARD.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "geometry/lPOLY.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLY_describe.h"
#include "view/EDIT_TRACKER.h"
#include "view/element_endpoint_steps.h"
#include "view/layer_stepping.h"
#include "view/selection_state.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/view_window_ops.h"
#include "view/view_window_seam.h"

int32_t g_typed_layer = 0;

namespace {

void post(unsigned id) {
    if (id != 0 && g_view_window_seam.post_command)
        g_view_window_seam.post_command(id);
}

void send(unsigned id) {
    if (g_view_window_seam.send_command)
        g_view_window_seam.send_command(id);
}

void focus(int control_id) {
    if (g_view_window_seam.focus_control)
        g_view_window_seam.focus_control(control_id);
}

// The element-type filter keys (rows of the criteria table); the filter already in force
// changes nothing.
void set_type_filter(int row) {
    g_selection_state.set_select_mode(row, true);
}

// Ctrl+Shift+E: the inspected polygon's contour steps between its outline and its first hole
// (further holes are not visited: the step always comes back to the outline).
void contour_step_key() {
    if (!inspected_element_usable())
        return;
    ELEMENT_VALUE& v = g_picked_element;
    if (v.kind != KIND_POLYGON || !v.polygon || !v.polygon->outline()) {
        sound_warning_beep();
        show_status_text("Need a polygon (Properties/Select)");
        return;
    }
    if (!v.polygon->outline()->next) {
        sound_warning_beep();
        show_status_text("No holes");
        return;
    }
    const bool to_hole = v.edge_poly_index == 0;
    v.edge_poly_index = to_hole ? 1 : 0;
    v.vertex = 0;
    v.end = 0;
    // The first line of the contour's description, without its line end.
    CString text = describe_lpoly(v.edge_poly(), 0);
    text.TrimRight();
    show_status_text(format_string("%s %s", to_hole ? "Hole" : "Container", text.GetString()));
    const lPOINT p = v.selected_point();
    center_on(p.x, p.y, true);
}

struct LETTER_ROW {
    char key;
    unsigned commands[4];
};

// The letters whose four slots are all commands (their extra actions are in view_key_down).
constexpr LETTER_ROW k_letters[] = {
    {'A', {32938, 32939, 57642, 33309}}, {'B', {33018, 32935, 32837, 0}},
    {'C', {32903, 32928, 57634, 33165}}, {'D', {33030, 33012, 1252, 0}},
    {'E', {32998, 32999, 33148, 0}},     {'F', {33016, 32930, 1253, 0}},
    {'G', {32789, 1287, 1288, 0}},       {'H', {32997, 32807, 33604, 0}},
    {'I', {1110, 33221, 1106, 0}},       {'J', {32833, 32843, 32839, 0}},
    {'K', {32862, 32864, 32862, 33307}}, {'L', {33035, 33036, 33037, 0}},
    {'M', {32990, 32831, 32866, 33031}}, {'N', {33017, 32931, 0, 0}},
    {'O', {32878, 32879, 0, 1335}},      {'P', {0, 32802, 0, 33065}},
    {'Q', {32840, 32842, 32841, 33636}}, {'R', {1271, 33605, 32863, 0}},
    {'S', {32814, 32804, 0, 1331}},      {'T', {0, 32803, 32835, 34016}},
    {'U', {0, 32805, 1232, 0}},          {'V', {1096, 1097, 57637, 1098}},
    {'W', {33061, 32815, 32816, 33095}}, {'X', {33253, 32892, 57635, 0}},
    {'Y', {33254, 32893, 0, 0}},         {'Z', {1336, 32812, 0, 0}},
};

bool letter_key(int key) {
    const LETTER_ROW* row = nullptr;
    for (const LETTER_ROW& r : k_letters)
        if (r.key == key)
            row = &r;
    if (!row)
        return false;
    const unsigned* c = row->commands;
    const int state = key_command(c[0], c[1], c[2], c[3]);
    switch (key) {
    case 'E':
        if (state == 3)
            contour_step_key();
        break;
    case 'J':
        if (state == 3) {
            if (g_active_tool.command == 33996)
                g_edit_tracker.snap_to_polygon_vertex();
            else
                sound_warning_beep();
        }
        break;
    case 'L':
        if (state != 0)
            focus(1248);
        break;
    case 'N':
        if (state == 3)
            focus(1250);
        break;
    case 'P':
        if (state == 0)
            set_type_filter(1);
        break;
    case 'T':
        if (state == 0)
            set_type_filter(2);
        break;
    case 'U':
        if (state == 0)
            set_type_filter(0);
        else if (state == 3)
            set_type_filter(g_selection_state.last_type_filter);
        break;
    case 'Y':
        if (state == 3)
            set_type_filter(4);
        break;
    case 'Z':
        if (state == 3)
            focus(1739);
        break;
    default:
        break;
    }
    return true;
}

} // namespace

int key_command(unsigned plain, unsigned shift, unsigned ctrl, unsigned ctrl_shift) {
    const int state = modifier_keys() & 7;
    const unsigned slots[4] = {plain, shift, ctrl, ctrl_shift};
    if (state < 4)
        post(slots[state]);
    return state;
}

void digit_key(int digit) {
    if ((modifier_keys() & 7) == 3) {
        // A typed layer number never passes the highest layer: the digit that would is dropped.
        const int64_t typed = int64_t(g_typed_layer) * 10 + digit;
        if (typed > 255) {
            sound_warning_beep();
            return;
        }
        g_typed_layer = int32_t(typed);
        return;
    }
    if (modifier_keys() & 4)
        return;
    layer_key(digit, modifier_keys() & 3);
}

void arrow_key(int direction) {
    if (g_ui_lock != 0) {
        sound_warning_beep();
        return;
    }
    const int m = modifier_keys();
    pan_or_step(m & 1, m & 2 ? 0.9 : 0.0, direction);
    if (g_edit_tracker.rubber.shown)
        g_edit_tracker.rubber_frame(0, false, view_cursor());
}

void trace_tool_key() {
    const uint32_t active = g_active_tool.command;
    if (!is_trace_edit_tool(active)) {
        post(g_last_trace_tool);
        return;
    }
    const int m = modifier_keys();
    // The cycle runs over Move Trace .. Insert Chamfer; Chamfer and Delete Vertex step into it.
    const uint32_t base = active >= 33450 && active <= 33458 ? active : 33450;
    if (m & 1)
        post(base >= 33458 ? 33450 : base + 1);
    else if (m & 2)
        post(base <= 33450 ? 33458 : base - 1);
    else
        post(g_last_trace_tool);
}

void tab_key() {
    if (!frame_drag_expected()) {
        show_error("TAB can be used only while making a frame.\nA tool such as 'Select' must be "
                   "active");
        return;
    }
    if (!g_edit_tracker.rubber.shown) {
        // The keyboard frame is always a rectangle.
        g_edit_tracker.rubber_frame(1, false, view_cursor());
    } else {
        g_edit_tracker.rubber_frame(0, false, view_cursor());
        dispatch_tool_click(g_active_tool);
    }
}

bool view_key_down(int key) {
    if (g_ui_lock != 0)
        return false;
    const int state = modifier_keys() & 7;
    if (key >= 'A' && key <= 'Z')
        return letter_key(key);
    if ((key >= '1' && key <= '9') || (key >= vk::numpad0 + 1 && key <= vk::numpad0 + 9)) {
        digit_key(key >= vk::numpad0 ? key - vk::numpad0 : key - '0');
        return true;
    }
    switch (key) {
    case '0':
    case vk::numpad0:
        if (g_typed_layer != 0 && state == 3)
            digit_key(0);
        else
            key_command(1251, 1260, 1261, 33009);
        return true;
    case vk::back:
        if (key_command(0, 32798, 32798, 33263) == 0)
            step_current_layer(-1);
        return true;
    case vk::equal:
        if (key_command(0, 32797, 32797, 33262) == 0)
            step_current_layer(1);
        return true;
    case vk::tab:
        tab_key();
        return true;
    case vk::enter:
        dispatch_tool_click(g_active_tool);
        return true;
    case vk::shift:
    case vk::control:
        // Shift flips the corner of the 90-degree trace pair being drawn.
        if (key == vk::shift && g_edit_tracker.toggle_pair_order())
            return true;
        refresh_tool_cursor(3);
        return false;
    case vk::space:
        if (state == 2) {
            if (g_view_window_seam.context_menu)
                g_view_window_seam.context_menu();
        } else if (state < 4) {
            send(32933);
        }
        return true;
    case vk::scroll_lock:
        if (state == 0)
            send(32933);
        return true;
    case vk::page_up:
    case vk::page_down:
        if (state == 0)
            send(key == vk::page_up ? 32808 : 32809);
        return state == 0;
    case vk::end:
        key_command(33097, 33004, 0, 0);
        return true;
    case vk::home:
        key_command(32811, 32810, 32901, 34078);
        return true;
    case vk::left:
        arrow_key(k_dir_left);
        return true;
    case vk::up:
        arrow_key(k_dir_up);
        return true;
    case vk::right:
        arrow_key(k_dir_right);
        return true;
    case vk::down:
        arrow_key(k_dir_down);
        return true;
    case vk::insert:
        if (g_view_window_seam.insert_menu)
            g_view_window_seam.insert_menu();
        return true;
    case vk::del:
        if (state == 0)
            send(32829);
        return true;
    case vk::minus:
    case vk::subtract:
        key_command(33034, 33033, 0, 0);
        return true;
    case vk::f8:
        trace_tool_key();
        return true;
    default:
        return false;
    }
}

void view_key_up(int key) {
    if (key != vk::shift && key != vk::control)
        return;
    if (g_typed_layer != 0) {
        const int layer = g_typed_layer;
        g_typed_layer = 0;
        layer_key(layer, 0);
    }
    refresh_tool_cursor(3);
}
