#pragma once
// Applying an explicit affine transformation (TWO_D_TRANSFORMATION) to arcs, polygon edges,
// polygons and polygon groups. Under a mirror an arc's sense of rotation flips; arcs keep the
// storage form they came in (clockwise storage for lARC), and an arc whose ends collapse onto
// one point becomes a straight edge.

#include "geometry/TWO_D_TRANSFORMATION.h"
#include "geometry/lPOLYGROUP.h"

#include <functional>

// true when the transformation mirrors (its determinant is negative).
bool transform_mirrors(const TWO_D_TRANSFORMATION& t);
void TransformSegment(const TWO_D_TRANSFORMATION& t, lARC& arc);
void TransformEdge(const TWO_D_TRANSFORMATION& t, lPOLY_EDGE& edge);
// Rebuilds the polygon from its transformed edges (arcs cut again at the axes); a mirror clears
// the orientation cache.
void TransformPolygon(const TWO_D_TRANSFORMATION& t, lPOLY& poly);
// Every polygon, then outlines counter-clockwise and holes clockwise and a protected clean-up;
// returns whether the clean-up changed anything.
bool TransformGroup(const TWO_D_TRANSFORMATION& t, lPOLYGROUP& group);

std::function<void(lPOLY_EDGE&)> edge_transformer(const TWO_D_TRANSFORMATION& t);
std::function<void(lPOLY&)> polygon_transformer(const TWO_D_TRANSFORMATION& t);
