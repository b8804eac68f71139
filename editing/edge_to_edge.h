#pragma once
// Edge-to-edge measurement: the clearance between two selected elements (the shortest distance
// between their outlines), the extent across both along the line of the clearance, and, for two
// pads or two traces, the centre or centre-line distance; with the dimension variant a dimension
// of the clearance on the layer "edge-to-edge-dim". The click of the tools Edge To Edge
// Measurement (33257) and Edge to Edge Dimension (34118) and the automation member
// `EdgeToEdgeDistance`. Process-wide state: the selection and the tool's step; user-interface
// thread only. Failures are reported ("Cannot compute distance").

#include "database/DBP.h"
#include "foundation/geometry_types.h"
#include "platform/CString.h"

#include <cstdint>

class lPOLYGROUP_CHAIN;

// The name of the layer that receives the edge-to-edge dimensions.
inline constexpr const char* k_edge_to_edge_layer = "edge-to-edge-dim";

// The selected elements: their count 0 to 2, or -1 for more than two; the first two in `items`.
int get_two_selected_items(DBP items[2]);
// Both elements' outlines (an element without area, a zero-width trace, gives its centre line);
// true when both are non-empty.
bool element_outlines(const DBP items[2], lPOLYGROUP_CHAIN& first, lPOLYGROUP_CHAIN& second);
// The closest points between the two outlines (first point on the first); both points at
// 2147483647 when there are none. Outlines that overlap give a pair of one common point.
END_PTS closest_outline_points(const lPOLYGROUP_CHAIN& first, const lPOLYGROUP_CHAIN& second);
// -1 for no closest points; else their distance (exact along an axis), rounded half away from
// zero.
int32_t closest_points_distance(const END_PTS& points);

// What a measurement of the two selected elements found.
struct EDGE_TO_EDGE {
    bool ok = false;
    int32_t clearance = -1;
    END_PTS closest = END_PTS::invalid();
    int32_t extent = -1;       // across both outlines along the clearance line; -1 none
    int32_t centre_distance = -1; // pads: centre to centre; traces: centre line to centre line
    CString text;                 // the status text
};
// Measures the two selected elements: the texts "Edge to edge=%s", " (inside), %s (outside)",
// ". Center to center=%s", ". Centerline to centerline=%s"; with_dimension also inserts the
// dimension (when the clearance is above 0). Not ok, with "Cannot compute distance" reported,
// when not exactly two elements are selected or no distance can be found.
EDGE_TO_EDGE measure_selected_pair(bool with_dimension);
// The same for two given elements.
EDGE_TO_EDGE measure_element_pair(const DBP items[2], bool with_dimension);
// One click of the tools at the crosshair: pick-selects (a new selection at step 0, added at
// step 1); the second element measures and the tool is back at step 0.
void measure_edge_to_edge(bool with_dimension, uint32_t& step);
// The automation member EdgeToEdgeDistance: the clearance of the two selected elements in user
// units; -1.0 when not two elements are selected or no distance can be computed.
double edge_to_edge_distance();
