#pragma once
// Polygon edit operations on the selected polygons: each selected polygon is replaced, in one
// element operation (database/element_engine.h), by what the operation makes of it; the
// replaced polygon is recorded for undo and deleted, the new elements wait in the pending tables
// for the caller to commit. The caller brackets the run with the edit (undo step) and commits or
// discards the pending tables.
//
// Built operations (the numbers of the polygon edit dispatcher):
// - 9 "Replace with skeletons": traces along the skeleton, its backbone, or pads at its end
//   points (polyops/skeleton.h, settings g_skeleton_type and g_skeleton_brush_width), drawn with
//   the skeleton D code (an F aperture of size 0, preferably numbered as the settings' default D
//   code); new elements stay selected.
// - 10 "Replace with round": a round pad at the centre of the polygon's largest inscribed circle
//   with its diameter (polyops/medial_axis.h); new pads are unselected.
// Every other number is refused with a KRV_EXCEPTION saying that the operation is not built.
//
// Progress: "Skeletons: %d/%d" or "Inscribed: %d/%d", every eighth polygon, with the user abort
// checked there (USER_CANCEL_EXCEPTION). Failures: the Voronoi kit's std::runtime_error,
// KRV_EXCEPTION when the D code cannot be made. User-interface thread only.

#include "foundation/APP_SETTINGS.h"

#include <cstdint>

namespace settings_field {
// The last "Tolerance" answers (database units) of Chords To Arcs and Flatten Short Straights.
inline constexpr Setting<int32_t> chords_to_arcs_tolerance{3840};
inline constexpr Setting<int32_t> short_straights_tolerance{3844};
} // namespace settings_field

inline constexpr int k_polygon_op_skeleton = 9;
inline constexpr int k_polygon_op_inscribed_pad = 10;

// The polygons of the selected table (layers 1 to its highest).
int count_selected_polygons();

struct POLYGON_EDIT_COUNTS {
    int visited = 0; // polygons replaced
    int made = 0;    // new elements
};

// Runs one operation over the selected polygons; false when the engine reported an error.
bool run_polygon_edit(int op, POLYGON_EDIT_COUNTS& counts);

// The operation's name ("Replace with skeletons", "Replace with round"), its result message
// once its pending elements are committed.
const char* polygon_edit_name(int op);
void report_polygon_edit(int op, const POLYGON_EDIT_COUNTS& counts);
