#include "app/units_command.h"

#include "app/document_services.h"
#include "database/database_units.h"
#include "database/undo_recording.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/transform.h"
#include "view/marker_rescale.h"
#include "view/markers.h"

namespace {

bool change_units_and_resolution(int unit, bool fine) {
    if (unit != current_user_unit()) {
        TRANSFORM_STATE transform;
        const bool metric_before = METRIC_UNITS != 0;
        // A declined or refused change keeps everything the user had, the undo steps included.
        if (!set_units_convert(unit, true))
            return false;
        // The job was converted between inch and metric units: the markers go with it.
        if ((METRIC_UNITS != 0) != metric_before)
            rescale_markers(g_marker_list, g_file_scale);
        clear_undo();
        show_status("Units changed");
    }
    return set_nanometer_resolution(fine);
}

} // namespace

bool set_nanometer_resolution(bool fine) {
    if (is_fine_resolution() == fine)
        return true;
    // The steps recorded in the old resolution go with a change, and stay after a refusal.
    if (!set_database_resolution(fine))
        return false;
    // The markers of the last check keep their places (a conversion scales by 10 or 1/10).
    rescale_markers(g_marker_list, fine ? 10.0 : 0.1);
    clear_undo();
    return true;
}

bool apply_units_and_resolution(int unit, bool fine) {
    const bool ok = change_units_and_resolution(unit, fine);
    // Whatever changed (a refused resolution may follow a unit change), the view shows it.
    redraw_view();
    return ok;
}
