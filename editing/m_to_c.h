#pragma once
// Conversion of round macro pads to circular pads: selected pads whose custom (macro) aperture
// is in fact round, or a plain rectangle, become pads of a circular D code of the fitted
// diameter (the rectangle's shorter side). Pads with other shapes, scratch pads and every other
// element stay as they are. One undo step; the D codes are found or made before any pad
// changes. The automation member `MToCSelected`. User-interface thread only.

#include "foundation/geometry_types.h"

#include <cstdint>

class lPOLYGROUP_CHAIN;

// The centre and diameter a convertible pad's outline (moved to the pad) is given; false when
// the outline is more than one group. `pad` is the pad's own point.
bool fit_m_pad_outline(const lPOLYGROUP_CHAIN& outline, lPOINT pad, lPOINT& centre,
                       int32_t& diameter);
// The whole command: -1 when the step-and-repeat question was declined or a D code could not be
// made (nothing changed), else the number of pads converted ("%d pads converted from M to C").
int convert_m_to_c();
// MToCSelected.
inline long MToCSelected() {
    return convert_m_to_c();
}
