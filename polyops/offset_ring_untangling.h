#pragma once
// Most raw offset rings need no Boolean clean-up: their only tangles are the small loops
// through the vertices where two moved sites overlap, which are cut off where the ring crosses
// (polyops/VORONOI_KIT.cpp). A ring that comes close to itself anywhere else still goes through
// the Boolean engine. Setting this switch sends every ring there, which tests and benchmarks
// use to compare the two roads. Process-wide; user-interface thread only.

#include <cstddef>

extern bool g_offset_rings_always_cleaned;
// Whether the loop through the vertex of a joint whose straight moved sites cross is left out
// (the sites cut at their crossing); on unless a test or benchmark turns it off to compare.
extern bool g_offset_concave_corners_cut;
// The number of rings that skipped the clean-up since it was last set to 0.
extern size_t g_offset_rings_untangled;
// The number of rings shrunk directly (shrink_straight_outline_directly, polyops/
// polygon_offset.h) since it was last set to 0. The switch above turns that road off too.
extern size_t g_offset_rings_shrunk_directly;
