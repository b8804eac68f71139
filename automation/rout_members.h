#pragma once
// Automation members of drill hole sorting and rout paths: DrillPathLengthInLayer,
// SortDrillHoles, RoutingSort, SelectedRoutingPaths, SelectedRoutPathLength,
// RoutingConnectorArcs, RoutingGroupToPaths, SetRoutPlungeClosestToPoint, RoutingAutoLead,
// RoutingChamfers, RoutingChamferRadius, RoutingArcsToChords, RoutingChordsToArcs,
// BoardRoutIsOK and SplitSelectedRoutingPathAtLength. Every argument is checked before anything
// changes; a refused one reports error 136 and the member answers its failure value.

#include <string>

class LAYER_CHOOSER_BASE;

// "All" (any case) or a list of layer numbers and ranges ("1, 3-5"); false when the text is
// neither.
bool layer_set_from_text(const std::string& text, LAYER_CHOOSER_BASE& layers);

void install_rout_automation_members();
