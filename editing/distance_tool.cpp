#include "editing/distance_tool.h"

#include "database/ELEMENT_VALUE.h"
#include "foundation/coord_text.h"
#include "foundation/messages.h"
#include "geometry/lPOLYGROUP.h"
#include "geometry/lPOLYGROUP_CHAIN.h"
#include "polyops/element_outlines.h"
#include "view/EDIT_TRACKER.h"
#include "view/closest_search.h"
#include "view/coordinate_display.h"
#include "view/tool_clicks.h"
#include "view/tool_state.h"
#include "view/view_window_ops.h"

#include <algorithm>
#include <cmath>

namespace {

void distance_off() {
    g_edit_tracker.show_closest_distance(false, lPOINT(0, 0), nullptr);
    g_coordinate_display.delta = false;
}

// The outline of the element picked at the crosshair (within 8 pixels); null when nothing with an
// outline is there.
std::shared_ptr<const lPOLYGROUP_CHAIN> picked_outline() {
    ELEMENT_VALUE value;
    const CLOSEST_CANDIDATE* found =
        find_closest_to_cursor(value, 4, false, false, pick_distance());
    g_closest_candidates.clear();
    if (!found)
        return nullptr;
    auto chain = std::make_shared<lPOLYGROUP_CHAIN>();
    element_value_outline_groups(value, *chain);
    if (!chain->head)
        return nullptr;
    // A copy of a step-and-repeat block is measured where it is drawn.
    if (value.offset != lPOINT(0, 0))
        for (lPOLYGROUP* g = chain->head; g; g = g->next)
            g->translate(value.offset);
    return chain;
}

// A click anchored the readout and the next click (or the release of a drag) measures from it.
bool g_measure_open = false;

void report_measurement() {
    const END_PTS line = g_edit_tracker.closest_distance_line(view_cursor());
    const int64_t dx = int64_t(line.p2.x) - line.p1.x;
    const int64_t dy = int64_t(line.p2.y) - line.p1.y;
    const double distance = std::hypot(double(dx), double(dy));
    show_status("Distance: %s  dx: %s  dy: %s",
                db_to_text(int(std::min(distance, 2147483647.0) + 0.5)).GetString(),
                db_to_text(int(dx)).GetString(), db_to_text(int(dy)).GetString());
}

void distance_tool_start(TOOL_STATE&) {
    g_measure_open = false;
    if (!set_distance_anchor(true))
        select_tool(0, 0);
}

void distance_tool_click(TOOL_STATE&) {
    const bool measuring = (g_edit_tracker.flags & tracker_flag::closest_distance) != 0;
    if (g_measure_open && measuring) {
        // Click, click: the second click measures from the first and starts anew there (an edge
        // stays the anchor: the point clicked need not lie on an element).
        report_measurement();
        g_measure_open = false;
        if (!g_distance_from_edge)
            set_distance_anchor(true);
    } else {
        g_measure_open = set_distance_anchor(true);
    }
    request_view_redraw();
}

void distance_tool_drag_end(TOOL_STATE&) {
    // Press, drag, release: measured from the press to the release.
    if (g_edit_tracker.flags & tracker_flag::closest_distance)
        report_measurement();
    g_measure_open = false;
    request_view_redraw();
}

void distance_tool_end(uint32_t) {
    g_measure_open = false;
    distance_off();
}

} // namespace

bool set_distance_anchor(bool on, std::shared_ptr<const lPOLYGROUP_CHAIN> outline) {
    distance_off();
    if (!on)
        return true;
    if (!outline && g_distance_from_edge) {
        outline = picked_outline();
        if (!outline) {
            report_error(36);
            return false;
        }
    }
    g_edit_tracker.show_closest_distance(true, view_cursor(), std::move(outline));
    g_coordinate_display.delta = true;
    return true;
}

void toggle_distance_from_edge() {
    g_distance_from_edge = !g_distance_from_edge;
    if (g_edit_tracker.flags & tracker_flag::closest_distance)
        set_distance_anchor(true);
    // The tool's prompt says what it picks now.
    refresh_tool_cursor(1);
    request_view_redraw();
}

void install_distance_tool() {
    register_tool_start(tool_id::distance, distance_tool_start);
    register_tool_click(tool_id::distance, distance_tool_click);
    register_tool_drag_end(tool_id::distance, distance_tool_drag_end);
    register_tool_end(tool_id::distance, distance_tool_end);
}
