#pragma once
// Marker geometry: building a marker (view/markers.h, GX_MARKER) from a field list, its location
// without the scale, and its swollen correction outlines. The members GX_MARKER(ITEM_LIST&,
// double), GX_MARKER::raw_location and GX_MARKER::set_outlines are defined in
// view/marker_geometry.cpp, beside the offsets they use.
//
// Field lists come from marker files and automation: numbers are read locale-proof (text that is
// no number reads as 0); values that are no numbers, infinite or beyond the 32-bit range
// saturate when they become coordinates. Failures: KRV_EXCEPTION for a field list that cannot
// make a marker (the field is named), the offset's std::runtime_error and std::bad_alloc.
// User-interface thread only.

#include "foundation/geometry_types.h"
#include "view/markers.h"

class ITEM_LIST;

// The next two items of the list as reals (text that is no number reads as 0; a missing item
// too).
dPOINT read_real_pair(ITEM_LIST& fields);
