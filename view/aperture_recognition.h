#pragma once
// Replacing a custom aperture by an equal standard shape. Only the direct conversion of custom
// apertures whose primitives already describe one standard shape is done here: a single dark
// circle (with an optional concentric clear circle as its hole), a single dark rectangle, or a
// single dark line centred on the origin. Other custom apertures are left unchanged.

#include <cstdint>

struct APERTURE;

// `tolerance` in database units; with `exact` it is taken as given, else limited to the smaller
// size / 80. `flag` allows any rotation angle of the result. True when the aperture changed.
bool simplify_custom_aperture(APERTURE& aperture, int32_t tolerance, bool exact, int flag);
