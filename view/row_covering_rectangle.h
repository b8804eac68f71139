#pragma once
// The covering rectangle of a row of polygons (pads of a connector, a line of vias): the box of
// the polygons in the frame of the line fitted through their area centroids.

#include "geometry/shape_outlines.h"

#include <vector>

class lPOLY;

// The zero rectangle (all fields 0) for fewer than two polygons or when the centroids do not lie
// along one line (a centroid farther from the fitted segment than 0.08 times its length).
// Otherwise: the angle (radians) of the segment fitted through the centroids (orthogonal least
// squares, cut by the centroids' bounding box; the box's diagonal when that box has no width or
// no height), the width and height of the polygons' box in that frame and its centre (integer
// midpoint) turned back into the board's frame. The polygons are not changed.
ROTATED_RECT row_covering_rectangle(const std::vector<const lPOLY*>& polygons);
