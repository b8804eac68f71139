#pragma once
// The edit tracker's overlay shapes as painter paths in client pixels: lines, boxes, arcs and
// outlines (polygon groups with arcs, holes by the odd-even rule), with the y flip of the view
// and the arc direction settled here once. The view strokes them over its picture.

#include "view/EDIT_TRACKER.h"

#include <QPainterPath>

class lPOLY;

// One edge run of a polygon into the path (moved by `offset` in database units); the closing
// edge of an open polyline is left out.
void add_poly_to_path(QPainterPath& path, const lPOLY& poly, lPOINT offset);
// Every group of the chain (outline and holes, each closed), moved by `offset`.
QPainterPath group_chain_path(const lPOLYGROUP_CHAIN& chain, lPOINT offset);
// The path of one overlay shape.
QPainterPath tracker_shape_path(const TRACKER_SHAPE& shape);
