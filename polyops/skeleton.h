#pragma once
// Skeletons: the medial axis of a polygon group (polyops/medial_axis.h) reduced to integer
// segments with even coordinates, the backbone left when short side branches are pruned, the
// end points of the skeleton, and the orientation angle of a polygon taken from its longest
// straight edge or, failing that, from its backbone.
//
// The skeleton settings of "Replace With Skeleton" live here: the type (0 complete, 1 backbone
// only, 2 end points only) and the brush width. Process-wide state: those two settings and the
// Voronoi kit; user-interface thread only. Failures: the Voronoi kit's std::runtime_error,
// std::bad_alloc.

#include "foundation/geometry_types.h"
#include "foundation/values_with_units.h"

#include <cstdint>
#include <vector>

class lPOLY;
class lPOLYGROUP;

// 0 complete, 1 backbone only (the default), 2 end points only.
extern uint8_t g_skeleton_type;
// The width of the traces drawn along a skeleton; its half is the pruning length's half (the
// default is 100 mil).
extern VALUE_WITH_UNITS g_skeleton_brush_width;

// The medial axis of the group (arcs flattened to chords of sagitta 0.5 mil first), each edge's
// ends rounded, made even and put in order; zero-length segments included.
std::vector<END_PTS> collect_skeleton_segments(const lPOLYGROUP& group);

// The skeleton's distinct segments whose ends lie in the outline's box grown by 100, in segment
// order; without `complete`, every side branch no longer than 2 * half_width is pruned once. A
// zero-length segment stands for a point: the middle isolated point when the axis has no
// segment, the junction of highest degree when pruning left none, or the middle of the pruned
// chain when the whole skeleton was one short chain.
std::vector<END_PTS> skeleton_segments(const lPOLYGROUP& group, bool complete, int half_width);

// The graph step of skeleton_segments over medial-axis segments already collected, with the
// outline's box.
std::vector<END_PTS> skeleton_from_axis(const std::vector<END_PTS>& axis, const lRECT& outline_box,
                                        bool complete, int half_width);

// The points of degree 1 of the skeleton, in point order (x, then y); the middle isolated point
// when the axis has no segment; empty when it has neither.
std::vector<lPOINT> skeleton_endpoints(const lPOLYGROUP& group);

// Degrees in [-90, 90], rounded to 3 decimals: the direction of the longest straight edge longer
// than 5, else of the backbone segment nearest to the box's midpoint, else 0.
double polygon_orientation_angle(const lPOLY& poly);
