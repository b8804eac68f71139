#pragma once
// Touching elements: everything connected to a start element through shapes whose boundaries
// touch or cross (outlines and hole edges alike; a shape wholly inside another without touching
// its boundary is not connected to it). An element's shape is its outline (polyops/
// element_outlines.h). The search is breadth first over a box tree of the candidates; a found
// candidate leaves the tree at once, so every element is found at most once. A candidate whose
// outline has several groups (a thermal pad) is tested group by group and found when any group
// meets; a candidate without outline is never found. Only the candidates given take part, so
// elements of other layers are never reached unless the caller passes them.
//
// User-interface thread only; the element database is not changed. Exceptions (memory) pass to
// the caller.

#include "database/DBP.h"

#include <vector>

// On return `elements` holds the candidates found from `start`, in the order found (the start
// element first when it is among the candidates and has an outline); empty when the start
// element has no outline.
void collect_touching_elements(std::vector<DBP>& elements, const DBP& start);

// The view tool's and SelectTouching's form: the element nearest the crosshair among the
// unselected ones is the start; the candidates are the unselected pads, traces, arcs and
// polygons of its layer. Selects what is found (the selection made so far stays) and returns
// the count; "Could not find connected elements" and 0 when nothing is found or picked. A
// negative mode works on the selected elements instead and deselects what it finds.
int select_touching_at_cursor(int mode = 1);
