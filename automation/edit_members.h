#pragma once
// Editing and selection members of the automation interface: InsertPad (91), InsertTrace (92),
// InsertArc (93), InsertThreePointArc (377) and SelectTrace (252). Points are in the display
// unit (relative to the cursor with FromCursor); an invalid point inserts or selects nothing.
// Inserts use the current D code, go to the insertion layers with the layers for insert reset
// to their first choice for the call, and are one undo step each. Joined by
// install_core_automation_members; user-interface thread only.

#include "foundation/geometry_types.h"

#include <optional>

void install_edit_automation_members();

// The centre of the circle through three points, rounded to database units; none when the
// points are collinear (or the centre lies beyond the coordinate range). `ccw` tells whether
// start -> mid -> end runs counter-clockwise.
std::optional<lPOINT> three_point_centre(const lPOINT& start, const lPOINT& mid, const lPOINT& end,
                                         bool& ccw);
