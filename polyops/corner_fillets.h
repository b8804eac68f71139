#pragma once
// Rounding and sharpening corners: a corner between two straight edges replaced by a tangent
// arc (a fillet, given by its radius or by its depth: the distance from the corner to the arc's
// middle), or a short tangent arc between two straight edges replaced by the corner where the
// edges' lines meet. The polygon members are lPOLY::round_corners, lPOLY::sharpen_small_arcs
// and lPOLYGROUP::round_corners (defined in polyops/corner_fillets.cpp). Coordinates are
// database units; nothing here throws but std::bad_alloc. User-interface thread only.

#include "geometry/lPOLY_EDGE.h"

#include <cstdint>

// The fillet of the corner at p between the segments p-a and p-b, its centre absolute, in
// `out`; false when the edges are in line or the fillet does not fit between their ends.
bool fillet_corner(bool by_radius, int32_t value, lPOINT a, lPOINT p, lPOINT b, lPOLY_EDGE& out);
// The angle at the line's second point between the line and the radius to the arc's centre is
// a right angle within 1 degree.
bool is_tangent_at_end(const END_PTS& line, const lPOLY_EDGE& arc);
