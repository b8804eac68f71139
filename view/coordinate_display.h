#pragma once
// How the cursor's position is shown in the Position bar: from (0, 0) or from the relative
// origin, as x and y or as distance and angle (polar), and the labels of the two fields. The
// frame's Relative (R) and Polar buttons switch the modes; Set Relative Origin (Shift+R) puts the
// relative origin at the cursor. The closest-element distance of the measuring tools (the delta
// display) takes the fields over while it is shown. Process-wide state; user-interface thread
// only; no window system here.

#include "foundation/geometry_types.h"
#include "platform/CString.h"

struct COORDINATE_DISPLAY {
    // The fields show the cursor relative to the relative origin.
    bool relative = false;
    // The fields show the distance and the angle of the offset.
    bool polar = false;
    // The closest-element distance is shown: the fields show its dx and dy (set by the
    // measuring tools).
    bool delta = false;
    lPOINT delta_vector;
    lPOINT relative_origin;
};
extern COORDINATE_DISPLAY g_coordinate_display;

// The offset the fields show: the closest-element distance while it is shown (the edit
// tracker's readout for the cursor while the tracker shows it, else delta_vector), else the
// cursor, less the relative origin in relative mode.
lPOINT cursor_offset();
// The text of the X (x_pane) or Y field: lengths in the current user unit, or in polar mode the
// distance and the angle in degrees ("%.3f" trimmed, then the degree sign).
CString coordinate_text(bool x_pane);
// The labels of the two fields: "dx:"/"dy:" with the delta display; in polar mode "dr:"/"da:"
// when relative, else "R:"/"A:"; otherwise "dx:"/"dy:" when relative, else "X:"/"Y:".
const char* coordinate_label(bool x_pane);
// The status text of a path vertex stepped to: "Vertex " and the vertex as the fields would show
// it in the current modes (never the delta display), e.g. "Vertex X: 1.5  Y: -2".
CString vertex_position_text(const lPOINT& vertex);

// Relative (R): on takes the cursor as the relative origin when Autoset Rel. Origin is on (else
// the origin stays where it was); off puts the relative origin back at (0, 0).
void set_cursor_relative(bool on);
// Set Relative Origin: the cursor becomes the relative origin; the status line says where.
void set_relative_origin_at_cursor();
