#pragma once
// View > Distance > From Edge: the Distance Measurement Tool measures from the edge of the element
// it picks instead of from a point (off at start). Kept beside the edit tracker, whose distance
// overlay it shapes, so that the tool's prompt and cursor can follow it. User-interface thread
// only.

extern bool g_distance_from_edge;
