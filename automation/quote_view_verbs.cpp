// The quote form's view, cursor, marker and message verbs.

#include "analyses/result_windows.h"
#include "automation/quote_data.h"
#include "automation/quote_verbs.h"

#include "database/ELEMENT_VALUE.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "platform/CException.h"
#include "view/RenderState.h"
#include "view/VIEW_OVERLAYS.h"
#include "view/closest_search.h"
#include "view/markers.h"
#include "view/selection_state.h"
#include "view/tool_state.h"
#include "view/view_window_ops.h"
#include "view/zoom_to_box.h"

#include <cmath>
#include <fstream>
#include <string>

// Bit 4: ShowNextError leaves the zoom as it is.
uint8_t g_marker_view_options = 0;

namespace {

constexpr uint32_t k_cursor_report_tool = 33299;

void redraw() {
    if (g_quote_hooks.redraw_view)
        g_quote_hooks.redraw_view();
}

bool marker_is_valid(const GX_MARKER& m) {
    if (m.kind == 0 || m.layer < 1 || m.layer > 255)
        return false;
    for (double v : m.box) {
        const double db = v / m.scale;
        if (!(std::fabs(db) <= 1e9))
            return false;
    }
    return true;
}

// A marker of a protocol line; kind 0 when the line is not one.
GX_MARKER parse_marker(ITEM_LIST& fields) {
    try {
        return GX_MARKER(fields, quote->unit_factor);
    } catch (const KRV_EXCEPTION&) {
        return GX_MARKER();
    }
}

} // namespace

namespace {

// The selection state's layer, filters and criterion, put back when the scope ends.
class SELECTION_STATE_SCOPE {
public:
    SELECTION_STATE_SCOPE()
        : layer_(g_selection_state.layer), all_layers_(g_selection_state.all_layers()),
          all_dcodes_(g_selection_state.all_dcodes()), all_nets_(g_selection_state.all_nets),
          all_properties_(g_selection_state.all_properties),
          mode_(g_selection_state.type_filter) {}
    ~SELECTION_STATE_SCOPE() {
        SELECTION_STATE& s = g_selection_state;
        s.set_current_layer(layer_, false);
        s.set_layer_scope(all_layers_);
        s.set_all_dcodes(all_dcodes_);
        s.all_nets = all_nets_;
        s.all_properties = all_properties_;
        s.type_filter = mode_;
    }
    SELECTION_STATE_SCOPE(const SELECTION_STATE_SCOPE&) = delete;
    SELECTION_STATE_SCOPE& operator=(const SELECTION_STATE_SCOPE&) = delete;

private:
    int layer_;
    bool all_layers_;
    bool all_dcodes_;
    uint8_t all_nets_;
    uint8_t all_properties_;
    uint8_t mode_;
};

} // namespace

void update_cursor_answer() {
    if (quote->current_layer != 0) {
        SELECTION_STATE_SCOPE keep;
        SELECTION_STATE& s = g_selection_state;
        s.set_current_layer(quote->current_layer, false);
        s.set_layer_scope(false);
        s.set_all_dcodes(true);
        s.all_nets = 1;
        s.all_properties = 1;
        const CString criterion = quote->cursor_criterion.IsEmpty() ? CString("Any")
                                                                    : quote->cursor_criterion;
        if (!s.set_type_filter_by_name(criterion, false))
            s.set_type_filter_by_name("Any", false);
        ELEMENT_VALUE value;
        if (find_closest_to_cursor(value, 4, false, true, 0xFFFFFFFFu)) {
            const lPOINT p = closest_point_of_value(value, false);
            set_cursor(p.x, p.y);
        }
    }
    const lPOINT cursor = view_cursor();
    quote->cursor_answer = format_xy(cursor.x, cursor.y);
}

