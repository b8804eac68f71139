#pragma once
// View > Selection > Properties: what the selection holds, as one text: the element count (of the
// visible part when some of it is hidden), the counts by kind, the layer, D code and net (or
// "<Several>"), the one element's own information, the box and size, the text font or the
// summed trace and routing-path lengths, and the step-and-repeat repeat. Also the statistics
// record the text is built from. User-interface thread only.

#include "database/EL_COUNTER.h"
#include "platform/CString.h"

#include <cstdint>

struct SELECTION_STATS {
    ELEMENT_COUNTS counts;
    CString font = "?";      // emptied when two text blocks differ in font
    double trace_length = 0; // straight traces and arcs, database units
    double path_length = 0;
    // -2 not yet set, 0 not in a block, -1 mixed, else the innermost block's repeat.
    int32_t sr_state = -2;
    int32_t nx = 0, ny = 0, dx = 0, dy = 0;
};

// "Elements: 4 traces (1 arcs), 0 polygons, 2 pads" without the label: traces counting arcs,
// then arcs, polygons, pads, and ", <n> paths" when there are routing paths.
CString describe_element_counts(const ELEMENT_COUNTS& counts);
// The statistics of the selected elements of the visible layers.
SELECTION_STATS selection_stats();
CString selection_properties_text();
// GetInfoForSelectedPolygons: "<polygons>, <holes>, <vertices>, <perimeter>, <area>" over the
// selected polygon elements of the visible layers (each step-and-repeat copy counted), then the
// four corners of their box when there was one; lengths in the display unit, the area in its
// square without the unit's name.
CString selected_polygons_info_text();
