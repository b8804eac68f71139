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
// - 2 "Make well formed": a polygon whose rings cross or touch themselves is repaired (polyops/
//   group_chain_repair.h, tolerance 0.01 mil, the settings' correction method) and replaced by
//   the groups of simple polygons covering it.
// - 6 "Separate holes": a polygon with holes becomes its outline (unselected) and one polygon
//   per hole (selected).
// - 7 "Attach holes": the selected polygons of each layer and sublayer regrouped, polygons
//   inside others becoming their holes (polyops/group_polygons.h, mode 0).
// - 14 "Offset": each polygon grown (positive) or shrunk by the signed amount, each side moving
//   by half of it; a polygon that vanishes is deleted, one that splits gives several.
// - 15 "Remove dents": notches of the outline no deeper than the depth removed, holes kept.
//   All keep the replaced polygon's custom properties on its replacements.
// - 1 "Polygons to F": every ring of a polygon drawn as F traces and arcs (the outline with
//   the F-trace D code, the holes with the hole D code, see store_group_as_f_traces); the
//   polygon is deleted, the traces stay selected.
// - 4 "Arcs to chords": every arc edge replaced by chords of the stored chord parameters
//   (editing/arc_conversion.h).
// - 5 "Decompose into strips": a polygon with holes cut along the horizontal lines through the
//   top and bottom of each hole into strips without holes.
// - 12 "Add round chamfers": corners between two straight edges rounded by the chamfer
//   radius or offset (g_round_chamfer_method, settings round_chamfer_radius/offset).
// - 8 "Replace with fill": each polygon replaced by horizontal traces of the fill D code (a
//   round aperture of non-zero width, checked first), one scan line of the area fill engine
//   (editing/area_fill.h) per row, the rows spread evenly from the bottom to the top of the
//   polygon no farther apart than the width less the fill setup's overlap, every trace kept
//   inside the polygon. A polygon that the D code cannot enter asks warning 29 and stays as it
//   is; one whose narrow necks the D code cannot pass asks warning 30 and is filled where it
//   can be. A No to either ends the command (USER_CANCEL_EXCEPTION). The traces stay selected.
// - 11 "Replace with contour fill": as op 8, the polygon replaced by rings of the fill D code
//   following its outline and holes inwards: the first half the width inside, each next one
//   the width less the overlap farther in, until nothing is left; traces and arcs, selected.
// - 16 "Replace with overlaps": the selected polygons of each layer and sublayer replaced by
//   the area shared by each pair of them that overlaps (polysets/group_intersections.h), as
//   selected polygons; a place where no two polygons overlap keeps its polygons.
// Operation 0, F To Polygons, works on F traces rather than polygons and runs through the
// contour converter (polyops/CONTOUR_CONVERTER.h, app/contour_commands.h), not through here.
// Every number without an operation is refused with a KRV_EXCEPTION naming it.
//
// Progress: "Skeletons: %d/%d", "Inscribed: %d/%d", "To arcs: %d/%d" or "Short straights: %d/%d",
// every eighth polygon, with the user abort checked there (USER_CANCEL_EXCEPTION). Failures: the
// Voronoi kit's std::runtime_error, KRV_EXCEPTION when the D code cannot be made. User-interface
// thread only.

#include "foundation/APP_SETTINGS.h"

#include <cstdint>

class lPOLYGROUP;
class lPOLYGROUP_CHAIN;

namespace settings_field {
// The last "Offset" and "Depth" answers (database units) of Polygons > Offset and Remove Dents.
inline constexpr Setting<int32_t> polygon_offset_amount{3872};
inline constexpr Setting<int32_t> polygon_dent_depth{3876};
// The D code of the last Replace With Fill (0: none chosen yet).
inline constexpr Setting<int32_t> replace_fill_dcode{4120};
// The last "Tolerance" answers (database units) of Chords To Arcs and Flatten Short Straights.
inline constexpr Setting<int32_t> chords_to_arcs_tolerance{3840};
inline constexpr Setting<int32_t> short_straights_tolerance{3844};
// Round chamfers: the radius (method 0) and the largest distance from the vertex (method 1),
// database units; 0 takes the defaults (10 mil and 2 mil).
inline constexpr Setting<int32_t> round_chamfer_radius{3896};
inline constexpr Setting<int32_t> round_chamfer_offset{3900};
} // namespace settings_field

