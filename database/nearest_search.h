#pragma once
// The nearest-element search state and its edge tests: the caller sets the target point and the
// best distance (its search radius, or NO_DISTANCE) and then offers edges, segments and polygons;
// each call only improves the best distance and says whether it did. Process-wide state, main
// thread only; nothing throws.

#include "foundation/geometry_types.h"

#include <cstdint>

class lPOLY;
struct SUBLAYER;
struct ELEMENT_VALUE;

struct NEAREST_SEARCH {
    lPOINT target;
    uint32_t best = UINT32_MAX; // rounded distance of the best so far
};
extern NEAREST_SEARCH g_nearest_search;

// The polygon and the index (word position) of the starting vertex of the nearest edge found.
struct NEAREST_EDGE {
    const lPOLY* polygon = nullptr;
    int32_t vertex = -1;
};

// Tries the polygon's edges in order (an open polyline has no closing edge): first each edge's
// box (arc bulges included), then the exact distance to the edge in clockwise
// form. A nearer edge becomes the best and is stored in `out`. True when the best improved.
bool nearest_edge_of_path(const lPOLY& polygon, NEAREST_EDGE& out);
// The same test for one segment; true (and the best updated) when it lies nearer than the best.
bool nearer_than_best(const END_PTS& segment);
// Steps the current vertex (ELEMENT_VALUE::vertex) of a polygon value's outline or a routing
// path value's drawn path. When the crosshair (g_view_window.previous_centre) is not on the
// current vertex, the vertex nearest the crosshair (the first of equally near ones) becomes
// current first; then the vertex moves to the next (forward) or previous one, wrapping on
// closed polygons. On an open path, stepping past its last (or before its first) vertex beeps,
// shows "End of path\n" and leaves the vertex; otherwise the status line shows the view's text
// of the new vertex (g_db_services.path_vertex_text). Moving the crosshair there is the
// caller's. False when nothing moved: another kind, fewer than two vertices, or the end of an open
// path.
bool step_path_vertex(ELEMENT_VALUE& value, bool forward);
// Orders sublayers by number (signed, ascending): -1, 0 or 1.
int compare_sublayers_by_number(const SUBLAYER* a, const SUBLAYER* b);
