#pragma once
// The drill rules of the DFM analysis: holes against the copper around them (annular ring,
// clearance of plated and nonplated holes, uncovered plated holes) and the holes themselves
// (minimum drill size, double hits, hole spacing). User-interface thread only.

#include <cstdint>

class DFM_ANALYSIS;

// The drill run ("Drill Violations").
void run_drill_violations(DFM_ANALYSIS& analysis);
// Runner steps for one drill layer: its hole set, then the tests of the holes themselves.
void prepare_drill_layer(DFM_ANALYSIS& analysis, int layer);
void check_drill_holes(DFM_ANALYSIS& analysis, int layer);
// The per-layer function for copper layers.
void drill_violations_in_layer(DFM_ANALYSIS& analysis);
// Holes of the current layer closer together than the hole-spacing rules ("Hole spacing").
void check_hole_spacing(DFM_ANALYSIS& analysis);
