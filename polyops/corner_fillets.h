#pragma once
// Rounding and sharpening corners: a corner between two straight edges replaced by a tangent
// arc (a fillet, given by its radius or by its depth: the distance from the corner to the arc's
// middle), or a short tangent arc between two straight edges replaced by the corner where the
// edges' lines meet. The polygon members are lPOLY::round_corners, lPOLY::sharpen_small_arcs
// and lPOLYGROUP::round_corners (defined in polyops/corner_fillets.cpp); remove_arc_chamfers
// undoes round_corners by radius. Coordinates are
// database units; nothing here throws but std::bad_alloc. User-interface thread only.

#include "geometry/lPOLY_EDGE.h"

#include <cstdint>

// The fillet of the corner at p between the segments p-a and p-b, its centre absolute, in
// `out`; false when the edges are in line or the fillet does not fit between their ends.
bool fillet_corner(bool by_radius, int32_t value, lPOINT a, lPOINT p, lPOINT b, lPOLY_EDGE& out);
// The angle at the line's second point between the line and the radius to the arc's centre is
// a right angle within 1 degree.
bool is_tangent_at_end(const END_PTS& line, const lPOLY_EDGE& arc);

class lPOLY;

// Arcs read back within this many units of a chamfer radius are chamfers of that radius.
inline constexpr int32_t k_chamfer_radius_tolerance = 2;

// The inverse of lPOLY::round_corners by radius: every arc of that radius (within
// k_chamfer_radius_tolerance) between two straight edges it is tangent to becomes the corner
// where the edges' lines meet. Other arcs, and arcs next to an arc, stay. True when the polygon
// changed.
bool remove_arc_chamfers(lPOLY& poly, int32_t radius);
