#pragma once
// Align: every selected pad, trace, arc and polygon moves along one axis so that a chosen line
// of its outline (g_align_mode: 0 top, 1 vertical centre, 2 bottom, 3 left, 4 horizontal centre,
// 5 and above right) meets the same line of a picked element. Pads, traces and arcs are judged
// by the area their aperture covers, polygons by their own box (arc bulges included). An element
// already in place is neither recorded for undo nor counted. User-interface thread only.

#include "database/DBP.h"
#include "foundation/geometry_types.h"

#include <cstdint>

extern uint8_t g_align_mode;
extern lPOINT g_align_target;

// The box's reference point of the mode; the other coordinate is 0.
lPOINT align_reference(const lRECT& box);
// The element's outline box (pads, traces, arcs through their aperture; polygons their own;
// a pad, trace or arc whose aperture has no area by its own point, line or arc); the empty box
// for other kinds or a polygon without outline.
lRECT align_outline_box(const DBP& element);
// Aligns the selection to the picked element; "n elements aligned"; false when the run failed.
bool align_selection_to(const DBP& picked);
// The Align tool's form: the selected element nearest the crosshair that has an outline is the
// picked one; error 31 and false when there is none.
bool align_selection_to_picked();
