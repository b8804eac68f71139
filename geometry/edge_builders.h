#pragma once
// Building single polygon edges in traversal form (lPOLY_EDGE): straight edges and arcs about
// a given centre. Coordinates are database units; nothing here throws but std::bad_alloc.

#include "geometry/lPOLY_EDGE.h"

// The straight edge from a to b.
lPOLY_EDGE straight_edge(lPOINT a, lPOINT b);
// The arc about `centre` from `from` to `to`, counter-clockwise or clockwise, completed so that
// both ends lie on it; the straight edge from `from` to `to` when they coincide or no integer
// arc fits them.
lPOLY_EDGE arc_edge_about(lPOINT centre, lPOINT from, lPOINT to, bool ccw);
