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
// - 3 "Chords to arcs": runs of chords within the tolerance become arcs (polyops/chord_arcs.h
//   fit_arcs, on the outline and every hole).
// - 13 "Combine short straights": short straight edges within the tolerance are combined with
//   their neighbours (combine_short_straights on every ring).
//   Both replace a changed polygon by its new form with its custom properties, unselected, and
//   count the vertices removed; an unchanged polygon stays as it is.
// Every other number is refused with a KRV_EXCEPTION saying that the operation is not built.
//
// Progress: "Skeletons: %d/%d", "Inscribed: %d/%d", "To arcs: %d/%d" or "Short straights: %d/%d", every eighth polygon, with the user abort
// checked there (USER_CANCEL_EXCEPTION). Failures: the Voronoi kit's std::runtime_error,
// KRV_EXCEPTION when the D code cannot be made. User-interface thread only.

#include "foundation/APP_SETTINGS.h"

#include <cstdint>

namespace settings_field {
// The last "Tolerance" answers (database units) of Chords To Arcs and Flatten Short Straights.
inline constexpr Setting<int32_t> chords_to_arcs_tolerance{3840};
inline constexpr Setting<int32_t> short_straights_tolerance{3844};
} // namespace settings_field

inline constexpr int k_polygon_op_chords_to_arcs = 3;
inline constexpr int k_polygon_op_skeleton = 9;
inline constexpr int k_polygon_op_inscribed_pad = 10;
inline constexpr int k_polygon_op_short_straights = 13;

// The polygons of the selected table (layers 1 to its highest).
int count_selected_polygons();

struct POLYGON_EDIT_COUNTS {
    int visited = 0; // polygons replaced
    int made = 0;    // new elements
    int removed = 0; // vertices removed (chords to arcs, short straights)
};

// Runs one operation over the selected polygons; false when the engine reported an error.
// `tolerance` (database units) is the tolerance of ops 3 and 13; a negative one is refused.
bool run_polygon_edit(int op, POLYGON_EDIT_COUNTS& counts, int32_t tolerance = 0);

// The operation's name ("Replace with skeletons", "Chords to arcs", ...), its result message
// once its pending elements are committed.
const char* polygon_edit_name(int op);
void report_polygon_edit(int op, const POLYGON_EDIT_COUNTS& counts);
