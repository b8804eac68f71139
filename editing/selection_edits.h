#pragma once
// Moving, copying, replicating and transferring the selected elements, moving the absolute
// origin, changing the coordinates of one selected pad or trace, and the geometry of rotating,
// mirroring and matching two points. The elements are changed through the element database's
// per-layer copy, translation and pending tables; each operation is one undo step.
//
// Replicate and Transfer check the whole target range first: a selection that would reach past
// layer 255 is refused with error 98 before any element moves, so nothing is left behind in the
// pending tables. A move or copy that would carry an element past the coordinate limits takes
// the open step back (the selection is left as it was).
//
// Process-wide state below; user-interface thread only.

#include "database/LAYER_CHOOSER_BASE.h"
#include "foundation/APP_SETTINGS.h"
#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>
#include <memory>

namespace selection_edit_field {
// Rotate and Mirror turn about the crosshair (1) or the centre of the selection (0).
inline constexpr Setting<uint8_t> around_cursor{4096};
// Rotate and Mirror write their D-code renumberings to "Transcode Report.txt" (1).
inline constexpr Setting<uint8_t> transcode_report{4097};
} // namespace selection_edit_field

// Empty unless the transcode-report setting is on; then "Transcode Report.txt" in the settings
// folder.
CString transcode_report_path();

// The offset of the last move of the selection (database units); known once a move or copy by
// an offset has run (Repeat Last Move needs one).
extern lPOINT g_last_move_offset;
extern bool g_last_move_known;
// The layers moved by the tools Move Chosen Layers (33182) and Move Layer (33331).
extern std::unique_ptr<LAYER_CHOOSER_BASE> g_tool_layers;
// The last angle asked for a rotation (degrees, counter-clockwise).
extern double g_rotate_angle;

enum MoveCopyMode : int {
    k_copy_by_offset = 0,
    k_move_by_offset = 1,
    k_replicate_to_layers = 2,
    k_transfer_to_layers = 3,
    k_centre_on_frame = 4,
    k_copy_prepared_offset = 5,
};

// The layers 1 to 255 holding elements of the selected table.
LAYER_CHOOSER_BASE layers_with_selection();
// transform_offset := the snapped crosshair minus the mark.
void compute_move_offset();
// The modes above; for replicate and transfer `argument` is the first target layer (each
// further selected layer, ascending, goes one layer higher; a transfer skips a source layer
// equal to its target), for a move a non-zero argument makes the crosshair the new mark.
// Returns the number of elements handled, or -1 when refused (error 98, nothing moved) or
// failed (the step taken back).
int move_or_copy_selection(int mode, int argument);

// Replicate of a selection in one layer to a chosen set of layers: a copy of the selected
// elements of `source` is added, unselected, to every layer of `targets` in one undo step.
// "%d elements replicated to layers ..." with the number of elements of the source layer. The
// number of elements per copy; 0 (nothing done) for an empty set or an empty source.
int replicate_selection_to_layers(int source, const LAYER_CHOOSER_BASE& targets);

// Moves every element of tables 0 and 1 by (-x, -y) so that (x, y) becomes the origin; the
// crosshair, mark, job frame and view follow. Mode 0 from the tool (information box), 1 the
// undo of a move (moves by (+x, +y), records nothing), 2 automation. False when the move would
// carry an element past the coordinate limits (nothing moves).
bool set_absolute_origin(int32_t x, int32_t y, int mode);
// The absolute origin's undo action (g_undo_payload_actions); installed at start-up.
void install_selection_edit_undo_actions();

// Move Layers (32840): the active layers (the current one, or every active layer with the
// all-layers scope) by transform_offset; error 86 for a zero offset. The number moved, -1 when
// refused.
int move_active_layers();
// Move Chosen Layers: g_tool_layers by transform_offset; "There are no layers to move" and -1
// without a set.
int move_tool_layers();
// "Moving %s" with the description of g_tool_layers.
void show_moving_layers();

// The lowest-numbered active layer of the type that holds data; 0 when none.
int first_active_layer_of_type(int layer_type);

// Change Coordinates: the one selected pad (one point) or trace (two ends). The current
// points, or false when the selection is not exactly one pad or trace.
bool change_coordinates_points(END_PTS* points, bool* is_trace);
// Puts the new points in one undo step; false (nothing recorded) when unchanged or refused.
bool apply_changed_coordinates(const END_PTS& points);

// The centre of a rotation or mirror: the one selected component's centre; else, unless
// around_cursor, the centre of the selection's extent; else (or for an empty selection) the
// crosshair.
lPOINT rotation_centre(bool around_cursor);
lPOINT selection_centre();

// The transform of Match Two Points: x' = a x - b y + tx, y' = b x + a y + ty.
struct MATCH_TRANSFORM {
    double a = 1, b = 0, tx = 0, ty = 0;
};
// The similarity that maps s1 onto d1 and s2 onto d2; false with the error shown ("Source
// points are the same", "Destination points are the same").
bool match_transform_from_points(lPOINT s1, lPOINT s2, lPOINT d1, lPOINT d2, MATCH_TRANSFORM* t);
// Maps the selected elements through the transform of the four points in one undo step; the
// number transformed, -1 when refused.
int transform_by_points(lPOINT s1, lPOINT s2, lPOINT d1, lPOINT d2);
