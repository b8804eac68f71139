#pragma once
// The blankout areas of the view (the limit frames of database/LIMITS_ARRAY.h): shown over the
// layers while g_blankouts_shown is set, inserted by the blankout insert tool's frame, deleted
// one at a time by the delete tool's click or all at once. Every change marks the job changed
// and redraws the view. User-interface thread only.

#include "foundation/geometry_types.h"

// The areas are drawn over the view (Blankouts > Show; inserting or reading areas turns it on).
extern bool g_blankouts_shown;

// The blankout insert tool's frame becomes an area (corners put in order).
void insert_blankout(const lRECT& frame);
// The delete tool's click: among the areas meeting the visible box, the one nearest the
// crosshair goes. A beep, nothing removed, when there is no area or none in view. True when
// areas remain.
bool delete_closest_blankout();
// Blankouts > Delete All.
void delete_all_blankouts();
// Blankouts > Show.
void toggle_blankouts_shown();