void verb_ZoomIn() {
    static const char* const k_words[] = {"False", "True", "Home", "HoweWithFrame", "Frame",
                                          nullptr};
    switch (next_keyword(k_words)) {
    case 0:
        zoom_step(false, nullptr, 2);
        return;
    case 1:
        zoom_step(true, nullptr, 2);
        return;
    case 2:
        zoom_extents(false, false, true);
        break;
    case 3:
        zoom_extents(false, true, true);
        break;
    default:
        zoom_to_rect(job_frame(), -1, true);
        break;
    }
    redraw();
}

void verb_MoveCursor() {
    const bool absolute = next_bool();
    lPOINT p = next_point();
    if (!absolute) {
        const lPOINT c = view_cursor();
        p.x += c.x;
        p.y += c.y;
    }
    center_on(p.x, p.y, true);
}

void verb_GetCursorPosition() {
    if (!has_more_arguments()) {
        quote->current_layer = 0;
    } else {
        quote->current_layer = next_layer_or_all();
        quote->cursor_criterion = has_more_arguments() ? next_item() : CString("Any");
    }
    update_cursor_answer();
    append_answer("%s\n", quote->cursor_answer.GetString());
}

void verb_GetScreen() {
    const lPOINT cursor = view_cursor();
    append_answer("%s\n", format_xy(cursor.x, cursor.y).GetString());
    append_answer("%s\n", format_box(g_view_box).GetString());
}

void verb_ReportCursorPositionOnClick() {
    const bool on = next_bool();
    if (on) {
        if (g_active_tool.command != k_cursor_report_tool)
            select_tool(k_cursor_report_tool, 0);
    } else {
        cancel_tool_if(k_cursor_report_tool);
    }
}

void verb_ShowErrors() {
    if (result_windows().close_markers)
        result_windows().close_markers();
    g_markers_shown = false;
    if (!next_bool())
        return;
    const CString path = next_input_path();
    std::ifstream in(path.GetString(), std::ios::binary);
    if (!in)
        throw new CFileException(CString("Can't read file '") + path + "'");
    g_marker_list.clear();
    CString title;
    bool have_title = false;
    std::string raw;
    while (std::getline(in, raw)) {
        CString line(raw.c_str());
        line.Trim();
        if (line.IsEmpty())
            continue;
        if (!have_title) {
            title = line;
            have_title = true;
            continue;
        }
        ITEM_LIST fields(", ");
        fields.text = line;
        GX_MARKER marker = parse_marker(fields);
        if (!marker_is_valid(marker)) {
            g_marker_list.clear();
            throw_error("Problem in ShowErrors file:\n%s", line.GetString());
        }
        add_marker(g_marker_list, std::move(marker));
    }
    show_status_text(title);
    const lRECT box = markers_box(g_marker_list);
    if (box.xmin <= box.xmax && box.ymin <= box.ymax) {
        if (box.xmin != box.xmax || box.ymin != box.ymax) {
            zoom_to_box(box, 0.8, 1, true);
            redraw();
        }
        if (result_windows().open_markers)
            result_windows().open_markers(title, "error", false);
        else
            g_markers_shown = true;
    } else {
        g_marker_list.clear();
    }
    g_marker_view_options &= uint8_t(~4u);
}

void verb_ShowNextError() {
    GX_MARKER marker = parse_marker(quote->arguments);
    if (!marker_is_valid(marker))
        throw DEBUG_EXCEPTION(5, nullptr, nullptr);
    show_status_text(rest_of_line());
    g_selection_state.set_layer_scope(false);
    g_selection_state.set_current_layer(marker.layer, false);
    go_to_marker(marker, (g_marker_view_options & 4) == 0, false);
    redraw();
}

void verb_DisplayStatusMessage() {
    const bool window = next_bool();
    const CString text = rest_of_line();
    if (window) {
        if (!g_quote_hooks.status_message_window)
            throw_error("The message window is not available in a run without windows");
        g_quote_hooks.status_message_window(text.IsEmpty() ? "" : (text + "...").GetString());
        return;
    }
    show_status_text(text);
}
