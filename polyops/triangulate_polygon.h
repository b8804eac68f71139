#pragma once
// Triangles of a polygon group (its first polygon the outline, the others holes) for the 3-D
// viewer data: the group is copied, its arcs become chords (a hundredth of a mil from the arc),
// and the outline and holes go to a constrained Delaunay triangulation (CGAL); the triangles that
// lie inside the outline and outside every hole are appended, corners in database units.
// Nothing is appended when the group has no outline of three or more points or the
// triangulation fails. Reads the unit settings (chord tolerance); thread-compatible otherwise.

#include "foundation/geometry_types.h"

#include <array>
#include <vector>

class lPOLY;
class lPOLYGROUP;

using TRIANGLE = std::array<dPOINT, 3>;
using TRIANGLE_LIST = std::vector<TRIANGLE>;

// Appends the triangles of the group to the list; returns the number appended.
int TriangulatePolygon(const lPOLYGROUP& group, TRIANGLE_LIST& triangles);
// The same for one polygon taken without holes.
int TriangulateSinglePolygon(const lPOLY& polygon, TRIANGLE_LIST& triangles);
