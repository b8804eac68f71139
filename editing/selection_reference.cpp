/*
 * Captures the box around the selected elements together with a caller's point, and resets the
 * target when nothing is selected, so no old box survives.
 */
#include "editing/selection_reference.h"

#include "database/ELEMENT_TABLE.h"

SELECTION_REFERENCE g_selection_reference;

bool set_selection_reference(SELECTION_REFERENCE* out, lPOINT point) {
    const lRECT box = ELEMENT_TABLES[1].extent(false, false, true);
    if (box.is_inverted()) {
        clear_selection_reference(out);
        return false;
    }
    out->set = true;
    out->box = box;
    out->point = point;
    return true;
}

void clear_selection_reference(SELECTION_REFERENCE* out) {
    *out = SELECTION_REFERENCE();
}
