#pragma once
// The stretch move of the selection: within a frame (window mode, g_select_inside as the
// selection frame keeps it), what is selected moves by transform_offset (geometry/transform.h):
// a pad whose position is selected, a trace whose both ends are selected (or only the selected
// end of one that has one end selected; the other stays), an arc whose box is selected (its
// centre moves; else its selected end is stretched, the arc keeping its shape, and an arc that
// cannot be stretched is deleted), a polygon whose box is selected. Routing paths and components
// are not stretched. Every change is recorded for undo first. User-interface thread only.

#include "foundation/geometry_types.h"

// Runs over the selected elements of layers 1 to the selected table's highest; on success the
// pending tables are committed and "n elements moved" shown, on failure they are cleared. The
// frame (null: the installed one) is installed for the call. False when the run failed.
bool stretch_selection_in_frame(const END_PTS* frame);
