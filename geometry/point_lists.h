#pragma once
// Point lists and the box tree over them: length of a polyline, points in a box, a greedy
// nearest-neighbour ordering and the closest pair of distinct points.

#include "foundation/geometry_types.h"
#include "geometry/BOX_TREE.h"

#include <functional>
#include <list>
#include <vector>

// Sum of the distances between consecutive points (exact on the axes).
double point_list_length(const std::vector<lPOINT>& points);
// The same, appending every point to `copy` as it goes.
double point_list_length(const std::vector<lPOINT>& points, std::vector<lPOINT>& copy);
// A box tree of depth 7 over the points' union box, one degenerate box per point (entry item
// null; the point is the box's corner).
void point_box_tree_from_list(BOX_TREE& tree, const std::vector<lPOINT>& points);
// Calls fn for every point stored inside the box (bounds inclusive).
void visit_points_in_box(BOX_TREE& tree, const lRECT& box,
                         const std::function<void(const lPOINT&)>& fn);
// Reorders the points into a greedy nearest-neighbour path starting from the lower-left corner of
// their extent box.
void order_points_by_nearest(std::list<lPOINT>& chain);
// The two points lying closest together at a non-zero distance: {query point, its nearest};
// all four coordinates 0x7FFFFFFF when there are fewer than two distinct points.
END_PTS closest_point_pair(const std::vector<lPOINT>& points);
