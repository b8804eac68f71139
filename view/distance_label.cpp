/*
 * Keeps one shared distance label, replaced by each new measurement and reset when cleared, and
 * asks for a redraw after either change.
 */
#include "view/distance_label.h"

#include "database/db_lengths.h"
#include "database/db_services.h"
#include "foundation/messages.h"

#include <cmath>
#include <cstdlib>

DISTANCE_LABEL g_distance_label;

CString draw_distance_label(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Widened before subtracting, so far-apart coordinates cannot overflow int32_t.
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    // A horizontal distance is exact without the square root.
    const double length = dy == 0 ? std::fabs(dx) : std::sqrt(dx * dx + dy * dy);
    g_distance_label.shown = true;
    g_distance_label.to = lPOINT(x2, y2);
    g_distance_label.text = format_db_length_d(length);
    show_status_text(g_distance_label.text.GetString());
    g_db_services.redraw_view();
    return g_distance_label.text;
}

void clear_distance_label() {
    // Spares a redraw when no label is up, so repeated calls are cheap.
    if (!g_distance_label.shown)
        return;
    g_distance_label = DISTANCE_LABEL();
    g_db_services.redraw_view();
}