// The round chamfer method: 0 by radius, 1 by offset (kept while the program runs).
extern int g_round_chamfer_method;
int32_t round_chamfer_radius();
int32_t round_chamfer_offset();

// The D code number of F traces (Polygons To F, "D Code for F traces"); 0 takes the settings'
// default D code.
extern int g_f_trace_dcode;

// Makes the F-trace D code (an F aperture 0 by 1 under g_f_trace_dcode or the next free
// number) current for new elements and forgets the hole D code; false when it cannot be made.
bool check_f_trace_dcode();
// Stores every ring of the group as traces and arcs at the current element value's layer and
// sublayer in g_target_table: the outline with the F-trace D code, each hole with the hole D
// code (an F aperture 0 by 2, made when the first hole is stored). Returns the elements made;
// -1 when the hole D code cannot be made.
int store_group_as_f_traces(const lPOLYGROUP& group);

inline constexpr int k_polygon_op_to_f = 1;
inline constexpr int k_polygon_op_arcs_to_chords = 4;
inline constexpr int k_polygon_op_strips = 5;
inline constexpr int k_polygon_op_round_chamfers = 12;
inline constexpr int k_polygon_op_chords_to_arcs = 3;
inline constexpr int k_polygon_op_skeleton = 9;
inline constexpr int k_polygon_op_inscribed_pad = 10;
inline constexpr int k_polygon_op_short_straights = 13;
inline constexpr int k_polygon_op_well_formed = 2;
inline constexpr int k_polygon_op_separate_holes = 6;
inline constexpr int k_polygon_op_attach_holes = 7;
inline constexpr int k_polygon_op_offset = 14;
inline constexpr int k_polygon_op_remove_dents = 15;
inline constexpr int k_polygon_op_fill = 8;
inline constexpr int k_polygon_op_contour_fill = 11;
inline constexpr int k_polygon_op_overlaps = 16;

// The slot of D code `number` when it can fill (it exists, has shape C and a non-zero width);
// -1 otherwise.
int fill_dcode_slot(int number);
inline constexpr const char* k_fill_dcode_refusal =
    "You must pick a D Code of shape C\nand of non-zero width for filling";

// The slot of a round aperture of the diameter, found or made with the D-code matching mode;
// throws KRV_EXCEPTION when none can be made.
int round_dcode_slot(int32_t diameter, int mode = 3);

// The polygons of the selected table (layers 1 to its highest).
int count_selected_polygons();

struct POLYGON_EDIT_COUNTS {
    int visited = 0;  // polygons replaced
    int made = 0;     // new elements
    int removed = 0;  // vertices removed (chords to arcs, short straights, dents)
    int selected = 0; // selected polygons at the start
    // Of the polygons replaced by Replace With Inscribed Pad: rectangles (pads drawn as regions,
    // mostly) and polygons with holes (pours, mostly); the rest are other outlines.
    int rectangles = 0;
    int with_holes = 0;
};

// Runs one operation over the selected polygons; false when the engine reported an error.
// `tolerance` (database units) is the tolerance of ops 3 and 13 and the depth of op 15 (a
// negative one is refused), the signed amount of op 14 (0 changes nothing); for op 8 it is the
// number of the fill D code (one that cannot fill is refused before anything changes).
bool run_polygon_edit(int op, POLYGON_EDIT_COUNTS& counts, int32_t tolerance = 0);

// The operation's name ("Replace with skeletons", "Chords to arcs", ...), its result message
// once its pending elements are committed.
const char* polygon_edit_name(int op);
void report_polygon_edit(int op, const POLYGON_EDIT_COUNTS& counts);

// The strips of a group with holes (horizontal cuts through the holes' tops and bottoms); an
// empty chain for a group without holes.
lPOLYGROUP_CHAIN decompose_into_strips(const lPOLYGROUP& group);

// Expand/Contract of the selection's closed trace contour: the first layer of the selected
// table that holds elements, each part of it in turn: its selected traces and arcs (all of the
// first one's D code, else "Selection contains more than one D Code") must close exactly one
// contour ("No closed contour found in selection", "Selection contains more than one closed
// contour"); the contour is offset by the amount (each side moving by half of it), relative:
// the percentage of the diameter of the contour's largest inscribed circle. The result must be
// one polygon without holes ("Could not process selection"); its edges become traces and arcs
// of the D code, pending unselected in the part; the traced elements are deleted with undo.
// Errors throw before anything changes. Returns the number of contours offset.
int expand_closed_trace_contour(bool relative, int32_t length, double percent);
