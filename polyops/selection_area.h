#pragma once
// The copper area and circumference of the selection: the selected elements of each board layer
// merged into non-overlapping polygon groups, and the net areas (outline minus holes) and the edge
// lengths (outlines and holes) of those groups summed. Each board layer is merged and measured
// on its own: copper of two board layers never unites, so elements of the top and the bottom
// side that lie over each other both count. Areas are database units squared, lengths database
// units. User-interface thread only; a refusal is reported (errors 124, 125) and gives an empty
// result; the polygon operations' exceptions pass.

#include "foundation/geometry_types.h"
#include "platform/CString.h"

class lPOLYGROUP_CHAIN;

// The selection polygons, one run of groups per board layer (highest board layer first), into
// `out` (emptied first). False, with `out` empty, when the selected table is hidden (error 124),
// nothing is selected in a visible layer (125, or 124 when selected elements are hidden), or the
// user declines to go on without the selected step-and-repeat and text blocks.
bool selection_polygons(lPOLYGROUP_CHAIN& out);

struct AREA_AND_CIRCUMFERENCE {
    double area = 0;
    double circumference = 0;
};
AREA_AND_CIRCUMFERENCE measure_groups(const lPOLYGROUP_CHAIN& groups);
// The sums over the selection polygons (zero after a refusal).
AREA_AND_CIRCUMFERENCE selection_area_and_circumference();
// Computes, shows "Area of selection = %s; Circumference = %s %s" in the status line and returns
// the area.
double report_selection_area();
// The window report_selection_area shows the area text in (caption "Area of selection") when
// messages are shown (verbosity 1 or more); filled by the application, empty: no window.
extern void (*g_area_report_window)(const char* caption, const CString& text);
// The automation members: the area in user units squared; per group of the selection polygons
// "x y area circumference" (the group's point in user units, the area in user units squared,
// the circumference in user units), the entries separated by one space.
double copper_area_of_selection();
CString area_and_circumference_of_selection();
