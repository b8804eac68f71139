#pragma once
// Arc edges of a polygon made straight where a rule says so: the arc from p to q of the given
// radius becomes the chord p-q. Orientation, mark and open flags are kept; true when any changed.

#include "foundation/geometry_types.h"

#include <cstdint>
#include <functional>

class lPOLY;

bool straighten_arcs_where(lPOLY& poly,
                           const std::function<bool(lPOINT p, lPOINT q, int32_t radius)>& straighten);
