#pragma once
// The centre line of an arc primitive record (types 8 and 9 of database/aperture_primitives.h):
// start and end relative to the centre, the centre and the radius as stored, the quadrants
// worked out afresh.

#include "geometry/lARC.h"

struct PRIM_TYPE;

lARC primitive_arc(const PRIM_TYPE& record);
