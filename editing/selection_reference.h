#pragma once
// The edit tools' reference of the selection: the box of the selected elements and the point
// they were taken from. Edit > Copy sets it (the crosshair as the point) before the elements go
// to the clipboard and clears it again when the copy fails. Process-wide state; user-interface
// thread only.

#include "foundation/geometry_types.h"

struct SELECTION_REFERENCE {
    bool set = false;
    lRECT box;
    lPOINT point;
};
extern SELECTION_REFERENCE g_selection_reference;

// *out := the extent of the selected elements (scratch parts included) with `point`; false, with
// *out cleared, when nothing is selected.
bool set_selection_reference(SELECTION_REFERENCE* out, lPOINT point);
void clear_selection_reference(SELECTION_REFERENCE* out);
