#pragma once
// The D code that strokes text of a given height: a circle of diameter height / 7 (integer
// division), rounded to a multiple of 0.01 mil in database units and at least 1. Element-store
// state (the D-code table); user-interface thread only.

#include <cstdint>

// The pen diameter of a text height, in database units.
int32_t text_pen_diameter(int32_t height);

// Keeps `slot` when it is set and its aperture is that circle within 0.2 units; otherwise finds
// or makes the circle's D code (an identical one anywhere, else the first unused number) and
// stores its slot. False when the table is full (reported unless quiet).
bool text_pen_dcode(int& slot, int32_t height, bool quiet);
