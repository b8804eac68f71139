#pragma once
// The DFM checks on copper layers: feature size (width and slivers), spacing between copper
// areas with acid traps, and the search for each layer's smallest width or spacing. Each has a
// run that prepares the analysis (analyses/dfm/DFM_ANALYSIS.h) and a per-layer function that the
// runner calls. User-interface thread only.

#include "foundation/geometry_types.h"

#include <cstdint>
#include <vector>

class DFM_ANALYSIS;
class LIMITS_INDEX;

// "Feature Size Violations" / "Width".
void run_width_violations(DFM_ANALYSIS& analysis);
void width_violations_in_layer(DFM_ANALYSIS& analysis);
// "Spacing Violations" / "Spacing" (nothing at all when no spacing rule is on).
void run_spacing_violations(DFM_ANALYSIS& analysis);
void spacing_violations_in_layer(DFM_ANALYSIS& analysis);
// The locations of the layer's pads, traces, arcs and text blocks whose aperture has no extent
// in x or y (pad point, trace middle, arc middle), outside the limit frames.
std::vector<lPOINT> collect_zero_size_elements(int layer, const LIMITS_INDEX& limits);
// mode 0 "Minimum Spacing", 1 "Minimum Feature Width"; false when nothing was shown.
bool find_minimum_values(DFM_ANALYSIS& analysis, int mode);
void minimum_width_in_layer(DFM_ANALYSIS& analysis);
void minimum_spacing_in_layer(DFM_ANALYSIS& analysis);

// Acid traps (analyses/dfm/acid_traps.cpp): the closed and open traps of the analysis' current
// group.
void find_acid_traps(DFM_ANALYSIS& analysis);
// Arc edges that bulge at most `limit` units from their chord become straight edges (the
// closing of the open-trap search takes them straight); true when any changed.
class lPOLY;
bool straighten_shallow_arcs(lPOLY& poly, int32_t limit);

class GRP_QT;
// The closest pair of boundaries of two different groups of the set (holes included: an area
// inside another one's hole is measured against that hole); NO_DISTANCE for fewer than two.
uint32_t closest_group_boundaries(GRP_QT& set, END_PTS& pair);
