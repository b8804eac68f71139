#include "database/current_dcode.h"

#include "database/DCODE_TABLE.h"
#include "database/aperture_text.h"
#include "database/db_services.h"

bool set_current_dcode_aperture(const APERTURE& aperture, bool during_import, int match_mode) {
    DIX_DESC* entry = get_or_create_dcode_rec(g_active_dcode.number);
    if (!entry)
        return false;
    APERTURE work(aperture);
    work.normalize_square_round();
    if (!check_aperture(work, entry->number, true))
        return false;
    int slot = g_dcode_table.slot_of(entry);
    if (during_import) {
        // Elements already queued were drawn with the old aperture and must keep it.
        g_db_services.flush_import_queue();
        if (work.shape != k_shape_undefined &&
            !get_dcode_slot_for(&slot, work, match_mode, entry->number, false))
            return false;
    } else {
        entry->set_aperture(work);
    }
    g_active_dcode.slot = slot;
    return true;
}
