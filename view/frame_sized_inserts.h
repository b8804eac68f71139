#pragma once
// Elements the size of the job frame: the frame's outline as four traces of the D code for new
// elements (a closed contour), its rectangle as a polygon, and a rectangular pad of the frame's
// width and height at its middle. Each insertion goes to the layers for insert (or the operation
// range) in one undo step, as every inserted element does. A frame without area is refused with
// "Frame is null. Please create a non-null frame around elements" and inserts nothing.
// Process-wide state, user-interface thread only.

#include "database/ELEMENT_VALUE.h"
#include "foundation/geometry_types.h"

// A pad value (kind pad, at the rectangle's integer midpoint) whose aperture is a rectangle of the
// rectangle's width and height: an identical D code is used, else one is defined at the first
// unused number from `start` (1 mil tolerance); that D code becomes the current one. When no D
// code can be had the value stays empty (kind none) with the slot of no D code.
ELEMENT_VALUE MakeFrameSizedPad(const lRECT& rect, int start = 10);

// The insertions; the number of elements inserted (0 when refused or nothing could be stored).
int insert_frame_sized_contour();
int insert_frame_sized_polygon();
// The pad of MakeFrameSizedPad for the job frame, inserted with its own D code (a D code for
// inserts set by Insert > Using D Code does not replace it).
int insert_frame_sized_pad(int start);
