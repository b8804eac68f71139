#pragma once
// The distance label of the view: the distance between two database points as a length in the
// user's unit, drawn (XOR, like the markers' values) beside the second point and shown on the
// status line. Overlay state only: the view draws it in its paint event. UI thread only.

#include "foundation/geometry_types.h"
#include "platform/CString.h"

struct DISTANCE_LABEL {
    bool shown = false;
    lPOINT to; // the second point: the label stands beside it
    CString text;
};
extern DISTANCE_LABEL g_distance_label;

// sqrt(dx^2 + dy^2), or |dx| when dy is 0, as format_db_length_d gives it; the label shows it
// and the status line repeats it. Returns the text.
CString draw_distance_label(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Takes the label off the view.
void clear_distance_label();
