#pragma once
// The element whose area holds a point: over the layers of a set, shown or not, the unselected
// and then the selected table are walked (blocks and every step-and-repeat copy entered when
// asked); an element whose outline (polyops/DBP_outlines.h) contains the point is a candidate,
// and of those the one nearest the point wins: a pad by its position, a trace or arc by its centre
// line, a polygon, routing path or component by its boundary; the first found wins a tie and a
// distance of 0 ends the walk. The winner is the closest-element search's only candidate
// (view/closest_search.h) and is loaded as that search loads a pick. Groups of pads, traces,
// arcs whose aperture has no outline (zero size) are passed over. Reads the tables and the D-code
// table; user-interface thread only (the candidate list and the walk offset are process-wide).

#include "foundation/geometry_types.h"

struct ELEMENT_VALUE;
class LAYER_CHOOSER_BASE;

bool element_containing_point(lPOINT point, const LAYER_CHOOSER_BASE& layers, bool into_blocks,
                              ELEMENT_VALUE& out);
