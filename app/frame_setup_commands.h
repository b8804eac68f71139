#pragma once
// Setup > Frame > Corners and Surround All Data, Go > Center Of Data and Setup > Polygons >
// Self-intersecting Polygon Correction: the job frame set from typed corners or around the data
// of the operation's layers, and the cursor moved to the middle of the data touching the frame.
// User-interface thread only.

#include "app/CommandRouter.h"
#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/geometry_types.h"

// The frame around the data of the operation's layers (the current layer, or every active
// layer in all-layers scope) widened by the kept margins, grown by the apertures unless the view
// draws at zero width, scratch layers left out unless the kept switch includes them. False after
// error 144 when those layers hold no data (the frame stays).
bool surround_all_data();
// The same with the given margins (database units) instead of the kept ones.
bool surround_data_with_margins(int32_t margin_x, int32_t margin_y);
// The middle (integer midpoint) of the box of the visible elements of the layers whose box
// meets the frame (only those inside it with inside_only), flashes with their aperture; scratch
// groups are left out with skip_scratch. The middle of the frame when nothing counts.
lPOINT center_of_data(const LAYER_CHOOSER_BASE& layers, const lRECT& frame, bool inside_only,
                      bool skip_scratch);
// Go > Center Of Data: the cursor to center_of_data of the operation's layers (elements
// touching the frame); refused with a message while the frame is null (both corners equal).
bool move_cursor_to_center_of_framed_data();

void register_frame_setup_commands(CommandRouter& router);
