#pragma once
// Clip to polygon: every element of an input layer is copied to an output layer; the copies on
// the kept side of a polygon taken from another layer (inside or outside) arrive unselected,
// the others selected, so that the caller can delete or move the selected part in one step.
// Elements that straddle the polygon are cut, as polygons, at a line that lies `margin` inside
// the polygon. Elements running along the boundary (traces and arcs whose ends and centre lie
// within `tolerance` of it) are copied whole. Step-and-repeat and text blocks of the input layer
// are not entered; the input layer is not changed.
//
// Errors before anything is copied (KRV_EXCEPTION): "No polygons in layer %d" (the polygon
// layer), "No holes allowed in polygon", "Margin too large - breaks polygon". Failures of the
// polygon operations pass to the caller with the pending copies discarded. User-interface
// thread only.

#include <cstdint>

// Returns the number of copies left selected (reported as "n elements selected").
int clip_to_polygon(bool keep_inside, int32_t margin, int polygon_layer, int input_layer,
                    int output_layer, int32_t tolerance);
