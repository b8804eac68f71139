/*
 * Edits the shared list g_limits and the flag g_blankouts_shown, then passes each successful
 * change to areas_changed, which marks the view dirty before asking for a redraw. Both service
 * hooks are optional and are tested before the call.
 */
#include "view/blankout_areas.h"

#include "database/LIMITS_ARRAY.h"
#include "database/db_services.h"
#include "foundation/exceptions.h"
#include "foundation/messages.h"
#include "view/RenderState.h"
#include "view/view_window_ops.h"

bool g_blankouts_shown = false;

namespace {

void areas_changed(bool job_changed) {
    g_view_dirty = 1;
    if (job_changed && g_db_services.mark_data_changed)
        g_db_services.mark_data_changed();
    if (g_db_services.redraw_view)
        g_db_services.redraw_view();
}

} // namespace

void insert_blankout(const lRECT& frame) {
    g_limits.add_frame({frame.xmin, frame.ymin, frame.xmax, frame.ymax});
    // Set before the redraw so that the new area appears even if areas were hidden.
    g_blankouts_shown = true;
    areas_changed(true);
}

bool delete_closest_blankout() {
    if (!g_limits.remove_nearest_frame(view_cursor(), g_view_box)) {
        sound_warning_beep();
        return !g_limits.empty();
    }
    areas_changed(true);
    return !g_limits.empty();
}

void delete_all_blankouts() {
    g_limits.clear();
    areas_changed(true);
}

void toggle_blankouts_shown() {
    g_blankouts_shown = !g_blankouts_shown;
    // Visibility is not job data, so the job is not marked as changed.
    areas_changed(false);
}
