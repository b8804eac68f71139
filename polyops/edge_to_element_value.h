#pragma once
// Polygon edges as element values: the merged edges of a polygon (arc pieces of one circle
// joined) become traces and arcs that the element store can add or compare.

#include <cstdint>

class lPOLY;
struct ELEMENT_VALUE;

// The edge at *index, arc pieces of one circle merged (lPOLY::next_merged_edge; *index moves on
// past the merged pieces), as an element value: a trace (KIND_TRACE) with the segment's ends, or
// an arc (KIND_ARC) in clockwise form. Only the kind and the geometry of `out` change. Returns
// true for an arc traversed counter-clockwise.
bool edge_to_element_value(ELEMENT_VALUE& out, const lPOLY& p, int32_t* index);
