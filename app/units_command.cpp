#include "app/units_command.h"

#include "database/database_units.h"
#include "database/undo_recording.h"
#include "foundation/messages.h"
#include "foundation/units.h"
#include "geometry/transform.h"

bool set_nanometer_resolution(bool fine) {
    if (is_fine_resolution() == fine)
        return true;
    clear_undo();
    return set_database_resolution(fine);
}

bool apply_units_and_resolution(int unit, bool fine) {
    if (unit != current_user_unit()) {
        TRANSFORM_STATE transform;
        // A declined or refused change keeps everything the user had, the undo steps included.
        if (!set_units_convert(unit, true))
            return false;
        clear_undo();
        show_status("Units changed");
    }
    return set_nanometer_resolution(fine);
}
