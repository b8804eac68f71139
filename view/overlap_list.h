#pragma once
// View > Info > Elements Overlapping Crosshair: the visible elements (pads, traces, arcs,
// polygons, routing paths; components never) of the active layers in the unselected and the
// selected table whose drawn shape covers a point, one report line each. Reads the tables, the
// D-code table and the display state; user-interface thread only.

#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>

struct ELEMENT_VALUE;

enum class COVERAGE { no, yes };

// Whether the element as drawn covers the point (absolute, the value's offset applied). Round
// apertures are judged by the distance to the position or centre line, rectangles and squares
// without rotation by their box, polygons by their area, routing paths by the tool around the
// drawn path. An element drawn with a zero-size aperture covers a point on it: a pad its
// position's box, a trace the line through its ends, an arc its curve within `tolerance` (not
// the whole pie of its sweep). Other aperture shapes are judged by their outlines
// (element_outline_covers, view/element_covers_cursor.h).
COVERAGE element_covers_point(const ELEMENT_VALUE& value, lPOINT point, int32_t tolerance);

// "Crosshair center at: x y", "Elements that overlap (cover) it:", a blank line, then a report
// line per covering element, or "No visible elements overlap x y". Lines are separated by "\n".
CString overlapping_elements_text(lPOINT point, int32_t tolerance);
