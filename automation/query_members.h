#pragma once
// Query members of the automation interface that answer without changing the job: the element
// counts of a layer and of the selection (GetLayerElementCounts, GetLayerElementCountsEx,
// GetSelectionElementCounts), extents (GetLayerDimensions, GetVisibleDataDimensions), and the
// layer name and extension (LayerName, LayerExtension), the D-code counts of a layer, the first
// unused D code and tool, polarity changes, board-layer, selection and optioned layer extents,
// the covering rectangle of a selected row, the active-element count and the selection reports
// (centres, D codes, tools). A bad layer reports error 158 and answers "?" (or the empty name).
// Joined by install_core_automation_members; user-interface thread only.

#include "database/EL_COUNTER.h"

#include <string>

void install_query_automation_members();

// The count answer: empty when all six counters are 0, else traces plus arcs, arcs, pads,
// polygons, and with `extended` routing paths and components, joined by ", ".
std::string element_counts_text(const ELEMENT_COUNTS& counts, bool extended);
