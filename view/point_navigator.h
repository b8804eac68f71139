#pragma once
// The point list that the "Navigate" window steps through: the positions of the selected
// elements (Navigate Selection) or points a check hands over. The list is sorted by rounded
// distance from the origin, then by the direction from the origin (counter-clockwise from the
// positive X axis); `current` is the point shown (-1 none). The view draws a grey point mark at
// every point while the list is on show. Process-wide state; user-interface thread only.

#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <vector>

struct POINT_LIST {
    std::vector<lPOINT> points;
    int current = -1;
    bool shown = false;

    void clear() {
        points.clear();
        current = -1;
        shown = false;
    }
};
extern POINT_LIST g_point_list;

// The points in the navigator's order.
void sort_navigator_points(std::vector<lPOINT>& points);
// The reference point of every element of the selected table (pads' centres, traces' and arcs'
// greater end, polygons' and blocks' reference points), in the navigator's order.
std::vector<lPOINT> selected_element_positions();
// The list becomes `points` (sorted, no current point, on show); false, and the list emptied,
// when there are none.
bool set_navigator_points(std::vector<lPOINT> points);

// Stepping: First goes to the first point; Next and Previous wrap round (true when they wrapped,
// for the beep) and go to the first point from none; Closest to the point nearest to `at` (the
// first of equally near ones). Each returns false on an empty list for the first three.
bool point_list_first();
bool point_list_next(bool* wrapped);
bool point_list_previous(bool* wrapped);
bool point_list_closest(lPOINT at);

// The caption: title, ": ", then without a current point the count with the noun ("No", "One"
// or the number; a noun ending in "ed" takes no "s"), else "%d of %d %s%s".
CString point_list_caption(const char* title, const char* noun);
// The report of Report...: the title line when there is one, then "%d) " and each point as
// "(x, y)" in the display unit, in the list's order, one a line.
CString point_list_report_text(const char* title);
